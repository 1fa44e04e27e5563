#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A template file tried before it becomes a print style ("打印配置"'s
// import): loaded by the report engine and laid out with sample data. It
// needs the engine, so it lives with the printing and not with the print
// styles' store (store/PrintStyleStore).

// What a template file gives when it is tried before an import: whether the
// engine can load it (else message says where and what is wrong) and what
// it would lose or not print (warnings of the load and of a layout with
// sample data).
struct TemplateCheck {
    bool ok = false;
    QString message;
    QStringList warnings;
};
TemplateCheck CheckTemplateFile(const QString& path);

// What an import copies of a template file into the print folder: for an
// inherited template, the template with its parent merged in, which prints
// alone there; empty for any other file (copied as it is).
QByteArray TemplateForImport(const QString& path);
