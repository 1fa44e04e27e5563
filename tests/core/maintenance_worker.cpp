// Works on the database in DIR over and over until it is killed (or ends
// with 4 after WorkerPatienceMs), the way the maintenance commands do.
// Prints "ready" once the database is open and "done" after every complete
// step.
//
//   maintenance_worker DIR hold      (only keeps the database open)
//   maintenance_worker DIR compact
//   maintenance_worker DIR backup TARGET
//   maintenance_worker DIR restore BACKUP1 BACKUP2   (restores them in turn)
#include "core/DatabaseMaintenance.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/DbError.h"
#include "support/WorkerPatience.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    QTextStream out(stdout);
    try {
        PrepareSession(args[1]);
        ConnectDatabase();
        const QString password = ShareDM1->ShareConn.password();
        out << "ready" << Qt::endl;
        const QDeadlineTimer patience(WorkerPatienceMs);
        if (args[2] == QLatin1String("hold")) { // a station that only has the file open
            QTimer::singleShot(WorkerPatienceMs, &app, [&app] { app.exit(4); });
            return app.exec();
        }
        if (args[2] == QLatin1String("compact")) {
            while (!patience.hasExpired()) {
                CompactDatabase();
                out << "done" << Qt::endl;
            }
            return 4;
        }
        if (args[2] == QLatin1String("backup") && args.size() == 4) {
            while (!patience.hasExpired()) {
                BackupDatabase(ShareDM1->ShareConn, args[1], args[3]);
                out << "done" << Qt::endl;
            }
            return 4;
        }
        if (args[2] != QLatin1String("restore") || args.size() != 5)
            return 2;
        RestoreSteps steps;
        steps.closeConnections = [] {
            ShareDM1->ListConn.close();
            ShareDM1->ShareConn.close();
        };
        for (int i = 0; !patience.hasExpired(); ++i) {
            const RestoreResult result = RestoreDatabase(args[1], args[3 + i % 2], password, steps);
            if (result.outcome != RestoreResult::Restored) {
                QTextStream(stderr) << result.reason << "\n";
                return 1;
            }
            out << "done" << Qt::endl;
        }
        return 4;
    } catch (const db::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
}
