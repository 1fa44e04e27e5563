#pragma once

#include "bills/BillWindows.h"
#include "settings/SettingsWindows.h"
#include "shell/MainWindow.h"
#include "ui/GridDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

// The main window as the program shows it, with the bill and settings
// windows registered, made the active window. The caller clears the
// registrations when it is done.
inline std::unique_ptr<MainWindow> ShowMainWithSettings(const QSize& size = QSize(1100, 700))
{
    shell::ClearRegistrations();
    bills::RegisterBillWindows();
    settings::RegisterSettingsWindows();
    auto main = std::make_unique<MainWindow>();
    main->resize(size);
    main->show();
    QApplication::setActiveWindow(main.get());
    return main;
}

// Types text key by key, Chinese characters too (the key events of an
// input method's commits).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types text into a cell of a grid the way a person does: the cell's
// editor opens, takes the keys and is left with Enter.
inline void typeIntoCell(QAbstractItemView* view, int row, int column, const QString& text)
{
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    auto* delegate = qobject_cast<GridDelegate*>(view->itemDelegate());
    if (delegate && !delegate->openEditor()) // a grid that edits the current cell has opened it
        view->edit(index);
    QWidget* editor = delegate ? delegate->openEditor() : nullptr;
    QVERIFY2(editor, "no editor opened");
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->lineEdit()->clear();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->clear();
    auto* box = qobject_cast<QComboBox*>(editor);
    typeText(box ? box->lineEdit() : editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // the view takes the text and closes the editor from the event loop
    QTRY_VERIFY(!delegate->openEditor());
}

inline void doubleClickCell(QAbstractItemView* view, int row, int column)
{
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center()); // the press a double-click follows
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}
