#pragma once

#include <QWidget>

class ListBinding;
class ListModel;
class QAction;
class QMenu;
class QTableView;
class QToolButton;

// "未完成称重": the first weighings waiting for their second, oldest first
// (plate, first weight, time, station, operator, age). A vehicle without a
// readable plate is completed here by hand; an administrator voids one
// with a reason; those older than the setting are voided as the list
// loads, each with a log row. A tabbed child window of the main window.
class OpenWeighingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit OpenWeighingsWindow(QWidget* parent = nullptr);

    static QString Caption(); // "未完成称重"
    static QString MenuEntry(); // "N56"

    QToolButton* refreshButton = nullptr; // 刷新
    QToolButton* completeButton = nullptr; // 完成称重
    QToolButton* voidButton = nullptr; // 作废
    QToolButton* exportButton = nullptr; // 导出Excel
    QToolButton* exitButton = nullptr; // 退出
    QTableView* weighingView = nullptr;
    QMenu* weighingMenu = nullptr;

    ListModel* Model = nullptr;
    ListBinding* List = nullptr;

    // Voids what is too old, then reads the list again.
    void LoadList();
    // The selected open weighing completed by a second weight asked for.
    void CompleteSelected();
    // The selected open weighing voided with a reason asked for (administrators).
    void VoidSelected();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int selectedId() const;
    bool shown_ = false;
};
