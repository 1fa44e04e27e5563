#include "core/OpLog.h"

#include "base/Clock.h"
#include "base/DateText.h"
#include "core/Session.h"
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"

void WriteOpLog(bool ownTransaction, const QString& operation, const QString& billCode, int billId, int kind)
{
    if (!ShareDM1)
        return;
    db::Connection& conn = ShareDM1->ShareConn;
    int levelAtEntry = 0;
    try {
        levelAtEntry = conn.transactionLevel();
        if (ownTransaction)
            conn.beginTrans();
        const int logId = NextTableKey(QStringLiteral("xt_log"));
        const QString when = DateTimeToText(Now());
        db::Query& update = ShareDM1->ShareUpdate1;
        update.close();
        update.sql().clear();
        update.sql().append(QStringLiteral("insert into xt_log(opname,opdate,opcontent,billcode,billid,logflag,logid)"
                                           "values('")
                            + QuoteSql(session().OperatorName) + QStringLiteral("','") + QuoteSql(when)
                            + QStringLiteral("','") + QuoteSql(operation) + QStringLiteral("','")
                            + QuoteSql(billCode) + QStringLiteral("',") + QString::number(billId)
                            + QLatin1Char(',') + QString::number(kind) + QLatin1Char(',')
                            + QString::number(logId) + QLatin1Char(')'));
        update.execSql();
        if (ownTransaction)
            conn.commitTrans();
    } catch (...) {
        if (ownTransaction)
            conn.rollbackTo(levelAtEntry);
    }
}
