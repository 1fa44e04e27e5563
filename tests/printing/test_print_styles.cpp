// The print styles' data work on a prepared database (styles 1 and 2, files
// in a Print folder of the test): numbering, the name checks, the style's
// row and file made together, restore, export and the template check that
// comes before an import.
#include "../report/ImportFixtures.h"
#include "base/Clock.h"
#include "core/ShareDM.h"
#include "printing/PrintBill.h"
#include "printing/TemplateCheck.h"
#include "report/ReportTemplate.h"
#include "store/PrintStyleStore.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// The &#34; is an escaped quote, so the memo's text reads [frxDBDataset1."车号"]. Tests compare
// files with these bytes to see whether the sample was copied, and one relies on it loading
// without warnings.
const QByteArray Sample = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0"><TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100">
<TfrxMasterData Name="M" Height="20" DataSetName="frxDBDataset1"><TfrxMemoView Name="Code" Width="300" Height="20" Text="[frxDBDataset1.&#34;车号&#34;]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>
)";

// Loads, but a printer name in a local code page is kept only as bytes.
const QByteArray WithWarnings = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<TfrxReport Version=\"4.0\" PrintOptions.Printer=\"\xBB\xFA\xC6\xF7\">\n"
                                "<TfrxReportPage Name=\"Page1\" PaperWidth=\"100\" PaperHeight=\"100\">\n"
                                "<TfrxReportTitle Name=\"T\" Height=\"20\"><TfrxMemoView Name=\"M\" Width=\"100\" "
                                "Height=\"20\" Text=\"车号\"/></TfrxReportTitle>\n"
                                "</TfrxReportPage></TfrxReport>\n";

// Cut off in the middle of an element.
const QByteArray Broken = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.0\">\n"
                          "<TfrxReportPage Name=\"Page1\"><TfrxMemoView Name=\"M\" Text=\"";

} // namespace

// Each test starts from what init() builds: a new database with two styles, the sample in
// Print_bak, and two files in Print. Those files hold "one" and "two" rather than real templates,
// so that a file replaced by the sample is told apart from one left alone.
class TestPrintStyles : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared before scoped_, which is built on it: members are destroyed in reverse order, so
    // the clock outlives its user.
    FixedClock clock_{QDateTime(QDate(2014, 5, 20), QTime(8, 0))};
    std::unique_ptr<ScopedClock> scoped_;

    // The folder of the test database also holds Print and Print_bak, so paths given here are the
    // ones the code under test works on.
    QString path(const QString& relative) const { return db_->dir() + QLatin1Char('/') + relative; }
    static void write(const QString& file, const QByteArray& bytes)
    {
        // Creates missing folders first, so a test can name a file in a folder that does not exist
        // yet.
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray read(const QString& file)
    {
        // A missing file reads as empty, the same as an empty one. The comparisons below expect
        // some content, so a missing file still fails them.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList printFiles() const
    {
        // Hidden files are listed too, so a temporary file left behind by a save shows up as an
        // extra entry. Folders are not listed.
        return QDir(path(QStringLiteral("Print"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QString row(int curno)
    {
        // Joins the columns the tests care about into one string, for example
        // "大号车号|过磅单|ss_sale1.fr3|-1|计量单". The style name comes first, and renames() cuts it out by
        // that position. In standard SQL a null in one column makes the whole result null.
        return db_->scalar(
            QStringLiteral("select stylename||'|'||MydefineName||'|'||PrintFile||'|'||defaultstyle||'|'||"
                           "DefaultName from pr_printcfg where curno=%1")
                .arg(curno));
    }

private slots:
    void init()
    {
        // The clock is fixed before the database is made and released after it is gone; cleanup()
        // keeps the reverse order.
        scoped_ = std::make_unique<ScopedClock>(clock_);
        db_ = std::make_unique<TestDatabase>();
        write(path(QStringLiteral("Print_bak/Sample.fr3")), Sample);
        write(path(QStringLiteral("Print/ss_sale1.fr3")), "one");
        write(path(QStringLiteral("Print/ss_sale2.fr3")), "two");
    }
    void cleanup()
    {
        db_.reset();
        scoped_.reset();
    }

    void firstStyleOnAnEmptyTableGetsOne()
    {
        // Only the rows go. ss_sale1.fr3 stays on disk, so the new style 1 meets a file that
        // already has its name.
        db_->exec(QStringLiteral("delete from pr_printcfg"));
        QCOMPARE(NextStyleNumber(ProgramConnection()), 1);
        // The spy has to be connected before the style is added. Making a row and a file together
        // must still announce one change, not two.
        QSignalSpy changed(&printStyleEvents(), &PrintStyleEvents::changed);
        const StyleSaveResult r
            = AddPrintStyle(ProgramConnection(), {QStringLiteral("大号车号"), QStringLiteral("过磅单"), true});
        QVERIFY(r.ok());
        QCOMPARE(r.printFile, QStringLiteral("ss_sale1.fr3"));
        // A default style is stored as -1, not 1. The last column is filled in although the caller
        // passes no value for it.
        QCOMPARE(row(1), QStringLiteral("大号车号|过磅单|ss_sale1.fr3|-1|计量单"));
        QCOMPARE(r.recId, db_->scalar(QStringLiteral("select RecID from pr_printcfg where curno=1")).toInt());
        // the old file of that name is replaced by the sample
        QCOMPARE(read(path(QStringLiteral("Print/ss_sale1.fr3"))), Sample);
        QCOMPARE(changed.count(), 1);
        // nothing but the templates is left in the folder
        QCOMPARE(printFiles(), (QStringList{QStringLiteral("ss_sale1.fr3"), QStringLiteral("ss_sale2.fr3")}));
    }

    void theHighestNumberIsReused()
    {
        // Styles 1 and 2 exist, so this one gets 3. Once it is deleted the highest is 2 again, and
        // the next style gets 3 and the same file name.
        const StyleSaveResult third = AddPrintStyle(ProgramConnection(), {QStringLiteral("三"), QString(), false});
        QCOMPARE(third.printFile, QStringLiteral("ss_sale3.fr3"));
        QVERIFY(DeletePrintStyle(ProgramConnection(), third.recId, third.printFile));
        QVERIFY(!QFile::exists(path(QStringLiteral("Print/ss_sale3.fr3"))));
        const StyleSaveResult again = AddPrintStyle(ProgramConnection(), {QStringLiteral("三"), QString(), false});
        QVERIFY(again.ok());
        QCOMPARE(again.printFile, QStringLiteral("ss_sale3.fr3"));
        // The style number comes back but the RecID does not, so a RecID remembered from the
        // deleted style does not match the new one.
        QVERIFY(again.recId > third.recId);
        QCOMPARE(read(path(QStringLiteral("Print/ss_sale3.fr3"))), Sample);
        // a lower number that is free is not: max + 1
        QVERIFY(DeletePrintStyle(ProgramConnection(),
            db_->scalar(QStringLiteral("select RecID from pr_printcfg where curno=1")).toInt(),
            QStringLiteral("ss_sale1.fr3")));
        // Styles 2 and 3 are left at this point, so the highest is 3 and the new one gets 4,
        // although 1 is free.
        QCOMPARE(AddPrintStyle(ProgramConnection(), {QStringLiteral("四"), QString(), false}).printFile,
            QStringLiteral("ss_sale4.fr3"));
    }

    void renames_data()
    {
        QTest::addColumn<int>("curno");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        // Style 1 is called 计量单 and renames() calls style 2 "Ab" first. Names are compared without
        // regard to case, but a style is not compared with itself: "aB" is fine for style 2, while
        // "AB" for style 1 is a duplicate.
        QTest::newRow("its own name") << 1 << QStringLiteral("计量单") << int(StyleSaveError::None);
        QTest::newRow("its own name in other letters") << 2 << QStringLiteral("aB") << int(StyleSaveError::None);
        QTest::newRow("another style's name") << 1 << QStringLiteral("Ab") << int(StyleSaveError::DuplicateName);
        QTest::newRow("in other letters") << 1 << QStringLiteral("AB") << int(StyleSaveError::DuplicateName);
        // The quote has to arrive in the column as part of the name and must not end the SQL
        // string.
        QTest::newRow("a new name") << 1 << QStringLiteral("磅单'A") << int(StyleSaveError::None);
        QTest::newRow("empty") << 1 << QString() << int(StyleSaveError::EmptyName);
    }
    void renames()
    {
        QFETCH(int, curno);
        QFETCH(QString, name);
        QFETCH(int, error);
        // Must come before the row is read, since the name stored now is passed on as the old name
        // and the whole row is the expected result of a refused change.
        db_->exec(QStringLiteral("update pr_printcfg set stylename='Ab' where curno=2"));
        const QString before = row(curno);
        const QString stored = before.section(QLatin1Char('|'), 0, 0);
        const int recId
            = db_->scalar(QStringLiteral("select RecID from pr_printcfg where curno=%1").arg(curno)).toInt();
        const StyleSaveResult r
            = ChangePrintStyle(ProgramConnection(), recId, stored, {name, QStringLiteral("新标题"), true});
        QCOMPARE(int(r.error), error);
        const QString printFile = QStringLiteral("ss_sale%1.fr3").arg(curno);
        // A change that succeeds sets name, title and default flag and keeps the file name:
        // "磅单'A|新标题|ss_sale1.fr3|-1|计量单". A refused one leaves the entire row as it was, title and
        // flag included.
        QCOMPARE(
            row(curno), r.ok() ? name + QStringLiteral("|新标题|") + printFile + QStringLiteral("|-1|计量单") : before);
        // the file stays as it is
        QCOMPARE(printFiles(), (QStringList{QStringLiteral("ss_sale1.fr3"), QStringLiteral("ss_sale2.fr3")}));
    }

    void aNewStyleNeedsAFreeNameAndASource()
    {
        QCOMPARE(AddPrintStyle(ProgramConnection(), {QStringLiteral("计量单"), QString(), false}).error,
            StyleSaveError::DuplicateName);
        // The sample is still there, so this shows that a source which was named but is missing is
        // not quietly replaced by it.
        QCOMPARE(AddPrintStyle(
                     ProgramConnection(), {QStringLiteral("新"), QString(), false}, path(QStringLiteral("nowhere.fr3")))
                     .error,
            StyleSaveError::MissingSource);
        // Without a named source the sample is the source, and its absence is reported in the same
        // way.
        QVERIFY(QFile::remove(path(QStringLiteral("Print_bak/Sample.fr3"))));
        QCOMPARE(AddPrintStyle(ProgramConnection(), {QStringLiteral("新"), QString(), false}).error,
            StyleSaveError::MissingSource);
        // None of the refused styles may leave a row or a file, so both counts are still those of
        // init().
        QCOMPARE(db_->count(QStringLiteral("pr_printcfg")), 2);
        QCOMPARE(printFiles().size(), 2);
    }

    void anImportIsACopy()
    {
        const QString source = path(QStringLiteral("elsewhere/公司.fr3"));
        // Warnings do not stop an import, and the bytes that are not UTF-8 have to come through
        // unchanged.
        write(source, WithWarnings);
        const StyleSaveResult r
            = AddPrintStyle(ProgramConnection(), {QStringLiteral("公司"), QStringLiteral("计量单"), false}, source);
        QVERIFY(r.ok());
        const QString copy = path(QStringLiteral("Print/ss_sale3.fr3"));
        QCOMPARE(read(copy), WithWarnings);
        // later edits of the copy leave the imported file as it was, and
        // the other way round
        write(copy, Sample);
        QCOMPARE(read(source), WithWarnings);
        write(source, "changed");
        QCOMPARE(read(copy), Sample);
    }

    void anInheritedImportIsWrittenWhole()
    {
        write(path(QStringLiteral("elsewhere/base.fr3")), inheritedParentFixture());
        const QString source = path(QStringLiteral("elsewhere/分厂.fr3"));
        write(source, inheritedChildFixture(QStringLiteral("base.fr3")));
        QVERIFY(TemplateForImport(path(QStringLiteral("elsewhere/base.fr3"))).isEmpty()); // no parent: copied as it is
        // For a template with a parent, TemplateForImport returns the merged content, which is
        // written in place of the source's own bytes. An empty result, as for base.fr3, means that
        // the source can be copied directly.
        const StyleSaveResult r = AddPrintStyle(ProgramConnection(),
            {QStringLiteral("分厂"), QStringLiteral("计量单"), false}, source, TemplateForImport(source));
        QVERIFY(r.ok());
        // the copy loads alone in the print folder, with the child's changes
        report::Template copy;
        // Loaded from Print, where base.fr3 was never put, so the copy has to stand without its
        // parent. That is why parentFile must be empty and the root an ordinary report, while the
        // heading carries the child's text.
        const report::LoadResult loaded = report::loadTemplateFile(path(QStringLiteral("Print/") + r.printFile), copy);
        QVERIFY2(loaded.ok, qPrintable(loaded.message));
        QVERIFY(copy.parentFile.isEmpty());
        QCOMPARE(copy.root.tag, QStringLiteral("TfrxReport"));
        QCOMPARE(
            copy.findObject(QStringLiteral("Heading"))->attribute(QStringLiteral("Text")), QStringLiteral("分厂磅单"));
        QVERIFY(copy.findObject(QStringLiteral("Car")));
    }

    void aRowThatCannotBeAddedLeavesNoFile()
    {
        // Makes the database refuse the insert with this message. The new style's file must then
        // not stay behind, and the reason must reach the caller.
        db_->refuseWrites("insert", "pr_printcfg", "1=1", "磁盘已满");
        const StyleSaveResult r = AddPrintStyle(ProgramConnection(), {QStringLiteral("新"), QString(), false});
        QCOMPARE(r.error, StyleSaveError::Failed);
        QVERIFY(r.reason.contains(QStringLiteral("磁盘已满")));
        // The first line of the message is the general one; it is checked apart from whatever
        // follows.
        QCOMPARE(StyleSaveMessage(r).section(QLatin1Char('\n'), 0, 0), QStringLiteral("保存失败！"));
        QCOMPARE(printFiles(), (QStringList{QStringLiteral("ss_sale1.fr3"), QStringLiteral("ss_sale2.fr3")}));
    }

    void aFileThatCannotBeWrittenLeavesNoRow()
    {
        // A folder takes the name that style 3 would give its file, so the file cannot be written.
        // The row must not stay either.
        QVERIFY(QDir().mkpath(path(QStringLiteral("Print/ss_sale3.fr3"))));
        QCOMPARE(
            AddPrintStyle(ProgramConnection(), {QStringLiteral("新"), QString(), false}).error, StyleSaveError::Failed);
        QCOMPARE(db_->count(QStringLiteral("pr_printcfg")), 2);
    }

    void restore()
    {
        // Restoring covers both cases: a file that is gone is created again, and one that exists
        // is overwritten.
        QVERIFY(QFile::remove(path(QStringLiteral("Print/ss_sale2.fr3"))));
        QCOMPARE(RestoreSampleTemplate(QStringLiteral("ss_sale2.fr3")), RestoreResult::Restored);
        QCOMPARE(read(path(QStringLiteral("Print/ss_sale2.fr3"))), Sample);
        QCOMPARE(RestoreSampleTemplate(QStringLiteral("ss_sale1.fr3")), RestoreResult::Restored);
        QCOMPARE(read(path(QStringLiteral("Print/ss_sale1.fr3"))), Sample);
        // without the sample nothing changes
        write(path(QStringLiteral("Print/ss_sale1.fr3")), "mine");
        QVERIFY(QFile::remove(path(QStringLiteral("Print_bak/Sample.fr3"))));
        // A missing sample has a result of its own, distinct from Failed, and the style's file
        // keeps its content.
        QCOMPARE(RestoreSampleTemplate(QStringLiteral("ss_sale1.fr3")), RestoreResult::NoSample);
        QCOMPARE(read(path(QStringLiteral("Print/ss_sale1.fr3"))), QByteArray("mine"));
    }

    void exportCopiesOrFails()
    {
        const QString target = path(QStringLiteral("out/计量单.fr3"));
        // The target folder is made here because the export does not make one, as the case with
        // no/such shows.
        QDir().mkpath(path(QStringLiteral("out")));
        QVERIFY(ExportStyleFile(QStringLiteral("ss_sale1.fr3"), target));
        QCOMPARE(read(target), QByteArray("one"));
        // over a file already there
        QVERIFY(ExportStyleFile(QStringLiteral("ss_sale2.fr3"), target));
        QCOMPARE(read(target), QByteArray("two"));
        // the style's file is missing: a failure, the old export stays
        QVERIFY(QFile::remove(path(QStringLiteral("Print/ss_sale2.fr3"))));
        // The missing source has to be noticed before the target is touched, or the earlier export
        // would be lost.
        QVERIFY(!ExportStyleFile(QStringLiteral("ss_sale2.fr3"), target));
        QCOMPARE(read(target), QByteArray("two"));
        // a folder that does not exist
        QVERIFY(!ExportStyleFile(QStringLiteral("ss_sale1.fr3"), path(QStringLiteral("no/such/x.fr3"))));
        // Hidden files are listed, so this also shows that neither the good nor the failed exports
        // left a partial file beside the target.
        QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("计量单.fr3")});
    }

    void aPrintFileNamesOnlyAFileInPrint_data()
    {
        QTest::addColumn<QString>("printFile");
        QTest::addColumn<bool>("usable");
        // Only a bare file name gives a path. An empty name, "..", an absolute path and a path
        // with either kind of slash are refused, and StyleFilePath then returns an empty string.
        QTest::newRow("plain") << QStringLiteral("ss_sale1.fr3") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("parent") << QStringLiteral("../kelvodata15.0.db") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\kelvodata15.0.db") << false;
    }
    void aPrintFileNamesOnlyAFileInPrint()
    {
        QFETCH(QString, printFile);
        QFETCH(bool, usable);
        QCOMPARE(!StyleFilePath(printFile).isEmpty(), usable);
        if (usable)
            return;
        // deleting such a style removes the row and no file outside Print
        write(path(QStringLiteral("keep.fr3")), "keep");
        // With a server database nothing else has put a file at this path, so one is written to
        // give the check below something to find.
        if (TestDatabase::onServer()) // the file beside the program is what must survive
            write(db_->file(), "database");
        // Puts the refused name into the row itself, as if the table already held it.
        db_->exec(QStringLiteral("update pr_printcfg set PrintFile='%1' where curno=2").arg(printFile));
        const int recId = db_->scalar(QStringLiteral("select RecID from pr_printcfg where curno=2")).toInt();
        QVERIFY(!ExportStyleFile(printFile, path(QStringLiteral("x.fr3"))));
        // The sample is present, so Failed here comes from the name and not from a missing source.
        QCOMPARE(RestoreSampleTemplate(printFile), RestoreResult::Failed);
        // Deleting still succeeds: a row with an unusable file name can be removed, and only its
        // file is left out of it.
        QVERIFY(DeletePrintStyle(ProgramConnection(), recId, printFile));
        QVERIFY(QFile::exists(db_->file()));
        QCOMPARE(read(path(QStringLiteral("keep.fr3"))), QByteArray("keep"));
        QCOMPARE(db_->count(QStringLiteral("pr_printcfg")), 1);
    }

    void theExportNameIsAFileName()
    {
        QCOMPARE(ExportFileName(QStringLiteral("计量单")), QStringLiteral("计量单.fr3"));
        // Each slash becomes an underscore and the dots stay, so the result has no folder part. A
        // name of dots alone gives nothing usable and is replaced by a fixed one.
        QCOMPARE(ExportFileName(QStringLiteral("../a/b")), QStringLiteral(".._a_b.fr3"));
        QCOMPARE(ExportFileName(QStringLiteral("..")), QStringLiteral("样式.fr3"));
    }

    void templatesAreTriedBeforeAnImport()
    {
        write(path(QStringLiteral("broken.fr3")), Broken);
        // The message has to name the file, so that the operator knows which template did not
        // load.
        const TemplateCheck broken = CheckTemplateFile(path(QStringLiteral("broken.fr3")));
        QVERIFY(!broken.ok);
        QVERIFY2(broken.message.contains(QStringLiteral("broken.fr3")), qPrintable(broken.message));

        write(path(QStringLiteral("warn.fr3")), WithWarnings);
        // A template with warnings still counts as ok; the warnings come separately so that the
        // caller can show them.
        const TemplateCheck warn = CheckTemplateFile(path(QStringLiteral("warn.fr3")));
        QVERIFY(warn.ok);
        QVERIFY(!warn.warnings.isEmpty());

        // The counterpart to the case above: a template without problems must give an empty list.
        const TemplateCheck clean = CheckTemplateFile(path(QStringLiteral("Print_bak/Sample.fr3")));
        QVERIFY(clean.ok);
        QCOMPARE(clean.warnings, QStringList());
    }

    void theListPutsDefaultStylesFirst()
    {
        // Style 1 is a default already and stays one, so several styles can be default at the same
        // time.
        AddPrintStyle(ProgramConnection(), {QStringLiteral("三"), QString(), true});
        AddPrintStyle(ProgramConnection(), {QStringLiteral("四"), QString(), false});
        QStringList names;
        for (const PrintStyleRow& r : LoadPrintStyleRows(ProgramConnection()))
            names << r.styleName + (r.defaultStyle ? QStringLiteral("*") : QString());
        // Defaults 1 and 3 come first, then 2 and 4; within each group the order follows the style
        // number.
        QCOMPARE(names,
            (QStringList{QStringLiteral("计量单*"), QStringLiteral("三*"), QStringLiteral("计量单241连续纸"),
                QStringLiteral("四")}));
    }
};

QTEST_MAIN(TestPrintStyles)
#include "test_print_styles.moc"
