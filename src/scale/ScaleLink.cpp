#include "scale/ScaleLink.h"

#include "scale/ScaleSettings.h"

#include <QSerialPort>
#include <QTcpSocket>

namespace scale {

ScaleLink::ScaleLink()
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { openDevice(); });
    silence_.setSingleShot(true);
    connect(&silence_, &QTimer::timeout, this, [this] { deviceFailed(QStringLiteral("仪表无数据")); });
}

ScaleLink::~ScaleLink() = default;

std::unique_ptr<ScaleLink> ScaleLink::fromSettings(const ScaleSettings& settings)
{
    if (settings.connection == u"tcp")
        return std::make_unique<TcpScaleLink>(settings.host, quint16(settings.tcpPort));
    return std::make_unique<SerialScaleLink>(settings);
}

void ScaleLink::start()
{
    if (running_)
        return;
    running_ = true;
    failuresInRow_ = 0;
    openDevice();
}

void ScaleLink::stop()
{
    running_ = false;
    retry_.stop();
    silence_.stop();
    closeDevice();
    open_ = false;
}

void ScaleLink::send(const QByteArray& bytes)
{
    if (open_)
        device()->write(bytes);
}

int ScaleLink::nextRetryMs() const
{
    // doubling, without overflowing on a long outage
    const int doublings = qMin(failuresInRow_, 20);
    return int(qMin<qint64>(qint64(timing_.firstRetryMs) << doublings, timing_.maxRetryMs));
}

void ScaleLink::deviceOpened()
{
    open_ = true;
    QIODevice* line = device();
    disconnect(line, &QIODevice::readyRead, this, nullptr);
    connect(line, &QIODevice::readyRead, this, &ScaleLink::readAvailable);
    silence_.start(timing_.silenceMs);
    emit opened();
    readAvailable(); // bytes that came with the opening
}

void ScaleLink::deviceFailed(const QString& reason)
{
    if (!running_)
        return;
    const bool wasOpen = open_;
    open_ = false;
    silence_.stop();
    closeDevice();
    retry_.start(nextRetryMs());
    ++failuresInRow_;
    if (wasOpen || failuresInRow_ == 1)
        emit closed(reason);
}

void ScaleLink::readAvailable()
{
    if (!open_)
        return;
    const QByteArray bytes = device()->readAll();
    if (bytes.isEmpty())
        return;
    failuresInRow_ = 0; // the line works: the next failure waits the first wait again
    silence_.start(timing_.silenceMs);
    emit received(bytes);
}

namespace {

QSerialPort::Parity ParityOf(const QString& name)
{
    if (name == u"even")
        return QSerialPort::EvenParity;
    if (name == u"odd")
        return QSerialPort::OddParity;
    return QSerialPort::NoParity;
}

// The line's failures in Chinese: Qt's own texts for them are English (or
// missing) in the translations a station has, and they reach the status
// bar, the settings window's monitor and kelvo-admin.
QString SerialErrorText(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("找不到设备");
    case QSerialPort::PermissionError:
        return QStringLiteral("没有使用权限，或已被其他程序占用");
    case QSerialPort::OpenError:
        return QStringLiteral("设备已经打开");
    case QSerialPort::ResourceError:
        return QStringLiteral("设备已断开或不可用");
    case QSerialPort::ReadError:
        return QStringLiteral("读取数据出错");
    case QSerialPort::WriteError:
        return QStringLiteral("发送数据出错");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("设备不支持所选的串口参数");
    case QSerialPort::TimeoutError:
        return QStringLiteral("超时");
    case QSerialPort::NotOpenError:
        return QStringLiteral("设备没有打开");
    case QSerialPort::NoError:
    case QSerialPort::UnknownError:
        break;
    }
    return QStringLiteral("未知错误（代码 %1）").arg(int(error));
}

QString SocketErrorText(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("对方拒绝连接");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("对方关闭了连接");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到主机");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("超时");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("网络出错");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("没有使用网络的权限");
    case QAbstractSocket::SocketResourceError:
        return QStringLiteral("系统资源不足");
    default:
        break;
    }
    return QStringLiteral("网络错误（代码 %1）").arg(int(error));
}

} // namespace

SerialScaleLink::SerialScaleLink(const ScaleSettings& settings) : port_(new QSerialPort(this))
{
    port_->setPortName(settings.port);
    port_->setBaudRate(settings.baud);
    port_->setDataBits(settings.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
    port_->setParity(ParityOf(settings.parity));
    port_->setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // a timeout is no failure of the line; every other error closes it
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError && port_->isOpen())
            deviceFailed(QStringLiteral("串口 %1 出错：%2").arg(port_->portName(), SerialErrorText(error)));
    });
}

SerialScaleLink::~SerialScaleLink() { stop(); }

void SerialScaleLink::openDevice()
{
    if (port_->open(QIODevice::ReadWrite))
        deviceOpened();
    else
        deviceFailed(QStringLiteral("无法打开串口 %1：%2").arg(port_->portName(), SerialErrorText(port_->error())));
}

void SerialScaleLink::closeDevice()
{
    if (port_->isOpen())
        port_->close();
    port_->clearError();
}

QIODevice* SerialScaleLink::device() const { return port_; }

TcpScaleLink::TcpScaleLink(const QString& host, quint16 port) : host_(host), port_(port), socket_(new QTcpSocket(this))
{
    connectTimeout_.setSingleShot(true);
    connect(&connectTimeout_, &QTimer::timeout, this,
        [this] { deviceFailed(QStringLiteral("连接 %1:%2 超时").arg(host_).arg(port_)); });
    connect(socket_, &QTcpSocket::connected, this, [this] {
        connectTimeout_.stop();
        deviceOpened();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        deviceFailed(QStringLiteral("连接 %1:%2 出错：%3").arg(host_).arg(port_).arg(SocketErrorText(error)));
    });
}

TcpScaleLink::~TcpScaleLink() { stop(); }

void TcpScaleLink::openDevice()
{
    connectTimeout_.start(timing().connectMs);
    socket_->connectToHost(host_, port_);
}

void TcpScaleLink::closeDevice()
{
    connectTimeout_.stop();
    socket_->abort();
}

QIODevice* TcpScaleLink::device() const { return socket_; }

} // namespace scale
