#pragma once

// The steps a test gives a restore: this station's connections closed as
// the program closes them before the database is replaced, and opened
// again afterwards, as the restarted program would.

#include "core/DatabaseMaintenance.h"
#include "core/ShareDM.h"
#include "db/Connection.h"

// closed (when given) tells whether the restore got as far as closing them.
inline RestoreSteps ClosingSteps(bool* closed = nullptr)
{
    RestoreSteps steps;
    steps.closeConnections = [closed] {
        if (closed)
            *closed = true;
        ShareDM1->MoreReaders.clear();
        ShareDM1->ListConn.close();
        ShareDM1->ShareConn.close();
    };
    return steps;
}

inline void ReopenConnections()
{
    if (!ShareDM1->ShareConn.connected()) {
        ShareDM1->ShareConn.open();
        ShareDM1->ListConn.openReaderOf(ShareDM1->ShareConn);
    }
}
