#include "core/BillColumns.h"

#include <algorithm>

namespace {

// Makes an entry that has an input box. The list caption is the field name, but the form caption
// is given separately: the box for adr reads 卸货地点 while the list says 卸货地址. Chinese texts go
// through fromUtf8, since fromLatin1 would garble them.
BillColumn textBox(const char* column, const char* field, int width, int listNo, bool right, const char* box,
    const char* caption, int limit, int row, bool wide)
{
    BillColumn c;
    c.column = QString::fromLatin1(column);
    c.fieldName = QString::fromUtf8(field);
    c.listCaption = c.fieldName;
    c.listWidth = width;
    c.listNo = listNo;
    c.alignRight = right;
    c.boxName = QString::fromLatin1(box);
    c.formCaption = QString::fromUtf8(caption);
    c.inputLimit = limit;
    c.formRow = row;
    c.wideBox = wide;
    return c;
}

// Makes an entry without a box, leaving the box fields at their defaults. Its list caption may
// differ from its field name: opname is 操作员 in the list but 开单人 as a print field.
BillColumn other(const char* column, const char* field, const char* listCaption, int width, int listNo, bool right,
    const char* printExpression = nullptr)
{
    BillColumn c;
    c.column = QString::fromLatin1(column);
    c.fieldName = QString::fromUtf8(field);
    c.listCaption = QString::fromUtf8(listCaption);
    c.listWidth = width;
    c.listNo = listNo;
    c.alignRight = right;
    // Without an expression the member stays empty, which BillPrintSelectList takes as a sign to
    // select the plain column.
    if (printExpression)
        c.printExpression = QString::fromLatin1(printExpression);
    return c;
}

BillColumn record(const char* column, const char* field, int listNo)
{
    // Not in the bill list until a station gives it a width (表格列配置).
    BillColumn c = other(column, field, field, 0, listNo, false);
    c.weighingRecord = true;
    return c;
}

} // namespace

const QList<BillColumn>& BillColumns()
{
    // clang-format off
    static const QList<BillColumn> columns{
        other("unitname", "计量站", "计量站", 100, 1, false),
        //      column        field       width no right box       label           limit row wide
        textBox("carno",       "车号",     100,  2, false, "Edit1",  "车号：",         50, 0, false),
        textBox("applyno",     "申请号",   120,  3, false, "Edit7",  "申请号：",       50, 0, false),
        textBox("deliveryno",  "提单号",   120,  4, false, "Edit8",  "提单号：",      100, 0, false),
        textBox("billcode",    "磅单编号", 120,  5, false, "Edit2",  "磅单编号：",    100, 0, false),
        textBox("totalweight", "总重",      60,  6, true,  "Edit3",  "总重：",         50, 1, false),
        textBox("boxno1",      "箱号1",     60,  7, false, "Edit4",  "箱号1：",        50, 1, false),
        textBox("boxweight1",  "箱重1",     60,  8, true,  "Edit5",  "箱重1：",        50, 1, false),
        textBox("boxno2",      "箱号2",     60,  9, false, "Edit21", "箱号2：",        50, 1, false),
        textBox("boxweight2",  "箱重2",     60, 10, true,  "Edit6",  "箱重2：",        50, 1, false),
        textBox("tareweight",  "皮重",      60, 11, true,  "Edit9",  "皮重：",        200, 2, false),
        textBox("goodsname",   "货物名称", 120, 12, false, "Edit10", "货物名称：",    200, 2, true),
        textBox("goodsqty",    "数量",      60, 13, false, "Edit11", "数量：",        100, 2, false),
        textBox("netweight",   "净重",      60, 14, true,  "Edit12", "净重：",        200, 3, false),
        textBox("goodssource", "货物来源", 160, 15, false, "Edit13", "货物来源：",    200, 3, true),
        textBox("goodscompanyname", "货主单位", 160, 16, false, "Edit14", "货主单位：", 200, 3, false),
        textBox("cargoweight", "货重",      80, 17, true,  "Edit15", "货重：",        200, 4, false),
        textBox("shipname",    "船名",     120, 18, false, "Edit16", "船      名：",  200, 4, true),
        textBox("flightname",  "航次",     120, 19, false, "Edit17", "航      次：",  200, 4, false),
        textBox("totalamt",    "过磅费",    60, 20, true,  "Edit18", "过磅费：",      200, 5, false),
        textBox("transportname", "运输单位", 120, 21, false, "Edit19", "运输单位：",  200, 5, true),
        textBox("adr",         "卸货地址", 120, 22, false, "Edit20", "卸货地点：",    200, 5, false),
        other("opname", "开单人", "操作员", 80, 25, false),
        other("printqty", "打印次数", "打印次数", 80, 26, true),
        other("billdate", "日期", "日期", 85, 23, false, "format(billdate,'yyyy-mm-dd')"),
        other("billtime", "时间", "时间", 85, 24, false, "format(billtime,'hh:mm:ss')"),
        record("grosstime", "总重时间", 27),
        record("taretime", "皮重时间", 28),
        record("grosssource", "总重来源", 29),
        record("taresource", "皮重来源", 30),
    };
    // clang-format on
    return columns;
}

const QList<BillColumn>& BillTextBoxColumns()
{
    // Filled on the first call with copies of the matching entries, in table order.
    static const QList<BillColumn> columns = [] {
        QList<BillColumn> boxes;
        for (const BillColumn& c : BillColumns())
            if (c.hasTextBox())
                boxes.append(c);
        return boxes;
    }();
    return columns;
}

// Runs parallel to BillTextBoxColumns(): the name at an index belongs to the entry at the same
// index there.
const QStringList& BillTextColumns()
{
    static const QStringList names = [] {
        QStringList list;
        for (const BillColumn& c : BillTextBoxColumns())
            list.append(c.column);
        return list;
    }();
    return names;
}

const QStringList& BillWeighingRecordColumns()
{
    static const QStringList names = [] {
        QStringList list;
        for (const BillColumn& c : BillColumns())
            if (c.weighingRecord)
                list.append(c.column);
        return list;
    }();
    return names;
}

// Matches the database name exactly, case included, and returns null for an unknown one, so
// callers must check. The pointer leads into the static table and must not be deleted.
const BillColumn* FindBillColumn(const QString& column)
{
    for (const BillColumn& c : BillColumns())
        if (c.column == column)
            return &c;
    return nullptr;
}

// Gives one item per column, joined by commas, such as "carno as 车号" or
// "format(billdate,'yyyy-mm-dd') as 日期". The field name becomes the alias without quotes, so a new
// one must be usable in SQL as it stands.
QString BillPrintSelectList()
{
    QStringList items;
    for (const BillColumn& c : BillColumns())
        items.append(
            (c.printExpression.isEmpty() ? c.column : c.printExpression) + QStringLiteral(" as ") + c.fieldName);
    return items.join(QLatin1Char(','));
}

QList<BillColumn> BillListColumns()
{
    // Sorting works on a copy, as the shared table has to keep its own order. billdate (23) and
    // billtime (24) stand last in the table but come before opname (25) and printqty (26) here.
    QList<BillColumn> list = BillColumns();
    std::stable_sort(
        list.begin(), list.end(), [](const BillColumn& a, const BillColumn& b) { return a.listNo < b.listNo; });
    return list;
}

QString BillListGridName() { return QStringLiteral("单据查询主表"); }
