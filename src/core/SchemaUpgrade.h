#pragma once

// Brings an older database up to date: when aa_staff has no loginflag column
// it is added (every operator gets yes) and the company profile becomes long
// text. Runs before the login dialog fills its operator list. The probe's
// failure is the only one caught; a failing upgrade statement throws
// db::DbError, leaving the statements before it done.
void UpgradeSchema();
