#pragma once

#include "db/Connection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

// Two-pass weighing: a vehicle weighed once (loaded or empty) leaves an
// open weighing under its plate; its second weighing, at any station, makes
// the bill. Each routine works on the connection it is given, in one
// transaction where it writes, and answers with its result; nothing here
// shows anything.

// The plate as weighings are matched by it: blanks of every kind and the
// separators "·" and "-" dropped, full-width letters, digits and signs made
// half-width, Latin letters upper case. Chinese characters stay as they are.
// "京a 12345", "京Ａ１２３４５" and "京A·12345" are all "京A12345".
QString NormalisePlate(const QString& carNumber);

// A station's way of weighing, kept per measuring station (aa_unit).
enum class WeighingMode {
    Manual, // 手工录入: the bill entry window as it always was
    TwoPass, // 两次称重: weigh in, weigh out, matched by the plate
    OnePass, // 一次称重: a loaded vehicle against its stored tare
};
QString WeighingModeText(WeighingMode mode);
// The mode a text names; anything else (empty included) is Manual.
WeighingMode WeighingModeFromText(const QString& text);
const QList<WeighingMode>& WeighingModes();

// The mode of the station of that name; Manual for a station aa_unit does
// not hold or one without a mode.
WeighingMode StationWeighingMode(db::Connection& connection, const QString& station);
// Every station of aa_unit by name, with its mode.
QList<QPair<QString, WeighingMode>> StationWeighingModes(db::Connection& connection);
// Sets the mode of a station of aa_unit, with a system log row; empty on
// success, else why nothing was written.
QString SetStationWeighingMode(db::Connection& connection, const QString& station, WeighingMode mode);

// The settings of weighing, rows of xt_accountset by key (typeflag 1: not
// among the rows of 系统设置); a missing or unreadable value keeps its
// default.
struct WeighingSettings {
    int openWeighingHours = 24; // an open weighing older than this is voided
    int tareValidDays = 30; // a stored tare older than this is not used
    double tareDeviationPercent = 5; // a new tare further off asks first
};
WeighingSettings LoadWeighingSettings(db::Connection& connection);
QString SaveWeighingSettings(db::Connection& connection, const WeighingSettings& settings);
// What "称重方式" saves: the stations whose mode changed and, when given,
// the settings, in one transaction; empty on success, else why nothing was
// written.
QString SaveWeighingSetup(db::Connection& connection, const QList<QPair<QString, WeighingMode>>& changedModes,
    const std::optional<WeighingSettings>& settings);

// One weighing: the weight as the indicator gave it or as it was typed.
struct Weighing {
    QString weight;
    QDateTime time;
    QString source; // "仪表", "手工" (or "存皮" for a stored tare)
};

struct OpenWeighing {
    int id = 0; // openid
    QString carNumber; // as typed
    QString plate; // NormalisePlate(carNumber)
    QString station;
    QString operatorName;
    Weighing first;
    QHash<QString, QString> fields; // the bill's boxes filled at the first weighing, by column
};

// The open weighing of that plate (compared as NormalisePlate gives it).
std::optional<OpenWeighing> FindOpenWeighing(db::Connection& connection, const QString& carNumber);
std::optional<OpenWeighing> LoadOpenWeighing(db::Connection& connection, int openId);

struct OpenWeighingResult {
    int id = 0; // 0: not stored
    QString error;
};
// Stores a first weighing, with a system log row, unless the plate has an
// open weighing already (the message names it).
OpenWeighingResult OpenFirstWeighing(db::Connection& connection, const OpenWeighing& weighing);

// Gross (the larger), tare (the smaller) and net (their difference, with
// the larger number of decimal places) of two weighings; nothing when a
// weight is no number.
struct CombinedWeighings {
    QString gross, tare, net;
    Weighing grossWeighing, tareWeighing;
};
std::optional<CombinedWeighings> CombineWeighings(const Weighing& a, const Weighing& b);
// Puts them into a bill's texts: 总重, 皮重, 净重 and the weighing record.
void FillBillWeights(QHash<QString, QString>& texts, const CombinedWeighings& weights);

// What a bill save answers.
struct SavedBill {
    int saleId = 0; // 0: not saved
    QString billCode;
    QString error;
};
struct CompletedWeighing {
    SavedBill bill;
    bool goneBefore = false; // another station completed or voided it first
};
// Completes the open weighing into a bill: takes the open row away and
// saves the bill with `saveBill` (the program's new-bill save), in one
// transaction; when the save fails nothing changes. Of two stations
// completing one open weighing at once exactly one succeeds; the other
// learns that it was gone (goneBefore).
CompletedWeighing CompleteOpenWeighing(
    db::Connection& connection, int openId, const std::function<SavedBill(db::Connection&)>& saveBill);

// Voids an open weighing with the reason, logged; empty on success.
QString VoidOpenWeighing(db::Connection& connection, int openId, const QString& reason);
// Voids every open weighing first weighed before now − hours, each with a
// log row; how many. Takes the write lock only when there is one.
int ExpireOpenWeighings(db::Connection& connection, int hours, const QDateTime& now);

// The list of "未完成称重", oldest first: key, plate as typed, first
// weight, its time, station, operator, source, and its age in hours
// ("agehours", one decimal) at the time bound to its one "?".
QString OpenWeighingListStatement(bool onServer);
