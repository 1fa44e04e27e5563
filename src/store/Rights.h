#pragma once

#include <QString>

// The two kinds of operator: administrators (type text containing "管理员")
// and entry clerks. Guarded commands call RequireAdministrator first and do
// nothing more when it returns false.

enum class RightVariant {
    Standard, // every guarded command but one
    Company, // the main window's "公司信息"
};

bool IsAdministrator();
bool IsAdministratorType(const QString& operatorType);

// True for an administrator; otherwise shows the denial message of the
// variant and returns false.
bool RequireAdministrator(RightVariant variant = RightVariant::Standard);

QString DenialMessage(RightVariant variant);
