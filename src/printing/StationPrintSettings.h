#pragma once

#include <QPageLayout>
#include <QString>
#include <optional>

// How a print style prints on this computer: its printer, copies, offsets
// and kept paper. A style is a row of the database that every station
// shares, but each station has its own printers and its own forms in them,
// so these live in the station's kelvo.ini ([PrintStyle<RecID>], keys and
// defaults in InstallSettingDefaults()). The defaults print as a style
// always has: the system's default printer, one copy, no offset, the
// template's paper.
struct StationPrintSettings {
    QString printerName = {}; // empty: the system's default printer
    int copies = 1; // 1 … MaxCopies
    double leftOffsetMm = 0; // the page moves right on the paper (negative: left)
    double topOffsetMm = 0; // the page moves down (negative: up)
    std::optional<QPageLayout> pageLayout = std::nullopt; // kept from the preview; none: the template's paper

    static constexpr int MaxCopies = 99;
    static constexpr double MaxOffsetMm = 100;

    bool operator==(const StationPrintSettings& other) const;
};

namespace printing {

// The style's settings in the kelvo.ini of appDir; a value that is missing
// or cannot be read is its default (copies and offsets outside their range
// are brought into it).
StationPrintSettings ReadStationPrintSettings(const QString& appDir, int styleId);
// Writes them in one write of the file. Throws std::runtime_error with a
// message for the user.
void WriteStationPrintSettings(const QString& appDir, int styleId, const StationPrintSettings& settings);
// Drops the style's settings (the style was deleted). Throws as above.
void ForgetStationPrintSettings(const QString& appDir, int styleId);

// A kept paper as kelvo.ini holds it: "210x297,Portrait,0,0,0,0" (the
// paper's width and height in mm, orientation, margins left, top, right,
// bottom in mm); none for a text that is no such paper.
QString PageLayoutText(const QPageLayout& layout);
std::optional<QPageLayout> PageLayoutFromText(const QString& text);
// What the style's edit dialog says of a kept paper: "A4 横向",
// "241 × 140 毫米 纵向".
QString PageLayoutCaption(const QPageLayout& layout);

} // namespace printing
