#pragma once

#include <QDialog>

class ListBinding;
class ListModel;
class QTableView;
class QToolButton;

// "操作日志": the operation log rows of one bill, in the order they were
// written. The opener sets LogBillId and LogKind and shows it modally
// (ShowBillLog); it does not refresh itself while open.
class BillLogDialog : public QDialog {
    Q_OBJECT
public:
    explicit BillLogDialog(QWidget* parent = nullptr);

    QToolButton* SpBtAdd = nullptr; // 导出
    QToolButton* SpBtClose = nullptr; // 退出
    QTableView* logView = nullptr;
    ListModel* Model = nullptr;
    ListBinding* List = nullptr;

    int LogBillId = 0;
    int LogKind = 1;

    void LoadLog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};
