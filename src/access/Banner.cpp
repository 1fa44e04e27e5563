#include "access/Banner.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap logon::DrawBanner(const QSize& size, const QString& subtitle)
{
    QPixmap pixmap(size);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(28, 78, 150));
    sky.setColorAt(0.75, QColor(78, 124, 181));
    sky.setColorAt(1, QColor(150, 185, 220));
    p.fillRect(QRectF(0, 0, w, h), sky);

    // soft arcs in the background
    p.setPen(QPen(QColor(255, 255, 255, 28), 18));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(w * 0.85, h * 1.1), w * 0.35, h * 0.8);
    p.drawEllipse(QPointF(w * 0.85, h * 1.1), w * 0.22, h * 0.5);

    // the weighbridge deck and its pit
    const qreal ground = h * 0.86;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 50, 70));
    p.drawRect(QRectF(w * 0.52, ground, w * 0.44, h * 0.05));
    p.setBrush(QColor(210, 215, 225));
    p.drawRect(QRectF(w * 0.54, ground - h * 0.025, w * 0.40, h * 0.03));

    // the lorry: trailer, cab, wheels
    const qreal tx = w * 0.58;
    p.setBrush(QColor(245, 245, 245));
    p.drawRoundedRect(QRectF(tx, ground - h * 0.36, w * 0.22, h * 0.26), 3, 3);
    p.setBrush(QColor(240, 160, 40));
    QPainterPath cab;
    cab.moveTo(tx + w * 0.225, ground - h * 0.10);
    cab.lineTo(tx + w * 0.225, ground - h * 0.30);
    cab.lineTo(tx + w * 0.29, ground - h * 0.30);
    cab.lineTo(tx + w * 0.32, ground - h * 0.20);
    cab.lineTo(tx + w * 0.32, ground - h * 0.10);
    cab.closeSubpath();
    p.drawPath(cab);
    p.setBrush(QColor(170, 210, 240));
    p.drawRect(QRectF(tx + w * 0.245, ground - h * 0.27, w * 0.04, h * 0.07));
    p.setBrush(QColor(30, 30, 30));
    for (qreal x : {tx + w * 0.03, tx + w * 0.07, tx + w * 0.18, tx + w * 0.28})
        p.drawEllipse(QPointF(x, ground - h * 0.07), h * 0.045, h * 0.045);

    // the weight display
    p.setBrush(QColor(20, 25, 30));
    p.drawRoundedRect(QRectF(w * 0.84, h * 0.10, w * 0.13, h * 0.13), 3, 3);
    QFont digits(QStringLiteral("monospace"));
    digits.setPixelSize(qMax(8, int(h * 0.08)));
    digits.setBold(true);
    p.setFont(digits);
    p.setPen(QColor(80, 255, 120));
    p.drawText(QRectF(w * 0.84, h * 0.10, w * 0.13, h * 0.13), Qt::AlignCenter, QStringLiteral("32.58t"));

    // the name
    QFont title = p.font();
    title.setFamily(QString());
    title.setPixelSize(qMax(12, int(h * 0.15)));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(w * 0.05, h * 0.18, w * 0.6, h * 0.22), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Kelvo计量单打印软件"));
    QFont second = title;
    second.setBold(false);
    second.setPixelSize(qMax(10, int(h * 0.08)));
    p.setFont(second);
    p.setPen(QColor(220, 232, 245));
    p.drawText(QRectF(w * 0.05, h * 0.42, w * 0.5, h * 0.14), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    p.end();
    return pixmap;
}
