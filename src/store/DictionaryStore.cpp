#include "store/DictionaryStore.h"

#include "core/SqlRoutines.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <exception>

namespace {

struct Duplicate { };

// Whether an entry of the dictionary has <value> in <column>.
bool anyEntryWith(
    db::Connection& connection, const DictionaryDescription& d, const QString& column, const QVariant& value)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("select count(") + d.keyColumn + QStringLiteral(") as iCnt from ") + d.table
            + QStringLiteral(" where ") + column + QStringLiteral("=?"),
        {value});
    q.open();
    const bool found = q.fieldByName(QStringLiteral("iCnt")).asInteger() > 0;
    q.close();
    return found;
}

bool nameTaken(db::Connection& connection, const DictionaryDescription& d, const QString& name)
{
    return anyEntryWith(connection, d, d.nameColumn, name);
}

bool entryExists(db::Connection& connection, const DictionaryDescription& d, int key)
{
    return anyEntryWith(connection, d, d.keyColumn, key);
}

DictionarySaveResult failed(const QString& reason)
{
    DictionarySaveResult result;
    result.error = DictionarySaveError::Failed;
    result.reason = reason;
    return result;
}

} // namespace

QList<DictionaryDescription> Dictionaries()
{
    DictionaryDescription stations;
    stations.nodeText = QStringLiteral("计量站列表");
    stations.table = QStringLiteral("aa_unit");
    stations.keyColumn = QStringLiteral("unitid");
    stations.nameColumn = QStringLiteral("name");
    stations.label = QStringLiteral("计量站");
    return {stations};
}

DictionaryDescription DictionaryOf(const QString& nodeText)
{
    for (const DictionaryDescription& d : Dictionaries())
        if (d.nodeText == nodeText)
            return d;
    return {};
}

QString DictionaryListStatement(const DictionaryDescription& d)
{
    return QStringLiteral("select *,") + d.keyColumn + QStringLiteral(" as entrykey from ") + d.table
        + QStringLiteral(" where 1=1 ") + d.filter + QStringLiteral(" order by ") + d.nameColumn
        + QStringLiteral(" asc");
}

DictionarySaveResult AddDictionaryEntry(
    db::Connection& connection, const DictionaryDescription& d, const QString& name, const QString& code)
{
    DictionarySaveResult result;
    try {
        db::Transaction transaction(connection);
        if (nameTaken(connection, d, name))
            throw Duplicate{};
        const int key = NextTableKey(connection, d.table);
        ExecuteWrite(connection,
            QStringLiteral("insert into ") + d.table + QLatin1Char('(') + d.nameColumn + QStringLiteral(",namecode,")
                + d.keyColumn + QStringLiteral(")values(?,?,?)"),
            {name, code, key});
        transaction.commit();
        result.key = key;
    } catch (const Duplicate&) {
        result.error = DictionarySaveError::Duplicate;
    } catch (...) {
        return failed(db::FailureReason(std::current_exception()));
    }
    return result;
}

DictionarySaveResult ChangeDictionaryEntry(db::Connection& connection, const DictionaryDescription& d, int key,
    const QString& loadedName, const QString& loadedCode, const QString& name, const QString& code)
{
    DictionarySaveResult result;
    result.key = key;
    if (name == loadedName && code == loadedCode)
        return result;
    try {
        db::Transaction transaction(connection);
        if (!entryExists(connection, d, key))
            return failed(QStringLiteral("该条目已被删除。"));
        ColumnValues changes;
        if (name != loadedName) {
            if (nameTaken(connection, d, name))
                throw Duplicate{};
            changes.add(d.nameColumn, name);
        }
        if (code != loadedCode)
            changes.add(QStringLiteral("namecode"), code);
        ExecuteWrite(connection, changes.updateStatement(d.table, d.keyColumn + QStringLiteral("=?")),
            changes.values() + QVariantList{key});
        transaction.commit();
    } catch (const Duplicate&) {
        result.error = DictionarySaveError::Duplicate;
    } catch (...) {
        return failed(db::FailureReason(std::current_exception()));
    }
    return result;
}

bool DeleteDictionaryEntry(db::Connection& connection, const DictionaryDescription& d, int key)
{
    return DeleteWhere(connection, d.table, d.keyColumn + QStringLiteral("=?"), {key});
}

bool DeleteAllDictionaryEntries(db::Connection& connection, const DictionaryDescription& d)
{
    return DeleteWhere(connection, d.table, QString());
}
