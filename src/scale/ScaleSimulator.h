#pragma once

#include "scale/Codec.h"

#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace scale {

// An indicator in software, for tests and for stations without a scale: it
// sends a protocol's frames (answers its requests, for the polled ones) for
// a scripted course of readings over a pseudo-terminal or a TCP port on the
// loopback, with faults on request.
class ScaleSimulator : public QObject {
    Q_OBJECT
public:
    struct Faults {
        bool splitFrames = false; // each frame in two writes, the second a little later
        bool noise = false; // junk bytes before each frame
        bool corruptFrames = false; // every other frame with one bit flipped: a bad checksum where the protocol has one
    };

    // `protocol` must be one of ProtocolNames().
    explicit ScaleSimulator(const QString& protocol, int address = 1, QObject* parent = nullptr);
    ~ScaleSimulator() override;

    // A pseudo-terminal, reached through portPath(), a path that stays the
    // same across dropConnection() and restoreConnection().
    bool openPseudoTerminal();
    QString portPath() const;
    // The path of the link to the pseudo-terminal, instead of one in a
    // temporary folder of the simulator's own: a station's Port= then stays
    // right when the simulator is stopped and started again. Set it before
    // openPseudoTerminal(), which refuses a path that exists and is not a
    // link (a link left there is replaced).
    void setPortPath(const QString& path) { linkPath_ = path; }
    // A TCP port on 127.0.0.1 (0: any free port), tcpPort() once listening.
    bool listenTcp(quint16 port = 0);
    quint16 tcpPort() const { return tcpPort_; }

    // The readings sent in turn, one a tick; then the last one stays, or
    // with `repeat` the course starts again.
    void setCourse(const QList<Reading>& course, bool repeat = false);
    void setFaults(const Faults& faults) { faults_ = faults; }
    // The time between frames (ms).
    void setInterval(int ms) { tick_.setInterval(ms); }
    // The cable is pulled: the pseudo-terminal is closed, or the clients are
    // cut off and no new connection is accepted.
    void dropConnection();
    // The cable is back: a new pseudo-terminal behind the same path, or the
    // same TCP port listening again.
    bool restoreConnection();
    int framesSent() const { return framesSent_; }

    // A vehicle driving on and off: `empty` readings of 0, rising in `steps`
    // moving readings to `load`, `stable` readings of it, falling again, and 0.
    static QList<Reading> WeighingCourse(const Reading& load, int steps = 5, int stable = 20, int empty = 5);

private:
    void tick();
    void send(const QByteArray& frame);
    void writeToLine(const QByteArray& bytes);
    void receive(const QByteArray& bytes);
    bool openPty();
    void closePty();
    bool removeLink() const;
    Reading current() const;

    std::unique_ptr<Codec> codec_;
    Faults faults_;
    QList<Reading> course_;
    qsizetype step_ = 0;
    bool repeat_ = false;
    int framesSent_ = 0;
    QTimer tick_;
    QByteArray requests_;

    QTemporaryDir linkDir_;
    QString linkPath_;
    int master_ = -1;
    int slave_ = -1; // kept open so that the line stays up between readers
    QSocketNotifier* masterNotifier_ = nullptr;
    bool ptyWanted_ = false;

    QTcpServer* server_ = nullptr;
    QList<QTcpSocket*> clients_;
    quint16 tcpPort_ = 0;
};

} // namespace scale
