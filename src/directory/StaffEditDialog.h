#pragma once

#include "store/StaffStore.h"

#include <QDialog>

class ListBinding;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "员工资料": the form for one operator, opened by the staff directory on
// its list. StaffEditMode false: the form takes a new operator; true: it
// shows the current row (the directory's selected row) and saves changes
// to it. The dialog keeps the directory's rows up to date itself: a saved
// change is written into the current row, a new operator is added at the
// end and selected. The record buttons walk the list (from a new entry
// opened without a selected row, "前一记录" goes to the first row and
// "后一记录" to the last), and closing or moving with unsaved changes asks
// "当前数据已更改，是否保存？".
class StaffEditDialog : public QDialog {
    Q_OBJECT
public:
    StaffEditDialog(ListBinding* list, QWidget* parent = nullptr);

    QLineEdit* codeEdit = nullptr; // 编号
    QLineEdit* nameEdit = nullptr; // 姓名
    QLineEdit* mnemonicEdit = nullptr; // 助记码
    QComboBox* typeBox = nullptr; // 类型
    QCheckBox* loginAllowedCheck = nullptr; // 登陆标志
    QToolButton* previousButton = nullptr; // 前一记录(&B)
    QToolButton* nextButton = nullptr; // 后一记录(&N)
    QPushButton* saveNewButton = nullptr; // 保存新增(&S)
    QPushButton* saveExitButton = nullptr; // 保存退出(&A)
    QPushButton* cancelButton = nullptr; // 取消退出(&C)

    bool StaffEditMode = false;
    int StaffKey = 0;
    bool StaffDiscard = false;

    // The list row the dialog works on (0-based), -1 when there is none.
    int currentRow() const { return currentRow_; }

    // Saves in new mode (false) or change mode (true); true on success.
    bool Save(bool editMode);
    // The ask-before-leaving check: true when the caller may go on.
    bool MayLeave();
    // The record buttons: -1 the previous row, +1 the next.
    void MoveRecord(int step);
    bool Changed() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void reject() override; // Esc and the close box: asks before losing changes

private:
    enum class Load { NewEntry, ShowRow, Refresh };
    void loadDialog(Load mode);
    StaffValues fields() const;
    StaffValues rowValues(int row) const;
    void writeRow(int row, const StaffValues& values, int staffId);
    void fillSpellCode(); // an empty code from the name: on leaving either box and on saving
    void focusField(QLineEdit* field);

    ListBinding* list_;
    int currentRow_ = -1;
    StaffValues loaded_;
    bool shown_ = false;
};
