#include "ui/TForm_Importprocess.h"

#include "ui/TForm_XT_MyHint.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TForm_Importprocess* Form_Importprocess = nullptr;

TForm_Importprocess::TForm_Importprocess(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form_Importprocess"));
    setWindowTitle(QStringLiteral("处理中......请耐心等待"));
    ShapeNoteWindow(this);
    Label1 = new QLabel(QStringLiteral("正在处理数据，请稍候......"), this);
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

void TForm_Importprocess::start(int steps)
{
    ProgressBar1->setRange(0, steps);
    ProgressBar1->setValue(0);
    ShowNoteNow(this);
}

void TForm_Importprocess::step()
{
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    ProgressBar1->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
