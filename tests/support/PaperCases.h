#pragma once

// Paper cases of the printing tests: a template of a given paper, and the
// page sizes of a PDF file read back.

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <cmath>

// A page of the given paper with one memo in its lower right corner.
inline QByteArray paperTemplate(double widthMm, double heightMm, int paperSize, const QString& orientation)
{
    return QStringLiteral(R"(<TfrxReport>
<TfrxReportPage Name="Page1" PaperWidth="%1" PaperHeight="%2" PaperSize="%3" Orientation="%4" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
<TfrxMasterData Name="M" Top="0" Height="20" RowCount="1"><TfrxMemoView Name="Corner" Left="%5" Top="0" Width="30" Height="20" Text="角"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)")
        .arg(widthMm)
        .arg(heightMm)
        .arg(paperSize)
        .arg(orientation)
        .arg((widthMm - 10) * (96 / 25.4) - 30)
        .toUtf8();
}

// The /MediaBox of every page of a PDF file (as Qt writes them, page
// dictionaries uncompressed), in points.
inline QList<QSizeF> pdfMediaBoxes(const QByteArray& pdf)
{
    QList<QSizeF> boxes;
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox \[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"));
    auto it = box.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        boxes.append(QSizeF(
            m.captured(3).toDouble() - m.captured(1).toDouble(), m.captured(4).toDouble() - m.captured(2).toDouble()));
    }
    return boxes;
}

// Whether a page of `points` is a paper of `mm`, within half a point.
inline bool isPaperOf(const QSizeF& points, const QSizeF& mm)
{
    return std::abs(points.width() - mm.width() / 25.4 * 72) < 0.5
        && std::abs(points.height() - mm.height() / 25.4 * 72) < 0.5;
}
