// The designer's document: every edit is one undo step, undo gives the tree
// back as it was, a save keeps what no edit touched, and the band, object,
// align, page and clipboard edits change what they should.
#include "ReportFixtures.h"
#include "report/Barcode.h"
#include "report/ReportDesign.h"
#include "report/ReportStyle.h"
#include "report/ReportTemplate.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// The page is 100 mm wide with 10 mm margins, so the bands' 302.3622 px are the full 80 mm between
// the margins at 96 px per inch. B lies inside A's rectangle, which gives the drawing order a
// meaning, and M names C as its child. No object is called Memo-something, so the first generated
// name is Memo1. Expected values in the tests below are worked out from these numbers.
const QByteArray Small = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0"><TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
<TfrxReportTitle Name="T" Top="20" Width="302.3622" Height="40"><TfrxMemoView Name="A" Left="10" Top="5" Width="100" Height="20" Text="a"/><TfrxMemoView Name="B" Left="50" Top="12" Width="30" Height="10" Text="b"/></TfrxReportTitle>
<TfrxMasterData Name="M" Top="100" Width="302.3622" Height="30" Child="C"><TfrxMemoView Name="X" Left="200" Top="0" Width="60" Height="20" Text="x"/></TfrxMasterData>
<TfrxChild Name="C" Top="160" Width="302.3622" Height="20"/>
</TfrxReportPage></TfrxReport>
)";

// A template that cannot be read ends the whole run through qFatal with the reader's message,
// because tests that went on with an empty or half-read tree would fail for misleading reasons.
Template load(const QByteArray& data)
{
    Template tpl;
    const LoadResult r = readTemplate(data, tpl, QStringLiteral("t.fr3"));
    if (!r.ok)
        qFatal("%s", qPrintable(r.message));
    return tpl;
}

// Builds an object that belongs to no document yet, for addObjects to insert. An empty name leaves
// the choice of name to the document; a given name is kept only while it is free there.
Node memo(const QString& name, double left, double top)
{
    Node n;
    n.tag = QStringLiteral("TfrxMemoView");
    n.attributes = {{QStringLiteral("Name"), name}, {QStringLiteral("Left"), designNumber(left)},
        {QStringLiteral("Top"), designNumber(top)}, {QStringLiteral("Width"), QStringLiteral("50")},
        {QStringLiteral("Height"), QStringLiteral("20")}, {QStringLiteral("Text"), QStringLiteral("n")}};
    return n;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after. Every test that needs a document builds its own, so no undo
// history or edit passes from one test to the next.
class TestReportDesign : public QObject {
    Q_OBJECT

private slots:
    void numbersAndGrid_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("snapped");
        // The value goes to the nearest multiple of the step: 10 / 7.5 is 1.33, so one step, 7.5;
        // in the next row 12 / 7.5 is 1.6, so two steps, 15.
        QTest::newRow("down") << 10.0 << 7.5 << 7.5;
        QTest::newRow("up") << 12.0 << 7.5 << 15.0;
        // -4 / 7.5 is -0.53, which rounds to -1 step. Truncating toward zero would give 0 instead,
        // so this row holds the rounding left of and above the origin.
        QTest::newRow("negative") << -4.0 << 7.5 << -7.5;
        // A step of zero means there is no grid: the value comes back as it is instead of being
        // divided by zero.
        QTest::newRow("no grid") << 12.3 << 0.0 << 12.3;
    }
    void numbersAndGrid()
    {
        QFETCH(double, value);
        QFETCH(double, step);
        QFETCH(double, snapped);
        QCOMPARE(snapToGrid(value, step), snapped);
    }

    void designNumbersAndUnits()
    {
        QCOMPARE(designNumber(718.11), QStringLiteral("718.11"));
        QCOMPARE(designNumber(20), QStringLiteral("20"));
        // Numbers are written with at most four decimals and without trailing zeros, so 1/3
        // becomes 0.3333 and 20 stays 20.
        QCOMPARE(designNumber(1.0 / 3), QStringLiteral("0.3333"));
        // A tiny negative rounds to zero at four decimals and has to lose its sign too, or the
        // attribute would read "-0".
        QCOMPARE(designNumber(-0.00001), QStringLiteral("0"));
        // 10 mm / 25.4 × 96 is 37.79528 px; scaling by 1000 and rounding compares three decimals
        // without a floating-point tolerance.
        QCOMPARE(qRound(mmToPx(10) * 1000), 37795);
        QCOMPARE(pxToMm(mmToPx(12.5)), 12.5);
    }

    // Edits of every kind, saved: what no edit touched is in the file as it
    // was; undoing them all gives the template as loaded.
    void saveKeepsWhatWasNotEdited()
    {
        const Template original = load(everyKindTemplate());
        DesignDocument doc;
        doc.setTemplate(original);
        QVERIFY(!doc.isModified());
        const QString band = doc.addBand(
            QStringLiteral("TfrxMasterData"), -1, {{QStringLiteral("DataSetName"), QStringLiteral("frxDBDataset1")}});
        QVERIFY(!band.isEmpty());
        const QStringList added = doc.addObjects(band, {memo(QString(), 8, 4)});
        // the first memo name the template does not use yet
        QCOMPARE(added.size(), 1);
        QVERIFY(added.first().startsWith(QLatin1String("Memo")));
        // The lookup runs on a temporary copy because original is const. The pointer it returns
        // points into that copy, so it is tested within the same expression and not kept.
        QVERIFY(!Template(original).findObject(added.first()));
        // mid(4) cuts off "Memo" and leaves the number. If the new object is Memo5, Memo4 must
        // already be in the template, which shows that numbering went on from the names in use and
        // left no gap just below.
        QVERIFY(Template(original).findObject(QStringLiteral("Memo%1").arg(added.first().mid(4).toInt() - 1)));
        QVERIFY(doc.moveObjects({QStringLiteral("Title")}, 4, 2));
        QVERIFY(doc.setProperty({QStringLiteral("Title")}, QStringLiteral("Font.Height"), QStringLiteral("-30")));
        QVERIFY(doc.setBandHeight(QStringLiteral("Child1"), 55));
        QVERIFY(doc.isModified());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.fr3"));
        QString error;
        QVERIFY2(doc.save(file, &error), qPrintable(error));
        // Saving marks the current undo position as the unmodified one; the undo and redo loops at
        // the end of this test depend on that.
        QVERIFY(!doc.isModified());
        Template saved;
        QVERIFY(loadTemplateFile(file, saved).ok);
        // script, report attributes, data sets, variables, the dialog page
        QCOMPARE(saved.root.attributes, original.root.attributes);
        // Children of the root are compared by index, so a save that reordered them would fail as
        // well. Report pages are left out because the edits above changed the page; the edited
        // objects are compared one by one further down.
        for (size_t i = 0; i < original.root.children.size(); ++i)
            if (original.root.children[i].tag != QLatin1String("TfrxReportPage"))
                QVERIFY2(
                    saved.root.children[i] == original.root.children[i], qPrintable(original.root.children[i].tag));
        // the edited object keeps its other properties and its place in the file
        Node title = *saved.findObject(QStringLiteral("Title"));
        Node before = *const_cast<Template&>(original).findObject(QStringLiteral("Title"));
        QCOMPARE(title.attribute(QStringLiteral("Left")), QStringLiteral("4"));
        QCOMPARE(title.attribute(QStringLiteral("Font.Height")), QStringLiteral("-30"));
        // The three attributes the edits touched are cleared on both copies, so that comparing the
        // whole nodes covers everything else the object carries.
        for (const QString& key : {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Font.Height")}) {
            title.setAttribute(key, QString());
            before.setAttribute(key, QString());
        }
        QVERIFY(title == before);
        // objects we do not draw, unknown attributes and events
        QVERIFY(*saved.findObject(QStringLiteral("Gauge1"))
            == *const_cast<Template&>(original).findObject(QStringLiteral("Gauge1")));
        QCOMPARE(saved.findObject(QStringLiteral("Picture1"))->attribute(QStringLiteral("HightQuality")),
            QStringLiteral("True"));
        QCOMPARE(
            saved.pages().front()->attribute(QStringLiteral("OnBeforePrint")), QStringLiteral("Page1OnBeforePrint"));
        QCOMPARE(saved.findObject(band)->attribute(QStringLiteral("DataSetName")), QStringLiteral("frxDBDataset1"));

        // undo it all: the tree as loaded, and the document unmodified only there
        QCOMPARE(doc.undoStack()->count(), 5);
        while (doc.undoStack()->canUndo())
            doc.undoStack()->undo();
        QVERIFY(doc.tpl().root == original.root);
        QVERIFY(doc.isModified()); // the saved state is the last one
        // Redoing returns to the position that was saved, so the document counts as unmodified
        // again and its tree equals the one read back from the file.
        while (doc.undoStack()->canRedo())
            doc.undoStack()->redo();
        QVERIFY(!doc.isModified());
        QVERIFY(doc.tpl().root == saved.root);
    }

    // Arrow keys pressed again and again on one selection are one step.
    void mergedSteps()
    {
        DesignDocument doc;
        doc.setTemplate(load(Small));
        for (int i = 0; i < 3; ++i)
            QVERIFY(doc.moveObjects({"A"}, 2, 0, "move:A"));
        QVERIFY(doc.moveObjects({"B"}, 2, 0, "move:B"));
        // Without a key equal moves do not merge, not even two in a row on the same object. The
        // total is one step for A, one keyed step for B and two more for B: four.
        QVERIFY(doc.moveObjects({"B"}, 0, 1));
        QVERIFY(doc.moveObjects({"B"}, 0, 1));
        QCOMPARE(doc.undoStack()->count(), 4);
        doc.undoStack()->undo();
        doc.undoStack()->undo();
        doc.undoStack()->undo();
        // Three undos take back all that was done to B and leave A's merged move in place: 10 + 3
        // × 2 = 16.
        QCOMPARE(doc.rectOf("A").left(), 16.0);
        doc.undoStack()->undo();
        QCOMPARE(doc.rectOf("A").left(), 10.0);
        // Nothing was saved here, so the unmodified position is still the one set by setTemplate,
        // with every step undone.
        QVERIFY(!doc.isModified());
    }

    void editsThatChangeNothingAreNoSteps()
    {
        DesignDocument doc;
        doc.setTemplate(load(Small));
        // Each call asks for something that is already so or cannot be done: a zero move, the
        // present text, moving the first band up, an unknown name, and aligning an object to
        // itself. All return false and push no step, so Ctrl+Z does not appear to do nothing.
        QVERIFY(!doc.moveObjects({QStringLiteral("A")}, 0, 0));
        QVERIFY(!doc.setProperty({QStringLiteral("A")}, QStringLiteral("Text"), QStringLiteral("a")));
        QVERIFY(!doc.moveBand(QStringLiteral("T"), -1));
        QVERIFY(!doc.deleteObjects({QStringLiteral("nobody")}));
        QVERIFY(!doc.align({QStringLiteral("A")}, AlignTool::Lefts));
        QCOMPARE(doc.undoStack()->count(), 0);
        QVERIFY(!doc.isModified());
    }

    void bands()
    {
        DesignDocument doc;
        doc.setTemplate(load(Small));
        QCOMPARE(doc.bandNames(), (QStringList{"T", "M", "C"}));
        // The second argument is the position among the bands; 0 puts the header before T.
        const QString header = doc.addBand(QStringLiteral("TfrxPageHeader"), 0);
        QCOMPARE(header, QStringLiteral("PageHeader1"));
        QCOMPARE(doc.bandNames(), (QStringList{"PageHeader1", "T", "M", "C"}));
        // stacked one below the other with room for the captions, full width
        QCOMPARE(doc.rectOf(header).top(), 20.0);
        QCOMPARE(doc.rectOf(header).height(), 40.0);
        // 80 mm is 302.36220 px and some digits more, so a width kept as text with four decimals
        // differs from the computed one after the fourth; hence the tolerance.
        QVERIFY(std::abs(doc.rectOf(header).width() - doc.printableWidth()) < 0.001);
        // The header starts at 20 and is 40 high, and the next caption takes 20, so T starts at
        // 80.
        QCOMPARE(doc.rectOf("T").top(), 80.0);
        QVERIFY(doc.moveBand(QStringLiteral("C"), -1));
        QCOMPARE(doc.bandNames(), (QStringList{"PageHeader1", "T", "C", "M"}));
        // the layout keeps headers with the master band below them: Tops follow the order
        QVERIFY(doc.find("C")->attribute("Top").toDouble() < doc.find("M")->attribute("Top").toDouble());
        QVERIFY(doc.setBandHeight(QStringLiteral("T"), 100));
        QCOMPARE(doc.rectOf("T").height(), 100.0);
        // Changing one band's height pushes down the bands after it: T now runs from 80 to 180,
        // and C follows at 200 with the caption's 20 px between them.
        QCOMPARE(doc.rectOf("C").top(), doc.rectOf("T").bottom() + 20);
        // a child band that goes is no longer named by its parent
        QVERIFY(doc.removeBand(QStringLiteral("C")));
        QCOMPARE(doc.bandNames(), (QStringList{"PageHeader1", "T", "M"}));
        // Either form will do, the attribute gone or left empty; what must not remain is the name
        // of a band that no longer exists.
        QVERIFY(!doc.find("M")->has("Child") || doc.find("M")->attribute("Child").isEmpty());
        // a new child band hangs on the band given
        const QString child = doc.addBand(QStringLiteral("TfrxChild"), 3, {}, QStringLiteral("M"));
        QCOMPARE(doc.find("M")->attribute("Child"), child);
        QCOMPARE(doc.bandNames().last(), child);
    }

    void objects()
    {
        DesignDocument doc;
        doc.setTemplate(load(Small));
        QVERIFY(doc.moveObjects({"A", "B"}, 5, -2));
        // Object rectangles are relative to their band, not to the page, so A moves from (10, 5)
        // to (15, 3) wherever T lies.
        QCOMPARE(doc.rectOf("A"), QRectF(15, 3, 100, 20));
        QCOMPARE(doc.rectOf("B"), QRectF(55, 10, 30, 10));
        // over to another band, drawn last there
        QVERIFY(doc.moveToBand({"B"}, "M", {{"B", QRectF(7, 8, 30, 10)}}));
        QCOMPARE(doc.objectsOf("M"), (QStringList{"X", "B"}));
        QCOMPARE(doc.bandOf("B"), QStringLiteral("M"));
        QCOMPARE(doc.rectOf("B"), QRectF(7, 8, 30, 10));
        // Changing the band and the rectangle was a single step, so one undo puts B back into T
        // and at its former place in the drawing order.
        doc.undoStack()->undo();
        QCOMPARE(doc.objectsOf("T"), (QStringList{"A", "B"}));
        QVERIFY(doc.setRects({{"A", QRectF(1, 2, 3, 4)}}));
        QCOMPARE(doc.rectOf("A"), QRectF(1, 2, 3, 4));
        // drawing order
        QVERIFY(doc.bringToFront({"A"}));
        // objectsOf lists objects in drawing order: the last one is painted on top, so bringing A
        // to the front moves it to the end.
        QCOMPARE(doc.objectsOf("T"), (QStringList{"B", "A"}));
        QVERIFY(doc.sendToBack({"A"}));
        QCOMPARE(doc.objectsOf("T"), (QStringList{"A", "B"}));
        // an object keeps a free name of its own, a taken one is replaced
        const QStringList names = doc.addObjects("M", {memo("Title", 0, 0), memo("A", 0, 0)});
        // Small has no object called Title, so that name stays; A is taken in another band, so
        // names have to be unique in the whole template and not just within M.
        QCOMPARE(names, (QStringList{"Title", "Memo1"}));
        // The two objects lie in different bands, M and T, and go in one call.
        QVERIFY(doc.deleteObjects({"Title", "B"}));
        QCOMPARE(doc.objectsOf("T"), QStringList{"A"});
        QCOMPARE(doc.objectsOf("M"), (QStringList{"X", "Memo1"}));
        QVERIFY(doc.setProperties({"X"}, {{"Font.Size", "12"}, {"Text", "y"}}));
        QVERIFY(doc.setProperty({"X"}, "Font.Size", QString())); // an empty value removes it
        QVERIFY(!doc.find("X")->has("Font.Size"));
        QCOMPARE(doc.find("X")->attribute("Text"), QStringLiteral("y"));
    }

    void alignTools_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QRectF>("second"); // B after the tool, A (10,5,100,20) first
        QTest::newRow("lefts") << int(AlignTool::Lefts) << QRectF(10, 12, 30, 10);
        // A's right edge is 10 + 100 = 110, so B, 30 wide, has to start at 80. The bottoms row
        // works the same way: A ends at 25, and B, 10 high, starts at 15.
        QTest::newRow("rights") << int(AlignTool::Rights) << QRectF(80, 12, 30, 10);
        QTest::newRow("tops") << int(AlignTool::Tops) << QRectF(50, 5, 30, 10);
        QTest::newRow("bottoms") << int(AlignTool::Bottoms) << QRectF(50, 15, 30, 10);
        QTest::newRow("same width") << int(AlignTool::SameWidth) << QRectF(50, 12, 100, 10);
        QTest::newRow("same height") << int(AlignTool::SameHeight) << QRectF(50, 12, 30, 20);
        QTest::newRow("centre in band") << int(AlignTool::CentreInBand) << QRectF((302.3622 - 30) / 2, 12, 30, 10);
    }
    void alignTools()
    {
        QFETCH(int, tool);
        QFETCH(QRectF, second);
        DesignDocument doc;
        doc.setTemplate(load(Small));
        // The order of the names matters: the first one is the reference that the others are
        // fitted to.
        QVERIFY(doc.align({"A", "B"}, AlignTool(tool)));
        const QRectF b = doc.rectOf("B");
        QVERIFY2(std::abs(b.left() - second.left()) < 0.001 && std::abs(b.top() - second.top()) < 0.001
                && std::abs(b.width() - second.width()) < 0.001 && std::abs(b.height() - second.height()) < 0.001,
            qPrintable(QStringLiteral("%1 %2 %3 %4").arg(b.left()).arg(b.top()).arg(b.width()).arg(b.height())));
        // Centring measures against the band and not against the first object, so A is not held to
        // its old place for that tool.
        if (AlignTool(tool) != AlignTool::CentreInBand)
            QCOMPARE(doc.rectOf("A"), QRectF(10, 5, 100, 20)); // the first stays
        QCOMPARE(doc.undoStack()->count(), 1);
    }

    void pageSetup()
    {
        DesignDocument doc;
        doc.setTemplate(load(Small));
        PageSetup s = doc.pageSetup();
        QCOMPARE(s.widthMm, 100.0);
        s.widthMm = 241;
        s.heightMm = 140;
        s.paperSize = 256;
        s.landscape = true;
        s.leftMm = 8;
        s.rightMm = 8;
        QVERIFY(doc.setPageSetup(s));
        QCOMPARE(doc.pageSetup(), s);
        const Node* page = doc.page();
        QCOMPARE(page->attribute("Orientation"), QStringLiteral("poLandscape"));
        // full-width bands stay full width
        QVERIFY(std::abs(doc.rectOf("M").width() - mmToPx(225)) < 0.001);
        doc.undoStack()->undo();
        QCOMPARE(doc.pageSetup().widthMm, 100.0);
        // QCOMPARE allows doubles only a tiny relative difference, and 80 mm computed afresh would
        // be 302.36220472. The check therefore holds only if undo brings back the stored width and
        // does not fit the band to the page again.
        QCOMPARE(doc.rectOf("M").width(), 302.3622);
    }

    void clipboard()
    {
        DesignDocument doc;
        doc.setTemplate(load(Small));
        doc.setProperty({"A"}, "Font.Charset", "134");
        // The names are given in reverse on purpose: the pasted objects must follow the order of
        // the file, so A becomes Memo1 and B becomes Memo2.
        const QByteArray data = doc.copyObjects({"B", "A"});
        QVERIFY(!data.isEmpty());
        const QStringList pasted = doc.pasteObjects("M", data, QPointF(5, 5));
        // file order, new names, moved, properties kept
        QCOMPARE(pasted, (QStringList{"Memo1", "Memo2"}));
        // A's (10, 5) moved by the paste offset (5, 5). Its size is unchanged.
        QCOMPARE(doc.rectOf("Memo1"), QRectF(15, 10, 100, 20));
        QCOMPARE(doc.find("Memo1")->attribute("Font.Charset"), QStringLiteral("134"));
        QCOMPARE(doc.find("Memo2")->attribute("Text"), QStringLiteral("b"));
        // Clipboard bytes that do not parse as a template give an empty list instead of an error
        // or a half-made object.
        QCOMPARE(doc.pasteObjects("M", QByteArray("<broken")), QStringList());
    }

    // The designer offers each bar type once, in the element that draws it.
    void barTypesOffered()
    {
        const QStringList flat = barTypes(false);
        const QStringList square = barTypes(true);
        QCOMPARE(square, (QStringList{"bcCodeDataMatrix", "bcCodePDF417", "bcCodeQR"}));
        QVERIFY(flat.contains("bcCode128") && flat.contains("bcCode_2_5_interleaved") && flat.contains("bcCodeEAN13"));
        // The two spellings differ by one underscore, and the list offers just the one with it.
        QVERIFY(!flat.contains("bcCode2_5_interleaved"));
        for (const QString& type : flat + square) {
            QVERIFY(isKnownBarType(type));
            // The flag on the encoded symbol has to agree with the list the type came from. The
            // two-digit add-on gets data of its own length, as five digits do not fit it.
            QCOMPARE(
                encodeBarcode(type, type == "bcCodeUPC_Supp2" ? "12" : "12345").twoDimensional, square.contains(type));
        }
    }

    void emptyTemplateGetsAPage()
    {
        DesignDocument doc;
        doc.setTemplate(Template());
        // A template without pages gets one when it is set, 210 mm wide. This is part of loading
        // and not an edit, so the document is still unmodified.
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(doc.pageSetup().widthMm, 210.0);
        QVERIFY(!doc.isModified());
        QVERIFY(!doc.addBand("TfrxReportTitle").isEmpty());
        QCOMPARE(doc.tpl().root.tag, QStringLiteral("TfrxReport"));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that include its meta-object code is not compiled and the program does not link.
QTEST_MAIN(TestReportDesign)
#include "test_report_design.moc"
