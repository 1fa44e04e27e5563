#pragma once

#include "report/ReportNode.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <vector>

// What the designer's field list offers: the bill's printed fields (from
// the bill column table), the reprint mark "补打", the two memos a print
// fills by name ("Title", "Myinfo"), date, time and page numbers.
struct DesignerField {
    QString caption; // as the list shows it
    QString text; // the memo's text: [frxDBDataset1."车号"], [Date] …
    QString objectName; // "Title", "Myinfo": the name a print fills; else empty
    bool billField = false;
    QString hint = {}; // the list's tool tip, where the caption does not say it all
};
namespace printing {

const QList<DesignerField>& DesignerFields();

// The data set a template's bill fields come from ("frxDBDataset1").
QString BillDataSetName();

// The objects a field dropped at `at` (pixels within the band) becomes: a
// text object bound to it, and with withCaption its caption ("车号：") at
// `at` and the field right beside it.
std::vector<report::Node> FieldObjects(const DesignerField& field, QPointF at, bool withCaption);

// A new object of the designer's insert commands, at `at` within its band:
// tag TfrxMemoView, TfrxLineView, TfrxShapeView, TfrxBarCodeView (Code 128
// of the bill number), TfrxBarcode2DView (QR code of the bill number),
// TfrxCheckBoxView.
report::Node NewDesignObject(const QString& tag, QPointF at);
// A picture object holding the image file's picture (embedded, as PNG);
// false with a message when the file is no picture.
bool NewPictureObject(const QString& file, QPointF at, report::Node* out, QString* error);

} // namespace printing
