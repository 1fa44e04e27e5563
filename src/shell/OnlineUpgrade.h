#pragma once

#include "core/UpgradeInfo.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QFile;
class QCryptographicHash;
class QWidget;

// "在线升级": the information file is fetched from the address of kelvo.ini
// ([Upgrade] InfoAddress, https), its signature checked with the public key
// the program carries (core/UpgradeInfo), and a newer package is
// downloaded, checked against the size and SHA-256 of the signed file and
// handed to the desktop's package installer. Nothing downloaded is used
// before those checks; a package that fails them is deleted.

namespace shell {

// Where the information file lies; invalid when kelvo.ini names none, or an
// address that is not https (plain http only on this computer's loopback,
// for tests).
QUrl UpgradeInfoAddress(const QString& appDir);
bool AcceptableUpgradeUrl(const QUrl& url);

} // namespace shell

// Opens a verified package with the desktop's handler for it (a .deb: the
// system's package installer). Tests record it instead.
class PackageHandler {
public:
    virtual ~PackageHandler() = default;
    virtual bool openPackage(const QString& path) = 0;
};
namespace shell {

PackageHandler& packageHandler();
void setPackageHandler(PackageHandler* handler); // nullptr: the desktop's

// Fetches and checks the information file, running the event loop (without
// user input) while it waits; nullopt with the reason when it cannot be read
// or its signature does not check out.
std::optional<UpgradeInfo> FetchUpgradeInfo(
    const QUrl& address, const QByteArray& publicKey, QString* reason, int timeoutMs = 30000);

// The file name a package is saved under: the last part of its address
// when it is a plain ".deb" name, else "kelvo-upgrade.deb".
QString PackageFileName(const QUrl& packageUrl);

} // namespace shell

// Downloads the package of `info` into `folder`; progress() as it comes,
// cancel() at any time. finished() once: the verified file's path, or an
// empty path and the reason (cancelled: "已取消下载。"), with nothing left
// behind.
class PackageDownload : public QObject {
    Q_OBJECT
public:
    PackageDownload(const UpgradeInfo& info, const QString& folder, QObject* parent = nullptr);
    ~PackageDownload() override;
    void start();
    void cancel();

signals:
    void progress(qint64 received, qint64 total);
    void finished(const QString& path, const QString& reason);

private:
    void fail(const QString& reason);
    void readSome();
    void done();

    UpgradeInfo info_;
    QString path_;
    QNetworkAccessManager* network_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QFile* file_ = nullptr;
    QCryptographicHash* hash_ = nullptr;
    qint64 received_ = 0;
    bool over_ = false;
};

namespace shell {

// The menu command; closes the main window (without the exit question) once
// the package is handed over.
void OnlineUpgradeCommand(QWidget* mainWindow);

} // namespace shell
