// Writes the day's exit backup of the database in DIR over and over, the
// way closing stations do, until it is killed (or ends with 4 after
// WorkerPatienceMs). Prints "ready" once the database is open and "done"
// after every complete copy.
//
//   backup_worker DIR
#include "base/Clock.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/DbError.h"
#include "shell/ExitBackup.h"
#include "support/WorkerPatience.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return 2;
    QTextStream out(stdout);
    try {
        PrepareSession(args[1]);
        ConnectDatabase();
        out << "ready" << Qt::endl;
        const QDeadlineTimer patience(WorkerPatienceMs);
        while (!patience.hasExpired()) {
            if (!shell::WriteExitBackup(ShareDM1->ShareConn, args[1], Today()))
                return 1;
            out << "done" << Qt::endl;
        }
        QTextStream(stderr) << "not killed in time\n";
        return 4;
    } catch (const db::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
}
