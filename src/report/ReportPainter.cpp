#include "report/ReportPainter.h"

#include "report/Barcode.h"

#include <QFileInfo>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <cmath>

namespace report {

namespace {

// Room between a memo's frame and its text, as the designer shows it.
constexpr double GapX = 2;
constexpr double GapY = 1;

QPen framePen(const ObjectStyle& s)
{
    QPen pen(s.frameColor.isValid() ? s.frameColor : QColor(Qt::black));
    pen.setWidthF(std::max(0.1, s.frameWidth));
    pen.setStyle(s.frameStyle);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void drawFrame(QPainter& p, const ObjectStyle& s, const QRectF& r)
{
    if (!(s.frameTyp & 15))
        return;
    p.setPen(framePen(s));
    if (s.frameTyp & 1)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (s.frameTyp & 2)
        p.drawLine(r.topRight(), r.bottomRight());
    if (s.frameTyp & 4)
        p.drawLine(r.topLeft(), r.topRight());
    if (s.frameTyp & 8)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Turns the painter so that an object rotated by its Rotation draws into the
// returned rectangle.
QRectF rotated(QPainter& p, const QRectF& r, int rotation)
{
    const int quarter = ((rotation % 360) + 360) % 360;
    if (quarter == 0)
        return r;
    p.translate(r.center());
    p.rotate(-quarter);
    const bool sideways = quarter == 90 || quarter == 270;
    const QSizeF size = sideways ? r.size().transposed() : r.size();
    return QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
}

void drawMemo(QPainter& p, const PreparedItem& item)
{
    const ObjectStyle& s = *item.style;
    const QRectF outer = item.rect.normalized();
    if (s.fill.isValid())
        p.fillRect(outer, s.fill);
    if (!item.text.isEmpty()) {
        p.save();
        p.setClipRect(outer.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
        const QRectF r = rotated(p, outer, s.rotation);
        p.setFont(s.font);
        p.setPen(s.fontColor);
        int flags = static_cast<int>(s.align);
        if (s.wordWrap)
            flags |= Qt::TextWordWrap;
        QString text = item.text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        p.drawText(r.adjusted(GapX, GapY, -GapX, -GapY), flags, text);
        p.restore();
    }
    drawFrame(p, s, outer);
}

void drawShape(QPainter& p, const PreparedItem& item)
{
    const ObjectStyle& s = *item.style;
    const QRectF r = item.rect.normalized();
    p.setPen(framePen(s));
    p.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
    if (s.shape == QLatin1String("skEllipse")) {
        p.drawEllipse(r);
    } else if (s.shape == QLatin1String("skRoundRectangle")) {
        const double radius = std::min(r.width(), r.height()) / 4;
        p.drawRoundedRect(r, radius, radius);
    } else if (s.shape == QLatin1String("skTriangle")) {
        p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
    } else if (s.shape == QLatin1String("skDiamond")) {
        p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
            QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
    } else if (s.shape == QLatin1String("skDiagonal1")) {
        p.drawLine(r.bottomLeft(), r.topRight());
    } else if (s.shape == QLatin1String("skDiagonal2")) {
        p.drawLine(r.topLeft(), r.bottomRight());
    } else {
        p.drawRect(r);
    }
    p.setBrush(Qt::NoBrush);
}

void drawPicture(QPainter& p, const PreparedItem& item)
{
    const ObjectStyle& s = *item.style;
    const QRectF r = item.rect.normalized();
    if (s.fill.isValid())
        p.fillRect(r, s.fill);
    if (!s.picture.isNull() && !r.isEmpty()) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        QSizeF size = s.picture.size(); // image pixels count as report pixels
        if (s.stretched) {
            size = s.keepAspect ? size.scaled(r.size(), Qt::KeepAspectRatio) : r.size();
        }
        QRectF target(r.topLeft(), size);
        if (s.center || (s.stretched && s.keepAspect))
            target.moveCenter(r.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, s.picture);
        p.restore();
    }
    drawFrame(p, s, r);
}

void drawBarcode(QPainter& p, const PreparedItem& item)
{
    const ObjectStyle& s = *item.style;
    const QRectF outer = item.rect.normalized();
    if (s.fill.isValid())
        p.fillRect(outer, s.fill);
    p.save();
    p.setClipRect(outer.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    const QRectF r = rotated(p, outer, s.rotation);
    const BarcodeSymbol symbol = encodeBarcode(s.barType, item.text);
    if (!symbol.error.isEmpty()) {
        QFont font = s.font;
        font.setPixelSize(10);
        p.setFont(font);
        p.setPen(Qt::red);
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, symbol.error);
    } else if (!symbol.bars.isEmpty() && symbol.size.width() > 0 && symbol.size.height() > 0) {
        QRectF bars = r;
        const bool withText = s.showText && !symbol.twoDimensional;
        const double textHeight = withText ? std::max(1, s.font.pixelSize()) * 1.3 : 0;
        bars.setBottom(r.bottom() - textHeight);
        if (symbol.twoDimensional) {
            const double side = std::min(bars.width(), bars.height());
            bars = QRectF(0, 0, side, side);
            bars.moveCenter(r.center());
        }
        const double sx = bars.width() / symbol.size.width();
        const double sy = bars.height() / symbol.size.height();
        for (const QRectF& bar : symbol.bars)
            p.fillRect(
                QRectF(bars.left() + bar.left() * sx, bars.top() + bar.top() * sy, bar.width() * sx, bar.height() * sy),
                Qt::black);
        if (withText) {
            p.setFont(s.font);
            p.setPen(s.fontColor);
            p.drawText(QRectF(r.left(), bars.bottom(), r.width(), textHeight), Qt::AlignCenter, item.text);
        }
    }
    p.restore();
    drawFrame(p, s, outer);
}

} // namespace

void paintPage(QPainter& painter, const PreparedPage& page, const QString& highlight)
{
    QPaintDevice* device = painter.device();
    const double sx = device ? device->logicalDpiX() / 96.0 : 1.0;
    const double sy = device ? device->logicalDpiY() / 96.0 : 1.0;
    painter.save();
    painter.scale(sx, sy);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PreparedItem& item : page.items) {
        if (!highlight.isEmpty() && item.text.contains(highlight, Qt::CaseInsensitive))
            painter.fillRect(item.rect.normalized(), QColor(255, 235, 59, 160));
        switch (item.style->kind) {
        case Kind::Memo:
            drawMemo(painter, item);
            break;
        case Kind::Line:
            painter.setPen(framePen(*item.style));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case Kind::Shape:
            drawShape(painter, item);
            break;
        case Kind::Picture:
            drawPicture(painter, item);
            break;
        case Kind::BarCode:
            drawBarcode(painter, item);
            break;
        default:
            break;
        }
    }
    painter.restore();
}

QPageLayout pageLayoutOf(const PreparedPage& page)
{
    const QSizeF mm = page.paperMm;
    const bool landscape = mm.width() > mm.height();
    const QPageSize size(
        landscape ? mm.transposed() : mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QImage renderPageImage(const PreparedPage& page, int dpi)
{
    const QSizeF inches = page.paperMm / 25.4;
    const QSize pixels(std::max(1, qRound(inches.width() * dpi)), std::max(1, qRound(inches.height() * dpi)));
    QImage image(pixels, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page);
    return image;
}

bool exportPdf(const PreparedReport& report, const QString& fileName, QString* error)
{
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Kelvo"));
    if (!report.pages.empty())
        writer.setPageLayout(pageLayoutOf(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(fileName);
        return false;
    }
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(pageLayoutOf(report.pages[i]));
            writer.newPage();
        }
        paintPage(painter, report.pages[i]);
    }
    painter.end();
    return true;
}

QStringList exportJpeg(const PreparedReport& report, const QString& fileName, int dpi, QString* error)
{
    QStringList written;
    const QFileInfo info(fileName);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const QString name = report.pages.size() == 1 ? stem + QLatin1Char('.') + suffix
                                                      : QStringLiteral("%1_%2.%3").arg(stem).arg(i + 1).arg(suffix);
        if (!renderPageImage(report.pages[i], dpi).save(name, "JPG", 92)) {
            if (error)
                *error = QStringLiteral("无法写入文件：%1").arg(name);
            return written;
        }
        written.append(name);
    }
    return written;
}

} // namespace report
