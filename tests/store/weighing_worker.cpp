// One station's part in a race for a plate: waits for the test's "go",
// then either completes the plate's open weighing into a bill or opens a
// first weighing for it. Prints "saved <saleid>", "gone", "opened <id>" or
// "refused".
//
//   weighing_worker DIR complete|open PLATE TAG
#include "base/Clock.h"
#include "bills/WeighingBills.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/DbError.h"
#include "store/WeighingStore.h"
#include "support/WorkerPatience.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    QTextStream out(stdout);
    try {
        PrepareSession(args[1]);
        ConnectDatabase();
        loggedOperator().name = args[4];
        db::Connection& c = ProgramConnection();
        const bool complete = args[2] == QLatin1String("complete");
        // what the station's window shows before the operator saves
        const std::optional<OpenWeighing> open = complete ? FindOpenWeighing(c, args[3]) : std::nullopt;
        if (complete && !open) {
            QTextStream(stderr) << "no open weighing\n";
            return 1;
        }
        out << "ready" << Qt::endl;
        if (!WaitForGo(args[1])) {
            QTextStream(stderr) << "the test never said go\n";
            return 3;
        }
        const Weighing now{args[4] == QLatin1String("A") ? QStringLiteral("31000") : QStringLiteral("32000"), Now(),
            QStringLiteral("手工")};
        if (complete) {
            BillValues bill;
            bill.texts.insert(QStringLiteral("carno"), args[3]);
            bill.texts.insert(QStringLiteral("unitname"), args[4]);
            bill.texts.insert(QStringLiteral("opname"), args[4]);
            bill.billdate = Today();
            bill.billtime = Now().time();
            const CompletedWeighing done = CompleteWeighingIntoBill(c, *open, bill, now);
            if (done.bill.saleId > 0)
                out << "saved " << done.bill.saleId << Qt::endl;
            else if (done.goneBefore)
                out << "gone" << Qt::endl;
            else {
                QTextStream(stderr) << done.bill.error << "\n";
                return 1;
            }
        } else {
            OpenWeighing w;
            w.carNumber = args[3];
            w.station = args[4];
            w.operatorName = args[4];
            w.first = now;
            const OpenWeighingResult opened = OpenFirstWeighing(c, w);
            if (opened.id > 0)
                out << "opened " << opened.id << Qt::endl;
            else if (opened.error.contains(QStringLiteral("已有未完成的称重")))
                out << "refused" << Qt::endl;
            else {
                QTextStream(stderr) << opened.error << "\n";
                return 1;
            }
        }
    } catch (const db::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
