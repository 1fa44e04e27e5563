#pragma once

#include "db/Connection.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Vehicles and their stored tares (车辆信息): a vehicle that comes daily is
// weighed once, loaded, against the tare kept for its plate. Plates are
// matched as NormalisePlate gives them.

struct Vehicle {
    int id = 0; // vehicleid; 0 for a vehicle not stored yet
    QString carNumber; // as typed
    QString tare; // stored tare; empty when none
    QDateTime tareTime; // when it was weighed or typed
    QString tareStation; // where
    QString goods; // usual goods (货物名称)
    QString owner; // 货主单位
    QString carrier; // 运输单位
};

std::optional<Vehicle> FindVehicle(db::Connection& connection, const QString& carNumber);
std::optional<Vehicle> LoadVehicle(db::Connection& connection, int vehicleId);

// Why the stored tare may not be used for a one-pass weighing now: no
// vehicle, no tare, a tare that is no number, or one older than validDays
// days. Empty when it may.
QString StoredTareRefusal(const std::optional<Vehicle>& vehicle, int validDays, const QDateTime& now);

// How far a new tare lies from the stored one, in percent of the stored
// one; nothing when either is no number or the stored one is 0.
std::optional<double> TareDeviationPercent(const QString& stored, const QString& fresh);

// Adds or changes a vehicle (by id; a new one when 0) in one transaction,
// refusing a plate another vehicle has. A changed tare is logged with the
// old and the new value, and deviationNote (the confirmed deviation, when
// the tare lay beyond the setting) with it. Empty on success, else why
// nothing was written; *savedId gets the key.
QString SaveVehicle(db::Connection& connection, const Vehicle& vehicle, const QString& deviationNote = QString(),
    int* savedId = nullptr);
QString DeleteVehicle(db::Connection& connection, int vehicleId);

// The list of "车辆信息", by plate, with the key hidden.
QString VehicleListStatement();
QString VehicleCountStatement();
