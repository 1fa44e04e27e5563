#include "shell/SntpClient.h"

#include <QDateTime>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

using namespace shell;

namespace {

// Seconds from 1900-01-01 to 1970-01-01.
constexpr qint64 EpochOffset = 2208988800LL;
constexpr int PacketSize = 48;

quint64 readTime(const QByteArray& d, int at) { return qFromBigEndian<quint64>(d.constData() + at); }

} // namespace

quint64 shell::ToNtpTime(qint64 msecs)
{
    const qint64 seconds = msecs / 1000 + EpochOffset;
    const qint64 ms = msecs % 1000;
    return (quint64(seconds) << 32) | quint64((ms << 32) / 1000);
}

qint64 shell::FromNtpTime(quint64 ntp)
{
    const qint64 seconds = qint64(ntp >> 32) - EpochOffset;
    const qint64 ms = qint64(((ntp & 0xffffffffULL) * 1000) >> 32);
    return seconds * 1000 + ms;
}

QByteArray shell::SntpRequest(quint64 transmit)
{
    QByteArray packet(PacketSize, '\0');
    packet[0] = char((0 << 6) | (4 << 3) | 3); // no leap warning, version 4, client
    qToBigEndian<quint64>(transmit, packet.data() + 40);
    return packet;
}

SntpAnswer shell::ReadSntpAnswer(const QByteArray& d, quint64 requestTransmit, qint64 sent, qint64 received)
{
    SntpAnswer a;
    if (d.size() < PacketSize) {
        a.refusal = QStringLiteral("时间服务器的回答不完整。");
        return a;
    }
    const quint8 first = quint8(d[0]);
    const int leap = first >> 6;
    const int version = (first >> 3) & 7;
    const int mode = first & 7;
    const int stratum = quint8(d[1]);
    if (mode != 4 || version < 1 || version > 4) {
        a.refusal = QStringLiteral("收到的不是时间服务器的回答。");
        return a;
    }
    if (stratum == 0) {
        // the kiss code: four letters from the network, shown only as such
        QString code;
        for (const char c : d.mid(12, 4))
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                code += QLatin1Char(c);
        a.refusal = QStringLiteral("时间服务器拒绝了请求（%1）。").arg(code);
        return a;
    }
    if (leap == 3 || stratum > 15) {
        a.refusal = QStringLiteral("时间服务器自己的时间还没有同步。");
        return a;
    }
    const quint64 originate = readTime(d, 24);
    const quint64 receive = readTime(d, 32);
    const quint64 transmit = readTime(d, 40);
    if (transmit == 0) {
        a.refusal = QStringLiteral("时间服务器的回答中没有时间。");
        return a;
    }
    if (originate != requestTransmit) {
        a.refusal = QStringLiteral("时间服务器的回答不属于本次请求。");
        return a;
    }
    const qint64 t1 = sent;
    const qint64 t2 = FromNtpTime(receive);
    const qint64 t3 = FromNtpTime(transmit);
    const qint64 t4 = received;
    a.offsetMs = ((t2 - t1) + (t3 - t4)) / 2;
    a.delayMs = (t4 - t1) - (t3 - t2);
    a.valid = true;
    return a;
}

SntpClient::SntpClient(QObject* parent) : QObject(parent)
{
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        SntpAnswer a;
        a.refusal = QStringLiteral("时间服务器在 %1 秒内没有回答。").arg(timeoutMs_ / 1000.0);
        finish(a);
    });
}

void SntpClient::start()
{
    done_ = false;
    timer_->start(timeoutMs_);
    QHostAddress literal;
    if (literal.setAddress(host_)) {
        // from the event loop, as every other outcome
        QTimer::singleShot(0, this, [this, literal] { send(literal); });
        return;
    }
    lookupId_ = QHostInfo::lookupHost(host_, this, [this](const QHostInfo& info) {
        lookupId_ = -1;
        if (done_)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            SntpAnswer a;
            a.refusal = QStringLiteral("找不到时间服务器 %1。").arg(host_);
            finish(a);
            return;
        }
        QHostAddress chosen = info.addresses().first();
        for (const QHostAddress& address : info.addresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                chosen = address;
                break;
            }
        send(chosen);
    });
}

void SntpClient::send(const QHostAddress& address)
{
    if (done_)
        return;
    server_ = address;
    socket_ = new QUdpSocket(this);
    connect(socket_, &QUdpSocket::readyRead, this, &SntpClient::readAnswers);
    sentAt_ = QDateTime::currentMSecsSinceEpoch();
    // The low bits of the fraction are below the clock's resolution: random
    // ones make the originate time a number an outsider cannot guess.
    requestTransmit_ = ToNtpTime(sentAt_) ^ (QRandomGenerator::system()->generate() & 0x3fffffULL);
    if (socket_->writeDatagram(SntpRequest(requestTransmit_), server_, port_) != PacketSize) {
        SntpAnswer a;
        a.refusal = QStringLiteral("无法发送时间请求：%1").arg(socket_->errorString());
        finish(a);
    }
}

void SntpClient::readAnswers()
{
    while (!done_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        const qint64 receivedAt = QDateTime::currentMSecsSinceEpoch();
        // Only the server's own port and address answer this request.
        if (datagram.senderPort() != port_
            || !datagram.senderAddress().isEqual(server_, QHostAddress::ConvertV4MappedToIPv4))
            continue;
        finish(ReadSntpAnswer(datagram.data(), requestTransmit_, sentAt_, receivedAt));
    }
}

void SntpClient::finish(const SntpAnswer& answer)
{
    if (done_)
        return;
    done_ = true;
    timer_->stop();
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(lookupId_);
    if (socket_)
        socket_->close();
    emit finished(answer);
}
