#pragma once

#include "report/ReportNode.h"

#include <QString>
#include <QStringList>

namespace report {

// An inherited template's root: <inherited ParentReport="base.fr3" …>. It
// holds only what differs from its parent: changed properties of the
// parent's objects, found by Name, and objects of its own.
bool isInheritedRoot(const Node& root);

// Where the parent of an inherited template is: the file its ParentReport
// names (a full path written on another machine counts by its last part), in
// the folder of the child. The file's letter case does not matter. Empty
// when the folder has no such file; *wanted is the path looked for.
QString parentTemplatePath(const QString& childPath, const QString& parentReport, QString* wanted);

// The parent's tree with the child applied over it: every element of the
// child with a Name changes the parent's object of that name (its
// properties, then its children the same way) or, when the parent has none,
// is added where the child puts it. The designer writes the parent's objects
// as <inherited Name="…"> (one the parent lacks is left out and named in
// *warnings) and its own objects by their class. Elements without a Name
// (data set lists, variables, styles and their items) match the parent's of
// the same tag and key (Name, InheritedName, DataSetName) in order. The
// result is a report root (TfrxReport) with the child's properties over the
// parent's, ParentReport left out.
Node mergeInherited(const Node& parent, const Node& child, QStringList* warnings = nullptr);

} // namespace report
