#pragma once

#include <QString>
#include <functional>

class QBoxLayout;
class QDialog;
class QPushButton;
class QToolButton;

// The side column the directory's edit dialogs share: the record buttons
// ("前一记录(&B)", "后一记录(&N)": flat, blue) and the three buttons that end
// an entry ("保存新增(&S)", "保存退出(&A)", "取消退出(&C)"), with their names
// as the windows' tests know them.
struct EditDialogButtons {
    QToolButton* previousButton = nullptr; // 前一记录
    QToolButton* nextButton = nullptr; // 后一记录
    QPushButton* saveNewButton = nullptr; // 保存新增
    QPushButton* saveExitButton = nullptr; // 保存退出
    QPushButton* cancelButton = nullptr; // 取消退出
};

// What the buttons do. saveExit's answer says whether the dialog may close.
struct EditDialogActions {
    std::function<void()> saveNew;
    std::function<bool()> saveExit;
    std::function<void()> cancel; // before the dialog is rejected
    std::function<void(int)> moveRecord; // -1: previous, +1: next
};

namespace directory {

// Adds the record buttons to side.
void AddRecordButtons(QDialog* dialog, QBoxLayout* side, EditDialogButtons& buttons);
// Adds the three ending buttons to side and connects all five buttons to
// actions; Enter on a focused button presses it.
void AddEndingButtons(QDialog* dialog, QBoxLayout* side, EditDialogButtons& buttons, const EditDialogActions& actions);

} // namespace directory
