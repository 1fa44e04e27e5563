#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3_stmt;

namespace db {

class Connection;

// One value of the current row, read as the program needs it. Null reads as
// the empty text, 0 or false.
class Field {
public:
    Field() = default;
    Field(QString name, QVariant value) : name_(std::move(name)), value_(std::move(value)) { }

    const QString& name() const { return name_; }
    const QVariant& value() const { return value_; }
    bool isNull() const { return value_.isNull(); }
    QString asString() const;
    int asInteger() const; // throws DbError when the text is no whole number
    bool asBoolean() const;
    double asFloat() const;

private:
    QString name_;
    QVariant value_;
};

// A query on a connection, used the way the program has always used its
// shared queries: close it, replace its SQL text, then open (read) or
// execute (write).
//
// A read is a forward cursor over the engine's statement: rows are fetched
// one at a time as the caller walks them and are never copied as a whole.
// The cursor reads one row ahead, so that a statement whose rows have all
// been fetched lets go of its read snapshot at once (a one-row look-up never
// keeps the connection on an old view of the file).
class Query {
public:
    explicit Query(Connection* connection = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setConnection(Connection* connection);
    Connection* connection() const { return connection_; }

    // The SQL text, as lines that are joined with line breaks.
    QStringList& sql() { return sql_; }
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }
    void setSql(const QString& text);

    // Runs the statement and stands on its first row. Throws DbError.
    void open();
    // Runs a statement that returns no rows; returns the rows it changed.
    int execSql();
    void close();

    bool active() const { return stmt_ != nullptr || activeWithoutRows_; }
    bool eof() const { return eof_; }
    void next();

    int fieldCount() const { return static_cast<int>(names_.size()); }
    QString fieldName(int index) const { return names_.value(index); }
    bool hasField(const QString& name) const;
    // By name, without regard to letter case. Throws DbError when the
    // statement has no such column or no current row.
    Field fieldByName(const QString& name) const;
    Field field(int index) const;

private:
    // Fetches the row after the current one into ahead_; at the end resets
    // the statement.
    void fetchAhead();
    void release();

    Connection* connection_ = nullptr;
    QStringList sql_;
    sqlite3_stmt* stmt_ = nullptr;
    bool eof_ = true;
    bool hasAhead_ = false;
    bool activeWithoutRows_ = false;
    QVector<QVariant> current_;
    QVector<QVariant> ahead_;
    QStringList names_;
    QHash<QString, int> index_; // lower-case name -> column
};

} // namespace db
