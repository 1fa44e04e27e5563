#pragma once

#include "db/Connection.h"
#include <QObject>
#include <QString>
#include <QStringList>

// The print styles (rows of pr_printcfg) and their template files in the
// program's Print folder: the data work of "打印配置" and "编辑样式",
// testable without a window.
//
// A style's file is named by its PrintFile, a plain file name inside Print;
// a PrintFile that is no plain name (a folder, "..", a path) names no file,
// so no style can reach a file outside Print. Files are written whole or not
// at all: a copy goes to a temporary file beside the target and replaces
// the target in one step only when complete.

struct PrintStyleRow {
    int recId = 0;
    QString styleName; // 样式名称
    QString titleName; // MydefineName, 自定义标题
    QString printFile; // 打印文件
    bool defaultStyle = false; // 默认样式
    int curNo = 0;
};

// The list: "默认样式" first (stored as -1), each group in order of creation;
// every column of the table and "defaultmark" ("√" for a default style).
QString PrintStyleListSql();
// The list's rows in that order (for tests and small readers).
QList<PrintStyleRow> LoadPrintStyleRows(db::Connection& connection);

// The program directory + "/Print", + "/Print_bak/Sample.fr3".
QString PrintFolder();
QString SampleTemplatePath();
// The template file of a style: Print + "/" + printFile, or "" when
// printFile is empty or not a plain file name.
QString StyleFilePath(const QString& printFile);

// The number of the next style made here: the largest curno + 1 (1 on an
// empty table), so the number of a deleted highest style comes back.
int NextStyleNumber(db::Connection& connection);

// Copies source over target whole or not at all; false (and target as it
// was) when the source cannot be read or the target not written.
bool CopyFileWhole(const QString& source, const QString& target);

enum class StyleSaveError {
    None,
    EmptyName, // "样式名称不能为空！"
    DuplicateName, // "样式名称重复！"
    MissingSource, // "模板报表文件不存在或丢失！"
    Failed, // "保存失败！" (reason says why)
};
struct StyleSaveResult {
    StyleSaveError error = StyleSaveError::None;
    QString reason;
    int recId = 0;
    QString printFile;
    bool ok() const { return error == StyleSaveError::None; }
};
// The message the windows show for a refusal ("" for None).
QString StyleSaveMessage(const StyleSaveResult& result);

struct PrintStyleInput {
    QString styleName;
    QString titleName;
    bool defaultStyle = false;
};

// A new style: number n = NextStyleNumber(connection), file "ss_sale<n>.fr3" copied
// from sourceFile (the sample template when empty), or holding `contents`
// when the caller gives them for that file (an inherited template merged
// with its parent, see printing/TemplateCheck.h), row with DefaultName
// "计量单" and curno n. The name check, the number, the row and the file
// are one transaction: when the row cannot be added no file is left, when
// the file cannot be written no row is.
StyleSaveResult AddPrintStyle(db::Connection& connection, const PrintStyleInput& input,
    const QString& sourceFile = QString(), const QByteArray& contents = QByteArray());

// Changes name, title and default mark of a style; the name is checked
// against the other styles only when it differs from storedName. PrintFile
// and the file stay as they are.
StyleSaveResult ChangePrintStyle(
    db::Connection& connection, int recId, const QString& storedName, const PrintStyleInput& input);

// Deletes the style's row, then its file (a file that cannot be removed is
// not reported). False with reason when the row stays.
bool DeletePrintStyle(db::Connection& connection, int recId, const QString& printFile, QString* reason = nullptr);

enum class RestoreResult { Restored, NoSample, Failed };
// Writes the sample template over the style's file (made when missing).
RestoreResult RestoreSampleTemplate(const QString& printFile);

// Copies the style's file to target; false when the file is missing or the
// copy fails.
bool ExportStyleFile(const QString& printFile, const QString& target);

// The file name proposed for an export: the style name with the characters
// a file name cannot hold replaced, + ".fr3".
QString ExportFileName(const QString& styleName);

// Tells the windows that offer styles (the bill windows' style boxes) that
// the styles changed.
class PrintStyleEvents : public QObject {
    Q_OBJECT
signals:
    void changed();
};
PrintStyleEvents& printStyleEvents();
