#pragma once

struct sqlite3;

namespace db {

// Registers the old dialect's functions on a connection: Month, Year, Day,
// Now, Date (from the program clock), Format (date pictures), Len,
// jet_right and jet_left (the renamed Right and Left). Lengths and positions
// count characters as the program's strings do (UTF-16 units), never bytes.
void registerJetFunctions(sqlite3* db);

} // namespace db
