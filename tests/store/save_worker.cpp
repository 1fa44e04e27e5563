// Saves bills in a loop the way the entry window does: the number is drawn
// when the bill is started, the operator types for a moment, then the
// bill goes through SaveNewBill. Prints "<saleid> <billcode>" per bill.
// Started several at once by test_save_processes, and killed at random by
// its crash test.
//
//   save_worker DIR COUNT TAG     (COUNT 0: until killed, or ends with 4
//                                   after WorkerPatienceMs)
#include "base/Clock.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/DbError.h"
#include "store/BillNumbering.h"
#include "store/BillStore.h"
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
        loggedOperator().name = args[3];
        out << "ready" << Qt::endl;
        // all workers start at the same moment
        if (!WaitForGo(args[1])) {
            QTextStream(stderr) << "the test never said go\n";
            return 3;
        }
        const int count = args[2].toInt();
        const QDeadlineTimer patience(WorkerPatienceMs);
        for (int i = 0; count == 0 || i < count; ++i) {
            if (count == 0 && patience.hasExpired()) {
                QTextStream(stderr) << "not killed in time\n";
                return 4;
            }
            const QString generated = NewBillCode(ProgramConnection(), 2); // when the bill is started
            QThread::msleep(2); // the operator types
            BillValues bill;
            bill.texts.insert(QStringLiteral("carno"), args[3]);
            bill.texts.insert(QStringLiteral("billcode"), generated);
            bill.texts.insert(QStringLiteral("opname"), args[3]);
            bill.texts.insert(QStringLiteral("unitname"), QStringLiteral("站") + QString::number(i % 3));
            bill.billdate = Today();
            bill.billtime = Now().time();
            const NewBillResult saved = SaveNewBill(ProgramConnection(), bill, generated);
            if (saved.saleId < 1) {
                QTextStream(stderr) << saved.error << "\n";
                return 1;
            }
            out << saved.saleId << ' ' << saved.billCode << Qt::endl;
        }
    } catch (const db::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
