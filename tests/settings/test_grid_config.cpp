// The grid column dialog on a prepared database, on its own and from
// "单据查询": the checks in their order, the save in one transaction, the
// restore of the starting columns from the bill column table, and the
// query window's columns after a change.
#include "SettingsDriver.h"
#include "bills/BillQueryWindow.h"
#include "core/BillColumns.h"
#include "core/ListModel.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "settings/GridColumnsDialog.h"
#include "store/GridConfigStore.h"
#include "support/NamedChild.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"
#include "ui/SharedPictures.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <memory>

namespace {

const QString BillGrid = QStringLiteral("单据查询主表");
const QString EntryGrid = QStringLiteral("单据录入明细");

int rowOf(QTableWidget* grid, const QString& defaultCaption)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == defaultCaption)
            return r;
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(QList<GridColumnRow>)

class TestGridConfig : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;

    QString column(const QString& defaultCaption, const char* field)
    {
        return fixture_->db.scalar(QStringLiteral("select %1 from g_config where gridname='单据查询主表' and "
                                                  "defaultcaption='%2'")
                                       .arg(QString::fromLatin1(field), defaultCaption));
    }

private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup()
    {
        shell::ClearRegistrations();
        fixture_.reset();
    }

    void showsTheGridsRows()
    {
        GridColumnsDialog d(BillGrid, BillGrid);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("单据查询主表表格列配置(如不显示某些字段可将宽度设置为-1)"));
        auto* grid = namedChild<QTableWidget>(&d, "StringGrid1");
        QCOMPARE(grid->columnCount(), 4);
        QCOMPARE(grid->rowCount(), int(BillColumns().size()));
        QStringList titles;
        for (int c = 0; c < 4; ++c)
            titles << grid->horizontalHeaderItem(c)->text();
        QCOMPARE(titles, (QStringList{"默认列名", "自定义列名", "自定义列宽", "自定义顺序"}));
        // by position: 计量站 first, 打印次数 the last column shown, then the
        // weighing record's columns, offered without a width
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("计量站"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("100"));
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("1"));
        QCOMPARE(grid->item(25, 0)->text(), QStringLiteral("打印次数"));
        QCOMPARE(grid->item(26, 0)->text(), QStringLiteral("总重时间"));
        QCOMPARE(grid->item(grid->rowCount() - 1, 0)->text(), QStringLiteral("皮重来源"));
        QCOMPARE(grid->item(grid->rowCount() - 1, 2)->text(), QStringLiteral("0"));
        QVERIFY(!(grid->item(0, 0)->flags() & Qt::ItemIsEditable));
        QCOMPARE(namedChild<QPushButton>(&d, "BitBtn1")->text(), QStringLiteral("保存"));
        QCOMPARE(namedChild<QPushButton>(&d, "BitBtn2")->text(), QStringLiteral("恢复默认"));
        QCOMPARE(namedChild<QPushButton>(&d, "BitBtn3")->text(), QStringLiteral("退出"));
    }

    // The first failing check of the first failing row, and nothing written.
    void checksInTheirOrder_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QList<GridColumnRow>>("rows");
        QTest::addColumn<QString>("message");
        const QString ok = QString();
        QTest::newRow("caption empty before a bad width")
            << BillGrid << QList<GridColumnRow>{{"车号", "", "x", "y"}} << "保存失败！列名(车号)不能为空！";
        QTest::newRow("width with a letter") << BillGrid << QList<GridColumnRow>{{"车号", "车号", "1a", "y"}}
                                             << "保存失败！列名(车号)的列宽必须为大于0的整数！";
        QTest::newRow("position with a fraction") << BillGrid << QList<GridColumnRow>{{"车号", "车号", "-1", "2.5"}}
                                                  << "保存失败！列名(车号)的顺序必须为大于0的整数！";
        QTest::newRow("first failing row wins")
            << BillGrid
            << QList<GridColumnRow>{{"车号", "车号", "60", "2"}, {"总重", "总重", "w", "3"}, {"净重", "", "1", "1"}}
            << "保存失败！列名(总重)的列宽必须为大于0的整数！";
        QTest::newRow("序 at 0 only") << BillGrid << QList<GridColumnRow>{{"序", "序", "20", "1"}}
                                      << "保存失败！列名(序)的顺序必须为“0”！";
        QTest::newRow("width -1 and position 0 pass")
            << BillGrid << QList<GridColumnRow>{{"车号", "车号", "-1", "0"}} << ok;
        QTest::newRow("entry grid: 编号 shown") << EntryGrid << QList<GridColumnRow>{{"编号", "编号", "0", "1"}}
                                                << "保存失败！列名(编号)的列宽必须为大于0的整数！";
        QTest::newRow("entry grid: positions above 0") << EntryGrid << QList<GridColumnRow>{{"名称", "名称", "10", "0"}}
                                                       << "保存失败！列名(名称)的顺序必须为大于0的整数！";
        QTest::newRow("entry grid: 编号 at 1") << EntryGrid << QList<GridColumnRow>{{"编号", "编号", "10", "2"}}
                                               << "保存失败！列名(编号)的顺序必须为“1”！";
        QTest::newRow("entry grid: 序 at 0 passes") << EntryGrid << QList<GridColumnRow>{{"序", "序", "10", "0"}} << ok;
    }
    void checksInTheirOrder()
    {
        QFETCH(QString, grid);
        QFETCH(QList<GridColumnRow>, rows);
        QFETCH(QString, message);
        QCOMPARE(CheckGridColumns(grid, rows), message);
    }

    void aFailingCheckShowsItsMessageAndWritesNothing()
    {
        GridColumnsDialog d(BillGrid, BillGrid);
        d.show();
        auto* grid = namedChild<QTableWidget>(&d, "StringGrid1");
        typeIntoCell(grid, rowOf(grid, "车号"), 1, QStringLiteral("车牌"));
        typeIntoCell(grid, rowOf(grid, "总重"), 2, QStringLiteral("6o"));
        namedChild<QPushButton>(&d, "BitBtn1")->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{"保存失败！列名(总重)的列宽必须为大于0的整数！"});
        QVERIFY(d.isVisible());
        QVERIFY(!d.Saved);
        QCOMPARE(column("车号", "colcaption"), QStringLiteral("车号"));
    }

    void savesCaptionsAsTyped()
    {
        GridColumnsDialog d(BillGrid, BillGrid);
        d.show();
        auto* grid = namedChild<QTableWidget>(&d, "StringGrid1");
        typeIntoCell(grid, rowOf(grid, "车号"), 1, QStringLiteral("O'Neil的车"));
        typeIntoCell(grid, rowOf(grid, "车号"), 2, QStringLiteral("150"));
        typeIntoCell(grid, rowOf(grid, "总重"), 3, QStringLiteral("0"));
        namedChild<QPushButton>(&d, "BitBtn1")->click();
        QVERIFY(d.Saved);
        QVERIFY(!d.isVisible());
        QCOMPARE(column("车号", "colcaption"), QStringLiteral("O'Neil的车"));
        QCOMPARE(column("车号", "colwidth"), QStringLiteral("150"));
        QCOMPARE(column("总重", "colno"), QStringLiteral("0"));
    }

    // A failing update leaves every row as it was.
    void aFailedUpdateWritesNoRow()
    {
        fixture_->db.refuseWrites("update", "g_config", "new.defaultcaption='净重'", "磁盘已满");
        GridColumnsDialog d(BillGrid, BillGrid);
        d.show();
        auto* grid = namedChild<QTableWidget>(&d, "StringGrid1");
        typeIntoCell(grid, rowOf(grid, "车号"), 1, QStringLiteral("车牌"));
        namedChild<QPushButton>(&d, "BitBtn1")->click();
        QVERIFY(d.isVisible());
        QVERIFY(!d.Saved);
        QCOMPARE(fixture_->boxes.texts().size(), 1);
        QVERIFY(fixture_->boxes.texts().first().startsWith(QStringLiteral("保存失败！")));
        QCOMPARE(column("车号", "colcaption"), QStringLiteral("车号"));
    }

    // "恢复默认" asks nothing, stores at once and reports a change even when
    // the dialog is then left with "退出". The starting columns are the bill
    // column table's, whatever the rows' default columns say.
    void restoreComesFromTheBillColumnTable()
    {
        fixture_->db.exec("update g_config set colcaption='X',colwidth=-1,colno=99,defaultcaption=defaultcaption,"
                          "defaultwidth=7 where gridname='单据查询主表'");
        GridColumnsDialog d(BillGrid, BillGrid);
        d.show();
        namedChild<QPushButton>(&d, "BitBtn2")->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{"恢复成功！"});
        QVERIFY(d.isVisible());
        auto* grid = namedChild<QTableWidget>(&d, "StringGrid1");
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("计量站"));
        namedChild<QPushButton>(&d, "BitBtn3")->click();
        QVERIFY(d.Saved);
        for (const BillColumn& c : BillListColumns()) {
            const QString row = fixture_->db.scalar(QStringLiteral(
                "select colcaption||'|'||colwidth||'|'||colno from g_config where gridname='单据查询主表' "
                "and colname='%1'")
                                                        .arg(c.column));
            QCOMPARE(row,
                c.listCaption + QLatin1Char('|') + QString::number(c.listWidth) + QLatin1Char('|')
                    + QString::number(c.listNo));
        }
    }

    void escapeDropsTheEdits()
    {
        GridColumnsDialog d(BillGrid, BillGrid);
        d.show();
        auto* grid = namedChild<QTableWidget>(&d, "StringGrid1");
        typeIntoCell(grid, rowOf(grid, "车号"), 1, QStringLiteral("车牌"));
        QTest::keyClick(grid, Qt::Key_Escape);
        QTRY_VERIFY(!d.isVisible());
        QVERIFY(!d.Saved);
        QCOMPARE(column("车号", "colcaption"), QStringLiteral("车号"));
    }

    // From "单据查询": -1 hides "箱号2", the window builds its columns again.
    void theQueryWindowTakesTheNewColumns()
    {
        ui::CreateSharedForms();
        fixture_->db.exec("insert into ss_sale(saleid,carno,boxno2,billcode,billdate,billtime)values(1,'苏A1','BOX2',"
                          "'B1','2014-05-20','08:00:00')");
        auto main = ShowMainWithSettings();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->command("N2")->trigger();
        auto* w
            = qobject_cast<BillQueryWindow*>(shell::ChildFormContent(main->findChildForm(BillQueryWindow::Caption())));
        QVERIFY(w);
        auto captions = [w] {
            QStringList list;
            for (int c = 0; c < w->Model->columnCount(); ++c)
                list << w->Model->headerData(c, Qt::Horizontal).toString();
            return list;
        };
        QVERIFY(captions().contains(QStringLiteral("箱号2")));
        QVERIFY(namedChild<QAction>(w, "N9")->isEnabled());
        DialogWatch watch;
        auto ran = watch.whenShown<GridColumnsDialog>([](GridColumnsDialog* d) {
            QCOMPARE(d->GridName, QStringLiteral("单据查询主表"));
            auto* grid = namedChild<QTableWidget>(d, "StringGrid1");
            typeIntoCell(grid, rowOf(grid, "箱号2"), 2, QStringLiteral("-1"));
            typeIntoCell(grid, rowOf(grid, "车号"), 1, QStringLiteral("车牌号"));
            namedChild<QPushButton>(d, "BitBtn1")->click();
        });
        namedChild<QAction>(w, "N9")->trigger();
        QVERIFY(*ran);
        QVERIFY(!captions().contains(QStringLiteral("箱号2")));
        QVERIFY(captions().contains(QStringLiteral("车牌号")));
        QVERIFY(!w->SelectList.contains(QStringLiteral("boxno2")));
        QCOMPARE(w->Model->rowCount(), 1);

        // a restore followed by "退出" rebuilds them too
        auto restored = watch.whenShown<GridColumnsDialog>([](GridColumnsDialog* d) {
            namedChild<QPushButton>(d, "BitBtn2")->click();
            namedChild<QPushButton>(d, "BitBtn3")->click();
        });
        namedChild<QAction>(w, "N9")->trigger();
        QVERIFY(*restored);
        QVERIFY(captions().contains(QStringLiteral("箱号2")));
        QVERIFY(captions().contains(QStringLiteral("车号")));
    }

    void clerksAreTurnedAway()
    {
        ui::CreateSharedForms();
        loggedOperator().type = QStringLiteral("录入人");
        auto main = ShowMainWithSettings();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->command("N2")->trigger();
        auto* w
            = qobject_cast<BillQueryWindow*>(shell::ChildFormContent(main->findChildForm(BillQueryWindow::Caption())));
        QVERIFY(w);
        DialogWatch watch;
        auto opened = watch.whenShown<GridColumnsDialog>([](GridColumnsDialog* d) { d->reject(); });
        namedChild<QAction>(w, "N9")->trigger();
        QVERIFY(!*opened);
        QCOMPARE(fixture_->boxes.texts().size(), 1);
        QVERIFY(fixture_->boxes.texts().first().startsWith(QStringLiteral("操作被阻止！")));
    }
};

QTEST_MAIN(TestGridConfig)
#include "test_grid_config.moc"
