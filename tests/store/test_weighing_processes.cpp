// Two stations racing for one plate, as two processes on one database (the
// file, and the server in the _server run): of two completing one open
// weighing exactly one makes the bill and the other is told; of two opening
// a first weighing for one plate exactly one opens it.
#include "core/ShareDM.h"
#include "store/WeighingStore.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QtTest>

namespace {

bool waitReady(QProcess& p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(20000))
            return false;
    return p.readLine() == "ready\n";
}

// Runs the two stations A and B at once; their answers, in that order.
QStringList race(const QString& dir, const QString& action, const QString& plate)
{
    QFile::remove(dir + "/go");
    QProcess stations[2];
    const QStringList tags{"A", "B"};
    for (int i = 0; i < 2; ++i)
        stations[i].start(WEIGHING_WORKER, {dir, action, plate, tags[i]});
    for (QProcess& p : stations)
        if (!waitReady(p))
            return {QStringLiteral("not ready: ") + QString::fromUtf8(p.readAllStandardError())};
    QFile go(dir + "/go");
    go.open(QIODevice::WriteOnly);
    go.close();
    QStringList answers;
    for (QProcess& p : stations) {
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError())};
        answers << QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    return answers;
}

} // namespace

class TestWeighingProcesses : public QObject {
    Q_OBJECT
private slots:
    void exactlyOneStationCompletesAnOpenWeighing()
    {
        TestDatabase db;
        for (int round = 0; round < 4; ++round) {
            const QString plate = QStringLiteral("京A1000") + QString::number(round);
            OpenWeighing w;
            w.carNumber = plate;
            w.station = QStringLiteral("一号磅");
            w.first = {QStringLiteral("12000"), QDateTime::currentDateTime(), QStringLiteral("仪表")};
            QVERIFY(OpenFirstWeighing(ProgramConnection(), w).id > 0);

            const QStringList answers = race(db.dir(), QStringLiteral("complete"), plate);
            QCOMPARE(answers.size(), 2);
            QCOMPARE(answers.filter(QRegularExpression("^saved \\d+$")).size(), 1);
            QCOMPARE(answers.count(QStringLiteral("gone")), 1);
            QCOMPARE(db.count("ss_sale", "carno='" + plate + "'"), 1);
            QCOMPARE(db.count("ss_openweighing", "plate='" + plate + "'"), 0);
            QCOMPARE(db.scalar("select tareweight from ss_sale where carno='" + plate + "'"), QStringLiteral("12000"));
        }
        QCOMPARE(db.count("xt_log", "opcontent='【新增】单据（两次称重）'"), 4);
    }

    void exactlyOneStationOpensAFirstWeighing()
    {
        TestDatabase db;
        for (int round = 0; round < 3; ++round) {
            const QString plate = QStringLiteral("苏E2000") + QString::number(round);
            const QStringList answers = race(db.dir(), QStringLiteral("open"), plate);
            QCOMPARE(answers.size(), 2);
            QCOMPARE(answers.filter(QRegularExpression("^opened \\d+$")).size(), 1);
            QCOMPARE(answers.count(QStringLiteral("refused")), 1);
            QCOMPARE(db.count("ss_openweighing", "plate='" + plate + "'"), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestWeighingProcesses)
#include "test_weighing_processes.moc"
