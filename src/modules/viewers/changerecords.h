#pragma once

#include "model/diff/diffitems.h"

#include <QLine>
#include <QRect>
#include <QRgb>
#include <QtGlobal>

#include <memory>
#include <vector>

class QObject;

// One change of a difference editor against one neighbour editor. Both editors hold a
// record of the change, each naming the other's through OtherSide.
struct TChangeRecObject
{
    int FromLine = 0;  // first line in this editor, 1-based
    int ToLine = -1;   // last line, inclusive; FromLine - 1 for an insertion point after ToLine
    TChangeRecObject *OtherSide = nullptr;
    const QObject *MemoOtherSide = nullptr;  // the editor that holds OtherSide
    TChangeKind ChangeType = ckNone;         // ckNone after a quick merge

    int Range() const { return ToLine - FromLine + 1; }
    int RangeOtherSide() const { return OtherSide ? OtherSide->Range() : 0; }
};

// The change records of one editor, owned and sorted by FromLine.
class TChangeRecList
{
public:
    // Creates a record, keeps the list sorted and returns it.
    TChangeRecObject *AddChange(int fromline, int toline, TChangeRecObject *otherside,
                                const QObject *memootherside, TChangeKind changetype);
    // Frees every record against the given editor.
    void EmptyChanges(const QObject *memo);
    void Clear() { m_records.clear(); }

    // The kind of the change covering the line, ckNone when there is none.
    TChangeKind LineType(int line) const;
    // Index of the first record starting after line, or -1.
    int LocateNextChange(int line) const;
    // Index of the last record starting before line, or -1.
    int LocatePrevChange(int line) const;
    // The index range of the records that can show in lines topLine to
    // topLine + linesInWindow; changeend < changestart when there are none.
    void LocateMemoChangeRange(int topLine, int linesInWindow, int &changestart, int &changeend) const;

    // The top line the linked editor needs to show what this editor shows from topLine:
    // every insertion or deletion against it that starts above topLine shifts it by the
    // difference of the two sides' line counts; modifications do not shift.
    int SyncedTopLine(int topLine, const QObject *linked) const;

    int Count() const { return int(m_records.size()); }
    TChangeRecObject *Items(int index) const { return m_records.at(std::size_t(index)).get(); }

private:
    // Index of the first record with FromLine > line (Count() when none).
    int upperBound(int line) const;

    std::vector<std::unique_ptr<TChangeRecObject>> m_records;
};

// Pixel geometry of the strips beside the difference editors.
namespace diffstrips {

// The dotted lines of frames and connectors.
inline constexpr QRgb C_FRAME_GREY = 0xFF808080;

// The line under a point y pixels below the top of an editor's text area.
int lineAt(int topLine, int y, int lineHeight);

// The overview strip (height h, width w) of an editor with lineCount lines: the visible
// window and a change's marker, at least one pixel high.
QRect overviewWindow(int topLine, int linesInWindow, int lineCount, int w, int h);
QRect overviewChange(int fromLine, int toLine, int lineCount, int w, int h);

// The vertical span of a change in an editor's client area: y2 < y1 for an insertion point.
struct Span { int y1; int y2; };
Span changeSpan(int fromLine, int toLine, int topLine, int lineHeight);

// The connector line from the middle of a change in the left editor (x 4) to the middle
// of its other side in the right editor (x 30).
QLine connectorLine(const TChangeRecObject &change, int topLine, int lineHeight, int otherTopLine,
                    int otherLineHeight);

} // namespace diffstrips
