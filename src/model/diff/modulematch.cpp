#include "model/diff/modulematch.h"

#include "model/diff/diffengine.h"
#include "model/diff/difftext.h"

namespace diffcore {

TDiffItemList entryList(const std::vector<NamedEntry> &entries)
{
    TDiffItemList list;
    for (const NamedEntry &entry : entries)
        list.Add(entry.name, entry.item);
    return list;
}

// Same names in the same order, ignoring the case of A to Z.
bool sameNames(const std::vector<NamedEntry> &a, const std::vector<NamedEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameIgnoringAsciiCase(a[i].name, b[i].name))
            return false;
    return true;
}

void *itemObject(const TDiffItem *entry)
{
    return entry ? entry->ItemObject : nullptr;
}

std::vector<MatchedRow> matchNamedEntries(const std::vector<NamedEntry> &first,
                                          const std::vector<NamedEntry> &second)
{
    std::vector<MatchedRow> rows;
    if (sameNames(first, second)) {
        for (size_t i = 0; i < first.size(); ++i)
            rows.push_back(MatchedRow{first[i].item, second[i].item, nullptr, false, false});
        return rows;
    }
    TDiffItemList list1 = entryList(first);
    TDiffItemList list2 = entryList(second);
    TDiff().CompareItems(list1, list2, true, true, -1);
    for (int r = 0; r < list1.Count(); ++r) {
        const TDiffItem *e1 = list1[r];
        const TDiffItem *e2 = list2[r];
        if (!e1 && !e2)
            continue;
        MatchedRow row{itemObject(e1), itemObject(e2), nullptr, false, false};
        if (e1 && e2)
            row.changePos = e1->ChangePos || e2->ChangePos;
        rows.push_back(row);
    }
    return rows;
}

std::vector<MatchedRow> matchNamedEntries3Way(const std::vector<NamedEntry> &oldEntries,
                                              const std::vector<NamedEntry> &newEntries,
                                              const std::vector<NamedEntry> &baseEntries)
{
    std::vector<MatchedRow> rows;
    if (sameNames(oldEntries, baseEntries) && sameNames(newEntries, baseEntries)) {
        for (size_t i = 0; i < baseEntries.size(); ++i)
            rows.push_back(MatchedRow{oldEntries[i].item, newEntries[i].item, baseEntries[i].item,
                                      false, false});
        return rows;
    }
    TDiffItemList oldList = entryList(oldEntries);
    TDiffItemList newList = entryList(newEntries);
    TDiffItemList baseList = entryList(baseEntries);
    TDiff().CompareItems(oldList, baseList, newList, true, true, -1);
    for (int r = 0; r < baseList.Count(); ++r) {
        const TDiffItem *o = oldList[r];
        const TDiffItem *n = newList[r];
        const TDiffItem *b = baseList[r];
        if (!o && !n && !b)
            continue;
        MatchedRow row{itemObject(o), itemObject(n), itemObject(b), false, false};
        if (o && b)
            row.changePos = o->ChangePos || b->ChangePos;
        if (n && b)
            row.changePos2 = n->ChangePos || b->ChangePos;
        rows.push_back(row);
    }
    return rows;
}

} // namespace diffcore
