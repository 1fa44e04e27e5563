#include "shell/ClockSetter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>

namespace {

// systemd-timedated: SetTime(usec_utc, relative, interactive). Interactive
// lets the authorisation agent ask the user for the right.
class TimedatedClockSetter : public ClockSetter {
public:
    bool setSystemTime(const QDateTime& utc, QString* reason) override
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) {
            if (reason)
                *reason = QStringLiteral("无法连接系统的时间服务。");
            return false;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.timedate1"),
            QStringLiteral("/org/freedesktop/timedate1"), QStringLiteral("org.freedesktop.timedate1"),
            QStringLiteral("SetTime"));
        call << qlonglong(utc.toMSecsSinceEpoch() * 1000) << false << true;
        // The user may take a while to authorise: the windows keep painting
        // meanwhile, and take no input.
        QDBusPendingCallWatcher watcher(bus.asyncCall(call, 120000));
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        if (!watcher.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        const QDBusPendingReply<> reply = watcher;
        if (reply.isError()) {
            if (reason)
                *reason = QStringLiteral("系统拒绝修改时间：%1").arg(reply.error().message());
            return false;
        }
        return true;
    }
};

TimedatedClockSetter defaultSetter;
ClockSetter* installed = nullptr;

} // namespace

ClockSetter& shell::clockSetter() { return installed ? *installed : defaultSetter; }

void shell::setClockSetter(ClockSetter* setter) { installed = setter; }
