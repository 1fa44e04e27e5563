#include "basedata/DictionaryStore.h"

#include "core/ShareDM.h"
#include "core/SqlRoutines.h"
#include "db/DbError.h"

#include <exception>

namespace {

struct Duplicate { };

bool nameTaken(const DictionaryDescription& d, const QString& name)
{
    db::Query& q = ShareDM1->ShareQuery1;
    q.setSql(QStringLiteral("select count(") + d.keyColumn + QStringLiteral(") as iCnt from ") + d.table
        + QStringLiteral(" where ") + d.nameColumn + QLatin1Char('=') + QuotedSql(name));
    q.open();
    const bool taken = q.fieldByName(QStringLiteral("iCnt")).asInteger() > 0;
    q.close();
    return taken;
}

bool entryExists(const DictionaryDescription& d, int key)
{
    db::Query& q = ShareDM1->ShareQuery1;
    q.setSql(QStringLiteral("select count(") + d.keyColumn + QStringLiteral(") as iCnt from ") + d.table
        + QStringLiteral(" where ") + d.keyColumn + QLatin1Char('=') + QString::number(key));
    q.open();
    const bool exists = q.fieldByName(QStringLiteral("iCnt")).asInteger() > 0;
    q.close();
    return exists;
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

DictionarySaveResult AddDictionaryEntry(const DictionaryDescription& d, const QString& name, const QString& code)
{
    if (!ShareDM1)
        return failed(QStringLiteral("数据库没有连接。"));
    DictionarySaveResult result;
    try {
        db::Transaction transaction(ShareDM1->ShareConn);
        if (nameTaken(d, name))
            throw Duplicate{};
        const int key = NextTableKey(d.table);
        ExecuteWrite(QStringLiteral("insert into ") + d.table + QLatin1Char('(') + d.nameColumn
            + QStringLiteral(",namecode,") + d.keyColumn + QStringLiteral(")values(") + QuotedSql(name)
            + QLatin1Char(',') + QuotedSql(code) + QLatin1Char(',') + QString::number(key) + QLatin1Char(')'));
        transaction.commit();
        result.key = key;
    } catch (const Duplicate&) {
        result.error = DictionarySaveError::Duplicate;
    } catch (...) {
        return failed(db::FailureReason(std::current_exception()));
    }
    return result;
}

DictionarySaveResult ChangeDictionaryEntry(const DictionaryDescription& d, int key, const QString& loadedName,
    const QString& loadedCode, const QString& name, const QString& code)
{
    DictionarySaveResult result;
    result.key = key;
    if (name == loadedName && code == loadedCode)
        return result;
    if (!ShareDM1)
        return failed(QStringLiteral("数据库没有连接。"));
    try {
        db::Transaction transaction(ShareDM1->ShareConn);
        if (!entryExists(d, key))
            return failed(QStringLiteral("该条目已被删除。"));
        QString assignments;
        if (name != loadedName) {
            if (nameTaken(d, name))
                throw Duplicate{};
            assignments += d.nameColumn + QLatin1Char('=') + QuotedSql(name) + QLatin1Char(',');
        }
        if (code != loadedCode)
            assignments += QStringLiteral("namecode=") + QuotedSql(code) + QLatin1Char(',');
        assignments.chop(1);
        ExecuteWrite(QStringLiteral("update ") + d.table + QStringLiteral(" set ") + assignments
            + QStringLiteral(" where ") + d.keyColumn + QLatin1Char('=') + QString::number(key));
        transaction.commit();
    } catch (const Duplicate&) {
        result.error = DictionarySaveError::Duplicate;
    } catch (...) {
        return failed(db::FailureReason(std::current_exception()));
    }
    return result;
}

bool DeleteDictionaryEntry(const DictionaryDescription& d, int key)
{
    return DeleteWhere(d.table, d.keyColumn + QLatin1Char('=') + QString::number(key));
}

bool DeleteAllDictionaryEntries(const DictionaryDescription& d) { return DeleteWhere(d.table, QString()); }
