#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress note: like the please-wait note, with a bar. A caller sets
// the bar's range to the number of steps, shows the note and steps the bar.
// A note started as stoppable also has the button "停止" (stopButton; Esc does
// the same): the caller looks at stopRequested() between its steps. Such a
// note is application-modal while it shows, so the steps may let input
// through to it without any other window taking any.
class ProgressNote : public QWidget {
    Q_OBJECT
public:
    explicit ProgressNote(QWidget* parent = nullptr);

    QLabel* textLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* stopButton = nullptr;

    // Range 0..steps, shown and painted at once, with the text (the
    // default "正在处理数据，请稍候......" when empty).
    void start(int steps, const QString& text = QString(), bool stoppable = false);
    void step(); // one step further, painted at once
    void stepTo(int value); // the bar at value, painted at once
    // Another text for the moment (empty: the text of start), painted at once.
    void say(const QString& text);
    // The operator asked to stop since the note was started.
    bool stopRequested() const { return stopRequested_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintNow();
    QString text_;
    bool stoppable_ = false;
    bool stopRequested_ = false;
};

extern ProgressNote* TheProgressNote;
