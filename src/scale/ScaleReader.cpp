#include "scale/ScaleReader.h"

namespace scale {

ScaleReader::ScaleReader(const ScaleSettings& settings, QObject* parent)
    : ScaleReader(settings, ScaleLink::fromSettings(settings), parent)
{ }

ScaleReader::ScaleReader(const ScaleSettings& settings, std::unique_ptr<ScaleLink> link, QObject* parent)
    : QObject(parent), settings_(settings), codec_(MakeCodec(settings.protocol, settings.address)), parser_(*codec_),
      judge_(settings.stabilityRules()), link_(std::move(link))
{
    Q_ASSERT(codec_);
    poll_.setInterval(200);
    connect(&poll_, &QTimer::timeout, this, [this] { link_->send(codec_->request()); });
    connect(link_.get(), &ScaleLink::received, this, &ScaleReader::receive);
    connect(link_.get(), &ScaleLink::opened, this, [this] {
        // a frame begun before the break and the run of readings are gone
        parser_.reset();
        judge_.reset();
        if (!codec_->request().isEmpty()) {
            link_->send(codec_->request());
            poll_.start();
        }
        emit connectedChanged(true, {});
    });
    connect(link_.get(), &ScaleLink::closed, this, [this](const QString& reason) {
        poll_.stop();
        emit connectedChanged(false, reason);
    });
}

ScaleReader::~ScaleReader() { stop(); }

void ScaleReader::start() { link_->start(); }

void ScaleReader::stop()
{
    poll_.stop();
    link_->stop();
}

void ScaleReader::receive(const QByteArray& bytes)
{
    emit rawBytes(bytes);
    for (Reading reading : parser_.feed(bytes)) {
        if (reading.unit.isEmpty() && reading.kind == Reading::Kind::Weight)
            reading.unit = settings_.unit;
        emit this->reading(reading, judge_.judge(reading));
    }
}

} // namespace scale
