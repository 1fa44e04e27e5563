#include "shell/X11IdleSource.h"

#include <QGuiApplication>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

class X11IdleSource : public IdleSource {
public:
    explicit X11IdleSource(Display* display) : display_(display), info_(XScreenSaverAllocInfo()) { }
    ~X11IdleSource() override
    {
        if (info_)
            XFree(info_);
        XCloseDisplay(display_);
    }

    quint32 tickCount() const override { return ProgramTickCount(); }

    quint32 lastInputTick() const override
    {
        const quint32 now = ProgramTickCount();
        if (!info_ || !XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_))
            return now;
        return now - static_cast<quint32>(info_->idle);
    }

private:
    Display* display_;
    XScreenSaverInfo* info_;
};

} // namespace

std::unique_ptr<IdleSource> shell::CreateDesktopIdleSource()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (Display* display = XOpenDisplay(nullptr)) {
            int event = 0;
            int error = 0;
            if (XScreenSaverQueryExtension(display, &event, &error))
                return std::make_unique<X11IdleSource>(display);
            XCloseDisplay(display);
        }
    }
    return std::make_unique<ApplicationInputIdleSource>();
}
