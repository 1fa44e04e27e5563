#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

// The cluster of the test server when scripts/test-server.sh made it on
// this machine: the tests that stop and start it, or change how it commits,
// need it (and run alone, RUN_SERIAL). Empty when KELVO_TEST_SERVER names
// another server.
QString TestClusterFolder();

// Runs scripts/test-server.sh ACTION on that cluster ("restart", "halt",
// "resume"); waits until it is done. Returns the script's error output, ""
// when it succeeded.
QString RunTestServerScript(const QString& action);

// Restarts the cluster at once (every session ends, as a restart at a site
// does) and waits until it accepts connections again. A failure fails the
// running test (QTest::qFail); the caller goes on.
void RestartTestServer();

// A statement on the test server's maintenance database; throws
// db::DbError.
void OnTestServer(const QString& sql);

// While it lives, every commit that wrote something waits on the server
// for a standby that never answers (synchronous_standby_names): its commit
// record is written, so the transaction is committed on the server, but the
// station's COMMIT gets no answer until that session ends. The constructor
// returns once a commit does wait, the destructor once commits no longer
// do. Server-wide: only for tests that run alone.
class CommitsAwaitAStandby {
public:
    CommitsAwaitAStandby();
    ~CommitsAwaitAStandby();
    CommitsAwaitAStandby(const CommitsAwaitAStandby&) = delete;
    CommitsAwaitAStandby& operator=(const CommitsAwaitAStandby&) = delete;
};

// While it lives, a COMMIT on database that wrote to a table with
// WaitAtCommitTrigger waits inside the server, before its commit record is
// written, in a loop of short sleeps (wait event "PgSleep") that ends when
// the gate goes. The gate is a row of a table, not a lock: a restart of the
// server ends the waiting session without ever letting its commit through,
// whichever process the server stops first. The destructor opens the gate
// on a new session (the server must be up again by then).
class CommitGate {
public:
    explicit CommitGate(const QString& database);
    ~CommitGate();
    CommitGate(const CommitGate&) = delete;
    CommitGate& operator=(const CommitGate&) = delete;

private:
    QString database_;
};

// The server SQL of a deferred constraint trigger on table whose check, at
// commit, waits while a CommitGate lives.
QString WaitAtCommitTrigger(const QString& table);

// Waits on a thread of its own until a session of database waits for
// waitEvent ("PgSleep" for CommitGate or a sleeping trigger, "SyncRep" for
// CommitsAwaitAStandby) inside a statement that starts with statement
// ("COMMIT"; empty for any), then calls act with that session's process id
// (on that thread). Started by the constructor, joined by the destructor;
// gives up after a minute.
class WaitInterrupter {
public:
    WaitInterrupter(const QString& database, const QString& waitEvent, const QString& statement,
        std::function<void(int pid)> act);
    ~WaitInterrupter();
    WaitInterrupter(const WaitInterrupter&) = delete;
    WaitInterrupter& operator=(const WaitInterrupter&) = delete;

    // Waits for the thread; true when it found the COMMIT and acted.
    bool finish();
    QString error() const { return error_; }

private:
    std::thread thread_;
    std::atomic<bool> acted_{false};
    QString error_;
};
