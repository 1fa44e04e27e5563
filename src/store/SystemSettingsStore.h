#pragma once

#include "db/Connection.h"
#include "store/BillCodeRule.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The data work of "系统设置", testable without a window: the settings rows
// of xt_accountset the window shows, the numbering rules of xt_billconfig,
// the silent corrections a value gets before the window keeps it, and the
// save of everything edited in one short transaction.

// One row of xt_accountset with typeflag 0.
struct AccountSetting {
    int id = 0; // accountsetid
    QString name; // 功能名称
    QString cfgkey;
    QString value; // cfgvalues
    QString remark; // 说明

    // A yes/no setting: its remark is exactly "1---是   0---否".
    bool isYesNo() const;
    bool operator==(const AccountSetting&) const = default;
};

// The rows the window shows, by remark then cfgkey.
QList<AccountSetting> LoadAccountSettings(db::Connection& connection);

// The value as it is kept: a yes/no setting that is neither "0" nor "1"
// becomes "1"; row 2 takes a whole number from 1 to 2000 in plain decimal
// ("0012" → "12"), anything else "4".
QString CorrectedSettingValue(const AccountSetting& setting, const QString& value);

// A double-click on a yes/no value: "0" becomes "1", anything else "0".
QString ToggledSettingValue(const QString& value);

// One row of xt_billconfig.
struct NumberingRule {
    int id = 0; // billconfigid
    QString billtype; // 单据类型, shown only
    BillCodeRule rule;
    bool operator==(const NumberingRule& o) const;
};

// Every rule, by billconfigid.
QList<NumberingRule> LoadNumberingRules(db::Connection& connection);

// The offered values of "编号方式", "分隔符" and "起始编号".
const QStringList& CodeTypeChoices();
const QStringList& SeparatorChoices();
const QStringList& StartNoChoices();

// The rule as it is kept: an unknown code type becomes "自定义", an unknown
// start number "0001".
BillCodeRule CorrectedRule(BillCodeRule rule);

// "例子": the first code the rule gives on that day (BillCodeExample).
QString RuleExample(const BillCodeRule& rule, const QDate& day);

// What the rules window warns of for a rule as edited: empty, or a line
// saying that its sequence number is near the end of its width or has
// outgrown it (the facts NewBillCode numbers with). A rule whose table
// cannot be read gives no warning.
QString NumberingRuleWarning(db::Connection& connection, const NumberingRule& rule);

// Writes the settings and rules that differ from what was loaded (the
// examples of the rules on that day) in one transaction. Empty on success,
// else why nothing was written.
QString SaveSystemSettings(db::Connection& connection, const QList<AccountSetting>& loadedSettings,
    const QList<AccountSetting>& settings, const QList<NumberingRule>& loadedRules, const QList<NumberingRule>& rules,
    const QDate& day);
