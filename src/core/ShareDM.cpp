#include "core/ShareDM.h"

#include "core/InstallSettings.h"
#include "core/Installation.h"
#include "core/Startup.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"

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
    ShareDM1->ShareConn.setConnectionString(installation().connectionString);
    try {
        ShareDM1->ShareConn.open();
    } catch (const db::DbError&) {
        // A password change concerns the file only.
        const QString appDir = installation().programDir;
        if (appDir.isEmpty() || !InstallSettings(appDir).exists() || db::NamesServer(installation().connectionString))
            throw;
        QString current;
        try {
            current = BuildConnectionString(appDir, InstallSettings(appDir).databasePassword());
        } catch (const std::exception&) {
            throw db::DbError(QStringLiteral("无法读取数据库密码设置。"));
        }
        if (current == installation().connectionString)
            throw;
        installation().connectionString = current;
        ShareDM1->ShareConn.setConnectionString(current);
        ShareDM1->ShareConn.open();
    }
    ShareDM1->ListConn.openReaderOf(ShareDM1->ShareConn);
}

db::Connection& ProgramConnection()
{
    if (!ShareDM1)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    return ShareDM1->ShareConn;
}

std::unique_ptr<db::Query> NewListQuery()
{
    if (!ShareDM1)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    if (!ShareDM1->ListConn.reading())
        return std::make_unique<db::Query>(&ShareDM1->ListConn);
    for (const auto& reader : ShareDM1->MoreReaders)
        if (!reader->reading())
            return std::make_unique<db::Query>(reader.get());
    auto reader = std::make_unique<db::Connection>();
    reader->openReaderOf(ShareDM1->ShareConn);
    ShareDM1->MoreReaders.push_back(std::move(reader));
    return std::make_unique<db::Query>(ShareDM1->MoreReaders.back().get());
}

void ReleaseDatabase()
{
    ShareDM1 = nullptr;
    dataModule.reset();
}
