#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// A program directory in a temporary folder with a freshly prepared
// database, connected as the program's data module (ShareDM1).
//
// The database is a file there, or, when the environment says
// KELVO_TEST_BACKEND=server, a new database on the server that
// KELVO_TEST_SERVER names (a connection string of a database to connect to
// for creating and dropping others, as scripts/test-server.sh prints it);
// kelvo.ini in the folder then names that database, so that processes
// started on the folder use it too. It is dropped when the TestDatabase
// goes. Without KELVO_TEST_SERVER a server run fails, never passes
// quietly (ctest -LE server leaves the server runs out by hand).
class TestDatabase {
public:
    explicit TestDatabase(const QString& password = QStringLiteral("wobnerq"));
    ~TestDatabase();

    // Whether the tests of this process run on the database server.
    static bool onServer();
    // The connection string of a new, empty database on the test server
    // (UTF8, the locale given: "C" as the program needs it), dropped with
    // DropServerDatabase. Throws std::runtime_error when there is no test
    // server.
    static QString CreateServerDatabase(const QString& locale = QStringLiteral("C"));
    static void DropServerDatabase(const QString& connectionString);

    QString dir() const { return dir_.path(); }
    QString file() const; // the file's path (file runs only)
    QString password() const { return password_; }
    // The connection string the program uses.
    QString connectionString() const { return connectionString_; }

    // Runs a statement of the program's SQL on the shared connection.
    void exec(const QString& sql);
    // First column of the first row as text ("" when there is no row).
    QString scalar(const QString& sql);
    int count(const QString& table, const QString& condition = QStringLiteral("1=1"));
    // The first column of every row, as texts, in the statement's order.
    QStringList column(const QString& sql);
    // A trigger that refuses to delete the rows of <table> for which
    // <condition> (on "old.") holds, in the store's own terms: a failing
    // step inside a write.
    void refuseDeletes(const QString& table, const QString& condition);
    // The same for any write: a trigger before <event> ("insert", "update"
    // or "delete") on <table> that fails with <message> for the rows for
    // which <condition> (on "new." or "old.") holds.
    void refuseWrites(const QString& event, const QString& table, const QString& condition = QStringLiteral("1=1"),
        const QString& message = QStringLiteral("forced"));

private:
    QTemporaryDir dir_;
    QString password_;
    QString connectionString_;
};

// The message of the db::DbError that work throws ("" when it throws none).
QString DbErrorMessage(const std::function<void()>& work);
