#include "TestDatabase.h"

#include "admin/PreparedDatabase.h"
#include "core/InstallSettings.h"
#include "core/Installation.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QDate>
#include <libpq-fe.h>
#include <stdexcept>

namespace {

// The maintenance database of the test server, from the environment.
db::ConnectionString testServer()
{
    const QString server = qEnvironmentVariable("KELVO_TEST_SERVER");
    if (server.isEmpty())
        throw std::runtime_error("KELVO_TEST_BACKEND=server, but KELVO_TEST_SERVER names no server: run the tests "
                                 "through scripts/test.sh (it starts one), or leave the server runs out with "
                                 "ctest -LE server");
    return db::ConnectionString::parse(server);
}

// Runs one statement on the maintenance database of the test server.
void onMaintenanceDatabase(const QString& sql)
{
    const db::ConnectionString cs = testServer();
    const QByteArray host = cs.value("Server").toUtf8(), port = cs.value("Port").toUtf8(),
                     name = cs.value("Database").toUtf8(), user = cs.value("User").toUtf8(),
                     password = cs.value("Password").toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {host.constData(), port.isEmpty() ? "5432" : port.constData(), name.constData(),
        user.isEmpty() ? nullptr : user.constData(), password.isEmpty() ? nullptr : password.constData(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    QString failure;
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    if (PQstatus(conn) != CONNECTION_OK)
        failure = QString::fromUtf8(PQerrorMessage(conn));
    else {
        PGresult* result = PQexec(conn, sql.toUtf8().constData());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            failure = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
    }
    PQfinish(conn);
    if (!failure.isEmpty())
        throw std::runtime_error(("test server: " + sql + ": " + failure).toStdString());
}

} // namespace

bool TestDatabase::onServer() { return qEnvironmentVariable("KELVO_TEST_BACKEND") == QLatin1String("server"); }

QString TestDatabase::CreateServerDatabase(const QString& locale)
{
    static int created = 0;
    db::ConnectionString cs = testServer();
    const QString name = QStringLiteral("kelvo_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++created);
    onMaintenanceDatabase(
        QStringLiteral("create database %1 template template0 encoding 'UTF8' locale '%2'").arg(name, locale));
    cs.set(QStringLiteral("Database"), name);
    return cs.toString();
}

void TestDatabase::DropServerDatabase(const QString& connectionString)
{
    const QString name = db::ConnectionString::parse(connectionString).value(QStringLiteral("Database"));
    onMaintenanceDatabase(QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

TestDatabase::TestDatabase(const QString& password) : password_(password)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary directory");
    if (onServer()) {
        connectionString_ = CreateServerDatabase();
        CreatePreparedServerDatabase(connectionString_, QDate(2014, 5, 20));
        InstallSettings settings(dir_.path());
        settings.createIfMissing(password_);
        settings.setServer(connectionString_);
    } else {
        CreatePreparedDatabase(file(), password_, QDate(2014, 5, 20));
        connectionString_ = BuildConnectionString(dir_.path(), password_);
    }
    installation().connectionString = connectionString_;
    installation().programDir = dir_.path();
    ConnectDatabase();
}

TestDatabase::~TestDatabase()
{
    ReleaseDatabase();
    if (onServer()) {
        try {
            DropServerDatabase(connectionString_);
        } catch (const std::exception&) {
            // a database left behind goes with the test server
        }
    }
}

QString TestDatabase::file() const { return DatabaseFilePath(dir_.path()); }

void TestDatabase::exec(const QString& sql) { ShareDM1->ShareConn.execute(sql); }

QString TestDatabase::scalar(const QString& sql)
{
    db::Query q(&ShareDM1->ShareConn);
    q.setSql(sql);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

QStringList TestDatabase::column(const QString& sql)
{
    db::Query q(&ShareDM1->ShareConn);
    q.setSql(sql);
    q.open();
    QStringList values;
    for (; !q.eof(); q.next())
        values << q.field(0).asString();
    return values;
}

int TestDatabase::count(const QString& table, const QString& condition)
{
    return scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + condition).toInt();
}

void TestDatabase::refuseDeletes(const QString& table, const QString& condition)
{
    refuseWrites(QStringLiteral("delete"), table, condition, QStringLiteral("locked"));
}

void TestDatabase::refuseWrites(
    const QString& event, const QString& table, const QString& condition, const QString& message)
{
    static int made = 0;
    const QString name = QStringLiteral("refuse_%1_%2").arg(event).arg(++made);
    if (!onServer()) {
        ShareDM1->ShareConn.executeNative(
            QStringLiteral("create trigger %1 before %2 on %3 when %4 begin select raise(abort,'%5'); end")
                .arg(name, event, table, condition, message));
        return;
    }
    const QString row = event == QLatin1String("delete") ? QStringLiteral("old") : QStringLiteral("new");
    ShareDM1->ShareConn.executeNative(
        QStringLiteral("create function %1() returns trigger language plpgsql as $f$ begin if %4 then "
                       "raise exception '%5'; end if; return %6; end $f$; "
                       "create trigger %1 before %2 on %3 for each row execute function %1();")
            .arg(name, event, table, condition, message, row));
}

QString DbErrorMessage(const std::function<void()>& work)
{
    try {
        work();
    } catch (const db::DbError& e) {
        return e.message();
    }
    return QString();
}
