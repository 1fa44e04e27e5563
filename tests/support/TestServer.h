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

// A session on a database of the test server that holds an advisory lock
// (session level) until it goes; a constraint trigger that takes the same
// lock at commit (see WaitAtCommitTrigger) keeps a COMMIT on that database
// waiting inside the server before its commit record is written.
class HeldLock {
public:
    static constexpr long long Key = 4711;
    explicit HeldLock(const QString& database);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    struct Session;
    Session* session_;
};

// The server SQL of a deferred constraint trigger on table whose check, at
// commit, waits for HeldLock's lock.
QString WaitAtCommitTrigger(const QString& table);

// Waits on a thread of its own until a session of database waits inside a
// COMMIT for waitEvent ("advisory" for HeldLock, "SyncRep" for
// CommitsAwaitAStandby), then calls act with that session's process id
// (on that thread). Started by the constructor, joined by the destructor;
// gives up after a minute.
class CommitInterrupter {
public:
    CommitInterrupter(const QString& database, const QString& waitEvent, std::function<void(int pid)> act);
    ~CommitInterrupter();
    CommitInterrupter(const CommitInterrupter&) = delete;
    CommitInterrupter& operator=(const CommitInterrupter&) = delete;

    // Waits for the thread; true when it found the COMMIT and acted.
    bool finish();
    QString error() const { return error_; }

private:
    std::thread thread_;
    std::atomic<bool> acted_{false};
    QString error_;
};
