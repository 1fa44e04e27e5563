// The engines' own calls, for the benchmarks' references: the file's engine
// (SQLCipher's C API on the handle of the program's connection, so the same
// functions are registered) and the server's (libpq on a connection of its
// own), doing what a program path does, in the same process. And a server
// cluster of the benchmark's own, started as the tests start theirs.
#pragma once

#include "admin/BillGenerator.h"
#include "admin/MoveToServer.h"
#include "admin/PreparedDatabase.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/JetDialect.h"

#include <libpq-fe.h>
#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace bench {

inline QString fileSql(const QString& programSql) { return db::translateJet(programSql).sql; }
inline QString serverSql(const QString& programSql) { return db::translateJet(programSql, db::Dialect::Server).sql; }

// A libpq connection to the database a connection string names.
inline PGconn* connectServer(const QString& connectionString)
{
    const db::ConnectionString cs = db::ConnectionString::parse(connectionString);
    const QByteArray host = cs.value("Server").toUtf8(), port = cs.value("Port").toUtf8(),
                     name = cs.value("Database").toUtf8(), user = cs.value("User").toUtf8(),
                     password = cs.value("Password").toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {host.constData(), port.isEmpty() ? "5432" : port.constData(), name.constData(),
        user.isEmpty() ? nullptr : user.constData(), password.isEmpty() ? nullptr : password.constData(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return conn;
}

inline void pgExec(PGconn* conn, const char* sql)
{
    PGresult* r = PQexec(conn, sql);
    const ExecStatusType s = PQresultStatus(r);
    const QByteArray error = PQresultErrorMessage(r);
    PQclear(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error(error.toStdString() + " (" + sql + ")");
}

// The statement stepped to its end, every column read as UTF-8 text
// (pointer and length), as a caller of texts must at least: the file's
// engine.
inline qint64 fileWalk(sqlite3* handle, const QString& nativeSql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle, nativeSql.toUtf8().constData(), -1, &stmt, nullptr);
    qint64 rows = 0, bytes = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            sqlite3_column_text(stmt, i);
            bytes += sqlite3_column_bytes(stmt, i);
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return bytes >= 0 ? rows : 0;
}

// The same on the server: libpq's single-row mode, every value's text and
// length read.
inline qint64 serverWalk(PGconn* conn, const QString& nativeSql)
{
    PQsendQuery(conn, nativeSql.toUtf8().constData());
    PQsetSingleRowMode(conn);
    qint64 rows = 0, bytes = 0;
    while (PGresult* r = PQgetResult(conn)) {
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            const int columns = PQnfields(r);
            for (int i = 0; i < columns; ++i) {
                PQgetvalue(r, 0, i);
                bytes += PQgetlength(r, 0, i);
            }
            ++rows;
        } else if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw std::runtime_error(PQresultErrorMessage(r));
        PQclear(r);
    }
    return bytes >= 0 ? rows : 0;
}

// A PostgreSQL cluster of the benchmark's own (scripts/test-server.sh, the
// tests' settings: unix socket, fsync off) with one database prepared as
// kelvo-admin init --server prepares it; stopped and removed at the end.
class OwnCluster {
public:
    OwnCluster()
    {
        // beside the temporary folders, not in one: the cluster may run as
        // another user (scripts/test-server.sh), who must reach it
        static int clusters = 0;
        folder_ = QDir::tempPath()
            + QStringLiteral("/kelvo-bench-srv-%1-%2").arg(QCoreApplication::applicationPid()).arg(++clusters);
        const QString maintenance = script(QStringLiteral("start")).trimmed();
        if (maintenance.isEmpty())
            throw std::runtime_error("the benchmark's server cluster did not start");
        PGconn* conn = connectServer(maintenance);
        pgExec(conn, "create database kelvo_bench template template0 encoding 'UTF8' locale 'C'");
        PQfinish(conn);
        connectionString_ = maintenance;
        connectionString_.replace(QStringLiteral("Database=postgres"), QStringLiteral("Database=kelvo_bench"));
    }
    ~OwnCluster() { script(QStringLiteral("stop")); }
    const QString& connectionString() const { return connectionString_; }

    // Prepared and filled with <bills> generated bills ending on <lastDay>
    // (GenerateBills on a file, then MoveToServer: the program's own path),
    // then analysed as the server's autovacuum would do soon after. With
    // <commitsOnDisk> the cluster then waits for the disk at every commit,
    // as a server does by default (the tests' settings do not).
    void fill(int bills, const QDate& lastDay, bool commitsOnDisk = false)
    {
        CreatePreparedServerDatabase(connectionString_, lastDay.addYears(-10));
        const QString file = dir_.path() + QStringLiteral("/fill.db");
        CreatePreparedDatabase(file, QStringLiteral("bench"), lastDay.addYears(-10));
        {
            db::Connection source;
            source.open(file, QStringLiteral("bench"));
            GenerateBills(source, bills, false, lastDay);
            MoveToServer(source, connectionString_);
        }
        PGconn* conn = connectServer(connectionString_);
        pgExec(conn, "vacuum analyze");
        PQfinish(conn);
        if (commitsOnDisk) {
            // the server's defaults: the options that turn them off are
            // dropped from those a restart starts the server with
            QFile opts(folder_ + QStringLiteral("/data/postmaster.opts"));
            opts.open(QIODevice::ReadOnly);
            QByteArray line = opts.readAll();
            opts.close();
            line.replace(" \"-c\" \"fsync=off\"", "").replace(" \"-c\" \"full_page_writes=off\"", "");
            opts.open(QIODevice::WriteOnly | QIODevice::Truncate);
            opts.write(line);
            opts.close();
            script(QStringLiteral("restart"));
            conn = connectServer(connectionString_);
            PGresult* r = PQexec(conn, "select current_setting('fsync')||' '||current_setting('full_page_writes')");
            const bool on = PQntuples(r) == 1 && QByteArray(PQgetvalue(r, 0, 0)) == "on on";
            PQclear(r);
            PQfinish(conn);
            if (!on)
                throw std::runtime_error("the benchmark's server cluster still does not wait for the disk");
        }
    }

private:
    QString script(const QString& action)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(KELVO_SOURCE_DIR "/scripts/test-server.sh"), {action, folder_});
        p.waitForFinished(300000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir dir_;
    QString folder_;
    QString connectionString_;
};

inline double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

inline double percentile(std::vector<double> times, double p)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[std::min(times.size() - 1, size_t(p * double(times.size())))];
}

} // namespace bench
