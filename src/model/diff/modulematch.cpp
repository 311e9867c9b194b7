/*
 * Pairs the named entries of two or three lists into rows, with nullptr on a side that has no
 * item. Lists whose names already agree position by position are paired by index; otherwise the
 * entries go through TDiff, and its lists are read back in step, a null entry being a gap. The
 * file name variants run the same matching with exact case, then merge incomplete rows whose names
 * are equal once A to Z is lowered. Items travel as void pointers and are not dereferenced here.
 */
#include "model/diff/modulematch.h"

#include "model/diff/diffengine.h"
#include "model/diff/difftext.h"

#include <QHash>

#include <array>

namespace diffcore {

TDiffItemList entryList(const std::vector<NamedEntry> &entries)
{
    TDiffItemList list;
    for (const NamedEntry &entry : entries)
        list.Add(entry.name, entry.item);
    return list;
}

// Same names in the same order (ignoring the case of A to Z unless exactCase).
bool sameNames(const std::vector<NamedEntry> &a, const std::vector<NamedEntry> &b, bool exactCase)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (exactCase ? a[i].name != b[i].name : !sameIgnoringAsciiCase(a[i].name, b[i].name))
            return false;
    return true;
}

// The order matters to joinFoldedLeftovers, which takes a row's name from the first side that
// holds an item: old, then new, then base. Two-way rows simply have nullptr as base.
std::array<void *MatchedRow::*, 3> rowSides()
{
    return {&MatchedRow::oldItem, &MatchedRow::newItem, &MatchedRow::baseItem};
}

// Whether no side holds an item in both rows.
bool disjoint(const MatchedRow &a, const MatchedRow &b)
{
    for (void *MatchedRow::*side : rowSides())
        if (a.*side && b.*side)
            return false;
    return true;
}

// A two-way row counts as complete without a base item; asking for one would turn every two-way
// row into a leftover.
bool complete(const MatchedRow &row, bool threeWay)
{
    return row.oldItem && row.newItem && (!threeWay || row.baseItem);
}

// Joins the rows an exact matching left incomplete whose names are equal ignoring the
// case of A to Z: a later row goes into the first earlier one it fits beside.
std::vector<MatchedRow> joinFoldedLeftovers(std::vector<MatchedRow> rows, const std::vector<NamedEntry> &entries,
                                            bool threeWay)
{
    // Rows carry only item pointers, so names are looked up by pointer. The entries must cover the
    // items of all sides, as an item missing here would read as an empty name.
    QHash<const void *, QString> names;
    for (const NamedEntry &entry : entries)
        names.insert(entry.item, entry.name);
    const auto nameOf = [&](const MatchedRow &row) {
        for (void *MatchedRow::*side : rowSides())
            if (row.*side)
                return names.value(row.*side);
        return QString();
    };
    // Whether the names of a row's items differ, as they do in letter case alone
    // where the alignment took a pair for a moved item: such a row is no move.
    const auto mixedNames = [&](const MatchedRow &row) {
        const QString first = nameOf(row);
        for (void *MatchedRow::*side : rowSides())
            if (row.*side && names.value(row.*side) != first)
                return true;
        return false;
    };
    QHash<QString, std::vector<size_t>> open;
    std::vector<bool> joined(rows.size(), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Done before the check for complete rows, so that those lose their move flags too.
        if (mixedNames(rows[i]))
            rows[i].changePos = rows[i].changePos2 = false;
        if (complete(rows[i], threeWay))
            continue;
        std::vector<size_t> &candidates = open[lowerAsciiLetters(nameOf(rows[i]))];
        bool placed = false;
        // With Foo.sql only on the old side in row 0 and foo.sql only on the new side in row 1,
        // both use the key foo.sql: row 0 finds no candidate and becomes one, row 1 is disjoint
        // from it, so its item is copied into row 0 and row 1 is marked joined. A row filled up
        // this way stays a candidate, but disjoint turns down any later row holding an item.
        for (size_t earlier : candidates) {
            if (!disjoint(rows[earlier], rows[i]))
                continue;
            for (void *MatchedRow::*side : rowSides())
                if (rows[i].*side)
                    rows[earlier].*side = rows[i].*side;
            rows[earlier].changePos = rows[earlier].changePos2 = false;
            joined[i] = placed = true;
            break;
        }
        if (!placed)
            candidates.push_back(i);
    }
    // Joined rows are dropped only now, since open holds indexes into rows that erasing would
    // shift.
    std::vector<MatchedRow> result;
    result.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        if (!joined[i])
            result.push_back(rows[i]);
    return result;
}

void *itemObject(const TDiffItem *entry)
{
    return entry ? entry->ItemObject : nullptr;
}

std::vector<MatchedRow> matchNamedEntries(const std::vector<NamedEntry> &first,
                                          const std::vector<NamedEntry> &second, bool exactCase)
{
    std::vector<MatchedRow> rows;
    if (sameNames(first, second, exactCase)) {
        for (size_t i = 0; i < first.size(); ++i)
            rows.push_back(MatchedRow{first[i].item, second[i].item, nullptr, false, false});
        return rows;
    }
    TDiffItemList list1 = entryList(first);
    TDiffItemList list2 = entryList(second);
    TDiff().CompareItems(list1, list2, !exactCase, true, -1);
    for (int r = 0; r < list1.Count(); ++r) {
        const TDiffItem *e1 = list1[r];
        const TDiffItem *e2 = list2[r];
        if (!e1 && !e2)
            continue;
        MatchedRow row{itemObject(e1), itemObject(e2), nullptr, false, false};
        // A flag on either entry marks the pair as moved; an item without a partner is not a move.
        if (e1 && e2)
            row.changePos = e1->ChangePos || e2->ChangePos;
        rows.push_back(row);
    }
    return rows;
}

std::vector<MatchedRow> matchNamedEntries3Way(const std::vector<NamedEntry> &oldEntries,
                                              const std::vector<NamedEntry> &newEntries,
                                              const std::vector<NamedEntry> &baseEntries, bool exactCase)
{
    std::vector<MatchedRow> rows;
    // Both sides equal the base name by name, so old and new agree as well and one index serves
    // all three.
    if (sameNames(oldEntries, baseEntries, exactCase) && sameNames(newEntries, baseEntries, exactCase)) {
        for (size_t i = 0; i < baseEntries.size(); ++i)
            rows.push_back(MatchedRow{oldEntries[i].item, newEntries[i].item, baseEntries[i].item,
                                      false, false});
        return rows;
    }
    TDiffItemList oldList = entryList(oldEntries);
    TDiffItemList newList = entryList(newEntries);
    TDiffItemList baseList = entryList(baseEntries);
    TDiff().CompareItems(oldList, baseList, newList, !exactCase, true, -1);
    for (int r = 0; r < baseList.Count(); ++r) {
        const TDiffItem *o = oldList[r];
        const TDiffItem *n = newList[r];
        const TDiffItem *b = baseList[r];
        if (!o && !n && !b)
            continue;
        MatchedRow row{itemObject(o), itemObject(n), itemObject(b), false, false};
        // Each side's move is judged against the base alone: a row with old and new items but no
        // base item keeps both flags false.
        if (o && b)
            row.changePos = o->ChangePos || b->ChangePos;
        if (n && b)
            row.changePos2 = n->ChangePos || b->ChangePos;
        rows.push_back(row);
    }
    return rows;
}

std::vector<MatchedRow> matchFileNames(const std::vector<NamedEntry> &first, const std::vector<NamedEntry> &second)
{
    std::vector<NamedEntry> all = first;
    all.insert(all.end(), second.begin(), second.end());
    return joinFoldedLeftovers(matchNamedEntries(first, second, true), all, false);
}

std::vector<MatchedRow> matchFileNames3Way(const std::vector<NamedEntry> &oldEntries,
                                           const std::vector<NamedEntry> &newEntries,
                                           const std::vector<NamedEntry> &baseEntries)
{
    // All three sides are needed, as a leftover row may hold an item of any of them.
    std::vector<NamedEntry> all = oldEntries;
    all.insert(all.end(), newEntries.begin(), newEntries.end());
    all.insert(all.end(), baseEntries.begin(), baseEntries.end());
    return joinFoldedLeftovers(matchNamedEntries3Way(oldEntries, newEntries, baseEntries, true), all, true);
}

} // namespace diffcore
