#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

// A bar code as dark rectangles in the symbol's own units (zint's modules).
struct BarcodeSymbol {
    QList<QRectF> bars;
    QSizeF size;
    bool twoDimensional = false; // keeps its aspect ratio when drawn
    QString error; // why nothing could be encoded
};

// Known types: bcCode128 (A, B, C), bcCode39, bcCode39Extended, bcCode93,
// bcCode93Extended, bcCodeEAN13, bcCodeEAN8, bcCodeEAN128 (A, B, C: GS1-128
// when the text starts with an application identifier in brackets or
// parentheses, else Code 128), bcCodeUPC_A, bcCodeUPC_E0, bcCodeUPC_E1,
// bcCodeUPC_Supp2, bcCodeUPC_Supp5, bcCodeCodabar, bcCodeMSI, bcCodePostNet,
// bcCode_2_5_interleaved, bcCode_2_5_industrial, bcCode_2_5_matrix, and the
// two-dimensional bcCodeQR, bcCodePDF417, bcCodeDataMatrix.
bool isKnownBarType(const QString& barType);
// The known types for the designer, each once (no other spellings), sorted:
// the one-dimensional ones (TfrxBarCodeView) or the two-dimensional ones
// (TfrxBarcode2DView).
QStringList barTypes(bool twoDimensional);
BarcodeSymbol encodeBarcode(const QString& barType, const QString& data);

} // namespace report
