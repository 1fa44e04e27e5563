#pragma once

#include <QWidget>

class ListBinding;
class ListModel;
class QAction;
class QMenu;
class QTableView;
class QToolButton;

// "员工目录": every operator by code. Everyone may open it and refresh it;
// adding, changing, deleting, exporting and clearing a password are for
// administrators. The operator with staffid 1 is never deleted, and the
// last administrator who may log in is neither deleted nor demoted
// (store/StaffStore). A tabbed child window of the main window.
class StaffDirectoryWindow : public QWidget {
    Q_OBJECT
public:
    explicit StaffDirectoryWindow(QWidget* parent = nullptr);

    static QString Caption(); // "员工目录"

    QToolButton* SpBtAdd = nullptr; // 新增
    QToolButton* SpBtEdit = nullptr; // 修改
    QToolButton* SpBtDelete = nullptr; // 删除
    QToolButton* SpBtClose = nullptr; // 退出
    QTableView* staffView = nullptr;
    QMenu* staffMenu = nullptr;
    QAction* DeleteAllItem = nullptr; // 全部删除: never shown
    QAction* ExportItem = nullptr; // 导出Excel
    QAction* ClearPasswordItem = nullptr; // 清除密码

    ListModel* Model = nullptr;
    ListBinding* List = nullptr;

    void LoadList();
    void AddStaff();
    void EditStaff();
    void DeleteStaff();
    void ExportList();
    void ClearPassword();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openEditor(bool editMode);
    bool shown_ = false;
};
