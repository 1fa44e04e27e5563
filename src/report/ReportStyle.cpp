#include "report/ReportStyle.h"

#include "report/ReportTemplate.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <cmath>
#include <functional>

namespace report {

namespace {

const QSet<QString> BandTags{QStringLiteral("TfrxPageHeader"), QStringLiteral("TfrxReportTitle"),
    QStringLiteral("TfrxHeader"), QStringLiteral("TfrxMasterData"), QStringLiteral("TfrxFooter"),
    QStringLiteral("TfrxReportSummary"), QStringLiteral("TfrxPageFooter"), QStringLiteral("TfrxOverlay"),
    QStringLiteral("TfrxChild"),
    // printed as nothing, but their objects are checked like any others
    QStringLiteral("TfrxGroupHeader"), QStringLiteral("TfrxGroupFooter"), QStringLiteral("TfrxDetailData"),
    QStringLiteral("TfrxSubdetailData"), QStringLiteral("TfrxColumnHeader"), QStringLiteral("TfrxColumnFooter")};

struct Range {
    double low;
    double high;
};

// The numbers the engine reads, with the sizes that still make sense. A
// template beyond them is broken, not big.
const QHash<QString, Range>& objectRanges()
{
    static const QHash<QString, Range> ranges{
        {QStringLiteral("Left"), {-100000, 100000}},
        {QStringLiteral("Top"), {-100000, 100000}},
        {QStringLiteral("Width"), {-100000, 100000}},
        {QStringLiteral("Height"), {-100000, 100000}},
        {QStringLiteral("Font.Height"), {-2000, 2000}},
        {QStringLiteral("Font.Size"), {0, 1500}},
        {QStringLiteral("Frame.Width"), {0, 1000}},
        {QStringLiteral("Rotation"), {-36000, 36000}},
        {QStringLiteral("RowCount"), {0, 100000}},
        {QStringLiteral("Zoom"), {0, 100}},
    };
    return ranges;
}

const QHash<QString, Range>& pageRanges()
{
    static const QHash<QString, Range> ranges{
        {QStringLiteral("PaperWidth"), {1, 10000}},
        {QStringLiteral("PaperHeight"), {1, 10000}},
        {QStringLiteral("LeftMargin"), {0, 1000}},
        {QStringLiteral("RightMargin"), {0, 1000}},
        {QStringLiteral("TopMargin"), {0, 1000}},
        {QStringLiteral("BottomMargin"), {0, 1000}},
    };
    return ranges;
}

bool parseNumber(const QString& text, double* value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString describe(const Node& node)
{
    const QString name = node.name();
    return name.isEmpty() ? node.tag : QStringLiteral("%1（%2）").arg(name, node.tag);
}

QString checkNumbers(const Node& node, const QHash<QString, Range>& ranges)
{
    for (const auto& a : node.attributes) {
        const auto range = ranges.constFind(a.first);
        if (range == ranges.constEnd())
            continue;
        double v = 0;
        if (!parseNumber(a.second, &v))
            return QStringLiteral("%1 的 %2 不是数字：%3").arg(describe(node), a.first, a.second.left(40));
        if (v < range->low || v > range->high)
            return QStringLiteral("%1 的 %2 超出范围：%3").arg(describe(node), a.first, a.second.left(40));
    }
    return {};
}

enum class FontKind { Serif, Sans, Mono };

FontKind fontKind(const QString& family)
{
    const QString f = family.toLower();
    static const QStringList mono{"courier", "mono", "consolas", "fixedsys", "terminal", "lucida console"};
    for (const QString& m : mono)
        if (f.contains(m))
            return FontKind::Mono;
    static const QStringList serif{
        "宋", "仿宋", "楷", "隶", "song", "fangsong", "kai", "ming", "times", "serif", "georgia", "garamond", "roman"};
    for (const QString& s : serif)
        if (f.contains(s) && !f.contains(QLatin1String("sans")))
            return FontKind::Serif;
    return FontKind::Sans;
}

const QSet<QString>& installedFamilies()
{
    static const QSet<QString> families = [] {
        QSet<QString> set;
        for (const QString& f : QFontDatabase::families())
            set.insert(f.toLower());
        return set;
    }();
    return families;
}

QString cjkFamily(FontKind kind)
{
    static const QStringList serif{"Noto Serif CJK SC", "Noto Sans CJK SC", "Noto Sans Mono CJK SC"};
    static const QStringList sans{"Noto Sans CJK SC", "Noto Serif CJK SC", "Noto Sans Mono CJK SC"};
    static const QStringList mono{"Noto Sans Mono CJK SC", "Noto Sans CJK SC", "Noto Serif CJK SC"};
    const QStringList& wanted = kind == FontKind::Serif ? serif : kind == FontKind::Mono ? mono : sans;
    for (const QString& f : wanted)
        if (installedFamilies().contains(f.toLower()))
            return f;
    return wanted.first(); // fontconfig finds the nearest
}

Qt::PenStyle penStyle(const QString& s, bool* isDouble)
{
    *isDouble = s == QLatin1String("fsDouble");
    if (s == QLatin1String("fsDash"))
        return Qt::DashLine;
    if (s == QLatin1String("fsDot"))
        return Qt::DotLine;
    if (s == QLatin1String("fsDashDot"))
        return Qt::DashDotLine;
    if (s == QLatin1String("fsDashDotDot"))
        return Qt::DashDotDotLine;
    return Qt::SolidLine;
}

int intAttr(const Node& node, const QString& name, int fallback)
{
    const double v = numberAttr(node, name, fallback);
    return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : fallback;
}

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

QImage loadImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

Kind kindOf(const QString& tag)
{
    if (tag == QLatin1String("TfrxReportPage"))
        return Kind::Page;
    if (BandTags.contains(tag))
        return Kind::Band;
    if (tag == QLatin1String("TfrxMemoView") || tag == QLatin1String("TfrxSysMemoView"))
        return Kind::Memo;
    if (tag == QLatin1String("TfrxLineView"))
        return Kind::Line;
    if (tag == QLatin1String("TfrxShapeView"))
        return Kind::Shape;
    if (tag == QLatin1String("TfrxPictureView"))
        return Kind::Picture;
    if (tag == QLatin1String("TfrxBarCodeView") || tag == QLatin1String("TfrxBarcode2DView"))
        return Kind::BarCode;
    return Kind::Other;
}

double numberAttr(const Node& node, const QString& name, double fallback)
{
    double v = 0;
    return parseNumber(node.attribute(name), &v) ? v : fallback;
}

bool boolAttr(const Node& node, const QString& name, bool fallback)
{
    const QString v = node.attribute(name).trimmed();
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

QColor colorAttr(const Node& node, const QString& name, const QColor& fallback)
{
    if (!node.has(name))
        return fallback;
    bool ok = false;
    const qlonglong v = node.attribute(name).trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFFFFLL)
        return fallback; // system colours (negative) and names: the usual colour
    if (v == 0x1FFFFFFF)
        return {};
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QFont reportFont(const QString& family, double pixelSize, int styleBits)
{
    const FontKind kind = fontKind(family);
    QStringList families;
    if (!family.isEmpty() && installedFamilies().contains(family.toLower()))
        families << family;
    families << cjkFamily(kind);
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(kind == FontKind::Serif ? QFont::Serif
            : kind == FontKind::Mono          ? QFont::Monospace
                                              : QFont::SansSerif);
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setBold(styleBits & 1);
    font.setItalic(styleBits & 2);
    font.setUnderline(styleBits & 4);
    font.setStrikeOut(styleBits & 8);
    // The same text metrics on screen, paper and PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QImage decodePictureData(const QString& hex, QString* error, QString* unsupported)
{
    QString digits;
    digits.reserve(hex.size());
    for (QChar c : hex) {
        if (c.isSpace())
            continue;
        if (!isHex(c)) {
            *error = QStringLiteral("图片数据不是十六进制文本");
            return {};
        }
        digits.append(c);
    }
    if (digits.isEmpty())
        return {};
    if (digits.size() % 2 != 0) {
        *error = QStringLiteral("图片数据不完整（十六进制位数为奇数）");
        return {};
    }
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    const int nameLength = static_cast<unsigned char>(bytes.at(0));
    if (nameLength == 0 || 1 + nameLength > bytes.size()) {
        *error = QStringLiteral("图片数据不完整（缺少图片类型）");
        return {};
    }
    const QString className = QString::fromLatin1(bytes.mid(1, nameLength));
    static const QSet<QString> known{QStringLiteral("TPngObject"), QStringLiteral("TPngImage"),
        QStringLiteral("TJPEGImage"), QStringLiteral("TBitmap")};
    if (!known.contains(className)) {
        if (unsupported)
            *unsupported = className;
        return {};
    }
    const QByteArray image = bytes.mid(1 + nameLength);
    QImage result = loadImage(image);
    // Some writers put the length of the image in four bytes before it.
    if (result.isNull() && image.size() > 4)
        result = loadImage(image.mid(4));
    if (result.isNull())
        *error = QStringLiteral("图片数据损坏（%1）").arg(className);
    return result;
}

std::shared_ptr<const ObjectStyle> parseStyle(const Node& o, QString* error, QStringList* warnings)
{
    auto s = std::make_shared<ObjectStyle>();
    s->kind = kindOf(o.tag);
    s->tag = o.tag;
    s->name = o.name();
    s->visible = boolAttr(o, QStringLiteral("Visible"), true);

    double px = 13;
    if (o.has(QStringLiteral("Font.Height")))
        px = std::abs(numberAttr(o, QStringLiteral("Font.Height"), -13));
    else if (o.has(QStringLiteral("Font.Size")))
        px = numberAttr(o, QStringLiteral("Font.Size"), 10) * 96.0 / 72.0;
    s->font = reportFont(o.attribute(QStringLiteral("Font.Name"), QStringLiteral("Arial")), px,
        intAttr(o, QStringLiteral("Font.Style"), 0));
    s->fontColor = colorAttr(o, QStringLiteral("Font.Color"), Qt::black);
    if (!s->fontColor.isValid())
        s->fontColor = Qt::black;
    s->fill = colorAttr(o, QStringLiteral("Color"), QColor());
    s->rotation = intAttr(o, QStringLiteral("Rotation"), 0) % 360;

    s->frameTyp = intAttr(o, QStringLiteral("Frame.Typ"), 0);
    s->frameWidth = numberAttr(o, QStringLiteral("Frame.Width"), 1);
    s->frameColor = colorAttr(o, QStringLiteral("Frame.Color"), Qt::black);
    s->frameStyle = penStyle(o.attribute(QStringLiteral("Frame.Style")), &s->frameDouble);

    switch (s->kind) {
    case Kind::Memo: {
        s->text = o.has(QStringLiteral("Text")) ? o.attribute(QStringLiteral("Text"))
                                                : o.attribute(QStringLiteral("Memo.Text"));
        const QString h = o.attribute(QStringLiteral("HAlign"));
        const QString v = o.attribute(QStringLiteral("VAlign"));
        Qt::Alignment align = h == QLatin1String("haCenter") ? Qt::AlignHCenter
            : h == QLatin1String("haRight")                  ? Qt::AlignRight
            : h == QLatin1String("haBlock")                  ? Qt::AlignJustify
                                                             : Qt::AlignLeft;
        align |= v == QLatin1String("vaCenter") ? Qt::AlignVCenter
            : v == QLatin1String("vaBottom")    ? Qt::AlignBottom
                                                : Qt::AlignTop;
        s->align = align;
        s->wordWrap = boolAttr(o, QStringLiteral("WordWrap"), true);
        break;
    }
    case Kind::Shape:
        s->shape = o.attribute(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
        break;
    case Kind::Picture: {
        QString problem;
        QString unsupported;
        s->picture = decodePictureData(o.attribute(QStringLiteral("Picture.PropData")), &problem, &unsupported);
        if (!problem.isEmpty()) {
            *error = QStringLiteral("%1：%2").arg(describe(o), problem);
            return nullptr;
        }
        if (!unsupported.isEmpty() && warnings)
            warnings->append(QStringLiteral("%1：不支持的图片类型 %2，不会打印").arg(describe(o), unsupported));
        s->stretched = boolAttr(o, QStringLiteral("Stretched"), true);
        s->center = boolAttr(o, QStringLiteral("Center"), false);
        s->keepAspect = boolAttr(o, QStringLiteral("KeepAspectRatio"), true);
        break;
    }
    case Kind::BarCode: {
        const QString expression = o.attribute(QStringLiteral("Expression")).trimmed();
        s->textIsExpression = !expression.isEmpty();
        s->text = s->textIsExpression ? expression : o.attribute(QStringLiteral("Text"));
        s->barType = o.attribute(QStringLiteral("BarType"),
            o.tag == QLatin1String("TfrxBarcode2DView") ? QStringLiteral("bcCodeQR") : QStringLiteral("bcCode39"));
        s->showText = boolAttr(o, QStringLiteral("ShowText"), true);
        break;
    }
    default:
        break;
    }
    return s;
}

QString checkTemplate(const Template& tpl, QStringList* warnings)
{
    QString problem;
    std::function<void(const Node&)> walk = [&](const Node& node) {
        for (const Node& child : node.children) {
            if (!problem.isEmpty())
                return;
            const Kind kind = kindOf(child.tag);
            if (kind == Kind::Band) {
                problem = checkNumbers(child, objectRanges());
            } else if (kind != Kind::Other && kind != Kind::Page) {
                problem = checkNumbers(child, objectRanges());
                if (problem.isEmpty())
                    parseStyle(child, &problem, warnings);
            } else if (child.tag.endsWith(QLatin1String("View")) && warnings) {
                warnings->append(QStringLiteral("%1：此类对象不会打印").arg(describe(child)));
            }
            if (problem.isEmpty())
                walk(child);
        }
    };
    for (const Node* page : tpl.pages()) {
        problem = checkNumbers(*page, pageRanges());
        if (problem.isEmpty())
            walk(*page);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace report
