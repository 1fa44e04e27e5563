#include "support/WindowFixture.h"

#include "core/Session.h"

#include <QDir>
#include <QSaveFile>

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
