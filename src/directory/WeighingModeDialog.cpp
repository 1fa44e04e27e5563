/*
 * Edits the weighing mode of each station and three weighing limits, and stores just the
 * differences. The constructor builds the widgets and then calls load(), which fills them from the
 * database and keeps the values read in loadedModes_ and loadedSettings_ as the baseline. Save()
 * compares the widgets with that baseline, hands the differences to the store and loads again on
 * success. Row r of the grid and entry r of loadedModes_ belong to the same station, so both must
 * be filled in the same order.
 */
#include "directory/WeighingModeDialog.h"

#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "db/DbError.h"
#include "store/WeighingStore.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

QString WeighingModeDialog::MenuEntry() { return QStringLiteral("N58"); }

WeighingModeDialog::WeighingModeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_AA_WeighingMode"));
    setWindowTitle(QStringLiteral("称重方式"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("各计量站的称重方式（手工录入：单据录入窗口照常录入）："), this));
    stationGrid = new QTableWidget(0, 2, this);
    stationGrid->setObjectName(QStringLiteral("stationGrid"));
    stationGrid->setHorizontalHeaderLabels({QStringLiteral("计量站"), QStringLiteral("称重方式")});
    stationGrid->horizontalHeader()->setStretchLastSection(true);
    stationGrid->setColumnWidth(0, 160);
    stationGrid->verticalHeader()->hide();
    stationGrid->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(stationGrid, 1);

    auto* form = new QFormLayout;
    openHoursBox = new QSpinBox(this);
    openHoursBox->setObjectName(QStringLiteral("openHoursBox"));
    openHoursBox->setRange(1, 24 * 30);
    openHoursBox->setSuffix(QStringLiteral(" 小时"));
    form->addRow(QStringLiteral("未完成称重保留："), openHoursBox);
    tareDaysBox = new QSpinBox(this);
    tareDaysBox->setObjectName(QStringLiteral("tareDaysBox"));
    tareDaysBox->setRange(1, 3650);
    tareDaysBox->setSuffix(QStringLiteral(" 天"));
    form->addRow(QStringLiteral("存皮重有效："), tareDaysBox);
    deviationBox = new QDoubleSpinBox(this);
    deviationBox->setObjectName(QStringLiteral("deviationBox"));
    deviationBox->setRange(0.1, 100);
    deviationBox->setDecimals(1);
    deviationBox->setSuffix(QStringLiteral(" %"));
    form->addRow(QStringLiteral("皮重偏差超过时询问："), deviationBox);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    exitButton = new QPushButton(QStringLiteral("退出(&X)"), this);
    exitButton->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);
    // The save button closes the dialog just when Save() succeeds; after a failure it stays open
    // with the edits still in the widgets.
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 420);
    load();
}

// The box sits in the cell as a widget, not as a table item; the cast gives null for a row that
// load() has not filled.
QComboBox* WeighingModeDialog::modeBox(int row) const
{
    return qobject_cast<QComboBox*>(stationGrid->cellWidget(row, 1));
}

void WeighingModeDialog::load()
{
    db::Connection& connection = ProgramConnection();
    QStringList names;
    WeighingSettings settings;
    // Cleared before the read so that a failure leaves no modes of an earlier load behind. When
    // the stations were read and the settings then fail, the stations are still shown and the
    // boxes get a default WeighingSettings.
    loadedModes_.clear();
    try {
        for (const auto& [name, mode] : StationWeighingModes(connection)) {
            names << name;
            loadedModes_ << WeighingModeText(mode);
        }
        settings = LoadWeighingSettings(connection);
        loadedSettings_ = settings;
    } catch (const db::DbError& e) {
        InfoBox(e.message());
    }
    stationGrid->setRowCount(int(names.size()));
    for (int r = 0; r < names.size(); ++r) {
        auto* name = new QTableWidgetItem(names[r]);
        // Enabled but not editable: Save() takes the station name back from this cell, so it must
        // stay as loaded.
        name->setFlags(Qt::ItemIsEnabled);
        stationGrid->setItem(r, 0, name);
        auto* box = new QComboBox(stationGrid);
        for (WeighingMode mode : WeighingModes())
            box->addItem(WeighingModeText(mode));
        // Finds its item because both texts come from WeighingModeText().
        box->setCurrentText(loadedModes_.value(r));
        stationGrid->setCellWidget(r, 1, box);
    }
    openHoursBox->setValue(settings.openWeighingHours);
    tareDaysBox->setValue(settings.tareValidDays);
    deviationBox->setValue(settings.tareDeviationPercent);
}

bool WeighingModeDialog::Save()
{
    db::Connection& connection = ProgramConnection();
    QList<QPair<QString, WeighingMode>> changed;
    for (int r = 0; r < stationGrid->rowCount(); ++r)
        if (modeBox(r)->currentText() != loadedModes_.value(r))
            changed.append({stationGrid->item(r, 0)->text(), WeighingModeFromText(modeBox(r)->currentText())});
    // Filled by position, so the order must match the fields: hours, days, percent.
    const WeighingSettings edited{openHoursBox->value(), tareDaysBox->value(), deviationBox->value()};
    // Stays empty when no limit differs. One difference, say 24 hours changed to 48, sends the
    // three values together.
    std::optional<WeighingSettings> settings;
    if (edited.openWeighingHours != loadedSettings_.openWeighingHours
        || edited.tareValidDays != loadedSettings_.tareValidDays
        || edited.tareDeviationPercent != loadedSettings_.tareDeviationPercent)
        settings = edited;
    const QString error = SaveWeighingSetup(connection, changed, settings);
    if (!error.isEmpty()) {
        InfoBox(QStringLiteral("保存失败！\n") + error);
        return false;
    }
    // Makes the stored state the new baseline for the next comparison.
    load();
    return true;
}
