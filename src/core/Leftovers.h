#pragma once

#include <QStringList>

// What a run of this program leaves behind when it is killed in the middle
// of its maintenance, and how a later run clears it.
//
// A backup is written beside its target as "<target>.partial-<pid>" (on the
// file with the engine's "<…>-journal" of it); a restore checks its backup
// on "kelvodata15.0.db.restore-<pid>" (with "-journal", "-wal", "-shm") in
// the program directory. <pid> is the process that writes it, so a file
// whose process is gone is a leftover nobody will finish. Older versions
// also handed the server's password to its tools in "kelvo-pgpass-*" files
// in the temporary folder.

// Removes from each folder the files of those names whose process no longer
// runs, and from the temporary folder the password files of older versions
// that no process holds open. Files of a live process stay: another station
// on this computer may be writing them. Never throws; a file that cannot be
// removed stays for the next time. Called at the start and before every
// backup and restore.
void RemoveLeftoversOfDeadRuns(const QStringList& folders);

// The process of a leftover's name ("x.bak.partial-123-journal" gives 123),
// 0 when the name is not one of a backup or restore in progress.
qint64 LeftoverProcess(const QString& fileName);
