// libFuzzer target: any bytes as a template file. Reads, checks, lays out
// with one data row, paints the pages small and writes the template back;
// what was written must read again.

#include "report/ReportData.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportTemplate.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace report;
    Template tpl;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!readTemplate(bytes, tpl, QStringLiteral("fuzz.fr3")).ok)
        return 0;
    TableDataSet rows({QStringLiteral("车号")}, {{QStringLiteral("沪A1")}, {QStringLiteral("沪A2")}});
    const PreparedReport prepared
        = prepareReport(tpl, {{QStringLiteral("frxDBDataset1"), &rows}}, QDateTime(QDate(2014, 5, 20), QTime(8, 0)));
    for (size_t i = 0; i < prepared.pages.size() && i < 3; ++i) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.setDotsPerMeterX(200); // about 5 dpi: small pages, all code paths
        image.setDotsPerMeterY(200);
        QPainter painter(&image);
        paintPage(painter, prepared.pages[i], QStringLiteral("沪"));
    }
    Template again;
    if (!readTemplate(writeTemplate(tpl), again, QStringLiteral("again.fr3")).ok || !(again.root == tpl.root))
        std::abort();
    return 0;
}
