#include "shell/KelvoApplication.h"

#include "core/MessageBoxes.h"
#include "db/DbError.h"
#include "ui/WidgetSeams.h"

using namespace shell;

KelvoApplication::KelvoApplication(int& argc, char** argv) : QApplication(argc, argv) { }

bool KelvoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(CurrentExceptionMessage(std::current_exception()));
    }
    return false;
}

void shell::ShowException(const QString& message)
{
    messageBoxes().show(ui::messageParent(),
        {QCoreApplication::applicationName(), message, MessageIcon::Critical, {MessageButton::Ok}});
}

QString shell::CurrentExceptionMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}
