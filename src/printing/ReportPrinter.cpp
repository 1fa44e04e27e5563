#include "printing/ReportPrinter.h"

#include "core/MessageBoxes.h"
#include "printing/ReportDesignerWindow.h"
#include "printing/ReportPreviewDialog.h"
#include "report/Report.h"
#include "report/ReportPainter.h"
#include "ui/WidgetSeams.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

using namespace printing;

namespace {

class SystemReportPrinter : public ReportPrinter {
public:
    void preview(const report::PreparedReport& prepared, const QString& title) override
    {
        ReportPreviewDialog window(prepared, title, ui::messageParent());
        window.exec();
    }

    bool print(const report::PreparedReport& prepared, const QString& title) override
    {
        if (prepared.pages.empty()) {
            InfoBox(NoPagesMessage());
            return false;
        }
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
            info = QPrinterInfo::availablePrinters().first();
        if (info.isNull()) {
            InfoBox(NoPrinterMessage());
            return false;
        }
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(title);
        if (!PrintPages(prepared, printer)) {
            InfoBox(QStringLiteral("打印失败：打印机“%1”无法使用。").arg(info.printerName()));
            return false;
        }
        return true;
    }

    void design(report::Report& report, const QString& fileName, const QString& titleName) override
    {
        ReportDesignerWindow window(report.tpl(), fileName, titleName, ui::messageParent());
        window.exec();
    }
};

SystemReportPrinter systemPrinter;
ReportPrinter* current = &systemPrinter;

} // namespace

ReportPrinter& printing::reportPrinter() { return *current; }

void printing::setReportPrinter(ReportPrinter* printer) { current = printer ? printer : &systemPrinter; }

bool printing::HasPrinter() { return !QPrinterInfo::availablePrinters().isEmpty(); }

QString printing::NoPrinterMessage()
{
    return QStringLiteral("没有找到打印机，无法打印。\r\n请先安装打印机，或在个人设置中选择打印预览后导出 PDF。");
}

QString printing::NoPagesMessage()
{
    return QStringLiteral("报表没有可打印的页面，请在打印配置中检查这个样式的报表文件。");
}

bool printing::PrintPages(const report::PreparedReport& prepared, QPrinter& printer, bool keepPrinterPaper)
{
    if (prepared.pages.empty())
        return true;
    printer.setFullPage(true); // the report places its own margins
    if (!keepPrinterPaper)
        printer.setPageLayout(report::pageLayoutOf(prepared.pages.front()));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (size_t i = 0; i < prepared.pages.size(); ++i) {
        // a printer keeps the first page's paper for the whole job
        if (i > 0 && !printer.newPage())
            return false;
        report::paintPage(painter, prepared.pages[i]);
    }
    return painter.end();
}
