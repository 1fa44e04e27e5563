#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <deque>
#include <memory>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace db {

class ConnectionString;
class ServerCursor;

// Where the database server is and who logs in, from the keys of a
// connection string:
//   Server=<host name, address, or the folder of the server's socket>;
//   Port=<port, 5432 when absent>;Database=<name>;User=<role>;Password=<password>
// The password never leaves this structure except towards the server.
struct ServerAddress {
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;

    static ServerAddress from(const ConnectionString& connectionString);
    // "host:port/database" for messages; never the password.
    QString describe() const;
};

// The server side of db::Connection: one libpq connection. Statements run
// one at a time on it; a read streams its rows (libpq's single-row mode)
// until it is finished or another statement needs the connection, when the
// rest of its rows are read into the cursor first.
class ServerConnection {
public:
    ServerConnection() = default;
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Throws DbError: the server cannot be reached, refuses the login, or
    // has no such database (or one that is not the program's).
    void open(const ServerAddress& address, bool readOnly);
    void close();
    // Also while the server is away: the next statement reconnects.
    bool connected() const { return open_; }
    const ServerAddress& address() const { return address_; }
    bool readOnly() const { return readOnly_; }

    // Runs server SQL; returns the rows it changed. Throws DbError.
    // `inTransaction`: whether a transaction is open; a connection that was
    // lost is only reconnected outside one. `values` are those of $1…$n
    // (see Binding.h); with none the text may hold several statements.
    int execute(const QString& sql, bool inTransaction, const QVariantList& values = {});
    // Runs server SQL and returns the first value of its last result (empty
    // when it has no row); `values` as for execute. Throws DbError.
    QByteArray value(const QString& sql, bool inTransaction, const QVariantList& values = {});
    // Ends the open transaction with COMMIT. Throws DbCommitUnknownError
    // (naming `transaction`) when the connection went away after the COMMIT
    // was sent, so that the server may have committed or not; DbError when
    // the server refused it or the connection was gone before (then nothing
    // was committed).
    void commit(qint64 transaction);
    // Starts a read; its rows are fetched as the cursor is walked.
    std::unique_ptr<ServerCursor> start(const QString& sql, bool inTransaction, const QVariantList& values = {});
    // A read is part way through its rows on the wire.
    bool reading() const { return streaming_ != nullptr; }
    // The connection to the server went away (the last failure said so).
    bool lost() const { return lost_; }
    // How long a statement waits for another station's lock (lock_timeout),
    // also after a reconnect; applied at once outside a transaction.
    void setLockTimeout(int ms);
    int lockTimeout() const { return lockTimeoutMs_; }

private:
    friend class ServerCursor;
    // Frees the wire of a streaming read and reconnects a lost connection
    // (outside a transaction). Throws DbError when the server cannot be
    // reached again.
    void makeReady(bool inTransaction);
    // The error of a failed result or of the connection, as DbError.
    [[noreturn]] void fail(PGresult* result);
    // Whether a failed result (or none) says that the connection is gone.
    bool gone(const PGresult* result) const;
    // Runs sql; the successful result, which the caller clears.
    PGresult* run(const QString& sql, bool inTransaction, const QVariantList& values = {});
    void connect();

    PGconn* conn_ = nullptr;
    ServerAddress address_;
    bool readOnly_ = false;
    bool open_ = false;
    bool lost_ = false;
    int lockTimeoutMs_ = 30000;
    ServerCursor* streaming_ = nullptr;
};

// The rows of one read on the server, walked forward. Holds the current row
// and one row ahead (so a one-row read has finished on the wire when it
// opens), and the rest only when the connection was needed meanwhile.
class ServerCursor {
public:
    enum class Kind { Integer, Float, Text, Blob };

    ~ServerCursor();
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    int columnCount() const;
    QString columnName(int index) const;
    // Moves to the next row; false at the end. Throws DbError.
    bool next();
    bool isNull(int index) const;
    Kind kind(int index) const { return kinds_.at(index); }
    const char* value(int index) const;
    int length(int index) const;
    // The rows a statement without a result changed.
    int changed() const { return changed_; }

private:
    friend class ServerConnection;
    explicit ServerCursor(ServerConnection* owner) : owner_(owner) { }
    // The next result of the statement from the wire; null at its end.
    PGresult* pull();
    // Reads every row left on the wire into ahead_.
    void drain();
    void finishWire();

    ServerConnection* owner_;
    PGresult* shape_ = nullptr; // column names and types
    PGresult* row_ = nullptr; // the current row
    std::deque<PGresult*> ahead_; // rows read but not walked yet
    std::vector<Kind> kinds_;
    bool onWire_ = false; // the statement's results are still arriving
    bool cancelable_ = false; // begun outside a transaction: may be cancelled
    int changed_ = 0;
};

} // namespace db
