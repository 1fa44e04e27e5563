#include "ui/ChildWindow.h"

#include "core/MainWindowState.h"

#include <QWidget>

void ui::SetUpChildWindow(QWidget* window, const QString& objectName, const QString& caption, QSize minimum)
{
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    QFont base = window->font();
    base.setPixelSize(12);
    window->setFont(base);
    window->setMinimumSize(minimum);
    const MainWindowState& main = mainWindowState();
    if (main.clientWidth > 0 && main.clientHeight > 0)
        window->resize(main.clientWidth, main.clientHeight);
    else
        window->resize(minimum);
}
