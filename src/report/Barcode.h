#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace report {

// A bar code as dark rectangles in the symbol's own units (zint's modules).
struct BarcodeSymbol {
    QList<QRectF> bars;
    QSizeF size;
    bool twoDimensional = false; // keeps its aspect ratio when drawn
    QString error; // why nothing could be encoded
};

// Known types: bcCode128 (A, B, C), bcCode39, bcCode39Extended, bcCode93,
// bcCodeEAN13, bcCodeEAN8, bcCodeUPC_A, bcCodeCodabar, bcCode2_5_interleaved,
// bcCodeQR.
bool isKnownBarType(const QString& barType);
BarcodeSymbol encodeBarcode(const QString& barType, const QString& data);

} // namespace report
