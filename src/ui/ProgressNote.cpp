#include "ui/ProgressNote.h"

#include "ui/PleaseWaitNote.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ui;

ProgressNote* TheProgressNote = nullptr;

namespace {
QString DefaultText() { return QStringLiteral("正在处理数据，请稍候......"); }
} // namespace

ProgressNote::ProgressNote(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form_Importprocess"));
    setWindowTitle(QStringLiteral("处理中......请耐心等待"));
    ShapeNoteWindow(this);
    textLabel = new QLabel(DefaultText(), this);
    textLabel->setObjectName(QStringLiteral("Label1"));
    QFont bold = textLabel->font();
    bold.setBold(true);
    textLabel->setFont(bold);
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setWordWrap(true);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setTextVisible(false);
    stopButton = new QPushButton(QStringLiteral("停止"), this);
    stopButton->setObjectName(QStringLiteral("BtnStop"));
    stopButton->hide();
    connect(stopButton, &QPushButton::clicked, this, [this] { stopRequested_ = true; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(textLabel, 1);
    layout->addWidget(progressBar);
    layout->addWidget(stopButton, 0, Qt::AlignHCenter);
}

void ProgressNote::start(int steps, const QString& text, bool stoppable)
{
    text_ = text.isEmpty() ? DefaultText() : text;
    textLabel->setText(text_);
    progressBar->setRange(0, steps);
    progressBar->setValue(0);
    stopRequested_ = false;
    const Qt::WindowModality modality = stoppable ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != modality) {
        hide(); // the modality of a window changes while it is hidden
        setWindowModality(modality);
    }
    stoppable_ = stoppable;
    stopButton->setVisible(stoppable);
    ShowNoteNow(this);
    if (stoppable) {
        activateWindow(); // for Esc
        stopButton->setFocus();
    }
}

void ProgressNote::step() { stepTo(progressBar->value() + 1); }

void ProgressNote::stepTo(int value)
{
    progressBar->setValue(value);
    progressBar->repaint();
    paintNow();
}

void ProgressNote::say(const QString& text)
{
    textLabel->setText(text.isEmpty() ? text_ : text);
    textLabel->repaint();
    paintNow();
}

void ProgressNote::paintNow()
{
    // A stoppable note is modal: the operator's input reaches the note and
    // nothing else.
    QApplication::processEvents(stoppable_ && isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void ProgressNote::keyPressEvent(QKeyEvent* event)
{
    if (stoppable_ && event->key() == Qt::Key_Escape) {
        stopRequested_ = true;
        return;
    }
    QWidget::keyPressEvent(event);
}
