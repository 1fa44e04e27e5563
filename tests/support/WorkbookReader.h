#pragma once

// Reading an exported workbook back with nothing but unzip and an XML
// reader: the tests of the list export and of the windows that export.

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// One cell of a worksheet read back: its text (shared strings resolved),
// whether it is a number, whether its font is bold.
struct Cell {
    QString text;
    bool number = false;
    bool bold = false;
};

struct Workbook {
    QMap<QString, Cell> cells; // by reference, "A1"
    QList<double> widths; // column widths in characters, first column first
};

inline QByteArray unzipEntry(const QString& file, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    if (!unzip.waitForFinished() || unzip.exitCode() != 0)
        return QByteArray();
    return unzip.readAllStandardOutput();
}

// Reads the first worksheet of a workbook with nothing but unzip and an XML reader.
inline Workbook readWorkbook(const QString& file)
{
    QStringList shared;
    QXmlStreamReader strings(unzipEntry(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared << QString();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            shared.last() += strings.readElementText();
    }

    QList<bool> boldFonts;
    QList<bool> boldStyles;
    QXmlStreamReader styles(unzipEntry(file, QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement() && styles.name() == QLatin1String("font"))
            boldFonts << false;
        else if (styles.isStartElement() && styles.name() == QLatin1String("b") && !boldFonts.isEmpty())
            boldFonts.last() = true;
        else if (styles.name() == QLatin1String("cellXfs"))
            inCellXfs = styles.isStartElement();
        else if (inCellXfs && styles.isStartElement() && styles.name() == QLatin1String("xf"))
            boldStyles << boldFonts.value(styles.attributes().value(QLatin1String("fontId")).toInt());
    }

    Workbook book;
    QXmlStreamReader sheet(unzipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == QLatin1String("col")) {
            const int min = sheet.attributes().value(QLatin1String("min")).toInt();
            const int max = sheet.attributes().value(QLatin1String("max")).toInt();
            for (int c = min; c <= max; ++c) {
                while (book.widths.size() < c)
                    book.widths << 0;
                book.widths[c - 1] = sheet.attributes().value(QLatin1String("width")).toDouble();
            }
        } else if (sheet.name() == QLatin1String("c")) {
            const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
            const QString type = sheet.attributes().value(QLatin1String("t")).toString();
            Cell cell;
            cell.bold = boldStyles.value(sheet.attributes().value(QLatin1String("s")).toInt());
            cell.number = type.isEmpty();
            while (sheet.readNextStartElement()) {
                if (sheet.name() == QLatin1String("v")) {
                    const QString v = sheet.readElementText();
                    cell.text = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
                } else if (sheet.name() == QLatin1String("is")) { // a string written inline
                    while (sheet.readNextStartElement()) {
                        if (sheet.name() == QLatin1String("t"))
                            cell.text += sheet.readElementText();
                        else
                            sheet.skipCurrentElement();
                    }
                } else {
                    sheet.skipCurrentElement();
                }
            }
            book.cells.insert(ref, cell);
        }
    }
    return book;
}

inline QString cellRef(int row, int column) { return QChar(u'A' + column) + QString::number(row + 1); }
