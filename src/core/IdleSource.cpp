#include "core/IdleSource.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>

namespace {
IdleSource* current = nullptr;
std::unique_ptr<ApplicationInputIdleSource> fallback;
} // namespace

quint32 ProgramTickCount()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return static_cast<quint32>(timer.elapsed());
}

IdleSource& idleSource()
{
    if (current)
        return *current;
    if (!fallback)
        fallback = std::make_unique<ApplicationInputIdleSource>();
    return *fallback;
}

void setIdleSource(IdleSource* source) { current = source; }

ApplicationInputIdleSource::ApplicationInputIdleSource() : last_(ProgramTickCount())
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool ApplicationInputIdleSource::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        last_ = ProgramTickCount();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
