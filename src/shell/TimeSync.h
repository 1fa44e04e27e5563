#pragma once

#include <QString>

// "同步标准时间": asks the time server of kelvo.ini ([Time] Server, Port)
// over SNTP and sets the computer's clock to the server's time through
// clockSetter(). The hint window shows "正在同步时间，请稍候......" while it
// runs; the windows keep painting (the wait runs the event loop, without
// user input), at most the receive time-out.

struct TimeSyncRequest {
    QString host;
    quint16 port = 123;
    int timeoutMs = 10000;
};

namespace shell {

// The request of this installation.
TimeSyncRequest InstalledTimeSyncRequest(const QString& appDir);

// True when the clock was set; otherwise false with the reason.
bool SynchroniseClock(const TimeSyncRequest& request, QString* reason = nullptr);

// The menu command: "同步成功！" or "同步失败！" with the reason.
void SynchroniseClockCommand();

} // namespace shell
