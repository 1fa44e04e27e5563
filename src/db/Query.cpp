#include "db/Query.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <sqlcipher/sqlite3.h>

namespace db {

QString Field::asString() const
{
    if (value_.isNull())
        return QString();
    if (value_.typeId() == QMetaType::Double)
        return QString::number(value_.toDouble(), 'g', 15);
    return value_.toString();
}

int Field::asInteger() const
{
    if (value_.isNull())
        return 0;
    switch (value_.typeId()) {
    case QMetaType::LongLong:
        return static_cast<int>(value_.toLongLong());
    case QMetaType::Double:
        return qRound(value_.toDouble());
    default: {
        const QString text = value_.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok)
            throw DbError(QStringLiteral("字段 %1 的值“%2”不是整数。").arg(name_, text));
        return n;
    }
    }
}

bool Field::asBoolean() const
{
    if (value_.isNull())
        return false;
    switch (value_.typeId()) {
    case QMetaType::LongLong:
        return value_.toLongLong() != 0;
    case QMetaType::Double:
        return value_.toDouble() != 0.0;
    default: {
        const QString text = value_.toString().trimmed().toLower();
        if (text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("false"))
            return false;
        if (text == QLatin1String("true") || text == QLatin1String("-1") || text == QLatin1String("1"))
            return true;
        throw DbError(QStringLiteral("字段 %1 的值“%2”不是是/否值。").arg(name_, value_.toString()));
    }
    }
}

double Field::asFloat() const
{
    if (value_.isNull())
        return 0.0;
    bool ok = false;
    const double d = value_.toString().trimmed().toDouble(&ok);
    if (!ok && !value_.toString().trimmed().isEmpty())
        throw DbError(QStringLiteral("字段 %1 的值“%2”不是数字。").arg(name_, value_.toString()));
    return d;
}

Query::Query(Connection* connection) : connection_(connection) { }

Query::~Query() { release(); }

void Query::setConnection(Connection* connection)
{
    close();
    connection_ = connection;
}

void Query::setSql(const QString& text)
{
    close();
    sql_ = QStringList{text};
}

void Query::release()
{
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    activeWithoutRows_ = false;
    eof_ = true;
    hasAhead_ = false;
    current_.clear();
    ahead_.clear();
}

void Query::close()
{
    release();
    names_.clear();
    index_.clear();
}

void Query::open()
{
    close();
    if (!connection_)
        throw DbError(QStringLiteral("查询没有连接。"));
    stmt_ = connection_->prepare(sqlText());
    if (!stmt_) { // a statement that needed no work: an empty result
        activeWithoutRows_ = true;
        return;
    }
    const int columns = sqlite3_column_count(stmt_);
    for (int i = 0; i < columns; ++i)
        names_.append(QString::fromUtf8(sqlite3_column_name(stmt_, i)));
    // the first of two equal names wins, as with by-name reads elsewhere
    for (int i = columns - 1; i >= 0; --i)
        index_.insert(names_.at(i).toLower(), i);
    fetchAhead();
    next();
}

int Query::execSql()
{
    close();
    if (!connection_)
        throw DbError(QStringLiteral("查询没有连接。"));
    return connection_->execute(sqlText());
}

namespace {

QVariant columnValue(sqlite3_stmt* stmt, int index)
{
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, index));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(stmt, index);
        return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, index)));
    }
    default: {
        const void* data = sqlite3_column_text16(stmt, index);
        const int bytes = sqlite3_column_bytes16(stmt, index);
        return QVariant(QString(static_cast<const QChar*>(data), bytes / 2));
    }
    }
}

} // namespace

void Query::fetchAhead()
{
    hasAhead_ = false;
    if (!stmt_)
        return;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        const int columns = static_cast<int>(names_.size());
        ahead_.resize(columns);
        for (int i = 0; i < columns; ++i)
            ahead_[i] = columnValue(stmt_, i);
        hasAhead_ = true;
        return;
    }
    // All rows fetched: reset so the statement holds no read snapshot while
    // it waits to be closed; its column names stay readable.
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) {
        const DbError error = connection_->lastError();
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw error;
    }
}

void Query::next()
{
    if (!hasAhead_) {
        eof_ = true;
        current_.clear();
        return;
    }
    current_.swap(ahead_);
    eof_ = false;
    fetchAhead();
}

bool Query::hasField(const QString& name) const { return index_.contains(name.toLower()); }

Field Query::fieldByName(const QString& name) const
{
    const auto it = index_.constFind(name.toLower());
    if (it == index_.constEnd())
        throw DbError(QStringLiteral("查询结果中没有字段 %1。").arg(name));
    return field(it.value());
}

Field Query::field(int index) const
{
    if (index < 0 || index >= names_.size())
        throw DbError(QStringLiteral("查询结果中没有第 %1 个字段。").arg(index + 1));
    if (eof_)
        throw DbError(QStringLiteral("查询没有当前记录（字段 %1）。").arg(names_.at(index)));
    return Field(names_.at(index), current_.at(index));
}

} // namespace db
