#include "scale/ScaleSettings.h"

#include "scale/Codec.h"

#include <QSettings>

#include <variant>

namespace scale {

namespace {

using Member
    = std::variant<bool ScaleSettings::*, int ScaleSettings::*, double ScaleSettings::*, QString ScaleSettings::*>;

struct Key {
    const char* name;
    Member member;
};

// clang-format off
const Key Keys[] = {
    {"Enabled", &ScaleSettings::enabled},
    {"Connection", &ScaleSettings::connection},
    {"Port", &ScaleSettings::port},
    {"Host", &ScaleSettings::host},
    {"TcpPort", &ScaleSettings::tcpPort},
    {"Baud", &ScaleSettings::baud},
    {"DataBits", &ScaleSettings::dataBits},
    {"Parity", &ScaleSettings::parity},
    {"StopBits", &ScaleSettings::stopBits},
    {"Protocol", &ScaleSettings::protocol},
    {"Address", &ScaleSettings::address},
    {"StableSamples", &ScaleSettings::stableSamples},
    {"StableTolerance", &ScaleSettings::stableTolerance},
    {"MinWeight", &ScaleSettings::minWeight},
    {"Unit", &ScaleSettings::unit},
    {"FillNetWeight", &ScaleSettings::fillNetWeight},
};
// clang-format on

// A text that is no number keeps the default.
template <typename T>
T Converted(const QVariant& value, T fallback)
{
    const QString text = value.toString().trimmed();
    if constexpr (std::is_same_v<T, QString>) {
        return text;
    } else {
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? T(number) : fallback;
    }
}

} // namespace

ScaleSettings ReadScaleSettings(QSettings& settings, const QString& group)
{
    ScaleSettings scale;
    settings.beginGroup(group);
    for (const Key& key : Keys) {
        if (!settings.contains(QLatin1String(key.name)))
            continue;
        const QVariant value = settings.value(QLatin1String(key.name));
        std::visit([&](auto member) { scale.*member = Converted(value, scale.*member); }, key.member);
    }
    settings.endGroup();
    return scale;
}

void WriteScaleSettings(QSettings& settings, const ScaleSettings& scale, const QString& group)
{
    settings.beginGroup(group);
    for (const Key& key : Keys)
        std::visit(
            [&](auto member) {
                const auto& value = scale.*member;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
                    settings.setValue(QLatin1String(key.name), value ? 1 : 0);
                else
                    settings.setValue(QLatin1String(key.name), value);
            },
            key.member);
    settings.endGroup();
}

QStringList ScaleSettingsProblems(const ScaleSettings& scale)
{
    QStringList problems;
    if (!ProtocolNames().contains(scale.protocol))
        problems << QStringLiteral("未知的仪表协议：%1（可选：%2）").arg(scale.protocol, ProtocolNames().join(u'、'));
    if (scale.connection == u"serial") {
        if (scale.port.isEmpty())
            problems << QStringLiteral("未设置串口（Port）");
        if (scale.baud <= 0)
            problems << QStringLiteral("波特率无效：%1").arg(scale.baud);
        if (scale.dataBits != 7 && scale.dataBits != 8)
            problems << QStringLiteral("数据位只能是 7 或 8：%1").arg(scale.dataBits);
        if (scale.parity != u"none" && scale.parity != u"even" && scale.parity != u"odd")
            problems << QStringLiteral("校验位只能是 none、even 或 odd：%1").arg(scale.parity);
        if (scale.stopBits != 1 && scale.stopBits != 2)
            problems << QStringLiteral("停止位只能是 1 或 2：%1").arg(scale.stopBits);
    } else if (scale.connection == u"tcp") {
        if (scale.host.isEmpty())
            problems << QStringLiteral("未设置网络串口服务器的地址（Host）");
        if (scale.tcpPort <= 0 || scale.tcpPort > 65535)
            problems << QStringLiteral("端口号无效：%1").arg(scale.tcpPort);
    } else {
        problems << QStringLiteral("连接方式只能是 serial 或 tcp：%1").arg(scale.connection);
    }
    if (scale.protocol == u"xk3190-cmd" && (scale.address < 1 || scale.address > 26))
        problems << QStringLiteral("仪表地址应在 1 到 26 之间：%1").arg(scale.address);
    if (scale.stableSamples < 1)
        problems << QStringLiteral("稳定次数至少为 1：%1").arg(scale.stableSamples);
    if (scale.stableTolerance < 0)
        problems << QStringLiteral("稳定范围不能为负数：%1").arg(scale.stableTolerance);
    return problems;
}

} // namespace scale
