#pragma once

// Helpers for tests that drive windows: answer a modal dialog once it is up,
// record the shell's requests.

#include "core/ShellRequests.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs action on the first visible top-level window of type T once it shows
// (polled from the event loop, so it works while a modal dialog runs).
// Gives up after timeoutMs. Returns a flag that tells whether it ran.
template <typename T>
std::shared_ptr<bool> whenShown(std::function<void(T*)> action, int timeoutMs = 10000)
{
    auto ran = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    timer->setInterval(10);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, action, ran] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<T*>(w); window && window->isVisible()) {
                timer->stop();
                timer->deleteLater();
                *ran = true;
                action(window);
                return;
            }
        }
        if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return ran;
}

class RecordingShell : public ShellRequests {
public:
    RecordingShell() { setShellRequests(this); }
    ~RecordingShell() override { setShellRequests(nullptr); }
    void openFolder(const QString& path) override { requests << QStringLiteral("folder:") + path; }
    void openDocument(const QString& path) override { requests << QStringLiteral("document:") + path; }
    void openWebPage(const QString& url) override { requests << QStringLiteral("web:") + url; }
    void startCalculator() override { requests << QStringLiteral("calculator"); }
    QStringList requests;
};
