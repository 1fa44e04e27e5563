#pragma once

#include "report/ReportNode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

// A loaded template: the element tree of the file with the report
// (TfrxReport) at its root. Scripts and everything else the engine does not
// use stay in the tree as text and are written back unchanged; nothing in a
// template is ever run.
struct Template {
    Node root; // empty tag: an empty report (nothing loaded)
    QStringList warnings; // what the engine cannot show; never stops a print

    bool isEmpty() const { return root.tag.isEmpty(); }
    void clear();

    std::vector<Node*> pages();
    std::vector<const Node*> pages() const;
    // The object or band of that Name anywhere on the pages; null if none.
    Node* findObject(const QString& name);
};

struct LoadResult {
    bool ok = true;
    bool existed = true;
    QString message; // for the user; names the file
};

// Reads a template from the bytes of a file. On failure the template is left
// empty and the message says what is wrong and where.
LoadResult readTemplate(const QByteArray& data, Template& out, const QString& fileName);

// Clears the template, then loads the file if it exists. A missing file is no
// error (existed = false, the report stays empty).
LoadResult loadTemplateFile(const QString& path, Template& out);

// The file text of a template (UTF-8 XML).
QByteArray writeTemplate(const Template& tpl);
// Writes the file as a whole or not at all; false with a message on failure.
bool saveTemplateFile(const QString& path, const Template& tpl, QString* error = nullptr);

} // namespace report
