#include "printing/BillNumbering.h"

#include "base/Clock.h"
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"
#include "db/DbError.h"
#include "printing/BillCodeRule.h"

namespace {

void openStatement(db::Query& query, const QString& statement)
{
    query.close();
    query.sql().clear();
    query.sql().append(statement);
    query.open();
}

// The rule's row; a missing row leaves every value empty.
BillCodeRule readRule(db::Query& query, int rule)
{
    openStatement(query, QStringLiteral("select * from xt_billconfig where billconfigid=") + QString::number(rule));
    BillCodeRule r;
    if (query.eof())
        return r;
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
QString maximumStatement(const BillCodeRule& r, const QString& prefix, const QString& column, int width)
{
    if (prefix.isEmpty())
        return QStringLiteral("select max(") + column + QStringLiteral(") as maxbillcode from ") + r.tablename;
    if (r.notype) {
        // Only codes with today's prefix count: the sequence restarts with
        // every new prefix. The prefix may stand anywhere in the code.
        return QStringLiteral("select max(Right(") + column + QStringLiteral(",Len(") + column + QStringLiteral(")-")
            + QString::number(prefix.size()) + QStringLiteral(")) as maxbillcode from ") + r.tablename
            + QStringLiteral(" where ") + column + QStringLiteral(" like '%") + QuoteSql(prefix) + QStringLiteral("%'");
    }
    // One sequence across all dates: the largest tail of the whole column.
    return QStringLiteral("select max(Right(") + column + QLatin1Char(',') + QString::number(width)
        + QStringLiteral(")) as maxbillcode from ") + r.tablename;
}

} // namespace

QString NewBillCode(int rule)
{
    if (!ShareDM1)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    db::Query& query = ShareDM1->ShareQuery1;
    const BillCodeRule r = readRule(query, rule);
    const int width = r.startno.size();
    const QString column
        = r.tablename.left(3) == QStringLiteral("aa_") ? QStringLiteral("tablecode") : QStringLiteral("billcode");
    const QString prefix = BillCodePrefix(r, Today());

    openStatement(query, maximumStatement(r, prefix, column, width));
    QString maximum = query.eof() ? QString() : query.fieldByName(QStringLiteral("maxbillcode")).asString();

    // Short stored codes count as zero-filled.
    while (maximum.size() < width)
        maximum.prepend(QLatin1Char('0'));
    const int current = TrailingNumber(maximum, QString::number(width));
    const int next = current > 0 ? current + 1 : 1;

    // Zero-filled to the width; a number that outgrew it keeps all its digits.
    const int digits = QString::number(next).size();
    const QString padded = PadNumber(QStringLiteral("000000000000000"), next);
    const QString sequence
        = digits <= width ? SubText(padded, 16 - width, width) : SubText(padded, 16 - digits, digits);
    return prefix + sequence;
}
