#include "report/ReportTemplate.h"

#include "report/ReportStyle.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

// Deeper nesting than any real template has; the limit keeps the recursive
// walks over the tree clear of the stack's end.
constexpr int MaxDepth = 64;
// Larger than any real template with pictures; a bigger file is no template.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

const QString RootTag = QStringLiteral("TfrxReport");

Node* findIn(Node& node, const QString& name)
{
    for (Node& child : node.children) {
        if (child.attribute(QStringLiteral("Name")) == name)
            return &child;
        if (Node* found = findIn(child, name))
            return found;
    }
    return nullptr;
}

void writeNode(QXmlStreamWriter& w, const Node& node)
{
    w.writeStartElement(node.tag);
    for (const auto& a : node.attributes)
        w.writeAttribute(a.first, a.second);
    if (!node.text.isEmpty())
        w.writeCharacters(node.text);
    for (const Node& child : node.children)
        writeNode(w, child);
    w.writeEndElement();
}

QString failure(const QString& fileName, const QString& detail)
{
    return QStringLiteral("报表文件无法读取：%1\n%2").arg(fileName, detail);
}

} // namespace

void Template::clear()
{
    root = Node{};
    warnings.clear();
}

std::vector<Node*> Template::pages()
{
    std::vector<Node*> result;
    for (Node& child : root.children)
        if (child.tag == QLatin1String("TfrxReportPage"))
            result.push_back(&child);
    return result;
}

std::vector<const Node*> Template::pages() const
{
    std::vector<const Node*> result;
    for (const Node& child : root.children)
        if (child.tag == QLatin1String("TfrxReportPage"))
            result.push_back(&child);
    return result;
}

Node* Template::findObject(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (Node* page : pages()) {
        if (page->name() == name)
            return page;
        if (Node* found = findIn(*page, name))
            return found;
    }
    return nullptr;
}

LoadResult readTemplate(const QByteArray& data, Template& out, const QString& fileName)
{
    out.clear();
    LoadResult result;
    QXmlStreamReader xml(data);
    Node root;
    std::vector<Node*> open; // the elements being read, innermost last
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (open.size() >= static_cast<size_t>(MaxDepth)) {
                xml.raiseError(QStringLiteral("元素嵌套过深"));
                break;
            }
            Node* node = nullptr;
            if (open.empty()) {
                if (xml.name() != RootTag) {
                    xml.raiseError(
                        QStringLiteral("不是报表文件：根元素是 %1，应为 %2").arg(xml.name().toString(), RootTag));
                    break;
                }
                node = &root;
            } else {
                open.back()->children.emplace_back();
                node = &open.back()->children.back();
            }
            node->tag = xml.name().toString();
            for (const QXmlStreamAttribute& a : xml.attributes())
                node->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            open.push_back(node);
        } else if (token == QXmlStreamReader::EndElement) {
            open.pop_back();
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace() && !open.empty()) {
            open.back()->text += xml.text();
        }
    }
    if (xml.hasError()) {
        result.ok = false;
        result.message = failure(fileName,
            QStringLiteral("第 %1 行第 %2 列：%3")
                .arg(xml.lineNumber())
                .arg(xml.columnNumber())
                .arg(xml.errorString()));
        return result;
    }
    if (root.tag.isEmpty()) {
        result.ok = false;
        result.message = failure(fileName, QStringLiteral("文件中没有报表。"));
        return result;
    }
    out.root = std::move(root);
    const QString problem = checkTemplate(out, &out.warnings);
    if (!problem.isEmpty()) {
        out.clear();
        result.ok = false;
        result.message = failure(fileName, problem);
    }
    return result;
}

LoadResult loadTemplateFile(const QString& path, Template& out)
{
    out.clear();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        LoadResult missing;
        missing.existed = false;
        return missing;
    }
    if (info.size() > MaxFileSize) {
        LoadResult tooBig;
        tooBig.ok = false;
        tooBig.message = failure(path, QStringLiteral("文件过大（%1 字节）。").arg(info.size()));
        return tooBig;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LoadResult unreadable;
        unreadable.ok = false;
        unreadable.message = failure(path, file.errorString());
        return unreadable;
    }
    return readTemplate(file.readAll(), out, path);
}

QByteArray writeTemplate(const Template& tpl)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The declaration as the files in use carry it.
    buffer.write("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>");
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    if (!tpl.isEmpty())
        writeNode(w, tpl.root);
    w.writeEndDocument();
    return data;
}

bool saveTemplateFile(const QString& path, const Template& tpl, QString* error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(writeTemplate(tpl)) >= 0 && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("报表文件无法保存：%1\n%2").arg(path, file.errorString());
    return false;
}

} // namespace report
