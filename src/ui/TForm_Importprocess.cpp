#include "ui/TForm_Importprocess.h"

#include "ui/TForm_XT_MyHint.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TForm_Importprocess* Form_Importprocess = nullptr;

namespace {
QString DefaultText() { return QStringLiteral("正在处理数据，请稍候......"); }
} // namespace

TForm_Importprocess::TForm_Importprocess(QWidget* parent) : QWidget(parent)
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
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 24, 12, 24);
    layout->addWidget(Label1, 1);
    layout->addWidget(ProgressBar1);
}

void TForm_Importprocess::start(int steps, const QString& text)
{
    Label1->setText(text.isEmpty() ? DefaultText() : text);
    ProgressBar1->setRange(0, steps);
    ProgressBar1->setValue(0);
    ShowNoteNow(this);
}

void TForm_Importprocess::step() { stepTo(ProgressBar1->value() + 1); }

void TForm_Importprocess::stepTo(int value)
{
    ProgressBar1->setValue(value);
    ProgressBar1->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
