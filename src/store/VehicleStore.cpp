/*
 * Keeps vehicles with their stored tares and decides whether a stored tare may stand in for a
 * second weighing. Look-ups go through findWhere and vehicleFromRow, and the plate column always
 * holds the NormalisePlate form of the typed car number, which is what makes differently typed
 * numbers meet. StoredTareRefusal and TareDeviationPercent are pure checks on values already
 * loaded. SaveVehicle and DeleteVehicle do their look-ups, change and log entry inside one
 * transaction and return an empty string on success or a message for the user.
 */
#include "store/VehicleStore.h"

#include "base/DateText.h"
#include "core/OpLog.h"
#include "core/SqlRoutines.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "store/WeighingStore.h"

#include <cmath>

namespace {

Vehicle vehicleFromRow(const db::Query& q)
{
    Vehicle v;
    v.id = q.fieldByName(QStringLiteral("vehicleid")).asInteger();
    v.carNumber = q.fieldByName(QStringLiteral("carno")).asString();
    v.tare = q.fieldByName(QStringLiteral("tareweight")).asString();
    // A time that cannot be read leaves tareTime invalid, which StoredTareRefusal treats like an
    // expired tare.
    if (const auto time = TextToDateTime(q.fieldByName(QStringLiteral("taretime")).asString()))
        v.tareTime = time->value;
    v.tareStation = q.fieldByName(QStringLiteral("tareunit")).asString();
    v.goods = q.fieldByName(QStringLiteral("goodsname")).asString();
    v.owner = q.fieldByName(QStringLiteral("goodscompanyname")).asString();
    v.carrier = q.fieldByName(QStringLiteral("transportname")).asString();
    return v;
}

// The condition is pasted into the SQL, so it must be fixed text with one placeholder; anything
// typed by a user belongs in value, which is bound. Only the first matching row is read.
std::optional<Vehicle> findWhere(db::Connection& connection, const QString& condition, const QVariant& value)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("select * from aa_vehicle where ") + condition, {value});
    q.open();
    if (q.eof())
        return std::nullopt;
    return vehicleFromRow(q);
}

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// "ab-123" and "AB 123" both search for "AB123". A number made only of spaces or separators
// normalises to nothing and ends the search before any query.
std::optional<Vehicle> FindVehicle(db::Connection& connection, const QString& carNumber)
{
    const QString plate = NormalisePlate(carNumber);
    if (plate.isEmpty())
        return std::nullopt;
    return findWhere(connection, QStringLiteral("plate=?"), plate);
}

std::optional<Vehicle> LoadVehicle(db::Connection& connection, int vehicleId)
{
    return findWhere(connection, QStringLiteral("vehicleid=?"), vehicleId);
}

// The order of the checks matters: each one relies on what the earlier ones have established,
// first that there is a vehicle, then a tare, then a numeric one.
QString StoredTareRefusal(const std::optional<Vehicle>& vehicle, int validDays, const QDateTime& now)
{
    if (!vehicle)
        return QStringLiteral(
            "该车不在车辆信息中，没有存皮重，不能一次称重。\n请先在“基础数据→车辆信息”中存皮重，或两次称重。");
    if (vehicle->tare.trimmed().isEmpty())
        return QStringLiteral("车号 %1 没有存皮重，不能一次称重。").arg(vehicle->carNumber);
    if (!number(vehicle->tare))
        return QStringLiteral("车号 %1 的存皮重“%2”不是数字，不能一次称重。").arg(vehicle->carNumber, vehicle->tare);
    // The limit itself still counts as valid: with 30 days, a tare weighed on 1 March at 10:00 may
    // be used up to 31 March at 10:00.
    if (!vehicle->tareTime.isValid() || vehicle->tareTime.addDays(validDays) < now)
        return QStringLiteral("车号 %1 的存皮重是 %2 称的，已超过 %3 天，不能使用。\n请重新称皮重。")
            .arg(vehicle->carNumber, DateTimeToText(vehicle->tareTime))
            .arg(validDays);
    return {};
}

std::optional<double> TareDeviationPercent(const QString& stored, const QString& fresh)
{
    const std::optional<double> old = number(stored);
    const std::optional<double> now = number(fresh);
    if (!old || !now || *old == 0)
        return std::nullopt;
    // The sign is dropped: against a stored 15.00, both 15.30 and 14.70 give 0.30 * 100 / 15 = 2
    // percent.
    return std::fabs(*now - *old) * 100.0 / std::fabs(*old);
}

QString SaveVehicle(db::Connection& connection, const Vehicle& vehicle, const QString& deviationNote, int* savedId)
{
    const QString plate = NormalisePlate(vehicle.carNumber);
    if (plate.isEmpty())
        return QStringLiteral("车号不能为空！");
    try {
        db::Transaction transaction(connection);
        // The vehicle's own row may match, so retyping a car number with other spacing or letter
        // case is not taken for a duplicate.
        if (const std::optional<Vehicle> other = findWhere(connection, QStringLiteral("plate=?"), plate);
            other && other->id != vehicle.id)
            return QStringLiteral("车号重复！（%1）").arg(other->carNumber);
        // The stored row is read again inside the transaction, both to notice a vehicle deleted
        // meanwhile and to get the old tare for the log.
        const std::optional<Vehicle> before
            = vehicle.id > 0 ? findWhere(connection, QStringLiteral("vehicleid=?"), vehicle.id) : std::nullopt;
        if (vehicle.id > 0 && !before)
            return QStringLiteral("这辆车已经被删除。");
        ColumnValues row;
        row.add(QStringLiteral("carno"), vehicle.carNumber);
        row.add(QStringLiteral("plate"), plate);
        row.add(QStringLiteral("tareweight"), vehicle.tare);
        row.add(QStringLiteral("taretime"), vehicle.tareTime.isValid() ? DateTimeToText(vehicle.tareTime) : QString());
        row.add(QStringLiteral("tareunit"), vehicle.tareStation);
        row.add(QStringLiteral("goodsname"), vehicle.goods);
        row.add(QStringLiteral("goodscompanyname"), vehicle.owner);
        row.add(QStringLiteral("transportname"), vehicle.carrier);
        int id = vehicle.id;
        if (before) {
            // The id goes last because the placeholder of the where clause follows those of the
            // set list.
            ExecuteWrite(connection, row.updateStatement(QStringLiteral("aa_vehicle"), QStringLiteral("vehicleid=?")),
                row.values() + QVariantList{id});
        } else {
            id = NextTableKey(connection, QStringLiteral("aa_vehicle"));
            row.add(QStringLiteral("vehicleid"), id);
            ExecuteWrite(connection, row.insertStatement(QStringLiteral("aa_vehicle")), row.values());
        }
        const QString oldTare = before ? before->tare : QString();
        // Tares are compared as text, so going from "15.0" to "15.00" is logged as a change. A new
        // vehicle without a tare logs nothing.
        if (oldTare != vehicle.tare)
            WriteOpLog(connection, false,
                QStringLiteral("【存皮重】车号 %1：%2 → %3%4")
                    .arg(vehicle.carNumber, oldTare.isEmpty() ? QStringLiteral("无") : oldTare, vehicle.tare,
                        deviationNote.isEmpty() ? QString() : QStringLiteral("，") + deviationNote),
                QString(), id, 0);
        transaction.commit();
        // The key is handed out only after the commit, so a failed save leaves *savedId untouched.
        if (savedId)
            *savedId = id;
        return {};
    } catch (...) {
        return db::FailureReason(std::current_exception());
    }
}

QString DeleteVehicle(db::Connection& connection, int vehicleId)
{
    try {
        db::Transaction transaction(connection);
        // The row is read before it is deleted because the log entry needs its car number and
        // tare.
        const std::optional<Vehicle> v = findWhere(connection, QStringLiteral("vehicleid=?"), vehicleId);
        if (!v)
            return QStringLiteral("这辆车已经被删除。");
        connection.execute(QStringLiteral("delete from aa_vehicle where vehicleid=?"), {vehicleId});
        WriteOpLog(connection, false, QStringLiteral("【删除车辆】车号 %1，存皮重 %2").arg(v->carNumber, v->tare),
            QString(), vehicleId, 0);
        transaction.commit();
        return {};
    } catch (...) {
        return db::FailureReason(std::current_exception());
    }
}

QString VehicleListStatement()
{
    // Rows are sorted by the normalised plate although the list shows the number as typed.
    return QStringLiteral("select vehicleid,carno,tareweight,taretime,tareunit,goodsname,goodscompanyname,"
                          "transportname from aa_vehicle order by plate asc");
}

// There is no filter here, just as in VehicleListStatement, so the count matches the rows listed.
QString VehicleCountStatement() { return QStringLiteral("select count(*) from aa_vehicle"); }
