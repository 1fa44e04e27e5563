#pragma once

// How a begin waits for another station's write lock, the same on the file
// and on the server.

#include "db/Connection.h"
#include "db/DbError.h"

#include <QList>
#include <QtTest>

// holder and waiter: two connections to one database, neither in a
// transaction. Leaves both out of transactions.
inline void CheckLockWaits(db::Connection& holder, db::Connection& waiter)
{
    holder.beginTrans(); // another station writes

    // Unwatched: one wait, then the database is busy.
    waiter.setLockWait(300);
    QVERIFY_THROWS_EXCEPTION(db::DbBusyError, waiter.beginTrans());
    QCOMPARE(waiter.transactionLevel(), 0);

    // Watched: told between turns how long it has waited, and stopped when
    // the watcher says so, long before the wait is over.
    waiter.setLockWait(20000);
    {
        QList<int> told;
        const db::LockWaitWatch watch(waiter, [&told](int waitedMs) {
            told << waitedMs;
            return told.size() < 3;
        });
        QVERIFY_THROWS_EXCEPTION(db::DbBusyError, waiter.beginTrans());
        QCOMPARE(told.size(), 3);
        QVERIFY2(0 < told[0] && told[0] < told[1] && told[1] < told[2] && told[2] < 20000,
            qPrintable(QStringLiteral("%1 %2 %3").arg(told[0]).arg(told[1]).arg(told[2])));
        QCOMPARE(waiter.transactionLevel(), 0);
    }

    // Watched, and the other station lets go meanwhile: the begin goes on.
    {
        int told = 0;
        const db::LockWaitWatch watch(waiter, [&](int) {
            if (++told == 1)
                holder.rollbackTrans();
            return true;
        });
        waiter.beginTrans();
        QCOMPARE(told, 1);
        QCOMPARE(waiter.transactionLevel(), 1);
        waiter.execute(QStringLiteral("insert into aa_unit(unitid,name)values(77,'等到了')"));
        waiter.commitTrans();
    }

    // Watched until the wait is over: busy, as unwatched.
    waiter.setLockWait(600);
    holder.beginTrans();
    {
        int told = 0;
        const db::LockWaitWatch watch(waiter, [&told](int) {
            ++told;
            return true;
        });
        QVERIFY_THROWS_EXCEPTION(db::DbBusyError, waiter.beginTrans());
        QVERIFY(told >= 1);
    }
    holder.rollbackTrans();
    QCOMPARE(waiter.transactionLevel(), 0);
}
