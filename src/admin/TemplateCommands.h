#pragma once

#include <QStringList>
#include <QTextStream>

// kelvo-admin template check FILE…
//   loads each template, lays it out with the sample data of the designer's
//   preview and prints what loaded, its warnings and the page count.
// kelvo-admin template render FILE OUT.pdf
//   the same for one file, and writes its pages into OUT.pdf.
// Both need a GUI application object (fonts). Returns the exit code: 0 when
// every file can be used, 1 when one cannot (missing, unreadable, broken,
// no layout), 2 for wrong arguments.
int RunTemplateCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
