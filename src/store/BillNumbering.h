#pragma once

#include "db/Connection.h"
#include <QString>

struct BillCodeRule;

// The next code of numbering rule <rule> (billconfigid of xt_billconfig):
// the rule's prefix (see BillCodePrefix) for today on the program clock,
// followed by the sequence number after the largest one stored in the rule's
// table, zero-filled to the width of startno.
//
// The largest stored code is the one the rule's maximum statement over the
// table would give. For the tables kept in xt_codemax (see
// core/CodeMaximum.h) it is read from there in a few index probes; the
// statement itself runs only when the kept row is missing or was made for
// other rule settings or another day and no row was kept ahead for today,
// and its result is then kept when the call runs inside a transaction,
// with rows kept ahead for the coming days' prefixes that no code holds yet
// (the only writes this routine makes, and only inside the caller's
// transaction).
//
// Refuses (db::DbError naming the rule) when the next sequence number has
// more digits than the width: such a code would be stored, but the next
// search could not see it, so the same code would come again and again.
//
// Reserves nothing: two calls with no stored row between them give the
// same code. Runs on queries of its own on <connection>, inside the
// caller's transaction when there is one, and catches
// nothing: a missing rule or a failed statement reaches the caller as an
// exception.
QString NewBillCode(db::Connection& connection, int rule);

// Where a rule's sequence stands on today's date: what NewBillCode builds
// its code from.
struct BillSequence {
    QString prefix; // everything before the sequence number
    int next = 1; // the next sequence number
    int width = 0; // the digits the rule gives it (the length of startno)

    // The next number still fits the width; NewBillCode refuses otherwise.
    bool fits() const;
    // It fits, but nine tenths or more of the numbers the width holds are
    // used up: the rule wants a wider start number soon.
    bool nearEnd() const;
    // The largest number the width holds (99 for width 2).
    qint64 largest() const;
};

// The sequence of rule <rule> when numbered with the settings <settings>
// (the rule's row as it stands, or as the settings window is editing it).
// Reads like NewBillCode and writes only what NewBillCode writes (the kept
// maximum, inside the caller's transaction); throws db::DbError.
BillSequence NextBillSequence(db::Connection& connection, int rule, const BillCodeRule& settings);
