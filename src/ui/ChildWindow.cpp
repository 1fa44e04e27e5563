#include "ui/ChildWindow.h"

#include "core/Session.h"

#include <QWidget>

void ui::SetUpChildWindow(QWidget* window, const QString& objectName, const QString& caption, QSize minimum)
{
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    QFont base = window->font();
    base.setPixelSize(12);
    window->setFont(base);
    window->setMinimumSize(minimum);
    const SessionState& s = session();
    if (s.MainClientWidth > 0 && s.MainClientHeight > 0)
        window->resize(s.MainClientWidth, s.MainClientHeight);
    else
        window->resize(minimum);
}
