#pragma once

#include "bills/BillWindows.h"
#include "settings/SettingsWindows.h"
#include "shell/TForm_Main.h"
#include "ui/GridDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <memory>

// The main window as the program shows it, with the bill and settings
// windows registered, made the active window. The caller clears the
// registrations when it is done.
inline std::unique_ptr<TForm_Main> ShowMainWithSettings(const QSize& size = QSize(1100, 700))
{
    ClearRegistrations();
    RegisterBillWindows();
    RegisterSettingsWindows();
    auto main = std::make_unique<TForm_Main>();
    main->resize(size);
    main->show();
    QApplication::setActiveWindow(main.get());
    return main;
}

// Types text into a cell of a grid the way a person does: the cell's
// editor opens, takes the keys and is left with Enter.
inline void typeIntoCell(QAbstractItemView* view, int row, int column, const QString& text)
{
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    view->edit(index);
    auto* delegate = qobject_cast<GridDelegate*>(view->itemDelegate());
    QWidget* editor = delegate ? delegate->openEditor() : nullptr;
    QVERIFY2(editor, "no editor opened");
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

inline void doubleClickCell(QAbstractItemView* view, int row, int column)
{
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}
