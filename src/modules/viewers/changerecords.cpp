/*
 * Keeps the change records of one editor sorted by FromLine and computes the geometry of the
 * strips drawn beside it. The line lookups rest on upperBound, a binary search that is right only
 * while AddChange keeps that order. The diffstrips functions hold no state and turn line numbers,
 * counted from 1, into pixel positions.
 */
#include "modules/viewers/changerecords.h"

#include <QLine>

#include <algorithm>

TChangeRecObject *TChangeRecList::AddChange(int fromline, int toline, TChangeRecObject *otherside,
                                            const QObject *memootherside, TChangeKind changetype)
{
    auto record = std::make_unique<TChangeRecObject>();
    record->FromLine = fromline;
    record->ToLine = toline;
    record->OtherSide = otherside;
    record->MemoOtherSide = memootherside;
    record->ChangeType = changetype;
    // The list owns the record through its unique_ptr, so this pointer stays valid when later
    // insertions move the entries.
    TChangeRecObject *result = record.get();
    // Records come in line order, so appending is the rule; an earlier one goes before
    // the first record that starts at or after it.
    if (m_records.empty() || m_records.back()->FromLine <= fromline) {
        m_records.push_back(std::move(record));
    } else {
        // Searching from fromline - 1 finds the first start at or after fromline. With starts 3, 8
        // and 12, a new 8 goes before the existing 8.
        const int at = LocateNextChange(fromline - 1);
        m_records.insert(at < 0 ? m_records.end() : m_records.begin() + at, std::move(record));
    }
    return result;
}

void TChangeRecList::EmptyChanges(const QObject *memo)
{
    // Erasing frees the records, so an OtherSide pointer to one of them must not be read
    // afterwards.
    std::erase_if(m_records, [memo](const auto &record) { return record->MemoOtherSide == memo; });
}

int TChangeRecList::upperBound(int line) const
{
    const auto it = std::upper_bound(m_records.begin(), m_records.end(), line,
                                     [](int l, const auto &record) { return l < record->FromLine; });
    return int(it - m_records.begin());
}

TChangeKind TChangeRecList::LineType(int line) const
{
    // The records starting at or before the line, nearest first; with two neighbour
    // editors the ranges of both pairs interleave.
    for (int i = upperBound(line) - 1; i >= 0; --i)
        if (m_records[std::size_t(i)]->ToLine >= line)
            return m_records[std::size_t(i)]->ChangeType;
    return ckNone;
}

int TChangeRecList::LocateNextChange(int line) const
{
    const int i = upperBound(line);
    return i < Count() ? i : -1;
}

// The last record starting strictly before the line, or -1. One starting on the line itself is
// skipped here and by LocateNextChange, so stepping always leaves the current change.
int TChangeRecList::LocatePrevChange(int line) const
{
    return upperBound(line - 1) - 1;
}

void TChangeRecList::LocateMemoChangeRange(int topLine, int linesInWindow, int &changestart, int &changeend) const
{
    if (m_records.empty()) {
        // An inclusive range with its end before its start, so a loop over it runs zero times.
        changestart = 0;
        changeend = -1;
        return;
    }
    // From the first record that starts in view, back over those that reach into it
    // (an insertion point just above the top shows at its top edge).
    changestart = upperBound(topLine - 1);
    while (changestart > 0 && m_records[std::size_t(changestart - 1)]->ToLine >= topLine - 1)
        --changestart;
    changeend = upperBound(topLine + linesInWindow) - 1;
}

int TChangeRecList::SyncedTopLine(int topLine, const QObject *linked) const
{
    int result = topLine;
    for (int i = LocatePrevChange(topLine); i >= 0; --i) {
        const TChangeRecObject *record = m_records[std::size_t(i)].get();
        if (record->MemoOtherSide == linked && (record->ChangeType == ckAdd || record->ChangeType == ckDelete))
            result += record->RangeOtherSide() - record->Range();
    }
    return std::max(result, 1);
}

namespace diffstrips {

int lineAt(int topLine, int y, int lineHeight)
{
    return topLine + (lineHeight > 0 ? std::max(y, 0) / lineHeight : 0);
}

QRect overviewWindow(int topLine, int linesInWindow, int lineCount, int w, int h)
{
    if (lineCount <= 0)
        return {};
    const int y1 = int(double(topLine - 1) / lineCount * h);
    const int y2 = int(h * std::min(1.0, double(topLine + linesInWindow - 1) / lineCount)) - 1;
    return QRect(QPoint(2, y1), QPoint(w - 4, y2));
}

QRect overviewChange(int fromLine, int toLine, int lineCount, int w, int h)
{
    if (lineCount <= 0)
        return {};
    const int y1 = int(double(h) * (fromLine - 1) / lineCount);
    int y2 = int(double(h) * toLine / lineCount);
    if (y2 <= y1)
        y2 = y1 + 1;
    return QRect(QPoint(1, y1), QPoint(w - 3, y2));
}

Span changeSpan(int fromLine, int toLine, int topLine, int lineHeight)
{
    return {(fromLine - topLine) * lineHeight, lineHeight * (toLine - topLine + 1) - 1};
}

QLine connectorLine(const TChangeRecObject &change, int topLine, int lineHeight, int otherTopLine,
                    int otherLineHeight)
{
    Span span = changeSpan(change.FromLine, change.ToLine, topLine, lineHeight);
    if (span.y2 < span.y1)
        span.y2 = span.y1;
    const TChangeRecObject *other = change.OtherSide;
    // Without a partner record the change's own lines are used on the other side too.
    const int from = other ? other->FromLine : change.FromLine;
    const int to = other ? other->ToLine : change.ToLine;
    const int z1 = otherLineHeight * (from - otherTopLine);
    const int z2 = std::max(z1, otherLineHeight * (to - otherTopLine + 1));
    // Joins the middles of both ranges. A span of 32 to 79 leaves at 55; an insertion point at 160
    // on the other side is met at 160.
    return QLine(4, (span.y1 + span.y2) / 2, 30, (z1 + z2) / 2);
}

} // namespace diffstrips
