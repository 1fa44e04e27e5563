#include "core/SpellCode.h"

#include <QTest>

class TestSpellCode : public QObject {
    Q_OBJECT
private slots:
    void spellCode_data();
    void spellCode();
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

QTEST_APPLESS_MAIN(TestSpellCode)
#include "test_spellcode.moc"
