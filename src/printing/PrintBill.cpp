#include "printing/PrintBill.h"

#include "core/BillColumns.h"
#include "core/Company.h"
#include "core/Installation.h"
#include "core/LoggedOperator.h"
#include "core/MessageBoxes.h"
#include "core/OpLog.h"
#include "core/ShareDM.h"
#include "db/DbError.h"
#include "printing/ReportPrinter.h"
#include "printing/SampleData.h"
#include "printing/StationPrintSettings.h"
#include "report/Report.h"
#include "report/ReportData.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

using namespace printing;

namespace {

// A report data set over an open query, walked forward once. The last row
// stays readable after the walk (for footers and summaries).
class QueryDataSet : public report::DataSet {
public:
    explicit QueryDataSet(db::Query& query) : query_(query) { }
    bool eof() const override { return !query_.active() || query_.eof(); }
    void next() override
    {
        if (eof())
            return;
        last_.clear();
        for (int i = 0; i < query_.fieldCount(); ++i)
            last_.insert(query_.fieldName(i).toLower(), query_.field(i).asString());
        query_.next();
    }
    QString value(const QString& field) const override
    {
        if (field == ReprintFieldName())
            return ReprintMark(value(PrintCountFieldName()).toInt());
        if (eof())
            return last_.value(field.toLower());
        if (!query_.hasField(field))
            return {};
        return query_.fieldByName(field).asString();
    }

private:
    db::Query& query_;
    QHash<QString, QString> last_; // by lower-case name, as the query reads names
};

// The empty second data set: templates may name it, it never has rows.
class NoRows : public report::DataSet {
public:
    bool eof() const override { return true; }
    void next() override { }
    QString value(const QString&) const override { return {}; }
};

struct PrintStyle {
    QString printFile;
    QString mydefineName;
};

// A style id with no row reads as empty values. Throws DbError.
PrintStyle readStyle(int styleId)
{
    PrintStyle style;
    db::Query q(&ProgramConnection());
    q.setSql(QStringLiteral("select * from pr_printcfg where RecID=?"), {styleId});
    q.open();
    if (!q.eof()) {
        style.printFile = q.fieldByName(QStringLiteral("PrintFile")).asString();
        style.mydefineName = q.fieldByName(QStringLiteral("MydefineName")).asString();
    }
    q.close();
    return style;
}

// The log rows and the raised count in one transaction, one print for each
// copy; the reason when they could not be written (rolled back), else empty.
QString countPrint(int billId, const QString& billCode, int copies)
{
    try {
        db::Connection& connection = ProgramConnection();
        db::Transaction transaction(connection);
        for (int copy = 0; copy < copies; ++copy)
            WriteOpLog(connection, false, QStringLiteral("【打印】单据"), billCode, billId, 1);
        connection.execute(QStringLiteral("update ss_sale set printqty=printqty+? where saleid=?"), {copies, billId});
        transaction.commit();
        return {};
    } catch (...) {
        return db::FailureReason(std::current_exception());
    }
}

} // namespace

void printing::FillCompanyMemos(report::Report& report, const QString& titleName)
{
    const CompanyDetails& c = company();
    if (report.hasObject(QStringLiteral("Title")))
        report.setMemoText(QStringLiteral("Title"), c.name + titleName);
    if (report.hasObject(QStringLiteral("Myinfo")))
        report.setMemoText(QStringLiteral("Myinfo"),
            QStringLiteral("联系电话：") + c.phone + QStringLiteral("传真：") + c.fax + QStringLiteral("邮编：") + c.zip
                + QStringLiteral("地址：") + c.address);
}

QStringList printing::NewTemplateWarnings(const QString& path, const QStringList& warnings)
{
    // The file as it stands: an edited file is a new one.
    static QSet<QString> shown;
    const QFileInfo info(path);
    const QString key = info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
        + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (warnings.isEmpty() || shown.contains(key))
        return {};
    shown.insert(key);
    return warnings;
}

void printing::LogTemplateWarnings(const QString& path, const QStringList& warnings)
{
    // A row each, for the administrator's system log; not a bill's row
    // (kind 0, no bill), so no bill's own log lists them.
    constexpr int MaxRows = 20;
    const QString file = QFileInfo(path).fileName();
    for (int i = 0; i < warnings.size() && i < MaxRows; ++i) {
        qWarning("%s: %s", qUtf8Printable(file), qUtf8Printable(warnings.at(i)));
        WriteOpLog(ProgramConnection(), true, QStringLiteral("【报表提示】") + warnings.at(i).left(180), file, 0, 0);
    }
    if (warnings.size() > MaxRows)
        WriteOpLog(ProgramConnection(), true,
            QStringLiteral("【报表提示】另有 %1 条提示").arg(warnings.size() - MaxRows), file, 0, 0);
}

report::Report& printing::BillReport()
{
    static report::Report report;
    return report;
}

BoundSql printing::BillPrintSql(int billId)
{
    return {QStringLiteral("select ") + BillPrintSelectList()
            + QStringLiteral(" from ss_sale where saleid=? order by saleid asc"),
        {billId}};
}

QString printing::ReprintFieldName() { return QStringLiteral("补打"); }

QString printing::PrintCountFieldName() { return QStringLiteral("打印次数"); }

QString printing::ReprintMark(int printCount) { return printCount > 0 ? QStringLiteral("补打") : QString(); }

QString printing::MissingTemplateMessage() { return QStringLiteral("报表文件不存在或丢失！"); }

bool printing::PrintBill(bool design, int billId, const QString& billCode, int styleId)
{
    if (!ShareDM1)
        return false;
    db::Query master(&ShareDM1->ShareConn); // the bill's row, read by the layout

    PrintStyle style;
    try {
        style = readStyle(styleId);
    } catch (const db::DbError& e) {
        InfoBox(e.message());
        return false;
    }

    // An empty file name names the folder itself: no template.
    const QString templatePath = installation().programDir + QStringLiteral("/Print/") + style.printFile;
    report::Report& report = BillReport();
    report.clearDataSets();
    const report::LoadResult loaded = report.loadFromFile(templatePath);
    if (!loaded.ok) {
        InfoBox(loaded.message);
        return false;
    }
    // The designer may start a template anew; a print of none would print
    // nothing and still count.
    if (!design && !loaded.existed) {
        InfoBox(MissingTemplateMessage());
        return false;
    }

    try {
        const BoundSql statement = BillPrintSql(billId);
        master.setSql(statement.text, statement.values);
        master.open();
    } catch (const db::DbError& e) {
        InfoBox(e.message());
        return false;
    }
    QueryDataSet bill(master);
    NoRows none;
    report.setDataSet(QStringLiteral("frxDBDataset1"), &bill);
    report.setDataSet(QStringLiteral("frxDBDataset2"), &none);

    if (design) {
        reportPrinter().design(report, templatePath, style.mydefineName);
        report.clearDataSets();
        return true;
    }

    FillCompanyMemos(report, style.mydefineName);

    // Laid out first: a template that cannot be laid out, or gives no page,
    // is neither counted nor logged as printed.
    report::PreparedReport prepared = report.prepare();
    report.clearDataSets();
    master.close();
    if (!prepared.ok()) {
        InfoBox(prepared.error);
        return false;
    }
    if (prepared.pages.empty()) {
        InfoBox(NoPagesMessage());
        return false;
    }
    // The bill was read above, so 打印次数 shows the count before this print.
    PrintJob job{billCode.isEmpty() ? QStringLiteral("计量单") : billCode, styleId,
        ReadStationPrintSettings(installation().programDir, styleId)};
    const int copies = job.station.copies;
    if (loggedOperator().printPreview) {
        // Counted before the preview opens, so a preview closed without
        // printing counts; a preview whose print cannot be counted is not
        // shown.
        const QString failure = countPrint(billId, billCode, copies);
        if (!failure.isEmpty()) {
            InfoBox(QStringLiteral("打印失败！\n") + failure);
            return false;
        }
        prepared.warnings = NewTemplateWarnings(templatePath, prepared.warnings);
        LogTemplateWarnings(templatePath, prepared.warnings);
        reportPrinter().preview(prepared, job);
        return true;
    }
    prepared.warnings = NewTemplateWarnings(templatePath, prepared.warnings);
    LogTemplateWarnings(templatePath, prepared.warnings);
    // Counted once the pages went to the printer.
    if (!reportPrinter().print(prepared, job))
        return false;
    const QString failure = countPrint(billId, billCode, copies);
    if (!failure.isEmpty()) {
        InfoBox(QStringLiteral("单据已打印，但这次打印没有记入打印次数和操作日志：\n") + failure);
        return false;
    }
    return true;
}

report::PreparedReport printing::PrepareDesignPreview(const report::Template& tpl, const QString& titleName)
{
    report::Report report;
    report.tpl() = tpl;
    int lastBill = 0;
    if (ShareDM1) {
        try {
            db::Query q(&ShareDM1->ShareConn);
            q.setSql(QStringLiteral("select max(saleid) as lastid from ss_sale"));
            q.open();
            if (!q.eof())
                lastBill = q.fieldByName(QStringLiteral("lastid")).asString().toInt();
            q.close();
        } catch (const db::DbError&) {
            lastBill = 0;
        }
    }
    if (lastBill <= 0) {
        SampleData sample = SampleDataFor(report.tpl());
        FillSampleCompany(report.tpl());
        for (auto it = sample.byName.constBegin(); it != sample.byName.constEnd(); ++it)
            report.setDataSet(it.key(), it.value());
        return report.prepare();
    }
    db::Query master(&ShareDM1->ShareConn);
    try {
        const BoundSql statement = BillPrintSql(lastBill);
        master.setSql(statement.text, statement.values);
        master.open();
    } catch (const db::DbError& e) {
        report::PreparedReport failed;
        failed.error = e.message();
        return failed;
    }
    QueryDataSet bill(master);
    NoRows none;
    report.setDataSet(QStringLiteral("frxDBDataset1"), &bill);
    report.setDataSet(QStringLiteral("frxDBDataset2"), &none);
    FillCompanyMemos(report, titleName);
    return report.prepare();
}
