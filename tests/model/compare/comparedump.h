#pragma once

// Text dumps of compare trees for golden comparisons: one line per node with its path,
// both change sets and, for line nodes, the sides' values.

#include "model/compare/comparenodes.h"

#include <QStringList>

namespace comparetest {

inline QString changeNames(TOracleModuleComparerChanges changes)
{
    static const std::pair<TOracleModuleComparerChangeType, const char *> names[] = {
        {mcAdded, "Added"},           {mcDeleted, "Deleted"},
        {mcChanged, "Changed"},       {mcPositionChanged, "Moved"},
        {mcError, "Error"},           {mcChildAdded, "ChildAdded"},
        {mcChildDeleted, "ChildDeleted"}, {mcChildChanged, "ChildChanged"},
        {mcChildPositionChanged, "ChildMoved"}, {mcChildError, "ChildError"},
    };
    QStringList parts;
    for (const auto &[bit, name] : names)
        if (changes & bit)
            parts << QLatin1String(name);
    return parts.join(QLatin1Char(','));
}

inline void dumpInto(const TOracleModuleComparerBase *node, QStringList &out)
{
    QString line = node->GetPath(false, false, QStringLiteral("/")) + QStringLiteral(" [")
                   + changeNames(node->Changes()) + QStringLiteral("] [") + changeNames(node->Changes2())
                   + QLatin1Char(']');
    if (dynamic_cast<const TOracleModuleComparerLine *>(node))
        line += QStringLiteral(" old=\"%1\" new=\"%2\" base=\"%3\"")
                    .arg(node->ValueOld(), node->ValueNew(), node->ValueBase());
    out << line;
    for (const TOracleModuleComparerBase *child : node->GetAllChildObjects())
        dumpInto(child, out);
}

inline QStringList dump(const TOracleModuleComparerBase *node)
{
    QStringList out;
    if (node)
        dumpInto(node, out);
    return out;
}

// Only the nodes that carry a bit, and every line node: golden dumps stay readable.
inline QStringList dumpChanged(const TOracleModuleComparerBase *node)
{
    QStringList all = dump(node);
    all.removeIf([](const QString &line) {
        return line.endsWith(QStringLiteral(" [] []"));
    });
    return all;
}

} // namespace comparetest
