// "未完成称重" on a prepared database: the open weighings oldest first with
// their age, those older than the setting voided as the list loads (each
// with a log row), one completed by hand into a bill, one voided with its
// reason by an administrator and refused to an entry clerk.
#include "bills/OpenWeighingsWindow.h"
#include "core/ListModel.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "store/WeighingStore.h"
#include "support/NamedChild.h"
#include "support/WindowFixture.h"
#include "ui/ListBinding.h"

#include <QApplication>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

const QDateTime Start(QDate(2027, 1, 4), QTime(9, 0, 0));

void open(const QString& plate, const QString& weight, const QDateTime& at)
{
    OpenWeighing w;
    w.carNumber = plate;
    w.station = QStringLiteral("一号磅");
    w.operatorName = QStringLiteral("张三");
    w.first = {weight, at, QStringLiteral("仪表")};
    w.fields.insert(QStringLiteral("goodsname"), QStringLiteral("煤"));
    QVERIFY(OpenFirstWeighing(ProgramConnection(), w).id > 0);
}

} // namespace

class TestOpenWeighings : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<OpenWeighingsWindow> window_;

    void openWindow(const QString& operatorType)
    {
        loggedOperator().type = operatorType;
        window_ = std::make_unique<OpenWeighingsWindow>();
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QTest::qWaitForWindowActive(window_.get());
    }
    QStringList plates()
    {
        QStringList list;
        for (int r = 0; r < window_->Model->rowCount(); ++r)
            list << window_->Model->text(r, 0);
        return list;
    }
    void selectPlate(const QString& plate) { window_->List->selectRow(int(plates().indexOf(plate))); }
    TestDatabase& db() { return fixture_->db; }

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>(Start, QStringLiteral("李四"), QStringLiteral("管理员"));
        open(QStringLiteral("京A00001"), QStringLiteral("30000"), Start.addSecs(-30 * 3600)); // older than a day
        open(QStringLiteral("京A00002"), QStringLiteral("12000"), Start.addSecs(-5400));
        open(QStringLiteral("京A00003"), QStringLiteral("31000"), Start.addSecs(-1800));
    }

    void cleanup()
    {
        window_.reset();
        fixture_.reset();
    }

    void listsThemOldestFirstAndVoidsTheExpired()
    {
        openWindow(QStringLiteral("管理员"));
        QCOMPARE(plates(), (QStringList{"京A00002", "京A00003"}));
        QCOMPARE(window_->Model->text(0, 1), QStringLiteral("12000"));
        QCOMPARE(window_->Model->text(0, 2), QStringLiteral("2027-01-04 07:30:00"));
        QCOMPARE(window_->Model->text(0, 3), QStringLiteral("一号磅"));
        QCOMPARE(window_->Model->text(0, 4), QStringLiteral("张三"));
        QCOMPARE(window_->Model->text(0, 6).toDouble(), 1.5);
        QCOMPARE(window_->Model->text(1, 6).toDouble(), 0.5);
        QCOMPARE(db().count("ss_openweighing"), 2);
        QCOMPARE(db().count("xt_log", "opcontent like '【过期作废】车号 京A00001%'"), 1);
        // a shorter setting voids more at the next refresh
        QCOMPARE(SaveWeighingSettings(ProgramConnection(), WeighingSettings{1, 30, 5}), QString());
        namedChild<QToolButton>(window_.get(), "refreshButton")->click();
        QCOMPARE(plates(), QStringList{"京A00003"});
        QCOMPARE(db().count("xt_log", "opcontent like '【过期作废】车号 京A00002%超过1小时未完成'"), 1);
    }

    void aVehicleIsCompletedByHand()
    {
        openWindow(QStringLiteral("录入人")); // everyone may complete
        selectPlate(QStringLiteral("京A00002"));
        fixture_->boxes.setNextInput(QStringLiteral("32000"));
        namedChild<QToolButton>(window_.get(), "completeButton")->click();
        QCOMPARE(db().count("ss_sale"), 1);
        const QString code = db().scalar("select billcode from ss_sale");
        QCOMPARE(fixture_->boxes.texts().last(), QStringLiteral("称重完成，单据已保存，磅单编号：%1。").arg(code));
        QCOMPARE(db().scalar("select totalweight from ss_sale"), QStringLiteral("32000"));
        QCOMPARE(db().scalar("select tareweight from ss_sale"), QStringLiteral("12000"));
        QCOMPARE(db().scalar("select netweight from ss_sale"), QStringLiteral("20000"));
        QCOMPARE(db().scalar("select grosstime from ss_sale"), QStringLiteral("2027-01-04 09:00:00"));
        QCOMPARE(db().scalar("select taretime from ss_sale"), QStringLiteral("2027-01-04 07:30:00"));
        QCOMPARE(db().scalar("select goodsname from ss_sale"), QStringLiteral("煤"));
        QCOMPARE(db().scalar("select opname from ss_sale"), QStringLiteral("李四"));
        QCOMPARE(plates(), QStringList{"京A00003"});
        // cancelling the weight changes nothing
        selectPlate(QStringLiteral("京A00003"));
        fixture_->boxes.setNextInput(std::nullopt);
        namedChild<QToolButton>(window_.get(), "completeButton")->click();
        QCOMPARE(db().count("ss_openweighing"), 1);
    }

    void anAdministratorVoidsWithAReason()
    {
        openWindow(QStringLiteral("管理员"));
        selectPlate(QStringLiteral("京A00003"));
        fixture_->boxes.setNextInput(QStringLiteral(" "));
        namedChild<QToolButton>(window_.get(), "VoidOpenWeighing")->click();
        QCOMPARE(fixture_->boxes.texts().last(), QStringLiteral("作废原因不能为空！"));
        QCOMPARE(db().count("ss_openweighing"), 2);
        fixture_->boxes.setNextInput(QStringLiteral("车辆未回磅"));
        namedChild<QToolButton>(window_.get(), "VoidOpenWeighing")->click();
        QCOMPARE(plates(), QStringList{"京A00002"});
        QCOMPARE(
            db().count("xt_log", "opcontent like '【作废称重】车号 京A00003%原因：车辆未回磅' and opname='李四'"), 1);
    }

    void anEntryClerkMayNotVoid()
    {
        openWindow(QStringLiteral("录入人"));
        selectPlate(QStringLiteral("京A00003"));
        namedChild<QToolButton>(window_.get(), "VoidOpenWeighing")->click();
        QVERIFY(fixture_->boxes.texts().last().startsWith(QStringLiteral("操作被阻止！")));
        QCOMPARE(fixture_->boxes.inputPrompts(), QStringList());
        QCOMPARE(db().count("ss_openweighing"), 2);
    }
};

QTEST_MAIN(TestOpenWeighings)
#include "test_open_weighings.moc"
