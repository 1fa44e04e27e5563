#include "base/WeightText.h"
#include "support/WeightTextCases.h"

#include <QtTest>

class TestWeightText : public QObject {
    Q_OBJECT
private slots:
    void reading_data() { AddWeightTextCases(); }
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(qint64, number);
        QFETCH(QString, unit);
        const WeightReading r = ReadWeightText(text);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.tenThousandths, number);
        QCOMPARE(r.unit, unit);
    }

    void numberTexts_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("whole") << qint64(350000) << "35";
        QTest::newRow("trailing zeros dropped") << qint64(352600) << "35.26";
        QTest::newRow("small") << qint64(7) << "0.0007";
        QTest::newRow("large sum") << qint64(1234567890123456789) << "123456789012345.6789";
        QTest::newRow("negative") << qint64(-15000) << "-1.5";
    }
    void numberTexts()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(TenThousandthsToText(value), text);
    }

    // What the rule reads, written back and read again, is the same number.
    void numberTextsReadBack()
    {
        for (qint64 v : {qint64(0), qint64(1), qint64(9999), qint64(10000), qint64(352600), qint64(999999999999)})
            QCOMPARE(ReadWeightText(TenThousandthsToText(v)).tenThousandths, v);
    }
};

QTEST_APPLESS_MAIN(TestWeightText)
#include "test_weight_text.moc"
