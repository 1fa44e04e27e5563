#pragma once

#include "scale/Codec.h"
#include "scale/FrameParser.h"
#include "scale/ScaleLink.h"
#include "scale/ScaleSettings.h"
#include "scale/Stability.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace scale {

// The station's indicator: the link of its settings, the protocol's parser,
// the polling of the polled protocols and the stability judge. Readings
// come out judged; the unit of the settings fills in where the frames carry
// none. Knows no database and no window.
class ScaleReader : public QObject {
    Q_OBJECT
public:
    // The settings must have no ScaleSettingsProblems.
    explicit ScaleReader(const ScaleSettings& settings, QObject* parent = nullptr);
    // Over a link of the caller's (tests: other timings).
    ScaleReader(const ScaleSettings& settings, std::unique_ptr<ScaleLink> link, QObject* parent = nullptr);
    ~ScaleReader() override;

    void start();
    void stop();
    ScaleLink& link() { return *link_; }
    // How often the polled protocols ask for a reading.
    void setPollInterval(int ms) { poll_.setInterval(ms); }
    // Frames that failed their checks since the start.
    int rejectedFrames() const { return parser_.rejectedFrames(); }

signals:
    void reading(const scale::Reading& reading, scale::StabilityJudge::Verdict verdict);
    // Every byte as it came, for a raw view while setting a station up.
    void rawBytes(const QByteArray& bytes);
    void connectedChanged(bool connected, const QString& reason);

private:
    void receive(const QByteArray& bytes);

    ScaleSettings settings_;
    std::unique_ptr<Codec> codec_;
    FrameParser parser_;
    StabilityJudge judge_;
    std::unique_ptr<ScaleLink> link_;
    QTimer poll_;
};

} // namespace scale
