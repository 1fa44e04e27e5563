#pragma once

#include <QString>

namespace db {

// The write-ahead log keeps its shared index in memory that only the
// processes of one computer can share: a database file on a network share
// used by stations on several computers would be corrupted. Such a file is
// refused when it is opened.

// The kind of network file system a file lies on ("NFS", "SMB", "CIFS"),
// or "" for a local one (also when the kind cannot be told).
QString NetworkFileSystemOf(const QString& path);
// The same for the file system type number that statfs reports.
QString NetworkFileSystemName(unsigned long fileSystemType);

// Tests replace how the type number of a path is read; nullptr restores
// statfs.
using FileSystemTypeProbe = unsigned long (*)(const QString& path);
void setFileSystemTypeProbe(FileSystemTypeProbe probe);

} // namespace db
