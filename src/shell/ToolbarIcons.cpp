#include "shell/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void sheet(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(90, 100, 115), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setPen(QPen(QColor(120, 150, 200), 1.5));
    for (qreal y = r.top() + 6; y < r.bottom() - 3; y += 4.5)
        p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
}

QPixmap draw(ToolbarPicture picture, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    switch (picture) {
    case ToolbarPicture::BillEntry: {
        sheet(p, QRectF(5, 3, 19, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 160, 40));
        QPainterPath pen;
        pen.moveTo(27, 9);
        pen.lineTo(30, 12);
        pen.lineTo(18, 24);
        pen.lineTo(14, 25);
        pen.lineTo(15, 21);
        pen.closeSubpath();
        p.drawPath(pen);
        break;
    }
    case ToolbarPicture::BillQuery: {
        sheet(p, QRectF(3, 3, 19, 26));
        p.setPen(QPen(QColor(40, 80, 150), 3));
        p.setBrush(QColor(200, 225, 250, 200));
        p.drawEllipse(QPointF(19, 17), 6.5, 6.5);
        p.drawLine(QPointF(23.5, 21.5), QPointF(29, 27));
        break;
    }
    case ToolbarPicture::PrintStyles: {
        p.setPen(QPen(QColor(90, 100, 115), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(130, 140, 155));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 19, 16, 10));
        p.setPen(QPen(QColor(120, 150, 200), 1.5));
        p.drawLine(QPointF(11, 23), QPointF(21, 23));
        p.drawLine(QPointF(11, 26), QPointF(19, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 220, 110));
        p.drawEllipse(QPointF(25, 16), 1.5, 1.5);
        break;
    }
    case ToolbarPicture::Upgrade: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(46, 139, 87));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setBrush(Qt::white);
        QPainterPath arrow;
        arrow.moveTo(16, 7);
        arrow.lineTo(24, 16);
        arrow.lineTo(19, 16);
        arrow.lineTo(19, 25);
        arrow.lineTo(13, 25);
        arrow.lineTo(13, 16);
        arrow.lineTo(8, 16);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case ToolbarPicture::Exit: {
        p.setPen(QPen(QColor(90, 100, 115), 1.5));
        p.setBrush(QColor(170, 120, 70));
        p.drawRect(QRectF(5, 3, 14, 26));
        p.setBrush(QColor(230, 230, 230));
        p.drawEllipse(QPointF(16, 16), 1.3, 1.3);
        p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(17, 16), QPointF(29, 16));
        p.drawLine(QPointF(25, 11), QPointF(29.5, 16));
        p.drawLine(QPointF(25, 21), QPointF(29.5, 16));
        break;
    }
    }
    return pixmap;
}

} // namespace

QIcon shell::ToolbarIcon(ToolbarPicture picture)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(draw(picture, size));
    return icon;
}
