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
#include <algorithm>

using namespace printing;

namespace {

class SystemReportPrinter : public ReportPrinter {
public:
    void preview(const report::PreparedReport& prepared, const PrintJob& job) override
    {
        ReportPreviewDialog window(prepared, job, ui::messageParent());
        window.exec();
    }

    bool print(const report::PreparedReport& prepared, const PrintJob& job) override
    {
        if (prepared.pages.empty()) {
            InfoBox(NoPagesMessage());
            return false;
        }
        QPrinterInfo info;
        if (!job.station.printerName.isEmpty()) {
            // the style's own printer, or none: never another one in its place
            info = QPrinterInfo::printerInfo(job.station.printerName);
            if (info.isNull()) {
                InfoBox(MissingPrinterMessage(job.station.printerName));
                return false;
            }
        } else {
            info = QPrinterInfo::defaultPrinter();
            if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
                info = QPrinterInfo::availablePrinters().first();
        }
        if (info.isNull()) {
            InfoBox(NoPrinterMessage());
            return false;
        }
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(job.title);
        if (!PrintPages(prepared, printer, job.station)) {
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

QString printing::MissingPrinterMessage(const QString& printerName)
{
    return QStringLiteral("本机找不到这个打印样式指定的打印机“%1”，单据没有打印。\r\n"
                          "请检查打印机是否已安装、已连接，或在打印配置中修改这个样式的打印机。")
        .arg(printerName);
}

QString printing::NoPagesMessage()
{
    return QStringLiteral("报表没有可打印的页面，请在打印配置中检查这个样式的报表文件。");
}

bool printing::PrintPages(
    const report::PreparedReport& prepared, QPrinter& printer, const StationPrintSettings& station)
{
    if (prepared.pages.empty())
        return true;
    printer.setFullPage(true); // the report places its own margins
    printer.setPageLayout(station.pageLayout ? *station.pageLayout : report::pageLayoutOf(prepared.pages.front()));
    // The copies are painted here, so that every printer and driver gives
    // the same pages: one copy after the other, each one whole.
    printer.setCopyCount(1);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QPointF offset(
        station.leftOffsetMm / 25.4 * printer.logicalDpiX(), station.topOffsetMm / 25.4 * printer.logicalDpiY());
    const int copies = std::max(1, station.copies);
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (const report::PreparedPage& page : prepared.pages) {
            // a printer keeps the first page's paper for the whole job
            if (!first && !printer.newPage())
                return false;
            first = false;
            painter.save();
            painter.translate(offset);
            report::paintPage(painter, page);
            painter.restore();
        }
    }
    return painter.end();
}
