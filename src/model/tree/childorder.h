#pragma once

#include <QList>
#include <QtGlobal>

#include <cstddef>
#include <unordered_map>
#include <vector>

class TOracleModuleBase;

// The direct children of tree items in the order of
// TOracleModuleBase::GetAllChildObjectsSorted, for a walk that sorts the
// children of many items, as a report of every object does. An object's
// properties sort by their names, which their numbers give: the objects of a
// module mostly share their runs of property numbers, so the order of each run
// is worked out once and then looked up.
class TOracleChildOrder
{
public:
    // The item's direct children, sorted; each child's sort adjustment is reset
    // as GetAllChildObjectsSorted resets it.
    QList<TOracleModuleBase *> sorted(const TOracleModuleBase *item);

private:
    struct RunHash
    {
        std::size_t operator()(const std::vector<qint32> &run) const;
    };
    // The module type and the property numbers of a run, in their natural
    // order, to the run's positions in sorted order.
    std::unordered_map<std::vector<qint32>, std::vector<qint32>, RunHash> m_propertyOrders;
    std::vector<qint32> m_run;
};
