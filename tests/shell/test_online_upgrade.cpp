// "在线升级" against a small HTTP server of the test's own on the loopback
// address: a signed information file of a newer version leads to a
// download that is checked and handed to the package handler (recorded),
// and the main window closes without its question; the same version, a bad
// signature, a wrong hash, a truncated download and an unreachable server
// each end with their message and nothing handed over or left behind.
#include "support/WindowFixture.h"

#include "core/UpgradeInfo.h"
#include "shell/MainWindow.h"
#include "shell/OnlineUpgrade.h"
#include "shell/ProgramVersion.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

namespace {

// Serves fixed bodies by path over HTTP/1.0. A body may be cut short: the
// header promises all of it, the connection closes early.
class LoopbackHttpServer : public QObject {
public:
    LoopbackHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void serve(const QString& path, const QByteArray& body, qint64 cutAt = -1)
    {
        bodies_[path] = body;
        cuts_[path] = cutAt;
    }
    QStringList requested;

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        // The next connection's socket may be allocated where this one was.
        pending_.remove(socket);
        requested << path;
        if (!bodies_.contains(path)) {
            socket->write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        } else {
            const QByteArray body = bodies_[path];
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n");
            const qint64 cut = cuts_[path];
            socket->write(cut >= 0 ? body.left(cut) : body);
        }
        socket->disconnectFromHost();
    }
    QTcpServer server_;
    QHash<QString, QByteArray> bodies_;
    QHash<QString, qint64> cuts_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

class RecordingPackageHandler : public PackageHandler {
public:
    RecordingPackageHandler() { shell::setPackageHandler(this); }
    ~RecordingPackageHandler() override { shell::setPackageHandler(nullptr); }
    bool openPackage(const QString& path) override
    {
        QFile f(path);
        opened.append({path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
        return true;
    }
    QList<QPair<QString, QByteArray>> opened;
};

QVersionNumber newer()
{
    QList<int> s = shell::ProgramVersionNumber().segments();
    s[1] += 1;
    return QVersionNumber(s);
}

} // namespace

class TestOnlineUpgrade : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<RecordingPackageHandler> handler;
    std::unique_ptr<LoopbackHttpServer> http;
    UpgradeKeyPair keys;
    QByteArray package;

    void setInfoAddress(const QString& address)
    {
        QSettings ini(QDir(f->db.dir()).filePath(QStringLiteral("kelvo.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Upgrade/InfoAddress"), address);
    }
    QByteArray infoBody(const QVersionNumber& version, const QByteArray& hashOf, qint64 size)
    {
        return "version=" + version.toString().toLatin1()
            + "\npackage=" + http->url(QStringLiteral("/k.deb")).toLatin1() + "\nsize=" + QByteArray::number(size)
            + "\nsha256=" + QCryptographicHash::hash(hashOf, QCryptographicHash::Sha256).toHex()
            + "\nnotes=20140520升级内容：\nnotes=1、修正其它细节问题\n";
    }
    QStringList packagesLeft() const
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
            .entryList({QStringLiteral("*.deb")}, QDir::Files);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        f = std::make_unique<WindowFixture>();
        handler = std::make_unique<RecordingPackageHandler>();
        http = std::make_unique<LoopbackHttpServer>();
        keys = NewUpgradeKeyPair();
        setUpgradePublicKey(keys.publicKey);
        package = QByteArray(300000, '\0');
        for (int i = 0; i < package.size(); ++i)
            package[i] = char(i * 7);
        http->serve(QStringLiteral("/k.deb"), package);
        setInfoAddress(http->url(QStringLiteral("/clt.inf")));
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
    }
    void cleanup()
    {
        setUpgradePublicKey({});
        http.reset();
        handler.reset();
        f.reset();
    }

    void aNewerVersionIsDownloadedCheckedAndHandedOver()
    {
        http->serve(
            QStringLiteral("/clt.inf"), SignUpgradeInfo(infoBody(newer(), package, package.size()), keys.secretKey));
        MainWindow main;
        main.show();
        QAction* entry = main.command(QStringLiteral("N41"));
        QVERIFY(entry->isEnabled());
        f->boxes.setNextAnswer(MessageButton::Yes); // the question with the notes
        entry->trigger();
        QVERIFY2(f->boxes.texts().size() == 1,
            qPrintable(f->boxes.texts().join(QLatin1Char('|')))); // the question; closing asked nothing
        QVERIFY(f->boxes.texts().first().contains(newer().toString()));
        QVERIFY(f->boxes.texts().first().contains(QStringLiteral("1、修正其它细节问题")));
        QCOMPARE(handler->opened.size(), 1);
        QCOMPARE(QFileInfo(handler->opened.first().first).fileName(), QStringLiteral("k.deb"));
        QCOMPARE(handler->opened.first().second, package);
        QVERIFY(main.UpgradeRequested);
        QVERIFY(!main.isVisible()); // closed without the exit question
    }

    void failuresEndWithTheirMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("same version") << "same" << QStringLiteral("当前已是最新版本");
        QTest::newRow("bad signature") << "signature" << QStringLiteral("签名不正确");
        QTest::newRow("wrong hash") << "hash" << QStringLiteral("校验值不符");
        QTest::newRow("truncated download") << "truncated" << QStringLiteral("安装包不完整");
        QTest::newRow("larger than announced") << "larger" << QStringLiteral("比升级信息中写的大");
        QTest::newRow("unreachable server") << "unreachable" << QStringLiteral("无法下载升级信息文件");
        QTest::newRow("no information file") << "missing" << QStringLiteral("无法下载升级信息文件");
    }
    void failuresEndWithTheirMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QVersionNumber version = newer();
        QByteArray hashOf = package;
        qint64 size = package.size();
        if (kind == QLatin1String("same"))
            version = shell::ProgramVersionNumber();
        if (kind == QLatin1String("hash"))
            hashOf = package + "x";
        if (kind == QLatin1String("truncated"))
            http->serve(QStringLiteral("/k.deb"), package, package.size() / 2);
        if (kind == QLatin1String("larger"))
            size = package.size() - 1;
        QByteArray info = SignUpgradeInfo(infoBody(version, hashOf, size), keys.secretKey);
        if (kind == QLatin1String("signature"))
            info.replace("version=", "version=9");
        if (kind != QLatin1String("missing"))
            http->serve(QStringLiteral("/clt.inf"), info);
        MainWindow main;
        if (kind == QLatin1String("unreachable")) {
            QTcpServer closed; // a port that was free a moment ago
            closed.listen(QHostAddress::LocalHost, 0);
            const quint16 port = closed.serverPort();
            closed.close();
            setInfoAddress(QStringLiteral("http://127.0.0.1:%1/clt.inf").arg(port));
        }
        main.show();
        f->boxes.setNextAnswer(MessageButton::Yes);
        main.command(QStringLiteral("N41"))->trigger();
        QVERIFY2(f->boxes.texts().last().contains(message), qPrintable(f->boxes.texts().join(QLatin1Char('|'))));
        QVERIFY(handler->opened.isEmpty());
        QCOMPARE(packagesLeft(), QStringList());
        QVERIFY(main.isVisible());
    }

    void theDownloadCanBeCancelled()
    {
        // cancelled as the first bytes arrive
        http->serve(QStringLiteral("/k.deb"), package, 1000);
        UpgradeInfo info = *ReadUpgradeInfo(
            SignUpgradeInfo(infoBody(newer(), package, package.size()), keys.secretKey), keys.publicKey, nullptr);
        QTemporaryDir folder;
        PackageDownload download(info, folder.path());
        QString path = QStringLiteral("unset");
        QString reason;
        connect(&download, &PackageDownload::finished, this, [&](const QString& p, const QString& r) {
            path = p;
            reason = r;
        });
        connect(&download, &PackageDownload::progress, &download, &PackageDownload::cancel);
        download.start();
        QTRY_COMPARE(path, QString());
        QCOMPARE(reason, QStringLiteral("已取消下载。"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }

    void addressesAndNamesFromOutsideAreChecked()
    {
        QVERIFY(shell::AcceptableUpgradeUrl(QUrl(QStringLiteral("https://example.com/clt.inf"))));
        QVERIFY(!shell::AcceptableUpgradeUrl(QUrl(QStringLiteral("http://example.com/clt.inf"))));
        QVERIFY(!shell::AcceptableUpgradeUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
        QVERIFY(shell::AcceptableUpgradeUrl(QUrl(QStringLiteral("http://127.0.0.1:8080/clt.inf"))));
        QCOMPARE(shell::PackageFileName(QUrl(QStringLiteral("https://e.com/d/kelvo_15.1_amd64.deb"))),
            QStringLiteral("kelvo_15.1_amd64.deb"));
        // only the last part of the path, and only a plain name
        QCOMPARE(
            shell::PackageFileName(QUrl(QStringLiteral("https://e.com/d/..%2F..%2Fx.deb"))), QStringLiteral("x.deb"));
        QCOMPARE(
            shell::PackageFileName(QUrl(QStringLiteral("https://e.com/d/..deb"))), QStringLiteral("kelvo-upgrade.deb"));
        QCOMPARE(shell::PackageFileName(QUrl(QStringLiteral("https://e.com/d/a%20b.deb"))),
            QStringLiteral("kelvo-upgrade.deb"));
        QCOMPARE(shell::PackageFileName(QUrl(QStringLiteral("https://e.com/d/setup.exe"))),
            QStringLiteral("kelvo-upgrade.deb"));
        // no address, or no key in the program: the menu entry stays off
        setInfoAddress(QString());
        QVERIFY(!MainWindow().command(QStringLiteral("N41"))->isEnabled());
        setInfoAddress(QStringLiteral("https://example.com/clt.inf"));
        QVERIFY(MainWindow().command(QStringLiteral("N41"))->isEnabled());
        setUpgradePublicKey({});
        if (UpgradePublicKey().isEmpty())
            QVERIFY(!MainWindow().command(QStringLiteral("N41"))->isEnabled());
    }
};

QTEST_MAIN(TestOnlineUpgrade)
#include "test_online_upgrade.moc"
