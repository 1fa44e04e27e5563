#pragma once

#include <QString>

// The settings of an installation, in "kelvo.ini" beside the program: the
// database password (and, later, the database server). Everything else the
// program keeps lives in the database.
//
// Changing the password is done in three steps so that the file and the
// database never fall out of step: the new password is first written as
// pending, then the database is re-keyed, then the new password becomes
// the password. settleDatabasePassword() finishes a change that was cut off.
class InstallSettings {
public:
    static constexpr const char* FileName = "kelvo.ini";
    static constexpr const char* DefaultDatabasePassword = "wobnerq";

    explicit InstallSettings(const QString& appDir);

    QString filePath() const { return path_; }
    bool exists() const;

    QString databasePassword() const;

    // The maker's contact details shown by the login window, the about box
    // and the help menu ([Maker] WebAddress, Telephone, Email). The web
    // address has no trailing slash; the defaults are neutral.
    static constexpr const char* DefaultMakerWebAddress = "https://www.example.com";
    QString makerWebAddress() const;
    QString makerTelephone() const;
    QString makerEmail() const;
    QString pendingDatabasePassword() const; // empty when no change is under way
    bool hasPendingDatabasePassword() const;

    // Writes the file with the default settings where it is missing and
    // makes it readable by its owner only. Throws std::runtime_error.
    void createIfMissing();
    void setPendingDatabasePassword(const QString& password);
    // The pending password becomes the password.
    void commitPendingDatabasePassword();
    void dropPendingDatabasePassword();

private:
    void write(const QString& key, const QString* value);
    QString path_;
};

// The database file of an installation.
QString DatabaseFilePath(const QString& appDir);
constexpr const char* DatabaseFileName = "kelvodata15.0.db";

// Finishes a password change that was cut off: whichever of the two
// passwords opens the database becomes the password. Does nothing when no
// change is pending. Throws when the database opens with neither.
void settleDatabasePassword(const QString& appDir);
