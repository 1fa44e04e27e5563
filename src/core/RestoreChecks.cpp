#include "core/RestoreChecks.h"

#include "core/SchemaTables.h"
#include "core/SchemaUpgrade.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"

namespace {

// Tables every database of the program holds from the start.
const char* const ProgramTables[] = {"aa_staff", "ss_sale", "xt_log", "xt_tablekey", "xt_accountset", "g_config"};

} // namespace

void RequireProgramTables(db::Connection& connection)
{
    const QStringList tables = DatabaseTables(connection);
    for (const char* table : ProgramTables) {
        const QString name = QLatin1String(table);
        if (!tables.contains(name))
            throw db::DbError(QStringLiteral("该文件缺少本程序的数据表 %1。").arg(name));
        db::Query q(&connection);
        q.setSql(QStringLiteral("select count(*) from ") + name);
        q.open(); // throws when the table cannot be read
    }
}

void RequireKnownSchema(db::Connection& reference, db::Connection& backup)
{
    const QStringList backupTables = DatabaseTables(backup);
    for (const QString& table : DatabaseTables(reference)) {
        if (!backupTables.contains(table)) {
            if (UpgradeAddsTable(table))
                continue;
            throw db::DbError(QStringLiteral("该备份缺少本程序的数据表 %1，不能恢复。").arg(table));
        }
        const QStringList known = DatabaseColumns(reference, table);
        const QStringList held = DatabaseColumns(backup, table);
        for (const QString& column : known)
            if (!held.contains(column) && !UpgradeAddsColumn(table, column))
                throw db::DbError(QStringLiteral("该备份的数据表 %1 缺少字段 %2，不是本程序能使用的数据库，不能恢复。")
                                      .arg(table, column));
        for (const QString& column : held)
            if (!known.contains(column))
                throw db::DbError(
                    QStringLiteral("该备份的数据表 %1 有本程序不认识的字段 %2，可能是较新版本的程序做的备份，"
                                   "本程序不能恢复。请用做这个备份的程序版本恢复。")
                        .arg(table, column));
    }
}
