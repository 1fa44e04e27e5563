#include "core/DatabaseMaintenance.h"

#include "core/InstallSettings.h"
#include "core/Leftovers.h"
#include "core/SchemaUpgrade.h"
#include "core/ServerMaintenance.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/ServerConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString ReplacedMarker = QStringLiteral(".replaced-");
const QString StagingMarker = QStringLiteral(".restore-");

// The engine writes the file in whole pages of this size.
constexpr qint64 PageSize = 4096;

// Tables every database of the program holds from the start.
const char* const ProgramTables[] = {"aa_staff", "ss_sale", "xt_log", "xt_tablekey", "xt_accountset", "g_config"};

void removeFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

} // namespace

void RequireProgramTables(db::Connection& connection)
{
    for (const char* table : ProgramTables) {
        const QString name = QLatin1String(table);
        db::Query q(&connection);
        q.setSql(connection.onServer() ? QStringLiteral("select count(*) from information_schema.tables "
                                                        "where table_schema=current_schema() and table_name='%1'")
                                             .arg(name)
                                       : QStringLiteral("select count(*) from sqlite_master where type='table' and "
                                                        "name='%1'")
                                             .arg(name));
        q.open();
        const bool found = q.field(0).asInteger() > 0;
        q.close();
        if (!found)
            throw db::DbError(QStringLiteral("该文件缺少本程序的数据表 %1。").arg(name));
        q.setSql(QStringLiteral("select count(*) from ") + name);
        q.open(); // throws when the table cannot be read
        q.close();
    }
}

namespace {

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

QString DefaultBackupFileName(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_data.bak");
}

QStringList ReplacedDatabases(const QString& appDir)
{
    const QDir dir(appDir);
    QStringList paths;
    const QString pattern = QString::fromLatin1(DatabaseFileName) + ReplacedMarker + QLatin1Char('*');
    for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name))
        if (!name.contains(QLatin1String(".partial-")))
            paths << dir.filePath(name);
    return paths;
}

void BackupDatabase(const db::Connection& connection, const QString& appDir, const QString& target)
{
    RemoveLeftoversOfDeadRuns({appDir, QFileInfo(target).absolutePath()});
    if (connection.onServer()) {
        const db::ServerAddress address = connection.serverAddress();
        DumpServerDatabase(address, target);
        // A whole dump exists now: what a restore replaced may go.
        try {
            DropReplacedServerDatabases(address);
        } catch (const db::DbError&) {
            // the backup is made; the kept databases go with the next one
        }
        return;
    }
    connection.backupTo(target);
    // A whole backup exists now: what a restore replaced may go.
    for (const QString& path : ReplacedDatabases(appDir))
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(target).absoluteFilePath())
            QFile::remove(path);
}

RestoreResult RestoreDatabase(
    const QString& appDir, const QString& source, const QString& password, const RestoreSteps& steps)
{
    RestoreResult result;
    RemoveLeftoversOfDeadRuns({appDir});
    if (ShareDM1 && ShareDM1->ShareConn.onServer()) {
        db::ServerAddress address;
        try {
            address = ShareDM1->ShareConn.serverAddress();
        } catch (const db::DbError& e) {
            result.reason = e.message();
            return result;
        }
        return RestoreServerDatabase(address, source, steps);
    }
    const QFileInfo info(source);
    if (!info.isFile()) {
        result.outcome = RestoreResult::NoFile;
        return result;
    }
    if (IsServerDump(source)) {
        result.reason = QStringLiteral("该文件是数据库服务器的备份，只能恢复到数据库服务器上，不能恢复到数据库文件。");
        return result;
    }
    // An encrypted database is whole pages; anything else is no backup of
    // ours and needs no password asked for.
    if (info.size() == 0 || info.size() % PageSize != 0) {
        result.reason = QStringLiteral("该文件不是本程序的数据库备份。");
        return result;
    }
    // The checks (and a re-key) run on a copy, so the chosen file is never
    // changed, whatever happens.
    const QString staging = QDir(appDir).filePath(
        QString::fromLatin1(DatabaseFileName) + StagingMarker + QString::number(QCoreApplication::applicationPid()));
    removeFile(staging);
    if (!QFile::copy(source, staging)) {
        result.reason = QStringLiteral("无法复制备份文件到程序目录，请检查磁盘空间和权限。");
        return result;
    }
    QFile::setPermissions(staging, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct Cleanup {
        QString path;
        ~Cleanup() { removeFile(path); }
    } cleanup{staging};

    db::Connection backup;
    try {
        try {
            backup.open(staging, password);
        } catch (const db::DbKeyError&) {
            // Made under another password (another installation): the user
            // may know it; the copy then takes this installation's.
            const QString other = steps.askPassword ? steps.askPassword() : QString();
            if (other.isEmpty()) {
                result.outcome = RestoreResult::Cancelled;
                return result;
            }
            try {
                backup.open(staging, other);
            } catch (const db::DbKeyError&) {
                throw db::DbError(QStringLiteral("密码不正确，或者该文件不是本程序的数据库备份。"));
            }
            backup.rekey(password);
        }
        backup.checkIntegrity();
        RequireProgramTables(backup);
        db::Connection reference;
        reference.open(DatabaseFilePath(appDir), password);
        RequireKnownSchema(reference, backup);
    } catch (const db::DbError& e) {
        result.reason = e.message();
        return result;
    }

    if (steps.closeConnections)
        steps.closeConnections();
    const QString database = DatabaseFilePath(appDir);
    db::Connection live;
    try {
        live.openAlone(database, password);
    } catch (const db::DbBusyError&) {
        result.reason = QStringLiteral("其他站点正在使用数据库，请先关闭其他站点的程序再恢复。");
        return result;
    } catch (const db::DbError& e) {
        result.reason = e.message();
        return result;
    }
    try {
        // never over an earlier one: it may be the one to go back to
        const QString stamp
            = database + ReplacedMarker + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString kept = stamp;
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = stamp + QLatin1Char('-') + QString::number(n);
        live.backupTo(kept);
        live.replaceContentWith(backup);
        result.keptDatabase = kept;
    } catch (const db::DbError& e) {
        result.reason = e.message();
        return result;
    }
    live.close();
    backup.close();
    result.outcome = RestoreResult::Restored;
    return result;
}

void CompactDatabase()
{
    if (!ShareDM1)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    // a statement still open on the connection would stop the vacuum
    ShareDM1->ShareQuery1.close();
    ShareDM1->ShareUpdate1.close();
    ShareDM1->PrintQuery1.close();
    ShareDM1->PrintQuery2.close();
    ShareDM1->ShareConn.compact();
}
