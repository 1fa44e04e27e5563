/*
 * Looks up and changes a node's attributes by an exact, case-sensitive search of the list from its
 * front, so of two attributes with equal names the first is the one read and replaced.
 */
#include "report/ReportNode.h"

namespace report {

bool Node::has(const QString& name) const
{
    for (const auto& a : attributes)
        if (a.first == name)
            return true;
    return false;
}

QString Node::attribute(const QString& name, const QString& fallback) const
{
    for (const auto& a : attributes)
        if (a.first == name)
            return a.second;
    return fallback;
}

void Node::setAttribute(const QString& name, const QString& value)
{
    for (auto& a : attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes.append({name, value});
}

} // namespace report
