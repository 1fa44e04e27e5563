// "我的设置" on a prepared database: what the box does with its text when
// it is left and when Enter saves straight from it, the operator's row found
// by name (a quote in it too), and the new values in use at once: the idle
// lock, the next print and the next new bill.
#include "SettingsDriver.h"
#include "access/LoginDialog.h"
#include "bills/BillEntryWindow.h"
#include "core/IdleSource.h"
#include "core/LoggedOperator.h"
#include "core/SingleInstance.h"
#include "printing/PrintBill.h"
#include "settings/PersonalSettingsDialog.h"
#include "support/NamedChild.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// A clock set by hand: the idle time is now minus last, in milliseconds, so a test can move a
// minute on without waiting for it.
class FakeIdleSource : public IdleSource {
public:
    quint32 tickCount() const override { return now; }
    quint32 lastInputTick() const override { return last; }
    quint32 now = 0;
    quint32 last = 0;
};

// One master band tied to the bill data set, holding a single memo field. The &#34; entities are
// the XML form of the double quotes around the field name, which would otherwise end the Text
// attribute.
const char* const Template = R"(<TfrxReport><TfrxReportPage Name="Page1">
<TfrxMasterData Name="M" Top="0" Height="40" DataSetName="frxDBDataset1"><TfrxMemoView Name="Code" Width="300" Height="20" Text="[frxDBDataset1.&#34;磅单编号&#34;]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)";

} // namespace

class TestPersonalSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;

    // Joins the three stored settings into one text, so a single comparison covers them together.
    // True reads as -1 and false as 0: "0|-1|0" is no idle time, preview on, preview after saving
    // off. Quotes in the name are doubled for the SQL literal, so O'Neil is looked up as
    // 'O''Neil'.
    QString row(const QString& name)
    {
        return fixture_->db.scalar(
            QStringLiteral("select idlemin||'|'||printpreview||'|'||defaultprint from aa_staff where name='%1'")
                .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }

private slots:
    // The session gets 5 minutes while the prepared row holds 0. The two differ on purpose in
    // these tests: a check that finds 5 or 0 tells which of the two places a value came from.
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        loggedOperator().idleMinutes = 5;
        loggedOperator().printPreview = true;
        loggedOperator().defaultPrint = false;
    }
    void cleanup()
    {
        // The idle source may point at a local object of the test that has just ended, so it is
        // taken away first. QtTest runs this also after a failed check, which leaves the test
        // function early. The fixture with its database goes last.
        setIdleSource(nullptr);
        shell::ClearRegistrations();
        fixture_.reset();
    }

    void showsTheSession()
    {
        PersonalSettingsDialog d;
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("我的设置"));
        // 5 is the session's value; the row in the database still says 0, so the dialog is filled
        // from the session.
        QCOMPARE(namedChild<QLineEdit>(&d, "Edit1")->text(), QStringLiteral("5"));
        QVERIFY(namedChild<QCheckBox>(&d, "CheckBox1")->isChecked());
        QVERIFY(!namedChild<QCheckBox>(&d, "CheckBox2")->isChecked());
        QCOMPARE(namedChild<QCheckBox>(&d, "CheckBox1")->text(), QStringLiteral("打印单据前先预览"));
        QCOMPARE(namedChild<QCheckBox>(&d, "CheckBox2")->text(), QStringLiteral("保存单据后直接打印预览"));
    }

    // Leaving the box turns what is no whole number, or a negative one, into 0.
    void leavingTheBox_data()
    {
        // QtTest calls leavingTheBox() once per row, with init() and cleanup() around each call,
        // so a value saved by one row is not there for the next.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("text") << "abc"
                              << "0";
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("negative") << "-3"
                                  << "0";
        // The fraction is not cut down to 1: a text that is no whole number counts as no number.
        QTest::newRow("fraction") << "1.5"
                                  << "0";
        QTest::newRow("whole") << "12"
                               << "12";
    }
    void leavingTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, left);
        PersonalSettingsDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* box = namedChild<QLineEdit>(&d, "Edit1");
        QTRY_VERIFY(box->hasFocus());
        box->clear();
        QTest::keyClicks(box, typed);
        // The key takes the focus out of the box, which is what sets off the correction. Calling
        // click() on the save button below does not move the focus, so without this key the raw
        // text would still be in the box.
        QTest::keyClick(box, Qt::Key_Tab); // on to the first check box
        QCOMPARE(box->text(), left);
        namedChild<QPushButton>(&d, "BitBtn1")->click();
        QVERIFY(d.Saved);
        // The typed "-3" is expected as "0|-1|0" in the row: the corrected number, with the two
        // check boxes as the session had them.
        QCOMPARE(row(QStringLiteral("系统管理员")), left + QStringLiteral("|-1|0"));
        QCOMPARE(loggedOperator().idleMinutes, left.toInt());
    }

    // Enter straight from the box saves what it holds: a negative number as
    // it is (the lock treats it as 0), a text not at all.
    void enterSavesStraightFromTheBox()
    {
        PersonalSettingsDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* box = namedChild<QLineEdit>(&d, "Edit1");
        // Ticked before the refused save, so that the unchanged row afterwards shows that a
        // refusal stores no part of the dialog. The tick reaches the row later, together with the
        // valid number.
        namedChild<QCheckBox>(&d, "CheckBox2")->setChecked(true);
        box->setFocus();
        // setText() fills the box without leaving it, so the correction to 0 does not step in
        // before Enter.
        box->setText(QStringLiteral("abc"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("离开锁定时间必须为整数！")});
        QVERIFY(d.isVisible());
        QCOMPARE(row(QStringLiteral("系统管理员")), QStringLiteral("0|-1|0"));
        QCOMPARE(loggedOperator().idleMinutes, 5);

        box->setText(QStringLiteral("-5"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(row(QStringLiteral("系统管理员")), QStringLiteral("-5|-1|-1"));
        QCOMPARE(loggedOperator().idleMinutes, -5);
        QVERIFY(loggedOperator().defaultPrint);
    }

    // Two fields are changed before Escape, and both places are checked after it: the row must
    // keep its 0 and the session its 5.
    void escapeKeepsEverything()
    {
        PersonalSettingsDialog d;
        d.show();
        namedChild<QLineEdit>(&d, "Edit1")->setText(QStringLiteral("9"));
        namedChild<QCheckBox>(&d, "CheckBox1")->setChecked(false);
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(!d.Saved);
        QCOMPARE(row(QStringLiteral("系统管理员")), QStringLiteral("0|-1|0"));
        QCOMPARE(loggedOperator().idleMinutes, 5);
        QVERIFY(loggedOperator().printPreview);
    }

    void anOperatorNameWithAQuoteFindsItsRow()
    {
        fixture_->db.exec("insert into aa_staff(staffid,name,type,loginflag,idlemin,printpreview,defaultprint)"
                          "values(2,'O''Neil','录入人',true,0,false,false)");
        // The save looks for the row by the session's name, so the name is changed before the
        // dialog opens.
        loggedOperator().name = QStringLiteral("O'Neil");
        PersonalSettingsDialog d;
        d.show();
        namedChild<QLineEdit>(&d, "Edit1")->setText(QStringLiteral("3"));
        namedChild<QPushButton>(&d, "BitBtn1")->click();
        QVERIFY(d.Saved);
        // The inserted row had printpreview false while the session says true. The -1 shows that
        // the save writes what the dialog holds for the three settings, not just the number that
        // was edited.
        QCOMPARE(row(QStringLiteral("O'Neil")), QStringLiteral("3|-1|0"));
        // The other operator's row must stay as it was; an update that matched too many rows would
        // show here.
        QCOMPARE(row(QStringLiteral("系统管理员")), QStringLiteral("0|-1|0"));
    }

    void aFailedSaveChangesNothing()
    {
        // The condition 1=1 holds for any row, so each update of the staff table fails. The
        // session must then keep its 5, or it would run with a value that was never stored.
        fixture_->db.refuseWrites("update", "aa_staff", "1=1", "磁盘已满");
        PersonalSettingsDialog d;
        d.show();
        namedChild<QLineEdit>(&d, "Edit1")->setText(QStringLiteral("3"));
        namedChild<QPushButton>(&d, "BitBtn1")->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("保存失败！")});
        QVERIFY(d.isVisible());
        QCOMPARE(loggedOperator().idleMinutes, 5);
    }

    // From the menu, for every operator; the new values are in use at once.
    void theNewValuesApplyAtOnce()
    {
        QDir(fixture_->db.dir()).mkpath(QStringLiteral("Print"));
        QFile file(fixture_->db.dir() + QStringLiteral("/Print/ss_sale1.fr3"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Template);
        file.close();
        fixture_->db.exec("insert into ss_sale(saleid,carno,billcode)values(1,'苏A1','B1')");
        // Declared before the main window, so it is destroyed after it and the window's timer
        // never reads a dead source.
        FakeIdleSource idle;
        setIdleSource(&idle);
        setTerminateHandler([] {});
        loggedOperator().type = QStringLiteral("录入人");
        // Starting from 0 makes the 1 saved through the dialog the value on which the timer and
        // lock checks below rest.
        loggedOperator().idleMinutes = 0;
        auto main = ShowMainWithSettings();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QVERIFY(main->command("N4")->isEnabled());

        DialogWatch watch;
        // Registered before trigger(), because the dialog is handled while that call is still
        // running. A failed QCOMPARE in here leaves only the lambda, not the test.
        auto ran = watch.whenShown<PersonalSettingsDialog>([](PersonalSettingsDialog* d) {
            QCOMPARE(d->parentWidget(), static_cast<QWidget*>(TheMainWindow));
            d->idleMinutesEdit->setText(QStringLiteral("1"));
            d->previewBeforePrintCheck->setChecked(false); // print without a preview
            d->previewAfterSaveCheck->setChecked(true);
            d->saveButton->click();
        });
        main->command("N4")->trigger();
        QVERIFY(*ran);
        QVERIFY(main->LockTM->isActive());

        // the next new bill starts with "保存单据后直接打印预览" ticked
        auto* entry
            = qobject_cast<BillEntryWindow*>(shell::ChildFormContent(main->findChildForm(BillEntryWindow::Caption())));
        QVERIFY(entry);
        entry->NewBill();
        QVERIFY(entry->previewAfterSaveCheck->isChecked());

        // the next print goes to the printer without a preview
        const int style = fixture_->db.scalar("select recid from pr_printcfg where printfile='ss_sale1.fr3'").toInt();
        printing::PrintBill(false, 1, QStringLiteral("B1"), style);
        QCOMPARE(fixture_->printer.prints.size(), 1);
        QVERIFY(fixture_->printer.previews.isEmpty());

        // the idle lock comes after one minute
        idle.last = 1000;
        // 59 seconds idle is just short of the saved minute and must not lock; 61 seconds is just
        // past it and must. The timer's handler is called directly instead of waiting for it to
        // fire.
        idle.now = idle.last + 59000;
        // Registered before the first call of the handler, so a lock that came too early would be
        // caught by the check after it.
        auto unlock = watch.whenShown<LoginDialog>([](LoginDialog* d) {
            QCOMPARE(d->LoginMode, int(LoginDialog::Lock));
            d->passwordEdit->setText(QStringLiteral("anything")); // no password set yet
            d->okButton->click();
        });
        main->LockTMTimer();
        QVERIFY(!*unlock);
        idle.now = idle.last + 61000;
        main->LockTMTimer();
        QVERIFY(*unlock);
        setTerminateHandler({});
    }
};

QTEST_MAIN(TestPersonalSettings)
#include "test_personal_settings.moc"
