#pragma once

// One table of the ways a person moves the selection of a list (a mouse
// click on a row that is not current, a click on another row's check box,
// the arrow keys, Ctrl+End, Ctrl+Home), run on every list window: each case
// starts on a row selected in code and names the row it ends on. The
// window's test then checks what its next command acts on.

#include "core/ListModel.h"
#include "ui/ListBinding.h"

#include <QLabel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QtTest>

enum class SelectionMove { Click, CheckBoxClick, Down, Up, CtrlEnd, CtrlHome };

struct SelectionChange {
    SelectionMove move = SelectionMove::Click;
    int from = 0; // the row selected first; -1 is the last row
    int clicked = 0; // the row clicked (clicks only)
    int expected = 0; // the row selected after the move; -1 is the last row
};
Q_DECLARE_METATYPE(SelectionChange)

// The table as the rows of a _data function (column "change"). The list
// needs at least three rows, so that no case ends where it started. A click
// on a check box toggles it and leaves the selection where it was, as in
// the list control of the desktop: the commands on one record keep acting
// on the selected row, the batch commands on the checked ones. In a list
// without check boxes that place is the row's first cell, and the click
// selects the row.
inline void addSelectionChanges()
{
    QTest::addColumn<SelectionChange>("change");
    using M = SelectionMove;
    QTest::newRow("click on a row below") << SelectionChange{M::Click, 0, 2, 2};
    QTest::newRow("click on a row above") << SelectionChange{M::Click, 2, 0, 0};
    QTest::newRow("click on another row's check box") << SelectionChange{M::CheckBoxClick, 0, 1, 1};
    QTest::newRow("down arrow") << SelectionChange{M::Down, 0, 0, 1};
    QTest::newRow("up arrow") << SelectionChange{M::Up, 2, 0, 1};
    QTest::newRow("Ctrl+End") << SelectionChange{M::CtrlEnd, 0, 0, -1};
    QTest::newRow("Ctrl+Home") << SelectionChange{M::CtrlHome, -1, 0, 0};
}

// Where a click on the check box of the row lands: the left of its first
// cell, where a list without check boxes has the row's text.
inline QPoint checkBoxPoint(QTableView* view, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(view->model()->index(row, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
}

// Puts the list on the case's first row in code, then moves the selection
// as a person does, and checks that the binding follows: the row selected,
// "当前行：" and CurrentRow, CurrentKey (the row's keyField; 0 for a list
// without one), the check box clicked. *row is the row the list ends on,
// *checked the row whose check box the case checked (-1 for none).
inline void changeSelection(
    ListBinding* list, const QString& keyField, const SelectionChange& change, int* row, int* checked = nullptr)
{
    QTableView* view = list->view();
    ListModel* model = list->model();
    auto resolve = [model](int r) { return r < 0 ? model->rowCount() - 1 : r; };
    QVERIFY2(model->rowCount() >= 3, "the list needs three rows");
    QCOMPARE(list->CheckedCount(), 0);
    const int from = resolve(change.from);
    // the view's own selection, as code elsewhere sets it
    view->selectionModel()->setCurrentIndex(
        model->index(from, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(list->CurrentRow, from + 1);
    const bool checkBox
        = change.move == SelectionMove::CheckBoxClick && (model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    switch (change.move) {
    case SelectionMove::Click:
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
            view->visualRect(model->index(change.clicked, model->columnCount() > 1 ? 1 : 0)).center());
        break;
    case SelectionMove::CheckBoxClick:
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, checkBoxPoint(view, change.clicked));
        break;
    case SelectionMove::Down:
        QTest::keyClick(view, Qt::Key_Down);
        break;
    case SelectionMove::Up:
        QTest::keyClick(view, Qt::Key_Up);
        break;
    case SelectionMove::CtrlEnd:
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        break;
    case SelectionMove::CtrlHome:
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        break;
    }
    *row = checkBox ? from : resolve(change.expected);
    QVERIFY(checkBox || *row != from);
    QCOMPARE(list->selectedRow(), *row);
    QCOMPARE(list->CurrentRow, *row + 1);
    QCOMPARE(list->CurrentKey, keyField.isEmpty() ? 0 : model->hidden(*row, keyField).toInt());
    if (auto* panel = view->parentWidget()->findChild<QLabel*>(QStringLiteral("PanelCurrent")))
        QCOMPARE(panel->text(), QStringLiteral("当前行：%1").arg(*row + 1));
    QCOMPARE(list->CheckedCount(), checkBox ? 1 : 0);
    if (checkBox)
        QVERIFY(model->isChecked(change.clicked));
    if (checked)
        *checked = checkBox ? change.clicked : -1;
}
