#pragma once

#include <QWidget>

class ListBinding;
class ListModel;
class QMenu;
class QTableView;
class QToolButton;

// "车辆信息": the vehicles with their stored tare (its time and station),
// usual goods, owner and carrier, by plate. Everyone sees the list; adding,
// changing and deleting need the right of the window command "EditVehicle".
// A tabbed child window of the main window.
class VehicleWindow : public QWidget {
    Q_OBJECT
public:
    explicit VehicleWindow(QWidget* parent = nullptr);

    static QString Caption(); // "车辆信息"
    static QString MenuEntry(); // "N57"

    QToolButton* addButton = nullptr; // 新增
    QToolButton* changeButton = nullptr; // 修改
    QToolButton* deleteButton = nullptr; // 删除
    QToolButton* exportButton = nullptr; // 导出Excel
    QToolButton* exitButton = nullptr; // 退出
    QTableView* vehicleView = nullptr;
    QMenu* vehicleMenu = nullptr;

    ListModel* Model = nullptr;
    ListBinding* List = nullptr;

    void LoadList();
    void AddVehicle();
    void ChangeVehicle();
    void DeleteVehicleRow();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool shown_ = false;
};
