#pragma once

struct sqlite3;

namespace db {

// Registers the old dialect's functions on a connection: Month, Year, Day,
// Now, Date (from the program clock), Format (date pictures), Len,
// jet_right and jet_left (the renamed Right and Left). Lengths and positions
// count characters as the program's strings do (UTF-16 units), never bytes.
// Also the weight texts by the program's rule (base/WeightText.h):
// weight_number (ten-thousandths, or null), weight_unit (the unit, '' when
// none; null when no number) and weight_unreadable (1 for a written text the
// rule cannot read, else 0).
void registerJetFunctions(sqlite3* db);

} // namespace db
