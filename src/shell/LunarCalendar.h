#pragma once

#include <QString>
#include <QtGlobal>

class QDate;

// The calendar line of the status bar: the date, its Chinese weekday and its
// Chinese lunar date with the year's stem, branch and animal.

namespace shell {

// The lunar years, one word each (layout in LunarCalendar.cpp), the first
// beginning on 2000-02-05.
const quint32* LunarYearTable();
int LunarYearCount();
int LunarLeapMonth(quint32 entry); // 0: no leap month
int LunarMonthCount(quint32 entry); // 12 or 13
int LunarMonthLength(quint32 entry, int position); // 29 or 30
QDate LunarTableFirstDay(); // 2000-02-05

// The lunar date of the day n days after 2000-02-05, e.g. 甲午(马)年四月廿二;
// empty before 2000-02-05 and after the table's last day.
QString LunarDateText(int n);

// "星期天" .. "星期六".
QString WeekdayText(const QDate& date);

// "今天是：2014-05-20 星期二 甲午(马)年四月廿二"
QString CalendarLineText(const QDate& today);

} // namespace shell
