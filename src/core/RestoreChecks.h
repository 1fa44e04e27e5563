#pragma once

#include <QString>
#include <functional>

namespace db {
class Connection;
}

// What a restore reports and asks of its caller, and the checks a backup
// passes before it replaces anything: shared by the restore of the file
// (core/DatabaseMaintenance) and of the database server
// (core/ServerMaintenance), so that the server's maintenance does not
// depend on the file's, which chooses it.

struct RestoreResult {
    enum Outcome {
        Restored, // the database holds the backup now; the program restarts
        NoFile, // the chosen file does not exist: nothing to say
        Cancelled, // the user gave no password for the backup
        Refused, // the file is no usable backup, or the database is busy
    };
    Outcome outcome = Refused;
    QString reason; // why it was refused, for the user
    QString keptDatabase; // Restored: where the replaced database lies
};

struct RestoreSteps {
    // Asks for the password of a backup that does not open with the
    // installation's; empty when the user cancels.
    std::function<QString()> askPassword;
    // Closes this station's connections to the database, just before it
    // is replaced; called only for a backup that passed every check.
    std::function<void()> closeConnections;
};

// Throws db::DbError unless the database holds every table the program has
// from the start and each of them can be counted: what a restore checks
// before a backup replaces anything.
void RequireProgramTables(db::Connection& connection);

// Throws db::DbError, with a message for the user, unless the backup holds
// the tables and columns of the reference (the live database, as this
// version of the program has it) and no column that the program does not
// know in those tables: a backup of an older version may lack only what
// UpgradeSchema adds; one of a newer version, with columns this version
// would not fill, is refused. Tables the reference does not have are left
// alone.
void RequireKnownSchema(db::Connection& reference, db::Connection& backup);
