// Qt's own texts speak Chinese whatever the machine's language.
#include "ui/ChineseUi.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest>
#include <memory>

class TestChineseUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // as on a machine set to the C locale
        QLocale::setDefault(QLocale::c());
        QVERIFY(InstallChineseUi(*qApp));
    }

    void textBoxMenuIsChinese()
    {
        QLineEdit edit;
        edit.setText(QStringLiteral("abc"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        QVERIFY2(texts.join('|').contains(QStringLiteral("复制")), qPrintable(texts.join('|')));
        QVERIFY2(!texts.join('|').contains(QStringLiteral("Copy")), qPrintable(texts.join('|')));
    }

    void calendarNamesAreChinese()
    {
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().language(), QLocale::Chinese);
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

    void theProgramHasItsOwnIcon()
    {
        const QIcon icon = ProgramIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    }
};

QTEST_MAIN(TestChineseUi)
#include "test_chinese_ui.moc"
