#include "shell/LunarCalendar.h"

#include <QDate>

using namespace shell;

namespace {

// One entry per lunar year, the first beginning on 2000-02-05, each next one
// on the day after the previous one ends; the last one ends in 2101.
// Generated from ICU's Chinese calendar by tools/lunar_table_generator.cpp
// (the comment gives the Gregorian year in which the lunar year begins).
//   bits 16-19: the leap month L (0: none; else the leap month follows month L)
//   lowest 12 bits (13 with a leap month): month lengths, first month in the
//   highest bit, 1 = 30 days, 0 = 29 days
const quint32 LunarYearTableData[] = {
    0x00C96, // 2000
    0x41A95, // 2001
    0x00D4A, // 2002
    0x00DA5, // 2003
    0x20B55, // 2004
    0x0056A, // 2005
    0x7155B, // 2006
    0x0025D, // 2007
    0x0092D, // 2008
    0x5192B, // 2009
    0x00A95, // 2010
    0x00B4A, // 2011
    0x416CA, // 2012
    0x00AD5, // 2013
    0x90AB5, // 2014
    0x004BA, // 2015
    0x00A5B, // 2016
    0x60A57, // 2017
    0x00527, // 2018
    0x00A93, // 2019
    0x40E95, // 2020
    0x006AA, // 2021
    0x00AD5, // 2022
    0x209B5, // 2023
    0x004B6, // 2024
    0x614AE, // 2025
    0x00A4F, // 2026
    0x00526, // 2027
    0x51D26, // 2028
    0x00D52, // 2029
    0x00DAA, // 2030
    0x30D6A, // 2031
    0x0096D, // 2032
    0xB095D, // 2033
    0x004AD, // 2034
    0x00A4D, // 2035
    0x61A4B, // 2036
    0x00D25, // 2037
    0x00D52, // 2038
    0x51B54, // 2039
    0x00B5A, // 2040
    0x0056D, // 2041
    0x2095B, // 2042
    0x0049B, // 2043
    0x71497, // 2044
    0x00A4B, // 2045
    0x00AA5, // 2046
    0x516A5, // 2047
    0x006D2, // 2048
    0x00ADA, // 2049
    0x30AB6, // 2050
    0x00937, // 2051
    0x8092F, // 2052
    0x00497, // 2053
    0x0064B, // 2054
    0x60D4A, // 2055
    0x00EA5, // 2056
    0x006B2, // 2057
    0x4156C, // 2058
    0x00AAE, // 2059
    0x0092E, // 2060
    0x3192E, // 2061
    0x00C96, // 2062
    0x71A95, // 2063
    0x00D4A, // 2064
    0x00DA5, // 2065
    0x50B55, // 2066
    0x0056A, // 2067
    0x00A6D, // 2068
    0x40A5D, // 2069
    0x0092D, // 2070
    0x8152B, // 2071
    0x00A95, // 2072
    0x00B4A, // 2073
    0x616AA, // 2074
    0x00AD5, // 2075
    0x0055A, // 2076
    0x414BA, // 2077
    0x00A5B, // 2078
    0x0052B, // 2079
    0x31527, // 2080
    0x00693, // 2081
    0x70E53, // 2082
    0x006AA, // 2083
    0x00AD5, // 2084
    0x509B5, // 2085
    0x004B6, // 2086
    0x00A57, // 2087
    0x40A4E, // 2088
    0x00D16, // 2089
    0x81D26, // 2090
    0x00D52, // 2091
    0x00DAA, // 2092
    0x60D6A, // 2093
    0x0056D, // 2094
    0x004AE, // 2095
    0x4149D, // 2096
    0x00A2D, // 2097
    0x00D15, // 2098
    0x21B25, // 2099
    0x00D52, // 2100
};

const char16_t* const Stems[] = {u"甲", u"乙", u"丙", u"丁", u"戊", u"己", u"庚", u"辛", u"壬", u"癸"};
const char16_t* const Branches[] = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳", u"午", u"未", u"申", u"酉", u"戌", u"亥"};
const char16_t* const Animals[] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇", u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
const char16_t* const MonthNames[]
    = {u"正", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u"冬", u"腊"};
const char16_t* const DayNames[] = {u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八", u"初九",
    u"初十", u"十一", u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十", u"廿一", u"廿二",
    u"廿三", u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};
const char16_t* const WeekdayNames[] = {u"星期天", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};

QString text(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

const quint32* shell::LunarYearTable() { return LunarYearTableData; }

int shell::LunarYearCount() { return int(sizeof(LunarYearTableData) / sizeof(LunarYearTableData[0])); }

int shell::LunarLeapMonth(quint32 entry) { return int((entry >> 16) & 0xF); }

int shell::LunarMonthCount(quint32 entry) { return LunarLeapMonth(entry) ? 13 : 12; }

int shell::LunarMonthLength(quint32 entry, int position)
{
    const int m = LunarMonthCount(entry);
    return 29 + int((entry >> (m - 1 - position)) & 1u);
}

QDate shell::LunarTableFirstDay() { return QDate(2000, 2, 5); }

QString shell::LunarDateText(int n)
{
    if (n < 0)
        return QString();
    int start = 0;
    const quint32* table = LunarYearTable();
    for (int y = 0; y < LunarYearCount(); ++y) {
        const quint32 entry = table[y];
        const int leap = LunarLeapMonth(entry);
        const int m = LunarMonthCount(entry);
        for (int j = 0; j < m; ++j) {
            const int length = LunarMonthLength(entry, j);
            if (start + length > n) {
                QString result = text(Stems[(y + 6) % 10]) + text(Branches[(y + 4) % 12]) + QLatin1Char('(')
                    + text(Animals[(y + 4) % 12]) + QStringLiteral(")年");
                const int nameIndex = (leap == 0 || j < leap) ? j : j - 1;
                if (leap != 0 && j == leap)
                    result += QStringLiteral("闰");
                result += text(MonthNames[nameIndex]) + QStringLiteral("月");
                result += text(DayNames[n - start]);
                return result;
            }
            start += length;
        }
    }
    return QString();
}

QString shell::WeekdayText(const QDate& date)
{
    // Qt counts Monday 1 .. Sunday 7; the names run Sunday first.
    return text(WeekdayNames[date.dayOfWeek() % 7]);
}

QString shell::CalendarLineText(const QDate& today)
{
    const qint64 n = LunarTableFirstDay().daysTo(today);
    return QStringLiteral("今天是：") + today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + WeekdayText(today) + QLatin1Char(' ') + LunarDateText(static_cast<int>(n));
}
