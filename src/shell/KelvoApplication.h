#pragma once

#include <QApplication>
#include <exception>

// The program's application object. An exception that escapes an event
// handler is shown in the program's error box and the program goes on.
class KelvoApplication : public QApplication {
    Q_OBJECT
public:
    KelvoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

namespace shell {

// The error box of the program: the exception's own message, caption the
// application title, error icon, OK.
void ShowException(const QString& message);
// The message of the exception being handled ("" when it is no exception
// object of ours).
QString CurrentExceptionMessage(std::exception_ptr error);

} // namespace shell
