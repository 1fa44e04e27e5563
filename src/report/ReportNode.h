#pragma once

#include <QList>
#include <QString>
#include <utility>
#include <vector>

namespace report {

// One element of a template file, kept as it was read: its tag, its
// attributes in their order and its child elements. The engine reads the
// properties it knows from here and leaves everything else alone, so a
// template that carries more than we understand survives a load and a save.
struct Node {
    QString tag;
    QList<std::pair<QString, QString>> attributes;
    std::vector<Node> children;
    QString text; // character content; templates rarely have any

    bool has(const QString& name) const;
    QString attribute(const QString& name, const QString& fallback = {}) const;
    // Replaces the value, or appends the attribute when it is not there.
    void setAttribute(const QString& name, const QString& value);
    QString name() const { return attribute(QStringLiteral("Name")); }

    bool operator==(const Node& other) const = default;
};

} // namespace report
