#include "db/ServerConnection.h"

#include "db/Binding.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"

#include <libpq-fe.h>

#include <vector>

namespace db {
namespace {

// How long opening a connection waits for the server.
constexpr const char* ConnectTimeoutSeconds = "10";

ServerCursor::Kind kindOf(Oid type)
{
    switch (type) {
    case 16: // bool: "t" and "f", read as 1 and 0
    case 20: // int8
    case 21: // int2
    case 23: // int4
    case 26: // oid
        return ServerCursor::Kind::Integer;
    case 700: // float4
    case 701: // float8
    case 1700: // numeric
        return ServerCursor::Kind::Float;
    case 17: // bytea: "\x" and the bytes in hexadecimal
        return ServerCursor::Kind::Blob;
    default: // text, varchar, citext and everything else: its text
        return ServerCursor::Kind::Text;
    }
}

// The values of $1…$n as libpq sends them. Numbers go with their type;
// a text goes without one (0), so the server reads it as the type the
// statement needs there: a case-insensitive text column compares it without
// letter case, as a literal in the text would be. Blobs go as their bytes.
struct WireValues {
    std::vector<QByteArray> data;
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;

    explicit WireValues(const QVariantList& values)
    {
        const auto n = static_cast<size_t>(values.size());
        data.resize(n);
        pointers.resize(n, nullptr);
        lengths.resize(n, 0);
        formats.resize(n, 0);
        types.resize(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const QVariant& value = values.at(static_cast<qsizetype>(i));
            switch (boundKind(value, static_cast<int>(i))) {
            case BoundKind::Null:
                continue;
            case BoundKind::Integer:
                data[i] = QByteArray::number(boundInteger(value));
                types[i] = 20; // int8
                break;
            case BoundKind::Float:
                data[i] = QByteArray::number(value.toDouble(), 'g', 17);
                types[i] = 701; // float8
                break;
            case BoundKind::Text:
                data[i] = value.toString().toUtf8();
                break;
            case BoundKind::Blob:
                data[i] = value.toByteArray();
                types[i] = 17; // bytea
                formats[i] = 1; // the bytes as they are
                break;
            }
            pointers[i] = data[i].isNull() ? "" : data[i].constData();
            lengths[i] = static_cast<int>(data[i].size());
        }
    }
    int count() const { return static_cast<int>(pointers.size()); }
};

QString field(const PGresult* result, int code)
{
    const char* text = result ? PQresultErrorField(result, code) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

QString lostMessage(const ServerAddress& address)
{
    return QStringLiteral("数据库错误：与数据库服务器 %1 的连接中断了，本次操作没有完成，所做的修改都没有保存。"
                          "请检查网络和服务器，然后重试。")
        .arg(address.describe());
}

} // namespace

ServerAddress ServerAddress::from(const ConnectionString& cs)
{
    ServerAddress a;
    a.host = cs.value(QStringLiteral("Server"));
    a.port = cs.value(QStringLiteral("Port"));
    a.database = cs.value(QStringLiteral("Database"));
    a.user = cs.value(QStringLiteral("User"));
    a.password = cs.value(QStringLiteral("Password"));
    return a;
}

QString ServerAddress::describe() const
{
    return host + QLatin1Char(':') + (port.isEmpty() ? QStringLiteral("5432") : port) + QLatin1Char('/') + database;
}

ServerConnection::~ServerConnection() { close(); }

void ServerConnection::open(const ServerAddress& address, bool readOnly)
{
    close();
    if (address.host.isEmpty())
        throw DbError(QStringLiteral("没有指定数据库服务器。"));
    if (address.database.isEmpty())
        throw DbError(QStringLiteral("没有指定数据库服务器上的数据库名称。"));
    address_ = address;
    readOnly_ = readOnly;
    connect();
    open_ = true;
}

void ServerConnection::connect()
{
    const QByteArray host = address_.host.toUtf8();
    const QByteArray port = address_.port.isEmpty() ? QByteArray("5432") : address_.port.toUtf8();
    const QByteArray database = address_.database.toUtf8();
    const QByteArray user = address_.user.toUtf8();
    const QByteArray password = address_.password.toUtf8();
    QByteArray options = QByteArray("-c lock_timeout=") + QByteArray::number(lockTimeoutMs_)
        + " -c DateStyle=ISO -c standard_conforming_strings=on";
    if (readOnly_)
        options += " -c default_transaction_read_only=on";
    std::vector<const char*> keys{
        "host", "port", "dbname", "client_encoding", "application_name", "connect_timeout", "options"};
    std::vector<const char*> values{host.constData(), port.constData(), database.constData(), "UTF8", "kelvo",
        ConnectTimeoutSeconds, options.constData()};
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(user.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn)
        throw DbError(QStringLiteral("内存不足，请关闭其他程序后重试。"));
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq's text names the server and the reason, never the password.
        const QString detail = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        const QString where = address_.describe();
        if (detail.contains(QLatin1String("authentication failed")) || detail.contains(QLatin1String("pg_hba.conf"))
            || detail.contains(QLatin1String("no password supplied"))
            || (detail.contains(QLatin1String("role \"")) && detail.contains(QLatin1String("does not exist"))))
            throw DbKeyError(QStringLiteral("数据库服务器 %1 拒绝了登录（用户 %2）：用户名或密码不正确，"
                                            "或者服务器不允许这个用户从本机登录。请检查 kelvo.ini 中的 [Server] 设置。")
                                 .arg(where, address_.user));
        if (detail.contains(QLatin1String("database \"")) && detail.contains(QLatin1String("does not exist")))
            throw DbError(QStringLiteral("数据库服务器上没有数据库 %1。请先在服务器上创建它，"
                                         "再用 kelvo-admin init --server 准备它。")
                              .arg(where));
        throw DbError(QStringLiteral("无法连接数据库服务器 %1：服务器没有响应或拒绝了连接。"
                                     "请检查服务器地址和端口、网络，以及服务器是否在运行。（%2）")
                          .arg(where, detail));
    }
    // The server's notices ("already exists, skipping") are for a person at
    // a console, not for the station's output.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    conn_ = conn;
    lost_ = false;
}

void ServerConnection::close()
{
    if (streaming_) {
        streaming_->onWire_ = false;
        streaming_->owner_ = nullptr;
        streaming_ = nullptr;
    }
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    open_ = false;
    lost_ = false;
}

void ServerConnection::makeReady(bool inTransaction)
{
    if (!open_)
        throw DbError(QStringLiteral("数据库没有连接。"));
    if (streaming_)
        streaming_->drain();
    if (!lost_ && conn_ && PQstatus(conn_) == CONNECTION_OK)
        return;
    lost_ = true;
    if (inTransaction) // the transaction is gone with the connection
        throw DbError(lostMessage(address_));
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    connect(); // when it fails, the next statement tries again
}

bool ServerConnection::gone(const PGresult* result) const
{
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        return true;
    const QString state = field(result, PG_DIAG_SQLSTATE);
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03");
}

void ServerConnection::fail(PGresult* result)
{
    if (gone(result)) {
        PQclear(result);
        lost_ = true;
        throw DbError(lostMessage(address_));
    }
    const QString state = field(result, PG_DIAG_SQLSTATE);
    QString primary = field(result, PG_DIAG_MESSAGE_PRIMARY);
    if (primary.isEmpty())
        primary = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    PQclear(result);
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        throw DbBusyError(QStringLiteral("数据库正被其他站点占用，请稍后重试。"));
    if (state == QLatin1String("53100"))
        throw DbError(QStringLiteral("数据库服务器的磁盘已满，请联系服务器的管理员。"));
    if (state == QLatin1String("53200"))
        throw DbError(QStringLiteral("数据库服务器内存不足，请稍后重试。"));
    if (state == QLatin1String("25006"))
        throw DbError(QStringLiteral("数据库错误：这个连接只能读取数据。"));
    throw DbError(QStringLiteral("数据库错误：") + primary);
}

void ServerConnection::setLockTimeout(int ms)
{
    lockTimeoutMs_ = ms;
    if (conn_ && !lost_) // a new connection takes it from its options
        execute(QStringLiteral("SET lock_timeout = %1").arg(ms), false);
}

PGresult* ServerConnection::run(const QString& sql, bool inTransaction, const QVariantList& values)
{
    const WireValues wire(values); // refuses a value before anything is sent
    makeReady(inTransaction);
    PGresult* result = values.isEmpty() ? PQexec(conn_, sql.toUtf8().constData())
                                        : PQexecParams(conn_, sql.toUtf8().constData(), wire.count(), wire.types.data(),
                                            wire.pointers.data(), wire.lengths.data(), wire.formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result);
    return result;
}

int ServerConnection::execute(const QString& sql, bool inTransaction, const QVariantList& values)
{
    PGresult* result = run(sql, inTransaction, values);
    const int changed = PQresultStatus(result) == PGRES_COMMAND_OK ? QByteArray(PQcmdTuples(result)).toInt() : 0;
    PQclear(result);
    return changed;
}

QByteArray ServerConnection::value(const QString& sql, bool inTransaction, const QVariantList& values)
{
    PGresult* result = run(sql, inTransaction, values);
    QByteArray value;
    if (PQntuples(result) > 0 && PQnfields(result) > 0)
        value = QByteArray(PQgetvalue(result, 0, 0), PQgetlength(result, 0, 0));
    PQclear(result);
    return value;
}

void ServerConnection::commit(qint64 transaction)
{
    // A connection found gone here never carried the COMMIT: the server
    // has rolled the transaction back (a plain failure).
    makeReady(true);
    PGresult* result = PQexec(conn_, "COMMIT");
    if (PQresultStatus(result) == PGRES_COMMAND_OK) {
        PQclear(result);
        return;
    }
    if (!gone(result))
        fail(result); // refused: the server has rolled it back
    // The COMMIT went out and no answer came back: the server may have
    // stored the transaction before it or the connection went.
    PQclear(result);
    lost_ = true;
    throw DbCommitUnknownError(QStringLiteral("数据库错误：提交时与数据库服务器 %1 的连接中断了，无法确认是否已保存："
                                              "服务器可能已经保存了本次修改，也可能没有。")
                                   .arg(address_.describe()),
        transaction);
}

std::unique_ptr<ServerCursor> ServerConnection::start(
    const QString& sql, bool inTransaction, const QVariantList& values)
{
    const WireValues wire(values); // refuses a value before anything is sent
    makeReady(inTransaction);
    const bool sent = values.isEmpty()
        ? PQsendQuery(conn_, sql.toUtf8().constData())
        : PQsendQueryParams(conn_, sql.toUtf8().constData(), wire.count(), wire.types.data(), wire.pointers.data(),
            wire.lengths.data(), wire.formats.data(), 0);
    if (!sent)
        fail(nullptr);
    PQsetSingleRowMode(conn_);
    std::unique_ptr<ServerCursor> cursor(new ServerCursor(this));
    cursor->onWire_ = true;
    cursor->cancelable_ = !inTransaction;
    streaming_ = cursor.get();
    PGresult* first = cursor->pull();
    if (!first) // no row: the shape came with the end of the statement
        return cursor;
    cursor->shape_ = PQcopyResult(first, PG_COPYRES_ATTRS);
    cursor->ahead_.push_back(first);
    for (int i = 0; i < PQnfields(first); ++i)
        cursor->kinds_.push_back(kindOf(PQftype(first, i)));
    return cursor;
}

ServerCursor::~ServerCursor()
{
    finishWire();
    PQclear(row_);
    for (PGresult* r : ahead_)
        PQclear(r);
    PQclear(shape_);
}

void ServerCursor::finishWire()
{
    if (!onWire_ || !owner_)
        return;
    // Outside a transaction the rest is not wanted: the server stops
    // sending. Inside one a cancel would cancel the transaction, so the
    // rest is read and dropped.
    PGconn* conn = owner_->conn_;
    if (cancelable_) {
        if (PGcancel* cancel = PQgetCancel(conn)) {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }
    }
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
    onWire_ = false;
    if (owner_->streaming_ == this)
        owner_->streaming_ = nullptr;
}

PGresult* ServerCursor::pull()
{
    if (!onWire_ || !owner_)
        return nullptr;
    PGconn* conn = owner_->conn_;
    for (;;) {
        PGresult* r = PQgetResult(conn);
        if (!r) {
            onWire_ = false;
            if (owner_->streaming_ == this)
                owner_->streaming_ = nullptr;
            return nullptr;
        }
        switch (PQresultStatus(r)) {
        case PGRES_SINGLE_TUPLE:
            return r;
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            // the end of the rows; a statement without rows says how many
            // it changed
            if (!shape_) {
                shape_ = r;
                for (int i = 0; i < PQnfields(r); ++i)
                    kinds_.push_back(kindOf(PQftype(r, i)));
                changed_ = QByteArray(PQcmdTuples(r)).toInt();
            } else
                PQclear(r);
            continue;
        default: {
            // the statement failed: the wire is read to its end first
            while (PGresult* rest = PQgetResult(conn))
                PQclear(rest);
            onWire_ = false;
            if (owner_->streaming_ == this)
                owner_->streaming_ = nullptr;
            owner_->fail(r);
        }
        }
    }
}

void ServerCursor::drain()
{
    while (onWire_) {
        if (PGresult* r = pull())
            ahead_.push_back(r);
    }
}

bool ServerCursor::next()
{
    PQclear(row_);
    row_ = nullptr;
    if (ahead_.empty())
        if (PGresult* r = pull())
            ahead_.push_back(r);
    if (ahead_.empty())
        return false;
    row_ = ahead_.front();
    ahead_.pop_front();
    // one row ahead: a read whose rows are all walked has left the wire
    if (ahead_.empty())
        if (PGresult* r = pull())
            ahead_.push_back(r);
    return true;
}

int ServerCursor::columnCount() const { return shape_ ? PQnfields(shape_) : 0; }

QString ServerCursor::columnName(int index) const { return QString::fromUtf8(PQfname(shape_, index)); }

bool ServerCursor::isNull(int index) const { return PQgetisnull(row_, 0, index); }

const char* ServerCursor::value(int index) const { return PQgetvalue(row_, 0, index); }

int ServerCursor::length(int index) const { return PQgetlength(row_, 0, index); }

} // namespace db
