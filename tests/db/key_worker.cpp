// Allocates keys in a loop, each with a bill row, and prints them: started
// twice at once by test_key_processes.
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"
#include "core/Startup.h"
#include "db/DbError.h"
#include "support/SqlLiteral.h"
#include "support/WorkerPatience.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    QTextStream out(stdout);
    try {
        PrepareSession(args[1]);
        ConnectDatabase();
        // both workers start allocating at the same moment
        out << "ready" << Qt::endl;
        if (!WaitForGo(args[1])) {
            QTextStream(stderr) << "the test never said go\n";
            return 3;
        }
        const int count = args[2].toInt();
        for (int i = 0; i < count; ++i) {
            db::Transaction t(ShareDM1->ShareConn);
            const int key = NextTableKey(ProgramConnection(), QStringLiteral("ss_sale"));
            ShareDM1->ShareConn.execute(
                QStringLiteral("insert into ss_sale(saleid,carno)values(%1,'%2')").arg(key).arg(QuoteSql(args[3])));
            t.commit();
            out << key << "\n";
            out.flush();
            QThread::msleep(10); // an operator's pace, so the other worker gets its turns
        }
    } catch (const db::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
