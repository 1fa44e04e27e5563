#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The progress note: like the please-wait note, with a bar. A caller sets
// the bar's range to the number of steps, shows the note and steps the bar.
class TForm_Importprocess : public QWidget {
    Q_OBJECT
public:
    explicit TForm_Importprocess(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // Range 0..steps, shown and painted at once, with the text (the
    // default "正在处理数据，请稍候......" when empty).
    void start(int steps, const QString& text = QString());
    void step(); // one step further, painted at once
    void stepTo(int value); // the bar at value, painted at once
};

extern TForm_Importprocess* Form_Importprocess;
