// Qt's own texts speak Chinese whatever the machine's language.
#include "ui/ChineseUi.h"

#include "core/FileDialogs.h"
#include "ui/WidgetSeams.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

// Qt Test runs initTestCase first, so the tests below build their widgets in an application
// already switched to Chinese and read back the texts Qt itself supplies.
class TestChineseUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // as on a machine set to the C locale
        QLocale::setDefault(QLocale::c());
        // A failure here stops the run before the other tests, which depend on this one call.
        QVERIFY(ui::InstallChineseUi(*qApp));
    }

    void textBoxMenuIsChinese()
    {
        QLineEdit edit;
        edit.setText(QStringLiteral("abc"));
        // The caller owns the menu this returns, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        // Looks for a part of the joined texts, because an entry may also carry a mnemonic and a
        // shortcut.
        QVERIFY2(texts.join('|').contains(QStringLiteral("复制")), qPrintable(texts.join('|')));
        QVERIFY2(!texts.join('|').contains(QStringLiteral("Copy")), qPrintable(texts.join('|')));
    }

    void calendarNamesAreChinese()
    {
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().language(), QLocale::Chinese);
        // Months and days both count from 1, and day 1 is Monday.
        QCOMPARE(calendar.locale().monthName(12), QStringLiteral("十二月"));
        QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    }

    void childWindowMenuIsChinese()
    {
        QMdiArea area;
        QMdiSubWindow* window = area.addSubWindow(new QWidget);
        QStringList texts;
        for (QAction* a : window->systemMenu()->actions())
            if (!a->isSeparator())
                texts << a->text();
        QVERIFY2(texts.join('|').contains(QStringLiteral("最小化")), qPrintable(texts.join('|')));
    }

    // The file dialog's list names types and dates in Chinese too (Qt's
    // file model writes "Folder" and the system locale's dates).
    void fileDialogColumnsAreChinese()
    {
        ui::InstallWidgetSeams();
        QTemporaryDir dir;
        // Gives the dialog's list one row whose type and date can be read.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("子目录")));
        QStringList captions;
        QString type;
        QString date;
        int tries = 0;
        // openFile blocks in the dialog's modal loop, so this runs from a timer inside it, reads
        // the list and closes the dialog.
        std::function<void()> look = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QTreeView* tree = dialog ? dialog->findChild<QTreeView*>() : nullptr;
            // Qt's file model fills in the background, so the row may come some tries after the
            // dialog.
            if (tree && tree->model()->rowCount(tree->rootIndex()) > 0) {
                QAbstractItemModel* m = tree->model();
                for (int c = 0; c < 4; ++c)
                    captions << m->headerData(c, Qt::Horizontal).toString();
                type = m->index(0, 2, tree->rootIndex()).data().toString();
                date = m->index(0, 3, tree->rootIndex()).data().toString();
                dialog->reject();
            } else if (++tries < 400) {
                // 399 repeats of 25 ms give up after about ten seconds; the dialog is then
                // rejected and the empty captions fail the comparison.
                QTimer::singleShot(25, look);
            } else if (dialog) {
                dialog->reject();
            }
        };
        // Armed before openFile, which returns once the dialog is closed.
        QTimer::singleShot(0, look);
        fileDialogs().openFile(nullptr, FileRequest{QStringLiteral("打开"), dir.path() + QLatin1Char('/'), {}});

        QCOMPARE(captions, (QStringList{"名称", "大小", "类型", "修改日期"}));
        QCOMPARE(type, QStringLiteral("文件夹"));
        // The first ten characters are the date; a time after it is ignored.
        QCOMPARE(date.left(10), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))); // made just now
    }

    void theProgramHasItsOwnIcon()
    {
        const QIcon icon = ui::ProgramIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    }
};

QTEST_MAIN(TestChineseUi)
#include "test_chinese_ui.moc"
