#include "store/BillNumbering.h"

#include "base/Clock.h"
#include "core/CodeMaximum.h"
#include "core/SqlRoutines.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "store/BillCodeRule.h"

#include <algorithm>
#include <optional>

namespace {

void openStatement(db::Query& query, const QString& statement, const QVariantList& values = {})
{
    query.setSql(statement, values);
    query.open();
}

// The rule's row; a missing row leaves every value empty. The rule's name
// (billtype) goes to *name.
BillCodeRule readRule(db::Query& query, int rule, QString* name)
{
    openStatement(query, QStringLiteral("select * from xt_billconfig where billconfigid=?"), {rule});
    BillCodeRule r;
    if (query.eof())
        return r;
    *name = query.fieldByName(QStringLiteral("billtype")).asString();
    r.billmark = query.fieldByName(QStringLiteral("billmark")).asString();
    r.codetype = query.fieldByName(QStringLiteral("codetype")).asString();
    r.separator = query.fieldByName(QStringLiteral("separator")).asString();
    r.startno = query.fieldByName(QStringLiteral("startno")).asString();
    r.tablename = query.fieldByName(QStringLiteral("tablename")).asString();
    r.dateseparator = query.fieldByName(QStringLiteral("dateseparator")).asBoolean();
    r.notype = query.fieldByName(QStringLiteral("notype")).asBoolean();
    return r;
}

// The statement whose "maxbillcode" ends in the largest sequence number
// stored so far.
BoundSql maximumStatement(const BillCodeRule& r, const QString& prefix, const QString& column, int width)
{
    if (prefix.isEmpty())
        return {QStringLiteral("select max(") + column + QStringLiteral(") as maxbillcode from ") + r.tablename, {}};
    if (r.notype) {
        // Only codes with today's prefix count: the sequence restarts with
        // every new prefix. The prefix may stand anywhere in the code (its
        // "%" and "_" match as in any like pattern).
        return {QStringLiteral("select max(Right(") + column + QStringLiteral(",Len(") + column + QStringLiteral(")-")
                + QString::number(prefix.size()) + QStringLiteral(")) as maxbillcode from ") + r.tablename
                + QStringLiteral(" where ") + column + QStringLiteral(" like ?"),
            {QLatin1Char('%') + prefix + QLatin1Char('%')}};
    }
    // One sequence across all dates: the largest tail of the whole column.
    return {QStringLiteral("select max(Right(") + column + QLatin1Char(',') + QString::number(width)
            + QStringLiteral(")) as maxbillcode from ") + r.tablename,
        {}};
}

// Which kept maximum (xt_codemax, see CodeMaximum.h) answers the maximum
// statement; nullopt when only the statement itself can.
struct KeptMaximum {
    int mode = 0;
    QString pattern;
    int size = 0;
};

std::optional<KeptMaximum> keptMaximumFor(
    db::Connection& connection, const BillCodeRule& r, const QString& prefix, const QString& column, int width)
{
    if (!CodeMaximumCovers(connection, r.tablename, column))
        return std::nullopt;
    if (prefix.isEmpty())
        return KeptMaximum{0, QString(), 0};
    if (!r.notype)
        return KeptMaximum{1, QString(), width};
    // A "%" in the prefix would let shorter codes match; such rules scan.
    if (prefix.contains(QLatin1Char('%')))
        return std::nullopt;
    return KeptMaximum{2, QLatin1Char('%') + prefix + QLatin1Char('%'), static_cast<int>(prefix.size())};
}

// The largest stored code, or its tail, as the maximum statement gives it
// ("" when no code counts).
//
// Read from xt_codemax when the rule's row there matches the rule as it
// stands. Otherwise the statement runs; inside the caller's transaction
// (which holds the write lock, so no other station can store a code
// between the scan and the row) the result is kept for the next call.
// Outside a transaction nothing is written.
QString currentMaximum(db::Connection& connection, int rule, const BillCodeRule& r, const QString& prefix,
    const QString& column, int width)
{
    const std::optional<KeptMaximum> kept = keptMaximumFor(connection, r, prefix, column, width);
    db::Query query(&connection);
    if (kept) {
        openStatement(query,
            QStringLiteral("select tablename,mode,pattern,size,maxcode as maxbillcode from xt_codemax where ruleid=?"),
            {rule});
        if (!query.eof()
            && query.fieldByName(QStringLiteral("tablename")).asString().compare(r.tablename, Qt::CaseInsensitive) == 0
            && query.fieldByName(QStringLiteral("mode")).asInteger() == kept->mode
            && query.fieldByName(QStringLiteral("pattern")).asString() == kept->pattern
            && query.fieldByName(QStringLiteral("size")).asInteger() == kept->size)
            return query.fieldByName(QStringLiteral("maxbillcode")).asString();
    }

    const BoundSql statement = maximumStatement(r, prefix, column, width);
    openStatement(query, statement.text, statement.values);
    const db::Field found = query.eof() ? db::Field() : query.fieldByName(QStringLiteral("maxbillcode"));
    query.close();
    if (kept && connection.inTransaction()) {
        connection.execute(QStringLiteral("delete from xt_codemax where ruleid=?"), {rule});
        connection.execute(
            QStringLiteral("insert into xt_codemax(ruleid,tablename,mode,pattern,size,maxcode)values(?,?,?,?,?,?)"),
            {rule, r.tablename.toLower(), kept->mode, kept->pattern, kept->size,
                found.isNull() ? QVariant() : QVariant(found.asString())});
    }
    return found.asString();
}

} // namespace

bool BillSequence::fits() const { return next <= largest(); }

bool BillSequence::nearEnd() const { return fits() && next > largest() * 9 / 10; }

qint64 BillSequence::largest() const
{
    // Zero-filling works on 15 places, so a wider width behaves as 15.
    qint64 n = 1;
    for (int i = 0; i < std::min(width, 15); ++i)
        n *= 10;
    return n - 1;
}

BillSequence NextBillSequence(db::Connection& connection, int rule, const BillCodeRule& r)
{
    BillSequence s;
    s.width = r.startno.size();
    s.prefix = BillCodePrefix(r, Today());
    const QString column
        = r.tablename.left(3) == QStringLiteral("aa_") ? QStringLiteral("tablecode") : QStringLiteral("billcode");

    QString maximum = currentMaximum(connection, rule, r, s.prefix, column, s.width);

    // Short stored codes count as zero-filled.
    while (maximum.size() < s.width)
        maximum.prepend(QLatin1Char('0'));
    const int current = TrailingNumber(maximum, QString::number(s.width));
    s.next = current > 0 ? current + 1 : 1;
    return s;
}

QString NewBillCode(db::Connection& connection, int rule)
{
    QString ruleName;
    db::Query ruleQuery(&connection);
    const BillCodeRule r = readRule(ruleQuery, rule, &ruleName);
    ruleQuery.close();
    const BillSequence s = NextBillSequence(connection, rule, r);

    // A number wider than the rule's width would be stored, but the next
    // search (which reads only the last <width> characters, or compares
    // texts of different lengths) would not see it and the same code would
    // come again and again.
    if (!s.fits())
        throw db::DbError(QStringLiteral("流水号已超出编号位数，请在系统设置中加大起始编号位数（编号规则：%1）。")
                              .arg(ruleName.isEmpty() ? QString::number(rule) : ruleName));
    const QString padded = PadNumber(QStringLiteral("000000000000000"), s.next);
    return s.prefix + SubText(padded, 16 - s.width, s.width);
}
