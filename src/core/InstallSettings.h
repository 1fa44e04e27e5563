#pragma once

#include <QList>
#include <QString>
#include <functional>

class QSettings;

// The settings of an installation, in "kelvo.ini" beside the program: the
// database password, or the database server the installation uses instead
// of the file, and what belongs to this computer alone (its weighing
// indicator, the printer, copies, offsets and paper of each print style
// here). Everything else the program keeps lives in the database.
//
// Changing the password is done in three steps, while the changing process
// holds the database alone, so that the file and the database never fall out
// of step: the new password is first written as pending, then the database
// is re-keyed, then the new password becomes the password.
// settleDatabasePassword() finishes a change that was cut off.
class InstallSettings {
public:
    static constexpr const char* FileName = "kelvo.ini";
    static constexpr const char* DefaultDatabasePassword = "wobnerq";

    explicit InstallSettings(const QString& appDir);

    QString filePath() const { return path_; }
    bool exists() const;

    // The password of the database; the default when the setting is
    // absent. Throws std::runtime_error with a message for the user when the
    // setting is there but empty.
    QString databasePassword() const;

    // The maker's contact details shown by the login window, the about box
    // and the help menu ([Maker] WebAddress, Telephone, Email); empty when
    // not set, and then left out where they would be shown. The web address
    // has no trailing slash.
    QString makerWebAddress() const;
    QString makerTelephone() const;
    QString makerEmail() const;
    // The time server of "同步标准时间" ([Time] Server, Port).
    QString timeServer() const;
    quint16 timeServerPort() const; // the default when the setting is no port number

    // The value of a setting of InstallSettingDefaults(), its default when
    // the file does not set it (or sets it empty).
    QString valueOrDefault(const char* key) const;
    // The same for a numbered setting of the table ("PrintStyle%1/Copies"):
    // the key with the number put in for %1.
    QString valueOrDefault(const char* key, int number) const;

    // The database server of the installation, as a connection string
    // (db::ServerAddress): [Server] Host, Port, Database, User, Password.
    // Empty when the installation keeps its database in the file (no Host),
    // which is the default.
    QString serverConnectionString() const;
    // Writes the server's keys from a connection string, the password
    // included (the file stays owner-only). Throws std::runtime_error.
    void setServer(const QString& connectionString);
    // The computer (host name) that writes the day's backup at closing when
    // the installation uses a server ([Server] BackupStation); empty: none.
    QString backupStation() const;
    // Throws std::runtime_error.
    void setBackupStation(const QString& hostName);

    // Writes what `change` sets on the file's settings (another section of
    // the station's, such as [Scale]) in one write; the file stays
    // owner-only. Throws std::runtime_error.
    void update(const std::function<void(QSettings&)>& change);

    QString pendingDatabasePassword() const; // empty when no change is under way
    bool hasPendingDatabasePassword() const;

    // Writes the file with the given database password where it is missing,
    // readable by its owner only. Throws std::runtime_error.
    void createIfMissing(const QString& databasePassword = QString::fromLatin1(DefaultDatabasePassword));
    // Every write refuses an empty password (std::runtime_error) and leaves
    // the file with no access for others.
    void setPendingDatabasePassword(const QString& password);
    // The password becomes the database password and the pending one goes,
    // in one write of the file.
    void commitDatabasePassword(const QString& password);
    void dropPendingDatabasePassword();

    // A new random password for a new installation.
    static QString NewDatabasePassword();

private:
    void write(const QString& key, const QString* value);
    void tightenPermissions();
    QString path_;
};

// The settings of kelvo.ini that have a default, in one table: the key
// ("Time/Server"), the default and what it is for.
struct InstallSettingDefault {
    const char* key;
    const char* value;
    const char* meaning;
};
const QList<InstallSettingDefault>& InstallSettingDefaults();

// The database file of an installation.
QString DatabaseFilePath(const QString& appDir);
constexpr const char* DatabaseFileName = "kelvodata15.0.db";

// Finishes a password change that was cut off: whichever of the two
// passwords opens the database becomes the password. Does nothing when no
// change is pending. The setting is only rewritten while this process holds
// the database alone: when another station has it open, or a change is
// under way in another process, nothing is touched and false is returned.
// Throws when the database opens with neither password.
bool settleDatabasePassword(const QString& appDir);
