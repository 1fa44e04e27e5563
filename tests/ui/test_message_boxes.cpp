#include "core/MessageBoxes.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/WidgetSeams.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Clicks the button with the given caption on the next modal box and
// records the captions it offered.
void clickOnNextBox(const QString& caption, QStringList* offered, QString* title)
{
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        *title = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            offered->append(b->text());
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption)
                b->click();
    });
}

} // namespace

class TestMessageBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::InstallWidgetSeams(); }

    void conventions()
    {
        ScriptedMessageBoxes boxes;
        InfoBox(QStringLiteral("保存失败！"));
        boxes.setNextAnswer(MessageButton::No);
        QVERIFY(!AskYesNo(QStringLiteral("是否确定退出？")));
        boxes.setNextAnswer(MessageButton::Yes);
        QVERIFY(AskYesNo(QStringLiteral("是否确定删除？")));
        boxes.setNextAnswer(MessageButton::Cancel);
        QCOMPARE(AskYesNoCancel(QStringLiteral("当前数据已更改，是否保存？")), MessageButton::Cancel);

        const QList<MessageRequest>& shown = boxes.shown();
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(shown[0].icon, MessageIcon::Information);
        QCOMPARE(shown[0].buttons, QList<MessageButton>{MessageButton::Ok});
        QCOMPARE(shown[1].caption, QStringLiteral("询问"));
        QCOMPARE(shown[1].icon, MessageIcon::Question);
        QCOMPARE(shown[1].buttons, (QList<MessageButton>{MessageButton::Yes, MessageButton::No}));
        QCOMPARE(
            shown[3].buttons, (QList<MessageButton>{MessageButton::Yes, MessageButton::No, MessageButton::Cancel}));
        QCOMPARE(boxes.texts().last(), QStringLiteral("当前数据已更改，是否保存？"));
    }

    void inputBox()
    {
        ScriptedMessageBoxes boxes;
        boxes.setNextInput(QStringLiteral(" 12 "));
        boxes.setNextInput(std::nullopt);
        QCOMPARE(InputBox(QStringLiteral("输入值"), QStringLiteral("值：")), std::optional<QString>(" 12 "));
        QCOMPARE(InputBox(QStringLiteral("输入值"), QStringLiteral("值：")), std::nullopt);
        QCOMPARE(boxes.inputPrompts(), (QStringList{"值：", "值："}));
    }

    void realBoxesSpeakChinese()
    {
        QStringList offered;
        QString title;
        clickOnNextBox(QStringLiteral("否(&N)"), &offered, &title);
        QVERIFY(!AskYesNo(QStringLiteral("是否确定退出？")));
        QCOMPARE(title, QStringLiteral("询问"));
        QCOMPARE(offered, (QStringList{"是(&Y)", "否(&N)"}));

        offered.clear();
        clickOnNextBox(QStringLiteral("是(&Y)"), &offered, &title);
        QVERIFY(AskYesNo(QStringLiteral("是否确定退出？")));

        offered.clear();
        clickOnNextBox(QStringLiteral("确定"), &offered, &title);
        InfoBox(QStringLiteral("已保存"));
        QCOMPARE(title, QStringLiteral("提示"));
        QCOMPARE(offered, QStringList{"确定"});
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "test_message_boxes.moc"
