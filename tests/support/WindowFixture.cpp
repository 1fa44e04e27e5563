#include "support/WindowFixture.h"

#include "core/LoggedOperator.h"
#include "core/Startup.h"

#include <QDir>
#include <QSaveFile>

WindowFixture::WindowFixture(const QDateTime& now, const QString& operatorName, const QString& operatorType)
    : clock(now)
{
    LoggedOperator& logged = loggedOperator();
    logged.name = operatorName;
    logged.type = operatorType;
    logged.loggedIn = true;
}

WindowFixture::~WindowFixture()
{
    // The database set the program directory and the connection string; the
    // rest is the test's. All of it goes back to a fresh start.
    ResetRunState();
}

QByteArray WindowFixture::BillNumberTemplate()
{
    return R"(<TfrxReport><TfrxReportPage Name="Page1">
<TfrxMasterData Name="M" Top="0" Height="40" DataSetName="frxDBDataset1"><TfrxMemoView Name="Code" Width="300" Height="20" Text="[frxDBDataset1.&#34;磅单编号&#34;]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)";
}

bool WindowFixture::writePrintTemplate(const QByteArray& data, const QString& file)
{
    if (!QDir(db.dir()).mkpath(QStringLiteral("Print")))
        return false;
    QSaveFile out(db.dir() + QStringLiteral("/Print/") + file);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
}
