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
        QStringLiteral("insert into xt_log(opname,opdate,opcontent,billcode,billid,logflag,logid)values(?,?,?,?,?,?,?)"),
        {session().OperatorName, DateTimeToText(Now()), operation, billCode, billId, kind, logId});
    ShareDM1->ShareUpdate1.execSql();
}

} // namespace

void WriteOpLog(bool ownTransaction, const QString& operation, const QString& billCode, int billId, int kind)
{
    if (!ShareDM1)
        return;
    // Inside the caller's transaction the row is written at a level of its
    // own (a savepoint): a row that cannot be written is dropped with its
    // key alone and the caller's work goes on, on the server too, where a
    // failed statement cancels its whole level.
    (void)ownTransaction;
    try {
        db::Transaction transaction(ShareDM1->ShareConn);
        insertLogRow(operation, billCode, billId, kind);
        transaction.commit();
    } catch (...) {
        // the log never stops the work it records
    }
}
