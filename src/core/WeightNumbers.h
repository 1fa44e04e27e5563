#pragma once

#include <QString>
#include <vector>

namespace db {
class Connection;
}

// The numbers of a bill's weight and fee texts, kept by the database beside
// the texts so that totals are sums over columns (and indexes) instead of
// a reading of every text (base/WeightText.h holds the rule).
//
// For each text column of MaintainedWeights(), ss_sale has
//   <column>num   bigint: the number in ten-thousandths; null when the text
//                 is empty or the rule cannot read it;
//   <column>unit  the unit written ('' when none); null without a number;
// and one column for the bill, weightproblems: the sum of the bits of the
// texts that are written but cannot be read (0 when every text is empty or
// read); null only in rows not yet filled.
//
// Triggers keep them in the same statement as the change of a text: on the
// file after insert and after an update of the texts (they call the
// program's weight functions, so every connection that writes ss_sale must
// be a db::Connection, as for the code maxima); on a server a trigger before
// insert or update, with the server's functions of the same rule
// (db/ServerFunctions.h). The database's own definitions come from
// admin/PreparedDatabase's one table list, which takes its columns from
// here.
struct MaintainedWeight {
    const char* column; // the text column of ss_sale
    const char* caption; // as the bill's boxes name it
    int problemBit;
    QString numberColumn() const;
    QString unitColumn() const;
};
const std::vector<MaintainedWeight>& MaintainedWeights();

extern const char* const WeightProblemsColumn;

// The index that serves period totals: the date, the numbers, the units and
// the problems, so that totals by day, month or year are read from the
// index alone.
extern const char* const WeightIndexName;
QString WeightIndexColumns();

// Whether ss_sale has the columns (an older database has not).
bool WeightColumnsPresent(db::Connection& connection);

// Adds the columns to an older ss_sale (they start as null). Run it inside
// a transaction, then CreateWeightNumbers.
void AddWeightColumns(db::Connection& connection);

// Creates the triggers (and on a server the functions) that are missing and
// the index, and fills the rows not filled yet (weightproblems null).
// Harmless when everything is in place. Run it inside a transaction.
void CreateWeightNumbers(db::Connection& connection);

// Drops the triggers, for a bulk load inside a transaction that ends with
// CreateWeightNumbers, which fills the rows loaded meanwhile in one pass.
void SuspendWeightNumbers(db::Connection& connection);

// Whether the columns and the triggers are in place.
bool WeightNumbersInPlace(db::Connection& connection);
