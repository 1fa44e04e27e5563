#pragma once

// Helpers for tests that drive windows: answer the dialogs a test expects
// and fail it on one it does not, record the shell's requests.

#include "core/ShellRequests.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

// Watches the windows that show while it lives: one per test (or per step
// of one), on the stack, so that it ends with the test.
// - whenShown<T>(action) runs action on the next window of type T that
//   shows, once, from the event loop: inside the modal loop of a dialog
//   the code under test runs;
// - a modal window that shows and that no whenShown expects fails the test
//   at once; the watch closes it so that the test goes on, and unexpected()
//   names it. So a test needs no time to pass to know that no dialog came:
//   a dialog the code under test opens runs its modal loop before the call
//   that opened it returns.
// Windows already up when the watch starts are not its business.
class DialogWatch : public QObject {
public:
    DialogWatch()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                handled_ << w;
        qApp->installEventFilter(this);
    }
    ~DialogWatch() override
    {
        qApp->removeEventFilter(this);
        // a modal window shown without a turn of the event loop since
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && waitsForAnAnswer(w) && !wasHandled(w))
                refuse(w);
    }
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;

    // Returns a flag that tells whether the action ran.
    template <typename T>
    std::shared_ptr<bool> whenShown(std::function<void(T*)> action)
    {
        auto ran = std::make_shared<bool>(false);
        expected_.push_back({[](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
            [action, ran](QWidget* w) {
                *ran = true;
                action(qobject_cast<T*>(w));
            }});
        return ran;
    }

    // The class names of the modal windows that showed unexpected.
    QStringList unexpected() const { return unexpected_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            lookLater(static_cast<QWidget*>(watched));
        return false;
    }

private:
    struct Expected {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> run;
    };

    // After the show: a dialog's modal loop has begun by then.
    void lookLater(QWidget* window)
    {
        QMetaObject::invokeMethod(
            this, [this, w = QPointer<QWidget>(window)] { look(w); }, Qt::QueuedConnection);
    }

    void look(QPointer<QWidget> window)
    {
        if (!window || !window->isVisible() || wasHandled(window))
            return;
        for (qsizetype i = 0; i < expected_.size(); ++i)
            if (expected_[i].matches(window)) {
                const Expected taken = expected_.takeAt(i);
                handled_ << window;
                // as a person finds it: active, with its focus where it puts it
                if (!window->isActiveWindow())
                    (void)QTest::qWaitForWindowActive(window, 2000);
                if (!window)
                    return;
                taken.run(window);
                // an action that failed half way leaves no modal loop behind
                if (QTest::currentTestFailed() && window && window->isVisible() && window->isModal())
                    close(window);
                return;
            }
        if (waitsForAnAnswer(window))
            refuse(window);
    }

    // A modal window that waits for the person; the progress note is modal
    // while a stoppable batch runs, but it closes by itself.
    static bool waitsForAnAnswer(const QWidget* window)
    {
        return window->isModal() && !window->inherits("ProgressNote");
    }

    void refuse(QWidget* window)
    {
        handled_ << window;
        const QString name = QString::fromLatin1(window->metaObject()->className());
        unexpected_ << name;
        QTest::qFail(
            qPrintable(QStringLiteral("a dialog nobody expected showed: %1 \"%2\"").arg(name, window->windowTitle())),
            __FILE__, __LINE__);
        close(window);
    }

    static void close(QWidget* window)
    {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->done(QDialog::Rejected);
        else
            window->close();
    }

    bool wasHandled(QWidget* window) const
    {
        for (const QPointer<QWidget>& w : handled_)
            if (w == window)
                return true;
        return false;
    }

    QList<Expected> expected_;
    QList<QPointer<QWidget>> handled_; // up before the watch, or given to an action, or refused
    QStringList unexpected_;
};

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
