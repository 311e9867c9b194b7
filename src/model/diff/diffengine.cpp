#include "model/diff/diffengine.h"

#include "model/diff/difftext.h"
#include "model/diff/lineinterner.h"
#include "model/diff/shortestedit.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <deque>

namespace diffcore {

const char *const kFailInt = "oops - error in RecursiveDiffInt()";
const char *const kFailChr = "oops - error in RecursiveDiffChr()";
const char *const kSidesUnequal = "impossibleeeee!";

bool equalRun(const std::vector<int> &p, int from1, const std::vector<int> &q, int from2, int count)
{
    for (int i = 0; i < count; ++i)
        if (p[size_t(from1 + i)] != q[size_t(from2 + i)])
            return false;
    return true;
}

// Turns the per-line records of a line compare into runs of changes: places each delete in
// the second text and each add in the first, drops the matches, merges neighbouring records
// of one kind, joins blocks that only matched lines part, and slides blocks of repeated lines
// to their end. Only shifts between equally short scripts happen here; the number of changed
// lines stays that of the shortest edit script.
class LineRecordPasses
{
public:
    LineRecordPasses(std::vector<TChangeRec> &records, const std::vector<int> &a,
                     const std::vector<int> &b)
        : m_records(records), m_a(a), m_b(b), m_n1(int(a.size())), m_n2(int(b.size()))
    {
    }

    void run()
    {
        placeDeletes();
        dropMatchesAndPlaceAdds();
        mergeNeighbours();
        joinBlocks();
        slideBlocks();
    }

private:
    // A delete's Y becomes the line of the second text before which its lines stood.
    void placeDeletes()
    {
        int g = 0; // running position in the second text
        int s = 0; // end of the last change in the first text
        for (TChangeRec &r : m_records) {
            switch (r.Kind) {
            case ckAdd:
                g += r.Range;
                break;
            case ckModify:
                s = r.X + r.Range;
                g = r.Y + r.Range;
                break;
            case ckDelete:
                g += r.X - s;
                r.Y = g;
                s = r.X + r.Range;
                break;
            case ckNone:
                break;
            }
        }
    }

    // An add's X becomes the line of the first text before which its lines go in.
    void dropMatchesAndPlaceAdds()
    {
        std::vector<TChangeRec> kept;
        for (TChangeRec r : m_records) {
            if (r.Kind == ckNone)
                continue;
            if (r.Kind == ckAdd)
                ++r.X;
            else if (r.Kind == ckDelete)
                r.Y = std::min(r.Y, m_n2);
            kept.push_back(r);
        }
        m_records.swap(kept);
    }

    void mergeNeighbours()
    {
        std::vector<TChangeRec> merged;
        merged.reserve(m_records.size());
        for (const TChangeRec &r : m_records) {
            if (!merged.empty()) {
                TChangeRec &prev = merged.back();
                const bool deletes = r.Kind == ckDelete && prev.Kind == ckDelete
                                     && prev.X + prev.Range == r.X;
                const bool addsOrModifies = r.Kind == prev.Kind
                                            && (r.Kind == ckAdd || r.Kind == ckModify)
                                            && prev.Y + prev.Range == r.Y;
                if (deletes || addsOrModifies) {
                    prev.Range += r.Range;
                    continue;
                }
            }
            merged.push_back(r);
        }
        m_records.swap(merged);
    }

    // Two blocks of one kind with only matched lines between them: when those lines also
    // stand inside the first block, matching them there makes the blocks one, or moves as
    // much of the first block as possible into the second.
    void joinBlocks()
    {
        if (m_records.size() < 2)
            return;
        std::vector<char> removed(m_records.size(), 0);
        size_t next = m_records.size() - 1;
        for (size_t i = m_records.size() - 1; i-- > 0;) {
            if (joinPair(m_records[i], m_records[next]))
                removed[i] = 1;
            else
                next = i;
        }
        std::vector<TChangeRec> kept;
        kept.reserve(m_records.size());
        for (size_t i = 0; i < m_records.size(); ++i)
            if (!removed[i])
                kept.push_back(m_records[i]);
        m_records.swap(kept);
    }

    // Returns true when the first block was absorbed by the second.
    bool joinPair(TChangeRec &first, TChangeRec &second) const
    {
        if (first.Kind != second.Kind || (first.Kind != ckAdd && first.Kind != ckDelete))
            return false;
        const bool adds = first.Kind == ckAdd;
        // Adds: the gap lines are text 1 from first.X; the block is text 2 from first.Y.
        // Deletes: the same with the two texts exchanged.
        const int blockStart = adds ? first.Y : first.X;
        const int gapStart = adds ? first.X : first.Y;
        const int secondStart = adds ? second.Y : second.X;
        const int secondOther = adds ? second.X : second.Y;
        const std::vector<int> &gapText = adds ? m_a : m_b;
        const std::vector<int> &blockText = adds ? m_b : m_a;

        const int range = first.Range;
        const int gap = secondStart - (blockStart + range);
        if (secondOther - gapStart != gap || range <= gap)
            return false;
        int best = -1;
        for (int s = 0; s <= range - gap - 1; ++s) {
            if (equalRun(gapText, gapStart, blockText, blockStart + s, gap)) {
                best = s;
                if (s == 0)
                    break;
            }
        }
        if (best < 0)
            return false;
        const int shift = range - best;
        first.Range = best;
        (adds ? second.Y : second.X) -= shift;
        second.Range += shift;
        return best == 0;
    }

    // Moves an added or deleted block down while the matched line after it repeats its first
    // line, so that a block of repeated lines is reported at its end. A block never passes
    // the next record or the end of its text.
    void slideBlocks()
    {
        for (size_t i = m_records.size(); i-- > 0;) {
            TChangeRec &r = m_records[i];
            const int limit1 = i + 1 < m_records.size() ? m_records[i + 1].X : m_n1;
            const int limit2 = i + 1 < m_records.size() ? m_records[i + 1].Y : m_n2;
            if (r.Kind == ckAdd) {
                while (r.X < limit1 && r.Y + r.Range < limit2
                       && m_b[size_t(r.Y + r.Range)] == m_b[size_t(r.Y)]) {
                    ++r.X;
                    ++r.Y;
                }
            } else if (r.Kind == ckDelete) {
                while (r.X + r.Range < limit1 && r.Y < limit2
                       && m_a[size_t(r.X + r.Range)] == m_a[size_t(r.X)]) {
                    ++r.X;
                    ++r.Y;
                }
            }
        }
    }

    std::vector<TChangeRec> &m_records;
    const std::vector<int> &m_a;
    const std::vector<int> &m_b;
    const int m_n1;
    const int m_n2;
};

// Key under which the move detection looks for an item of the same text.
QString moveKey(const TDiffItem *item)
{
    return lowerAsciiLetters(item->Text);
}

void setChange(TDiffItem *item, TChangeKind kind)
{
    if (item)
        item->Change = kind;
}

} // namespace diffcore

class TDiff::ExecutingGuard
{
public:
    explicit ExecutingGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~ExecutingGuard() { m_flag = false; }
    ExecutingGuard(const ExecutingGuard &) = delete;
    ExecutingGuard &operator=(const ExecutingGuard &) = delete;

private:
    bool &m_flag;
};

void TDiff::Clear()
{
    m_changes.clear();
    m_stats = TDiffStats();
}

TChangeRec TDiff::GetChanges(int index) const
{
    if (index < 0 || index >= ChangeCount())
        throw DiffException(QStringLiteral("Change index %1 out of range (count %2)").arg(index).arg(ChangeCount()));
    return m_changes[size_t(index)];
}

void TDiff::execute(const std::vector<int> &a, const std::vector<int> &b, int idCount,
                    const char *failMessage)
{
    Clear();
    const diffcore::EditMarks marks =
        diffcore::shortestEdit(a, b, idCount, QString::fromLatin1(failMessage));
    const int n = int(a.size());
    const int m = int(b.size());
    m_changes.reserve(a.size() + size_t(std::count(marks.inserted.begin(), marks.inserted.end(), 1)));

    auto record = [this](TChangeKind kind, int x, int y, int e1, int e2) {
        m_changes.push_back(TChangeRec{kind, x, y, 1, e1, e2});
    };
    int i = 0;
    int j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && !marks.deleted[size_t(i)] && !marks.inserted[size_t(j)]) {
            record(ckNone, i, j, a[size_t(i)], b[size_t(j)]);
            ++m_stats.matches;
            ++i;
            ++j;
            continue;
        }
        // A gap between two matches: its deletes pair up with its adds as modifies, then
        // the surplus of the longer run follows. A delete's Y and an add's X name the last
        // element consumed on the other side.
        const int i0 = i;
        const int j0 = j;
        while (i < n && marks.deleted[size_t(i)])
            ++i;
        while (j < m && marks.inserted[size_t(j)])
            ++j;
        const int deletes = i - i0;
        const int adds = j - j0;
        if (deletes == 0 && adds == 0)
            throw DiffException(QStringLiteral("Inconsistent edit script at %1, %2").arg(i).arg(j));
        const int paired = std::min(deletes, adds);
        for (int t = 0; t < paired; ++t)
            record(ckModify, i0 + t, j0 + t, a[size_t(i0 + t)], b[size_t(j0 + t)]);
        for (int t = paired; t < deletes; ++t)
            record(ckDelete, i0 + t, j0 - 1, a[size_t(i0 + t)], 0);
        for (int t = paired; t < adds; ++t)
            record(ckAdd, i - 1, j0 + t, 0, b[size_t(j0 + t)]);
        m_stats.modifies += paired;
        m_stats.deletes += deletes - paired;
        m_stats.adds += adds - paired;
    }
}

void TDiff::compareLines(const std::vector<int> &a, const std::vector<int> &b, int idCount)
{
    execute(a, b, idCount, diffcore::kFailInt);
    diffcore::LineRecordPasses(m_changes, a, b).run();
}

bool TDiff::CompareChars(const QString &s1, const QString &s2, bool IgnoreCase)
{
    if (m_executing)
        return false;
    ExecutingGuard guard(m_executing);
    auto codes = [IgnoreCase](const QString &s) {
        std::vector<int> result;
        result.reserve(size_t(s.size()));
        for (QChar c : s)
            result.push_back(IgnoreCase ? diffcore::lowerAsciiChar(c.unicode()) : c.unicode());
        return result;
    };
    execute(codes(s1), codes(s2), 0x10000, diffcore::kFailChr);
    return true;
}

bool TDiff::CompareText(const QString &s1, const QString &s2, bool IgnoreCase)
{
    if (m_executing)
        return false;
    ExecutingGuard guard(m_executing);
    const QString text1 = IgnoreCase ? diffcore::lowerAsciiLetters(s1) : s1;
    const QString text2 = IgnoreCase ? diffcore::lowerAsciiLetters(s2) : s2;

    // One text's line list at a time, and none of them nor the interner while the edit
    // script is made: for long texts these lists take more memory than the ids compared.
    std::vector<int> ids1, ids2;
    int idCount = 0;
    {
        std::vector<QStringView> lines = diffcore::splitLines(text1);
        // Sized for the lines of one text: two versions of a text share most of them.
        diffcore::LineInterner interner(lines.size());
        interner.appendIds(lines, ids1);
        // Freed before the second list is made (clearing would keep its buffer).
        lines = std::vector<QStringView>();
        lines = diffcore::splitLines(text2);
        interner.appendIds(lines, ids2);
        idCount = interner.idCount();
    }
    compareLines(ids1, ids2, idCount);
    return true;
}

void TDiff::alignTwoWay(TDiffItemList &items1, TDiffItemList &items2, bool ignorecase,
                        bool convertModifies, std::vector<int> *origin2)
{
    const std::vector<TDiffItem *> &in1 = items1.m_entries;
    const std::vector<TDiffItem *> &in2 = items2.m_entries;

    // The interner keeps views, so the compared texts live until the ids are made.
    std::vector<QString> texts;
    texts.reserve(in1.size() + in2.size());
    diffcore::LineInterner interner(in1.size() + in2.size());
    auto ids = [&](const std::vector<TDiffItem *> &entries) {
        std::vector<int> result;
        result.reserve(entries.size());
        for (const TDiffItem *item : entries) {
            if (!item) {
                result.push_back(0);
                continue;
            }
            texts.push_back(ignorecase ? diffcore::lowerAsciiLetters(item->Text) : item->Text);
            result.push_back(interner.id(texts.back()));
        }
        return result;
    };
    const std::vector<int> ids1 = ids(in1);
    const std::vector<int> ids2 = ids(in2);
    compareLines(ids1, ids2, interner.idCount());

    // Rebuild both lists row by row from the records, which come in text order.
    std::vector<TDiffItem *> out1, out2;
    std::vector<int> from2;
    const size_t rows = in1.size() + in2.size();
    out1.reserve(rows);
    out2.reserve(rows);
    from2.reserve(rows);
    int i = 0;
    int j = 0;
    auto takeRow = [&](TDiffItem *e1, bool take2) {
        out1.push_back(e1);
        out2.push_back(take2 ? in2[size_t(j)] : nullptr);
        from2.push_back(take2 ? j++ : -1);
    };
    auto copyMatched = [&](int upto1, int upto2) {
        if (upto1 - i != upto2 - j || upto1 < i)
            throw DiffException(QStringLiteral("Inconsistent change records at %1, %2").arg(upto1).arg(upto2));
        while (i < upto1)
            takeRow(in1[size_t(i++)], true);
    };
    for (const TChangeRec &r : m_changes) {
        copyMatched(std::max(r.X, 0), r.Y);
        for (int t = 0; t < r.Range; ++t) {
            switch (r.Kind) {
            case ckAdd:
                diffcore::setChange(in2[size_t(j)], ckAdd);
                takeRow(nullptr, true);
                break;
            case ckDelete:
                diffcore::setChange(in1[size_t(i)], ckDelete);
                takeRow(in1[size_t(i++)], false);
                break;
            case ckModify:
                if (convertModifies) {
                    // The deleted row comes first, then the added one.
                    diffcore::setChange(in1[size_t(i)], ckDelete);
                    diffcore::setChange(in2[size_t(j)], ckAdd);
                    takeRow(in1[size_t(i++)], false);
                    takeRow(nullptr, true);
                } else {
                    diffcore::setChange(in1[size_t(i)], ckModify);
                    diffcore::setChange(in2[size_t(j)], ckModify);
                    takeRow(in1[size_t(i++)], true);
                }
                break;
            case ckNone:
                break;
            }
        }
    }
    copyMatched(int(in1.size()), int(in2.size()));

    if (convertModifies) {
        // Move detection: an added row takes the topmost unpaired first-list item of the
        // same text. Candidates are kept per text, in row order, so each lookup is direct.
        QHash<QString, std::deque<size_t>> unpaired;
        for (size_t r = 0; r < out1.size(); ++r)
            if (out1[r] && !out2[r])
                unpaired[diffcore::moveKey(out1[r])].push_back(r);
        for (size_t r = out1.size(); r-- > 0;) {
            if (out1[r] || !out2[r])
                continue;
            auto it = unpaired.find(diffcore::moveKey(out2[r]));
            if (it == unpaired.end() || it->empty())
                continue;
            const size_t source = it->front();
            it->pop_front();
            out1[r] = out1[source];
            out1[source] = nullptr;
            out1[r]->ChangePos = true;
            out1[r]->Change = ckNone;
            out2[r]->Change = ckNone;
        }
    }

    items1.m_entries.swap(out1);
    items2.m_entries.swap(out2);
    if (origin2)
        origin2->swap(from2);
}

bool TDiff::CompareItems(TDiffItemList &items1, TDiffItemList &items2, bool ignorecase,
                         bool ConvertModToInsDelPos, int AdjoiningLines)
{
    Q_UNUSED(AdjoiningLines);
    if (m_executing)
        return false;
    ExecutingGuard guard(m_executing);
    alignTwoWay(items1, items2, ignorecase, ConvertModToInsDelPos, nullptr);
    return true;
}

bool TDiff::CompareItems(TDiffItemList &items1, TDiffItemList &base1, TDiffItemList &items2,
                         bool ignorecase, bool ConvertModToInsDelPos, int AdjoiningLines)
{
    Q_UNUSED(AdjoiningLines);
    if (m_executing)
        return false;
    ExecutingGuard guard(m_executing);
    const bool convert = ConvertModToInsDelPos;

    // Each side against the base; the rows the second alignment adds to the base are added
    // to the first side too, so that the three lists stay row by row.
    alignTwoWay(items1, base1, ignorecase, convert, nullptr);
    std::vector<int> baseOrigin;
    TDiff second;
    second.alignTwoWay(items2, base1, ignorecase, convert, &baseOrigin);
    std::vector<TDiffItem *> &side1 = items1.m_entries;
    std::vector<TDiffItem *> &base = base1.m_entries;
    std::vector<TDiffItem *> &side2 = items2.m_entries;
    {
        std::vector<TDiffItem *> realigned;
        realigned.reserve(baseOrigin.size());
        for (int from : baseOrigin)
            realigned.push_back(from >= 0 ? side1[size_t(from)] : nullptr);
        side1.swap(realigned);
    }
    const size_t rows = base.size();

    // What a side has and the base lacks is added on that side; a base entry that one side
    // lacks is unchanged unless a side modified it.
    for (size_t r = 0; r < rows; ++r) {
        if (!base[r]) {
            diffcore::setChange(side1[r], ckAdd);
            diffcore::setChange(side2[r], ckAdd);
        } else if (base[r]->Change == ckAdd) {
            const bool modified = (side1[r] && side1[r]->Change == ckModify)
                                  || (side2[r] && side2[r]->Change == ckModify);
            base[r]->Change = modified ? ckModify : ckNone;
        }
    }

    // A first-side item that only the first side has joins the topmost row where the second
    // side has an item of the same text and the first side none; rows left empty go.
    {
        QHash<QString, std::deque<size_t>> openRows;
        if (convert)
            for (size_t r = 0; r < rows; ++r)
                if (side2[r] && !side1[r])
                    openRows[diffcore::moveKey(side2[r])].push_back(r);
        std::vector<char> drop(rows, 0);
        for (size_t r = rows; r-- > 0;) {
            if (base[r] || side2[r])
                continue;
            if (convert && side1[r]) {
                auto it = openRows.find(diffcore::moveKey(side1[r]));
                if (it != openRows.end() && !it->empty()) {
                    side1[it->front()] = side1[r];
                    side1[r] = nullptr;
                    it->pop_front();
                }
            }
            if (!side1[r])
                drop[r] = 1;
        }
        std::vector<TDiffItem *> k1, kb, k2;
        for (size_t r = 0; r < rows; ++r) {
            if (drop[r])
                continue;
            k1.push_back(side1[r]);
            kb.push_back(base[r]);
            k2.push_back(side2[r]);
        }
        side1.swap(k1);
        base.swap(kb);
        side2.swap(k2);
    }

    // Runs of rows that only the sides have: align what the two sides added there.
    {
        std::vector<TDiffItem *> k1, kb, k2;
        const size_t count = base.size();
        size_t r = 0;
        while (r < count) {
            if (base[r]) {
                k1.push_back(side1[r]);
                kb.push_back(base[r]);
                k2.push_back(side2[r]);
                ++r;
                continue;
            }
            TDiffItemList run1, run2;
            for (; r < count && !base[r]; ++r) {
                for (auto [entry, run] : {std::pair{side1[r], &run1}, std::pair{side2[r], &run2}}) {
                    if (entry) {
                        entry->Change = ckNone;
                        run->Append(entry);
                    }
                }
            }
            TDiff runEngine;
            runEngine.alignTwoWay(run1, run2, ignorecase, convert, nullptr);
            if (run1.Count() != run2.Count())
                throw DiffException(QString::fromLatin1(diffcore::kSidesUnequal));
            for (int row = 0; row < run1.Count(); ++row) {
                for (TDiffItem *entry : {run1.m_entries[size_t(row)], run2.m_entries[size_t(row)]})
                    if (entry && entry->Change == ckDelete)
                        entry->Change = ckAdd;
                k1.push_back(run1.m_entries[size_t(row)]);
                kb.push_back(nullptr);
                k2.push_back(run2.m_entries[size_t(row)]);
            }
        }
        side1.swap(k1);
        base.swap(kb);
        side2.swap(k2);
    }
    return true;
}
