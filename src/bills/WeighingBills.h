#pragma once

#include "store/BillValues.h"
#include "db/Connection.h"
#include "store/WeighingStore.h"

// The bill a two-pass weighing ends in, saved through the new-bill save.

// The bill of an open weighing completed by its second weighing: the boxes
// the first weighing filled where the bill leaves them empty, gross, tare
// and net from both weights with both times, saved by SaveNewBill (number,
// log row "【新增】单据（两次称重）") inside CompleteOpenWeighing, so the open
// weighing goes exactly when the bill comes.
CompletedWeighing CompleteWeighingIntoBill(db::Connection& connection, const OpenWeighing& open, BillValues bill,
    const Weighing& second, const QString& generatedCode = QString());
