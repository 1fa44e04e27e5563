// The company dialog on a prepared database.
#include "core/ShareDM.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"

#include "basedata/CompanyInfoDialog.h"
#include "core/MainWindowState.h"
#include "store/CompanyInfo.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestCompany : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScriptedMessageBoxes> boxes;

private slots:
    void init()
    {
        boxes = std::make_unique<ScriptedMessageBoxes>();
        db = std::make_unique<TestDatabase>();
        mainWindowState().shown = false;
    }
    void cleanup()
    {
        db.reset();
        boxes.reset();
    }

    void showsTheNewestRow()
    {
        db->exec(QStringLiteral("insert into xt_userinfo(username,linkman,phone,fax,zip,adr,remark)values("
                                "'甲公司','张三','0571-1','0571-2','310000','杭州','简介')"));
        CompanyInfoDialog dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("公司信息"));
        QCOMPARE(dialog.size(), QSize(553, 318));
        QCOMPARE(dialog.companyNameEdit->text(), QStringLiteral("甲公司"));
        QCOMPARE(dialog.contactEdit->text(), QStringLiteral("张三"));
        QCOMPARE(dialog.telephoneEdit->text(), QStringLiteral("0571-1"));
        QCOMPARE(dialog.faxEdit->text(), QStringLiteral("0571-2"));
        QCOMPARE(dialog.postcodeEdit->text(), QStringLiteral("310000"));
        QCOMPARE(dialog.addressEdit->text(), QStringLiteral("杭州"));
        QCOMPARE(dialog.profileEdit->toPlainText(), QStringLiteral("简介"));
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.companyNameEdit));
        QCOMPARE(dialog.companyNameEdit->maxLength(), 200);
        QCOMPARE(dialog.postcodeEdit->maxLength(), 10);
    }

    void shownAgainKeepsWhatWasTyped()
    {
        CompanyInfoDialog dialog;
        dialog.show();
        dialog.companyNameEdit->setText(QStringLiteral("正在输入的公司"));
        dialog.profileEdit->setPlainText(QStringLiteral("未保存"));
        // what the window system sends when the dialog comes back from a
        // minimise or "show desktop"
        QShowEvent again;
        QCoreApplication::sendEvent(&dialog, &again);
        QCOMPARE(dialog.companyNameEdit->text(), QStringLiteral("正在输入的公司"));
        QCOMPARE(dialog.profileEdit->toPlainText(), QStringLiteral("未保存"));
        // closed and opened again: the stored details, afresh
        dialog.reject();
        dialog.show();
        QCOMPARE(dialog.companyNameEdit->text(), QStringLiteral("Kelvo计量单打印软件用户"));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QStringLiteral("公司名称不能为空，请重新输入！");
        QTest::newRow("placeholder") << QStringLiteral("Kelvo 用户")
                                     << QStringLiteral("请正确填写您的公司或个人信息！");
        QTest::newRow("inside") << QStringLiteral("我的Kelvo站") << QStringLiteral("请正确填写您的公司或个人信息！");
    }
    void refusedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        CompanyInfoDialog dialog;
        dialog.show();
        dialog.companyNameEdit->setText(name);
        QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
        QCOMPARE(boxes->texts(), QStringList{message});
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.Saved);
        QCOMPARE(NewestCompanyName(ProgramConnection()), QStringLiteral("Kelvo计量单打印软件用户"));
    }

    void menuModeSavesTheNewestRow()
    {
        db->exec(QStringLiteral("insert into xt_userinfo(username)values('第二行')"));
        CompanyInfoDialog dialog;
        dialog.show();
        dialog.companyNameEdit->setText(QStringLiteral("   "));
        dialog.contactEdit->setText(QStringLiteral("O'Neil"));
        dialog.profileEdit->setPlainText(QStringLiteral("一行\n二行"));
        QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存成功！")});
        QVERIFY(dialog.Saved);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(db->count(QStringLiteral("xt_userinfo")), 2);
        QCOMPARE(db->scalar(QStringLiteral("select username from xt_userinfo order by userinfoid desc")),
            QStringLiteral("   "));
        QCOMPARE(db->scalar(QStringLiteral("select linkman from xt_userinfo order by userinfoid desc")),
            QStringLiteral("O'Neil"));
        QCOMPARE(db->scalar(QStringLiteral("select remark from xt_userinfo order by userinfoid desc")),
            QStringLiteral("一行\n二行"));
        // the older row is untouched
        QCOMPARE(db->scalar(QStringLiteral("select username from xt_userinfo order by userinfoid asc")),
            QStringLiteral("Kelvo计量单打印软件用户"));
    }

    // A failed save says why on a second line and keeps the dialog open.
    void failedSaveShowsItsReason()
    {
        db->refuseWrites("insert", "xt_userinfo");
        db->refuseWrites("update", "xt_userinfo");
        CompanyInfoDialog dialog;
        dialog.show();
        dialog.companyNameEdit->setText(QStringLiteral("某公司"));
        QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存失败！\n数据库错误：forced")});
        QVERIFY(!dialog.Saved);
        QVERIFY(dialog.isVisible());
        QCOMPARE(db->count(QStringLiteral("xt_userinfo"), QStringLiteral("username='某公司'")), 0);
    }

    void emptyTableGetsItsFirstRow()
    {
        db->exec(QStringLiteral("delete from xt_userinfo"));
        CompanyInfoDialog dialog;
        dialog.show();
        QCOMPARE(dialog.companyNameEdit->text(), QString());
        dialog.companyNameEdit->setText(QStringLiteral("新公司"));
        QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
        QVERIFY(dialog.Saved);
        QCOMPARE(db->count(QStringLiteral("xt_userinfo")), 1);
        QCOMPARE(NewestCompanyName(ProgramConnection()), QStringLiteral("新公司"));
    }

    void promptMode()
    {
        CompanyInfoDialog dialog;
        dialog.setPromptMode();
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("请填写您的公司或个人信息"));
        QCOMPARE(dialog.exitButton->text(), QStringLiteral("下次再说(&C)"));
        // nothing but a close box (which is "下次再说"): no minimise or
        // maximise box that would hide the prompt
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        dialog.companyNameEdit->setText(QStringLiteral("某某称重站"));
        QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
        QVERIFY(boxes->texts().isEmpty());
        QVERIFY(dialog.Saved);
        QCOMPARE(NewestCompanyName(ProgramConnection()), QStringLiteral("某某称重站"));
    }

    void laterLeavesTheTable()
    {
        CompanyInfoDialog dialog;
        dialog.setPromptMode();
        dialog.show();
        dialog.companyNameEdit->setText(QStringLiteral("某某称重站"));
        QTest::mouseClick(dialog.exitButton, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.Saved);
        QCOMPARE(NewestCompanyName(ProgramConnection()), QStringLiteral("Kelvo计量单打印软件用户"));
    }

    void enterMovesAlong()
    {
        CompanyInfoDialog dialog;
        dialog.show();
        const QList<QWidget*> chain{dialog.contactEdit, dialog.telephoneEdit, dialog.faxEdit, dialog.postcodeEdit,
            dialog.addressEdit, dialog.profileEdit};
        for (QWidget* next : chain) {
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            QCOMPARE(dialog.focusWidget(), next);
        }
        QVERIFY(boxes->texts().isEmpty());
    }

    void promptDue_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("due");
        QTest::newRow("admin, placeholder")
            << QStringLiteral("管理员") << QStringLiteral("Kelvo计量单打印软件用户") << true;
        QTest::newRow("admin, real name") << QStringLiteral("管理员") << QStringLiteral("某某称重站") << false;
        QTest::newRow("admin, empty table") << QStringLiteral("管理员") << QString() << false;
        QTest::newRow("clerk, placeholder")
            << QStringLiteral("录入人") << QStringLiteral("Kelvo计量单打印软件用户") << false;
        QTest::newRow("lower case is another word") << QStringLiteral("管理员") << QStringLiteral("kelvo") << false;
    }
    void promptDue()
    {
        QFETCH(QString, type);
        QFETCH(QString, company);
        QFETCH(bool, due);
        QCOMPARE(CompanyPromptDue(type, company), due);
    }
};

QTEST_MAIN(TestCompany)
#include "test_company.moc"
