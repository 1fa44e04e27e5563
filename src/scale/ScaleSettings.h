#pragma once

#include "scale/Stability.h"

#include <QString>

class QSettings;

namespace scale {

// How a station reaches its indicator (kelvo.ini, section [Scale]). The
// defaults here are the defaults of the file: a key that is absent reads as
// the member's initial value.
struct ScaleSettings {
    bool enabled = false;
    QString connection = QStringLiteral("serial"); // "serial" or "tcp"
    QString port = QStringLiteral("/dev/ttyUSB0");
    QString host; // the serial-to-Ethernet converter
    int tcpPort = 4001;
    int baud = 9600;
    int dataBits = 8; // 7 or 8
    QString parity = QStringLiteral("none"); // "none", "even", "odd"
    int stopBits = 1; // 1 or 2
    QString protocol = QStringLiteral("xk3190-cont"); // one of ProtocolNames()
    int address = 1; // the indicator's address in command mode, 1 to 26
    int stableSamples = StabilityRules{}.samples;
    double stableTolerance = StabilityRules{}.tolerance;
    double minWeight = StabilityRules{}.minWeight;
    QString unit = QStringLiteral("kg"); // for protocols whose frames carry none
    // The entry window fills 净重 as 总重 − 皮重 when both are numbers.
    bool fillNetWeight = false;

    StabilityRules stabilityRules() const { return {stableSamples, stableTolerance, minWeight}; }
    bool operator==(const ScaleSettings&) const = default;
};

// Reads and writes the keys of `group` (Enabled, Connection, Port, Host,
// TcpPort, Baud, DataBits, Parity, StopBits, Protocol, Address,
// StableSamples, StableTolerance, MinWeight, Unit, FillNetWeight).
ScaleSettings ReadScaleSettings(QSettings& settings, const QString& group = QStringLiteral("Scale"));
void WriteScaleSettings(
    QSettings& settings, const ScaleSettings& scale, const QString& group = QStringLiteral("Scale"));

// What is wrong with the settings, one line each in Chinese; empty when the
// indicator can be reached with them.
QStringList ScaleSettingsProblems(const ScaleSettings& scale);

} // namespace scale
