#include "report/ReportInherit.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

namespace report {

namespace {

const QString ParentReport = QStringLiteral("ParentReport");
// The designer writes an object the child takes over from its parent as
// <inherited Name="…">, with only the properties it changes, and an item of
// the parent's variables as <item InheritedName="…">.
const QString InheritedTag = QStringLiteral("inherited");
const QString InheritedName = QStringLiteral("InheritedName");

// An element by the indices of the children that lead to it from the root.
// Elements are only ever appended while merging, so a path stays valid
// where a pointer into a vector of children would not.
using Path = std::vector<size_t>;

Node& at(Node& root, const Path& path)
{
    Node* node = &root;
    for (size_t i : path)
        node = &node->children[i];
    return *node;
}

bool isObject(const Node& node)
{
    return (node.tag.startsWith(QLatin1String("Tfrx")) || node.tag == InheritedTag) && !node.name().isEmpty();
}

// The object of that name anywhere below node (objects are named uniquely
// in a report).
bool findObject(const Node& node, const QString& name, Path& path)
{
    for (size_t i = 0; i < node.children.size(); ++i) {
        const Node& child = node.children[i];
        path.push_back(i);
        if ((isObject(child) && child.name() == name) || findObject(child, name, path))
            return true;
        path.pop_back();
    }
    return false;
}

QString keyOf(const Node& node)
{
    for (const char* name : {"Name", "InheritedName", "DataSetName", "DataSet"})
        if (const QString v = node.attribute(QString::fromLatin1(name)); !v.isEmpty())
            return v;
    return {};
}

void mergeChildren(Node& root, const Path& into, const Node& source, QStringList* warnings)
{
    for (size_t s = 0; s < source.children.size(); ++s) {
        const Node& element = source.children[s];
        Path target;
        bool found = false;
        if (isObject(element)) {
            found = findObject(root, element.name(), target);
        } else {
            // the n-th element of this tag and key among the child's matches
            // the n-th among the parent's
            const QString key = keyOf(element);
            int ordinal = 0;
            for (size_t k = 0; k < s; ++k)
                if (source.children[k].tag == element.tag && keyOf(source.children[k]) == key)
                    ++ordinal;
            const Node& container = at(root, into);
            for (size_t i = 0; i < container.children.size() && !found; ++i)
                if (container.children[i].tag == element.tag && keyOf(container.children[i]) == key && ordinal-- == 0) {
                    target = into;
                    target.push_back(i);
                    found = true;
                }
        }
        if (found) {
            Node& node = at(root, target);
            for (const auto& a : element.attributes)
                if (a.first != InheritedName)
                    node.setAttribute(a.first, a.second);
            if (!element.text.isEmpty())
                node.text = element.text;
        } else if (element.tag == InheritedTag) {
            // an object of the parent's that the parent no longer has: its
            // class is not known, so nothing of it can print
            if (warnings)
                warnings->append(
                    QStringLiteral("继承的对象 %1 在父报表中没有，它和其中的内容不会打印").arg(element.name()));
            continue;
        } else {
            Node& container = at(root, into);
            Node added{element.tag, element.attributes, {}, element.text};
            // a variable of the parent's that the parent no longer has is
            // the child's own
            for (auto& a : added.attributes)
                if (a.first == InheritedName && !added.has(QStringLiteral("Name")))
                    a.first = QStringLiteral("Name");
            container.children.push_back(std::move(added));
            target = into;
            target.push_back(container.children.size() - 1);
        }
        mergeChildren(root, target, element, warnings);
    }
}

} // namespace

bool isInheritedRoot(const Node& root)
{
    return root.tag.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0;
}

QString parentTemplatePath(const QString& childPath, const QString& parentReport, QString* wanted)
{
    QString name = parentReport.trimmed();
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))) + 1);
    const QDir folder = QFileInfo(childPath).absoluteDir();
    if (wanted)
        *wanted = folder.filePath(name);
    if (name.isEmpty())
        return {};
    if (QFileInfo(folder.filePath(name)).isFile())
        return folder.filePath(name);
    // written on Windows, where the case of a file name does not count
    for (const QString& entry : folder.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

Node mergeInherited(const Node& parent, const Node& child, QStringList* warnings)
{
    Node merged = parent;
    for (const auto& a : child.attributes)
        if (a.first != ParentReport)
            merged.setAttribute(a.first, a.second);
    mergeChildren(merged, {}, child, warnings);
    return merged;
}

} // namespace report
