// kelvo: the weighing-bill program.
#include "core/SchemaUpgrade.h"
#include "core/Session.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelvo计量单打印软件15.0"));
    QTextStream err(stderr);
    try {
        PrepareSession(QCoreApplication::applicationDirPath());
        ConnectDatabase();
        UpgradeSchema();
    } catch (const db::DbError& e) {
        err << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << QString::fromStdString(e.what()) << "\n";
        return 1;
    }
    // The windows (login, main window) are not part of this build yet.
    err << "数据库已连接：" << ShareDM1->ShareConn.fileName() << "\n"
        << "程序的窗口（登录、主窗口）尚未实现，程序到此结束。\n";
    ReleaseDatabase();
    return 0;
}
