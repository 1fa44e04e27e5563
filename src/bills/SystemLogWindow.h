#pragma once

#include "store/BillListStore.h"

#include <QWidget>

class ListBinding;
class ListModel;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

// "系统日志": the rows of the operation log of a period, narrowed by a
// keyword, newest first; the administrator deletes chosen rows and exports
// the list. A tabbed child window of the main window, opened for
// administrators only (the main window's command table says so).
class SystemLogWindow : public QWidget {
    Q_OBJECT
public:
    explicit SystemLogWindow(QWidget* parent = nullptr);

    static QString Caption(); // "系统日志"

    QComboBox* periodBox = nullptr; // 查询范围
    QLineEdit* keywordEdit = nullptr; // 关键词
    QToolButton* searchButton = nullptr; // 查询
    QToolButton* exitButton = nullptr; // 退出
    QTableView* logView = nullptr;
    QMenu* logMenu = nullptr;
    QAction* DeleteItem = nullptr; // 删除

    ListModel* Model = nullptr;
    ListBinding* List = nullptr;

    BoundSql Condition;

    void LoadList();
    void Search();
    void DeleteRows();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void periodChanged();
    bool shown_ = false;
};
