#include "admin/ScaleCommands.h"

#include "scale/ScaleReader.h"
#include "scale/ScaleSimulator.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

namespace {

const char* const Usage
    = "用法：\n"
      "  kelvo-admin scale monitor 目录 [--seconds 秒数] [--count 读数个数]\n"
      "  kelvo-admin scale simulate 协议 (--pty [--link 路径] | --tcp 端口) [--weight 重量] [--unit 单位]\n"
      "                             [--interval 毫秒] [--faults split,noise,corrupt] [--seconds 秒数]\n";

// The options after the fixed arguments: "--name value" pairs and flags.
struct Options {
    QHash<QString, QString> values;
    bool ok = true;
};

Options ReadOptions(const QStringList& arguments, const QStringList& flags)
{
    Options options;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString& name = arguments[at];
        if (flags.contains(name))
            options.values[name] = QString();
        else if (name.startsWith(u"--") && at + 1 < arguments.size())
            options.values[name] = arguments[++at];
        else
            options.ok = false;
    }
    return options;
}

// Runs the event loop for `seconds`, or for good when it is 0, or until
// `loop` is quit.
void RunFor(QEventLoop& loop, int seconds)
{
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

int Monitor(const QString& dir, int seconds, int count, QTextStream& out, QTextStream& err)
{
    QSettings ini(QDir(dir).filePath(QStringLiteral("kelvo.ini")), QSettings::IniFormat);
    const scale::ScaleSettings settings = scale::ReadScaleSettings(ini);
    const QStringList problems = scale::ScaleSettingsProblems(settings);
    if (!problems.isEmpty()) {
        err << problems.join(u'\n') << "\n";
        return 1;
    }
    if (!settings.enabled)
        out << "提示：[Scale] Enabled=0，程序不读取仪表\n";
    scale::ScaleReader reader(settings);
    QEventLoop loop;
    int readings = 0;
    QObject::connect(&reader, &scale::ScaleReader::reading, &reader,
        [&](const scale::Reading& reading, scale::StabilityJudge::Verdict verdict) {
            out << scale::ReadingText(reading, verdict.stable) << Qt::endl;
            if (++readings == count)
                loop.quit();
        });
    QObject::connect(
        &reader, &scale::ScaleReader::connectedChanged, &reader, [&out](bool connected, const QString& reason) {
            out << (connected ? QStringLiteral("已连接") : QStringLiteral("未连接：") + reason) << Qt::endl;
        });
    reader.start();
    RunFor(loop, seconds);
    return 0;
}

int Simulate(const QString& protocol, const Options& options, QTextStream& out, QTextStream& err)
{
    const auto& values = options.values;
    if (!scale::ProtocolNames().contains(protocol)) {
        err << QStringLiteral("未知的仪表协议：%1（可选：%2）\n").arg(protocol, scale::ProtocolNames().join(u'、'));
        return 1;
    }
    scale::Reading load;
    load.unit = values.value(QStringLiteral("--unit"), QStringLiteral("kg"));
    if (!scale::ParseDecimal(values.value(QStringLiteral("--weight"), QStringLiteral("1560")).toLatin1(), load)) {
        err << "重量应是数字\n";
        return 2;
    }
    scale::ScaleSimulator simulator(protocol);
    const QStringList faults = values.value(QStringLiteral("--faults")).split(u',', Qt::SkipEmptyParts);
    simulator.setFaults({faults.contains(u"split"), faults.contains(u"noise"), faults.contains(u"corrupt")});
    simulator.setInterval(values.value(QStringLiteral("--interval"), QStringLiteral("100")).toInt());
    simulator.setCourse(scale::ScaleSimulator::WeighingCourse(load), true);
    if (values.contains(QStringLiteral("--pty"))) {
        const QString link = values.value(QStringLiteral("--link"));
        if (!link.isEmpty())
            simulator.setPortPath(QFileInfo(link).absoluteFilePath());
        if (!simulator.openPseudoTerminal()) {
            err << (link.isEmpty() ? QStringLiteral("无法打开伪终端\n")
                                   : QStringLiteral("无法打开伪终端，或 %1 已存在且不是链接\n").arg(link));
            return 1;
        }
        out << QStringLiteral("串口：%1\n").arg(simulator.portPath()) << Qt::flush;
    } else {
        if (!simulator.listenTcp(quint16(values.value(QStringLiteral("--tcp")).toUInt()))) {
            err << QStringLiteral("无法在 127.0.0.1:%1 上监听\n").arg(values.value(QStringLiteral("--tcp")));
            return 1;
        }
        out << QStringLiteral("TCP：127.0.0.1:%1\n").arg(simulator.tcpPort()) << Qt::flush;
    }
    QEventLoop loop;
    RunFor(loop, values.value(QStringLiteral("--seconds")).toInt());
    return 0;
}

} // namespace

int RunScaleCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const Options options = ReadOptions(arguments.mid(2), {QStringLiteral("--pty")});
    const bool monitor = arguments.size() >= 2 && arguments[0] == u"monitor";
    const bool simulate = arguments.size() >= 2 && arguments[0] == u"simulate"
        && (options.values.contains(QStringLiteral("--pty")) != options.values.contains(QStringLiteral("--tcp")))
        && (options.values.contains(QStringLiteral("--pty")) || !options.values.contains(QStringLiteral("--link")));
    if (!options.ok || (!monitor && !simulate)) {
        err << Usage;
        return 2;
    }
    const int seconds = options.values.value(QStringLiteral("--seconds")).toInt();
    if (monitor)
        return Monitor(arguments[1], seconds, options.values.value(QStringLiteral("--count")).toInt(), out, err);
    return Simulate(arguments[1], options, out, err);
}
