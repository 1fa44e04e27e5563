#include "core/SchemaUpgrade.h"

#include "core/CodeMaximum.h"
#include "core/ShareDM.h"
#include "core/WeightNumbers.h"
#include "db/DbError.h"

namespace {

bool probeSucceeds(db::Query& probe, const QString& statement)
{
    try {
        probe.setSql(statement);
        probe.open();
        probe.close();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

void addLoginFlag(db::Connection& connection)
{
    static const char* const statements[] = {
        "alter table aa_staff add loginflag bit default true",
        "update aa_staff set loginflag=true",
        "alter table xt_userinfo alter column remark memo",
    };
    for (const char* statement : statements)
        connection.execute(QString::fromUtf8(statement));
}

} // namespace

bool UpgradeAddsTable(const QString& table)
{
    return table.compare(QLatin1String("xt_codemax"), Qt::CaseInsensitive) == 0;
}

bool UpgradeAddsColumn(const QString& table, const QString& column)
{
    auto is = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    if (is(table, QStringLiteral("aa_staff")))
        return is(column, QStringLiteral("loginflag"));
    if (!is(table, QStringLiteral("ss_sale")))
        return false;
    if (is(column, QLatin1String(WeightProblemsColumn)))
        return true;
    for (const MaintainedWeight& w : MaintainedWeights())
        if (is(column, w.numberColumn()) || is(column, w.unitColumn()))
            return true;
    return false;
}

void UpgradeSchema()
{
    if (!ShareDM1)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    db::Connection& connection = ShareDM1->ShareConn;
    db::Query probe(&connection);
    if (!probeSucceeds(probe, QStringLiteral("select top 1 loginflag from aa_staff")))
        addLoginFlag(connection);

    // The table of largest codes and its triggers come in one transaction,
    // so a cut leaves either all or nothing; a second station doing the same
    // at once waits for the write lock and then finds them there.
    if (!CodeMaximumInPlace(ShareDM1->ShareConn)) {
        db::Transaction transaction(ShareDM1->ShareConn);
        CreateCodeMaximum(ShareDM1->ShareConn);
        transaction.commit();
    }

    // The numbers of the weight texts: columns, triggers, index and the
    // existing bills read, in one transaction (a second station waits for
    // the write lock and then finds them in place).
    if (!WeightNumbersInPlace(connection)) {
        db::Transaction transaction(connection);
        if (!WeightColumnsPresent(connection))
            AddWeightColumns(connection);
        CreateWeightNumbers(connection);
        transaction.commit();
    }
}
