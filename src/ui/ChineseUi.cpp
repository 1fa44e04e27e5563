#include "ui/ChineseUi.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTranslator>

bool ui::InstallChineseUi(QCoreApplication& app)
{
    const QLocale china(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(china);
    // Loaded by name, not from the system's locale, which may be C.
    auto* translator = new QTranslator(&app);
    const bool loaded = translator->load(
        china, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        app.installTranslator(translator);
    else
        delete translator;
    return loaded;
}

namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    // the bill
    p.setPen(QPen(QColor(40, 70, 120), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(14, 4, 36, 40), 3, 3);
    p.setPen(QPen(QColor(90, 130, 190), 2.5));
    for (int y = 13; y <= 33; y += 7)
        p.drawLine(QPointF(20, y), QPointF(44, y));
    // the weighbridge: a deck on two feet, a truck's load on it
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 120, 30));
    p.drawRoundedRect(QRectF(4, 46, 56, 8), 2, 2);
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(QRectF(8, 54, 6, 7));
    p.drawRect(QRectF(50, 54, 6, 7));
    p.setBrush(QColor(0, 120, 190));
    p.drawRoundedRect(QRectF(26, 38, 30, 9), 2, 2);
    return pixmap;
}

} // namespace

QIcon ui::ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(drawIcon(size));
    return icon;
}
