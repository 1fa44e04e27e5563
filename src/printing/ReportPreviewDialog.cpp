/*
 * Shows a prepared report in a preview widget and lets the user print it, export it or keep its
 * paper. One QPrinter, printer_, carries the paper between the widget, the page setup dialog and
 * the print; paperChosen_ tells whether that paper was set by the station or the user rather than
 * taken from the first page. The widget asks for its pages through paintRequested, so a change of
 * the paper or of highlight_ shows only after updatePreview. Printing goes through PrintPages with
 * a copy of the station's settings, while the exports work from prepared_ directly.
 */
#include "printing/ReportPreviewDialog.h"

#include "core/FileDialogs.h"
#include "core/MessageBoxes.h"
#include "core/Installation.h"
#include "printing/ReportPrinter.h"
#include "report/ReportPainter.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

using namespace printing;

// The order of the steps matters: printer_ gets its paper before the preview widget is built on
// it, and paintRequested is connected before the first updatePreview, since a connection made
// later would miss that request for pages.
ReportPreviewDialog::ReportPreviewDialog(const report::PreparedReport& prepared, const PrintJob& job, QWidget* parent)
    : QDialog(parent), prepared_(prepared), job_(job), title_(job.title)
{
    setObjectName(QStringLiteral("TForm_PR_ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setModal(true);
    resize(1000, 700); // with its status line on a screen 768 pixels high
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    printer_.setDocName(title_);
    printer_.setFullPage(true);
    // A paper kept for the style counts as chosen and so goes along to the print. The first page's
    // paper below leaves paperChosen_ false, and PrintPages then works out the same paper itself.
    if (job_.station.pageLayout) {
        printer_.setPageLayout(*job_.station.pageLayout);
        paperChosen_ = true;
    } else if (!prepared_.pages.empty()) {
        printer_.setPageLayout(report::pageLayoutOf(prepared_.pages.front()));
    }

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    preview_ = new QPrintPreviewWidget(&printer_, this);
    preview_->setObjectName(QStringLiteral("PreviewWidget1"));

    // A tool button shows no underlined letter, so the Alt keys are given here.
    bar->addAction(QStringLiteral("打印(&P)"), this, &ReportPreviewDialog::printWithDialog)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    bar->addAction(QStringLiteral("页面设置"), this, &ReportPreviewDialog::pageSetup);
    QAction* keep = bar->addAction(QStringLiteral("保存页面设置"), this, &ReportPreviewDialog::keepPageSetup);
    keep->setObjectName(QStringLiteral("KeepPageSetupAction"));
    keep->setToolTip(QStringLiteral("本机以后按现在的页面设置打印这个样式"));
    // Without a style (id 0) there is no entry in the station's file to keep the paper under.
    keep->setEnabled(job_.styleId > 0);
    bar->addSeparator();
    bar->addAction(QStringLiteral("放大"), preview_, [this] { preview_->zoomIn(1.25); });
    bar->addAction(QStringLiteral("缩小"), preview_, [this] { preview_->zoomOut(1.25); });
    bar->addAction(QStringLiteral("100%"), preview_, [this] { preview_->setZoomFactor(1.0); });
    bar->addAction(QStringLiteral("页宽"), preview_, &QPrintPreviewWidget::fitToWidth);
    bar->addAction(QStringLiteral("整页"), preview_, &QPrintPreviewWidget::fitInView);
    bar->addSeparator();
    bar->addAction(QStringLiteral("首页"), this, [this] { setCurrentPage(1); });
    // No check for the first page is needed here: setCurrentPage brings a request for page 0 back
    // to 1, and one past the end back to the last page.
    bar->addAction(QStringLiteral("上页"), this, [this] { setCurrentPage(currentPage() - 1); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("PageLabel"));
    pageLabel_->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(pageLabel_);
    bar->addAction(QStringLiteral("下页"), this, [this] { setCurrentPage(currentPage() + 1); });
    bar->addAction(QStringLiteral("末页"), this, [this] { setCurrentPage(pageCount()); });
    bar->addSeparator();
    findEdit_ = new QLineEdit(bar);
    findEdit_->setObjectName(QStringLiteral("FindEdit"));
    findEdit_->setPlaceholderText(QStringLiteral("查找文字"));
    findEdit_->setMaximumWidth(160);
    bar->addWidget(findEdit_);
    bar->addAction(QStringLiteral("查找"), this, &ReportPreviewDialog::findClick);
    connect(findEdit_, &QLineEdit::returnPressed, this, &ReportPreviewDialog::findClick);
    bar->addSeparator();
    bar->addAction(QStringLiteral("导出PDF"), this, &ReportPreviewDialog::exportPdfClick);
    bar->addAction(QStringLiteral("导出JPEG"), this, &ReportPreviewDialog::exportJpegClick);
    bar->addSeparator();
    bar->addAction(QStringLiteral("关闭(&C)"), this, &QDialog::reject)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);
    // What the template loses, shown where the user sees the result.
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar_->setSizeGripEnabled(false);
    if (!prepared_.warnings.isEmpty()) {
        auto* label = new QLabel(statusBar_);
        label->setObjectName(QStringLiteral("WarningLabel"));
        label->setText(QStringLiteral("报表样式有 %1 处无法照原样打印：%2")
                           .arg(prepared_.warnings.size())
                           .arg(prepared_.warnings.join(QStringLiteral("；"))));
        label->setToolTip(prepared_.warnings.join(QLatin1Char('\n')));
        statusBar_->addWidget(label, 1);
    }
    // The bar takes no room when there are no warnings; statusText relies on this visibility as
    // well as on the label.
    statusBar_->setVisible(!prepared_.warnings.isEmpty());
    layout->addWidget(statusBar_);

    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &ReportPreviewDialog::paintPages);
    // Keeps the page number right when the user scrolls with the mouse, which does not pass
    // through setCurrentPage.
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &ReportPreviewDialog::updatePageLabel);
    preview_->updatePreview();
    // The widget starts out fitting the whole page into the view; custom zoom makes the factor of
    // 1.0 count instead, also after a resize.
    preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview_->setZoomFactor(1.0);
    updatePageLabel();
}

QString ReportPreviewDialog::statusText() const
{
    const auto* label = statusBar_->findChild<QLabel*>(QStringLiteral("WarningLabel"));
    // isVisibleTo asks whether the bar would show once the dialog does, so the text can be read
    // before the window is on the screen.
    return label && statusBar_->isVisibleTo(const_cast<ReportPreviewDialog*>(this)) ? label->text() : QString();
}

int ReportPreviewDialog::pageCount() const { return preview_->pageCount(); }

int ReportPreviewDialog::currentPage() const { return preview_->currentPage(); }

double ReportPreviewDialog::zoomFactor() const { return preview_->zoomFactor(); }

void ReportPreviewDialog::setCurrentPage(int page)
{
    // With no pages the upper bound below would be 0, under the lower bound of 1, and std::clamp
    // is undefined for such a range.
    if (pageCount() == 0)
        return;
    preview_->setCurrentPage(std::clamp(page, 1, pageCount()));
    updatePageLabel();
}

// Answers each paint request of the widget by drawing the whole report again on the printer it
// hands over. The station's offsets are not applied here, so the preview shows the pages unmoved;
// PrintPages adds them on paper.
void ReportPreviewDialog::paintPages(QPrinter* printer)
{
    QPainter painter(printer);
    for (size_t i = 0; i < prepared_.pages.size(); ++i) {
        if (i > 0)
            printer->newPage(); // a printer keeps one paper for the whole job

        // The marked text is passed only here. PrintPages calls paintPage without it, so a search
        // leaves no marks on the printed pages.
        report::paintPage(painter, prepared_.pages[i], highlight_);
    }
}

void ReportPreviewDialog::updatePageLabel()
{
    pageLabel_->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(currentPage()).arg(pageCount()));
}

// Searches item by item, ignoring case, so a text that runs across two items is not found. A hit
// changes highlight_, which is both the mark to paint and the memory of the last search. When
// nothing is found, the old mark and the current page stay as they are.
bool ReportPreviewDialog::findText(const QString& text)
{
    const int count = static_cast<int>(prepared_.pages.size());
    if (text.isEmpty() || count == 0)
        return false;
    // from the page after the current one, round to the current one itself
    const int start = highlight_ == text ? currentPage() : currentPage() - 1;
    // Pages count from 1 and indexes from 0, so currentPage() as an index is already the following
    // page. With 3 pages and page 3 shown, repeating a search starts at 3 % 3 = 0, the first page,
    // and ends with page 3 itself; a new text starts at index 2, the page shown.
    for (int step = 0; step < count; ++step) {
        const int index = (start + step) % count;
        for (const report::PreparedItem& item : prepared_.pages[index].items) {
            if (item.text.contains(text, Qt::CaseInsensitive)) {
                // Set before updatePreview, which paints the pages with it. The page is chosen
                // after that, on the refreshed preview.
                highlight_ = text;
                preview_->updatePreview();
                setCurrentPage(index + 1);
                return true;
            }
        }
    }
    return false;
}

void ReportPreviewDialog::findClick()
{
    const QString text = findEdit_->text();
    if (text.isEmpty())
        return;
    if (!findText(text))
        InfoBox(QStringLiteral("没有找到“%1”。").arg(text));
}

void ReportPreviewDialog::printWithDialog()
{
    // Asked before the dialog opens, so that a machine without printers gets the message and no
    // dialog.
    if (!HasPrinter()) {
        InfoBox(NoPrinterMessage());
        return;
    }
    // the style's printer and copies, where it has them here
    if (!job_.station.printerName.isEmpty() && !QPrinterInfo::printerInfo(job_.station.printerName).isNull())
        printer_.setPrinterName(job_.station.printerName);
    // Set anew for each print, because PrintPages leaves the copy count of printer_ at 1. A named
    // printer that is missing here is passed over, and the user picks another in the dialog.
    printer_.setCopyCount(job_.station.copies);
    QPrintDialog dialog(&printer_, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A copy, so the choices made in the dialog hold for this print only and job_ keeps its own
    // copies. The offsets travel along unchanged.
    StationPrintSettings station = job_.station;
    station.copies = std::max(1, printer_.copyCount());
    // The paper of printer_ is handed on only when it was chosen by page setup or kept for the
    // style. Otherwise the empty value makes PrintPages set the first page's paper, whatever the
    // print dialog left in printer_.
    station.pageLayout = paperChosen_ ? std::optional<QPageLayout>(printer_.pageLayout()) : std::nullopt;
    if (!PrintPages(prepared_, printer_, station))
        InfoBox(QStringLiteral("打印失败：打印机“%1”无法使用。").arg(printer_.printerName()));
}

void ReportPreviewDialog::keepPageSetup()
{
    if (job_.styleId <= 0)
        return;
    try {
        // The stored settings are read again and only the paper is replaced. Writing replaces the
        // style's whole entry, so printer, copies and offsets must be in station or they would be
        // lost from the file.
        StationPrintSettings station = ReadStationPrintSettings(installation().programDir, job_.styleId);
        station.pageLayout = printer_.pageLayout();
        WriteStationPrintSettings(installation().programDir, job_.styleId, station);
        // Reached only when the write did not throw, so after a failure job_ and paperChosen_
        // still hold what they held before.
        job_.station.pageLayout = station.pageLayout;
        paperChosen_ = true;
        InfoBox(
            QStringLiteral("页面设置已保存：本机以后按 %1 打印这个样式。").arg(PageLayoutCaption(*station.pageLayout)));
    } catch (const std::exception& e) {
        InfoBox(QStringLiteral("页面设置没有保存：") + QString::fromStdString(e.what()));
    }
}

void ReportPreviewDialog::pageSetup()
{
    QPageSetupDialog dialog(&printer_, this);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Set only after the dialog is accepted. From here on the print uses this paper instead of the
    // first page's, though it is not written to the station's file until keepPageSetup.
    paperChosen_ = true;
    preview_->updatePreview();
}

void ReportPreviewDialog::exportPdfClick()
{
    const auto choice = fileDialogs().saveFile(
        this, {QStringLiteral("导出PDF"), title_ + QStringLiteral(".pdf"), {QStringLiteral("PDF 文件 (*.pdf)")}});
    if (!choice)
        return;
    const QString name = choice->fileName;
    QString error;
    // The export gets the prepared pages and not printer_, so a paper chosen in page setup is not
    // handed to it.
    if (report::exportPdf(prepared_, name, &error))
        InfoBox(QStringLiteral("导出成功！"));
    else
        InfoBox(error);
}

void ReportPreviewDialog::exportJpegClick()
{
    const auto choice = fileDialogs().saveFile(
        this, {QStringLiteral("导出JPEG"), title_ + QStringLiteral(".jpg"), {QStringLiteral("JPEG 图片 (*.jpg)")}});
    if (!choice)
        return;
    const QString name = choice->fileName;
    QString error;
    // One call can write several files, so the result is the list of their names. An empty list
    // without an error means there were no pages to write, which gets its own message rather than
    // a success with 0 files.
    const QStringList written = report::exportJpeg(prepared_, name, 200, &error);
    if (error.isEmpty() && written.isEmpty())
        InfoBox(QStringLiteral("没有可导出的页面。"));
    else if (error.isEmpty())
        InfoBox(QStringLiteral("导出成功！共 %1 个图片文件。").arg(written.size()));
    else
        InfoBox(error);
}
