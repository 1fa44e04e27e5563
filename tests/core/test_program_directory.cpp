// Which folder the program takes as its program directory: an override
// wins, an installed program uses the installation's data folder, and a
// program anywhere else (a build, a copied program directory) its own
// folder.
#include "core/ProgramDirectory.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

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
        QTest::newRow("a folder inside the installed one") << bin + QStringLiteral("/kelvo") << QString()
                                                           << bin + QStringLiteral("/kelvo");
        QTest::newRow("a folder whose name begins like it") << bin + QStringLiteral("2") << QString()
                                                            << bin + QStringLiteral("2");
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
