/*
 * Tries a template file by loading it and laying it out with sample data, and turns an inherited
 * template into bytes that no longer need the parent file.
 */
#include "printing/TemplateCheck.h"

#include "base/Clock.h"
#include "printing/SampleData.h"
#include "report/ReportLayout.h"
#include "report/ReportTemplate.h"

TemplateCheck CheckTemplateFile(const QString& path)
{
    TemplateCheck check;
    report::Template tpl;
    const report::LoadResult loaded = report::loadTemplateFile(path, tpl);
    if (!loaded.existed) {
        check.message = QStringLiteral("模板报表文件不存在或丢失！");
        return check;
    }
    if (!loaded.ok) {
        check.message = loaded.message;
        return check;
    }
    check.ok = true;
    check.warnings = tpl.warnings;
    FillSampleCompany(tpl);
    const SampleData sample = SampleDataFor(tpl);
    const report::PreparedReport prepared = report::prepareReport(tpl, sample.byName, Now());
    // The load and the layout can report the same text, so it is listed once.
    for (const QString& w : prepared.warnings)
        if (!check.warnings.contains(w))
            check.warnings.append(w);
    // A failed layout becomes a warning and leaves ok true, since ok tells whether the file loads.
    if (!prepared.ok())
        check.warnings.append(prepared.error);
    return check;
}

QByteArray TemplateForImport(const QString& path)
{
    report::Template tpl;
    if (report::loadTemplateFile(path, tpl).ok && !tpl.parentFile.isEmpty())
        return report::writeTemplate(tpl);
    return {};
}
