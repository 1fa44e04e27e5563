#pragma once

#include "store/WeighingStore.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "称重方式" (administrators, by the command table): the weighing mode of
// each measuring station of the dictionary and the settings of weighing
// (hours an open weighing is kept, days a stored tare is valid, the tare
// deviation that asks first). Edits stay in the dialog until "保存(&S)",
// which writes what changed in one transaction, each change with its log
// row.
class WeighingModeDialog : public QDialog {
    Q_OBJECT
public:
    explicit WeighingModeDialog(QWidget* parent = nullptr);

    static QString MenuEntry(); // "N58"

    QTableWidget* stationGrid = nullptr; // 计量站, 称重方式 (a box per row)
    QSpinBox* openHoursBox = nullptr;
    QSpinBox* tareDaysBox = nullptr;
    QDoubleSpinBox* deviationBox = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* exitButton = nullptr;

    // Writes what differs from what was loaded; true when all went in.
    bool Save();

private:
    void load();
    QComboBox* modeBox(int row) const;
    QStringList loadedModes_;
    WeighingSettings loadedSettings_;
};
