#include "core/OpLog.h"

#include "base/Clock.h"
#include "base/DateText.h"
#include "core/Session.h"
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"

namespace {

void insertLogRow(const QString& operation, const QString& billCode, int billId, int kind)
{
    const int logId = NextTableKey(QStringLiteral("xt_log"));
    ShareDM1->ShareUpdate1.setSql(
        QStringLiteral("insert into xt_log(opname,opdate,opcontent,billcode,billid,logflag,logid)values(")
        + QuotedSql(session().OperatorName) + QLatin1Char(',') + QuotedSql(DateTimeToText(Now())) + QLatin1Char(',')
        + QuotedSql(operation) + QLatin1Char(',') + QuotedSql(billCode) + QLatin1Char(',') + QString::number(billId)
        + QLatin1Char(',') + QString::number(kind) + QLatin1Char(',') + QString::number(logId) + QLatin1Char(')'));
    ShareDM1->ShareUpdate1.execSql();
}

} // namespace

void WriteOpLog(bool ownTransaction, const QString& operation, const QString& billCode, int billId, int kind)
{
    if (!ShareDM1)
        return;
    try {
        if (!ownTransaction) {
            insertLogRow(operation, billCode, billId, kind);
            return;
        }
        db::Transaction transaction(ShareDM1->ShareConn);
        insertLogRow(operation, billCode, billId, kind);
        transaction.commit();
    } catch (...) {
        // the log never stops the work it records
    }
}
