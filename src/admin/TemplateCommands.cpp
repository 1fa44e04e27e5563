#include "admin/TemplateCommands.h"

#include "base/Clock.h"
#include "printing/SampleData.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportStyle.h"
#include "report/ReportTemplate.h"

#include <QFileInfo>
#include <QMap>
#include <functional>

namespace {

const char* const Usage
    = "用法：\n"
      "  kelvo-admin template check 文件…          检查报表样式：读入、用样例数据排版，列出提示和页数\n"
      "  kelvo-admin template render 文件 输出.pdf  同上，并把排好的页面写入 PDF\n";

// What the engine read: pages, bands and objects by kind.
QString loadedSummary(const report::Template& tpl)
{
    int pages = 0, bands = 0;
    QMap<QString, int> objects;
    std::function<void(const report::Node&)> walk = [&](const report::Node& node) {
        for (const report::Node& child : node.children) {
            switch (report::kindOf(child.tag)) {
            case report::Kind::Band:
                ++bands;
                break;
            case report::Kind::Other:
                break;
            default:
                ++objects[child.tag];
            }
            walk(child);
        }
    };
    for (const report::Node* page : tpl.pages()) {
        ++pages;
        walk(*page);
    }
    QStringList kinds;
    int total = 0;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        total += it.value();
    }
    return QStringLiteral("%1 页，%2 个区，%3 个对象（%4）")
        .arg(pages)
        .arg(bands)
        .arg(total)
        .arg(kinds.isEmpty() ? QStringLiteral("无") : kinds.join(QStringLiteral("，")));
}

// Loads and lays out one file; false when it cannot be used.
bool checkOne(const QString& file, QTextStream& out, QTextStream& err, report::PreparedReport* prepared)
{
    out << "文件：" << file << "\n";
    report::Template tpl;
    const report::LoadResult loaded = report::loadTemplateFile(file, tpl);
    if (!loaded.existed) {
        err << "  找不到文件：" << file << "\n";
        return false;
    }
    if (!loaded.ok) {
        err << "  " << QString(loaded.message).replace(QLatin1Char('\n'), QStringLiteral("\n  ")) << "\n";
        return false;
    }
    out << "  读入：" << loadedSummary(tpl) << "\n";
    FillSampleCompany(tpl);
    const SampleData sample = SampleDataFor(tpl);
    report::PreparedReport result = report::prepareReport(tpl, sample.byName, Now());
    QStringList warnings = tpl.warnings;
    for (const QString& w : result.warnings)
        if (!warnings.contains(w))
            warnings.append(w);
    if (warnings.isEmpty())
        out << "  提示：无\n";
    for (const QString& w : warnings)
        out << "  提示：" << w << "\n";
    if (!result.ok()) {
        err << "  " << result.error << "\n";
        return false;
    }
    out << "  页数：" << result.pages.size() << "\n";
    if (prepared)
        *prepared = std::move(result);
    return true;
}

} // namespace

int RunTemplateCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const QString command = arguments.value(0);
    if (command == QLatin1String("check") && arguments.size() >= 2) {
        bool allUsable = true;
        for (const QString& file : arguments.mid(1))
            allUsable = checkOne(file, out, err, nullptr) && allUsable;
        return allUsable ? 0 : 1;
    }
    if (command == QLatin1String("render") && arguments.size() == 3) {
        report::PreparedReport prepared;
        if (!checkOne(arguments.at(1), out, err, &prepared))
            return 1;
        QString error;
        if (!report::exportPdf(prepared, arguments.at(2), &error)) {
            err << error << "\n";
            return 1;
        }
        out << "已写入：" << QFileInfo(arguments.at(2)).absoluteFilePath() << "\n";
        return 0;
    }
    err << Usage;
    return 2;
}
