#pragma once

#include "store/DictionaryStore.h"

#include <QDialog>

class ListBinding;
class ListModel;
class QAction;
class QMenu;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// "系统字典": the program's lookup lists as a tree on the left (one node,
// "计量站列表") and the entries of the chosen one on the right, added and
// changed in DictionaryEditDialog and deleted here. Every operator may
// use it. A modal dialog of the main window.
class DictionaryWindow : public QDialog {
    Q_OBJECT
public:
    explicit DictionaryWindow(QWidget* parent = nullptr);

    QToolButton* SpBtAdd = nullptr; // 新增
    QToolButton* SpBtEdit = nullptr; // 修改
    QToolButton* SpBtDelete = nullptr; // 删除
    QToolButton* SpBtClose = nullptr; // 退出
    QTreeWidget* dictionaryTree = nullptr;
    QTableView* entryView = nullptr;
    QMenu* entryMenu = nullptr;
    QAction* DeleteAllItem = nullptr; // 全部删除
    QAction* ExportItem = nullptr; // 导出Excel

    ListModel* Model = nullptr;
    ListBinding* List = nullptr;
    DictionaryDescription Description; // of the chosen node

    void NodeClicked(QTreeWidgetItem* node);
    void LoadList();
    void AddEntry();
    void EditEntry();
    void DeleteEntry();
    void DeleteAll();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openEditor(bool editMode);
    bool shown_ = false;
};
