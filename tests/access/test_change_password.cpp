// The password change window on a prepared database.
#include "core/ShareDM.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/SqlLiteral.h"
#include "support/TestDatabase.h"

#include "access/ChangePasswordDialog.h"
#include "core/LoggedOperator.h"
#include "store/LoginRoutines.h"
#include "store/PasswordHash.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <memory>

namespace {
const QString Admin = QStringLiteral("系统管理员");
QString q(const QString& text) { return QLatin1Char('\'') + QuoteSql(text) + QLatin1Char('\''); }
} // namespace

class TestChangePassword : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScriptedMessageBoxes> boxes;

    void setPassword(const QString& name, const QString& password)
    {
        db->exec(QStringLiteral("update aa_staff set loginpwd=") + q(HashPassword(password))
            + QStringLiteral(" where name=") + q(name));
    }
    bool loginWorks(const QString& name, const QString& password)
    {
        return CheckLogin(ProgramConnection(), name, password).has_value();
    }
    bool isNull(int staffid)
    {
        return db->count(QStringLiteral("aa_staff"),
                   QStringLiteral("staffid=") + QString::number(staffid) + QStringLiteral(" and loginpwd is null"))
            == 1;
    }
    void save(ChangePasswordDialog& dialog, const QString& old, const QString& next, const QString& again)
    {
        dialog.oldPasswordEdit->setText(old);
        dialog.newPasswordEdit->setText(next);
        dialog.repeatPasswordEdit->setText(again);
        QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
    }

private slots:
    void init()
    {
        boxes = std::make_unique<ScriptedMessageBoxes>();
        db = std::make_unique<TestDatabase>();
        loggedOperator().name = Admin;
    }
    void cleanup()
    {
        db.reset();
        boxes.reset();
    }

    void window()
    {
        ChangePasswordDialog dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("更改登陆密码"));
        QCOMPARE(dialog.size(), QSize(347, 243));
        QCOMPARE(dialog.operatorBox->currentText(), Admin);
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.oldPasswordEdit));
        for (QLineEdit* edit : {dialog.oldPasswordEdit, dialog.newPasswordEdit, dialog.repeatPasswordEdit}) {
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), int('*'));
        }
    }

    void shownAgainKeepsTheFocusWhereTheOperatorWas()
    {
        ChangePasswordDialog dialog;
        dialog.show();
        dialog.oldPasswordEdit->setText(QStringLiteral("old"));
        dialog.repeatPasswordEdit->setFocus();
        QShowEvent again; // back from a minimise
        QCoreApplication::sendEvent(&dialog, &again);
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.repeatPasswordEdit));
        QCOMPARE(dialog.oldPasswordEdit->text(), QStringLiteral("old"));
    }

    void repetitionDiffers()
    {
        ChangePasswordDialog dialog;
        dialog.show();
        save(dialog, QString(), QStringLiteral("abcd"), QStringLiteral("abce"));
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("两次新密码不一致，请重新输入！")});
        QVERIFY(dialog.isVisible());
        QVERIFY(isNull(1));
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.newPasswordEdit));
    }

    void length_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("50") << 50 << true;
        QTest::newRow("51") << 51 << false;
    }
    void length()
    {
        QFETCH(int, length);
        QFETCH(bool, accepted);
        const QString password(length, QLatin1Char('k'));
        ChangePasswordDialog dialog;
        dialog.show();
        save(dialog, QString(), password, password);
        QCOMPARE(boxes->texts(),
            QStringList{accepted ? QStringLiteral("修改密码成功！") : QStringLiteral("新密码内容太长，请重新输入！")});
        QCOMPARE(dialog.isVisible(), !accepted);
        // refused: the operator still has no password at all
        QCOMPARE(isNull(1), !accepted);
        if (accepted) {
            QVERIFY(loginWorks(Admin, password));
            QVERIFY(!loginWorks(Admin, password.chopped(1)));
        }
    }

    void oldPassword_data()
    {
        QTest::addColumn<bool>("hasPassword");
        QTest::addColumn<QString>("old");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none set, any old") << false << QStringLiteral("anything") << true;
        QTest::newRow("right old") << true << QStringLiteral("old1") << true;
        QTest::newRow("wrong old") << true << QStringLiteral("old2") << false;
    }
    void oldPassword()
    {
        QFETCH(bool, hasPassword);
        QFETCH(QString, old);
        QFETCH(bool, accepted);
        if (hasPassword)
            setPassword(Admin, QStringLiteral("old1"));
        ChangePasswordDialog dialog;
        dialog.show();
        save(dialog, old, QStringLiteral("new1"), QStringLiteral("new1"));
        QCOMPARE(
            boxes->texts(), QStringList{accepted ? QStringLiteral("修改密码成功！") : QStringLiteral("旧密码错误！")});
        QCOMPARE(loginWorks(Admin, QStringLiteral("new1")), accepted);
        if (!accepted) {
            QVERIFY(loginWorks(Admin, QStringLiteral("old1")));
            QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.oldPasswordEdit));
        }
    }

    void resetToEmpty()
    {
        setPassword(Admin, QStringLiteral("old1"));
        ChangePasswordDialog dialog;
        dialog.show();
        boxes->setNextAnswer(MessageButton::No);
        QTest::mouseClick(dialog.clearPasswordButton, Qt::LeftButton);
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("是否确定重置登陆密码为空？")});
        QVERIFY(loginWorks(Admin, QStringLiteral("old1")));

        boxes->clear();
        boxes->setNextAnswer(MessageButton::Yes);
        QTest::mouseClick(dialog.clearPasswordButton, Qt::LeftButton);
        QCOMPARE(boxes->texts(),
            (QStringList{QStringLiteral("是否确定重置登陆密码为空？"), QStringLiteral("重置密码成功！")}));
        QVERIFY(dialog.isVisible());
        // only the empty password works now
        QVERIFY(loginWorks(Admin, QString()));
        QVERIFY(!loginWorks(Admin, QStringLiteral("old1")));
        QVERIFY(!loginWorks(Admin, QStringLiteral("x")));
    }

    // A failed write says why on a second line; the password stays.
    void failureShowsItsReason()
    {
        setPassword(Admin, QStringLiteral("old1"));
        db->refuseWrites("update", "aa_staff");
        ChangePasswordDialog dialog;
        dialog.show();
        save(dialog, QStringLiteral("old1"), QStringLiteral("new1"), QStringLiteral("new1"));
        boxes->setNextAnswer(MessageButton::Yes);
        QTest::mouseClick(dialog.clearPasswordButton, Qt::LeftButton);
        QCOMPARE(boxes->texts(),
            (QStringList{QStringLiteral("修改密码失败！\n数据库错误：forced"),
                QStringLiteral("是否确定重置登陆密码为空？"), QStringLiteral("重置密码失败！\n数据库错误：forced")}));
        QVERIFY(loginWorks(Admin, QStringLiteral("old1")));
    }

    void bothNewBoxesEmptyIsLikeTheReset()
    {
        setPassword(Admin, QStringLiteral("old1"));
        ChangePasswordDialog dialog;
        dialog.show();
        save(dialog, QStringLiteral("old1"), QString(), QString());
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("修改密码成功！")});
        QVERIFY(loginWorks(Admin, QString()));
        QVERIFY(!loginWorks(Admin, QStringLiteral("old1")));
    }

    void nameWithQuoteChangesOnlyItsOwnRows()
    {
        db->exec(QStringLiteral("insert into aa_staff(staffid,name,type,loginflag)values(2,'O''Brien','录入人',true)"));
        db->exec(QStringLiteral("insert into aa_staff(staffid,name,type,loginflag)values(3,'O','录入人',true)"));
        db->exec(QStringLiteral("insert into aa_staff(staffid,name,type,loginflag)values(4,'Brien','录入人',true)"));
        loggedOperator().name = QStringLiteral("O'Brien");
        ChangePasswordDialog dialog;
        dialog.show();
        save(dialog, QString(), QStringLiteral("pw"), QStringLiteral("pw"));
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("修改密码成功！")});
        QVERIFY(loginWorks(QStringLiteral("O'Brien"), QStringLiteral("pw")));
        QVERIFY(!loginWorks(QStringLiteral("O'Brien"), QStringLiteral("other")));
        QVERIFY(isNull(1));
        QVERIFY(isNull(3));
        QVERIFY(isNull(4));
    }

    void enterMovesTheFocusOnly()
    {
        ChangePasswordDialog dialog;
        dialog.show();
        // the name is shown, not chosen: the chain starts at the old password
        QVERIFY(!dialog.operatorBox->isEnabled());
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.oldPasswordEdit));
        const QList<QWidget*> chain{dialog.newPasswordEdit, dialog.repeatPasswordEdit, dialog.saveButton};
        for (QWidget* next : chain) {
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            QCOMPARE(dialog.focusWidget(), next);
        }
        QVERIFY(boxes->texts().isEmpty());
        QVERIFY(isNull(1));
    }

    void escapeCloses()
    {
        ChangePasswordDialog dialog;
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestChangePassword)
#include "test_change_password.moc"
