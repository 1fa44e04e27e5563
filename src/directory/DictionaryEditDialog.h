#pragma once

#include "store/DictionaryStore.h"

#include <QDialog>

class ListBinding;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The form for one dictionary entry (caption: the dictionary's label,
// "计量站"), opened by the system dictionary on its list in add or edit mode.
// It keeps the list's rows up to date itself, walks them with the record
// buttons (from a new entry opened without a selected row, "前一记录" goes
// to the first row and "后一记录" to the last) and asks
// "当前数据已更改，是否保存？" before changes are lost.
class DictionaryEditDialog : public QDialog {
    Q_OBJECT
public:
    DictionaryEditDialog(ListBinding* list, const DictionaryDescription& description, QWidget* parent = nullptr);

    QLabel* nameLabel = nullptr; // label + "："
    QLineEdit* nameEdit = nullptr; // name
    QLineEdit* mnemonicEdit = nullptr; // 助记码
    QToolButton* previousButton = nullptr; // 前一记录(&B)
    QToolButton* nextButton = nullptr; // 后一记录(&N)
    QPushButton* saveNewButton = nullptr; // 保存新增(&S)
    QPushButton* saveExitButton = nullptr; // 保存退出(&A)
    QPushButton* cancelButton = nullptr; // 取消退出(&C)

    bool EditMode = false;
    bool Cancelled = false;
    int EntryKey = 0;

    int currentRow() const { return currentRow_; }

    bool Save(bool editMode);
    bool MayLeave();
    void MoveRecord(int step);
    bool Changed() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void reject() override;

private:
    void loadFields(bool fromRow);
    void fillSpellCode(); // an empty code from the name: on leaving either box and on saving
    void focusName();

    ListBinding* list_;
    DictionaryDescription description_;
    int currentRow_ = -1;
    QString loadedName_;
    QString loadedCode_;
    bool shown_ = false;
};
