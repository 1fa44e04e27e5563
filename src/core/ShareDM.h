#pragma once

#include "db/Connection.h"
#include "db/Query.h"

#include <memory>
#include <vector>

// The data module: the program's connections to its database. It holds no
// cursor: every routine reads and writes on queries of its own, on the
// connection it is given.
//   ShareConn    the connection every write and short read goes through
//   ListConn     a second connection to the same file, for reading only,
//                opened with ShareConn: long-lived readers (lists walked
//                while the user scrolls, exports, print batches) keep a
//                query of their own on it (NewListQuery), so no routine
//                closes their cursor and their view of the file never keeps
//                ShareConn from saving. While one such cursor is part way
//                through its rows, the connection reads the file as it was
//                when that cursor started; NewListQuery then hands out
//                another reader (opened once, kept for later), so a list
//                read afterwards sees what was saved since.
class TShareDM1 {
public:
    db::Connection ShareConn;
    db::Connection ListConn;
    std::vector<std::unique_ptr<db::Connection>> MoreReaders; // opened as needed, see above
};

// A query of the caller's own on a reader that no other cursor is part way
// through (ListConn when it is free), so it reads the file as it is now.
// Open it at once: until then another call may hand out the same reader.
// Throws db::DbError without a data module.
std::unique_ptr<db::Query> NewListQuery();

// The data module of the run; null until ConnectDatabase().
extern TShareDM1* ShareDM1;

// The connection of the run (ShareDM1->ShareConn): the one place where the
// windows take the connection they hand to the stores. Stores never call
// it; they work on the connection they are given. Throws db::DbError
// without a data module.
db::Connection& ProgramConnection();

// Creates the data module (replacing one that exists), sets the connection
// string from installation() and opens it. When the open fails and the
// installation's password has changed since start-up read it (a password
// change finished while this station was starting), it opens once more with
// the new one. A missing file or a wrong password reaches the caller as
// db::DbError.
void ConnectDatabase();

// Closes the connection and destroys the data module (at exit).
void ReleaseDatabase();
