#include "core/RestoreChecks.h"

#include "core/SchemaUpgrade.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"

namespace {

// Tables every database of the program holds from the start.
const char* const ProgramTables[] = {"aa_staff", "ss_sale", "xt_log", "xt_tablekey", "xt_accountset", "g_config"};

// The tables of the connection's database, by name.
QStringList tablesOf(db::Connection& connection)
{
    db::Query q(&connection);
    q.setSql(connection.onServer() ? QStringLiteral("select table_name from information_schema.tables where "
                                                    "table_schema=current_schema() and table_type='BASE TABLE'")
                                   : QStringLiteral("select name from sqlite_master where type='table' and "
                                                    "name not like 'sqlite%'"));
    QStringList tables;
    for (q.open(); !q.eof(); q.next())
        tables << q.field(0).asString().toLower();
    return tables;
}

// The columns of a table that the reference database holds (so the name
// is the program's own, never one read from a backup), in lower case.
QStringList columnsOf(db::Connection& connection, const QString& table)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"));
    q.open();
    QStringList columns;
    for (int i = 0; i < q.fieldCount(); ++i)
        columns << q.fieldName(i).toLower();
    return columns;
}

} // namespace

void RequireProgramTables(db::Connection& connection)
{
    const QStringList tables = tablesOf(connection);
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
    const QStringList backupTables = tablesOf(backup);
    for (const QString& table : tablesOf(reference)) {
        if (!backupTables.contains(table)) {
            if (UpgradeAddsTable(table))
                continue;
            throw db::DbError(QStringLiteral("该备份缺少本程序的数据表 %1，不能恢复。").arg(table));
        }
        const QStringList known = columnsOf(reference, table);
        const QStringList held = columnsOf(backup, table);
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
