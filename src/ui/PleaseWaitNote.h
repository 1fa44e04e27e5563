#pragma once

#include <QWidget>

class QLabel;

// The please-wait note: a borderless blue box with rounded corners, shown
// modeless before a long step and hidden after it. Lives until the end.
class PleaseWaitNote : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* DefaultText = "正在加载数据，请稍候......";

    explicit PleaseWaitNote(QWidget* parent = nullptr);

    QLabel* textLabel = nullptr;

    void setText(const QString& text);
    QString text() const;
    // Shows the note centred on the desktop and paints it at once, so that
    // its text is visible before the work that follows blocks the loop.
    void showNow();
};

// The note of the run; null until the shared forms are created.
extern PleaseWaitNote* ThePleaseWaitNote;

namespace ui {

// What both notes share: size, colour, transparency, rounded corners, place.
void ShapeNoteWindow(QWidget* note);
// Shows a note centred on the screen and paints it at once.
void ShowNoteNow(QWidget* note);

} // namespace ui
