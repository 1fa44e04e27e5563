#include "scale/Stability.h"

#include <QtTest>

using scale::Reading;

class TestStability : public QObject {
    Q_OBJECT
private slots:
    // `course`: one reading a word, "<weight>" without a motion flag,
    // "<weight>s" / "<weight>m" with the indicator's stable / moving flag,
    // "OL" an overload, "<weight>lb" in pounds. `verdicts`: one character a
    // reading, '.' not stable, 's' stable but not to be captured, 'C'
    // capturable. Rules: 3 samples, the given tolerance, minimum 20.
    void verdicts_data()
    {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("verdicts");
        // clang-format off
        QTest::newRow("run of three") << 0.0 << "100 100 100 100" << "..CC";
        QTest::newRow("change restarts the run") << 0.0 << "100 100 101 101 101" << "....C";
        QTest::newRow("within tolerance") << 1.0 << "100 101 100 100 98" << "..CC.";
        QTest::newRow("spread beyond tolerance") << 1.0 << "100 101 102 102" << "...C";
        QTest::newRow("tolerance edge, decimals") << 0.5 << "100.0 100.5 100.0 101.0" << "..C.";
        QTest::newRow("indicator flag wins") << 0.0 << "100m 100m 100s 250s" << "..CC";
        QTest::newRow("moving flag over a steady run") << 0.0 << "100 100 100 100m" << "..C.";
        QTest::newRow("below minimum weight") << 0.0 << "19 19 19 20" << "..s.";
        QTest::newRow("minimum reached") << 0.0 << "20 20 20" << "..C";
        QTest::newRow("empty platform") << 0.0 << "0 0 0 0" << "..ss";
        QTest::newRow("negative never captured") << 0.0 << "-50 -50 -50" << "..s";
        QTest::newRow("overload breaks the run") << 0.0 << "100 100 OL 100 100 100" << ".....C";
        QTest::newRow("unit change breaks the run") << 0.0 << "100 100 100lb 100lb 100lb" << "....C";
        // clang-format on
    }

    void verdicts()
    {
        QFETCH(double, tolerance);
        QFETCH(QString, course);
        QFETCH(QString, verdicts);
        scale::StabilityJudge judge({3, tolerance, 20});
        QString got;
        for (QString word : course.split(' ')) {
            Reading reading;
            reading.unit = QStringLiteral("kg");
            if (word == u"OL") {
                reading.kind = Reading::Kind::Overload;
            } else {
                if (word.endsWith(u"lb")) {
                    reading.unit = QStringLiteral("lb");
                    word.chop(2);
                } else if (word.endsWith(u's') || word.endsWith(u'm')) {
                    reading.motion = word.endsWith(u's') ? Reading::Motion::Stable : Reading::Motion::Moving;
                    word.chop(1);
                }
                const qsizetype point = word.indexOf(u'.');
                reading.decimals = point < 0 ? 0 : int(word.size() - point - 1);
                reading.value = QString(word).remove(u'.').toLongLong();
            }
            const auto verdict = judge.judge(reading);
            got += verdict.capturable ? u'C' : verdict.stable ? u's' : u'.';
        }
        QCOMPARE(got, verdicts);
    }
};

QTEST_GUILESS_MAIN(TestStability)
#include "test_stability.moc"
