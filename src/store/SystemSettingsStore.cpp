/*
 * Loads, corrects and saves two sets of configuration rows: general settings and bill numbering
 * rules. The load functions fill plain structs, the correcting and toggling helpers work on those
 * values without touching the database, and SaveSystemSettings compares the edited lists with the
 * loaded ones and writes just the rows that differ. A caller therefore has to keep the loaded
 * lists as they were until the save. The save applies no corrections itself, so they have to run
 * beforehand. Errors while saving come back as text, while the load functions let exceptions
 * through.
 */
#include "store/SystemSettingsStore.h"

#include "core/SqlRoutines.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "store/BillNumbering.h"

#include <exception>

// The match is exact, inner spaces included, so a remark worded differently makes the row a
// free-text setting that CorrectedSettingValue leaves alone unless its id is 2.
bool AccountSetting::isYesNo() const { return remark == QStringLiteral("1---是   0---否"); }

QList<AccountSetting> LoadAccountSettings(db::Connection& connection)
{
    QList<AccountSetting> rows;
    db::Query q(&connection);
    q.close();
    // The typeflag condition keeps out the rows that SaveWeighingSettings inserts with typeflag 1.
    q.setSql(QStringLiteral("select * from xt_accountset where typeflag=0 order by remark asc,cfgkey asc"));
    q.open();
    for (; !q.eof(); q.next()) {
        AccountSetting s;
        s.id = q.fieldByName(QStringLiteral("accountsetid")).asInteger();
        s.name = q.fieldByName(QStringLiteral("name")).asString();
        s.cfgkey = q.fieldByName(QStringLiteral("cfgkey")).asString();
        s.value = q.fieldByName(QStringLiteral("cfgvalues")).asString();
        s.remark = q.fieldByName(QStringLiteral("remark")).asString();
        rows << s;
    }
    q.close();
    return rows;
}

QString CorrectedSettingValue(const AccountSetting& setting, const QString& value)
{
    QString v = value;
    // The value is not trimmed here, so " 0" counts as neither choice and becomes "1".
    if (setting.isYesNo() && v != QStringLiteral("0") && v != QStringLiteral("1"))
        v = QStringLiteral("1");
    if (setting.id == 2) {
        bool whole = false;
        const int n = v.trimmed().toInt(&whole);
        // The whole range test is evaluated before the choice: " 15 " is kept as "15", while "0",
        // "2001" and "1.5" give "4".
        v = whole && n >= 1 && n <= 2000 ? QString::number(n) : QStringLiteral("4");
    }
    return v;
}

QString ToggledSettingValue(const QString& value)
{
    return value == QStringLiteral("0") ? QStringLiteral("1") : QStringLiteral("0");
}

// SaveSystemSettings finds edited rules through this comparison, so a column added to its update
// must be compared here too, or an edit to that column alone is not written.
bool NumberingRule::operator==(const NumberingRule& o) const
{
    const BillCodeRule& a = rule;
    const BillCodeRule& b = o.rule;
    return id == o.id && billtype == o.billtype && a.billmark == b.billmark && a.codetype == b.codetype
        && a.separator == b.separator && a.startno == b.startno && a.tablename == b.tablename
        && a.dateseparator == b.dateseparator && a.notype == b.notype;
}

QList<NumberingRule> LoadNumberingRules(db::Connection& connection)
{
    QList<NumberingRule> rows;
    db::Query q(&connection);
    q.close();
    q.setSql(QStringLiteral("select * from xt_billconfig order by billconfigid asc"));
    q.open();
    for (; !q.eof(); q.next()) {
        NumberingRule r;
        r.id = q.fieldByName(QStringLiteral("billconfigid")).asInteger();
        r.billtype = q.fieldByName(QStringLiteral("billtype")).asString();
        r.rule.billmark = q.fieldByName(QStringLiteral("billmark")).asString();
        r.rule.codetype = q.fieldByName(QStringLiteral("codetype")).asString();
        r.rule.separator = q.fieldByName(QStringLiteral("separator")).asString();
        r.rule.startno = q.fieldByName(QStringLiteral("startno")).asString();
        r.rule.tablename = q.fieldByName(QStringLiteral("tablename")).asString();
        r.rule.dateseparator = q.fieldByName(QStringLiteral("dateseparator")).asBoolean();
        r.rule.notype = q.fieldByName(QStringLiteral("notype")).asBoolean();
        rows << r;
    }
    q.close();
    return rows;
}

// CorrectedRule accepts exactly these entries, so removing one makes it turn rules that use it
// into "自定义".
const QStringList& CodeTypeChoices()
{
    static const QStringList list{QStringLiteral("年"), QStringLiteral("年月"), QStringLiteral("月年"),
        QStringLiteral("年月日"), QStringLiteral("月日年"), QStringLiteral("自定义")};
    return list;
}

const QStringList& SeparatorChoices()
{
    // The first entry, an empty string, offers "no separator". CorrectedRule does not check
    // separators against this list.
    static const QStringList list{QString(), QStringLiteral("-"), QStringLiteral(".")};
    return list;
}

const QStringList& StartNoChoices()
{
    // The entries run from 2 to 8 digits.
    static const QStringList list{QStringLiteral("01"), QStringLiteral("001"), QStringLiteral("0001"),
        QStringLiteral("00001"), QStringLiteral("000001"), QStringLiteral("0000001"), QStringLiteral("00000001")};
    return list;
}

BillCodeRule CorrectedRule(BillCodeRule rule)
{
    if (!CodeTypeChoices().contains(rule.codetype))
        rule.codetype = QStringLiteral("自定义");
    if (!StartNoChoices().contains(rule.startno))
        rule.startno = QStringLiteral("0001");
    return rule;
}

QString RuleExample(const BillCodeRule& rule, const QDate& day) { return BillCodeExample(rule, day); }

QString NumberingRuleWarning(db::Connection& connection, const NumberingRule& rule)
{
    BillSequence s;
    try {
        s = NextBillSequence(connection, rule.id, rule.rule);
    } catch (const db::DbError&) {
        // Only database errors are swallowed here; other exceptions still reach the caller.
        return {};
    }
    const QString name = rule.billtype.isEmpty() ? QString::number(rule.id) : rule.billtype;
    // This test comes first because a number that no longer fits needs the stronger message, not
    // the one about nearing the end.
    if (!s.fits())
        return QStringLiteral("%1：流水号已超出编号位数（%2位），无法再生成编号，请加大起始编号位数。")
            .arg(name)
            .arg(s.width);
    if (s.nearEnd())
        return QStringLiteral("%1：下一个流水号为%2，%3位流水号最大为%4，即将用完，请加大起始编号位数。")
            .arg(name)
            .arg(s.next)
            .arg(s.width)
            .arg(s.largest());
    return {};
}

QString SaveSystemSettings(db::Connection& connection, const QList<AccountSetting>& loadedSettings,
    const QList<AccountSetting>& settings, const QList<NumberingRule>& loadedRules, const QList<NumberingRule>& rules,
    const QDate& day)
{
    try {
        db::Transaction transaction(connection);
        for (const AccountSetting& s : settings) {
            // The whole row is compared, so an untouched setting is skipped and its stored value
            // is not overwritten.
            if (loadedSettings.contains(s))
                continue;
            ExecuteWrite(connection, QStringLiteral("update xt_accountset set cfgvalues=? where accountsetid=?"),
                {s.value, s.id});
        }
        for (const NumberingRule& r : rules) {
            if (loadedRules.contains(r))
                continue;
            const BillCodeRule& b = r.rule;
            // The example is worked out anew for the given day, but an unchanged rule is skipped
            // above and keeps its old example. The bill type and table name are not written.
            ExecuteWrite(connection,
                QStringLiteral("update xt_billconfig set billmark=?,codetype=?,separator=?,startno=?,example=?,"
                               "dateseparator=?,notype=? where billconfigid=?"),
                {b.billmark, b.codetype, b.separator, b.startno, RuleExample(b, day), b.dateseparator, b.notype, r.id});
        }
        transaction.commit();
        return {};
    } catch (...) {
        return db::FailureReason(std::current_exception());
    }
}
