#include "ui/NoMinimise.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class Restorer : public QObject {
public:
    explicit Restorer(QWidget* dialog) : QObject(dialog), dialog_(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dialog_ && event->type() == QEvent::WindowStateChange && dialog_->isMinimized()) {
            QWidget* dialog = dialog_;
            QTimer::singleShot(0, dialog, [dialog] {
                dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
                dialog->show();
                dialog->raise();
                dialog->activateWindow();
            });
        }
        return false;
    }

private:
    QWidget* dialog_;
};

} // namespace

void ui::KeepFromMinimising(QWidget* dialog) { new Restorer(dialog); }
