#pragma once

#include <QDialog>

class GridDelegate;
class QPushButton;
class QTableWidget;

// The columns of one grid of g_config (GridName): their captions, widths
// (0 or less hides a column) and positions, edited in the grid and written
// together by "保存" after the checks; "恢复默认" puts the starting columns
// back at once. Saved tells the opener to rebuild its columns, also after a
// restore that was followed by "退出".
class GridColumnsDialog : public QDialog {
    Q_OBJECT
public:
    // gridName: the grid of g_config; titlePrefix goes in front of the caption.
    GridColumnsDialog(const QString& gridName, const QString& titlePrefix, QWidget* parent = nullptr);

    QTableWidget* columnGrid = nullptr;
    QPushButton* saveButton = nullptr; // 保存
    QPushButton* restoreDefaultsButton = nullptr; // 恢复默认
    QPushButton* exitButton = nullptr; // 退出

    const QString GridName;
    bool Saved = false;

    void LoadGrid();
    void SaveClick();
    void RestoreClick();

private:
    GridDelegate* delegate_ = nullptr;
};
