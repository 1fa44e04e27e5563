#pragma once

#include "db/Connection.h"
#include "db/Query.h"

// The shared data module: the program's one database connection and the
// queries that every window uses on it.
//   ShareQuery1  shared read query (OpenTable, key look-ups)
//   ShareUpdate1 shared write query
//   PrintQuery1  the print master query; PrintQuery2 is never opened
class TShareDM1 {
public:
    db::Connection ShareConn; // declared first: the queries go before it
    db::Query ShareQuery1{&ShareConn};
    db::Query ShareUpdate1{&ShareConn};
    db::Query PrintQuery1{&ShareConn};
    db::Query PrintQuery2{&ShareConn};
};

// The data module of the run; null until ConnectDatabase().
extern TShareDM1* ShareDM1;

// Creates the data module (replacing one that exists), sets the connection
// string from the session and opens it. When the open fails and the
// installation's password has changed since the session read it (a password
// change finished while this station was starting), it opens once more with
// the new one. A missing file or a wrong password reaches the caller as
// db::DbError.
void ConnectDatabase();

// Closes the connection and destroys the data module (at exit).
void ReleaseDatabase();
