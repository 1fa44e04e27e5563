/*
 * Works on the test server beside the program's own connections: it restarts the cluster through
 * the script, holds commits back at two different points and finds sessions that wait.
 * CommitsAwaitAStandby changes a server setting and sends probe commits until the change shows.
 * CommitGate keeps a row that the trigger from WaitAtCommitTrigger polls, so both must be in the
 * same database for a commit to be held. WaitInterrupter polls the server's activity view on its
 * own thread and hands the waiting session to a callback.
 */
#include "TestServer.h"

#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/ServerConnection.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTest>
#include <libpq-fe.h>
#include <stdexcept>

namespace {

db::ServerAddress maintenanceAddress()
{
    return db::ServerAddress::from(db::ConnectionString::parse(qEnvironmentVariable("KELVO_TEST_SERVER")));
}

// A raw libpq session on the maintenance database, for what the program's
// connection does not do: a statement sent without waiting for it.
PGconn* rawSession(const QString& database = QString())
{
    db::ServerAddress a = maintenanceAddress();
    if (!database.isEmpty())
        a.database = database;
    const QByteArray host = a.host.toUtf8(), port = a.port.isEmpty() ? QByteArray("5432") : a.port.toUtf8(),
                     name = a.database.toUtf8(), user = a.user.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[]
        = {host.constData(), port.constData(), name.constData(), user.isEmpty() ? nullptr : user.constData(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the connection and the message with it.
        const std::string reason = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("test server: " + reason);
    }
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return conn;
}

void rawExec(PGconn* conn, const char* sql)
{
    PGresult* r = PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(r);
    const std::string reason = PQresultErrorMessage(r);
    PQclear(r);
    // Both outcomes count as success because callers also send selects, such as the one that
    // reloads the configuration.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("test server: ") + sql + ": " + reason);
}

// Whether a commit that wrote something waits for a standby now: one is
// sent on a session of its own while another watches it. A commit seen
// waiting is cancelled (it stays committed: only the wait ends).
bool commitWaits()
{
    PGconn* probe = rawSession();
    PGconn* watch = rawSession();
    const QByteArray pid = QByteArray::number(PQbackendPID(probe));
    // Sent outside a transaction block, the insert commits by itself, so a wait for the standby
    // falls within this one statement.
    PQsendQuery(probe, "insert into kelvo_commit_probe values(1)");
    bool waits = false;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // PQisBusy does not read from the socket; without this call the loop would never notice
        // that the answer has come.
        PQconsumeInput(probe);
        if (!PQisBusy(probe))
            break;
        PGresult* r = PQexec(watch,
            QByteArray("select count(*) from pg_stat_activity where wait_event='SyncRep' and pid=" + pid).constData());
        const bool seen = PQntuples(r) == 1 && QByteArray(PQgetvalue(r, 0, 0)) == "1";
        PQclear(r);
        // After a minute with neither an answer nor a visible wait the result is false. The
        // statement is cancelled in that case too, so that reading its results below can end.
        if (seen || timer.elapsed() > 60000) {
            waits = seen;
            PGcancel* cancel = PQgetCancel(probe);
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
            break;
        }
        QThread::msleep(5);
    }
    // Blocks until the probe's statement is over, cancelled or not, and frees each of its results.
    while (PGresult* r = PQgetResult(probe))
        PQclear(r);
    PQfinish(watch);
    PQfinish(probe);
    return waits;
}

void setStandbyNames(const char* value, bool waiting)
{
    PGconn* conn = rawSession();
    // made while commits do not wait (later it is there, and making it writes nothing)
    rawExec(conn, "create table if not exists kelvo_commit_probe(x integer)");
    // "alter system" may not run in a transaction block, and statements sent together in one
    // PQexec share one, so each goes in a call of its own.
    rawExec(conn,
        value ? (QByteArray("alter system set synchronous_standby_names='") + value + "'").constData()
              : "alter system reset synchronous_standby_names");
    // "alter system" only writes a configuration file; the running server reads it on this reload.
    rawExec(conn, "select pg_reload_conf()");
    PQfinish(conn);
    // the server's processes take the setting in their own time
    QElapsedTimer timer;
    timer.start();
    // Each round makes a real commit and sees whether it hangs. The time limit is looked at
    // between rounds, so a slow probe can carry the call past the minute.
    while (commitWaits() != waiting) {
        if (timer.elapsed() > 60000)
            throw std::runtime_error("test server: synchronous_standby_names did not take effect");
        QThread::msleep(20);
    }
}

} // namespace

QString TestClusterFolder()
{
    const QString host = maintenanceAddress().host;
    // PG_VERSION lies in the data folder whether or not the server runs, so the cluster is still
    // found after a halt, when it has to be resumed.
    return !host.isEmpty() && QFileInfo::exists(host + QStringLiteral("/data/PG_VERSION")) ? host : QString();
}

QString RunTestServerScript(const QString& action)
{
    QProcess script;
    script.start(QStringLiteral("bash"), {QStringLiteral(TEST_SERVER_SCRIPT), action, TestClusterFolder()});
    if (!script.waitForFinished(120000))
        return QStringLiteral("test-server.sh %1 did not finish").arg(action);
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return QStringLiteral("test-server.sh %1: %2").arg(action, QString::fromUtf8(script.readAllStandardError()));
    return QString();
}

void RestartTestServer()
{
    const QString failure = RunTestServerScript(QStringLiteral("restart"));
    if (!failure.isEmpty())
        QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
}

void OnTestServer(const QString& sql)
{
    db::ServerConnection server;
    server.open(maintenanceAddress(), false);
    server.execute(sql, false);
}

CommitsAwaitAStandby::CommitsAwaitAStandby() { setStandbyNames("kelvo_test_no_standby", true); }

CommitsAwaitAStandby::~CommitsAwaitAStandby()
{
    try {
        setStandbyNames(nullptr, false);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

CommitGate::CommitGate(const QString& database) : database_(database)
{
    // No transaction is opened, so each statement commits at once and other sessions see the row
    // when the constructor returns.
    PGconn* conn = rawSession(database);
    try {
        rawExec(conn, "create table if not exists kelvo_commit_gate(closed integer)");
        rawExec(conn, "insert into kelvo_commit_gate values(1)");
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    PQfinish(conn);
}

CommitGate::~CommitGate()
{
    // Nothing may be thrown out of the destructor. The inner handler takes a failed delete, so
    // that the session is still closed; the outer one takes a failed connect.
    try {
        PGconn* conn = rawSession(database_);
        try {
            rawExec(conn, "delete from kelvo_commit_gate");
        } catch (const std::exception& e) {
            qWarning("%s", e.what());
        }
        PQfinish(conn);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

// Deferring moves the check from the insert to the commit. The table is made only if missing, so
// gate and trigger can be set up in either order, but a second run in the same database fails on
// the function that already exists.
QString WaitAtCommitTrigger(const QString& table)
{
    // each statement of the loop sees the gate as last committed
    return QStringLiteral("create table if not exists kelvo_commit_gate(closed integer); "
                          "create function kelvo_wait_at_commit() returns trigger language plpgsql as $f$ begin "
                          "while exists(select from kelvo_commit_gate) loop perform pg_sleep(0.02); end loop; "
                          "return null; end $f$; "
                          "create constraint trigger kelvo_wait_at_commit after insert on %1 deferrable initially "
                          "deferred for each row execute function kelvo_wait_at_commit();")
        .arg(table);
}

WaitInterrupter::WaitInterrupter(const QString& database, const QString& waitEvent, const QString& statement,
    std::function<void(int pid)> act)
{
    // The arguments are captured by value because the thread runs on after the constructor has
    // returned.
    thread_ = std::thread([this, database, waitEvent, statement, act] {
        try {
            db::ServerConnection server;
            server.open(maintenanceAddress(), false);
            const QString sql = QStringLiteral("select pid from pg_stat_activity where datname=$1 and "
                                               "wait_event=$2 and starts_with(query,$3)");
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 60000) {
                const int pid = server.value(sql, false, {database, waitEvent, statement}).toInt();
                // No session has process id 0, so 0 means that none waits yet and the polling goes
                // on.
                if (pid != 0) {
                    act(pid);
                    // Set only after act has returned: if act throws a DbError, its message goes
                    // to error_ and finish reports false.
                    acted_ = true;
                    return;
                }
                QThread::msleep(5);
            }
            error_ = QStringLiteral("no statement of %1 waited for %2").arg(database, waitEvent);
        } catch (const db::DbError& e) {
            error_ = e.message();
        }
    });
}

WaitInterrupter::~WaitInterrupter() { finish(); }

bool WaitInterrupter::finish()
{
    // After the first join the thread is no longer joinable, so the destructor can call this
    // again. The join also makes error_ ready to read: it is a plain string written by the thread,
    // so finish comes before error().
    if (thread_.joinable())
        thread_.join();
    return acted_;
}
