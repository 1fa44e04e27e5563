#pragma once

#include "scale/ScaleReader.h"

#include <QObject>
#include <memory>
#include <optional>

// The station's indicator as the windows see it: the reader of the station's
// [Scale] settings, whether its line is up, and its last reading with the
// verdict on it. Lives as long as the window that shows the live weight;
// the settings window finds it through Running() to free the port while it
// monitors a line of its own. While it lives, the main window's status bar
// shows its state.
class StationScale : public QObject {
    Q_OBJECT
public:
    explicit StationScale(const scale::ScaleSettings& settings, QObject* parent = nullptr);
    ~StationScale() override;

    // The one that is running, null when none.
    static StationScale* Running();

    const scale::ScaleSettings& settings() const { return settings_; }
    bool connected() const { return connected_; }
    // Why the line is down (or why the settings cannot work), in Chinese.
    QString problem() const { return problem_; }
    // The last reading while the line is up.
    const std::optional<scale::Reading>& reading() const { return reading_; }
    scale::StabilityJudge::Verdict verdict() const { return verdict_; }

    // Lets go of the line, and takes it up again.
    void pause();
    void resume();
    // Follows changed settings: a new reader on them (none when they are
    // switched off or cannot work).
    void apply(const scale::ScaleSettings& settings);

    // The state on one line: "仪表：1560 kg 稳定", "仪表：未连接（…）".
    QString statusText() const;

signals:
    // A reading came, or the line went up or down.
    void changed();

private:
    void startReader();
    void setDown(const QString& problem);
    void showInStatusBar();

    scale::ScaleSettings settings_;
    std::unique_ptr<scale::ScaleReader> reader_;
    bool connected_ = false;
    QString problem_;
    std::optional<scale::Reading> reading_;
    scale::StabilityJudge::Verdict verdict_;
    QString statusShown_;
};

// The [Scale] settings of the station (kelvo.ini in the program directory).
scale::ScaleSettings ReadStationScaleSettings();
// Writes them there; throws std::runtime_error with a message for the user.
namespace weighing {
void WriteStationScaleSettings(const scale::ScaleSettings& settings);
} // namespace weighing
