#include "../report/CompatFixtures.h"
#include "../report/ImportFixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run runTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(KELVO_ADMIN), arguments);
    Run run;
    if (!tool.waitForFinished(120000))
        return run;
    run.code = tool.exitCode();
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

// kelvo-admin template check / render, run as the administrator runs them.
class TestTemplateCommands : public QObject {
    Q_OBJECT

private slots:
    void checkListsWhatLoadedTheWarningsAndThePages()
    {
        QTemporaryDir dir;
        const QString gbk = writeFile(dir, QStringLiteral("gbk.fr3"), localCodePageFixture());
        const QString parts = writeFile(dir, QStringLiteral("parts.fr3"), twoPartsFixture());
        const QString styles = writeFile(dir, QStringLiteral("styles.fr3"), stylesFixture());
        const Run run = runTool({QStringLiteral("template"), QStringLiteral("check"), gbk, parts, styles});
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        QVERIFY(run.out.contains(QStringLiteral("文件：") + gbk));
        QVERIFY2(run.out.contains(QStringLiteral("PrintOptions.Printer")), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("NoSuchStyle")));
        QVERIFY(run.out.contains(QStringLiteral("TfrxMemoView 3")));
        // the two parts of the bill and the second page: the sample bill
        // prints on both pages
        const qsizetype partsAt = run.out.indexOf(parts);
        QVERIFY(run.out.indexOf(QStringLiteral("页数：2"), partsAt) > partsAt);
        QVERIFY(run.out.contains(QStringLiteral("提示：无")));
    }

    void everyFixtureChecks()
    {
        QTemporaryDir dir;
        QStringList files{QStringLiteral("template"), QStringLiteral("check")};
        for (const auto& fixture : everyCompatFixture())
            files << writeFile(dir, QString(fixture.first).replace(' ', '_') + QStringLiteral(".fr3"), fixture.second);
        const Run run = runTool(files);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        QCOMPARE(run.out.count(QStringLiteral("页数：")), int(files.size() - 2));
    }

    // The templates of the second round check too; the check names what
    // will not print and what an inherited template needs.
    void importedTemplatesCheck()
    {
        QTemporaryDir dir;
        QStringList files{QStringLiteral("template"), QStringLiteral("check")};
        for (const auto& fixture : everyImportFixture())
            files << writeFile(dir, QString(fixture.first).replace(' ', '_') + QStringLiteral(".fr3"), fixture.second);
        writeFile(dir, QStringLiteral("parent.fr3"), inheritedParentFixture());
        files << writeFile(dir, QStringLiteral("child.fr3"), inheritedChildFixture());
        const Run run = runTool(files);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        QCOMPARE(run.out.count(QStringLiteral("页数：")), int(files.size() - 2));
        for (const char* named : {"ColumnHeader1", "Chart1", "EmptyQR", "NoRtf", "parent.fr3"})
            QVERIFY2(run.out.contains(QString::fromUtf8(named)), named);
        QVERIFY(run.out.contains(QStringLiteral("TfrxTableCell 9")));

        const QString orphan = writeFile(dir, QStringLiteral("orphan.fr3"), inheritedChildFixture("总部.fr3"));
        const Run missing = runTool({QStringLiteral("template"), QStringLiteral("check"), orphan});
        QCOMPARE(missing.code, 1);
        QVERIFY2(missing.err.contains(dir.filePath(QStringLiteral("总部.fr3"))), qPrintable(missing.err));
    }

    void unusableFilesFail_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("says");
        QTest::newRow("broken") << QByteArray("<TfrxReport><TfrxReportPage>") << QStringLiteral("报表文件无法读取");
        QTest::newRow("runaway") << pageOf(QStringLiteral(
            R"(<TfrxMasterData Name="M" Height="300" RowCount="100000"><TfrxMemoView Name="A" Width="9" Height="9"/></TfrxMasterData>)"))
                                 << QStringLiteral("报表超过");
    }

    void unusableFilesFail()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString good = writeFile(dir, QStringLiteral("good.fr3"), commaFixture());
        const QString bad = writeFile(dir, QStringLiteral("bad.fr3"), data);
        const Run run = runTool({QStringLiteral("template"), QStringLiteral("check"), good, bad});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("页数：1"))); // the good one was still checked
        const Run missing = runTool({QStringLiteral("template"), QStringLiteral("check"), dir.filePath("none.fr3")});
        QCOMPARE(missing.code, 1);
        QVERIFY(missing.err.contains(QStringLiteral("找不到文件")));
    }

    void renderWritesThePdf()
    {
        QTemporaryDir dir;
        const QString file = writeFile(dir, QStringLiteral("parts.fr3"), twoPartsFixture());
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        const Run run = runTool({QStringLiteral("template"), QStringLiteral("render"), file, pdf});
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), qsizetype(2));

        const Run wrong = runTool({QStringLiteral("template"), QStringLiteral("render"), file});
        QCOMPARE(wrong.code, 2);
        const Run unwritable = runTool(
            {QStringLiteral("template"), QStringLiteral("render"), file, dir.filePath(QStringLiteral("no/out.pdf"))});
        QCOMPARE(unwritable.code, 1);
    }
};

QTEST_MAIN(TestTemplateCommands)
#include "test_template_commands.moc"
