/*
 * Names the network file system behind a path: the type number comes from currentProbe if set,
 * otherwise from statfs, and a switch maps it to a name.
 */
#include "db/FileSystem.h"

#include <QFileInfo>
#include <sys/vfs.h>

namespace db {
namespace {

unsigned long statfsType(const QString& path)
{
    struct statfs info { };
    // On failure 0 matches no case in NetworkFileSystemName, so the path is treated as local.
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return static_cast<unsigned long>(info.f_type);
}

FileSystemTypeProbe currentProbe = nullptr;

} // namespace

QString NetworkFileSystemName(unsigned long fileSystemType)
{
    // the magic numbers of linux/magic.h
    switch (fileSystemType) {
    case 0x6969UL:
        return QStringLiteral("NFS");
    case 0x517BUL:
        return QStringLiteral("SMB");
    case 0xFE534D42UL:
        return QStringLiteral("SMB");
    case 0xFF534D42UL:
        return QStringLiteral("CIFS");
    default:
        return QString();
    }
}

QString NetworkFileSystemOf(const QString& path)
{
    // the folder decides where a file that is still to be created goes
    const QFileInfo info(path);
    // statfs fails on a missing path, so /data/a.db not yet created is probed as /data.
    const QString probed = info.exists() ? path : info.absolutePath();
    return NetworkFileSystemName(currentProbe ? currentProbe(probed) : statfsType(probed));
}

void setFileSystemTypeProbe(FileSystemTypeProbe probe) { currentProbe = probe; }

} // namespace db
