#pragma once

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

// What the administration tool talks to: its output, its errors and a way to
// ask for a secret (a prompt without echo, or a line of standard input).
struct AdminIo {
    QTextStream& out;
    QTextStream& err;
    // Asks for a secret; nullopt when there is no more input.
    std::function<std::optional<QString>(const QString& prompt)> readSecret;
    // True when the secret comes from a person at a terminal (asked twice).
    bool interactive = false;
};

// kelvo-admin init DIR   prepares DIR: settings file and database
// kelvo-admin init DIR --server "Server=…;Port=…;Database=…;User=…"
//                        prepares an empty database on a server (see
//                        CreatePreparedServerDatabase) and writes the
//                        server, with the password it asks for, into
//                        DIR/kelvo.ini
// kelvo-admin move-to-server DIR --server "Server=…;Port=…;Database=…;User=…"
//                        copies DIR's database file into an empty server
//                        database that init --server prepared (see
//                        MoveToServer), then writes the server, with the
//                        password it asks for, into DIR/kelvo.ini
// kelvo-admin rekey DIR  changes the database password (file only)
// kelvo-admin generate DIR N [--add]  fills the database with N realistic
//                        bills and their log rows (see GenerateBills);
//                        refuses a database that holds bills unless --add
//                        (file only)
// kelvo-admin reset-password DIR NAME  clears the operator's password (the
//                        next login takes any password), with a system log
//                        row; refuses an unknown name
// kelvo-admin list-operators DIR  codes, names, types, whether each may log
//                        in and has a password (never the stored hashes)
// The commands on the program's data act on the database DIR/kelvo.ini
// names, as the program does (PrepareSession): the server of [Server], else
// the file. Those for the file only (init without --server, rekey,
// generate) refuse on a station whose kelvo.ini names a server.
// kelvo-admin template check FILE… / render FILE OUT.pdf  (TemplateCommands.h;
//                        needs a QGuiApplication)
// kelvo-admin scale monitor DIR / scale simulate PROTOCOL …  (ScaleCommands.h)
// kelvo-admin upgrade-keygen KEYFILE  a new key pair for the online upgrade:
//                        the secret key into a new owner-only file, the
//                        public key printed (built into the program)
// kelvo-admin upgrade-sign KEYFILE INFO PACKAGE OUT  the information file
//                        with the package's size and SHA-256, signed
// Returns the process exit code; prints what it did or why it failed.
int RunAdminCommand(const QStringList& arguments, AdminIo& io);
