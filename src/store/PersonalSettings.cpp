#include "store/PersonalSettings.h"

#include "core/Session.h"
#include "core/SqlRoutines.h"

PersonalSettings SessionPersonalSettings()
{
    const SessionState& s = session();
    return {s.IdleMinutes, s.PrintPreviewFlag, s.DefaultPrintFlag};
}

bool SavePersonalSettings(db::Connection& connection, const QString& operatorName, const PersonalSettings& settings)
{
    if (!UpdateWhere(connection, QStringLiteral("aa_staff"), QStringLiteral("idlemin=?,printpreview=?,defaultprint=?"),
            QStringLiteral("name=?"),
            {settings.idleMinutes, settings.printPreview, settings.defaultPrint, operatorName}))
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
