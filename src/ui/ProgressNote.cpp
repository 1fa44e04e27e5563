#include "ui/ProgressNote.h"

#include "ui/PleaseWaitNote.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ProgressNote* TheProgressNote = nullptr;

namespace {
QString DefaultText() { return QStringLiteral("正在处理数据，请稍候......"); }
} // namespace

ProgressNote::ProgressNote(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form_Importprocess"));
    setWindowTitle(QStringLiteral("处理中......请耐心等待"));
    ShapeNoteWindow(this);
    Label1 = new QLabel(DefaultText(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    BtnStop = new QPushButton(QStringLiteral("停止"), this);
    BtnStop->setObjectName(QStringLiteral("BtnStop"));
    BtnStop->hide();
    connect(BtnStop, &QPushButton::clicked, this, [this] { stopRequested_ = true; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(Label1, 1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(BtnStop, 0, Qt::AlignHCenter);
}

void ProgressNote::start(int steps, const QString& text, bool stoppable)
{
    text_ = text.isEmpty() ? DefaultText() : text;
    Label1->setText(text_);
    ProgressBar1->setRange(0, steps);
    ProgressBar1->setValue(0);
    stopRequested_ = false;
    const Qt::WindowModality modality = stoppable ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != modality) {
        hide(); // the modality of a window changes while it is hidden
        setWindowModality(modality);
    }
    stoppable_ = stoppable;
    BtnStop->setVisible(stoppable);
    ShowNoteNow(this);
    if (stoppable) {
        activateWindow(); // for Esc
        BtnStop->setFocus();
    }
}

void ProgressNote::step() { stepTo(ProgressBar1->value() + 1); }

void ProgressNote::stepTo(int value)
{
    ProgressBar1->setValue(value);
    ProgressBar1->repaint();
    paintNow();
}

void ProgressNote::say(const QString& text)
{
    Label1->setText(text.isEmpty() ? text_ : text);
    Label1->repaint();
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
