#include "scale/ScaleSimulator.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace scale {

ScaleSimulator::ScaleSimulator(const QString& protocol, int address, QObject* parent)
    : QObject(parent), codec_(MakeCodec(protocol, address))
{
    Q_ASSERT(codec_);
    tick_.setInterval(100);
    connect(&tick_, &QTimer::timeout, this, &ScaleSimulator::tick);
    course_ = {Reading{}};
}

ScaleSimulator::~ScaleSimulator()
{
    closePty();
    if (ptyWanted_)
        removeLink();
}

bool ScaleSimulator::openPseudoTerminal()
{
    ptyWanted_ = true;
    if (!openPty())
        return false;
    tick_.start();
    return true;
}

QString ScaleSimulator::portPath() const
{
    return linkPath_.isEmpty() ? linkDir_.filePath(QStringLiteral("ttyScale")) : linkPath_;
}

// Removes the link at portPath(); anything else there is left alone and
// makes it fail.
bool ScaleSimulator::removeLink() const
{
    const QFileInfo link(portPath());
    if (link.isSymLink())
        return QFile::remove(portPath());
    return !link.exists();
}

bool ScaleSimulator::openPty()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        closePty();
        return false;
    }
    const QByteArray slaveName = ptsname(master_);
    slave_ = ::open(slaveName.constData(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        closePty();
        return false;
    }
    // raw: no echo of the requests, no translation of line ends
    termios mode{};
    tcgetattr(slave_, &mode);
    cfmakeraw(&mode);
    tcsetattr(slave_, TCSANOW, &mode);
    if (!removeLink() || !QFile::link(QString::fromLocal8Bit(slaveName), portPath())) {
        closePty();
        return false;
    }
    masterNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(masterNotifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[256];
        const ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count > 0)
            receive(QByteArray(buffer, count));
    });
    return true;
}

void ScaleSimulator::closePty()
{
    delete masterNotifier_;
    masterNotifier_ = nullptr;
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

bool ScaleSimulator::listenTcp(quint16 port)
{
    if (!server_) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = server_->nextPendingConnection()) {
                clients_ << client;
                connect(client, &QTcpSocket::readyRead, this, [this, client] { receive(client->readAll()); });
                connect(client, &QTcpSocket::disconnected, this, [this, client] {
                    clients_.removeOne(client);
                    client->deleteLater();
                });
            }
        });
    }
    if (!server_->listen(QHostAddress::LocalHost, port))
        return false;
    tcpPort_ = server_->serverPort();
    tick_.start();
    return true;
}

void ScaleSimulator::setCourse(const QList<Reading>& course, bool repeat)
{
    course_ = course.isEmpty() ? QList<Reading>{Reading{}} : course;
    step_ = 0;
    repeat_ = repeat;
}

void ScaleSimulator::dropConnection()
{
    if (ptyWanted_) {
        closePty();
        removeLink();
    }
    if (server_) {
        server_->close();
        for (QTcpSocket* client : std::as_const(clients_)) {
            client->disconnect(this);
            client->abort();
            client->deleteLater();
        }
        clients_.clear();
    }
}

bool ScaleSimulator::restoreConnection()
{
    if (ptyWanted_)
        return openPty();
    return server_ && listenTcp(tcpPort_);
}

QList<Reading> ScaleSimulator::WeighingCourse(const Reading& load, int steps, int stable, int empty)
{
    Reading zero = load;
    zero.value = 0;
    zero.motion = Reading::Motion::Stable;
    QList<Reading> course(empty, zero);
    QList<Reading> moving;
    for (int step = 1; step < steps; ++step) {
        Reading between = load;
        between.value = load.value * step / steps;
        between.motion = Reading::Motion::Moving;
        moving << between;
    }
    Reading still = load;
    still.motion = Reading::Motion::Stable;
    course += moving;
    course += QList<Reading>(stable, still);
    std::reverse(moving.begin(), moving.end());
    course += moving;
    course += QList<Reading>(empty, zero);
    return course;
}

Reading ScaleSimulator::current() const { return course_[qMin(step_, course_.size() - 1)]; }

void ScaleSimulator::tick()
{
    if (codec_->request().isEmpty())
        send(codec_->encode(current()));
    if (step_ < course_.size() - 1)
        ++step_;
    else if (repeat_)
        step_ = 0;
}

void ScaleSimulator::receive(const QByteArray& bytes)
{
    requests_ += bytes;
    while (!requests_.isEmpty()) {
        const qsizetype length = codec_->requestLength(requests_);
        if (length == 0)
            return; // a request not complete yet
        if (length > 0)
            send(codec_->encode(current()));
        requests_.remove(0, qMax<qsizetype>(length, 1));
    }
}

void ScaleSimulator::send(const QByteArray& frame)
{
    if (frame.isEmpty())
        return;
    QByteArray bytes = frame;
    if (faults_.corruptFrames && framesSent_ % 2 == 1)
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    if (faults_.noise)
        bytes.prepend(QByteArray("\x11\x7f#!\xfe", 5));
    ++framesSent_;
    if (!faults_.splitFrames) {
        writeToLine(bytes);
        return;
    }
    const qsizetype half = bytes.size() / 2;
    writeToLine(bytes.first(half));
    QTimer::singleShot(tick_.interval() / 3, this, [this, rest = bytes.mid(half)] { writeToLine(rest); });
}

void ScaleSimulator::writeToLine(const QByteArray& bytes)
{
    // a line nobody reads fills up: the frames are lost, as with an indicator
    if (master_ >= 0 && ::write(master_, bytes.constData(), size_t(bytes.size())) < 0)
        return;
    for (QTcpSocket* client : std::as_const(clients_))
        client->write(bytes);
}

} // namespace scale
