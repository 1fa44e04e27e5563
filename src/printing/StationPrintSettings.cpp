/*
 * Keeps each print style's printer, copies, offsets and paper for one computer in the
 * installation's settings, in one group per style. Reading checks the values one by one and falls
 * back to a default for a bad number or paper, so a damaged entry does not stop a print. Writing
 * clears the style's group and puts back only what differs from the defaults. The paper is stored
 * as one line of text, which PageLayoutText makes and PageLayoutFromText takes apart again, so
 * these two must change together.
 */
#include "printing/StationPrintSettings.h"

#include "core/InstallSettings.h"

#include <QSettings>
#include <QSizeF>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// The keys of the table, with %1 the style's RecID.
constexpr const char* PrinterKey = "PrintStyle%1/Printer";
constexpr const char* CopiesKey = "PrintStyle%1/Copies";
constexpr const char* LeftKey = "PrintStyle%1/LeftOffset";
constexpr const char* TopKey = "PrintStyle%1/TopOffset";
constexpr const char* PageKey = "PrintStyle%1/PageSetup";

QString keyOf(const char* key, int styleId) { return QString::fromLatin1(key).arg(styleId); }

// Takes the part before the slash, so the group follows the key pattern: style 12 gives
// "PrintStyle12".
QString groupOf(int styleId) { return keyOf(PrinterKey, styleId).section(QLatin1Char('/'), 0, 0); }

double offsetOf(const QString& text)
{
    bool ok = false;
    const double mm = text.toDouble(&ok);
    if (!ok || !std::isfinite(mm))
        return 0;
    return std::clamp(mm, -StationPrintSettings::MaxOffsetMm, StationPrintSettings::MaxOffsetMm);
}

// Up to ten significant digits without trailing zeros, and a decimal point in any locale: 210
// gives "210" and 215.9 gives "215.9". The comma stays free to separate the parts of the page
// text.
QString numberText(double value) { return QString::number(value, 'g', 10); }

} // namespace

// Papers are compared by isEquivalentTo, not by their stored form. Both sides must have one or
// both lack it before either is looked into.
bool StationPrintSettings::operator==(const StationPrintSettings& other) const
{
    return printerName == other.printerName && copies == other.copies && leftOffsetMm == other.leftOffsetMm
        && topOffsetMm == other.topOffsetMm && pageLayout.has_value() == other.pageLayout.has_value()
        && (!pageLayout || pageLayout->isEquivalentTo(*other.pageLayout));
}

StationPrintSettings printing::ReadStationPrintSettings(const QString& appDir, int styleId)
{
    const InstallSettings ini(appDir);
    StationPrintSettings settings;
    settings.printerName = ini.valueOrDefault(PrinterKey, styleId);
    bool ok = false;
    const int copies = ini.valueOrDefault(CopiesKey, styleId).toInt(&ok);
    // A count of 0 or less becomes 1 and a too large one MaxCopies; text that is no whole number
    // gives 1.
    settings.copies = ok ? std::clamp(copies, 1, StationPrintSettings::MaxCopies) : 1;
    settings.leftOffsetMm = offsetOf(ini.valueOrDefault(LeftKey, styleId));
    settings.topOffsetMm = offsetOf(ini.valueOrDefault(TopKey, styleId));
    settings.pageLayout = PageLayoutFromText(ini.valueOrDefault(PageKey, styleId));
    return settings;
}

void printing::WriteStationPrintSettings(const QString& appDir, int styleId, const StationPrintSettings& settings)
{
    InstallSettings(appDir).update([&](QSettings& ini) {
        // The old group goes first, because a value that is back at its default is not written
        // below and its old key would otherwise live on. A style with nothing but defaults ends up
        // without a group.
        ini.remove(groupOf(styleId));
        // only what differs from the defaults, so that a station's file
        // lists the styles it set up
        const StationPrintSettings defaults;
        if (settings.printerName != defaults.printerName)
            ini.setValue(keyOf(PrinterKey, styleId), settings.printerName);
        if (settings.copies != defaults.copies)
            ini.setValue(keyOf(CopiesKey, styleId), settings.copies);
        if (settings.leftOffsetMm != defaults.leftOffsetMm)
            ini.setValue(keyOf(LeftKey, styleId), numberText(settings.leftOffsetMm));
        if (settings.topOffsetMm != defaults.topOffsetMm)
            ini.setValue(keyOf(TopKey, styleId), numberText(settings.topOffsetMm));
        if (settings.pageLayout)
            ini.setValue(keyOf(PageKey, styleId), PageLayoutText(*settings.pageLayout));
    });
}

void printing::ForgetStationPrintSettings(const QString& appDir, int styleId)
{
    const InstallSettings file(appDir);
    {
        // The inner block closes this QSettings before update opens the file for the change. Whole
        // group names are compared, so style 1 does not match "PrintStyle12".
        QSettings ini(file.filePath(), QSettings::IniFormat);
        if (!ini.childGroups().contains(groupOf(styleId)))
            return; // nothing of it here: the file is left alone
    }
    InstallSettings(appDir).update([&](QSettings& ini) { ini.remove(groupOf(styleId)); });
}

// Gives width x height, orientation and the left, top, right and bottom margins, in millimetres.
// The paper size is the unturned one: A4 on its side with margins of 10 is
// "210x297,Landscape,10,10,10,10".
QString printing::PageLayoutText(const QPageLayout& layout)
{
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    return QStringList{numberText(paper.width()) + QLatin1Char('x') + numberText(paper.height()),
        layout.orientation() == QPageLayout::Landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"),
        numberText(margins.left()), numberText(margins.top()), numberText(margins.right()),
        numberText(margins.bottom())}
        .join(QLatin1Char(','));
}

// Accepts only the complete form that PageLayoutText writes, with spaces around the parts allowed.
// Anything else, the empty text too, gives no layout, and the print then takes the paper of the
// report's first page.
std::optional<QPageLayout> printing::PageLayoutFromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 6)
        return std::nullopt;
    const QStringList size = parts[0].trimmed().split(QLatin1Char('x'));
    if (size.size() != 2)
        return std::nullopt;
    double numbers[6] = {};
    const QString texts[6] = {size[0], size[1], parts[2], parts[3], parts[4], parts[5]};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        numbers[i] = texts[i].trimmed().toDouble(&ok);
        // One range for sizes and margins alike, 0 to 2000 mm. The paper's sides must also be at
        // least 10 mm, which is tested after the loop.
        if (!ok || !std::isfinite(numbers[i]) || numbers[i] < 0 || numbers[i] > 2000)
            return std::nullopt;
    }
    const QString orientation = parts[1].trimmed();
    if (numbers[0] < 10 || numbers[1] < 10
        || (orientation != QLatin1String("Portrait") && orientation != QLatin1String("Landscape")))
        return std::nullopt;
    // With an exact match, 210 x 297 becomes the standard A4 size, while a size that fits none
    // stays custom with its own measures. PageLayoutCaption depends on this to tell the two apart.
    const QPageSize paper(QSizeF(numbers[0], numbers[1]), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPageLayout layout(paper,
        orientation == QLatin1String("Landscape") ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(numbers[2], numbers[3], numbers[4], numbers[5]), QPageLayout::Millimeter);
    if (!layout.isValid())
        return std::nullopt;
    return layout;
}

QString printing::PageLayoutCaption(const QPageLayout& layout)
{
    const QString turn
        = layout.orientation() == QPageLayout::Landscape ? QStringLiteral("横向") : QStringLiteral("纵向");
    // A standard size is shown by its name, a custom one by its measures, for example "241 × 140
    // 毫米 纵向".
    if (layout.pageSize().id() != QPageSize::Custom)
        return layout.pageSize().name() + QLatin1Char(' ') + turn;
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    return QStringLiteral("%1 × %2 毫米 %3").arg(numberText(paper.width()), numberText(paper.height()), turn);
}
