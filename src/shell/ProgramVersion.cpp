#include "shell/ProgramVersion.h"

using namespace shell;

std::optional<FileVersion> shell::ProgramFileVersion()
{
#ifdef KELVO_VERSION_MAJOR
    return FileVersion{KELVO_VERSION_MAJOR, KELVO_VERSION_MINOR, KELVO_VERSION_PATCH, KELVO_VERSION_TWEAK};
#else
    return std::nullopt;
#endif
}

QVersionNumber shell::ProgramVersionNumber()
{
    const std::optional<FileVersion> v = ProgramFileVersion();
    if (!v)
        return {};
    return QVersionNumber({v->major, v->minor, v->build, v->revision});
}

QString shell::VersionLabelText(const std::optional<FileVersion>& version, int buildNumber)
{
    QString text = QStringLiteral("()");
    if (version)
        text = QStringLiteral("%1.%2.%3.%4")
                   .arg(version->major)
                   .arg(version->minor)
                   .arg(version->build)
                   .arg(version->revision, 4, 10, QLatin1Char('0'));
    return text + QStringLiteral("(Build") + QString::number(buildNumber) + QLatin1Char(')');
}
