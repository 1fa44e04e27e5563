#pragma once

// Brings an older database up to date, step by step, each step only when it
// is missing:
// - when aa_staff has no loginflag column it is added (every operator gets
//   yes) and the company profile becomes long text;
// - the table of largest codes (xt_codemax) and its triggers on the code
//   columns are created (see CodeMaximum.h), in one transaction.
// Runs before the login dialog fills its operator list. Only the probes'
// failures are caught; a failing upgrade statement throws db::DbError,
// leaving the statements before it done.
void UpgradeSchema();
