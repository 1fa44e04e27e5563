// The watch the window tests answer their dialogs with: it answers what a
// test expects inside the dialog's modal loop, fails the test on a dialog
// nobody expected (and closes it, so the test goes on), and ends with its
// scope.
#include "support/WindowDriver.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A dialog of a type of its own, as the program's dialogs are.
class NamedDialog : public QDialog {
    Q_OBJECT
public:
    NamedDialog()
    {
        auto* layout = new QVBoxLayout(this);
        box = new QLineEdit(this);
        layout->addWidget(box);
    }
    QLineEdit* box;
};

} // namespace

class TestDialogWatch : public QObject {
    Q_OBJECT
private slots:
    void anExpectedDialogIsAnsweredInsideItsModalLoop()
    {
        DialogWatch watch;
        bool focused = false;
        auto ran = watch.whenShown<NamedDialog>([&focused](NamedDialog* d) {
            focused = d->box->hasFocus(); // active, with its focus, as a person finds it
            d->accept();
        });
        NamedDialog dialog;
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(*ran);
        QVERIFY(focused);
        QVERIFY(watch.unexpected().isEmpty());
    }

    void anExpectationIsUsedOnce()
    {
        DialogWatch watch;
        int answered = 0;
        watch.whenShown<NamedDialog>([&answered](NamedDialog* d) {
            ++answered;
            d->accept();
        });
        NamedDialog first;
        QCOMPARE(first.exec(), int(QDialog::Accepted));
        // the second one is nobody's: refused, closed, named
        QEXPECT_FAIL("", "a dialog nobody expected fails the test", Continue);
        NamedDialog second;
        QCOMPARE(second.exec(), int(QDialog::Rejected));
        QCOMPARE(answered, 1);
        QCOMPARE(watch.unexpected(), QStringList{QStringLiteral("NamedDialog")});
    }

    void aWindowThatIsNoDialogIsLeftAlone()
    {
        DialogWatch watch;
        QWidget plain;
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QCoreApplication::processEvents();
        QVERIFY(plain.isVisible());
        QVERIFY(watch.unexpected().isEmpty());
    }

    void theWatchEndsWithItsScope()
    {
        auto ran = std::make_shared<bool>(false);
        {
            DialogWatch watch;
            ran = watch.whenShown<NamedDialog>([](NamedDialog* d) { d->accept(); });
        }
        NamedDialog dialog;
        dialog.show(); // not modal: nothing else would close it
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
        QVERIFY(!*ran);
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(TestDialogWatch)
#include "test_dialog_watch.moc"
