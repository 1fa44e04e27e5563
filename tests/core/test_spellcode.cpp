#include "core/SpellCode.h"

#include <QFile>
#include <QProcess>
#include <QTest>

class TestSpellCode : public QObject {
    Q_OBJECT
private slots:
    void spellCode_data();
    void spellCode();
    void everyReadingCovered();
};

void TestSpellCode::spellCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("station") << QStringLiteral("一号站") << QStringLiteral("YHZ");
    QTest::newRow("person") << QStringLiteral("系统管理员") << QStringLiteral("XTGLY");
    // Only the first reading counts: 沈 shěn/chén, 长 zhǎng/cháng, 单 dān/shàn.
    QTest::newRow("first reading") << QStringLiteral("沈长单") << QStringLiteral("SZD");
    // Readings that start with a toned vowel or a toned consonant.
    QTest::newRow("toned initial") << QStringLiteral("爱嗯欧") << QStringLiteral("ANO");
    QTest::newRow("mixed") << QStringLiteral("3号 磅房a-b（东）") << QStringLiteral("3HBFABD");
    QTest::newRow("ascii only") << QStringLiteral("abc-XYZ_09") << QStringLiteral("ABCXYZ09");
    // Full-width letters and digits are not ASCII: dropped.
    QTest::newRow("full width") << QStringLiteral("ＡＢ１２") << QString();
    // Extension A, a compatibility ideograph, extensions B and G (surrogate pairs).
    QTest::newRow("extension A") << QStringLiteral("\u3400") << QStringLiteral("Q");
    QTest::newRow("compatibility") << QStringLiteral("\uFA18") << QStringLiteral("L");
    QTest::newRow("extension B") << QString::fromUcs4(U"\U00020001\U0002A6A5站") << QStringLiteral("QZZ");
    QTest::newRow("extension G") << QString::fromUcs4(U"\U00030EDD\U00030EDD面") << QStringLiteral("BBM");
    // Ideographs without a reading, symbols and a lone surrogate go.
    QTest::newRow("no reading") << QStringLiteral("兙〇站") << QStringLiteral("Z");
    QTest::newRow("lone surrogate") << (QStringLiteral("a") + QChar(0xD840) + QStringLiteral("b"))
                                    << QStringLiteral("AB");
}

void TestSpellCode::spellCode()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QCOMPARE(SpellCodeOf(text), code);
}

// Every character the Unihan data gives a Mandarin reading, read straight
// from the installed data (package unicode-data): a stale table or a slip
// at the edge of a segment shows here.
void TestSpellCode::everyReadingCovered()
{
    const QString data = QStringLiteral("/usr/share/unicode/Unihan_Readings.txt.bz2");
    QVERIFY2(QFile::exists(data), "install unicode-data");
    QProcess bzcat;
    bzcat.start(QStringLiteral("bzcat"), {data});
    QVERIFY(bzcat.waitForFinished(60000));
    const QList<QByteArray> lines = bzcat.readAllStandardOutput().split('\n');

    int checked = 0;
    QStringList wrong;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 3 || parts[1] != "kMandarin")
            continue;
        const char32_t cp = parts[0].mid(2).toUInt(nullptr, 16);
        const QString reading = QString::fromUtf8(parts[2]).split(QLatin1Char(' ')).first();
        const QString expected = reading.normalized(QString::NormalizationForm_D).left(1).toUpper();
        const QString got = SpellCodeOf(QString::fromUcs4(&cp, 1));
        ++checked;
        if (got != expected && wrong.size() < 10)
            wrong << QStringLiteral("U+%1 %2: %3").arg(quint32(cp), 4, 16, QLatin1Char('0')).arg(reading, got);
    }
    QVERIFY(checked > 40000);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

QTEST_APPLESS_MAIN(TestSpellCode)
#include "test_spellcode.moc"
