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
// and deletes styles (the data work in store/PrintStyleStore).
// "编辑报表" opens the report designer on the selected style's file (through
// PrintBill's design mode) when the file is there. Every change is told to the windows that offer the styles.
class PrintConfigWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrintConfigWindow(QWidget* parent = nullptr);

    QTableView* styleView = nullptr;
    ListModel* styleList = nullptr;
    ListBinding* List = nullptr;
    QPushButton* editReportButton = nullptr; // 编辑报表
    QPushButton* newStyleButton = nullptr; // 新增样式
    QPushButton* changeStyleButton = nullptr; // 修改样式
    QPushButton* importButton = nullptr; // 导入计量单
    QPushButton* exportButton = nullptr; // 导出样式
    QPushButton* restoreSampleButton = nullptr; // 恢复默认样式
    QPushButton* deleteButton = nullptr; // 删除样式
    QPushButton* exitButton = nullptr; // 退出(&C)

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
