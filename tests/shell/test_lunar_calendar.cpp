// The calendar line: weekday names, the lunar date text, and the lunar
// year table checked day by day against ICU's Chinese calendar.
#include "shell/LunarCalendar.h"

#include <QDate>
#include <QTest>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace {

// The lunar date of a day as ICU's Chinese calendar gives it, written the
// way the calendar line writes it (year name from ICU's cycle year).
class IcuLunar {
public:
    // Both calendars work in China's time zone, because the lunar day changes at midnight there.
    // ICU calls given a status that already holds a failure do nothing, so one look at the status
    // at the end covers both creations.
    IcuLunar()
    {
        UErrorCode status = U_ZERO_ERROR;
        zone_.reset(icu::TimeZone::createTimeZone("Asia/Shanghai"));
        gregorian_ = std::make_unique<icu::GregorianCalendar>(*zone_, status);
        chinese_.reset(icu::Calendar::createInstance(*zone_, icu::Locale("zh_CN@calendar=chinese"), status));
        ok_ = U_SUCCESS(status);
    }
    // To be checked before text() is called, which uses both calendars without testing them.
    bool ok() const { return ok_; }

    // Turns the Gregorian date into an instant, lets the Chinese calendar split that instant into
    // its fields, and spells the fields with the tables below.
    QString text(const QDate& date)
    {
        static const char16_t* stems[] = {u"甲", u"乙", u"丙", u"丁", u"戊", u"己", u"庚", u"辛", u"壬", u"癸"};
        static const char16_t* branches[]
            = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳", u"午", u"未", u"申", u"酉", u"戌", u"亥"};
        static const char16_t* animals[]
            = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇", u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
        static const char16_t* months[]
            = {u"正", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u"冬", u"腊"};
        static const char16_t* tens[] = {u"初", u"十", u"廿", u"三"};
        static const char16_t* units[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十"};
        UErrorCode status = U_ZERO_ERROR;
        gregorian_->clear();
        // ICU counts months from 0. Noon keeps the instant far from either edge of the day.
        gregorian_->set(date.year(), date.month() - 1, date.day(), 12, 0, 0);
        chinese_->setTime(gregorian_->getTime(status), status);
        // The year runs from 1 to 60 and names repeat by 10 stems and 12 branches. Year 17 gives
        // index 16: stem 6 is 庚, branch 4 is 辰 and animal 4 is 龙, so 庚辰(龙)年.
        const int cycleYear = chinese_->get(UCAL_YEAR, status); // 1 = 甲子
        const int month = chinese_->get(UCAL_MONTH, status);
        // A leap month has the same month number as the month it follows; this flag is what tells
        // the two apart.
        const bool leap = chinese_->get(UCAL_IS_LEAP_MONTH, status) != 0;
        const int day = chinese_->get(UCAL_DATE, status);
        if (U_FAILURE(status))
            return QStringLiteral("ICU error");
        QString s = QString::fromUtf16(stems[(cycleYear - 1) % 10]) + QString::fromUtf16(branches[(cycleYear - 1) % 12])
            + QLatin1Char('(') + QString::fromUtf16(animals[(cycleYear - 1) % 12]) + QStringLiteral(")年");
        if (leap)
            s += QStringLiteral("闰");
        s += QString::fromUtf16(months[month]) + QStringLiteral("月");
        // The full tens are spelled out because the general rule fails for them: 20 % 10 - 1 would
        // be index -1. Day 22 goes the general way, with tens[2] 廿 and units[1] 二.
        if (day == 10)
            s += QStringLiteral("初十");
        else if (day == 20)
            s += QStringLiteral("二十");
        else if (day == 30)
            s += QStringLiteral("三十");
        else
            s += QString::fromUtf16(tens[day / 10]) + QString::fromUtf16(units[day % 10 - 1]);
        return s;
    }

private:
    bool ok_ = false;
    std::unique_ptr<icu::TimeZone> zone_;
    std::unique_ptr<icu::GregorianCalendar> gregorian_;
    std::unique_ptr<icu::Calendar> chinese_;
};

// The day number LunarDateText takes: 0 is the first day of the table, and earlier days are
// negative.
int dayNumber(const QDate& date) { return int(QDate(2000, 2, 5).daysTo(date)); }

// Adds up the month lengths of the whole table. The first day is number 0, so a table of N days
// ends on day N - 1.
QDate lastTableDay()
{
    int days = 0;
    for (int y = 0; y < shell::LunarYearCount(); ++y)
        for (int j = 0; j < shell::LunarMonthCount(shell::LunarYearTable()[y]); ++j)
            days += shell::LunarMonthLength(shell::LunarYearTable()[y], j);
    return QDate(2000, 2, 5).addDays(days - 1);
}

} // namespace

// Fixed examples pin the wording and the edges of the table, and the comparison with ICU then
// covers the days between. Both use the day numbers of dayNumber().
class TestLunarCalendar : public QObject {
    Q_OBJECT
private slots:
    void examples_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("first day") << 0 << QStringLiteral("庚辰(龙)年正月初一");
        // The first table year has 354 days, numbered 0 to 353; day 354 in the next row opens the
        // second year with a new stem, branch and animal.
        QTest::newRow("end of 2000's year") << 353 << QStringLiteral("庚辰(龙)年腊月廿九");
        QTest::newRow("2001-01-24") << 354 << QStringLiteral("辛巳(蛇)年正月初一");
        QTest::newRow("2014-05-20") << 5218 << QStringLiteral("甲午(马)年四月廿二");
        QTest::newRow("2014-10-24 leap") << dayNumber(QDate(2014, 10, 24)) << QStringLiteral("甲午(马)年闰九月初一");
        QTest::newRow("2021-02-11") << 7677 << QStringLiteral("庚子(鼠)年腊月三十");
        QTest::newRow("2021-02-12") << 7678 << QStringLiteral("辛丑(牛)年正月初一");
        QTest::newRow("2023-01-22") << dayNumber(QDate(2023, 1, 22)) << QStringLiteral("癸卯(兔)年正月初一");
        QTest::newRow("2023 leap second month")
            << dayNumber(QDate(2023, 3, 22)) << QStringLiteral("癸卯(兔)年闰二月初一");
        QTest::newRow("2025-01-29") << dayNumber(QDate(2025, 1, 29)) << QStringLiteral("乙巳(蛇)年正月初一");
        QTest::newRow("2025 leap sixth month")
            << dayNumber(QDate(2025, 7, 25)) << QStringLiteral("乙巳(蛇)年闰六月初一");
        QTest::newRow("2026-02-17") << dayNumber(QDate(2026, 2, 17)) << QStringLiteral("丙午(马)年正月初一");
        // One day outside the table at either end gives an empty text rather than a wrapped or
        // guessed date.
        QTest::newRow("before the table") << -1 << QString();
        QTest::newRow("after the table") << dayNumber(lastTableDay()) + 1 << QString();
    }
    void examples()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(shell::LunarDateText(n), text);
    }

    // The last lunar year of the table begins in 2100 and runs into 2101, so its final day has to
    // carry the later year.
    void tableReachesThe2101Year()
    {
        QVERIFY(lastTableDay() >= QDate(2101, 1, 1));
        QCOMPARE(lastTableDay().year(), 2101);
    }

    void monthNamesOfALeapYear()
    {
        // entry 1 (L = 4): 正 二 三 四 闰四 五 … 腊
        const quint32 entry = shell::LunarYearTable()[1];
        QCOMPARE(shell::LunarLeapMonth(entry), 4);
        // The leap month adds a thirteenth month, which stands at index 4, directly behind the
        // fourth.
        QCOMPARE(shell::LunarMonthCount(entry), 13);
        const QStringList expected{QStringLiteral("正"), QStringLiteral("二"), QStringLiteral("三"),
            QStringLiteral("四"), QStringLiteral("闰四"), QStringLiteral("五"), QStringLiteral("六"),
            QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"), QStringLiteral("十"),
            QStringLiteral("冬"), QStringLiteral("腊")};
        // Entry 1 starts where the 354 days of entry 0 end.
        int n = 354;
        for (int j = 0; j < 13; ++j) {
            const QString text = shell::LunarDateText(n);
            QCOMPARE(text, QStringLiteral("辛巳(蛇)年") + expected[j] + QStringLiteral("月初一"));
            // Stepping by the month's length must land on the next month's first day. A length
            // wrong by one would show there as another day than 初一.
            n += shell::LunarMonthLength(entry, j);
        }
    }

    void everyDayAgreesWithIcu()
    {
        IcuLunar icu;
        QVERIFY(icu.ok());
        const QDate last = lastTableDay();
        int checked = 0;
        for (QDate d(2000, 2, 5); d <= last; d = d.addDays(1)) {
            const QString ours = shell::LunarDateText(dayNumber(d));
            const QString theirs = icu.text(d);
            // Compared by hand instead of with QCOMPARE so that the message names the date. QFAIL
            // leaves the test at the first difference.
            if (ours != theirs)
                QFAIL(qPrintable(
                    d.toString(Qt::ISODate) + QStringLiteral(": ") + ours + QStringLiteral(" / ICU ") + theirs));
            ++checked;
        }
        // Guards against a table that is too short, with which the loop would agree on a few days
        // and still pass.
        QVERIFY(checked > 36500);
    }

    void weekdays_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        // Sunday is the special case: it ends in 天, while the other rows end in a numeral.
        QTest::newRow("sunday") << QDate(2014, 5, 18) << QStringLiteral("星期天");
        QTest::newRow("monday") << QDate(2014, 5, 19) << QStringLiteral("星期一");
        QTest::newRow("tuesday") << QDate(2014, 5, 20) << QStringLiteral("星期二");
        QTest::newRow("saturday") << QDate(2014, 5, 24) << QStringLiteral("星期六");
    }
    void weekdays()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(shell::WeekdayText(date), name);
    }

    void calendarLine()
    {
        QCOMPARE(shell::CalendarLineText(QDate(2014, 5, 20)),
            QStringLiteral("今天是：2014-05-20 星期二 甲午(马)年四月廿二"));
        // outside the table the line ends with the weekday and a blank
        QCOMPARE(shell::CalendarLineText(QDate(1999, 12, 31)), QStringLiteral("今天是：1999-12-31 星期五 "));
    }
};

QTEST_MAIN(TestLunarCalendar)
#include "test_lunar_calendar.moc"
