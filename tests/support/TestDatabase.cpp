#include "TestDatabase.h"

#include "admin/PreparedDatabase.h"
#include "core/InstallSettings.h"
#include "core/Session.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/Query.h"

#include <QDate>
#include <stdexcept>

TestDatabase::TestDatabase(const QString& password) : password_(password)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary directory");
    CreatePreparedDatabase(file(), password_, QDate(2014, 5, 20));
    session().ConnectionString = BuildConnectionString(dir_.path(), password_);
    session().AppDir = dir_.path();
    ConnectDatabase();
}

TestDatabase::~TestDatabase() { ReleaseDatabase(); }

QString TestDatabase::file() const { return DatabaseFilePath(dir_.path()); }

void TestDatabase::exec(const QString& sql) { ShareDM1->ShareConn.execute(sql); }

QString TestDatabase::scalar(const QString& sql)
{
    db::Query q(&ShareDM1->ShareConn);
    q.setSql(sql);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

int TestDatabase::count(const QString& table, const QString& condition)
{
    return scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + condition).toInt();
}
