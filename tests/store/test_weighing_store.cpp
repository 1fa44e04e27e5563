// Two-pass weighing on a prepared database: plates matched however they
// are typed, one open weighing per plate, completion into one bill through
// the new-bill save, voiding and expiry with their log rows, the station's
// mode and the settings.
#include "bills/WeighingBills.h"
#include "core/ShareDM.h"
#include "store/WeighingStore.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {

// Tests two-pass weighing from the typed plate to the finished bill, along with station modes and
// settings. A first weighing is stored under its normalised plate by OpenFirstWeighing, found
// again by FindOpenWeighing, and ends in one of three ways: CompleteWeighingIntoBill makes it a
// bill, VoidOpenWeighing drops it with a reason, or ExpireOpenWeighings drops it for its age.
// Tests that write make a TestDatabase of their own before they ask for the connection, so exact
// row counts hold. Times are counted from this fixed moment.
const QDateTime T0(QDate(2027, 1, 4), QTime(8, 30, 0));

// Carries the goods and the owner as fields, which the finished bill must take over later, and
// station 一号磅, which it must not.
OpenWeighing firstWeighing(const QString& carNumber, const QString& weight, const QDateTime& at = T0)
{
    OpenWeighing w;
    w.carNumber = carNumber;
    w.station = QStringLiteral("一号磅");
    w.operatorName = QStringLiteral("张三");
    w.first = {weight, at, QStringLiteral("仪表")};
    w.fields.insert(QStringLiteral("goodsname"), QStringLiteral("煤"));
    w.fields.insert(QStringLiteral("goodscompanyname"), QStringLiteral("甲公司"));
    return w;
}

// Leaves out the weights and the goods on purpose: the weights have to come from the two weighings
// and the goods from the open one. Station and operator differ from those of firstWeighing, so a
// test can tell whose value reached the bill.
BillValues secondBill(const QString& carNumber)
{
    BillValues bill;
    bill.texts.insert(QStringLiteral("carno"), carNumber);
    bill.texts.insert(QStringLiteral("unitname"), QStringLiteral("二号磅"));
    bill.texts.insert(QStringLiteral("opname"), QStringLiteral("李四"));
    bill.billdate = T0.date();
    bill.billtime = QTime(10, 0);
    return bill;
}

} // namespace

// No state is kept between the tests; each test function sets up what it needs, so one can be
// changed or run alone.
class TestWeighingStore : public QObject {
    Q_OBJECT
private slots:
    void platesAreMatchedNormalised_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("plate");
        QTest::newRow("as it is") << "京A12345"
                                  << "京A12345";
        QTest::newRow("lower case") << "京a12345"
                                    << "京A12345";
        QTest::newRow("blanks") << " 京A 123 45 "
                                << "京A12345";
        QTest::newRow("ideographic space") << "京A\u300012345"
                                           << "京A12345";
        QTest::newRow("full-width letters and digits") << "京Ａ１２３４５"
                                                       << "京A12345";
        // Two steps have to work together here: the letters become half-width and then upper case.
        QTest::newRow("full-width lower case") << "京ａｂ１２３"
                                               << "京AB123";
        QTest::newRow("middle dot") << "京A·12345"
                                    << "京A12345";
        // Holds one plain and one full-width hyphen; both have to go.
        QTest::newRow("hyphen, full-width too") << "京A-123－45"
                                                << "京A12345";
        // Only the tab goes; the Chinese character at the end belongs to the plate and stays.
        QTest::newRow("tab") << "苏E\t8888挂"
                             << "苏E8888挂";
        // Nothing is left of such a text, and an empty plate is what OpenFirstWeighing refuses.
        QTest::newRow("only blanks") << "  \u3000 "
                                     << "";
    }
    void platesAreMatchedNormalised()
    {
        QFETCH(QString, typed);
        QFETCH(QString, plate);
        QCOMPARE(NormalisePlate(typed), plate);
    }

    void theSecondWeighingFindsTheFirstHoweverThePlateIsTyped()
    {
        TestDatabase db;
        db::Connection& c = ProgramConnection();
        // Typed in lower case with a blank, so neither the stored text nor the searched one is in
        // normal form.
        const OpenWeighingResult opened = OpenFirstWeighing(c, firstWeighing(QStringLiteral("京a 12345"), "32000"));
        QVERIFY2(opened.id > 0, qPrintable(opened.error));
        for (const char* typed : {"京A12345", "京Ａ１２３４５", " 京a·12345"}) {
            const std::optional<OpenWeighing> found = FindOpenWeighing(c, QString::fromUtf8(typed));
            QVERIFY2(found, typed);
            QCOMPARE(found->id, opened.id);
            // The plate is kept as it was typed; only the matching uses the normalised form.
            QCOMPARE(found->carNumber, QStringLiteral("京a 12345"));
            QCOMPARE(found->first.weight, QStringLiteral("32000"));
            QCOMPARE(found->first.time, T0);
            QCOMPARE(found->fields.value(QStringLiteral("goodsname")), QStringLiteral("煤"));
        }
        // One digit off finds nothing: the match is on the whole plate, not on a similar one.
        QVERIFY(!FindOpenWeighing(c, QStringLiteral("京A12346")));
        // The log row carries the id of the open weighing in billid, since there is no bill yet.
        QCOMPARE(db.count("xt_log", "opcontent like '【第一次称重】%' and billid=" + QString::number(opened.id)), 1);
    }

    void aPlateWithAnOpenWeighingCannotOpenASecond()
    {
        TestDatabase db;
        db::Connection& c = ProgramConnection();
        QVERIFY(OpenFirstWeighing(c, firstWeighing(QStringLiteral("京A12345"), "32000")).id > 0);
        // The same plate in full-width characters and lower case, so the refusal has to rest on
        // the normalised plate.
        const OpenWeighingResult again = OpenFirstWeighing(c, firstWeighing(QStringLiteral("京ａ１２３４５"), "15000"));
        QCOMPARE(again.id, 0);
        QVERIFY2(again.error.contains(QStringLiteral("已有未完成的称重")), qPrintable(again.error));
        QCOMPARE(db.count("ss_openweighing"), 1);
        // the unique index holds even for a writer that does not look first
        QVERIFY(!DbErrorMessage([&] {
            // Goes round OpenFirstWeighing with a new openid and another carno; only the plate is
            // the same, so it is the plate that the database must refuse.
            c.execute(QStringLiteral("insert into ss_openweighing(openid,carno,plate)values(99,'x','京A12345')"));
        }).isEmpty());
        // An empty plate is refused with a message that names the field.
        QVERIFY(OpenFirstWeighing(c, firstWeighing(QStringLiteral(""), "1")).error.contains(QStringLiteral("车号")));
    }

    void weightsCombine_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<QString>("net");
        QTest::addColumn<bool>("firstIsGross");
        QTest::newRow("loaded in") << "32000"
                                   << "12000"
                                   << "32000"
                                   << "12000"
                                   << "20000" << true;
        // The order of the weighings does not matter: the heavier one is the gross, here the
        // second.
        QTest::newRow("empty in") << "12000"
                                  << "32000"
                                  << "32000"
                                  << "12000"
                                  << "20000" << false;
        // The results are compared as texts, so 4.139 - 1.2 must give exactly "2.939", without the
        // stray digits of binary arithmetic.
        QTest::newRow("decimals") << "4.139"
                                  << "1.2"
                                  << "4.139"
                                  << "1.2"
                                  << "2.939" << true;
        // With equal weights the first weighing is taken as the gross, and a net of 0 is a valid
        // result.
        QTest::newRow("equal") << "500"
                               << "500"
                               << "500"
                               << "500"
                               << "0" << true;
    }
    void weightsCombine()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const Weighing a{first, T0, QStringLiteral("仪表")};
        // Differs from the first in both time and source, so the checks below can tell which
        // weighing became the gross and which the tare.
        const Weighing b{second, T0.addSecs(3600), QStringLiteral("手工")};
        const std::optional<CombinedWeighings> c = CombineWeighings(a, b);
        QVERIFY(c);
        QTEST(c->gross, "gross");
        QTEST(c->tare, "tare");
        QTEST(c->net, "net");
        QFETCH(bool, firstIsGross);
        // Time and source must move with the weight. For "empty in" the gross gets the second
        // weighing's time and the tare the first one's source.
        QCOMPARE(c->grossWeighing.time, firstIsGross ? a.time : b.time);
        QCOMPARE(c->tareWeighing.source, firstIsGross ? b.source : a.source);
        // If one weight is no number there is no result at all, not a partial one.
        QVERIFY(!CombineWeighings(a, Weighing{QStringLiteral("abc"), T0, {}}));
    }

    void completingMakesOneBillWithBothTimes()
    {
        TestDatabase db;
        db::Connection& c = ProgramConnection();
        QVERIFY(OpenFirstWeighing(c, firstWeighing(QStringLiteral("京A12345"), "12000")).id > 0);
        // The optional may be dereferenced because the line before has verified the first
        // weighing. The copy outlives its row and is used again below, as a second station would
        // still hold it.
        const OpenWeighing open = *FindOpenWeighing(c, QStringLiteral("京A12345"));
        // 5400 seconds are an hour and a half, so the second weighing is at 10:00.
        const QDateTime second = T0.addSecs(5400);
        const CompletedWeighing done = CompleteWeighingIntoBill(
            c, open, secondBill(QStringLiteral("京A12345")), Weighing{"32000", second, QStringLiteral("仪表")});
        QVERIFY2(done.bill.saleId > 0, qPrintable(done.bill.error));
        QVERIFY(!done.bill.billCode.isEmpty());
        QCOMPARE(db.count("ss_openweighing"), 0);
        QCOMPARE(db.count("ss_sale"), 1);
        const QString where = " where saleid=" + QString::number(done.bill.saleId);
        QCOMPARE(db.scalar("select totalweight from ss_sale" + where), QStringLiteral("32000"));
        QCOMPARE(db.scalar("select tareweight from ss_sale" + where), QStringLiteral("12000"));
        QCOMPARE(db.scalar("select netweight from ss_sale" + where), QStringLiteral("20000"));
        // The truck came in empty: 32000 is the second weighing and gives the gross time of 10:00,
        // while the tare keeps the 08:30 of the first.
        QCOMPARE(db.scalar("select grosstime from ss_sale" + where), QStringLiteral("2027-01-04 10:00:00"));
        QCOMPARE(db.scalar("select taretime from ss_sale" + where), QStringLiteral("2027-01-04 08:30:00"));
        QCOMPARE(db.scalar("select taresource from ss_sale" + where), QStringLiteral("仪表"));
        // the first weighing's boxes, the second station's own
        QCOMPARE(db.scalar("select goodsname from ss_sale" + where), QStringLiteral("煤"));
        // Both sides have a station, 一号磅 in the open weighing and 二号磅 in the bill; the bill's own
        // value wins.
        QCOMPARE(db.scalar("select unitname from ss_sale" + where), QStringLiteral("二号磅"));
        QCOMPARE(db.scalar("select billcode from ss_sale" + where), done.bill.billCode);
        // One log row for the whole completion, and it must name the same id and code as the saved
        // bill.
        QCOMPARE(db.count("xt_log",
                     "opcontent='【新增】单据（两次称重）' and logflag=1 and billid="
                         + QString::number(done.bill.saleId) + " and billcode='" + done.bill.billCode + "'"),
            1);
        // completing it again: it is gone, nothing more is saved
        const CompletedWeighing again = CompleteWeighingIntoBill(
            c, open, secondBill(QStringLiteral("京A12345")), Weighing{"32000", second, QStringLiteral("仪表")});
        // A flag of its own lets the caller tell "completed or removed already" from a save that
        // failed.
        QVERIFY(again.goneBefore);
        QCOMPARE(again.bill.saleId, 0);
        QCOMPARE(db.count("ss_sale"), 1);
    }

    void aFailingSaveKeepsTheOpenWeighing()
    {
        TestDatabase db;
        db::Connection& c = ProgramConnection();
        QVERIFY(OpenFirstWeighing(c, firstWeighing(QStringLiteral("京A12345"), "12000")).id > 0);
        const OpenWeighing open = *FindOpenWeighing(c, QStringLiteral("京A12345"));
        // From here on inserts into ss_sale fail, which breaks the completion at the bill itself.
        db.refuseWrites("insert", "ss_sale");
        const CompletedWeighing done = CompleteWeighingIntoBill(
            c, open, secondBill(QStringLiteral("京A12345")), Weighing{"32000", T0, QStringLiteral("手工")});
        QCOMPARE(done.bill.saleId, 0);
        // The weighing still exists, so a failed save must not be reported as one that is gone.
        QVERIFY(!done.goneBefore);
        QVERIFY(!done.bill.error.isEmpty());
        // Removing the open weighing and inserting the bill succeed or fail together. Otherwise
        // the first weight would be lost and the truck would have to be weighed again.
        QCOMPARE(db.count("ss_openweighing"), 1);
        QCOMPARE(db.count("ss_sale"), 0);
        // a weight that is no number is refused before anything is written
        const CompletedWeighing typo = CompleteWeighingIntoBill(
            c, open, secondBill(QStringLiteral("京A12345")), Weighing{"3二000", T0, QStringLiteral("手工")});
        QCOMPARE(typo.bill.saleId, 0);
        QCOMPARE(db.count("ss_openweighing"), 1);
    }

    void voidingIsLoggedWithItsReason()
    {
        TestDatabase db;
        db::Connection& c = ProgramConnection();
        // The id is kept because it is used a second time below, when its row is gone.
        const int id = OpenFirstWeighing(c, firstWeighing(QStringLiteral("京A12345"), "12000")).id;
        QCOMPARE(VoidOpenWeighing(c, id, QStringLiteral("司机未回磅")), QString());
        QCOMPARE(db.count("ss_openweighing"), 0);
        // The pattern fixes the start and the end of the text, so the reason must come last; what
        // stands between is left open.
        QCOMPARE(db.count("xt_log", "opcontent like '【作废称重】车号 京A12345%原因：司机未回磅'"), 1);
        // Voiding the same id twice gives a message.
        QVERIFY(!VoidOpenWeighing(c, id, QStringLiteral("again")).isEmpty());
        // the plate may be weighed again
        QVERIFY(OpenFirstWeighing(c, firstWeighing(QStringLiteral("京A12345"), "12500")).id > 0);
    }

    void openWeighingsExpireWithALogRow()
    {
        TestDatabase db;
        db::Connection& c = ProgramConnection();
        // The three weighings start at T0, one hour later and two hours later, so a single moment
        // can separate them by age.
        QVERIFY(OpenFirstWeighing(c, firstWeighing(QStringLiteral("京A1"), "1", T0)).id > 0);
        QVERIFY(OpenFirstWeighing(c, firstWeighing(QStringLiteral("京A2"), "2", T0.addSecs(3600))).id > 0);
        QVERIFY(OpenFirstWeighing(c, firstWeighing(QStringLiteral("京A3"), "3", T0.addSecs(7200))).id > 0);
        const int logRows = db.count("xt_log");
        // At 23 hours after T0 even the oldest is below the limit of 24, and a run that removes
        // nothing must not write to the log either.
        QCOMPARE(ExpireOpenWeighings(c, 24, T0.addSecs(23 * 3600)), 0); // none older than a day
        QCOMPARE(db.count("xt_log"), logRows);
        // a day and an hour and a half later: the first two
        QCOMPARE(ExpireOpenWeighings(c, 24, T0.addSecs(25 * 3600 + 1800)), 2);
        // At 25.5 hours after T0 the ages are 25.5, 24.5 and 23.5 hours, so only the third is
        // still within 24.
        QCOMPARE(db.column("select carno from ss_openweighing"), QStringList{QStringLiteral("京A3")});
        QCOMPARE(db.count("xt_log", "opcontent like '【过期作废】%超过24小时未完成'"), 2);
        // Same moment with a limit of one hour: now the remaining one, 23.5 hours old, goes too.
        QCOMPARE(ExpireOpenWeighings(c, 1, T0.addSecs(25 * 3600 + 1800)), 1);
        QCOMPARE(db.count("ss_openweighing"), 0);
    }

    void aStationsModeDefaultsToManual()
    {
        TestDatabase db;
        db::Connection& c = ProgramConnection();
        QCOMPARE(StationWeighingMode(c, QStringLiteral("一号磅")), WeighingMode::Manual); // not in aa_unit
        // The row names no mode, which must read the same as a station that has no row.
        db.exec("insert into aa_unit(unitid,name,namecode)values(1,'一号磅','YHB')");
        QCOMPARE(StationWeighingMode(c, QStringLiteral("一号磅")), WeighingMode::Manual); // no mode set
        QCOMPARE(SetStationWeighingMode(c, QStringLiteral("一号磅"), WeighingMode::TwoPass), QString());
        QCOMPARE(StationWeighingMode(c, QStringLiteral("一号磅")), WeighingMode::TwoPass);
        QCOMPARE(db.count("xt_log", "opcontent='【称重方式】一号磅：两次称重'"), 1);
        // A mode can be set only for a station in aa_unit; an unknown one gives a message and is
        // not added.
        QVERIFY(!SetStationWeighingMode(c, QStringLiteral("三号磅"), WeighingMode::OnePass).isEmpty());
        // A text that is no known mode falls back to manual instead of failing.
        QCOMPARE(WeighingModeFromText(QStringLiteral("别的")), WeighingMode::Manual);
    }

    void aSetupIsSavedWholeOrNotAtAll()
    {
        TestDatabase db;
        db::Connection& c = ProgramConnection();
        db.exec("insert into aa_unit(unitid,name,namecode)values(1,'一号磅','YHB')");
        // the second station is unknown: nothing of the setup is written
        QVERIFY(!SaveWeighingSetup(c,
            {{QStringLiteral("一号磅"), WeighingMode::TwoPass}, {QStringLiteral("无此站"), WeighingMode::OnePass}},
            WeighingSettings{6, 7, 8})
                     .isEmpty());
        // This station is valid and stands before the unknown one in the list, yet its mode must
        // not have changed.
        QCOMPARE(StationWeighingMode(c, QStringLiteral("一号磅")), WeighingMode::Manual);
        // Still the default and not the 6 of the refused setup; the log must be empty as well.
        QCOMPARE(LoadWeighingSettings(c).openWeighingHours, 24);
        QCOMPARE(db.count("xt_log"), 0);
        // Without settings only the modes are saved. No settings row appears, so the defaults stay
        // in force.
        QCOMPARE(SaveWeighingSetup(c, {{QStringLiteral("一号磅"), WeighingMode::TwoPass}}, std::nullopt), QString());
        QCOMPARE(StationWeighingMode(c, QStringLiteral("一号磅")), WeighingMode::TwoPass);
        QCOMPARE(db.count("xt_accountset", "cfgkey='openweighinghours'"), 0);
    }

    void settingsKeepTheirDefaultsUntilSaved()
    {
        TestDatabase db;
        db::Connection& c = ProgramConnection();
        // Read before anything is saved: a missing row gives the default, not zero.
        const WeighingSettings defaults = LoadWeighingSettings(c);
        QCOMPARE(defaults.openWeighingHours, 24);
        QCOMPARE(defaults.tareValidDays, 30);
        QCOMPARE(defaults.tareDeviationPercent, 5.0);
        // Counted before the first save, to show at the end that the saved settings add no rows
        // with typeflag 0.
        const int shown = db.count("xt_accountset", "typeflag=0");
        WeighingSettings s{12, 7, 2.5};
        QCOMPARE(SaveWeighingSettings(c, s), QString());
        // Only one value changes, so the second save also has to leave the other two as they were.
        s.openWeighingHours = 6;
        QCOMPARE(SaveWeighingSettings(c, s), QString()); // the rows are updated, not added again
        const WeighingSettings read = LoadWeighingSettings(c);
        QCOMPARE(read.openWeighingHours, 6);
        QCOMPARE(read.tareValidDays, 7);
        QCOMPARE(read.tareDeviationPercent, 2.5);
        // One row after two saves: the key is looked up and its value replaced.
        QCOMPARE(db.count("xt_accountset", "cfgkey='openweighinghours'"), 1);
        QCOMPARE(db.count("xt_accountset", "typeflag=0"), shown); // 系统设置 shows what it showed
    }
};

// Gives the test program its main function without a GUI. The include after it brings in the moc
// code for the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestWeighingStore)
#include "test_weighing_store.moc"
