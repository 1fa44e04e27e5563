#include "settings/PersonalSettings.h"

#include "core/Session.h"
#include "core/SqlRoutines.h"

PersonalSettings SessionPersonalSettings()
{
    const SessionState& s = session();
    return {s.IdleMinutes, s.PrintPreviewFlag, s.DefaultPrintFlag};
}

bool SavePersonalSettings(const QString& operatorName, const PersonalSettings& settings)
{
    auto yesNo = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    if (!UpdateWhere(QStringLiteral("aa_staff"),
            QStringLiteral("idlemin=") + QString::number(settings.idleMinutes) + QStringLiteral(",printpreview=")
                + yesNo(settings.printPreview) + QStringLiteral(",defaultprint=") + yesNo(settings.defaultPrint),
            QStringLiteral("name=") + QuotedSql(operatorName)))
        return false;
    SessionState& s = session();
    s.IdleMinutes = settings.idleMinutes;
    s.PrintPreviewFlag = settings.printPreview;
    s.DefaultPrintFlag = settings.defaultPrint;
    return true;
}

QString IdleMinutesOnLeaving(const QString& text)
{
    bool whole = false;
    const int n = text.toInt(&whole);
    return whole && n >= 0 ? text : QStringLiteral("0");
}
