/*
 * Decides whether the logged-in operator counts as an administrator by looking for a fixed
 * substring in the type text, so a longer type containing it qualifies too, and shows a refusal
 * box when a guarded command has to stop.
 */
#include "store/Rights.h"

#include "core/LoggedOperator.h"
#include "core/MessageBoxes.h"

bool IsAdministratorType(const QString& operatorType) { return operatorType.contains(QStringLiteral("管理员")); }

bool IsAdministrator() { return IsAdministratorType(loggedOperator().type); }

QString DenialMessage(RightVariant variant)
{
    if (variant == RightVariant::Company)
        return QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n"
                              "建议：请联系管理员在基础数据->员工目录->员工资料中增加管理员权限！");
    return QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n"
                          "建议：请在基础数据->员工目录->员工资料中增加管理员权限！");
}

bool RequireAdministrator(RightVariant variant)
{
    if (IsAdministrator())
        return true;
    InfoBox(DenialMessage(variant));
    return false;
}
