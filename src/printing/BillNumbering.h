#pragma once

#include <QString>

// The next code of numbering rule <rule> (billconfigid of xt_billconfig):
// the rule's prefix (see BillCodePrefix) for today on the program clock,
// followed by the sequence number after the largest one stored in the rule's
// table, zero-filled to the width of startno.
//
// Reserves and writes nothing: two calls with no stored row between them
// give the same code. Runs on ShareDM1->ShareQuery1 (whatever was open there
// is lost), inside the caller's transaction when there is one, and catches
// nothing: a missing rule or a failed statement reaches the caller as an
// exception.
QString NewBillCode(int rule);
