#pragma once

#include <QString>
#include <QTemporaryDir>

// A program directory in a temporary folder with a freshly prepared
// database, connected as the program's data module (ShareDM1).
class TestDatabase {
public:
    explicit TestDatabase(const QString& password = QStringLiteral("wobnerq"));
    ~TestDatabase();

    QString dir() const { return dir_.path(); }
    QString file() const;
    QString password() const { return password_; }

    // Runs a statement of the program's SQL on the shared connection.
    void exec(const QString& sql);
    // First column of the first row as text ("" when there is no row).
    QString scalar(const QString& sql);
    int count(const QString& table, const QString& condition = QStringLiteral("1=1"));

private:
    QTemporaryDir dir_;
    QString password_;
};
