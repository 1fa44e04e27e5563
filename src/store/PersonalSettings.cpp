/*
 * Moves the operator's idle time and print switches between aa_staff and loggedOperator(). Saving
 * writes the row first, so a failed update leaves the session's values alone.
 */
#include "store/PersonalSettings.h"

#include "core/LoggedOperator.h"
#include "core/SqlRoutines.h"

PersonalSettings SessionPersonalSettings()
{
    const LoggedOperator& logged = loggedOperator();
    return {logged.idleMinutes, logged.printPreview, logged.defaultPrint};
}

bool SavePersonalSettings(db::Connection& connection, const QString& operatorName, const PersonalSettings& settings)
{
    if (!UpdateWhere(connection, QStringLiteral("aa_staff"), QStringLiteral("idlemin=?,printpreview=?,defaultprint=?"),
            QStringLiteral("name=?"),
            {settings.idleMinutes, settings.printPreview, settings.defaultPrint, operatorName}))
        return false;
    LoggedOperator& logged = loggedOperator();
    logged.idleMinutes = settings.idleMinutes;
    logged.printPreview = settings.printPreview;
    logged.defaultPrint = settings.defaultPrint;
    return true;
}

QString IdleMinutesOnLeaving(const QString& text)
{
    bool whole = false;
    // Empty text, "1.5" and numbers too large for int clear whole and become "0"; an accepted text
    // comes back as typed.
    const int n = text.toInt(&whole);
    return whole && n >= 0 ? text : QStringLiteral("0");
}
