// The maker's side of the online upgrade: kelvo-admin makes a key pair
// (the secret key into a new owner-only file) and signs an information
// file with the package's size and hash; the program's reader accepts
// exactly that file with the public key and nothing changed.
#include "admin/AdminCommands.h"
#include "core/UpgradeInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The outcome of one command. The code starts at -1, so a run that never set it cannot pass for 0
// or 1.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run admin(const QStringList& args)
{
    // Declared before the streams, which keep pointers to its strings and so have to be destroyed
    // first.
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    // The callback answers nullopt to whatever it is asked, so a command gets no text through it
    // and cannot stop the test waiting for input.
    AdminIo io{out, err, [](const QString&) -> std::optional<QString> { return std::nullopt; }, false};
    run.code = RunAdminCommand(args, io);
    // Text a stream still held would reach run only when the stream is destroyed, after the return
    // value has been made.
    out.flush();
    err.flush();
    return run;
}

// A failed open marks the test as failed but returns only from this helper; the calling test runs
// on.
void write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestUpgradeSigning : public QObject {
    Q_OBJECT
private slots:
    void keygenAndSignMakeAFileTheProgramAccepts()
    {
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("upgrade.key"));
        Run run = admin({QStringLiteral("upgrade-keygen"), key});
        QCOMPARE(run.code, 0);
        // Only read and write for the owner may be set. These bits are masked out, so whatever is
        // left, such as group read or an execute bit, fails the comparison. Qt reports the rights
        // of the current user separately from the owner's, which is why both pairs are in the
        // mask.
        QCOMPARE(QFile::permissions(key)
                & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::Permissions());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("公钥：([A-Za-z0-9+/=]+)")).match(run.out);
        QVERIFY(m.hasMatch());
        const QByteArray publicKey = m.captured(1).toLatin1();
        // This also fails when the key file is empty or cannot be read: read() then gives an empty
        // text, and contains() is true for that.
        QVERIFY(!run.out.contains(QString::fromLatin1(read(key).trimmed()))); // the secret is never printed
        // never over an existing key
        QCOMPARE(admin({QStringLiteral("upgrade-keygen"), key}).code, 1);

        const QByteArray package = QByteArray(5000, 'p');
        write(dir.filePath(QStringLiteral("k.deb")), package);
        // The size and hash are wrong for a package of 5000 bytes, so the checks below can tell
        // that signing put in the package's own. The two notes lines must come back as one text
        // joined by a line break.
        write(dir.filePath(QStringLiteral("info.txt")),
            "version=99.1.2.3\npackage=https://example.com/k.deb\nnotes=20140520升级内容：\nnotes=修正：\n"
            "size=1\nsha256=00\n");
        run = admin({QStringLiteral("upgrade-sign"), key, dir.filePath(QStringLiteral("info.txt")),
            dir.filePath(QStringLiteral("k.deb")), dir.filePath(QStringLiteral("k.inf"))});
        QCOMPARE(run.code, 0);
        const QByteArray signedFile = read(dir.filePath(QStringLiteral("k.inf")));

        QString reason;
        const std::optional<UpgradeInfo> info = ReadUpgradeInfo(signedFile, publicKey, &reason);
        // Has to stand before the uses of info-> below: a failure leaves the test here, with the
        // reader's reason, instead of reading an empty optional.
        QVERIFY2(info, qPrintable(reason));
        QCOMPARE(info->version, QVersionNumber({99, 1, 2, 3}));
        QCOMPARE(info->packageUrl, QStringLiteral("https://example.com/k.deb"));
        QCOMPARE(info->size, qint64(5000)); // from the package, not the file's old line
        QCOMPARE(info->sha256, QCryptographicHash::hash(package, QCryptographicHash::Sha256));
        QCOMPARE(info->notes, QStringLiteral("20140520升级内容：\n修正："));
    }

    void anythingChangedOrAnotherKeyIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a byte of the body") << "body";
        QTest::newRow("a line added after signing") << "added";
        QTest::newRow("another key") << "key";
        QTest::newRow("no signature") << "unsigned";
        QTest::newRow("garbled signature") << "garbled";
    }
    // Each row makes one change after signing and expects a refusal that names the signature.
    void anythingChangedOrAnotherKeyIsRefused()
    {
        QFETCH(QString, change);
        const UpgradeKeyPair pair = NewUpgradeKeyPair();
        const QByteArray body
            = "version=16.0\npackage=https://example.com/a.deb\nsize=10\nsha256=" + QByteArray(64, 'a') + "\n";
        QByteArray file = SignUpgradeInfo(body, pair.secretKey);
        QByteArray key = pair.publicKey;
        QString reason;
        // The untouched file must be accepted first, or the refusal below could come from a bad
        // body or key instead of the change.
        QVERIFY(ReadUpgradeInfo(file, key, &reason));
        // In the garbled row, "signature=" is 10 characters long, so + 12 starts at the third
        // character after it. Four characters become "!", which base64 does not use, and the
        // length stays the same.
        if (change == QLatin1String("body"))
            file.replace("version=16.0", "version=17.0");
        else if (change == QLatin1String("added"))
            file.prepend("package=https://evil.example/a.deb\n");
        else if (change == QLatin1String("key"))
            key = NewUpgradeKeyPair().publicKey;
        else if (change == QLatin1String("unsigned"))
            file = body;
        else
            file.replace(file.indexOf("signature=") + 12, 4, "!!!!");
        QVERIFY(!ReadUpgradeInfo(file, key, &reason));
        QVERIFY2(reason.contains(QStringLiteral("签名")), qPrintable(reason));
    }

    void aSignedFileWithoutItsFieldsIsRefused()
    {
        const UpgradeKeyPair pair = NewUpgradeKeyPair();
        QString reason;
        // The signature is good here, so the refusal has to come from the check of the fields:
        // package, size and sha256 are not there.
        QVERIFY(!ReadUpgradeInfo(SignUpgradeInfo("version=16.0\nnotes=x\n", pair.secretKey), pair.publicKey, &reason));
        QVERIFY(reason.contains(QStringLiteral("缺少")));
        QVERIFY(!ReadUpgradeInfo(SignUpgradeInfo("x\n", pair.secretKey), pair.publicKey, &reason));
        // no key built in: nothing is accepted
        QVERIFY(!ReadUpgradeInfo(SignUpgradeInfo("version=16.0\n", pair.secretKey), QByteArray(), &reason));
    }
};

QTEST_MAIN(TestUpgradeSigning)
#include "test_upgrade_signing.moc"
