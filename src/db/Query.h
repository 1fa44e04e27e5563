#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

struct sqlite3_stmt;

namespace db {

class Connection;
class ServerCursor;

// One value of the current row, read as the program needs it. Null reads as
// the empty text, 0 or false.
class Field {
public:
    Field() = default;
    Field(QString name, QVariant value) : name_(std::move(name)), value_(std::move(value)) { }

    const QString& name() const { return name_; }
    const QVariant& value() const;
    bool isNull() const { return !textOnly_ && value_.isNull(); }
    QString asString() const&;
    // The same, handing over the text of a field that is read once
    // (query.fieldByName(name).asString()) instead of sharing it.
    QString asString() &&;
    int asInteger() const; // throws DbError when the text is no whole number
    bool asBoolean() const;
    double asFloat() const;

private:
    friend class Query;
    // A text value as the cursor reads it: kept as the QString alone, the
    // QVariant is made only when value() asks for it.
    Field(QString name, QString text, bool) : name_(std::move(name)), text_(std::move(text)), textOnly_(true) { }

    QString name_;
    mutable QVariant value_;
    QString text_;
    mutable bool textOnly_ = false;
};

// A query on a connection, used the way the program has always used its
// shared queries: close it, replace its SQL text, then open (read) or
// execute (write).
//
// The values of the statement's "?" placeholders are given with its text
// (setSql(text, values)) and bound, never written into the text (see
// Connection.h): q.setSql("select ... where name=? and staffid<>?", {name, id}).
//
// A read is a forward cursor over the engine's statement: rows are fetched
// one at a time as the caller walks them and are never copied as a whole.
// The first row is copied and the cursor looks one row further, so that a
// statement with a single row lets go of its read snapshot at once (a
// one-row look-up never keeps the connection on an old view of the file).
// From the second row on, fields are read straight from the engine's
// current row and converted only when asked for; the statement lets go of
// its snapshot when next() finds no more rows.
//
// On a database server the rows stream from the server one at a time (see
// ServerConnection.h) and are read from the server's current row.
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
    // The text and the values of its "?", in order (none: no placeholders).
    void setSql(const QString& text, QVariantList values = {});
    // The values alone, for a text built with sql().
    const QVariantList& values() const { return values_; }
    void setValues(QVariantList values) { values_ = std::move(values); }

    // Runs the statement and stands on its first row. Throws DbError.
    void open();
    // Runs a statement that returns no rows; returns the rows it changed.
    int execSql();
    void close();

    bool active() const { return stmt_ != nullptr || server_ != nullptr || activeWithoutRows_; }
    bool eof() const { return eof_; }
    void next();

    int fieldCount() const { return static_cast<int>(names_.size()); }
    QString fieldName(int index) const { return names_.value(index); }
    bool hasField(const QString& name) const;
    // By name, without regard to letter case. Throws DbError when the
    // statement has no such column or no current row.
    Field fieldByName(const QString& name) const;
    Field field(int index) const;
    // Appends the text field(index).asString() gives to out as UTF-8,
    // straight from the engine's bytes (texts are stored as UTF-8): the
    // cheap path for a caller that keeps many fields as one text. Same
    // errors as field().
    void appendUtf8(int index, QByteArray& out) const;

private:
    // One value of a fetched row as the engine gave it; texts and blobs are
    // bytes in the row's buffer, turned into a QString or QByteArray only
    // when the field is read.
    struct Cell {
        int type = 0; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
        qint64 integer = 0;
        double real = 0.0;
        qsizetype offset = 0;
        qsizetype length = 0;
    };
    struct Row {
        QVector<Cell> cells;
        QByteArray bytes; // keeps its capacity from row to row
    };

    // Steps to the next row; copies it into current_ when <copy>. At the
    // end resets the statement. Returns whether there was a row.
    bool step(bool copy);
    void copyRow();
    void release();
    int indexOf(const QString& name) const; // -1 when there is no such column
    Field copiedField(int index) const; // from current_ (the first row)
    Field liveField(int index) const; // from the statement's current row
    static void appendValue(int type, qint64 integer, double real, const char* text, qsizetype length, QByteArray& out);

    void openOnServer();
    Field serverField(int index) const;
    static QByteArray blobOf(const char* text, int length);

    Connection* connection_ = nullptr;
    QStringList sql_;
    QVariantList values_;
    sqlite3_stmt* stmt_ = nullptr;
    std::unique_ptr<ServerCursor> server_; // a read on the server instead of stmt_
    bool eof_ = true;
    bool hasAhead_ = false;
    bool activeWithoutRows_ = false;
    bool live_ = false; // the current row is the statement's own (rows 2 and on)
    Row current_; // the first row, copied
    QStringList names_;
    QHash<QString, int> exact_; // name as the statement spells it -> column
    QHash<QString, int> index_; // lower-case name -> column
};

} // namespace db
