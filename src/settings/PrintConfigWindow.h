#pragma once

#include <QDialog>

class ListBinding;
class ListModel;
class QPushButton;
class QTableView;

// "打印配置": the print styles, "默认样式" first, each group in order of
// creation. Adds a style from the sample template or from an imported
// file (tried first: a file the report engine cannot load is refused with
// its reason and nothing is copied; what a loadable file would lose is
// shown once after the import), changes, exports, restores from the sample
// and deletes styles (the data work in printing/PrintStyleStore).
// "编辑报表" opens the report designer on the selected style's file (through
// PrintBill's design mode) when the file is there. Every change is told to the windows that offer the styles.
class PrintConfigWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrintConfigWindow(QWidget* parent = nullptr);

    QTableView* DBGridEh6 = nullptr;
    ListModel* ADOQuery1 = nullptr;
    ListBinding* List = nullptr;
    QPushButton* BitBtn1 = nullptr; // 编辑报表
    QPushButton* BitBtn2 = nullptr; // 新增样式
    QPushButton* BitBtn3 = nullptr; // 修改样式
    QPushButton* BitBtn4 = nullptr; // 导入计量单
    QPushButton* BitBtn5 = nullptr; // 导出样式
    QPushButton* BitBtn6 = nullptr; // 恢复默认样式
    QPushButton* BitBtn7 = nullptr; // 删除样式
    QPushButton* BitBtn8 = nullptr; // 退出(&C)

    // Reads the list again and selects the style recId (the first row when
    // it is not there).
    void LoadList(int recId = 0);

    void EditReport();
    void AddStyle();
    void ChangeStyle();
    void ImportStyle();
    void ExportStyle();
    void RestoreStyle();
    void DeleteStyle();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The selected row (the first when none is), -1 when the list is empty.
    int selectedRow() const;
    QString selected(const QString& field) const;

    bool shown_ = false;
};
