#pragma once

// The letter table behind SpellCodeOf, generated from the Unihan data by
// scripts/generate_spellcode_table.py into SpellCodeTable.cpp.

// Code points first .. first + length - 1; letters[i] is the upper-case
// first letter of the reading of first + i, or '.' when it has none.
struct SpellCodeSegment {
    char32_t first;
    int length;
    const char* letters;
};

// Sorted by first code point, not overlapping.
extern const SpellCodeSegment SpellCodeSegments[];
extern const int SpellCodeSegmentCount;
