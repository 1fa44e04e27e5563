#pragma once

#include "store/BillListStore.h"

#include <QWidget>

class ListBinding;
class ListModel;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

// "单据查询": the saved bills of a period, narrowed by a search on one field,
// newest first, with the columns an administrator configured. From here
// bills are printed in batches, copied into a new bill, changed, deleted
// and traced in the operation log. A tabbed child window of the main window.
//
// The list is read as it is scrolled; batch commands act on the checked
// bills (all of them, read or not), else on the selected one.
class BillQueryWindow : public QWidget {
    Q_OBJECT
public:
    explicit BillQueryWindow(QWidget* parent = nullptr);

    static QString Caption(); // "单据查询"

    QComboBox* periodBox = nullptr; // 查询范围
    QComboBox* fieldBox = nullptr; // 字段名
    QLineEdit* conditionEdit = nullptr; // 条件
    QToolButton* searchButton = nullptr; // 查询
    QComboBox* BoxPrintStyle = nullptr;
    QToolButton* SpdOperator = nullptr; // 其它操作
    QToolButton* exitButton = nullptr; // 退出
    QPushButton* printButton = nullptr; // 打印
    QPushButton* copyButton = nullptr; // 复制单据
    QPushButton* deleteButton = nullptr; // 删除
    QTableView* billView = nullptr;
    QMenu* billMenu = nullptr;
    QAction* editBillAction = nullptr; // 修改单据
    QAction* billLogAction = nullptr; // 操作日志
    QAction* gridColumnsAction = nullptr; // 表格列配置

    ListModel* Model = nullptr;
    ListBinding* List = nullptr;

    BoundSql QueryCondition;
    QString SelectList;

    void BuildColumns();
    void LoadList();
    void Search();
    void PrintBills();
    void CopyBill();
    void DeleteBills();
    void ChangeBill();
    void ShowLog();
    void ExportList();
    // "表格列配置" (administrators): the grid column dialog; after a change
    // the columns are built again and the list reloaded.
    void ConfigureColumns();
    // Rereads the row's bill and rewrites it in place (no count changes).
    void RefreshRow(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BillPeriod period() const;
    void periodChanged();
    void fieldChanged();
    bool shown_ = false;
};
