#include "db/JetFunctions.h"

#include "base/Clock.h"
#include "base/DateText.h"
#include "base/WeightText.h"

#include <sqlcipher/sqlite3.h>

#include <QString>

namespace db {
namespace {

QString argText(sqlite3_value* value)
{
    const void* data = sqlite3_value_text16(value);
    const int bytes = sqlite3_value_bytes16(value);
    return QString(static_cast<const QChar*>(data), bytes / 2);
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    sqlite3_result_text16(ctx, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
}

bool isNull(sqlite3_value* value) { return sqlite3_value_type(value) == SQLITE_NULL; }

// Reads a date argument; reports the mismatch and returns nullopt when it is none.
std::optional<DateTimeValue> dateArg(sqlite3_context* ctx, sqlite3_value* value, const char* function)
{
    const auto parsed = TextToDateTime(argText(value));
    if (!parsed) {
        const QByteArray message
            = QStringLiteral("%1 的参数不是日期或时间：%2").arg(QString::fromLatin1(function), argText(value)).toUtf8();
        sqlite3_result_error(ctx, message.constData(), message.size());
    }
    return parsed;
}

template <int (QDate::*part)() const>
void datePart(sqlite3_context* ctx, int, sqlite3_value** argv, const char* name)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (const auto d = dateArg(ctx, argv[0], name))
        sqlite3_result_int(ctx, (d->value.date().*part)());
}

void monthFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    datePart<&QDate::month>(ctx, argc, argv, "Month");
}
void yearFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    datePart<&QDate::year>(ctx, argc, argv, "Year");
}
void dayFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    datePart<&QDate::day>(ctx, argc, argv, "Day");
}

void nowFunction(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, DateTimeToText(Now())); }

void dateFunction(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, DateToText(Today())); }

void formatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = argText(argv[0]);
    const auto value = TextToDateTime(text);
    if (argc < 2 || !value) {
        // Format of a value that is no date gives its text, as before
        resultText(ctx, text);
        return;
    }
    resultText(ctx, FormatDateTimePicture(value->value, argText(argv[1])));
}

void lenFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, static_cast<int>(argText(argv[0]).size()));
}

template <bool fromRight>
void sideFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 count = sqlite3_value_int64(argv[1]);
    if (count < 0) {
        sqlite3_result_error(ctx, "Right/Left 的长度不能为负数", -1);
        return;
    }
    const QString text = argText(argv[0]);
    resultText(ctx, fromRight ? text.right(count) : text.left(count));
}

// The weight texts by the program's rule (base/WeightText.h): the number in
// ten-thousandths, the unit, whether a written text could not be read.
WeightReading weightArg(sqlite3_value* value)
{
    return isNull(value) ? WeightReading() : ReadWeightText(argText(value));
}

void weightNumberFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const WeightReading r = weightArg(argv[0]);
    if (r.kind == WeightReading::Number)
        sqlite3_result_int64(ctx, r.tenThousandths);
    else
        sqlite3_result_null(ctx);
}

void weightUnitFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const WeightReading r = weightArg(argv[0]);
    if (r.kind == WeightReading::Number)
        resultText(ctx, r.unit);
    else
        sqlite3_result_null(ctx);
}

void weightUnreadableFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, weightArg(argv[0]).kind == WeightReading::Unreadable ? 1 : 0);
}

} // namespace

void registerJetFunctions(sqlite3* db)
{
    struct Entry {
        const char* name;
        int args;
        bool deterministic;
        void (*function)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Entry entries[] = {
        {"month", 1, true, monthFunction},
        {"year", 1, true, yearFunction},
        {"day", 1, true, dayFunction},
        {"now", 0, false, nowFunction},
        {"date", 0, false, dateFunction},
        {"format", 2, true, formatFunction},
        {"format", 1, true, formatFunction},
        {"len", 1, true, lenFunction},
        {"jet_right", 2, true, sideFunction<true>},
        {"jet_left", 2, true, sideFunction<false>},
        {"weight_number", 1, true, weightNumberFunction},
        {"weight_unit", 1, true, weightUnitFunction},
        {"weight_unreadable", 1, true, weightUnreadableFunction},
    };
    for (const Entry& e : entries) {
        const int flags = SQLITE_UTF16 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, e.name, e.args, flags, nullptr, e.function, nullptr, nullptr, nullptr);
    }
}

} // namespace db
