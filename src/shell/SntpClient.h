#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;
class QTimer;

// A Simple Network Time Protocol client (RFC 4330) over UDP: one request
// to a server, one answer, the server's time corrected for the network
// delay of the exchange.

namespace shell {

// Times of the protocol: seconds since 1900-01-01 UTC in the upper 32 bits,
// fractions of a second in the lower.
quint64 ToNtpTime(qint64 msecsSinceEpoch);
qint64 FromNtpTime(quint64 ntpTime); // milliseconds since 1970-01-01 UTC

// The 48-byte request of a client (version 4, mode 3) sent at `transmit`.
QByteArray SntpRequest(quint64 transmit);

} // namespace shell

struct SntpAnswer {
    bool valid = false;
    QString refusal; // why an answer is refused, for the user
    qint64 offsetMs = 0; // server clock minus local clock
    qint64 delayMs = 0; // round trip through the network
};

namespace shell {

// Reads a server's answer to the request sent at `sent` (local time, ms
// since the epoch), received at `received`. Refused: too short, not a
// server's answer (mode 4), a kiss-of-death (stratum 0), a server that is
// not synchronised itself (leap indicator 3, stratum above 15), no
// transmit time, or an originate time that is not the request's.
SntpAnswer ReadSntpAnswer(const QByteArray& datagram, quint64 requestTransmit, qint64 sent, qint64 received);

} // namespace shell

// One exchange with a server; finished() is emitted once, from the event
// loop, with the outcome.
class SntpClient : public QObject {
    Q_OBJECT
public:
    explicit SntpClient(QObject* parent = nullptr);

    void setHost(const QString& host) { host_ = host; }
    void setPort(quint16 port) { port_ = port; }
    void setReceiveTimeout(int msecs) { timeoutMs_ = msecs; }

    // Looks the host up and sends the request; the time-out covers both.
    void start();

signals:
    void finished(const SntpAnswer& answer);

private:
    void send(const QHostAddress& address);
    void readAnswers();
    void finish(const SntpAnswer& answer);

    QString host_;
    quint16 port_ = 123;
    int timeoutMs_ = 10000;
    QUdpSocket* socket_ = nullptr;
    QTimer* timer_ = nullptr;
    QHostAddress server_;
    quint64 requestTransmit_ = 0;
    qint64 sentAt_ = 0;
    int lookupId_ = -1;
    bool done_ = false;
};
