#include "core/SchemaUpgrade.h"

#include "core/ShareDM.h"
#include "db/DbError.h"

void UpgradeSchema()
{
    if (!ShareDM1)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    db::Query& probe = ShareDM1->ShareQuery1;
    try {
        probe.close();
        probe.sql().clear();
        probe.sql().append(QStringLiteral("select top 1 loginflag from aa_staff"));
        probe.open();
        return;
    } catch (const db::DbError&) {
        // the column is missing: upgrade below
    }
    static const char* const statements[] = {
        "alter table aa_staff add loginflag bit default true",
        "update aa_staff set loginflag=true",
        "alter table xt_userinfo alter column remark memo",
    };
    db::Query& update = ShareDM1->ShareUpdate1;
    for (const char* statement : statements) {
        update.close();
        update.sql().clear();
        update.sql().append(QString::fromUtf8(statement));
        update.execSql();
    }
}
