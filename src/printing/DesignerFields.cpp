#include "printing/DesignerFields.h"

#include "core/BillColumns.h"
#include "printing/PrintBill.h"
#include "report/ReportDesign.h"
#include "report/ReportStyle.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace printing;

namespace {

QString fieldExpression(const QString& field) { return QStringLiteral("[%1.\"%2\"]").arg(BillDataSetName(), field); }

report::Node memo(const QString& text, QRectF rect)
{
    report::Node node;
    node.tag = QStringLiteral("TfrxMemoView");
    node.attributes = {{QStringLiteral("Name"), QString()}, {QStringLiteral("Left"), report::designNumber(rect.left())},
        {QStringLiteral("Top"), report::designNumber(rect.top())},
        {QStringLiteral("Width"), report::designNumber(rect.width())},
        {QStringLiteral("Height"), report::designNumber(rect.height())},
        {QStringLiteral("Font.Charset"), QStringLiteral("134")}, {QStringLiteral("Font.Color"), QStringLiteral("0")},
        {QStringLiteral("Font.Height"), QStringLiteral("-16")}, {QStringLiteral("Font.Name"), QStringLiteral("宋体")},
        {QStringLiteral("Font.Style"), QStringLiteral("0")}, {QStringLiteral("Frame.Typ"), QStringLiteral("0")},
        {QStringLiteral("HAlign"), QStringLiteral("haLeft")}, {QStringLiteral("VAlign"), QStringLiteral("vaCenter")},
        {QStringLiteral("ParentFont"), QStringLiteral("False")}, {QStringLiteral("Text"), text}};
    return node;
}

report::Node object(const QString& tag, QRectF rect)
{
    report::Node node;
    node.tag = tag;
    node.attributes = {{QStringLiteral("Name"), QString()}, {QStringLiteral("Left"), report::designNumber(rect.left())},
        {QStringLiteral("Top"), report::designNumber(rect.top())},
        {QStringLiteral("Width"), report::designNumber(rect.width())},
        {QStringLiteral("Height"), report::designNumber(rect.height())}};
    return node;
}

} // namespace

QString printing::BillDataSetName() { return QStringLiteral("frxDBDataset1"); }

const QList<DesignerField>& printing::DesignerFields()
{
    static const QList<DesignerField> fields = [] {
        QList<DesignerField> list;
        for (const BillColumn& column : BillColumns())
            list.append({column.fieldName, fieldExpression(column.fieldName), QString(), true});
        list.append({ReprintFieldName(), fieldExpression(ReprintFieldName()), QString(), true,
            QStringLiteral("补打时印出“补打”（这张单据以前打印过），第一次打印时为空")});
        list.append({QStringLiteral("Title（单位名称和标题）"), QString(), QStringLiteral("Title"), false});
        list.append({QStringLiteral("Myinfo（联系方式）"), QString(), QStringLiteral("Myinfo"), false});
        list.append({QStringLiteral("打印日期"), QStringLiteral("[Date]"), QString(), false});
        list.append({QStringLiteral("打印时间"), QStringLiteral("[Time]"), QString(), false});
        list.append({QStringLiteral("页码"), QStringLiteral("[Page#]"), QString(), false});
        list.append({QStringLiteral("总页数"), QStringLiteral("[TotalPages#]"), QString(), false});
        return list;
    }();
    return fields;
}

std::vector<report::Node> printing::FieldObjects(const DesignerField& field, QPointF at, bool withCaption)
{
    std::vector<report::Node> objects;
    constexpr double CaptionWidth = 100, FieldWidth = 160, Height = 26;
    const bool wide = !field.objectName.isEmpty();
    QPointF fieldAt = at;
    if (withCaption && field.objectName.isEmpty()) {
        objects.push_back(memo(field.caption + QStringLiteral("："), QRectF(at, QSizeF(CaptionWidth, Height))));
        fieldAt.rx() += CaptionWidth;
    }
    report::Node value = memo(field.text, QRectF(fieldAt, QSizeF(wide ? 400 : FieldWidth, Height)));
    if (!field.objectName.isEmpty())
        value.setAttribute(QStringLiteral("Name"), field.objectName);
    objects.push_back(std::move(value));
    return objects;
}

report::Node printing::NewDesignObject(const QString& tag, QPointF at)
{
    const QString billNumber = QStringLiteral("<%1.\"磅单编号\">").arg(BillDataSetName());
    if (tag == QLatin1String("TfrxLineView")) {
        report::Node n = object(tag, QRectF(at, QSizeF(200, 0)));
        n.setAttribute(QStringLiteral("Frame.Typ"), QStringLiteral("4"));
        n.setAttribute(QStringLiteral("Frame.Width"), QStringLiteral("1"));
        return n;
    }
    if (tag == QLatin1String("TfrxShapeView")) {
        report::Node n = object(tag, QRectF(at, QSizeF(120, 60)));
        n.setAttribute(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
        return n;
    }
    if (tag == QLatin1String("TfrxBarCodeView")) {
        report::Node n = object(tag, QRectF(at, QSizeF(200, 60)));
        n.setAttribute(QStringLiteral("BarType"), QStringLiteral("bcCode128"));
        n.setAttribute(QStringLiteral("Expression"), billNumber);
        n.setAttribute(QStringLiteral("ShowText"), QStringLiteral("True"));
        n.setAttribute(QStringLiteral("Text"), QStringLiteral("12345678"));
        return n;
    }
    if (tag == QLatin1String("TfrxBarcode2DView")) {
        report::Node n = object(tag, QRectF(at, QSizeF(90, 90)));
        n.setAttribute(QStringLiteral("BarType"), QStringLiteral("bcCodeQR"));
        n.setAttribute(QStringLiteral("Expression"), billNumber);
        n.setAttribute(QStringLiteral("ShowText"), QStringLiteral("False"));
        n.setAttribute(QStringLiteral("Text"), QStringLiteral("12345678"));
        return n;
    }
    if (tag == QLatin1String("TfrxCheckBoxView")) {
        report::Node n = object(tag, QRectF(at, QSizeF(20, 20)));
        n.setAttribute(QStringLiteral("Checked"), QStringLiteral("True"));
        n.setAttribute(QStringLiteral("CheckStyle"), QStringLiteral("csCheck"));
        return n;
    }
    return memo(QStringLiteral("文本"), QRectF(at, QSizeF(120, 26)));
}

bool printing::NewPictureObject(const QString& file, QPointF at, report::Node* out, QString* error)
{
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("无法读取图片：%1").arg(reader.errorString());
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // the format's own property block, so that other programs read it too
    const QByteArray data = report::pictureBlock("TPngObject", png);
    // a picture keeps its proportions at most 200 pixels wide or high
    QSizeF size = image.size();
    size.scale(QSizeF(200, 200).boundedTo(size), Qt::KeepAspectRatio);
    report::Node n = object(QStringLiteral("TfrxPictureView"), QRectF(at, size));
    n.setAttribute(QStringLiteral("Stretched"), QStringLiteral("True"));
    n.setAttribute(QStringLiteral("KeepAspectRatio"), QStringLiteral("True"));
    n.setAttribute(QStringLiteral("Picture.PropData"), QString::fromLatin1(data.toHex().toUpper()));
    *out = std::move(n);
    return true;
}
