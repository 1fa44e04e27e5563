#include "report/PdfTextMap.h"

#include <QFontDatabase>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <algorithm>

namespace report {

namespace {

// The PostScript name of a font (name 6 of its name table): the name the
// PDF writer gives the font it embeds.
QByteArray postScriptName(const QRawFont& font)
{
    const QByteArray table = font.fontTable("name");
    if (table.size() < 6)
        return {};
    const auto* d = reinterpret_cast<const uchar*>(table.constData());
    const int count = qFromBigEndian<quint16>(d + 2);
    const int strings = qFromBigEndian<quint16>(d + 4);
    for (int i = 0; i < count && 6 + (i + 1) * 12 <= table.size(); ++i) {
        const uchar* record = d + 6 + i * 12;
        const int platform = qFromBigEndian<quint16>(record);
        const int nameId = qFromBigEndian<quint16>(record + 6);
        const int length = qFromBigEndian<quint16>(record + 8);
        const int offset = strings + qFromBigEndian<quint16>(record + 10);
        if (nameId != 6 || offset + length > table.size())
            continue;
        const QByteArray bytes = table.mid(offset, length);
        if (platform == 1)
            return bytes;
        if (platform == 3 || platform == 0) {
            QString name;
            for (int k = 0; k + 1 < bytes.size(); k += 2)
                name += QChar(qFromBigEndian<quint16>(bytes.constData() + k));
            return name.toLatin1();
        }
    }
    return {};
}

// The characters of a text, each once, in the order they first appear.
QList<uint> codePoints(const QString& text)
{
    QList<uint> points;
    QSet<uint> seen;
    for (uint c : text.toUcs4())
        if (c >= 0x20 && !seen.contains(c)) {
            seen.insert(c);
            points.append(c);
        }
    return points;
}

// glyph → the first drawn character the font draws with it
QHash<quint32, uint> drawnGlyphs(const QRawFont& font, const QList<uint>& drawn)
{
    QHash<quint32, uint> glyphs;
    for (uint c : drawn) {
        const QList<quint32> g = font.glyphIndexesForString(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
        if (!g.isEmpty() && g.front() != 0 && !glyphs.contains(g.front()))
            glyphs.insert(g.front(), c);
    }
    return glyphs;
}

QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

// The entries of a ToUnicode map as the writer writes them (bfrange with one
// start value or an array of values, and bfchar): code → text.
QMap<int, QString> readToUnicode(const QByteArray& cmap)
{
    QMap<int, QString> map;
    const auto text = [](const QString& hex) {
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        QString s;
        for (int k = 0; k + 1 < bytes.size(); k += 2)
            s += QChar(qFromBigEndian<quint16>(bytes.constData() + k));
        return s;
    };
    const QString body = QString::fromLatin1(cmap);
    static const QRegularExpression range(
        QStringLiteral(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(<[0-9A-Fa-f]+>|\[[^\]]*\]))"));
    static const QRegularExpression single(QStringLiteral(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>)"));
    static const QRegularExpression value(QStringLiteral(R"(<([0-9A-Fa-f]+)>)"));
    for (const QString& section : {QStringLiteral("bfrange"), QStringLiteral("bfchar")}) {
        qsizetype at = 0;
        while ((at = body.indexOf(QStringLiteral("begin") + section, at)) >= 0) {
            const qsizetype end = body.indexOf(QStringLiteral("end") + section, at);
            if (end < 0)
                break;
            const QString part = body.mid(at, end - at);
            at = end;
            if (section == QLatin1String("bfchar")) {
                auto it = single.globalMatch(part);
                while (it.hasNext()) {
                    const auto m = it.next();
                    map.insert(m.captured(1).toInt(nullptr, 16), text(m.captured(2)));
                }
                continue;
            }
            auto it = range.globalMatch(part);
            while (it.hasNext()) {
                const auto m = it.next();
                const int first = m.captured(1).toInt(nullptr, 16), last = m.captured(2).toInt(nullptr, 16);
                if (m.captured(3).startsWith(QLatin1Char('['))) {
                    auto values = value.globalMatch(m.captured(3));
                    for (int code = first; code <= last && values.hasNext(); ++code)
                        map.insert(code, text(values.next().captured(1)));
                } else {
                    const QString start = text(m.captured(3).mid(1, m.captured(3).size() - 2));
                    for (int code = first; code <= last && !start.isEmpty(); ++code) {
                        QString s = start;
                        s.back() = QChar(s.back().unicode() + (code - first));
                        map.insert(code, s);
                    }
                }
            }
        }
    }
    return map;
}

QByteArray writeToUnicode(const QMap<int, QString>& map)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const QList<int> codes = map.keys();
    for (qsizetype i = 0; i < codes.size(); i += 100) { // at most 100 entries a block
        const qsizetype n = std::min<qsizetype>(100, codes.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k) {
            QByteArray code(2, '\0');
            qToBigEndian<quint16>(quint16(codes[k]), code.data());
            QByteArray utf16;
            for (QChar c : map[codes[k]]) {
                QByteArray unit(2, '\0');
                qToBigEndian<quint16>(c.unicode(), unit.data());
                utf16 += unit;
            }
            out += '<' + hexOf(code).toLatin1() + "> <" + hexOf(utf16).toLatin1() + ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

struct PdfObjects {
    QByteArray head; // before the first object
    QMap<int, QByteArray> objects; // number → "n 0 obj … endobj\n", in file order by number
    QList<int> order; // the objects in file order
    QByteArray trailer; // the trailer dictionary
    int size = 0;
};

// The objects of a file with one classic cross-reference table, as the
// writer writes them. False for anything else.
bool readObjects(const QByteArray& pdf, PdfObjects& out)
{
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return false;
    bool ok = false;
    const qsizetype xref = pdf.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= start || !pdf.mid(xref).startsWith("xref"))
        return false;
    const qsizetype trailerAt = pdf.indexOf("trailer", xref);
    if (trailerAt < 0)
        return false;
    const QList<QByteArray> lines = pdf.mid(xref, trailerAt - xref).split('\n');
    if (lines.size() < 2 || lines[1].trimmed().split(' ').value(0) != "0")
        return false;
    out.size = lines[1].trimmed().split(' ').value(1).toInt(&ok);
    if (!ok)
        return false;
    QList<std::pair<qsizetype, int>> offsets;
    for (int i = 1; i < out.size && 2 + i < lines.size(); ++i) {
        const QList<QByteArray> entry = lines[2 + i].trimmed().split(' ');
        if (entry.size() == 3 && entry[2] == "n")
            offsets.append({entry[0].toLongLong(), i});
    }
    if (offsets.isEmpty())
        return false;
    std::sort(offsets.begin(), offsets.end());
    out.head = pdf.left(offsets.front().first);
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        const qsizetype from = offsets[i].first;
        const qsizetype to = i + 1 < offsets.size() ? offsets[i + 1].first : xref;
        const QByteArray object = pdf.mid(from, to - from);
        if (!object.startsWith(QByteArray::number(offsets[i].second) + " 0 obj"))
            return false;
        out.objects.insert(offsets[i].second, object);
        out.order.append(offsets[i].second);
    }
    const qsizetype dictEnd = pdf.indexOf("startxref", trailerAt);
    out.trailer = pdf.mid(trailerAt, dictEnd - trailerAt);
    return true;
}

QByteArray writeObjects(const PdfObjects& in)
{
    QByteArray out = in.head;
    QMap<int, qsizetype> offsets;
    for (int number : in.order) {
        offsets.insert(number, out.size());
        out += in.objects[number];
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(in.size) + "\n0000000000 65535 f \n";
    for (int i = 1; i < in.size; ++i) {
        if (offsets.contains(i))
            out += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
        else
            out += "0000000000 65535 f \n";
    }
    out += in.trailer + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// The text of an uncompressed stream object; empty for any other.
QByteArray plainStream(const QByteArray& object)
{
    const qsizetype dictEnd = object.indexOf("stream");
    if (dictEnd < 0 || object.left(dictEnd).contains("/Filter"))
        return {};
    qsizetype from = dictEnd + 6;
    if (object.mid(from, 2) == "\r\n")
        from += 2;
    else if (object.mid(from, 1) == "\n")
        from += 1;
    const qsizetype to = object.lastIndexOf("endstream");
    return to > from ? object.mid(from, to - from) : QByteArray();
}

} // namespace

QByteArray withDrawnTextNames(const QByteArray& pdf, const QList<QFont>& fonts, const QString& drawnText)
{
    PdfObjects file;
    if (!readObjects(pdf, file))
        return pdf;

    // The fonts the text was drawn with, by the name the writer gives them:
    // each font's own face and the Chinese face it falls back to.
    QHash<QByteArray, QRawFont> byName;
    for (const QFont& font : fonts)
        for (auto system : {QFontDatabase::Any, QFontDatabase::SimplifiedChinese}) {
            const QRawFont raw = QRawFont::fromFont(font, system);
            const QByteArray name = raw.isValid() ? postScriptName(raw) : QByteArray();
            if (!name.isEmpty() && !byName.contains(name))
                byName.insert(name, raw);
        }
    const QList<uint> drawn = codePoints(drawnText);
    const QSet<uint> drawnSet(drawn.begin(), drawn.end());

    static const QRegularExpression type0(
        QStringLiteral(R"(/Subtype\s*/Type0\b.*?/BaseFont\s*/([^\s/<>\[\]()]+).*?/ToUnicode\s+(\d+)\s+0\s+R)"),
        QRegularExpression::DotMatchesEverythingOption);
    bool changed = false;
    for (int number : file.order) {
        const auto m = type0.match(QString::fromLatin1(file.objects[number].left(2000)));
        if (!m.hasMatch())
            continue;
        const QByteArray name = m.captured(1).toLatin1();
        const int mapObject = m.captured(2).toInt();
        if (!byName.contains(name) || !file.objects.contains(mapObject))
            continue;
        const QRawFont& font = byName[name];
        QMap<int, QString> map = readToUnicode(plainStream(file.objects[mapObject]));
        const QHash<quint32, uint> glyphs = drawnGlyphs(font, drawn);
        bool mapChanged = false;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QList<uint> named = it.value().toUcs4();
            if (named.size() != 1 || drawnSet.contains(named.front()))
                continue;
            const QList<quint32> glyph = font.glyphIndexesForString(it.value());
            if (glyph.size() != 1 || !glyphs.contains(glyph.front()))
                continue;
            const uint c = glyphs[glyph.front()];
            it.value() = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            mapChanged = true;
        }
        if (!mapChanged)
            continue;
        const QByteArray stream = writeToUnicode(map);
        file.objects[mapObject] = QByteArray::number(mapObject) + " 0 obj\n<< /Length "
            + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream\nendobj\n";
        changed = true;
    }
    return changed ? writeObjects(file) : pdf;
}

} // namespace report
