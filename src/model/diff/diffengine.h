#pragma once

#include "model/diff/diffexception.h"
#include "model/diff/diffitems.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// One change record. After a character compare there is one record per element, matched
// ones (ckNone) included; after a line or item compare only changes remain, each covering
// a run of lines:
//  - ckAdd inserts Range lines of the second text from Y before line X of the first;
//  - ckDelete removes Range lines of the first text from X, which stood before line Y of
//    the second;
//  - ckModify pairs Range lines of the first text from X with as many of the second from Y.
// int1 and int2 hold the element of each side (0 on a side without one): the character
// code for a character compare, the line's id within the compare for a line compare.
struct TChangeRec
{
    TChangeKind Kind = ckNone;
    qint32 X = -1;
    qint32 Y = -1;
    qint32 Range = 1;
    qint32 int1 = 0;
    qint32 int2 = 0;

    char16_t chr1() const { return char16_t(int1); }
    char16_t chr2() const { return char16_t(int2); }

    bool operator==(const TChangeRec &) const = default;
};

// Elements of each kind found by the last compare, counted one per element.
struct TDiffStats
{
    qint32 matches = 0;
    qint32 adds = 0;
    qint32 deletes = 0;
    qint32 modifies = 0;

    bool operator==(const TDiffStats &) const = default;
};

// Differences of two strings (by character), two texts (by line) and alignments of item
// lists by their texts. Each compare finds a shortest edit script; runs of deletes next to
// runs of adds are reported as modifies. Lines are compared by their full text.
// One engine serves one thread at a time; a compare started while another runs in the same
// engine returns false and changes nothing.
class TDiff
{
public:
    TDiff() = default;

    // Forgets the records and statistics of the last compare.
    void Clear();

    // Character compare: one record per character. IgnoreCase lowers A to Z only.
    bool CompareChars(const QString &s1, const QString &s2, bool IgnoreCase);

    // Line compare (CR LF, CR or LF end a line). IgnoreCase lowers A to Z only.
    bool CompareText(const QString &s1, const QString &s2, bool IgnoreCase);

    // Aligns two lists in place by their items' texts: afterwards both have the same count,
    // equal items share a row and the rows without a partner hold nullptr. Changed items get
    // ckAdd (second list), ckDelete (first list) or ckModify (both). With
    // ConvertModToInsDelPos a modified pair becomes a deleted row followed by an added row,
    // and an added item whose text the first list has in an unpaired row elsewhere takes that
    // item into its own row (ChangePos set, both ckNone). Empty entries match only each other.
    // An item's text may hold any characters, line breaks included. AdjoiningLines is
    // accepted for callers' options and has no effect.
    bool CompareItems(TDiffItemList &items1, TDiffItemList &items2, bool ignorecase,
                      bool ConvertModToInsDelPos, int AdjoiningLines);

    // Aligns the two sides items1 and items2 against their common base, all three in place
    // and row by row. A side entry missing from the base is ckAdd; lines that both sides added
    // at one place are aligned with each other. The records kept are those of items1 against
    // the base.
    bool CompareItems(TDiffItemList &items1, TDiffItemList &base1, TDiffItemList &items2,
                      bool ignorecase, bool ConvertModToInsDelPos, int AdjoiningLines);

    // A copy of one record; throws DiffException for an index out of range.
    TChangeRec GetChanges(int index) const;
    int ChangeCount() const { return int(m_changes.size()); }
    TDiffStats DiffStats() const { return m_stats; }

private:
    class ExecutingGuard;

    // One record per element of the two id sequences, in sequence order.
    void execute(const std::vector<int> &a, const std::vector<int> &b, int idCount,
                 const char *failMessage);
    // Line compare of two interned line sequences, records reduced to runs of changes.
    void compareLines(const std::vector<int> &a, const std::vector<int> &b, int idCount);
    // The 2-way alignment; origin2 receives for each new row of items2 the old index of its
    // entry, or -1 for a row the alignment inserted.
    void alignTwoWay(TDiffItemList &items1, TDiffItemList &items2, bool ignorecase,
                     bool convertModifies, std::vector<int> *origin2);

    std::vector<TChangeRec> m_changes;
    TDiffStats m_stats;
    bool m_executing = false;
};
