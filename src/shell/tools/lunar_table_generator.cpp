// Writes the entries of LunarYearTable from ICU's Chinese calendar, one
// lunar year per line, starting with the year that begins on 2000-02-05 and
// ending with the lunar year in which the given Gregorian year ends
// (default 2101).
//
//   kelvo-lunar-table [last-gregorian-year]
//
// Entry layout: bits 16-19 the leap month L (0: none); the lowest 12 or 13
// bits the month lengths, first month in the highest bit, 1 = 30 days.
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace shell;

namespace {

struct LunarDay {
    int year; // extended year
    int month; // 0-based
    bool leap;
    int day;
};

class Converter {
public:
    Converter()
    {
        UErrorCode status = U_ZERO_ERROR;
        zone_.reset(icu::TimeZone::createTimeZone("Asia/Shanghai"));
        gregorian_ = std::make_unique<icu::GregorianCalendar>(*zone_, status);
        chinese_.reset(icu::Calendar::createInstance(*zone_, icu::Locale("zh_CN@calendar=chinese"), status));
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "ICU: %s\n", u_errorName(status));
            std::exit(1);
        }
    }

    // Days are counted from 2000-02-05.
    LunarDay at(int n)
    {
        UErrorCode status = U_ZERO_ERROR;
        gregorian_->clear();
        gregorian_->set(2000, UCAL_FEBRUARY, 5, 12, 0, 0);
        gregorian_->add(UCAL_DATE, n, status);
        chinese_->setTime(gregorian_->getTime(status), status);
        LunarDay d{chinese_->get(UCAL_EXTENDED_YEAR, status), chinese_->get(UCAL_MONTH, status),
            chinese_->get(UCAL_IS_LEAP_MONTH, status) != 0, chinese_->get(UCAL_DATE, status)};
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "ICU: %s\n", u_errorName(status));
            std::exit(1);
        }
        return d;
    }

    int gregorianYear(int n)
    {
        UErrorCode status = U_ZERO_ERROR;
        gregorian_->clear();
        gregorian_->set(2000, UCAL_FEBRUARY, 5, 12, 0, 0);
        gregorian_->add(UCAL_DATE, n, status);
        return gregorian_->get(UCAL_YEAR, status);
    }

private:
    std::unique_ptr<icu::TimeZone> zone_;
    std::unique_ptr<icu::GregorianCalendar> gregorian_;
    std::unique_ptr<icu::Calendar> chinese_;
};

} // namespace

int main(int argc, char** argv)
{
    const int lastYear = argc > 1 ? std::atoi(argv[1]) : 2101;
    Converter c;
    int n = 0;
    LunarDay first = c.at(0);
    if (first.month != 0 || first.day != 1 || first.leap) {
        std::fprintf(stderr, "2000-02-05 is no lunar new year in ICU\n");
        return 1;
    }
    for (;;) {
        const int year = c.at(n).year;
        std::vector<int> lengths;
        int leapMonth = 0;
        int day = n;
        while (c.at(day).year == year) {
            const LunarDay start = c.at(day);
            int length = 0;
            while (true) {
                const LunarDay d = c.at(day + length);
                if (d.year != year || d.month != start.month || d.leap != start.leap)
                    break;
                ++length;
            }
            if (start.leap)
                leapMonth = start.month + 1; // leap month follows month L
            lengths.push_back(length);
            day += length;
        }
        unsigned value = static_cast<unsigned>(leapMonth) << 16;
        const int m = static_cast<int>(lengths.size());
        for (int j = 0; j < m; ++j) {
            if (lengths[j] == 30)
                value |= 1u << (m - 1 - j);
            else if (lengths[j] != 29) {
                std::fprintf(stderr, "month of %d days in lunar year %d\n", lengths[j], year);
                return 1;
            }
        }
        std::printf("    0x%05X, // %d\n", value, c.gregorianYear(n));
        const int lastDay = day - 1;
        n = day;
        if (c.gregorianYear(lastDay) >= lastYear)
            break;
    }
    return 0;
}
