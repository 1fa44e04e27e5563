#pragma once

#include <QString>
#include <QVersionNumber>
#include <optional>

// The program's file version (the build's version, 15.0.5253.39089).
struct FileVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};

namespace shell {

std::optional<FileVersion> ProgramFileVersion();
// The same as a version number (15.0.5253.39089); null without one.
QVersionNumber ProgramVersionNumber();

// The about box's version label: "15.0.5253.39089(Build2014052001)"; the
// last part has at least four digits; "()(Build…)" without a version.
QString VersionLabelText(const std::optional<FileVersion>& version, int buildNumber);

} // namespace shell
