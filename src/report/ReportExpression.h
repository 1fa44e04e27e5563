#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace report {

// Expressions in the format's script syntax, worked out without a script
// engine: literals ('text' with '' for a quote, #13 characters, numbers),
// references (<ds."字段">, ds."字段", <Variable>, names such as Page#),
// the operators + - * / div mod, = <> < > <= >=, and, or, not, xor, and the
// standard functions that need no script (IIF, Trim, Copy, FormatDateTime,
// FormatFloat, Format, IntToStr, Round, … listed in docs/templates.md).
struct FormulaContext {
    // The value of a reference or a name; nullopt when it is unknown.
    std::function<std::optional<QString>(const QString& name)> lookup;
    // SUM, COUNT, MIN, MAX, AVG: the function (upper case) and its
    // arguments as written; nullopt when it cannot be worked out.
    std::function<std::optional<QString>(const QString& function, const QStringList& arguments)> aggregate;
    // Today and now, for Date, Time and Now.
    std::function<QDateTime()> now;
};

struct FormulaResult {
    bool ok = false;
    QString value;
    // Why it could not be worked out: the function, name or piece of syntax
    // that is not known (a function that needs the script engine, …).
    QString problem;
};

FormulaResult evaluateFormula(const QString& expression, const FormulaContext& context);

// The arguments of a call split at the commas outside quotes, brackets and
// parentheses.
QStringList splitArguments(const QString& text);

} // namespace report
