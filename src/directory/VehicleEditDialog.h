#pragma once

#include "store/VehicleStore.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// One vehicle of "车辆信息": plate, stored tare (its time and station are
// set when the tare changes: now, and the station typed), usual goods, owner, carrier. A new tare that
// lies further from the stored one than the setting allows asks first and
// is logged with the deviation.
class VehicleEditDialog : public QDialog {
    Q_OBJECT
public:
    // vehicle.id 0: a new vehicle.
    explicit VehicleEditDialog(const Vehicle& vehicle, QWidget* parent = nullptr);

    QLineEdit* carEdit = nullptr;
    QLineEdit* tareEdit = nullptr;
    QLabel* tareTimeLabel = nullptr;
    QLineEdit* stationEdit = nullptr; // where a changed tare is weighed
    QLineEdit* goodsEdit = nullptr;
    QLineEdit* ownerEdit = nullptr;
    QLineEdit* carrierEdit = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Asks about a large deviation, saves; true when stored.
    bool Save();
    int SavedId() const { return savedId_; }

private:
    Vehicle loaded_;
    int savedId_ = 0;
};
