/*
 * Edits the station's scale settings and tries them out on the indicator. showSettings fills the
 * boxes and settings reads them back; save and startMonitor both work from that result and check
 * it with ScaleSettingsProblems. The monitor is a ScaleReader of its own that exists only while
 * monitoring, and the running StationScale is paused for that time. stopMonitor ends both states
 * together, so every way out of monitoring must go through it.
 */
#include "weighing/ScaleSettingsWindow.h"

#include "core/MessageBoxes.h"
#include "scale/Codec.h"
#include "scale/ScaleReader.h"
#include "weighing/StationScale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Lines kept in each view of the monitor.
constexpr int MonitorLines = 500;

// Returns the box with its own type, so it can be created, named and assigned in one expression.
template <typename Box>
Box* named(Box* box, const char* name)
{
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Each choice pairs a caption for the user with the value that settings reads back, so a caption
// can change without touching the stored settings.
QComboBox* choiceBox(const char* name, const QList<QPair<QString, QString>>& choices, QWidget* parent)
{
    auto* box = named(new QComboBox(parent), name);
    for (const auto& [caption, value] : choices)
        box->addItem(caption, value);
    return box;
}

// Matches by the stored data, which is a string in these boxes, so numbers must be converted
// first. A value not in the list, such as baud 14400, goes into the edit line of an editable box;
// in a fixed list the current choice stays.
void select(QComboBox* box, const QVariant& value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
    else if (box->isEditable())
        box->setEditText(value.toString());
}

QPlainTextEdit* monitorView(const char* name, QWidget* parent)
{
    auto* view = named(new QPlainTextEdit(parent), name);
    view->setReadOnly(true);
    // Beyond this number the oldest lines drop out, so a monitor left running does not grow
    // without end.
    view->setMaximumBlockCount(MonitorLines);
    view->setFont(QFont(QStringLiteral("Monospace")));
    return view;
}

// Adds a line and keeps the newest in view, as a monitor should.
void appendLine(QPlainTextEdit* view, const QString& line)
{
    view->appendPlainText(line);
    // appendPlainText follows the text only when the view is already at its end; this moves it
    // there from any position.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

} // namespace

QString ScaleSettingsWindow::Caption() { return QStringLiteral("仪表设置"); }
QString ScaleSettingsWindow::MenuEntry() { return QStringLiteral("N55"); }

ScaleSettingsWindow::ScaleSettingsWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ScaleSettingsWindow"));
    setWindowTitle(Caption());
    auto* columns = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    auto* lineGroup = new QGroupBox(QStringLiteral("仪表连接"), this);
    auto* lineForm = new QFormLayout(lineGroup);
    enabledBox = named(new QCheckBox(QStringLiteral("本机使用称重仪表"), lineGroup), "CheckEnabled");
    lineForm->addRow(enabledBox);
    connectionBox = choiceBox(
        "BoxConnection", {{QStringLiteral("串口"), "serial"}, {QStringLiteral("网络（TCP）"), "tcp"}}, lineGroup);
    lineForm->addRow(QStringLiteral("连接方式："), connectionBox);
    portBox = named(new QComboBox(lineGroup), "BoxPort");
    portBox->setEditable(true);
    portBox->setMinimumWidth(260);
    // Lists the ports present when the window is built. A saved port that is unplugged now still
    // appears, because select writes it into the edit line.
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        portBox->addItem(port.systemLocation(), port.systemLocation());
    lineForm->addRow(QStringLiteral("串口："), portBox);
    baudBox = named(new QComboBox(lineGroup), "BoxBaud");
    baudBox->setEditable(true);
    for (int baud : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        baudBox->addItem(QString::number(baud), QString::number(baud));
    lineForm->addRow(QStringLiteral("波特率："), baudBox);
    dataBitsBox = choiceBox("BoxDataBits", {{"8", "8"}, {"7", "7"}}, lineGroup);
    lineForm->addRow(QStringLiteral("数据位："), dataBitsBox);
    parityBox = choiceBox("BoxParity",
        {{QStringLiteral("无"), "none"}, {QStringLiteral("偶校验"), "even"}, {QStringLiteral("奇校验"), "odd"}},
        lineGroup);
    lineForm->addRow(QStringLiteral("校验位："), parityBox);
    stopBitsBox = choiceBox("BoxStopBits", {{"1", "1"}, {"2", "2"}}, lineGroup);
    lineForm->addRow(QStringLiteral("停止位："), stopBitsBox);
    hostEdit = named(new QLineEdit(lineGroup), "EditHost");
    lineForm->addRow(QStringLiteral("服务器地址："), hostEdit);
    tcpPortBox = named(new QSpinBox(lineGroup), "SpinTcpPort");
    // A spin box clamps what it is given: a stored port of 0 would show as 1, and settings would
    // then return 1. The same holds for the other ranges below.
    tcpPortBox->setRange(1, 65535);
    lineForm->addRow(QStringLiteral("端口号："), tcpPortBox);
    left->addWidget(lineGroup);

    auto* readGroup = new QGroupBox(QStringLiteral("读数"), this);
    auto* readForm = new QFormLayout(readGroup);
    protocolBox = named(new QComboBox(readGroup), "BoxProtocol");
    // Taken from the codec's own list, so the choices follow the protocols it names.
    for (const QString& name : scale::ProtocolNames())
        protocolBox->addItem(name, name);
    readForm->addRow(QStringLiteral("仪表协议："), protocolBox);
    addressBox = named(new QSpinBox(readGroup), "SpinAddress");
    addressBox->setRange(1, 26);
    readForm->addRow(QStringLiteral("仪表地址："), addressBox);
    samplesBox = named(new QSpinBox(readGroup), "SpinStableSamples");
    samplesBox->setRange(1, 100);
    samplesBox->setToolTip(QStringLiteral("仪表不发送稳定标志时，连续多少个读数在稳定范围内才算稳定"));
    readForm->addRow(QStringLiteral("稳定次数："), samplesBox);
    toleranceBox = named(new QDoubleSpinBox(readGroup), "SpinStableTolerance");
    toleranceBox->setRange(0, 100000);
    // Values are rounded to three decimals on the way in: 0.1234 shows, and is read back, as
    // 0.123.
    toleranceBox->setDecimals(3);
    readForm->addRow(QStringLiteral("稳定范围："), toleranceBox);
    minWeightBox = named(new QDoubleSpinBox(readGroup), "SpinMinWeight");
    minWeightBox->setRange(0, 1000000);
    minWeightBox->setDecimals(3);
    minWeightBox->setToolTip(QStringLiteral("低于此重量不能取重量"));
    readForm->addRow(QStringLiteral("最小称量："), minWeightBox);
    unitEdit = named(new QLineEdit(readGroup), "EditUnit");
    unitEdit->setToolTip(QStringLiteral("仪表数据中不带单位时使用"));
    readForm->addRow(QStringLiteral("重量单位："), unitEdit);
    fillNetBox
        = named(new QCheckBox(QStringLiteral("单据录入时按“总重 − 皮重”自动填写净重"), readGroup), "CheckFillNet");
    readForm->addRow(fillNetBox);
    left->addWidget(readGroup);
    left->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    saveButton = named(new QPushButton(QStringLiteral("保存(&S)"), this), "BtnSave");
    closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), this), "BtnClose");
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    left->addLayout(buttons);
    columns->addLayout(left);

    auto* monitorGroup = new QGroupBox(QStringLiteral("监视（按窗口中的设置读取仪表，不必先保存）"), this);
    auto* monitor = new QVBoxLayout(monitorGroup);
    auto* monitorBar = new QHBoxLayout;
    monitorButton = named(new QPushButton(QStringLiteral("开始监视(&M)"), monitorGroup), "BtnMonitor");
    monitorBar->addWidget(monitorButton);
    lineLabel = named(new QLabel(QStringLiteral("未监视"), monitorGroup), "LabelLine");
    monitorBar->addWidget(lineLabel, 1);
    monitor->addLayout(monitorBar);
    monitor->addWidget(new QLabel(QStringLiteral("收到的字节（十六进制）："), monitorGroup));
    bytesView = monitorView("MonitorBytes", monitorGroup);
    monitor->addWidget(bytesView, 2);
    monitor->addWidget(new QLabel(QStringLiteral("解析出的读数："), monitorGroup));
    readingsView = monitorView("MonitorReadings", monitorGroup);
    monitor->addWidget(readingsView, 1);
    columns->addWidget(monitorGroup, 1);
    resize(900, 560);

    connect(connectionBox, &QComboBox::currentIndexChanged, this, &ScaleSettingsWindow::showConnectionFields);
    // One button for both directions; monitoring() decides, and startMonitor and stopMonitor
    // change the caption to match.
    connect(monitorButton, &QPushButton::clicked, this, [this] { monitoring() ? stopMonitor() : startMonitor(); });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        // When saving fails the window stays open with its entries, so they can be corrected.
        if (save())
            accept();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, since it needs all the boxes to exist.
    showSettings(ReadStationScaleSettings());
}

// Destroying the window during monitoring must also resume the station's own reading, which
// deleting the reader alone would not do.
ScaleSettingsWindow::~ScaleSettingsWindow() { stopMonitor(); }

// Enables the fields of the chosen connection and greys out the others. Greyed fields keep their
// values, and settings still reads them, so switching between 串口 and 网络 loses nothing.
void ScaleSettingsWindow::showConnectionFields()
{
    const bool serial = connectionBox->currentData().toString() == u"serial";
    for (QWidget* w : {static_cast<QWidget*>(portBox), static_cast<QWidget*>(baudBox),
             static_cast<QWidget*>(dataBitsBox), static_cast<QWidget*>(parityBox), static_cast<QWidget*>(stopBitsBox)})
        w->setEnabled(serial);
    hostEdit->setEnabled(!serial);
    tcpPortBox->setEnabled(!serial);
}

void ScaleSettingsWindow::showSettings(const scale::ScaleSettings& s)
{
    enabledBox->setChecked(s.enabled);
    select(connectionBox, s.connection);
    select(portBox, s.port);
    hostEdit->setText(s.host);
    tcpPortBox->setValue(s.tcpPort);
    select(baudBox, QString::number(s.baud));
    select(dataBitsBox, QString::number(s.dataBits));
    select(parityBox, s.parity);
    select(stopBitsBox, QString::number(s.stopBits));
    select(protocolBox, s.protocol);
    addressBox->setValue(s.address);
    samplesBox->setValue(s.stableSamples);
    toleranceBox->setValue(s.stableTolerance);
    minWeightBox->setValue(s.minWeight);
    unitEdit->setText(s.unit);
    fillNetBox->setChecked(s.fillNetWeight);
    // Called directly, because the box signals only a change: if the connection was already the
    // selected one, no signal comes and the fields would not be set.
    showConnectionFields();
}

// Builds the settings from the boxes alone, without checking them; callers pass the result to
// ScaleSettingsProblems.
scale::ScaleSettings ScaleSettingsWindow::settings() const
{
    scale::ScaleSettings s;
    s.enabled = enabledBox->isChecked();
    s.connection = connectionBox->currentData().toString();
    // Reads the text and not the item data, because a typed port has no item of its own.
    s.port = portBox->currentText().trimmed();
    s.host = hostEdit->text().trimmed();
    s.tcpPort = tcpPortBox->value();
    // Text that is not a whole number, such as "9600x", becomes 0 here.
    s.baud = baudBox->currentText().trimmed().toInt();
    s.dataBits = dataBitsBox->currentData().toInt();
    s.parity = parityBox->currentData().toString();
    s.stopBits = stopBitsBox->currentData().toInt();
    s.protocol = protocolBox->currentData().toString();
    s.address = addressBox->value();
    s.stableSamples = samplesBox->value();
    s.stableTolerance = toleranceBox->value();
    s.minWeight = minWeightBox->value();
    s.unit = unitEdit->text().trimmed();
    s.fillNetWeight = fillNetBox->isChecked();
    return s;
}

bool ScaleSettingsWindow::save()
{
    const scale::ScaleSettings s = settings();
    const QStringList problems = scale::ScaleSettingsProblems(s);
    // Problems block saving only when the scale is enabled, so a station without one can be saved
    // with incomplete fields.
    if (s.enabled && !problems.isEmpty()) {
        InfoBox(QStringLiteral("仪表设置有误，没有保存：\n") + problems.join(u'\n'));
        return false;
    }
    // Read before writing; afterwards the stored value would equal the new one and the change
    // could not be noticed.
    const bool wasEnabled = ReadStationScaleSettings().enabled;
    try {
        weighing::WriteStationScaleSettings(s);
    } catch (const std::exception& e) {
        // A failed write returns before anything else is touched: the monitor keeps running and
        // the station keeps its settings.
        InfoBox(QStringLiteral("保存仪表设置失败：") + QString::fromStdString(e.what()));
        return false;
    }
    // The monitor gives the port back first; only then does the station, if one is running, get
    // the new settings.
    stopMonitor();
    if (StationScale* station = StationScale::Running())
        station->apply(s);
    // The live weight display is built with the entry window.
    if (s.enabled != wasEnabled)
        InfoBox(QStringLiteral("仪表设置已保存。启用或停用仪表在程序重新启动后生效。"));
    return true;
}

void ScaleSettingsWindow::startMonitor()
{
    const scale::ScaleSettings s = settings();
    const QStringList problems = scale::ScaleSettingsProblems(s);
    // Unlike save, this refuses problems even when the scale is disabled, since the reader is
    // about to use the settings.
    if (!problems.isEmpty()) {
        InfoBox(QStringLiteral("仪表设置有误，不能监视：\n") + problems.join(u'\n'));
        return;
    }
    // The port is the monitor's while it runs.
    if (StationScale* station = StationScale::Running())
        station->pause();
    bytesView->clear();
    readingsView->clear();
    // The reader gets the settings as they are now. Later edits in the window do not reach it
    // until monitoring is stopped and started again.
    monitor_ = std::make_unique<scale::ScaleReader>(s);
    // Each arriving block becomes one line of hex pairs: the bytes 2, 43 and 48 show as "02 2B
    // 30".
    connect(monitor_.get(), &scale::ScaleReader::rawBytes, this,
        [this](const QByteArray& bytes) { appendLine(bytesView, QString::fromLatin1(bytes.toHex(' ').toUpper())); });
    connect(monitor_.get(), &scale::ScaleReader::reading, this,
        [this](const scale::Reading& reading, scale::StabilityJudge::Verdict verdict) {
            appendLine(readingsView, scale::ReadingText(reading, verdict.stable));
        });
    connect(monitor_.get(), &scale::ScaleReader::connectedChanged, this, [this](bool connected, const QString& reason) {
        lineLabel->setText(connected ? QStringLiteral("已连接") : QStringLiteral("未连接：") + reason);
    });
    // Set before start, so that a connection result reported during start is not overwritten by
    // 正在连接.
    lineLabel->setText(QStringLiteral("正在连接……"));
    monitorButton->setText(QStringLiteral("停止监视(&M)"));
    monitor_->start();
}

void ScaleSettingsWindow::stopMonitor()
{
    // Without a monitor nothing happens, so save and the destructor can call this freely and the
    // station is not resumed without having been paused.
    if (!monitor_)
        return;
    // The reader must be gone before the station resumes, as both use the same line. Its signal
    // connections end with it, so no late line reaches the views.
    monitor_.reset();
    lineLabel->setText(QStringLiteral("未监视"));
    monitorButton->setText(QStringLiteral("开始监视(&M)"));
    if (StationScale* station = StationScale::Running())
        station->resume();
}
