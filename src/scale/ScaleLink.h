#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QIODevice;
class QSerialPort;
class QTcpSocket;

namespace scale {

struct ScaleSettings;

// The byte line to the indicator, kept open: after a failed open, a pulled
// cable, a restarted converter or a silent line it closes and opens again
// by itself, waiting longer after each failure in a row (up to a limit).
class ScaleLink : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int firstRetryMs = 500; // doubled after each failure in a row
        int maxRetryMs = 10000;
        int silenceMs = 5000; // no byte for so long: the line is opened again
        int connectMs = 5000; // a TCP connection not made by then has failed
    };

    ~ScaleLink() override;
    // The link the settings describe (serial port or TCP).
    static std::unique_ptr<ScaleLink> fromSettings(const ScaleSettings& settings);

    void setTiming(const Timing& timing) { timing_ = timing; }
    // Opens, and keeps the line open until stop().
    void start();
    void stop();
    bool isOpen() const { return open_; }
    // Sends bytes when open (requests of the polled protocols); dropped otherwise.
    void send(const QByteArray& bytes);
    // The wait before the next attempt to open, for tests of the back-off.
    int nextRetryMs() const;

signals:
    void opened();
    // The line went down or could not be opened; `reason` in Chinese.
    void closed(const QString& reason);
    void received(const QByteArray& bytes);

protected:
    ScaleLink();
    const Timing& timing() const { return timing_; }
    // Begins opening the device; calls deviceOpened() or deviceFailed().
    virtual void openDevice() = 0;
    virtual void closeDevice() = 0;
    virtual QIODevice* device() const = 0;
    void deviceOpened();
    void deviceFailed(const QString& reason);

private:
    void readAvailable();

    Timing timing_;
    bool running_ = false;
    bool open_ = false;
    int failuresInRow_ = 0;
    QTimer retry_;
    QTimer silence_;
};

// A serial port (Qt SerialPort) with the settings' baud, data bits, parity
// and stop bits.
class SerialScaleLink : public ScaleLink {
    Q_OBJECT
public:
    explicit SerialScaleLink(const ScaleSettings& settings);
    ~SerialScaleLink() override;

protected:
    void openDevice() override;
    void closeDevice() override;
    QIODevice* device() const override;

private:
    QSerialPort* port_;
};

// A TCP connection to a serial-to-Ethernet converter.
class TcpScaleLink : public ScaleLink {
    Q_OBJECT
public:
    TcpScaleLink(const QString& host, quint16 port);
    ~TcpScaleLink() override;

protected:
    void openDevice() override;
    void closeDevice() override;
    QIODevice* device() const override;

private:
    QString host_;
    quint16 port_;
    QTcpSocket* socket_;
    QTimer connectTimeout_;
};

} // namespace scale
