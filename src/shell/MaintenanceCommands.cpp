#include "shell/MaintenanceCommands.h"

#include "base/Clock.h"
#include "core/DatabaseMaintenance.h"
#include "core/FileDialogs.h"
#include "core/Installation.h"
#include "core/ListModel.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "core/SingleInstance.h"
#include "db/DbError.h"
#include "ui/PleaseWaitNote.h"

#include <QDir>

namespace {

const QString BackupFilter = QStringLiteral("备份文件 (*.bak *.BAK)");

// Shows the hint window's note for the length of a step, then puts its
// usual text back.
class HintNote {
public:
    explicit HintNote(const QString& text)
    {
        if (ThePleaseWaitNote) {
            ThePleaseWaitNote->setText(text);
            ThePleaseWaitNote->showNow();
        }
    }
    ~HintNote()
    {
        if (ThePleaseWaitNote) {
            ThePleaseWaitNote->hide();
            ThePleaseWaitNote->setText(QString::fromUtf8(PleaseWaitNote::DefaultText));
        }
    }
};

void reconnect()
{
    if (!ShareDM1 || ShareDM1->ShareConn.connected())
        return;
    // The connection string is the one the session opened with.
    ShareDM1->ShareConn.open();
    ShareDM1->ListConn.openReaderOf(ShareDM1->ShareConn);
}

} // namespace

void shell::BackupDatabaseCommand(QWidget* parent)
{
    FileRequest request;
    request.caption = QStringLiteral("备份数据库");
    request.fileName = DefaultBackupFileName(Today());
    request.filters = {BackupFilter};
    const std::optional<FileChoice> choice = fileDialogs().saveFile(parent, request);
    if (!choice)
        return;
    try {
        BackupDatabase(ShareDM1->ShareConn, installation().programDir, choice->fileName);
    } catch (const db::DbError& e) {
        InfoBox(QStringLiteral("备份失败！\n") + e.message());
        return;
    }
    InfoBox(QStringLiteral("备份成功！"));
}

void shell::RestoreDatabaseCommand(QWidget* parent)
{
    if (!AskOkCancel(QStringLiteral("提示"),
            QStringLiteral("只能用于同一个版本的数据恢复，不同版本的数据不能恢复\n\n"
                           "★★特别提醒：该功能不可用于数据升级★★\n\n"
                           "数据更新将会覆盖现有所有数据，确定继续吗？")))
        return;
    FileRequest request;
    request.caption = QStringLiteral("恢复数据库");
    request.filters = {BackupFilter};
    const std::optional<FileChoice> choice = fileDialogs().openFile(parent, request);
    if (!choice)
        return;

    RestoreSteps steps;
    steps.askPassword = [] {
        // the note would cover the question
        if (ThePleaseWaitNote)
            ThePleaseWaitNote->hide();
        const QString password = InputSecret(QStringLiteral("恢复数据库"),
            QStringLiteral("该备份不是用本安装的数据库密码加密的（例如来自以前的电脑）。\n请输入该备份的数据库密码："))
                                     .value_or(QString());
        if (ThePleaseWaitNote)
            ThePleaseWaitNote->showNow();
        return password;
    };
    steps.closeConnections = [] {
        if (!ShareDM1)
            return;
        ListModel::ReleaseAllCursors();
        ShareDM1->ListConn.close();
        ShareDM1->MoreReaders.clear(); // the readers lists opened besides ListConn
        ShareDM1->ShareConn.close();
    };
    if (!ShareDM1)
        return;
    const QString password = ShareDM1->ShareConn.password();
    RestoreResult result;
    {
        HintNote note(QStringLiteral("正在恢复数据，请稍候......"));
        result = RestoreDatabase(installation().programDir, choice->fileName, password, steps);
        if (result.outcome != RestoreResult::Restored)
            reconnect();
    }
    switch (result.outcome) {
    case RestoreResult::NoFile:
    case RestoreResult::Cancelled:
        return;
    case RestoreResult::Refused:
        InfoBox(QStringLiteral("恢复过程中出现异常！请退出系统再试一次。\n") + result.reason);
        return;
    case RestoreResult::Restored:
        break;
    }
    InfoBox(QStringLiteral("恢复成功！系统将退出，请重新登录！"));
    RestartProgram();
    TerminateApplication();
}

void shell::CompactDatabaseCommand()
{
    QString failure;
    {
        HintNote note(QStringLiteral("正在压缩数据，请稍候......"));
        try {
            CompactDatabase();
        } catch (const db::DbError& e) {
            failure = e.message();
        }
    }
    if (failure.isEmpty())
        InfoBox(QStringLiteral("压缩成功！"));
    else
        InfoBox(QStringLiteral("压缩失败！\n") + failure);
}
