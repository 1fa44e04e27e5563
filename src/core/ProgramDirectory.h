#pragma once

#include <QString>

// The program directory: where the program finds its settings (kelvo.ini),
// its database, the print styles and the read-me, and writes the day's
// backups. One rule, in this order:
//   1. the environment variable KELVO_HOME, when set and not empty;
//   2. the installation's data folder (PackageDataDir(), /var/lib/kelvo)
//      when the executable runs from the installation's program folder
//      (PackageBinDir(), /usr/bin for the package);
//   3. otherwise the executable's own folder (a build's build/bin, or a
//      program directory copied elsewhere as a whole).
// The result is absolute and clean, without a trailing separator.
QString ChooseProgramDirectory(const QString& executableDir, const QString& homeOverride);

// The rule for this process: KELVO_HOME and the folder of its executable.
// Needs the QCoreApplication.
QString ProgramDirectory();

// Empty when this user may read, write and enter the program directory dir
// (or when it does not exist: the start-up then reports the missing
// database). Otherwise the message for the user: the installation's data
// folder is for the members of its group only, whom the administrator adds.
QString ProgramDirectoryAccessProblem(const QString& dir);

// The folder the installed programs are in, and the installation's data
// folder (both fixed when the program is configured).
QString PackageBinDir();
QString PackageDataDir();
