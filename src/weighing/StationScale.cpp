#include "weighing/StationScale.h"

#include "core/InstallSettings.h"
#include "core/Installation.h"
#include "shell/MainWindow.h"
#include "shell/StatusPanels.h"

#include <QSettings>

namespace {

StationScale* running = nullptr;

// The status bar's empty panel, left of the calendar line.
constexpr int StatusPanel = 1;

} // namespace

StationScale::StationScale(const scale::ScaleSettings& settings, QObject* parent) : QObject(parent), settings_(settings)
{
    running = this;
    startReader();
}

StationScale::~StationScale()
{
    if (running == this)
        running = nullptr;
    reader_.reset();
    if (TheMainWindow && !statusShown_.isEmpty())
        TheMainWindow->statusPanels->setPanelText(StatusPanel, QString());
}

StationScale* StationScale::Running() { return running; }

void StationScale::startReader()
{
    reader_.reset();
    if (!settings_.enabled) {
        setDown(QStringLiteral("仪表已停用"));
        return;
    }
    const QStringList problems = scale::ScaleSettingsProblems(settings_);
    if (!problems.isEmpty()) {
        setDown(QStringLiteral("仪表设置有误：") + problems.join(QStringLiteral("；")));
        return;
    }
    reader_ = std::make_unique<scale::ScaleReader>(settings_);
    connect(reader_.get(), &scale::ScaleReader::reading, this,
        [this](const scale::Reading& reading, scale::StabilityJudge::Verdict verdict) {
            reading_ = reading;
            verdict_ = verdict;
            showInStatusBar();
            emit changed();
        });
    connect(reader_.get(), &scale::ScaleReader::connectedChanged, this, [this](bool connected, const QString& reason) {
        if (connected) {
            connected_ = true;
            problem_.clear();
            showInStatusBar();
            emit changed();
        } else {
            setDown(reason);
        }
    });
    setDown(QStringLiteral("正在连接仪表"));
    reader_->start();
}

void StationScale::setDown(const QString& problem)
{
    connected_ = false;
    problem_ = problem;
    // a weight from before the break is no weight of now
    reading_.reset();
    verdict_ = {};
    showInStatusBar();
    emit changed();
}

void StationScale::pause()
{
    if (!reader_)
        return;
    reader_.reset();
    setDown(QStringLiteral("仪表设置窗口正在使用仪表"));
}

void StationScale::resume()
{
    if (!reader_)
        startReader();
}

void StationScale::apply(const scale::ScaleSettings& settings)
{
    settings_ = settings;
    startReader();
}

QString StationScale::statusText() const
{
    if (!connected_)
        return QStringLiteral("仪表：未连接")
            + (problem_.isEmpty() ? QString() : QStringLiteral("（%1）").arg(problem_));
    if (!reading_)
        return QStringLiteral("仪表：已连接");
    return QStringLiteral("仪表：") + scale::ReadingText(*reading_, verdict_.stable);
}

void StationScale::showInStatusBar()
{
    if (!TheMainWindow)
        return;
    const QString text = statusText();
    if (text == statusShown_)
        return;
    statusShown_ = text;
    TheMainWindow->statusPanels->setPanelText(StatusPanel, text);
}

scale::ScaleSettings ReadStationScaleSettings()
{
    QSettings ini(InstallSettings(installation().programDir).filePath(), QSettings::IniFormat);
    return scale::ReadScaleSettings(ini);
}

void weighing::WriteStationScaleSettings(const scale::ScaleSettings& settings)
{
    InstallSettings(installation().programDir).update([&settings](QSettings& ini) {
        scale::WriteScaleSettings(ini, settings);
    });
}
