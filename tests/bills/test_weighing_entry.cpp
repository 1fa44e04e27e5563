// The bill entry window in the weighing modes of its station, driven by
// object name on a prepared database: a vehicle weighed in at one station
// and out at another leaves one bill with gross, tare, net and both times;
// one-pass weighing uses the stored tare and refuses a missing or old one;
// a station without a mode shows the window as it always was.
#include "bills/BillEntryWindow.h"
#include "bills/BillForm.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "store/VehicleStore.h"
#include "store/WeighingStore.h"
#include "support/NamedChild.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

// Drives a real bill entry window through its widgets and then reads the tables, the log and the
// shown messages to see what each save left behind. init gives every test a fresh fixture with a
// settable clock, an operator and three stations. A test stores its station modes and vehicles
// first, then calls openWindow, and from there on works through type, chooseStation and save.
// Tests that never call chooseStation rely on the window opening at 一号磅. Typing the plate comes
// before the weights, because the plate look-up fills other boxes and the note.
class TestWeighingEntry : public QObject {
    Q_OBJECT
private:
    // Owns the database, the clock and the recorded message boxes that the tests look at.
    std::unique_ptr<WindowFixture> fixture_;
    // Borrowed from fixture_, not owned; it is valid only from init to cleanup.
    TestDatabase* db_ = nullptr;
    // Made by openWindow and not by init, so that a test can store modes and vehicles before the
    // window exists. Declared after the fixture, it is also destroyed before it.
    std::unique_ptr<BillEntryWindow> window_;

    // Searches the current window, so openWindow must have run first.
    template <typename T>
    T* child(const char* name)
    {
        return namedChild<T>(window_.get(), name);
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    // Replaces the whole content of a box. Moving the focus first makes the previous box lose it,
    // as it does for a typist. Only the plate box gets the Return key, since the tests need its
    // look-up to be over before they read the note or the filled boxes.
    void type(const char* box, const QString& text)
    {
        QLineEdit* e = edit(box);
        e->setFocus();
        e->setText(text);
        if (QLatin1String(box) == QLatin1String("Edit1"))
            QTest::keyClick(e, Qt::Key_Return); // leaves the box: the plate is looked up
    }
    // The name must be one of the three that init inserts.
    void chooseStation(const QString& name) { child<QComboBox>("BoxJLZ")->setCurrentText(name); }
    // A click on a disabled button does nothing, so a save that was not possible shows up in the
    // row counts that follow.
    void save() { child<QPushButton>("BitBtn1")->click(); }
    QString note() { return child<QLabel>("weighingNote")->text(); }
    // Gives an empty text when no box was shown, because last() must not be called on an empty
    // list.
    QString lastMessage() { return fixture_->boxes.texts().isEmpty() ? QString() : fixture_->boxes.texts().last(); }

    void openWindow()
    {
        window_ = std::make_unique<BillEntryWindow>();
        window_->show();
        // Keyboard focus moves between the boxes only in an active window, and type depends on
        // that.
        QApplication::setActiveWindow(window_.get());
        QTest::qWaitForWindowActive(window_.get());
    }

private slots:
    void init()
    {
        // The start time is the base for the expected times: 08:30:00 plus 5400 seconds gives the
        // 10:00:00 of the second weighing. The operator's name comes back in the note about a
        // first weighing.
        fixture_ = std::make_unique<WindowFixture>(
            QDateTime(QDate(2027, 1, 4), QTime(8, 30, 0)), QStringLiteral("张三"), QStringLiteral("录入人"));
        db_ = &fixture_->db;
        loggedOperator().defaultPrint = false;
        db_->exec("insert into aa_unit(unitid,name,namecode)values(1,'一号磅','YHB')");
        db_->exec("insert into aa_unit(unitid,name,namecode)values(2,'二号磅','EHB')");
        db_->exec("insert into aa_unit(unitid,name,namecode)values(3,'三号磅','SHB')");
        // Keeps the stored highest key in step with the three unit rows inserted by hand.
        db_->exec("insert into xt_tablekey(tablename,maxkey)values('aa_unit',3)");
    }

    void cleanup()
    {
        // The window goes first because it works on the fixture's database.
        window_.reset();
        fixture_.reset();
    }

    void aStationWithoutAModeSavesAsAlways()
    {
        openWindow();
        QCOMPARE(window_->StationMode(), WeighingMode::Manual);
        // isHidden asks for the label's own state, whether or not its parents are on the screen.
        QVERIFY(child<QLabel>("weighingNote")->isHidden());
        type("Edit1", QStringLiteral("京A12345"));
        type("Edit3", QStringLiteral("32000"));
        save();
        // An empty list means that the save showed no message at all; a saved first weighing does
        // show one.
        QCOMPARE(fixture_->boxes.texts(), QStringList());
        QCOMPARE(db_->count("ss_sale"), 1);
        QCOMPARE(db_->count("ss_openweighing"), 0);
        // A weight typed without a mode gets no weighing time.
        QCOMPARE(db_->scalar("select grosstime from ss_sale"), QString());
        QCOMPARE(db_->count("xt_log", "opcontent='【新增】单据'"), 1);
    }

    void weighedInAtOneStationAndOutAtAnother()
    {
        // An empty result means that the mode was stored; otherwise the text would show in the
        // failure.
        QCOMPARE(
            SetStationWeighingMode(ProgramConnection(), QStringLiteral("一号磅"), WeighingMode::TwoPass), QString());
        QCOMPARE(
            SetStationWeighingMode(ProgramConnection(), QStringLiteral("二号磅"), WeighingMode::TwoPass), QString());
        openWindow();
        // station A: loaded on the way in
        chooseStation(QStringLiteral("一号磅"));
        QCOMPARE(window_->StationMode(), WeighingMode::TwoPass);
        QVERIFY(!child<QLabel>("weighingNote")->isHidden());
        // Typed with a small letter and a space. The message repeats the plate as typed, while the
        // open weighing is stored under 京A12345.
        type("Edit1", QStringLiteral("京a 12345"));
        QVERIFY2(note().contains(QStringLiteral("保存为第一次称重")), qPrintable(note()));
        type("Edit3", QStringLiteral("32000"));
        type("Edit10", QStringLiteral("煤"));
        type("Edit14", QStringLiteral("甲公司"));
        // Read before the save, since it is compared twice: the first weighing must leave it
        // unused, and the finished bill must carry it.
        const QString number = edit("Edit2")->text();
        save();
        QVERIFY2(lastMessage().startsWith(QStringLiteral("第一次称重已保存：车号 京a 12345，重量 32000。")),
            qPrintable(lastMessage()));
        QCOMPARE(db_->count("ss_sale"), 0);
        QCOMPARE(db_->count("ss_openweighing", "plate='京A12345' and unitname='一号磅' and firstweight='32000'"), 1);
        QCOMPARE(edit("Edit1")->text(), QString()); // ready for the next vehicle
        QCOMPARE(edit("Edit2")->text(), number); // no number used

        // station B, an hour and a half later: empty on the way out
        fixture_->clock.advanceSeconds(5400);
        chooseStation(QStringLiteral("二号磅"));
        // Full-width characters this time; they must still find the weighing stored under 京A12345.
        type("Edit1", QStringLiteral("京Ａ１２３４５"));
        QVERIFY2(note().contains(QStringLiteral("该车已有第一次称重：32000（2027-01-04 08:30:00，一号磅，张三）")),
            qPrintable(note()));
        // the first weighing's boxes come with the plate
        QCOMPARE(edit("Edit10")->text(), QStringLiteral("煤"));
        QCOMPARE(edit("Edit14")->text(), QStringLiteral("甲公司"));
        type("Edit14", QStringLiteral("乙公司")); // corrected at the second weighing
        // The smaller weight goes into the tare box, so the net weight is 32000 - 12000 = 20000.
        type("Edit9", QStringLiteral("12000"));
        save();
        // Completing the bill also removes the open weighing, or the next visit would find it
        // again.
        QCOMPARE(db_->count("ss_openweighing"), 0);
        QCOMPARE(db_->count("ss_sale"), 1);
        QCOMPARE(db_->scalar("select totalweight from ss_sale"), QStringLiteral("32000"));
        QCOMPARE(db_->scalar("select tareweight from ss_sale"), QStringLiteral("12000"));
        QCOMPARE(db_->scalar("select netweight from ss_sale"), QStringLiteral("20000"));
        // The gross time is that of the first weighing and the tare time that of the second, not
        // the time of saving for both.
        QCOMPARE(db_->scalar("select grosstime from ss_sale"), QStringLiteral("2027-01-04 08:30:00"));
        QCOMPARE(db_->scalar("select taretime from ss_sale"), QStringLiteral("2027-01-04 10:00:00"));
        QCOMPARE(db_->scalar("select goodsname from ss_sale"), QStringLiteral("煤"));
        QCOMPARE(db_->scalar("select goodscompanyname from ss_sale"), QStringLiteral("乙公司"));
        QCOMPARE(db_->scalar("select unitname from ss_sale"), QStringLiteral("二号磅"));
        QCOMPARE(db_->scalar("select billcode from ss_sale"), number);
        QCOMPARE(db_->count("xt_log", "opcontent='【新增】单据（两次称重）' and billcode='" + number + "'"), 1);
        // the window shows the bill as stored, and it is saved
        QCOMPARE(edit("Edit12")->text(), QStringLiteral("20000"));
        QCOMPARE(edit("Edit3")->text(), QStringLiteral("32000"));
        // Unlike after a first weighing, the boxes are not cleared; the disabled button keeps the
        // same bill from being saved twice.
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
        QVERIFY(window_->SavedSaleId > 0);
    }

    // An open weighing older than the setting is voided when its plate
    // comes again, and the vehicle's weighing starts anew.
    void anExpiredFirstWeighingIsNotCompleted()
    {
        QCOMPARE(
            SetStationWeighingMode(ProgramConnection(), QStringLiteral("一号磅"), WeighingMode::TwoPass), QString());
        OpenWeighing old;
        old.carNumber = QStringLiteral("京A12345");
        old.station = QStringLiteral("二号磅");
        // 25 hours before 2027-01-04 08:30:00 is 07:30:00 the day before, one hour past the
        // 24-hour limit.
        old.first = {QStringLiteral("32000"), fixture_->clock.now().addSecs(-25 * 3600), QStringLiteral("仪表")};
        QVERIFY(OpenFirstWeighing(ProgramConnection(), old).id > 0);
        openWindow();
        type("Edit1", QStringLiteral("京A12345"));
        QVERIFY2(note().contains(QStringLiteral("没有未完成的称重")), qPrintable(note()));
        // Checked before the save: the plate look-up alone has voided the old weighing.
        QCOMPARE(db_->count("xt_log", "opcontent like '【过期作废】车号 京A12345%超过24小时未完成'"), 1);
        type("Edit3", QStringLiteral("12000"));
        save();
        // Had the old 32000 been paired with this 12000, there would be a bill here.
        QCOMPARE(db_->count("ss_sale"), 0);
        QCOMPARE(db_->count("ss_openweighing", "firstweight='12000'"), 1);
    }

    void aPassWithoutAWeightIsRefused()
    {
        QCOMPARE(
            SetStationWeighingMode(ProgramConnection(), QStringLiteral("一号磅"), WeighingMode::TwoPass), QString());
        openWindow();
        type("Edit1", QStringLiteral("京A1"));
        save();
        QVERIFY(lastMessage().startsWith(QStringLiteral("请先称重")));
        // A refused pass must leave no open weighing, which the vehicle's next visit would take
        // for its first.
        QCOMPARE(db_->count("ss_openweighing"), 0);
    }

    void onePassUsesTheStoredTare()
    {
        QCOMPARE(
            SetStationWeighingMode(ProgramConnection(), QStringLiteral("三号磅"), WeighingMode::OnePass), QString());
        // The fields are given by position. This tare is not quite three days old by the fixture's
        // clock.
        Vehicle fresh{0, QStringLiteral("苏E88888"), QStringLiteral("15000"), QDateTime(QDate(2027, 1, 1), QTime(9, 0)),
            QStringLiteral("一号磅"), QStringLiteral("砂石"), QStringLiteral("乙公司"), QStringLiteral("丙运输")};
        QCOMPARE(SaveVehicle(ProgramConnection(), fresh), QString());
        Vehicle old = fresh;
        old.carNumber = QStringLiteral("苏E77777");
        // About 64 days before the fixture's date. Apart from the plate this is the only
        // difference from the fresh vehicle, so the refusal can come only from the age.
        old.tareTime = QDateTime(QDate(2026, 11, 1), QTime(9, 0)); // more than 30 days ago
        QCOMPARE(SaveVehicle(ProgramConnection(), old), QString());
        openWindow();
        chooseStation(QStringLiteral("三号磅"));
        QCOMPARE(window_->StationMode(), WeighingMode::OnePass);

        // a vehicle without a stored tare, and one whose tare is too old
        type("Edit1", QStringLiteral("苏E00000"));
        // The weight is filled in, so that a missing weight cannot be the reason for the refusal.
        type("Edit3", QStringLiteral("40000"));
        save();
        QVERIFY2(lastMessage().contains(QStringLiteral("没有存皮重，不能一次称重")), qPrintable(lastMessage()));
        type("Edit1", QStringLiteral("苏e77777"));
        save();
        QVERIFY2(lastMessage().contains(QStringLiteral("已超过 30 天")), qPrintable(lastMessage()));
        QCOMPARE(db_->count("ss_sale"), 0);

        // the vehicle's usual goods, owner and carrier are offered with the plate
        child<QPushButton>("BitBtn4")->click();
        type("Edit1", QStringLiteral("苏E 88888"));
        QCOMPARE(edit("Edit10")->text(), QStringLiteral("砂石"));
        QCOMPARE(edit("Edit14")->text(), QStringLiteral("乙公司"));
        QCOMPARE(edit("Edit19")->text(), QStringLiteral("丙运输"));
        QVERIFY2(note().contains(QStringLiteral("存皮重：15000")), qPrintable(note()));
        // 41000 less the stored 15000 gives the net weight of 26000.
        type("Edit3", QStringLiteral("41000"));
        save();
        QCOMPARE(db_->count("ss_sale"), 1);
        QCOMPARE(db_->scalar("select tareweight from ss_sale"), QStringLiteral("15000"));
        QCOMPARE(db_->scalar("select netweight from ss_sale"), QStringLiteral("26000"));
        QCOMPARE(db_->scalar("select taresource from ss_sale"), QStringLiteral("存皮"));
        // The bill carries the time at which the stored tare was weighed, while the gross time is
        // the moment of this pass.
        QCOMPARE(db_->scalar("select taretime from ss_sale"), QStringLiteral("2027-01-01 09:00:00"));
        QCOMPARE(db_->scalar("select grosstime from ss_sale"), QStringLiteral("2027-01-04 08:30:00"));
        QCOMPARE(db_->count("xt_log", "opcontent='【新增】单据（一次称重，存皮重）'"), 1);
    }
};

// The window needs a QApplication, which this main creates. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestWeighingEntry)
#include "test_weighing_entry.moc"
