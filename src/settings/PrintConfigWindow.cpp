#include "settings/PrintConfigWindow.h"

#include "core/FileDialogs.h"
#include "core/ListModel.h"
#include "core/MessageBoxes.h"
#include "printing/PrintBill.h"
#include "printing/PrintStyleStore.h"
#include "settings/PrintStyleEditDialog.h"
#include "ui/ListBinding.h"
#include "ui/NoMinimise.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The styles' grid tints the rows of odd record number (the first, the
// third, …), where the other lists tint every second row.
class StyleListModel : public ListModel {
public:
    using ListModel::ListModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid())
            return index.row() % 2 == 0 ? QVariant(QColor(231, 242, 245)) : QVariant();
        return ListModel::data(index, role);
    }
};

const QString Filter = QStringLiteral("*.fr3 (*.fr3 *.FR3)");

// Warnings shown at once after an import: enough to read, the rest counted.
QString ImportWarningText(const QStringList& warnings)
{
    constexpr int Shown = 15;
    QString text = QStringLiteral("导入的报表有以下提示：");
    for (int i = 0; i < warnings.size() && i < Shown; ++i)
        text += QStringLiteral("\n") + warnings.at(i);
    if (warnings.size() > Shown)
        text += QStringLiteral("\n…另有 %1 条").arg(warnings.size() - Shown);
    return text;
}

} // namespace

PrintConfigWindow::PrintConfigWindow(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form_PR_PrintConfig"));
    KeepFromMinimising(this);
    setWindowTitle(QStringLiteral("打印配置"));
    setFixedSize(520, 330);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    DBGridEh6 = new QTableView(this);
    DBGridEh6->setObjectName(QStringLiteral("DBGridEh6"));
    layout->addWidget(DBGridEh6, 1);

    ADOQuery1 = new StyleListModel(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    List = new ListBinding(DBGridEh6, ADOQuery1, QStringLiteral("RecID"), 0, ListBinding::Selection::Navy);
    ADOQuery1->setColumns({{QStringLiteral("stylename"), QStringLiteral("样式名称"), 110, false},
                              {QStringLiteral("MydefineName"), QStringLiteral("自定义标题"), 70, false},
                              {QStringLiteral("PrintFile"), QStringLiteral("打印文件"), 90, false},
                              {QStringLiteral("defaultmark"), QStringLiteral("默认样式"), 60, false}},
        {QStringLiteral("RecID"), QStringLiteral("defaultstyle"), QStringLiteral("curno")});
    // The selected row: white on blue.
    QPalette palette = DBGridEh6->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(49, 106, 197));
        palette.setColor(group, QPalette::HighlightedText, QColor(Qt::white));
    }
    DBGridEh6->setPalette(palette);
    // The order is the list's own: "默认样式" first.
    disconnect(DBGridEh6->horizontalHeader(), &QHeaderView::sectionClicked, List, nullptr);
    DBGridEh6->horizontalHeader()->setSectionsClickable(false);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    auto button = [this, buttons](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFixedSize(110, 30);
        buttons->addWidget(b);
        return b;
    };
    BitBtn1 = button(QStringLiteral("编辑报表"), "BitBtn1");
    BitBtn2 = button(QStringLiteral("新增样式"), "BitBtn2");
    BitBtn3 = button(QStringLiteral("修改样式"), "BitBtn3");
    BitBtn4 = button(QStringLiteral("导入计量单"), "BitBtn4");
    BitBtn5 = button(QStringLiteral("导出样式"), "BitBtn5");
    BitBtn6 = button(QStringLiteral("恢复默认样式"), "BitBtn6");
    BitBtn7 = button(QStringLiteral("删除样式"), "BitBtn7");
    buttons->addStretch(1);
    BitBtn8 = button(QStringLiteral("退出(&C)"), "BitBtn8");
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &PrintConfigWindow::EditReport);
    connect(BitBtn2, &QPushButton::clicked, this, &PrintConfigWindow::AddStyle);
    connect(BitBtn3, &QPushButton::clicked, this, &PrintConfigWindow::ChangeStyle);
    connect(BitBtn4, &QPushButton::clicked, this, &PrintConfigWindow::ImportStyle);
    connect(BitBtn5, &QPushButton::clicked, this, &PrintConfigWindow::ExportStyle);
    connect(BitBtn6, &QPushButton::clicked, this, &PrintConfigWindow::RestoreStyle);
    connect(BitBtn7, &QPushButton::clicked, this, &PrintConfigWindow::DeleteStyle);
    connect(BitBtn8, &QPushButton::clicked, this, &QDialog::reject);
}

void PrintConfigWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    LoadList();
    DBGridEh6->setFocus();
}

void PrintConfigWindow::LoadList(int recId)
{
    QString error;
    if (!ADOQuery1->load(PrintStyleListSql(), QString(), &error) && !error.isEmpty())
        InfoBox(error);
    ADOQuery1->fetchAll();
    List->afterLoad();
    for (int row = 0; recId > 0 && row < ADOQuery1->rowCount(); ++row) {
        if (ADOQuery1->hidden(row, QStringLiteral("RecID")).toInt() == recId) {
            List->selectRow(row);
            break;
        }
    }
}

int PrintConfigWindow::selectedRow() const
{
    if (ADOQuery1->rowCount() == 0)
        return -1;
    // Like the grid's current record: there is one whenever there are rows.
    const int row = List->selectedRow();
    return row >= 0 ? row : 0;
}

QString PrintConfigWindow::selected(const QString& field) const
{
    const int row = selectedRow();
    if (row < 0)
        return {};
    if (field == QLatin1String("RecID") || field == QLatin1String("defaultstyle") || field == QLatin1String("curno"))
        return ADOQuery1->hidden(row, field);
    const QList<ListColumn>& columns = ADOQuery1->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field == field)
            return ADOQuery1->text(row, c);
    return {};
}

void PrintConfigWindow::EditReport()
{
    if (selectedRow() < 0)
        return;
    const QString printFile = selected(QStringLiteral("PrintFile"));
    if (printFile.isEmpty()) {
        InfoBox(QStringLiteral("请选择您要编辑的报表！"));
        return;
    }
    const QString path = StyleFilePath(printFile);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        InfoBox(MissingTemplateMessage());
        return;
    }
    PrintBill(true, 0, QString(), selected(QStringLiteral("RecID")).toInt());
}

void PrintConfigWindow::AddStyle()
{
    PrintStyleEditDialog dialog(PrintStyleEditDialog::Mode::New, -1, QString(), PrintStyleRow(), this);
    dialog.exec();
    if (dialog.Saved)
        LoadList(dialog.SavedRecId);
}

void PrintConfigWindow::ChangeStyle()
{
    if (selectedRow() < 0)
        return;
    PrintStyleRow style;
    style.recId = selected(QStringLiteral("RecID")).toInt();
    style.styleName = selected(QStringLiteral("stylename"));
    style.titleName = selected(QStringLiteral("MydefineName"));
    style.printFile = selected(QStringLiteral("PrintFile"));
    style.defaultStyle = selected(QStringLiteral("defaultstyle")).toInt() != 0;
    style.curNo = selected(QStringLiteral("curno")).toInt();
    PrintStyleEditDialog dialog(PrintStyleEditDialog::Mode::Change, -1, QString(), style, this);
    dialog.exec();
    if (dialog.Saved)
        LoadList(style.recId);
}

void PrintConfigWindow::ImportStyle()
{
    const std::optional<FileChoice> choice
        = fileDialogs().openFile(this, FileRequest{QStringLiteral("导入计量单"), QString(), {Filter}});
    if (!choice || choice->fileName.isEmpty())
        return;
    // Tried before anything is copied: a file the engine cannot load is
    // refused with the engine's reason.
    const TemplateCheck check = CheckTemplateFile(choice->fileName);
    if (!check.ok) {
        InfoBox(check.message);
        return;
    }
    PrintStyleEditDialog dialog(
        PrintStyleEditDialog::Mode::New, 1, choice->fileName, PrintStyleRow(), this);
    dialog.exec();
    if (!dialog.Saved)
        return;
    LoadList(dialog.SavedRecId);
    if (!check.warnings.isEmpty()) {
        // Shown here once: the first print of the copy does not show them
        // again, the system log keeps them.
        const QString copy = StyleFilePath(dialog.SavedPrintFile);
        LogTemplateWarnings(copy, NewTemplateWarnings(copy, check.warnings));
        InfoBox(ImportWarningText(check.warnings));
    }
}

void PrintConfigWindow::ExportStyle()
{
    if (selectedRow() < 0)
        return;
    const std::optional<FileChoice> choice = fileDialogs().saveFile(
        this, FileRequest{QStringLiteral("导出样式"), ExportFileName(selected(QStringLiteral("stylename"))), {Filter}});
    if (!choice || choice->fileName.isEmpty())
        return;
    InfoBox(ExportStyleFile(selected(QStringLiteral("PrintFile")), choice->fileName) ? QStringLiteral("导出成功！")
                                                                                     : QStringLiteral("导出失败！"));
}

void PrintConfigWindow::RestoreStyle()
{
    if (selectedRow() < 0)
        return;
    const QString printFile = selected(QStringLiteral("PrintFile"));
    if (printFile.isEmpty()) {
        InfoBox(QStringLiteral("请选择您要恢复的报表！"));
        return;
    }
    switch (RestoreSampleTemplate(printFile)) {
    case RestoreResult::Restored:
        InfoBox(QStringLiteral("恢复成功！"));
        break;
    case RestoreResult::Failed:
        InfoBox(QStringLiteral("恢复失败！"));
        break;
    case RestoreResult::NoSample:
        InfoBox(MissingTemplateMessage());
        break;
    }
}

void PrintConfigWindow::DeleteStyle()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!AskYesNo(QStringLiteral("是否确定删除？")))
        return;
    QString reason;
    if (!DeletePrintStyle(selected(QStringLiteral("RecID")).toInt(), selected(QStringLiteral("PrintFile")), &reason)) {
        InfoBox(reason.isEmpty() ? QStringLiteral("删除失败！") : QStringLiteral("删除失败！\n") + reason);
        return;
    }
    LoadList();
    List->selectRow(qMin(row, ADOQuery1->rowCount() - 1));
}
