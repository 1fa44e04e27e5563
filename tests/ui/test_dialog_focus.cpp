// ReturnFocusAfterDialogs on a small window: a box and a button that opens
// a modal dialog. The windows' own tests show it after their dialogs (the
// staff directory, the dictionary, the bill query).
#include "ui/DialogFocus.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

class TestDialogFocus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::ReturnFocusAfterDialogs(); }

    // The button is pressed with Space while the box or the button has the
    // focus; the dialog closes with Esc. Unless the code that opened it
    // gives the focus to the other box afterwards, the focus is back where
    // it was, in the active window.
    void theFocusGoesBackToTheOpener_data()
    {
        QTest::addColumn<bool>("fromTheButton");
        QTest::addColumn<bool>("codeMovesTheFocus");
        QTest::newRow("the box had the focus") << false << false;
        QTest::newRow("the button had the focus") << true << false;
        QTest::newRow("the code gives the focus to the other box") << true << true;
    }
    void theFocusGoesBackToTheOpener()
    {
        QFETCH(bool, fromTheButton);
        QFETCH(bool, codeMovesTheFocus);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        auto* button = new QPushButton(QStringLiteral("打开"), &window);
        layout->addWidget(box);
        layout->addWidget(other);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, &window, [&] {
            QDialog dialog(&window);
            QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
            dialog.exec();
            if (codeMovesTheFocus)
                other->setFocus();
        });
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* opener = fromTheButton ? static_cast<QWidget*>(button) : box;
        opener->setFocus();
        QTRY_VERIFY(opener->hasFocus());

        QTest::keyClick(button, Qt::Key_Space);
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QTRY_COMPARE(QApplication::focusWidget(), codeMovesTheFocus ? other : opener);
    }
};

QTEST_MAIN(TestDialogFocus)
#include "test_dialog_focus.moc"
