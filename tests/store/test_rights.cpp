// Operator rights: who is an administrator, what a refused operator reads.
#include "support/ScriptedMessageBoxes.h"

#include "core/LoggedOperator.h"
#include "store/Rights.h"

#include <QTest>

class TestRights : public QObject {
    Q_OBJECT
private slots:
    void administrator_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << QStringLiteral("管理员") << true;
        QTest::newRow("text before") << QStringLiteral("系统管理员") << true;
        QTest::newRow("text after") << QStringLiteral("管理员（主）") << true;
        QTest::newRow("entry clerk") << QStringLiteral("录入人") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("broken up") << QStringLiteral("管 理员") << false;
        QTest::newRow("part only") << QStringLiteral("管理") << false;
    }
    void administrator()
    {
        QFETCH(QString, type);
        QFETCH(bool, admin);
        ScriptedMessageBoxes boxes;
        loggedOperator().type = type;
        QCOMPARE(IsAdministrator(), admin);
        QCOMPARE(RequireAdministrator(), admin);
        QCOMPARE(RequireAdministrator(RightVariant::Company), admin);
        QCOMPARE(boxes.shown().size(), admin ? 0 : 2);
    }

    void denialMessages()
    {
        ScriptedMessageBoxes boxes;
        loggedOperator().type = QStringLiteral("录入人");
        RequireAdministrator();
        RequireAdministrator(RightVariant::Company);
        QCOMPARE(boxes.shown().size(), 2);
        QCOMPARE(boxes.shown()[0].text,
            QStringLiteral(
                "操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请在基础数据->员工目录->员工资料中增加管理员权限！"));
        QCOMPARE(boxes.shown()[1].text,
            QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工目录->"
                           "员工资料中增加管理员权限！"));
        for (const MessageRequest& r : boxes.shown()) {
            QCOMPARE(r.caption, QStringLiteral("提示"));
            QCOMPARE(r.icon, MessageIcon::Information);
        }
    }
};

QTEST_MAIN(TestRights)
#include "test_rights.moc"
