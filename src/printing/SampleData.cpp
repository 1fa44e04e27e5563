/*
 * Builds one-row data sets for a template out of the names found in the template itself, so that
 * it can be laid out without a stored bill. SampleDataFor() gathers field names per data set, adds
 * sets that only a band names, completes the bill's set and then turns each list into a table.
 * Bill fields go through billFieldValue() to sampleValue(). FillSampleCompany() works apart from
 * this and writes into the template.
 */
#include "printing/SampleData.h"

#include "core/BillColumns.h"
#include "report/ReportTemplate.h"

#include <functional>

namespace {

const QString BillSet = QStringLiteral("frxDBDataset1");

// A weighed container lorry, by column of ss_sale.
QString sampleValue(const QString& column)
{
    // Built once, on the first call. The weights agree where they are shown together: totalweight
    // 35.20 less tareweight 12.50 is cargoweight 22.70.
    static const QHash<QString, QString> values{
        {QStringLiteral("unitname"), QStringLiteral("一号磅")},
        {QStringLiteral("carno"), QStringLiteral("沪A12345")},
        {QStringLiteral("applyno"), QStringLiteral("SQ20140520001")},
        {QStringLiteral("deliveryno"), QStringLiteral("TD20140520002")},
        {QStringLiteral("billcode"), QStringLiteral("20140520-0001")},
        {QStringLiteral("totalweight"), QStringLiteral("35.20")},
        {QStringLiteral("boxno1"), QStringLiteral("TGHU1234567")},
        {QStringLiteral("boxweight1"), QStringLiteral("2.30")},
        {QStringLiteral("boxno2"), QStringLiteral("TGHU7654321")},
        {QStringLiteral("boxweight2"), QStringLiteral("2.20")},
        {QStringLiteral("tareweight"), QStringLiteral("12.50")},
        {QStringLiteral("goodsname"), QStringLiteral("钢材")},
        {QStringLiteral("goodsqty"), QStringLiteral("10")},
        {QStringLiteral("netweight"), QStringLiteral("20.10")},
        {QStringLiteral("goodssource"), QStringLiteral("上海")},
        {QStringLiteral("goodscompanyname"), QStringLiteral("某某贸易有限公司")},
        {QStringLiteral("cargoweight"), QStringLiteral("22.70")},
        {QStringLiteral("shipname"), QStringLiteral("远洋号")},
        {QStringLiteral("flightname"), QStringLiteral("V001")},
        {QStringLiteral("totalamt"), QStringLiteral("50.00")},
        {QStringLiteral("transportname"), QStringLiteral("某某运输公司")},
        {QStringLiteral("adr"), QStringLiteral("外高桥二号门")},
        {QStringLiteral("opname"), QStringLiteral("张三")},
        {QStringLiteral("printqty"), QStringLiteral("0")},
        {QStringLiteral("billdate"), QStringLiteral("2014-05-20")},
        {QStringLiteral("billtime"), QStringLiteral("08:30:05")},
    };
    // A column not listed gives an empty string, which billFieldValue() takes as "no sample".
    return values.value(column);
}

// Templates name fields by fieldName while the samples are kept by column, so BillColumns()
// translates. An unknown field, or one without a sample, shows its own name.
QString billFieldValue(const QString& field)
{
    for (const BillColumn& c : BillColumns())
        if (c.fieldName == field) {
            const QString value = sampleValue(c.column);
            return value.isEmpty() ? field : value;
        }
    return field;
}

} // namespace

SampleData SampleDataFor(const report::Template& tpl)
{
    SampleData data;
    QHash<QString, QStringList> fields = referencedFields(tpl);
    // data sets named by a band, without a field named
    std::function<void(const report::Node&)> bands = [&](const report::Node& node) {
        for (const report::Node& child : node.children) {
            const QString set = child.attribute(QStringLiteral("DataSetName"));
            // The check matters: inserting an empty list over a set already found would lose its
            // fields.
            if (!set.isEmpty() && !fields.contains(set))
                fields.insert(set, {});
            bands(child);
        }
    };
    for (const report::Node* page : tpl.pages())
        bands(*page);
    // the bill's data set is there even when no field of it is named: its
    // master band prints once
    QStringList& bill = fields[BillSet];
    // Missing bill fields go behind those the template names; contains() keeps a field from
    // becoming two columns.
    for (const BillColumn& c : BillColumns())
        if (!bill.contains(c.fieldName))
            bill.append(c.fieldName);
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        // Values follow the order of it.value(), since the table pairs names and row by position.
        QStringList row;
        for (const QString& field : it.value())
            row.append(it.key() == BillSet ? billFieldValue(field) : field);
        // The sets vector owns the table and byName only points to it. The pointer stays good when
        // the vector grows, because only the unique_ptr moves.
        auto set = std::make_unique<report::TableDataSet>(it.value(), QList<QStringList>{row});
        data.byName.insert(it.key(), set.get());
        data.sets.push_back(std::move(set));
    }
    return data;
}

// A template without one of these objects is left as it is there.
void FillSampleCompany(report::Template& tpl)
{
    if (report::Node* title = tpl.findObject(QStringLiteral("Title")))
        title->setAttribute(QStringLiteral("Text"), QStringLiteral("某某码头有限公司计量单"));
    if (report::Node* info = tpl.findObject(QStringLiteral("Myinfo")))
        info->setAttribute(QStringLiteral("Text"),
            QStringLiteral("联系电话：021-12345678传真：021-87654321邮编：200000地址：上海市浦东新区某路1号"));
}
