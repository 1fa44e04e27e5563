/*
 * Keeps the rows of pr_printcfg and their template files in step and emits changed() after a
 * successful add, change or delete. Adding puts the file in place before the commit, and deleting
 * removes it after the commit, so a step that fails does not leave a committed row without its
 * file. Names handed in by callers become paths through StyleFilePath, and an empty path is
 * treated as no file. While saving, a refusal is thrown out of the transaction and becomes a
 * StyleSaveResult.
 */
#include "store/PrintStyleStore.h"

#include "core/Installation.h"
#include "core/SqlRoutines.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Thrown inside a transaction to leave it uncommitted while keeping the exact error, apart from
// real failures, which end as Failed with a reason.
struct Refused {
    StyleSaveError error;
};

int intValue(
    db::Connection& connection, const QString& statement, const QString& field, const QVariantList& values = {})
{
    db::Query q(&connection);
    q.setSql(statement, values);
    q.open();
    // A result without rows counts as 0.
    const int value = q.eof() ? 0 : q.fieldByName(field).asInteger();
    q.close();
    return value;
}

// Styles of that name other than exceptRecId (0: all); the comparison is
// the column's (letter case of A-Z ignored).
int namesLike(db::Connection& connection, const QString& name, int exceptRecId)
{
    return intValue(connection,
        QStringLiteral("select count(RecID) as iCnt from pr_printcfg where stylename=? and RecID<>?"),
        QStringLiteral("iCnt"), {name, exceptRecId});
}

bool readWhole(const QString& path, QByteArray& bytes)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    bytes = in.readAll();
    // readAll also returns what it got before an error, so only this test tells a partial read
    // from a whole one.
    return in.error() == QFileDevice::NoError;
}

} // namespace

QString PrintStyleListSql()
{
    return QStringLiteral("select *,case when defaultstyle<>0 then '√' else '' end as defaultmark from pr_printcfg "
                          "order by defaultstyle asc,RecID asc");
}

QList<PrintStyleRow> LoadPrintStyleRows(db::Connection& connection)
{
    QList<PrintStyleRow> rows;
    db::Query q(&connection);
    q.setSql(PrintStyleListSql());
    q.open();
    for (; !q.eof(); q.next()) {
        PrintStyleRow row;
        row.recId = q.fieldByName(QStringLiteral("RecID")).asInteger();
        row.styleName = q.fieldByName(QStringLiteral("stylename")).asString();
        row.titleName = q.fieldByName(QStringLiteral("MydefineName")).asString();
        row.printFile = q.fieldByName(QStringLiteral("PrintFile")).asString();
        row.defaultStyle = q.fieldByName(QStringLiteral("defaultstyle")).asBoolean();
        row.curNo = q.fieldByName(QStringLiteral("curno")).asInteger();
        rows.append(row);
    }
    q.close();
    return rows;
}

QString PrintFolder() { return installation().programDir + QStringLiteral("/Print"); }

QString SampleTemplatePath() { return installation().programDir + QStringLiteral("/Print_bak/Sample.fr3"); }

QString StyleFilePath(const QString& printFile)
{
    // Both separators are refused on every platform, and so is a zero character, which would cut
    // the path short in system calls. "ss_sale3.fr3" gives a path in Print, "../x.fr3" gives an
    // empty one.
    if (printFile.isEmpty() || printFile == QLatin1String(".") || printFile == QLatin1String("..")
        || printFile.contains(QLatin1Char('/')) || printFile.contains(QLatin1Char('\\'))
        || printFile.contains(QChar(0)))
        return {};
    return PrintFolder() + QLatin1Char('/') + printFile;
}

int NextStyleNumber(db::Connection& connection)
{
    // With curno 1, 2 and 5 the next number is 6; once 5 is deleted it is 3.
    return intValue(connection, QStringLiteral("select max(curno) as iMax from pr_printcfg"), QStringLiteral("iMax"))
        + 1;
}

bool CopyFileWhole(const QString& source, const QString& target)
{
    QByteArray bytes;
    // The source is read completely before the target is opened, so an unreadable source never
    // touches the target.
    if (!readWhole(source, bytes))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size())
        return false; // the temporary file goes with `out`
    return out.commit();
}

QString StyleSaveMessage(const StyleSaveResult& result)
{
    switch (result.error) {
    case StyleSaveError::None:
        return {};
    case StyleSaveError::EmptyName:
        return QStringLiteral("样式名称不能为空！");
    case StyleSaveError::DuplicateName:
        return QStringLiteral("样式名称重复！");
    case StyleSaveError::MissingSource:
        return QStringLiteral("模板报表文件不存在或丢失！");
    case StyleSaveError::Failed:
        return result.reason.isEmpty() ? QStringLiteral("保存失败！") : QStringLiteral("保存失败！\n") + result.reason;
    }
    return {};
}

StyleSaveResult AddPrintStyle(
    db::Connection& connection, const PrintStyleInput& input, const QString& sourceFile, const QByteArray& contents)
{
    StyleSaveResult result;
    if (input.styleName.isEmpty()) {
        result.error = StyleSaveError::EmptyName;
        return result;
    }
    const QString source = sourceFile.isEmpty() ? SampleTemplatePath() : sourceFile;
    QByteArray bytes;
    // The source must exist even when contents are given and it is not read.
    if (!QFileInfo(source).isFile()) {
        result.error = StyleSaveError::MissingSource;
        return result;
    }
    // Empty contents mean none were given, so the source file is read instead.
    if (!contents.isEmpty())
        bytes = contents;
    else if (!readWhole(source, bytes)) {
        result.error = StyleSaveError::Failed;
        return result;
    }
    QString target;
    bool fileInPlace = false;
    try {
        // The write lock is taken here, so no other station draws the same
        // number or name before the commit.
        db::Transaction transaction(connection);
        // The count comes before the insert, which would otherwise find its own row.
        if (namesLike(connection, input.styleName, 0) > 0)
            throw Refused{StyleSaveError::DuplicateName};
        const int n = NextStyleNumber(connection);
        // One number serves file name and row: with a largest curno of 4, n is 5, the file is
        // ss_sale5.fr3 and curno is 5.
        const QString printFile = QStringLiteral("ss_sale") + QString::number(n) + QStringLiteral(".fr3");
        target = StyleFilePath(printFile);
        // The bytes go to a temporary file first, so a folder that cannot be written is noticed
        // before the row is inserted.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw Refused{StyleSaveError::Failed};
        ExecuteWrite(connection,
            QStringLiteral("insert into pr_printcfg(stylename,defaultstyle,DefaultName,MydefineName,PrintFile,"
                           "curno)values(?,?,'计量单',?,?,?)"),
            {input.styleName, input.defaultStyle, input.titleName, printFile, n});
        // The largest RecID is the new row's only while the transaction keeps other stations from
        // inserting, so it is read before the commit.
        const int recId = intValue(
            connection, QStringLiteral("select max(RecID) as iMax from pr_printcfg"), QStringLiteral("iMax"));
        // The file takes its place only now that the row is written; an
        // uncommitted `out` leaves nothing behind.
        if (!out.commit())
            throw Refused{StyleSaveError::Failed};
        // From here on a failing database commit must take the file away again; until now the
        // uncommitted QSaveFile cleaned up by itself.
        fileInPlace = true;
        transaction.commit();
        result.recId = recId;
        result.printFile = printFile;
    } catch (const Refused& refused) {
        result.error = refused.error;
    } catch (...) {
        result.error = StyleSaveError::Failed;
        result.reason = db::FailureReason(std::current_exception());
    }
    // Without the flag a failure before the file was placed could delete an existing file of the
    // same name.
    if (!result.ok() && fileInPlace)
        QFile::remove(target);
    // Emitted after the transaction's scope has ended, so a window that reloads its list at once
    // reads the committed row.
    if (result.ok())
        emit printStyleEvents().changed();
    return result;
}

StyleSaveResult ChangePrintStyle(
    db::Connection& connection, int recId, const QString& storedName, const PrintStyleInput& input)
{
    StyleSaveResult result;
    result.recId = recId;
    if (input.styleName.isEmpty()) {
        result.error = StyleSaveError::EmptyName;
        return result;
    }
    try {
        db::Transaction transaction(connection);
        // The comparison with storedName respects letter case, so changing "abc" to "ABC" does run
        // the check. Passing recId keeps the style's own row, which the column's comparison would
        // match, from counting as a duplicate.
        if (input.styleName != storedName && namesLike(connection, input.styleName, recId) > 0)
            throw Refused{StyleSaveError::DuplicateName};
        ExecuteWrite(connection,
            QStringLiteral("update pr_printcfg set stylename=?,defaultstyle=?,MydefineName=? where RecID=?"),
            {input.styleName, input.defaultStyle, input.titleName, recId});
        transaction.commit();
    } catch (const Refused& refused) {
        result.error = refused.error;
    } catch (...) {
        result.error = StyleSaveError::Failed;
        // The exception is read inside the handler, the only place where current_exception still
        // refers to it.
        result.reason = db::FailureReason(std::current_exception());
    }
    if (result.ok())
        emit printStyleEvents().changed();
    return result;
}

bool DeletePrintStyle(db::Connection& connection, int recId, const QString& printFile, QString* reason)
{
    try {
        db::Transaction transaction(connection);
        ExecuteWrite(connection, QStringLiteral("delete from pr_printcfg where RecID=?"), {recId});
        transaction.commit();
    } catch (...) {
        if (reason)
            *reason = db::FailureReason(std::current_exception());
        return false;
    }
    // The row is gone for good; only then its file.
    const QString path = StyleFilePath(printFile);
    // When printFile is no plain name the path is empty: the row is deleted and no file is
    // touched.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
    emit printStyleEvents().changed();
    return true;
}

RestoreResult RestoreSampleTemplate(const QString& printFile)
{
    const QString sample = SampleTemplatePath();
    // Tested before the path, so a missing sample is reported as NoSample even when printFile is
    // unusable.
    if (!QFileInfo(sample).isFile())
        return RestoreResult::NoSample;
    const QString path = StyleFilePath(printFile);
    if (path.isEmpty())
        return RestoreResult::Failed;
    return CopyFileWhole(sample, path) ? RestoreResult::Restored : RestoreResult::Failed;
}

bool ExportStyleFile(const QString& printFile, const QString& target)
{
    const QString path = StyleFilePath(printFile);
    if (path.isEmpty() || !QFileInfo(path).isFile() || target.isEmpty())
        return false;
    // The canonical path resolves links, so the same file reached by another path is recognised.
    // It is empty for a target that does not exist yet and then cannot equal that of the existing
    // source.
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true; // exported onto itself: the file is already there
    return CopyFileWhole(path, target);
}

QString ExportFileName(const QString& styleName)
{
    QString name = styleName;
    // "A/B" becomes "A_B.fr3". Replacing comes first, then names that are empty or mean a folder
    // get the fixed name.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("样式");
    return name + QStringLiteral(".fr3");
}

PrintStyleEvents& printStyleEvents()
{
    // One object, made on first use, so those who emit and those who connect meet on the same
    // sender.
    static PrintStyleEvents events;
    return events;
}
