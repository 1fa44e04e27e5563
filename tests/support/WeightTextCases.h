#pragma once

// The weight texts every reader of them is held to: the rule in C++
// (base/WeightText), the file's and the server's SQL functions and the
// columns their triggers keep. One row: text, kind, number in
// ten-thousandths, unit.

#include "base/WeightText.h"

#include <QtTest>
#include <vector>

struct WeightTextCase {
    const char* name;
    const char* text;
    int kind;
    qint64 number;
    const char* unit;
};

inline const std::vector<WeightTextCase>& WeightTextCases()
{
    const int N = WeightReading::Number, U = WeightReading::Unreadable, E = WeightReading::Empty;
    // clang-format off
    static const std::vector<WeightTextCase> cases{
        {"whole",                 "35",            N, 350000,       ""},
        {"decimal point",         "35.26",         N, 352600,       ""},
        {"decimal comma",         "35,26",         N, 352600,       ""},
        {"four decimals",         "0.0007",        N, 7,            ""},
        {"five decimals",         "0.00071",       U, 0,            ""},
        {"eight digits",          "99999999.9999", N, 999999999999, ""},
        {"nine digits",           "123456789",     U, 0,            ""},
        {"leading zeros count",   "00000012",      N, 120000,       ""},
        {"tons",                  "35.5吨",        N, 355000,       "吨"},
        {"tons after a blank",    "35.5 吨",       N, 355000,       "吨"},
        {"kg",                    "12000kg",       N, 120000000,    "kg"},
        {"KG folds",              "12000 KG",      N, 120000000,    "kg"},
        {"Kg folds",              "12000Kg",       N, 120000000,    "kg"},
        {"t",                     "35.5t",         N, 355000,       "t"},
        {"T folds",               "35.5T",         N, 355000,       "t"},
        {"公斤",                  "500公斤",       N, 5000000,      "公斤"},
        {"千克",                  "500千克",       N, 5000000,      "千克"},
        {"克",                    "500克",         N, 5000000,      "克"},
        {"yuan",                  "15.00元",       N, 150000,       "元"},
        {"blanks around",         "  35.5\t",      N, 355000,       ""},
        {"ideographic space",     "\u300035.5吨\u3000", N, 355000,  "吨"},
        {"empty",                 "",              E, 0,            ""},
        {"blanks only",           " \u3000 ",      E, 0,            ""},
        {"word",                  "无",            U, 0,            ""},
        {"unit alone",            "吨",            U, 0,            ""},
        {"unknown unit",          "35磅",          U, 0,            ""},
        {"two units",             "35吨kg",        U, 0,            ""},
        {"unit before",           "吨35",          U, 0,            ""},
        {"sign",                  "-35",           U, 0,            ""},
        {"plus",                  "+35",           U, 0,            ""},
        {"thousands and point",   "1,234.5",       U, 0,            ""},
        {"two points",            "1.2.3",         U, 0,            ""},
        {"point without digits",  "12.",           U, 0,            ""},
        {"point first",           ".5",            U, 0,            ""},
        {"full-width digits",     "３５",          U, 0,            ""},
        {"two numbers",           "35 36",         U, 0,            ""},
        {"blank inside number",   "3 5",           U, 0,            ""},
        {"kelvin sign",           "12\u212Ag",     U, 0,            ""},
        {"full-width letters",    "12ｋｇ",        U, 0,            ""},
        {"exponent",              "1e3",           U, 0,            ""},
        {"newline",               "35\n",          U, 0,            ""},
    };
    // clang-format on
    return cases;
}

// The table as a Qt Test data table.
inline void AddWeightTextCases()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("unit");
    for (const WeightTextCase& c : WeightTextCases())
        QTest::newRow(c.name) << QString::fromUtf8(c.text) << c.kind << c.number << QString::fromUtf8(c.unit);
}

// The texts of the table alone, in its order.
inline QStringList WeightCaseTexts()
{
    QStringList texts;
    for (const WeightTextCase& c : WeightTextCases())
        texts << QString::fromUtf8(c.text);
    return texts;
}
