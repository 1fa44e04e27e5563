// Vehicles and their stored tares: when a stored tare may be used for a
// one-pass weighing, how far a new tare lies from it, and the saves with
// their log rows.
#include "core/ShareDM.h"
#include "store/VehicleStore.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {

// Tests the two rules for stored tares, StoredTareRefusal and TareDeviationPercent, from tables of
// values and without a database, then takes one vehicle through saving, finding, changing and
// deleting on a database of its own. The rules get their input as arguments, the present time
// included, so this fixed moment makes an age exact to the second. The last test is one chain:
// each step builds on the rows and the id left by the step before it.
const QDateTime Now(QDate(2027, 1, 4), QTime(12, 0));

// The values follow the order of Vehicle's members, since this is aggregate initialisation. Id 0
// stands for a vehicle not saved yet.
Vehicle vehicle(const QString& tare, const QDateTime& at)
{
    return Vehicle{0, QStringLiteral("京A12345"), tare, at, QStringLiteral("一号磅"), QStringLiteral("煤"),
        QStringLiteral("甲公司"), QStringLiteral("乙运输")};
}

} // namespace

class TestVehicleStore : public QObject {
    Q_OBJECT
private slots:
    void whenAStoredTareMayBeUsed_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<QDateTime>("weighed");
        QTest::addColumn<QString>("refusal"); // a part of it; empty: may be used
        QTest::newRow("fresh") << true << "15000" << Now.addDays(-3) << "";
        // The limit itself still counts as valid: exactly 30 days pass, and one second more, in
        // the next row, is refused.
        QTest::newRow("just within 30 days") << true << "15000" << Now.addDays(-30) << "";
        QTest::newRow("a second too old") << true << "15000" << Now.addDays(-30).addSecs(-1) << "已超过 30 天";
        QTest::newRow("no vehicle") << false << "" << QDateTime() << "不在车辆信息中";
        QTest::newRow("no tare") << true << "" << Now << "没有存皮重";
        // A stored tare has to be a bare number; a unit after it is enough to refuse it.
        QTest::newRow("no number") << true << "15吨" << Now << "不是数字";
        // A missing weighing time is treated as too old, not as fresh.
        QTest::newRow("no date") << true << "15000" << QDateTime() << "已超过 30 天";
    }
    void whenAStoredTareMayBeUsed()
    {
        QFETCH(bool, known);
        QFETCH(QString, tare);
        QFETCH(QDateTime, weighed);
        QFETCH(QString, refusal);
        // An empty optional is how a plate without a vehicle is handed to the rule.
        const std::optional<Vehicle> v = known ? std::optional<Vehicle>(vehicle(tare, weighed)) : std::nullopt;
        const QString said = StoredTareRefusal(v, 30, Now);
        if (refusal.isEmpty())
            QCOMPARE(said, QString());
        else
            QVERIFY2(said.contains(refusal), qPrintable(said));
    }

    void tareDeviation_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<double>("percent"); // -1: none
        QTest::newRow("same") << "15000"
                              << "15000" << 0.0;
        // The difference is taken against the stored tare and without a sign: 750 of 15000 is 5%,
        // and 1500 more in the next row is 10%.
        QTest::newRow("lighter") << "15000"
                                 << "14250" << 5.0;
        QTest::newRow("heavier") << "15000"
                                 << "16500" << 10.0;
        // 0.1 of 4.000 is 2.5%, so weights in tonnes work like weights in kilograms.
        QTest::newRow("decimals") << "4.000"
                                  << "4.1" << 2.5;
        QTest::newRow("no stored tare") << ""
                                        << "15000" << -1.0;
        // A stored zero gives no percentage, as there is nothing to divide by.
        QTest::newRow("stored zero") << "0"
                                     << "15000" << -1.0;
        QTest::newRow("no number") << "15000"
                                   << "abc" << -1.0;
    }
    void tareDeviation()
    {
        QFETCH(QString, stored);
        QFETCH(QString, fresh);
        QFETCH(double, percent);
        const std::optional<double> d = TareDeviationPercent(stored, fresh);
        if (percent < 0)
            QVERIFY(!d);
        else {
            QVERIFY(d);
            // A tolerance is needed because 4.1 has no exact binary form; comparing for equality
            // could fail on the last digits.
            QVERIFY2(qAbs(*d - percent) < 1e-9, qPrintable(QString::number(*d)));
        }
    }

    void savesAreLoggedAndPlatesUnique()
    {
        TestDatabase db;
        db::Connection& c = ProgramConnection();
        int id = 0;
        QCOMPARE(SaveVehicle(c, vehicle("15000", Now), QString(), &id), QString());
        QVERIFY(id > 0);
        // Full-width characters, lower case and a blank must still lead to the stored plate.
        const std::optional<Vehicle> found = FindVehicle(c, QStringLiteral("京ａ １２３４５"));
        QVERIFY(found);
        QCOMPARE(found->id, id);
        QCOMPARE(found->tare, QStringLiteral("15000"));
        QCOMPARE(found->tareTime, Now);
        QCOMPARE(found->owner, QStringLiteral("甲公司"));
        // "无" takes the place of the old tare when there was none.
        QCOMPARE(db.count("xt_log", "opcontent='【存皮重】车号 京A12345：无 → 15000'"), 1);

        // the same plate typed another way is the same vehicle
        Vehicle twin = vehicle("9000", Now);
        twin.carNumber = QStringLiteral("京a-12345");
        // The twin still has id 0, so it is saved as a new vehicle and meets the plate already
        // there.
        QVERIFY(SaveVehicle(c, twin).contains(QStringLiteral("车号重复")));
        QCOMPARE(db.count("aa_vehicle"), 1);

        // a new tare with the confirmed deviation; a change of the goods alone logs nothing
        Vehicle changed = *found;
        // The copy keeps the id found above, so the save changes that vehicle instead of clashing
        // with its own plate.
        changed.tare = QStringLiteral("16500");
        QCOMPARE(SaveVehicle(c, changed, QStringLiteral("相差10.0%，超过5%，已确认")), QString());
        QCOMPARE(
            db.count("xt_log", "opcontent='【存皮重】车号 京A12345：15000 → 16500，相差10.0%，超过5%，已确认'"), 1);
        changed.goods = QStringLiteral("砂");
        // Counted after the tare change was logged, so an equal count below means that the change
        // of goods added no row.
        const int logRows = db.count("xt_log");
        QCOMPARE(SaveVehicle(c, changed), QString());
        QCOMPARE(db.count("xt_log"), logRows);
        QCOMPARE(LoadVehicle(c, id)->goods, QStringLiteral("砂"));

        QCOMPARE(DeleteVehicle(c, id), QString());
        QCOMPARE(db.count("aa_vehicle"), 0);
        // Deleting a vehicle that is no longer there gives a message, not a silent success.
        QVERIFY(!DeleteVehicle(c, id).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVehicleStore)
#include "test_vehicle_store.moc"
