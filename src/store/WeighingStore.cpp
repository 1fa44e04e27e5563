/*
 * Carries a truck from its first weighing to a finished bill, and keeps the weighing mode of each
 * station and the limits that apply. OpenFirstWeighing stores a row in ss_openweighing, with at
 * most one per normalised plate. That row later leaves the table by CompleteOpenWeighing, which
 * saves the bill in the same transaction, by VoidOpenWeighing, or by ExpireOpenWeighings.
 * CombineWeighings and FillBillWeights turn two weighings into bill texts without touching the
 * database. Changes run inside a db::Transaction, and returning before its commit is how a refusal
 * undoes them.
 */
#include "store/WeighingStore.h"

#include "base/DateText.h"
#include "core/OpLog.h"
#include "core/SqlRoutines.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

// The key and insert helpers take the table name from here, but the other statements spell it out,
// so a rename has to cover both.
const QString OpenTableName = QStringLiteral("ss_openweighing");

// NormalisePlate folds full-width characters before it asks, so the full-width hyphen is caught by
// the plain one.
bool isSeparator(char32_t c) { return c == U'·' || c == U'-' || c == U'•' || c == U'・'; }

// Empty values are left out of the JSON. After fieldsFromText such a key is missing from the hash,
// and looking it up with value() still gives an empty string.
QString fieldsToText(const QHash<QString, QString>& fields)
{
    QJsonObject object;
    for (auto i = fields.cbegin(); i != fields.cend(); ++i)
        if (!i.value().isEmpty())
            object.insert(i.key(), i.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QHash<QString, QString> fieldsFromText(const QString& text)
{
    QHash<QString, QString> fields;
    // Text that is empty or no valid JSON gives an empty object here, so the weighing loads
    // without fields instead of failing.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto i = object.constBegin(); i != object.constEnd(); ++i)
        fields.insert(i.key(), i.value().toString());
    return fields;
}

OpenWeighing openWeighingFromRow(const db::Query& q)
{
    OpenWeighing w;
    w.id = q.fieldByName(QStringLiteral("openid")).asInteger();
    w.carNumber = q.fieldByName(QStringLiteral("carno")).asString();
    w.plate = q.fieldByName(QStringLiteral("plate")).asString();
    w.station = q.fieldByName(QStringLiteral("unitname")).asString();
    w.operatorName = q.fieldByName(QStringLiteral("opname")).asString();
    w.first.weight = q.fieldByName(QStringLiteral("firstweight")).asString();
    w.first.source = q.fieldByName(QStringLiteral("firstsource")).asString();
    if (const auto time = TextToDateTime(q.fieldByName(QStringLiteral("firsttime")).asString()))
        w.first.time = time->value;
    w.fields = fieldsFromText(q.fieldByName(QStringLiteral("billfields")).asString());
    return w;
}

// The condition becomes part of the SQL and must be fixed text with one placeholder; the value is
// bound.
std::optional<OpenWeighing> findWhere(db::Connection& connection, const QString& condition, const QVariant& value)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("select * from ss_openweighing where ") + condition, {value});
    q.open();
    if (q.eof())
        return std::nullopt;
    return openWeighingFromRow(q);
}

QString describe(const OpenWeighing& w)
{
    // All four texts go into one arg call, so a percent sign and digit inside a car number or
    // station name is not taken for a placeholder.
    return QStringLiteral("车号 %1，第一次称重 %2（%3，%4）")
        .arg(w.carNumber, w.first.weight, DateTimeToText(w.first.time), w.station);
}

// A weight's value and its decimal places; nothing when it is no number.
std::optional<std::pair<double, int>> weightValue(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // The decimals are counted from the text because a double does not keep trailing zeros:
    // "12.50" has 5 characters with the dot at index 2, so 5 - 2 - 1 = 2 places.
    const qsizetype dot = trimmed.indexOf(QLatin1Char('.'));
    return std::make_pair(value, dot < 0 ? 0 : int(trimmed.size() - dot - 1));
}

// The order of SettingRows is fixed: hours, days, percent. LoadWeighingSettings addresses the rows
// by index and SaveWeighingSettings pairs them with its values array, so a reordering must be made
// in all three places.
struct SettingRow {
    const char* key;
    const char* name;
    const char* remark;
};
// clang-format off
const SettingRow SettingRows[] = {
    {"openweighinghours", "未完成称重保留小时数", "超过这个小时数的第一次称重自动作废"},
    {"tarevaliddays", "存皮重有效天数", "一次称重只用不超过这个天数的存皮重"},
    {"taredeviationpercent", "皮重偏差百分比", "新皮重与存皮重相差超过这个百分比时先询问并记入日志"},
};
// clang-format on

} // namespace

// Gives the form in which plates are stored and compared: "ａb-1 2" becomes "AB12". Applying it to
// its own result changes nothing. The plate columns hold its output, so a change to these rules
// leaves rows already stored under the old form unfindable until they are rewritten.
QString NormalisePlate(const QString& carNumber)
{
    QString plate;
    for (const char32_t c : carNumber.toUcs4()) {
        char32_t h = c;
        // Folding comes first so that the steps below see plain characters: U+FF41 minus 0xFEE0 is
        // 0x61, "a", which is then raised to "A".
        if (h >= 0xFF01 && h <= 0xFF5E) // full-width ASCII
            h -= 0xFEE0;
        if (h == 0x3000 || QChar::isSpace(h) || isSeparator(h))
            continue;
        // Only the letters a to z are raised; Chinese characters and other scripts pass through as
        // they are.
        if (h >= U'a' && h <= U'z')
            h -= U'a' - U'A';
        plate += QString::fromUcs4(&h, 1);
    }
    return plate;
}

// These texts are also what aa_unit stores. Rewording one makes WeighingModeFromText read stations
// saved with the old text as Manual.
QString WeighingModeText(WeighingMode mode)
{
    switch (mode) {
    case WeighingMode::Manual:
        return QStringLiteral("手工录入");
    case WeighingMode::TwoPass:
        return QStringLiteral("两次称重");
    case WeighingMode::OnePass:
        return QStringLiteral("一次称重");
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new mode is not handled above.
    return QString();
}

WeighingMode WeighingModeFromText(const QString& text)
{
    // The match is exact, and text that is empty or unknown falls back to manual entry.
    for (WeighingMode mode : WeighingModes())
        if (WeighingModeText(mode) == text)
            return mode;
    return WeighingMode::Manual;
}

// WeighingModeFromText searches this list, so a mode left out of it could be stored but would be
// read back as Manual.
const QList<WeighingMode>& WeighingModes()
{
    static const QList<WeighingMode> modes{WeighingMode::Manual, WeighingMode::TwoPass, WeighingMode::OnePass};
    return modes;
}

WeighingMode StationWeighingMode(db::Connection& connection, const QString& station)
{
    if (station.isEmpty())
        return WeighingMode::Manual;
    db::Query q(&connection);
    q.setSql(QStringLiteral("select weighmode from aa_unit where name=?"), {station});
    q.open();
    // A station that is not in aa_unit counts as manual, like one with no name at all.
    return q.eof() ? WeighingMode::Manual : WeighingModeFromText(q.field(0).asString());
}

QList<QPair<QString, WeighingMode>> StationWeighingModes(db::Connection& connection)
{
    QList<QPair<QString, WeighingMode>> stations;
    db::Query q(&connection);
    q.setSql(QStringLiteral("select name,weighmode from aa_unit order by name asc"));
    for (q.open(); !q.eof(); q.next())
        stations.append({q.field(0).asString(), WeighingModeFromText(q.field(1).asString())});
    return stations;
}

QString SetStationWeighingMode(db::Connection& connection, const QString& station, WeighingMode mode)
{
    try {
        db::Transaction transaction(connection);
        const int changed = connection.execute(
            QStringLiteral("update aa_unit set weighmode=? where name=?"), {WeighingModeText(mode), station});
        // An update that touches no row means the station name is unknown. Returning here skips
        // both the log entry and the commit.
        if (changed == 0)
            return QStringLiteral("计量站“%1”不在系统字典中。").arg(station);
        WriteOpLog(connection, false, QStringLiteral("【称重方式】%1：%2").arg(station, WeighingModeText(mode)),
            QString(), 0, 0);
        transaction.commit();
        return {};
    } catch (...) {
        return db::FailureReason(std::current_exception());
    }
}

// Starts from the defaults of WeighingSettings and replaces only those for which a usable row
// exists.
WeighingSettings LoadWeighingSettings(db::Connection& connection)
{
    WeighingSettings s;
    db::Query q(&connection);
    q.setSql(QStringLiteral("select cfgkey,cfgvalues from xt_accountset where cfgkey in (?,?,?)"),
        {QLatin1String(SettingRows[0].key), QLatin1String(SettingRows[1].key), QLatin1String(SettingRows[2].key)});
    for (q.open(); !q.eof(); q.next()) {
        const QString key = q.field(0).asString().toLower();
        bool ok = false;
        const double value = q.field(1).asString().toDouble(&ok);
        // Text that is no number, zero and negative values are passed over, so the default stays
        // in force.
        if (!ok || value <= 0)
            continue;
        if (key == QLatin1String(SettingRows[0].key))
            s.openWeighingHours = int(value);
        else if (key == QLatin1String(SettingRows[1].key))
            s.tareValidDays = int(value);
        else if (key == QLatin1String(SettingRows[2].key))
            s.tareDeviationPercent = value;
    }
    return s;
}

// Each setting is updated by its key, and a row is inserted only when the update found none, so
// the rows need not exist beforehand.
QString SaveWeighingSettings(db::Connection& connection, const WeighingSettings& settings)
{
    const QString values[] = {QString::number(settings.openWeighingHours), QString::number(settings.tareValidDays),
        QString::number(settings.tareDeviationPercent)};
    try {
        db::Transaction transaction(connection);
        for (int i = 0; i < 3; ++i) {
            const SettingRow& row = SettingRows[i];
            if (connection.execute(QStringLiteral("update xt_accountset set cfgvalues=? where cfgkey=?"),
                    {values[i], QLatin1String(row.key)})
                > 0)
                continue;
            db::Query q(&connection);
            q.setSql(QStringLiteral("select max(accountsetid) from xt_accountset"));
            q.open();
            // The highest id is read again on each pass: if it is 40 and two rows are missing,
            // they get 41 and 42.
            const int id = q.field(0).asInteger() + 1;
            q.close();
            // With typeflag 1 the new row stays out of LoadAccountSettings, which reads only
            // typeflag 0.
            connection.execute(QStringLiteral("insert into xt_accountset(accountsetid,cfgkey,cfgvalues,name,remark,"
                                              "typeflag)values(?,?,?,?,?,1)"),
                {id, QLatin1String(row.key), values[i], QString::fromUtf8(row.name), QString::fromUtf8(row.remark)});
        }
        WriteOpLog(connection, false,
            QStringLiteral("【称重设置】保留%1小时，存皮%2天，偏差%3%").arg(values[0], values[1], values[2]), QString(),
            0, 0);
        transaction.commit();
        return {};
    } catch (...) {
        return db::FailureReason(std::current_exception());
    }
}

// Applies station modes and settings as one change. The functions called here open a
// db::Transaction of their own on the same connection, so this relies on nested transactions
// becoming final only with the outer commit. The first error returns before that commit. Without
// settings, those rows are left alone.
QString SaveWeighingSetup(db::Connection& connection, const QList<QPair<QString, WeighingMode>>& changedModes,
    const std::optional<WeighingSettings>& settings)
{
    try {
        db::Transaction transaction(connection);
        for (const auto& [station, mode] : changedModes)
            if (QString error = SetStationWeighingMode(connection, station, mode); !error.isEmpty())
                return error;
        if (settings)
            if (QString error = SaveWeighingSettings(connection, *settings); !error.isEmpty())
                return error;
        transaction.commit();
        return {};
    } catch (...) {
        return db::FailureReason(std::current_exception());
    }
}

std::optional<OpenWeighing> FindOpenWeighing(db::Connection& connection, const QString& carNumber)
{
    const QString plate = NormalisePlate(carNumber);
    if (plate.isEmpty())
        return std::nullopt;
    return findWhere(connection, QStringLiteral("plate=?"), plate);
}

std::optional<OpenWeighing> LoadOpenWeighing(db::Connection& connection, int openId)
{
    return findWhere(connection, QStringLiteral("openid=?"), openId);
}

// The key and the plate are worked out here; the id and plate in the weighing passed in are not
// used. On a refusal or failure the result carries an error and its id is not set.
OpenWeighingResult OpenFirstWeighing(db::Connection& connection, const OpenWeighing& weighing)
{
    OpenWeighingResult result;
    const QString plate = NormalisePlate(weighing.carNumber);
    if (plate.isEmpty()) {
        result.error = QStringLiteral("车号不能为空！");
        return result;
    }
    try {
        db::Transaction transaction(connection);
        // Under the write lock: no other station opens one for this plate
        // between the look-up and the insert (the unique index holds too).
        if (const std::optional<OpenWeighing> existing = findWhere(connection, QStringLiteral("plate=?"), plate)) {
            result.error = QStringLiteral("该车已有未完成的称重：%1。\n请做第二次称重，或在“未完成称重”中作废后再称。")
                               .arg(describe(*existing));
            return result;
        }
        const int id = NextTableKey(connection, OpenTableName);
        ColumnValues row;
        row.add(QStringLiteral("openid"), id);
        row.add(QStringLiteral("carno"), weighing.carNumber);
        row.add(QStringLiteral("plate"), plate);
        row.add(QStringLiteral("unitname"), weighing.station);
        row.add(QStringLiteral("firstweight"), weighing.first.weight);
        row.add(QStringLiteral("firstsource"), weighing.first.source);
        // The time is stored as text, and ExpireOpenWeighings compares that text with its cutoff,
        // so both must come from DateTimeToText.
        row.add(QStringLiteral("firsttime"), DateTimeToText(weighing.first.time));
        row.add(QStringLiteral("opname"), weighing.operatorName);
        row.add(QStringLiteral("billfields"), fieldsToText(weighing.fields));
        ExecuteWrite(connection, row.insertStatement(OpenTableName), row.values());
        WriteOpLog(connection, false,
            QStringLiteral("【第一次称重】车号 %1，%2（%3）")
                .arg(weighing.carNumber, weighing.first.weight, weighing.station),
            QString(), id, 0);
        transaction.commit();
        // The id is set after the commit, so a caller does not get the key of a row that was
        // rolled back.
        result.id = id;
    } catch (...) {
        result.error = db::FailureReason(std::current_exception());
    }
    return result;
}

// The heavier weighing becomes the gross whichever came first, so trucks may arrive loaded or
// empty. For "15.2" and "42.50" the gross is "42.50", the tare "15.2" and the net "27.30".
std::optional<CombinedWeighings> CombineWeighings(const Weighing& a, const Weighing& b)
{
    const auto va = weightValue(a.weight);
    const auto vb = weightValue(b.weight);
    if (!va || !vb)
        return std::nullopt;
    // With equal weights the first argument is taken as gross and the net is zero.
    const bool aIsGross = va->first >= vb->first;
    CombinedWeighings c;
    c.grossWeighing = aIsGross ? a : b;
    c.tareWeighing = aIsGross ? b : a;
    c.gross = c.grossWeighing.weight.trimmed();
    c.tare = c.tareWeighing.weight.trimmed();
    const int decimals = std::max(va->second, vb->second);
    // The larger number of decimals is used so that no digit is lost, and the fixed format rounds
    // off the small error of subtracting doubles.
    c.net = QString::number(std::fabs(va->first - vb->first), 'f', decimals);
    return c;
}

// Overwrites these seven entries and leaves the others in the hash alone, so fields already filled
// in for the bill are kept.
void FillBillWeights(QHash<QString, QString>& texts, const CombinedWeighings& weights)
{
    texts.insert(QStringLiteral("totalweight"), weights.gross);
    texts.insert(QStringLiteral("tareweight"), weights.tare);
    texts.insert(QStringLiteral("netweight"), weights.net);
    texts.insert(QStringLiteral("grosstime"), DateTimeToText(weights.grossWeighing.time));
    texts.insert(QStringLiteral("taretime"), DateTimeToText(weights.tareWeighing.time));
    texts.insert(QStringLiteral("grosssource"), weights.grossWeighing.source);
    texts.insert(QStringLiteral("taresource"), weights.tareWeighing.source);
}

// Removes the open row before saving the bill, so one weighing cannot produce two bills. The
// callback must write through the connection it is given, and an exception from it ends up in
// bill.error like any other failure.
CompletedWeighing CompleteOpenWeighing(
    db::Connection& connection, int openId, const std::function<SavedBill(db::Connection&)>& saveBill)
{
    CompletedWeighing result;
    try {
        db::Transaction transaction(connection);
        // The write lock is held from the begin: a second station completing
        // the same weighing waits here and then finds no row to take.
        if (connection.execute(QStringLiteral("delete from ss_openweighing where openid=?"), {openId}) == 0) {
            result.goneBefore = true;
            result.bill.error = QStringLiteral("这次称重已经由其他计量站完成或已作废，没有保存。");
            return result;
        }
        SavedBill saved = saveBill(connection);
        // Success is judged by the key alone; the general message is used when the callback gives
        // no reason.
        if (saved.saleId <= 0) {
            result.bill.error = saved.error.isEmpty() ? QStringLiteral("保存新增失败！") : saved.error;
            return result; // the open weighing stays
        }
        transaction.commit();
        // The bill is reported only once the commit has gone through, so a failing commit does not
        // return a key.
        result.bill = saved;
    } catch (...) {
        result.bill = SavedBill{};
        result.bill.error = db::FailureReason(std::current_exception());
    }
    return result;
}

QString VoidOpenWeighing(db::Connection& connection, int openId, const QString& reason)
{
    try {
        db::Transaction transaction(connection);
        // Read before the delete because the log entry describes the weighing. No row means it was
        // already completed or voided.
        const std::optional<OpenWeighing> w = LoadOpenWeighing(connection, openId);
        if (!w)
            return QStringLiteral("这次称重已经由其他计量站完成或已作废。");
        connection.execute(QStringLiteral("delete from ss_openweighing where openid=?"), {openId});
        WriteOpLog(connection, false, QStringLiteral("【作废称重】%1，原因：%2").arg(describe(*w), reason), QString(),
            openId, 0);
        transaction.commit();
        return {};
    } catch (...) {
        return db::FailureReason(std::current_exception());
    }
}

// Unlike the functions that return a message, this one catches nothing, so database errors reach
// the caller. It returns the number of weighings removed.
int ExpireOpenWeighings(db::Connection& connection, int hours, const QDateTime& now)
{
    // With 24 hours and a present time of 2 May 10:00 the cutoff is 1 May 10:00, and a weighing
    // from exactly then stays. The cast comes before the multiplication because an int would
    // overflow above 596523 hours.
    const QString cutoff = DateTimeToText(now.addSecs(-qint64(hours) * 3600));
    {
        db::Query q(&connection);
        q.setSql(QStringLiteral("select count(*) from ss_openweighing where firsttime<?"), {cutoff});
        q.open();
        // The count runs before any transaction is begun, so the case with nothing to expire takes
        // no write lock.
        if (q.field(0).asInteger() == 0)
            return 0;
    }
    db::Transaction transaction(connection);
    QList<OpenWeighing> expired;
    {
        db::Query q(&connection);
        // The rows are selected again under the transaction, since another station may have
        // completed some after the count. They are collected first so that no query is still being
        // read while rows are deleted.
        q.setSql(QStringLiteral("select * from ss_openweighing where firsttime<? order by firsttime"), {cutoff});
        for (q.open(); !q.eof(); q.next())
            expired << openWeighingFromRow(q);
    }
    for (const OpenWeighing& w : expired) {
        connection.execute(QStringLiteral("delete from ss_openweighing where openid=?"), {w.id});
        WriteOpLog(connection, false, QStringLiteral("【过期作废】%1，超过%2小时未完成").arg(describe(w)).arg(hours),
            QString(), w.id, 0);
    }
    transaction.commit();
    return int(expired.size());
}

// Both forms give the age in hours to one decimal, so 90 minutes shows as 1.5. The statement has a
// single placeholder, to be bound to the present time.
QString OpenWeighingListStatement(bool onServer)
{
    // The server form gets seconds and divides by 3600; the cast to numeric is needed because
    // PostgreSQL rounds to a number of places only for that type. The other form uses SQLite's
    // julianday, whose difference is in days, hence the factor 24.
    const QString age = onServer ? QStringLiteral("round(cast(extract(epoch from (cast(? as timestamp)-cast(firsttime "
                                                  "as timestamp)))/3600 as numeric),1)")
                                 : QStringLiteral("round((julianday(?)-julianday(firsttime))*24,1)");
    // The oldest weighing comes first, and openid keeps the order steady when two have the same
    // time.
    return QStringLiteral("select openid,carno,firstweight,firsttime,unitname,opname,firstsource,") + age
        + QStringLiteral(" as agehours from ss_openweighing order by firsttime asc,openid asc");
}
