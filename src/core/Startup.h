#pragma once

#include <QString>

// The first steps of every start: session defaults, the program directory,
// the installation settings and the connection string. Finishes a database
// password change that was cut off. Throws std::runtime_error (or
// db::DbError) with a message for the user.
void PrepareSession(const QString& appDir);

// "Data Source=<appDir>/kelvodata15.0.db;Password=<password>"
QString BuildConnectionString(const QString& appDir, const QString& password);
