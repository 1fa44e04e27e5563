// Adds operators in a loop through the staff directory's routine, each with
// the code left empty, and prints their keys and codes: started twice at
// once by test_staff_processes.
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/DbError.h"
#include "store/StaffStore.h"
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
        out << "ready" << Qt::endl;
        if (!WaitForGo(args[1])) {
            QTextStream(stderr) << "the test never said go\n";
            return 3;
        }
        const int count = args[2].toInt();
        for (int i = 0; i < count; ++i) {
            StaffValues v;
            v.name = args[3] + QString::number(i);
            v.type = QStringLiteral("录入人");
            const StaffSaveResult result = AddOperator(ProgramConnection(), v);
            if (!result.ok()) {
                QTextStream(stderr) << StaffSaveMessage(result) << "\n";
                return 1;
            }
            out << result.staffId << ' ' << result.code << "\n";
            out.flush();
            QThread::msleep(10); // an operator's pace, so the other worker gets its turns
        }
    } catch (const db::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
