#include "store/BillCodeRule.h"

QString BillCodeDateText(const BillCodeRule& rule, const QDate& day)
{
    const QString yyyy = day.toString(QStringLiteral("yyyy"));
    const QString mm = day.toString(QStringLiteral("MM"));
    const QString dd = day.toString(QStringLiteral("dd"));
    const QString ds = rule.dateseparator ? rule.separator : QString();
    const QString& t = rule.codetype;
    if (t == QStringLiteral("年"))
        return yyyy;
    if (t == QStringLiteral("年月"))
        return yyyy + ds + mm;
    if (t == QStringLiteral("月年"))
        return mm + ds + yyyy;
    if (t == QStringLiteral("年月日"))
        return yyyy + ds + mm + ds + dd;
    if (t == QStringLiteral("月日年"))
        return mm + ds + dd + ds + yyyy;
    return QString();
}

QString BillCodePrefix(const BillCodeRule& rule, const QDate& day)
{
    const QString date = BillCodeDateText(rule, day);
    if (date.isEmpty())
        return rule.billmark + rule.separator;
    return rule.billmark + rule.separator + date + rule.separator;
}

QString BillCodeExample(const BillCodeRule& rule, const QDate& day) { return BillCodePrefix(rule, day) + rule.startno; }
