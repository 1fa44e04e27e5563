#include "shell/OnlineUpgrade.h"

#include "core/InstallSettings.h"
#include "core/Installation.h"
#include "core/MessageBoxes.h"
#include "shell/MainWindow.h"
#include "shell/ProgramVersion.h"
#include "ui/PleaseWaitNote.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

using namespace shell;

namespace {

// An information file is a few lines.
constexpr qint64 InfoLimit = 64 * 1024;

class DesktopPackageHandler : public PackageHandler {
public:
    bool openPackage(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

DesktopPackageHandler desktopHandler;
PackageHandler* installedHandler = nullptr;

bool isLoopback(const QString& host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QNetworkRequest requestOf(const QUrl& url)
{
    QNetworkRequest request(url);
    // never from https to http on the way
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

} // namespace

bool shell::AcceptableUpgradeUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopback(url.host());
}

QUrl shell::UpgradeInfoAddress(const QString& appDir)
{
    const QUrl url(InstallSettings(appDir).valueOrDefault("Upgrade/InfoAddress"), QUrl::StrictMode);
    return AcceptableUpgradeUrl(url) ? url : QUrl();
}

PackageHandler& shell::packageHandler() { return installedHandler ? *installedHandler : desktopHandler; }

void shell::setPackageHandler(PackageHandler* handler) { installedHandler = handler; }

std::optional<UpgradeInfo> shell::FetchUpgradeInfo(
    const QUrl& address, const QByteArray& publicKey, QString* reason, int timeoutMs)
{
    const auto refuse = [reason](const QString& why) -> std::optional<UpgradeInfo> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (!AcceptableUpgradeUrl(address))
        return refuse(QStringLiteral("升级信息文件的地址无效（须为 https 地址）。"));
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(requestOf(address));
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > InfoLimit) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    body += reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    if (tooLarge)
        return refuse(QStringLiteral("升级信息文件太大。"));
    if (error != QNetworkReply::NoError)
        return refuse(QStringLiteral("无法下载升级信息文件：%1").arg(errorText));
    return ReadUpgradeInfo(body, publicKey, reason);
}

QString shell::PackageFileName(const QUrl& packageUrl)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+~-]{0,120}\\.deb$"));
    const QString name = packageUrl.fileName();
    return plain.match(name).hasMatch() ? name : QStringLiteral("kelvo-upgrade.deb");
}

PackageDownload::PackageDownload(const UpgradeInfo& info, const QString& folder, QObject* parent)
    : QObject(parent), info_(info), path_(QDir(folder).filePath(PackageFileName(QUrl(info.packageUrl))))
{ }

PackageDownload::~PackageDownload()
{
    if (!over_) {
        over_ = true;
        if (reply_)
            reply_->abort();
        if (file_)
            file_->remove();
    }
    delete hash_;
}

void PackageDownload::start()
{
    const QUrl url(info_.packageUrl);
    if (!AcceptableUpgradeUrl(url)) {
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("安装包的地址无效（须为 https 地址）。")); });
        return;
    }
    file_ = new QFile(path_, this);
    QFile::remove(path_);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString why = file_->errorString();
        delete file_;
        file_ = nullptr;
        QTimer::singleShot(0, this, [this, why] { fail(QStringLiteral("无法保存安装包：%1").arg(why)); });
        return;
    }
    hash_ = new QCryptographicHash(QCryptographicHash::Sha256);
    network_ = new QNetworkAccessManager(this);
    reply_ = network_->get(requestOf(url));
    connect(reply_, &QNetworkReply::readyRead, this, &PackageDownload::readSome);
    connect(reply_, &QNetworkReply::finished, this, &PackageDownload::done);
}

void PackageDownload::cancel()
{
    if (!over_)
        fail(QStringLiteral("已取消下载。"));
}

void PackageDownload::readSome()
{
    if (over_)
        return;
    const QByteArray data = reply_->readAll();
    received_ += data.size();
    if (received_ > info_.size) {
        fail(QStringLiteral("安装包比升级信息中写的大，已删除。"));
        return;
    }
    hash_->addData(data);
    if (file_->write(data) != data.size()) {
        fail(QStringLiteral("无法保存安装包：%1").arg(file_->errorString()));
        return;
    }
    emit progress(received_, info_.size);
}

void PackageDownload::done()
{
    if (over_)
        return;
    readSome();
    if (over_)
        return;
    if (received_ != info_.size) {
        QString why = QStringLiteral("安装包不完整（%1 / %2 字节），已删除。").arg(received_).arg(info_.size);
        if (reply_->error() != QNetworkReply::NoError)
            why += QLatin1Char('\n') + reply_->errorString();
        fail(why);
        return;
    }
    if (reply_->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("下载安装包失败：%1").arg(reply_->errorString()));
        return;
    }
    if (hash_->result() != info_.sha256) {
        fail(QStringLiteral("安装包的校验值不符，可能已被篡改，已删除。"));
        return;
    }
    if (!file_->flush()) {
        fail(QStringLiteral("无法保存安装包：%1").arg(file_->errorString()));
        return;
    }
    file_->close();
    over_ = true;
    reply_->deleteLater();
    emit finished(path_, QString());
}

void PackageDownload::fail(const QString& reason)
{
    over_ = true;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    if (file_) {
        file_->close();
        file_->remove();
    }
    emit finished(QString(), reason);
}

void shell::OnlineUpgradeCommand(QWidget* mainWindow)
{
    if (auto* main = qobject_cast<MainWindow*>(mainWindow))
        main->UpgradeRequested = true; // from now on closing asks nothing
    const QUrl address = UpgradeInfoAddress(installation().programDir);
    QString reason;
    std::optional<UpgradeInfo> info;
    {
        if (ThePleaseWaitNote) {
            ThePleaseWaitNote->setText(QStringLiteral("正在检查新版本，请稍候......"));
            ThePleaseWaitNote->showNow();
        }
        info = FetchUpgradeInfo(address, UpgradePublicKey(), &reason);
        if (ThePleaseWaitNote) {
            ThePleaseWaitNote->setText(QString::fromUtf8(PleaseWaitNote::DefaultText));
            ThePleaseWaitNote->hide();
        }
    }
    if (!info) {
        InfoBox(QStringLiteral("无法读取升级信息文件！\n") + reason);
        return;
    }
    const QVersionNumber current = ProgramVersionNumber();
    if (info->version <= current) {
        InfoBox(QStringLiteral("当前已是最新版本（%1），无需升级。").arg(current.toString()));
        return;
    }
    QString question
        = QStringLiteral("发现新版本 %1（当前版本 %2）。").arg(info->version.toString(), current.toString());
    if (!info->notes.isEmpty())
        question += QStringLiteral("\n\n") + info->notes;
    question += QStringLiteral("\n\n是否现在下载并升级？");
    if (!AskYesNo(question))
        return;

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(folder);
    PackageDownload download(*info, folder);
    QProgressDialog progress(QStringLiteral("正在下载新版本......"), QStringLiteral("取消"), 0, 1000, mainWindow);
    progress.setWindowTitle(QStringLiteral("在线升级"));
    progress.setObjectName(QStringLiteral("UpgradeProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QString packagePath;
    QEventLoop loop;
    QObject::connect(&download, &PackageDownload::progress, &progress, [&progress](qint64 received, qint64 total) {
        progress.setValue(total > 0 ? int(received * 1000 / total) : 0);
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &download, &PackageDownload::cancel);
    QObject::connect(&download, &PackageDownload::finished, &loop, [&](const QString& path, const QString& why) {
        packagePath = path;
        reason = why;
        loop.quit();
    });
    progress.show();
    download.start();
    loop.exec();
    progress.hide();
    if (packagePath.isEmpty()) {
        InfoBox(QStringLiteral("升级没有完成。\n") + reason);
        return;
    }
    if (!packageHandler().openPackage(packagePath)) {
        InfoBox(QStringLiteral("无法打开安装包，请手动安装：\n") + packagePath);
        return;
    }
    if (mainWindow)
        mainWindow->close();
}
