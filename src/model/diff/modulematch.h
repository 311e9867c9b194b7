#pragma once

#include <QList>
#include <QString>

#include <concepts>
#include <vector>

// A module-tree item that can be paired by name: a module object answers its unique name,
// every other item (node, property, directory, file) its display name.
template <class Item>
concept TModuleMatchItem = requires(const Item &item) {
    { item.MatchName() } -> std::convertible_to<QString>;
};

// One row of a matching: the items of the sides that were paired (nullptr on a side
// without one). ChangePos: the old item (2-way) or the old side relative to the base
// (3-way) stands at another position; ChangePos2: the same for the new side (3-way).
template <class Item>
struct TOracleModuleComparerMatch
{
    Item *ObjectOld = nullptr;
    Item *ObjectNew = nullptr;
    Item *ObjectBase = nullptr;
    bool ChangePos = false;
    bool ChangePos2 = false;
};

namespace diffcore {

struct NamedEntry
{
    QString name;
    void *item = nullptr;
};

struct MatchedRow
{
    void *oldItem = nullptr;
    void *newItem = nullptr;
    void *baseItem = nullptr;
    bool changePos = false;
    bool changePos2 = false;
};

// Names compare ignoring the case of A to Z unless exactCase is set.
std::vector<MatchedRow> matchNamedEntries(const std::vector<NamedEntry> &first,
                                          const std::vector<NamedEntry> &second, bool exactCase = false);
std::vector<MatchedRow> matchNamedEntries3Way(const std::vector<NamedEntry> &oldEntries,
                                              const std::vector<NamedEntry> &newEntries,
                                              const std::vector<NamedEntry> &baseEntries, bool exactCase = false);
// File-system names: exact names are paired first; of the items left on a side of
// their own, those whose names are equal ignoring the case of A to Z are paired next.
std::vector<MatchedRow> matchFileNames(const std::vector<NamedEntry> &first, const std::vector<NamedEntry> &second);
std::vector<MatchedRow> matchFileNames3Way(const std::vector<NamedEntry> &oldEntries,
                                           const std::vector<NamedEntry> &newEntries,
                                           const std::vector<NamedEntry> &baseEntries);

template <class Item>
std::vector<NamedEntry> namedEntries(const QList<Item *> &items)
{
    std::vector<NamedEntry> entries;
    entries.reserve(size_t(items.size()));
    for (Item *item : items)
        entries.push_back(NamedEntry{item->MatchName(), static_cast<void *>(item)});
    return entries;
}

template <class Item>
std::vector<TOracleModuleComparerMatch<Item>> toMatches(const std::vector<MatchedRow> &rows)
{
    std::vector<TOracleModuleComparerMatch<Item>> result;
    result.reserve(rows.size());
    for (const MatchedRow &row : rows)
        result.push_back(TOracleModuleComparerMatch<Item>{
            static_cast<Item *>(row.oldItem), static_cast<Item *>(row.newItem),
            static_cast<Item *>(row.baseItem), row.changePos, row.changePos2});
    return result;
}

} // namespace diffcore

// Pairs the items of two lists by name, ignoring the case of A to Z and keeping the order
// of the lists. Items whose names differ are never paired: a renamed item gives a row with
// the old item only, then one with the new item only. An item that stands in both lists at
// different places gives one row with ChangePos set.
template <TModuleMatchItem Item>
std::vector<TOracleModuleComparerMatch<Item>> MatchModuleObjects(const QList<Item *> &first,
                                                                 const QList<Item *> &second)
{
    return diffcore::toMatches<Item>(diffcore::matchNamedEntries(diffcore::namedEntries(first),
                                                                 diffcore::namedEntries(second)));
}

// The same for three lists: the old and the new side against their common base.
template <TModuleMatchItem Item>
std::vector<TOracleModuleComparerMatch<Item>> MatchModuleObjects3Way(const QList<Item *> &oldList,
                                                                     const QList<Item *> &newList,
                                                                     const QList<Item *> &baseList)
{
    return diffcore::toMatches<Item>(diffcore::matchNamedEntries3Way(
        diffcore::namedEntries(oldList), diffcore::namedEntries(newList),
        diffcore::namedEntries(baseList)));
}

// Pairs files or folders of two lists by name as the file system tells them apart: the
// same name in both first, then a name only its letter case tells from one left over on
// the other side (such a row shows both names).
template <TModuleMatchItem Item>
std::vector<TOracleModuleComparerMatch<Item>> MatchFileNames(const QList<Item *> &first, const QList<Item *> &second)
{
    return diffcore::toMatches<Item>(
        diffcore::matchFileNames(diffcore::namedEntries(first), diffcore::namedEntries(second)));
}

// The same for three lists: the old and the new side against their common base.
template <TModuleMatchItem Item>
std::vector<TOracleModuleComparerMatch<Item>> MatchFileNames3Way(const QList<Item *> &oldList,
                                                                 const QList<Item *> &newList,
                                                                 const QList<Item *> &baseList)
{
    return diffcore::toMatches<Item>(diffcore::matchFileNames3Way(
        diffcore::namedEntries(oldList), diffcore::namedEntries(newList), diffcore::namedEntries(baseList)));
}
