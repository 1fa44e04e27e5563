#include "shell/TimeSync.h"

#include "core/InstallSettings.h"
#include "core/Installation.h"
#include "core/MessageBoxes.h"
#include "shell/ClockSetter.h"
#include "shell/SntpClient.h"
#include "ui/PleaseWaitNote.h"

#include <QDateTime>
#include <QEventLoop>

using namespace shell;

TimeSyncRequest shell::InstalledTimeSyncRequest(const QString& appDir)
{
    const InstallSettings settings(appDir);
    TimeSyncRequest request;
    request.host = settings.timeServer();
    request.port = settings.timeServerPort();
    return request;
}

bool shell::SynchroniseClock(const TimeSyncRequest& request, QString* reason)
{
    if (ThePleaseWaitNote) {
        ThePleaseWaitNote->setText(QStringLiteral("正在同步时间，请稍候......"));
        ThePleaseWaitNote->showNow();
    }
    SntpAnswer answer;
    {
        SntpClient client;
        client.setHost(request.host);
        client.setPort(request.port);
        client.setReceiveTimeout(request.timeoutMs);
        QEventLoop loop;
        QObject::connect(&client, &SntpClient::finished, &loop, [&](const SntpAnswer& a) {
            answer = a;
            loop.quit();
        });
        client.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    bool set = false;
    QString why = answer.refusal;
    if (answer.valid)
        set = clockSetter().setSystemTime(
            QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + answer.offsetMs, Qt::UTC), &why);
    if (ThePleaseWaitNote) {
        ThePleaseWaitNote->setText(QString::fromUtf8(PleaseWaitNote::DefaultText));
        ThePleaseWaitNote->hide();
    }
    if (reason)
        *reason = set ? QString() : why;
    return set;
}

void shell::SynchroniseClockCommand()
{
    QString reason;
    if (SynchroniseClock(InstalledTimeSyncRequest(installation().programDir), &reason))
        InfoBox(QStringLiteral("同步成功！"));
    else
        InfoBox(reason.isEmpty() ? QStringLiteral("同步失败！") : QStringLiteral("同步失败！\n") + reason);
}
