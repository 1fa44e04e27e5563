// The staff directory's data work on a prepared database: codes by rule 1,
// duplicate codes and names, the last administrator, clearing a password,
// and failures that leave nothing behind.
#include "core/ShareDM.h"
#include "support/TestDatabase.h"

#include "base/Clock.h"
#include "core/LoggedOperator.h"
#include "core/SqlRoutines.h"
#include "core/Startup.h"
#include "store/LoginRoutines.h"
#include "store/PasswordHash.h"
#include "store/StaffStore.h"

#include <QtTest>
#include <memory>

namespace {

StaffValues staff(
    const QString& code, const QString& name, const QString& type = QStringLiteral("录入人"), bool loginFlag = true)
{
    StaffValues v;
    v.code = code;
    v.name = name;
    v.spellCode = QStringLiteral("X");
    v.type = type;
    v.loginFlag = loginFlag;
    return v;
}

StaffValues administrator()
{
    return staff(QStringLiteral("YG0001"), QStringLiteral("系统管理员"), QStringLiteral("管理员"), true);
}

} // namespace

class TestStaffStore : public QObject {
    Q_OBJECT
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<ScopedClock> scopedClock;
    std::unique_ptr<TestDatabase> db;

    int maxKey() { return db->scalar("select maxkey from xt_tablekey where tablename='aa_staff'").toInt(); }

private slots:
    void init()
    {
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2014, 5, 20), QTime(8, 0, 0)));
        scopedClock = std::make_unique<ScopedClock>(*clock);
        db = std::make_unique<TestDatabase>();
        loggedOperator().name = QStringLiteral("系统管理员");
    }
    void cleanup()
    {
        db.reset();
        scopedClock.reset();
        clock.reset();
        ResetRunState();
    }

    void anEmptyCodeGetsTheNextCodeOfRuleOne()
    {
        const StaffSaveResult first = AddOperator(ProgramConnection(), staff(QString(), QStringLiteral("张三")));
        QVERIFY(first.ok());
        QCOMPARE(first.code, QStringLiteral("YG0002"));
        QCOMPARE(first.staffId, 2);
        const StaffSaveResult second = AddOperator(ProgramConnection(), staff(QString(), QStringLiteral("李四")));
        QCOMPARE(second.code, QStringLiteral("YG0003"));
        QCOMPARE(db->scalar("select tablecode from aa_staff where name='李四'"), QStringLiteral("YG0003"));
        // a typed code is stored as typed; the new operator has no password yet
        QVERIFY(AddOperator(ProgramConnection(), staff(QStringLiteral("A-7"), QStringLiteral("王五"))).ok());
        QCOMPARE(db->count("aa_staff", "tablecode='A-7' and loginpwd is null and loginflag=true"), 1);
    }

    void newOperatorsLogInAtOnce()
    {
        QVERIFY(AddOperator(ProgramConnection(), staff(QStringLiteral("C1"), QStringLiteral("录入员甲"))).ok());
        QVERIFY(LoginOperatorNames(ProgramConnection()).contains(QStringLiteral("录入员甲")));
        const auto op = CheckLogin(ProgramConnection(), QStringLiteral("录入员甲"), QStringLiteral("whatever"));
        QVERIFY(op);
        QCOMPARE(op->type, QStringLiteral("录入人"));
        // one that may not log in is not offered
        QVERIFY(AddOperator(ProgramConnection(),
            staff(QStringLiteral("C2"), QStringLiteral("录入员乙"), QStringLiteral("录入人"), false))
                    .ok());
        QVERIFY(!LoginOperatorNames(ProgramConnection()).contains(QStringLiteral("录入员乙")));
    }

    void duplicatesAreRefusedAndWriteNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("code") << "YG0001"
                              << "新人" << int(StaffSaveError::DuplicateCode);
        QTest::newRow("code, other letter case") << "yg0001"
                                                 << "新人" << int(StaffSaveError::DuplicateCode);
        QTest::newRow("name") << "N9"
                              << "系统管理员" << int(StaffSaveError::DuplicateName);
        QTest::newRow("name with a quote") << "N9"
                                           << "O'Neil" << int(StaffSaveError::DuplicateName);
        QTest::newRow("name, other letter case") << "N9"
                                                 << "o'neil" << int(StaffSaveError::DuplicateName);
    }
    void duplicatesAreRefusedAndWriteNothing()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(int, error);
        QVERIFY(AddOperator(ProgramConnection(), staff(QStringLiteral("Q'1"), QStringLiteral("O'Neil"))).ok());
        const int key = maxKey();
        const StaffSaveResult result = AddOperator(ProgramConnection(), staff(code, name));
        QCOMPARE(int(result.error), error);
        QCOMPARE(db->count("aa_staff"), 2);
        QCOMPARE(maxKey(), key);
    }

    void anEmptyCodeIsADuplicateOfAStoredEmptyCode()
    {
        db->exec("insert into aa_staff(staffid,tablecode,name,type)values(5,'','旧员工','录入人')");
        QCOMPARE(AddOperator(ProgramConnection(), staff(QString(), QStringLiteral("新人"))).error,
            StaffSaveError::DuplicateCode);
    }

    void aQuoteInNameAndCodeIsStoredAndFound()
    {
        const StaffSaveResult added
            = AddOperator(ProgramConnection(), staff(QStringLiteral("B'1"), QStringLiteral("O'Neil")));
        QVERIFY(added.ok());
        QCOMPARE(db->scalar("select name from aa_staff where tablecode='B''1'"), QStringLiteral("O'Neil"));
        StaffValues changed = staff(QStringLiteral("B'1"), QStringLiteral("O'Brien"));
        QVERIFY(ChangeOperator(
            ProgramConnection(), added.staffId, staff(QStringLiteral("B'1"), QStringLiteral("O'Neil")), changed)
                    .ok());
        QCOMPARE(db->scalar("select name from aa_staff where tablecode='B''1'"), QStringLiteral("O'Brien"));
        QCOMPARE(db->count("aa_staff", "name='系统管理员'"), 1); // no other row touched
    }

    void aChangeWritesOnlyWhatDiffers()
    {
        const StaffValues loaded = staff(QStringLiteral("C1"), QStringLiteral("张三"));
        const int key = AddOperator(ProgramConnection(), loaded).staffId;
        // another station changes the type meanwhile; a change of the flag alone leaves it
        db->exec("update aa_staff set type='录入人甲' where staffid=" + QString::number(key));
        StaffValues edited = loaded;
        edited.loginFlag = false;
        QVERIFY(ChangeOperator(ProgramConnection(), key, loaded, edited).ok());
        QCOMPARE(
            db->scalar("select type from aa_staff where staffid=" + QString::number(key)), QStringLiteral("录入人甲"));
        QCOMPARE(db->count("aa_staff", "loginflag=false"), 1);
    }

    void changedCodesAndNamesMustBeFree()
    {
        const StaffValues loaded = staff(QStringLiteral("C1"), QStringLiteral("张三"));
        const int key = AddOperator(ProgramConnection(), loaded).staffId;
        StaffValues edited = loaded;
        edited.code = QStringLiteral("YG0001");
        QCOMPARE(ChangeOperator(ProgramConnection(), key, loaded, edited).error, StaffSaveError::DuplicateCode);
        edited = loaded;
        edited.name = QStringLiteral("系统管理员");
        QCOMPARE(ChangeOperator(ProgramConnection(), key, loaded, edited).error, StaffSaveError::DuplicateName);
        QCOMPARE(db->count("aa_staff", "name='张三' and tablecode='C1'"), 1);
        // the operator's own name in other letters is no duplicate
        const StaffValues latin = staff(QStringLiteral("C2"), QStringLiteral("zhang"));
        const int other = AddOperator(ProgramConnection(), latin).staffId;
        edited = latin;
        edited.name = QStringLiteral("Zhang");
        QVERIFY(ChangeOperator(ProgramConnection(), other, latin, edited).ok());
    }

    void aChangeOfADeletedOperatorFails()
    {
        const StaffValues loaded = staff(QStringLiteral("C1"), QStringLiteral("张三"));
        const int key = AddOperator(ProgramConnection(), loaded).staffId;
        db->exec("delete from aa_staff where staffid=" + QString::number(key));
        StaffValues edited = loaded;
        edited.name = QStringLiteral("张三丰");
        QCOMPARE(ChangeOperator(ProgramConnection(), key, loaded, edited).error, StaffSaveError::Missing);
        QCOMPARE(db->count("aa_staff"), 1);
    }

    void theLastAdministratorWhoMayLogInStays_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("loginFlag");
        QTest::newRow("demoted") << "录入人" << true;
        QTest::newRow("login taken away") << "管理员" << false;
    }
    void theLastAdministratorWhoMayLogInStays()
    {
        QFETCH(QString, type);
        QFETCH(bool, loginFlag);
        StaffValues edited = administrator();
        edited.type = type;
        edited.loginFlag = loginFlag;
        QCOMPARE(
            ChangeOperator(ProgramConnection(), 1, administrator(), edited).error, StaffSaveError::LastAdministrator);
        QCOMPARE(db->count("aa_staff", "staffid=1 and type='管理员' and loginflag=true"), 1);

        // an administrator who may not log in does not count
        const int disabled = AddOperator(ProgramConnection(),
            staff(QStringLiteral("A2"), QStringLiteral("停用管理员"), QStringLiteral("管理员"), false))
                                 .staffId;
        QCOMPARE(
            ChangeOperator(ProgramConnection(), 1, administrator(), edited).error, StaffSaveError::LastAdministrator);
        QCOMPARE(DeleteOperator(ProgramConnection(), disabled), StaffDeleteResult::Deleted);

        // with a second one it goes through, and the second is then the last
        const int second = AddOperator(ProgramConnection(),
            staff(QStringLiteral("A3"), QStringLiteral("副管理员"), QStringLiteral("系统管理员甲"), true))
                               .staffId;
        QVERIFY(ChangeOperator(ProgramConnection(), 1, administrator(), edited).ok());
        QCOMPARE(DeleteOperator(ProgramConnection(), second), StaffDeleteResult::LastAdministrator);
        QCOMPARE(db->count("aa_staff", "staffid=" + QString::number(second)), 1);
    }

    void rowOneIsNeverDeleted()
    {
        QVERIFY(AddOperator(
            ProgramConnection(), staff(QStringLiteral("A2"), QStringLiteral("副管理员"), QStringLiteral("管理员")))
                    .ok());
        QCOMPARE(DeleteOperator(ProgramConnection(), 1), StaffDeleteResult::Protected);
        QCOMPARE(db->count("aa_staff", "staffid=1"), 1);
    }

    void clearingAPasswordLetsTheOperatorInAndIsLogged()
    {
        const int key = AddOperator(ProgramConnection(), staff(QStringLiteral("C1"), QStringLiteral("张三"))).staffId;
        QCOMPARE(
            ChangeOperatorPassword(ProgramConnection(), QStringLiteral("张三"), QString(), QStringLiteral("secret")),
            PasswordChange::Changed);
        QVERIFY(!CheckLogin(ProgramConnection(), QStringLiteral("张三"), QStringLiteral("wrong")));
        QVERIFY(ClearOperatorPassword(ProgramConnection(), key));
        QCOMPARE(db->count("aa_staff", "name='张三' and loginpwd is null"), 1);
        QVERIFY(CheckLogin(ProgramConnection(), QStringLiteral("张三"), QStringLiteral("anything")));
        QCOMPARE(db->count("xt_log",
                     "opname='系统管理员' and opcontent='【清除密码】张三' and billcode='C1' "
                     "and opdate='2014-05-20 08:00:00'"),
            1);
        // the administrator's own password is untouched
        QCOMPARE(db->count("aa_staff", "staffid=1 and loginpwd is null"), 1);
        QVERIFY(!ClearOperatorPassword(ProgramConnection(), 99));
        QCOMPARE(db->count("xt_log"), 1);
    }

    void clearingByNameCountsAndRefusesUnknownNames()
    {
        QString reason;
        QCOMPARE(ClearOperatorPasswordByName(ProgramConnection(), QStringLiteral("没有此人"), &reason), 0);
        QCOMPARE(ClearOperatorPasswordByName(ProgramConnection(), QStringLiteral("系统管理员"), &reason), 1);
        QCOMPARE(db->count("xt_log"), 1);
    }

    void listedOperatorsShowNoHashes()
    {
        QVERIFY(
            ChangeOperatorPassword(ProgramConnection(), QStringLiteral("系统管理员"), QString(), QStringLiteral("pw"))
            == PasswordChange::Changed);
        QVERIFY(AddOperator(
            ProgramConnection(), staff(QStringLiteral("C1"), QStringLiteral("张三"), QStringLiteral("录入人"), false))
                    .ok());
        const QList<OperatorSummary> list = ListOperators(ProgramConnection());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].name, QStringLiteral("张三")); // by code: C1 before YG0001
        QVERIFY(!list[0].loginFlag);
        QVERIFY(!list[0].hasPassword);
        QCOMPARE(list[1].type, QStringLiteral("管理员"));
        QVERIFY(list[1].loginFlag);
        QVERIFY(list[1].hasPassword);
    }

    void aFailedAddLeavesNothingBehind()
    {
        // rule 1 is gone: the code cannot be made, so neither key nor row stays
        db->exec("delete from xt_billconfig where billconfigid=1");
        const int key = maxKey();
        const StaffSaveResult result = AddOperator(ProgramConnection(), staff(QString(), QStringLiteral("张三")));
        QCOMPARE(result.error, StaffSaveError::Failed);
        QVERIFY(!result.reason.isEmpty());
        QVERIFY(StaffSaveMessage(result).startsWith(QStringLiteral("保存失败！")));
        QCOMPARE(db->count("aa_staff"), 1);
        QCOMPARE(maxKey(), key);
    }
};

QTEST_GUILESS_MAIN(TestStaffStore)
#include "test_staff_store.moc"
