// Which folder the program takes as its program directory: an override
// wins, an installed program uses the installation's data folder, and a
// program anywhere else (a build, a copied program directory) its own
// folder.
#include "core/ProgramDirectory.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ProgramDirectoryAccessProblem(dir) as a user without rights: this user,
// or, when the tests run as root (who may enter anything), a child process
// that has become the unprivileged user "nobody".
QString AccessProblemAsAnOrdinaryUser(const QString& dir)
{
    if (::geteuid() != 0)
        return ProgramDirectoryAccessProblem(dir);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return QStringLiteral("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const gid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        const QByteArray answer = ProgramDirectoryAccessProblem(dir).toUtf8();
        const bool written = ::write(pipeEnds[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child failed");
    return QString::fromUtf8(answer);
}

} // namespace

class TestProgramDirectory : public QObject {
    Q_OBJECT
private slots:
    void theRule_data()
    {
        const QString bin = PackageBinDir();
        const QString data = PackageDataDir();
        const QString build = QDir::tempPath() + QStringLiteral("/kelvo-src/build/bin");
        QTest::addColumn<QString>("executableDir");
        QTest::addColumn<QString>("homeOverride");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a build: its own folder") << build << QString() << build;
        QTest::newRow("a build, spelled untidily") << build + QStringLiteral("/../bin/") << QString() << build;
        QTest::newRow("installed: the data folder") << bin << QString() << data;
        QTest::newRow("installed, spelled untidily") << bin + QStringLiteral("/./") << QString() << data;
        QTest::newRow("a folder inside the installed one")
            << bin + QStringLiteral("/kelvo") << QString() << bin + QStringLiteral("/kelvo");
        QTest::newRow("a folder whose name begins like it")
            << bin + QStringLiteral("2") << QString() << bin + QStringLiteral("2");
        QTest::newRow("the override wins over a build") << build << QStringLiteral("/srv/station/") << "/srv/station";
        QTest::newRow("the override wins over the installation")
            << bin << QStringLiteral("/srv/station") << "/srv/station";
    }
    void theRule()
    {
        QFETCH(QString, executableDir);
        QFETCH(QString, homeOverride);
        QFETCH(QString, expected);
        QCOMPARE(ChooseProgramDirectory(executableDir, homeOverride), expected);
    }

    // The installation's two folders are absolute paths and differ: the
    // data folder is writable by the stations' group, the program folder
    // is not.
    void theInstallationsFoldersAreApart()
    {
        QVERIFY(QDir::isAbsolutePath(PackageBinDir()));
        QVERIFY(QDir::isAbsolutePath(PackageDataDir()));
        QVERIFY(QDir::cleanPath(PackageBinDir()) != QDir::cleanPath(PackageDataDir()));
    }

    // A relative override is taken from the current folder, as a shell user
    // who types it means it.
    void aRelativeOverride()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString chosen = ChooseProgramDirectory(PackageBinDir(), QStringLiteral("station"));
        QDir::setCurrent(saved);
        QCOMPARE(chosen, QDir(dir.path()).canonicalPath() + QStringLiteral("/station"));
    }

    // A user outside the data folder's group is told so, with the group to
    // be added to; a folder the user may use, or one that is missing (the
    // start-up reports the missing database then), is no problem.
    void whoMayUseTheFolder()
    {
        QTemporaryDir parent;
        QVERIFY(parent.isValid());
        QVERIFY(QFile::setPermissions(parent.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther));
        const QString closed = parent.filePath(QStringLiteral("closed"));
        const QString open = parent.filePath(QStringLiteral("open"));
        QVERIFY(QDir().mkdir(closed));
        QVERIFY(QDir().mkdir(open));
        // (no rights for anyone but root, who may use any folder)
        QVERIFY(QFile::setPermissions(closed, QFile::Permissions()));
        QVERIFY(QFile::setPermissions(open,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        const QString problem = AccessProblemAsAnOrdinaryUser(closed);
        QVERIFY2(problem.contains(closed), qPrintable(problem));
        QVERIFY2(problem.contains(QFileInfo(closed).group()), qPrintable(problem));
        QCOMPARE(AccessProblemAsAnOrdinaryUser(open), QString());
        QCOMPARE(AccessProblemAsAnOrdinaryUser(parent.filePath(QStringLiteral("missing"))), QString());
    }

    // The process's rule reads KELVO_HOME, and without it takes the folder
    // of the running executable.
    void thisProcess()
    {
        const QByteArray saved = qgetenv("KELVO_HOME");
        qunsetenv("KELVO_HOME");
        const QString withoutOverride = ProgramDirectory();
        qputenv("KELVO_HOME", "/srv/other-station");
        const QString withOverride = ProgramDirectory();
        qputenv("KELVO_HOME", "");
        const QString withEmptyOverride = ProgramDirectory();
        if (saved.isNull())
            qunsetenv("KELVO_HOME");
        else
            qputenv("KELVO_HOME", saved);
        QCOMPARE(withoutOverride, QDir::cleanPath(QCoreApplication::applicationDirPath()));
        QCOMPARE(withOverride, QStringLiteral("/srv/other-station"));
        QCOMPARE(withEmptyOverride, withoutOverride);
    }
};

QTEST_GUILESS_MAIN(TestProgramDirectory)
#include "test_program_directory.moc"
