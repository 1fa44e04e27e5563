#pragma once

#include "scale/ScaleSettings.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
namespace scale {
class ScaleReader;
}

// "仪表设置" (工具 menu, administrators): the station's [Scale] settings of
// kelvo.ini, and a raw monitor that reads the indicator with the settings
// as they stand in the window (saved or not): the bytes in hex as they
// arrive and the readings parsed from them. While the monitor runs, the
// station's own reading lets go of the port; it takes it up again, with the
// saved settings, when the monitor stops.
class ScaleSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ScaleSettingsWindow(QWidget* parent = nullptr);
    ~ScaleSettingsWindow() override;

    static QString Caption(); // "仪表设置"
    static QString MenuEntry(); // its command in the main window's table

    QCheckBox* enabledBox = nullptr; // CheckEnabled
    QComboBox* connectionBox = nullptr; // BoxConnection: 串口 / 网络（TCP）
    QComboBox* portBox = nullptr; // BoxPort, editable
    QLineEdit* hostEdit = nullptr; // EditHost
    QSpinBox* tcpPortBox = nullptr; // SpinTcpPort
    QComboBox* baudBox = nullptr; // BoxBaud, editable
    QComboBox* dataBitsBox = nullptr; // BoxDataBits
    QComboBox* parityBox = nullptr; // BoxParity
    QComboBox* stopBitsBox = nullptr; // BoxStopBits
    QComboBox* protocolBox = nullptr; // BoxProtocol
    QSpinBox* addressBox = nullptr; // SpinAddress
    QSpinBox* samplesBox = nullptr; // SpinStableSamples
    QDoubleSpinBox* toleranceBox = nullptr; // SpinStableTolerance
    QDoubleSpinBox* minWeightBox = nullptr; // SpinMinWeight
    QLineEdit* unitEdit = nullptr; // EditUnit
    QCheckBox* fillNetBox = nullptr; // CheckFillNet
    QPushButton* monitorButton = nullptr; // BtnMonitor: 开始监视 / 停止监视
    QLabel* lineLabel = nullptr; // LabelLine: the monitor's line
    QPlainTextEdit* bytesView = nullptr; // MonitorBytes
    QPlainTextEdit* readingsView = nullptr; // MonitorReadings
    QPushButton* saveButton = nullptr; // BtnSave
    QPushButton* closeButton = nullptr; // BtnClose

    scale::ScaleSettings settings() const; // as the window shows them
    void showSettings(const scale::ScaleSettings& settings);
    // Writes the settings into kelvo.ini after checking them; true when written.
    bool save();
    void startMonitor();
    void stopMonitor();
    bool monitoring() const { return monitor_ != nullptr; }

private:
    void showConnectionFields();
    std::unique_ptr<scale::ScaleReader> monitor_;
};
