#include "core/ShareDM.h"

#include "core/Session.h"

#include <memory>

namespace {
std::unique_ptr<TShareDM1> dataModule;
}

TShareDM1* ShareDM1 = nullptr;

void ConnectDatabase()
{
    ReleaseDatabase();
    dataModule = std::make_unique<TShareDM1>();
    ShareDM1 = dataModule.get();
    ShareDM1->ShareConn.close();
    ShareDM1->ShareConn.setConnectionString(session().ConnectionString);
    ShareDM1->ShareConn.open();
}

void ReleaseDatabase()
{
    ShareDM1 = nullptr;
    dataModule.reset();
}
