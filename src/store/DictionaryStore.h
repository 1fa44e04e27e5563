#pragma once

#include "db/Connection.h"
#include <QList>
#include <QString>

// The data work of the system dictionary, testable without a window. A
// dictionary is described by one record (its table, key and name columns,
// label and filter); the list, the saves and the deletes work from it
// alone. Table and column names come from the descriptions below, never
// from input. Every write is one transaction on ShareConn with its
// duplicate check inside, under the write lock.

struct DictionaryDescription {
    QString nodeText; // "计量站列表": the tree node
    QString table; // "aa_unit"
    QString keyColumn; // "unitid"
    QString nameColumn; // "name"
    QString label; // "计量站": the edit dialog's caption, the start of its messages
    QString filter; // extra condition of the list, "" or " and ..."
};

// The dictionaries the window offers, in tree order.
QList<DictionaryDescription> Dictionaries();
// The one of that node text; an empty description when there is none.
DictionaryDescription DictionaryOf(const QString& nodeText);

// Every entry, by name; the key also as "entrykey", whatever its column.
QString DictionaryListStatement(const DictionaryDescription& d);

enum class DictionarySaveError {
    None,
    Duplicate, // label + "重复！"
    Failed, // "保存失败！"
};

struct DictionarySaveResult {
    DictionarySaveError error = DictionarySaveError::None;
    int key = 0;
    QString reason; // for Failed
    bool ok() const { return error == DictionarySaveError::None; }
};

// Adds an entry with a key from xt_tablekey; refused when the name is
// there already (names compare without regard to letter case).
DictionarySaveResult AddDictionaryEntry(
    db::Connection& connection, const DictionaryDescription& d, const QString& name, const QString& code);

// Writes what differs from the loaded name and code (nothing when neither
// does). A changed name is checked against every entry, this one included,
// so a change of letter case alone is refused as a duplicate. An entry
// deleted meanwhile is a failure, not a change of nothing.
DictionarySaveResult ChangeDictionaryEntry(db::Connection& connection, const DictionaryDescription& d, int key,
    const QString& loadedName, const QString& loadedCode, const QString& name, const QString& code);

bool DeleteDictionaryEntry(db::Connection& connection, const DictionaryDescription& d, int key);
// Deletes every entry of the dictionary.
bool DeleteAllDictionaryEntries(db::Connection& connection, const DictionaryDescription& d);
