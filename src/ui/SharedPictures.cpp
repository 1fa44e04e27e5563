#include "ui/SharedPictures.h"

#include "ui/PleaseWaitNote.h"
#include "ui/ProgressNote.h"

#include <QPainter>
#include <QPainterPath>

SharedPictures* TheSharedPictures = nullptr;

namespace {

QPixmap blank(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap folder(bool open)
{
    QPixmap pixmap = blank({16, 16});
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(1.5, 3.5, 6, 3));
    p.drawRect(QRectF(1.5, 5.5, 13, 9));
    if (open) {
        p.setBrush(QColor(250, 225, 130));
        QPainterPath lid;
        lid.moveTo(3.5, 8.5);
        lid.lineTo(15.5, 8.5);
        lid.lineTo(13.5, 14.5);
        lid.lineTo(1.5, 14.5);
        lid.closeSubpath();
        p.drawPath(lid);
    }
    return pixmap;
}

QPixmap leaf()
{
    QPixmap pixmap = blank({16, 16});
    QPainter p(&pixmap);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.setPen(QColor(120, 150, 200));
    for (int y = 5; y <= 11; y += 3)
        p.drawLine(5, y, 11, y);
    return pixmap;
}

QPixmap billState(bool printed)
{
    QPixmap pixmap = blank({20, 20});
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(printed ? QColor(46, 139, 87) : QColor(200, 200, 200));
    p.drawEllipse(QRectF(4, 4, 12, 12));
    if (printed) {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(7, 10), QPointF(9.5, 12.5));
        p.drawLine(QPointF(9.5, 12.5), QPointF(13.5, 7.5));
    }
    return pixmap;
}

} // namespace

SharedPictures::SharedPictures(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Form_XT_ShareControl"));
    treeImages.size = {16, 16};
    treeImages.images = {folder(false), folder(true), leaf()};
    rowHeightImages.size = {20, 20};
    billStateImages.size = {20, 20};
    billStateImages.images = {billState(false), billState(true)};
}

void ui::CreateSharedForms()
{
    if (!TheSharedPictures)
        TheSharedPictures = new SharedPictures;
    if (!ThePleaseWaitNote)
        ThePleaseWaitNote = new PleaseWaitNote;
    if (!TheProgressNote)
        TheProgressNote = new ProgressNote;
}

void ui::DestroySharedForms()
{
    delete TheProgressNote;
    TheProgressNote = nullptr;
    delete ThePleaseWaitNote;
    ThePleaseWaitNote = nullptr;
    delete TheSharedPictures;
    TheSharedPictures = nullptr;
}
