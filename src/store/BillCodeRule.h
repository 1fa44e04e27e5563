#pragma once

#include <QDate>
#include <QString>

// One numbering rule of xt_billconfig, as the code generator reads it.
struct BillCodeRule {
    QString billmark; // fixed mark at the start ("单据代号")
    QString codetype; // "年", "年月", "月年", "年月日", "月日年" or "自定义"
    QString separator; // "", "-" or "."
    QString startno; // only its length counts: the width of the sequence number
    QString tablename;
    bool dateseparator = false; // the separator also goes between the date pieces
    bool notype = false; // the sequence restarts whenever the prefix changes
};

// The date part of a code on the given day (empty for "自定义" and any
// unknown type).
QString BillCodeDateText(const BillCodeRule& rule, const QDate& day);

// Mark, separator, date part and separator: everything before the sequence
// number.
QString BillCodePrefix(const BillCodeRule& rule, const QDate& day);

// The first code the rule produces on that day: the prefix followed by
// startno as it stands.
QString BillCodeExample(const BillCodeRule& rule, const QDate& day);
