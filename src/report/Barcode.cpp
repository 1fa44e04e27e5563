#include "report/Barcode.h"

#include <QHash>
#include <memory>
#include <zint.h>

namespace report {

namespace {

const QHash<QString, int>& symbologies()
{
    static const QHash<QString, int> map{
        {QStringLiteral("bcCode128"), BARCODE_CODE128},
        {QStringLiteral("bcCode128A"), BARCODE_CODE128},
        {QStringLiteral("bcCode128B"), BARCODE_CODE128},
        {QStringLiteral("bcCode128C"), BARCODE_CODE128},
        {QStringLiteral("bcCode39"), BARCODE_CODE39},
        {QStringLiteral("bcCode39Extended"), BARCODE_EXCODE39},
        {QStringLiteral("bcCode93"), BARCODE_CODE93},
        {QStringLiteral("bcCode93Extended"), BARCODE_CODE93}, // zint's Code 93 takes all of ASCII
        {QStringLiteral("bcCodeEAN13"), BARCODE_EANX},
        {QStringLiteral("bcCodeEAN8"), BARCODE_EANX},
        {QStringLiteral("bcCodeEAN128"), BARCODE_GS1_128},
        {QStringLiteral("bcCodeEAN128A"), BARCODE_GS1_128},
        {QStringLiteral("bcCodeEAN128B"), BARCODE_GS1_128},
        {QStringLiteral("bcCodeEAN128C"), BARCODE_GS1_128},
        {QStringLiteral("bcCodeUPC_A"), BARCODE_UPCA},
        {QStringLiteral("bcCodeUPC_E0"), BARCODE_UPCE},
        {QStringLiteral("bcCodeUPC_E1"), BARCODE_UPCE},
        {QStringLiteral("bcCodeUPC_Supp2"), BARCODE_EANX}, // two or five digits alone are an add-on
        {QStringLiteral("bcCodeUPC_Supp5"), BARCODE_EANX},
        {QStringLiteral("bcCodeCodabar"), BARCODE_CODABAR},
        {QStringLiteral("bcCodeMSI"), BARCODE_MSI_PLESSEY},
        {QStringLiteral("bcCodePostNet"), BARCODE_POSTNET},
        {QStringLiteral("bcCode2_5_interleaved"), BARCODE_C25INTER},
        {QStringLiteral("bcCode_2_5_interleaved"), BARCODE_C25INTER},
        {QStringLiteral("bcCode_2_5_industrial"), BARCODE_C25IND},
        {QStringLiteral("bcCode_2_5_matrix"), BARCODE_C25STANDARD},
        {QStringLiteral("bcCodeQR"), BARCODE_QRCODE},
        {QStringLiteral("bcQRCode"), BARCODE_QRCODE},
        {QStringLiteral("bcCodePDF417"), BARCODE_PDF417},
        {QStringLiteral("bcPDF417"), BARCODE_PDF417},
        {QStringLiteral("bcCodeDataMatrix"), BARCODE_DATAMATRIX},
        {QStringLiteral("bcDataMatrix"), BARCODE_DATAMATRIX},
    };
    return map;
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

bool isKnownBarType(const QString& barType) { return symbologies().contains(barType); }

QStringList barTypes(bool twoDimensional)
{
    QStringList types;
    for (auto it = symbologies().constBegin(); it != symbologies().constEnd(); ++it) {
        const int s = it.value();
        const bool flat = s != BARCODE_QRCODE && s != BARCODE_PDF417 && s != BARCODE_DATAMATRIX;
        // other spellings of the same type are read, not offered
        if (flat == twoDimensional || !it.key().startsWith(QLatin1String("bcCode"))
            || it.key() == QLatin1String("bcCode2_5_interleaved"))
            continue;
        types << it.key();
    }
    types.sort();
    return types;
}

BarcodeSymbol encodeBarcode(const QString& barType, const QString& data)
{
    BarcodeSymbol result;
    const auto found = symbologies().constFind(barType);
    if (found == symbologies().constEnd()) {
        result.error = QStringLiteral("不支持的条码类型 %1").arg(barType);
        return result;
    }
    if (data.isEmpty())
        return result;
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        result.error = QStringLiteral("条码无法生成");
        return result;
    }
    symbol->symbology = *found;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the text under the bars is ours, in the report's font
    QString text = data;
    if (*found == BARCODE_GS1_128) {
        // Application identifiers in brackets or parentheses; a text without
        // them has none to mark and is printed as Code 128.
        if (text.startsWith(QLatin1Char('(')))
            symbol->input_mode = GS1_MODE | GS1PARENS_MODE;
        else if (text.startsWith(QLatin1Char('[')))
            symbol->input_mode = GS1_MODE;
        else
            symbol->symbology = BARCODE_CODE128;
    }
    // Codabar needs its start and stop characters; writers add A…B.
    if (*found == BARCODE_CODABAR && !text.isEmpty() && !QStringLiteral("ABCD").contains(text.front().toUpper()))
        text = QLatin1Char('A') + text + QLatin1Char('B');
    const QByteArray utf8 = text.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), static_cast<int>(utf8.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        result.error = QStringLiteral("条码内容无效：%1").arg(QString::fromLatin1(symbol->errtxt));
        return result;
    }
    result.twoDimensional = *found == BARCODE_QRCODE || *found == BARCODE_PDF417 || *found == BARCODE_DATAMATRIX;
    result.size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        result.bars.append(QRectF(r->x, r->y, r->width, r->height));
    return result;
}

} // namespace report
