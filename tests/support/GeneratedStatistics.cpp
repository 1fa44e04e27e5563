#include "support/GeneratedStatistics.h"

#include "admin/BillGenerator.h"
#include "admin/MoveToServer.h"
#include "admin/PreparedDatabase.h"
#include "base/WeightText.h"
#include "core/ShareDM.h"
#include "core/WeightNumbers.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

void GenerateStatisticsBills(TestDatabase& db, int count, const QDate& lastDay)
{
    if (!TestDatabase::onServer()) {
        GenerateBills(ShareDM1->ShareConn, count, false, lastDay);
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bills.db"));
    CreatePreparedDatabase(file, QStringLiteral("wobnerq"), lastDay);
    db::Connection c;
    c.open(file, QStringLiteral("wobnerq"));
    GenerateBills(c, count, false, lastDay);
    MoveToServer(c, db.connectionString());
    c.close();
}

namespace {

QString keyOf(StatisticsKey key, const db::Query& q)
{
    const QString day = q.field(0).asString();
    switch (key) {
    case StatisticsKey::Day:
        return day;
    case StatisticsKey::Month:
        return day.left(7);
    case StatisticsKey::Year:
        return day.left(4);
    default:
        return q.fieldByName(QLatin1String(StatisticsKeyInfoOf(key).column)).asString();
    }
}

} // namespace

QMap<QStringList, DirectTotals> DirectStatistics(const StatisticsQuery& query)
{
    QStringList texts;
    for (const MaintainedWeight& w : MaintainedWeights())
        texts << QLatin1String(w.column);
    db::Query q(&ShareDM1->ShareConn);
    q.setSql(QStringLiteral("select billdate,goodsname,goodscompanyname,transportname,unitname,carno,opname,%1 "
                            "from ss_sale")
                 .arg(texts.join(QLatin1Char(','))));
    q.open();
    const QString first = query.days.first.toString(QStringLiteral("yyyy-MM-dd"));
    const QString last = query.days.last.toString(QStringLiteral("yyyy-MM-dd"));
    QMap<QStringList, DirectTotals> groups;
    for (; !q.eof(); q.next()) {
        const QString day = q.field(0).asString();
        if (day < first || day > last)
            continue;
        if (query.filterKey && keyOf(*query.filterKey, q).compare(query.filterValue, Qt::CaseInsensitive) != 0)
            continue;
        QStringList keys;
        for (StatisticsKey key : query.levels)
            keys << keyOf(key, q);
        DirectTotals& g = groups[keys];
        if (g.sums.empty()) {
            g.sums.resize(texts.size());
            g.numbers.resize(texts.size());
            g.units.resize(texts.size());
        }
        ++g.bills;
        bool unreadable = false;
        for (int i = 0; i < texts.size(); ++i) {
            const WeightReading r = ReadWeightText(q.field(7 + i).asString());
            if (r.kind == WeightReading::Unreadable)
                unreadable = true;
            if (r.kind != WeightReading::Number)
                continue;
            g.sums[i] += r.tenThousandths;
            ++g.numbers[i];
            if (!g.units[i].contains(r.unit))
                g.units[i] << r.unit;
        }
        if (unreadable)
            ++g.unreadable;
    }
    return groups;
}

QStringList ExtremeUnits(QStringList units)
{
    units.sort();
    if (units.size() > 2)
        units = QStringList{units.first(), units.last()};
    return units;
}

void CompareWithDirect(const StatisticsResult& result, const QMap<QStringList, DirectTotals>& direct)
{
    QCOMPARE(qsizetype(result.groups.size()), direct.size());
    qint64 bills = 0;
    qint64 unreadable = 0;
    std::vector<qint64> sums(MaintainedWeights().size());
    for (const StatisticsGroup& g : result.groups) {
        const auto found = direct.constFind(g.keys);
        QVERIFY2(found != direct.constEnd(), qPrintable(g.keys.join(QLatin1Char('|'))));
        const DirectTotals& d = *found;
        QCOMPARE(g.totals.bills, d.bills);
        QCOMPARE(g.totals.unreadableBills, d.unreadable);
        for (size_t i = 0; i < sums.size(); ++i) {
            QCOMPARE(g.totals.sums[i].any, d.numbers[i] > 0);
            QCOMPARE(g.totals.sums[i].tenThousandths, d.sums[i]);
            QCOMPARE(g.totals.sums[i].units, ExtremeUnits(d.units[i]));
            sums[i] += d.sums[i];
        }
        bills += d.bills;
        unreadable += d.unreadable;
    }
    QCOMPARE(result.overall.bills, bills);
    QCOMPARE(result.overall.unreadableBills, unreadable);
    for (size_t i = 0; i < sums.size(); ++i)
        QCOMPARE(result.overall.sums[i].tenThousandths, sums[i]);
}
