#include "support/WindowFixture.h"

#include "core/Session.h"

WindowFixture::WindowFixture(const QDateTime& now, const QString& operatorName, const QString& operatorType)
    : clock(now)
{
    SessionState& s = session();
    s.OperatorName = operatorName;
    s.OperatorType = operatorType;
    s.LoginOk = true;
}

WindowFixture::~WindowFixture()
{
    // The database set AppDir and the connection string; the rest is the
    // test's. All of it goes back to a fresh start.
    session() = SessionState{};
}
