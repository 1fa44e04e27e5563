#pragma once

// Generated bills for the statistics tests, on the file or the server, and
// their totals summed directly from the texts by the rule (not from the
// columns the database keeps).

#include "store/StatisticsStore.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

// Fills the test database with <count> bills of GenerateBills ending on
// <lastDay>: on the file directly, on the server through a file moved
// there by MoveToServer (which carries the kept columns).
class TestDatabase;
void GenerateStatisticsBills(TestDatabase& db, int count, const QDate& lastDay);

// The totals of <query>, summed from every bill's texts.
struct DirectTotals {
    qint64 bills = 0;
    qint64 unreadable = 0;
    std::vector<qint64> sums; // per MaintainedWeights()
    std::vector<qint64> numbers; // how many bills had a number, per MaintainedWeights()
    std::vector<QStringList> units; // every unit of the numbers, '' for none written
};
// The units a total shows of those: the smallest and the largest.
QStringList ExtremeUnits(QStringList units);
QMap<QStringList, DirectTotals> DirectStatistics(const StatisticsQuery& query);

// Fails the calling test when <result> differs from <direct> in any group or
// figure; also checks the overall totals.
void CompareWithDirect(const StatisticsResult& result, const QMap<QStringList, DirectTotals>& direct);
