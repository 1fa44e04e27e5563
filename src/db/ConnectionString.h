#pragma once

#include <QMap>
#include <QString>

namespace db {

// "Key=value;Key=value" with case-insensitive keys. A value holding ';', '='
// or a quote is written between double quotes with inner quotes doubled.
// Keys used: "Data Source" (the database file) and "Password"; for a
// database server "Server", "Port", "Database", "User" and "Password"
// (ServerConnection.h).
class ConnectionString {
public:
    static ConnectionString parse(const QString& text);

    QString value(const QString& key) const;
    void set(const QString& key, const QString& value);
    QString toString() const;

private:
    QMap<QString, QPair<QString, QString>> entries_; // lower-case key -> (key, value)
    QStringList order_;
};

// Whether the connection string names a database server (key "Server").
bool NamesServer(const QString& connectionString);

} // namespace db
