/*
 * Keeps each compared text together with its changes: coloured lines, frames, merge buttons, and
 * scrolling in step with the neighbours. An edit raises the editor's edit count and wakes the
 * pair, which reads both texts; the result goes to ApplyComparison, which rebuilds the linked
 * records in both editors and stores the counts they belong to. Painting and mouse handling look
 * records up by index in the same list, so a click acts on the button that was drawn. QuickMerge
 * runs while the stored counts still match, so its own edit makes the records stale until the next
 * comparison.
 */
#include "modules/viewers/diffeditor.h"

#include "core/system/quelvarexception.h"
#include "shared_resources/tcolor.h"
#include "shell/settings/qvarsettings.h"

#include <QBrush>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRegularExpression>

#include <Qsci/qsciscintilla.h>

namespace {

// Background markers of the changed lines.
constexpr int C_MARK_INSERT = 21;
// The marker numbers must differ from each other and from other markers in the editor, because
// updateLineColours clears and sets lines by number.
constexpr int C_MARK_DELETE = 22;
constexpr int C_MARK_CHANGE = 23;
// Width of the clickable area at the right edge. paintEvent places the button with its own
// offsets, so a new value here needs matching ones there.
constexpr int C_BUTTON_STRIP = 15;

// A 16 x 16 chevron pointing towards the neighbour editor; pressed ones are darker.
QPixmap chevron(bool pointsRight, bool pressed)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before drawing. Being transparent, it
    // lets the colour block that paintEvent draws first show through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pressed ? QColor(0x20, 0x20, 0x20) : QColor(0x50, 0x50, 0x50), 2));
    const int offset = pressed ? 1 : 0;
    // Two arrows side by side. Pointing right and not pressed, x = 4 gives (3,4), (6,8), (3,12); a
    // pressed one moves one pixel right and down.
    for (const int x : {4, 9}) {
        QPolygon arrow;
        if (pointsRight)
            arrow << QPoint(x + offset - 1, 4 + offset) << QPoint(x + offset + 2, 8 + offset)
                  << QPoint(x + offset - 1, 12 + offset);
        else
            arrow << QPoint(x + offset + 2, 4 + offset) << QPoint(x + offset - 1, 8 + offset)
                  << QPoint(x + offset + 2, 12 + offset);
        painter.drawPolyline(arrow);
    }
    return pixmap;
}

QString lineText(const QsciScintilla &editor, int line)
{
    // QsciScintilla returns a line with its line break. Without it, the text's size is also the
    // column where the line ends, which QuickMerge uses for its selections.
    QString text = editor.text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// The line break the editor's text already uses, else that of its mode.
QString lineBreak(const QsciScintilla &editor)
{
    const QString text = editor.text();
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (at >= 0) {
        if (text[at] == QLatin1Char('\n'))
            return QStringLiteral("\n");
        // The first break found decides for the whole text, even if later ones differ. A carriage
        // return belongs to "\r\n" when a line feed follows; the bounds test covers one that is
        // the last character.
        return at + 1 < text.size() && text[at + 1] == QLatin1Char('\n') ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    switch (editor.eolMode()) {
    case QsciScintilla::EolUnix: return QStringLiteral("\n");
    case QsciScintilla::EolMac: return QStringLiteral("\r");
    case QsciScintilla::EolWindows: break;
    }
    return QStringLiteral("\r\n");
}

} // namespace

TMyMemo::TMyMemo(QWidget *parent, TDiffMemoPosition memopos) : TZEMUSynEdit(parent), m_memoPosition(memopos)
{
    try {
        const TQvarSettings &settings = QvarSettings();
        m_colorInsert = TColorToQColor(settings.DevCompareInsertColor());
        m_colorDelete = TColorToQColor(settings.DevCompareDeleteColor());
        m_colorChange = TColorToQColor(settings.DevCompareChangeColor());
    } catch (const QuelvarException &) {
        // No settings loaded (a viewer made on its own): the stored defaults.
        const TQvarSettings defaults;
        m_colorInsert = TColorToQColor(defaults.DevCompareInsertColor());
        m_colorDelete = TColorToQColor(defaults.DevCompareDeleteColor());
        m_colorChange = TColorToQColor(defaults.DevCompareChangeColor());
    }
    // The outer right editor keeps the scroll bars; the others scroll with it.
    const bool right = memopos == dmRight;
    if (!right) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The buttons copy the change towards the neighbour: the right editor's to the left.
    m_bmpNormal = chevron(!right, false);
    m_bmpPressed = chevron(!right, true);
    // Background markers colour a line behind its text. The colours are read once, here, so a
    // later change of the settings does not reach an editor that already exists.
    markerDefine(QsciScintilla::Background, C_MARK_INSERT);
    markerDefine(QsciScintilla::Background, C_MARK_DELETE);
    markerDefine(QsciScintilla::Background, C_MARK_CHANGE);
    setMarkerBackgroundColor(m_colorInsert, C_MARK_INSERT);
    setMarkerBackgroundColor(m_colorDelete, C_MARK_DELETE);
    setMarkerBackgroundColor(m_colorChange, C_MARK_CHANGE);
    setCaretLineVisible(false);
    // Qt calls slots in the order they were connected. This connection is made before a
    // TDiffEditorPair can connect to the same signal, so the count is already raised when the pair
    // wakes its comparison.
    connect(this, &QsciScintilla::textChanged, this, [this] { ++m_editCount; });
}

void TMyMemo::setQuickMergeVisible(bool value)
{
    if (m_quickMergeVisible == value)
        return;
    m_quickMergeVisible = value;
    viewport()->update();
}

QColor TMyMemo::kindColor(TChangeKind kind) const
{
    switch (kind) {
    case ckAdd: return m_colorInsert;
    case ckDelete: return m_colorDelete;
    case ckModify: return m_colorChange;
    case ckNone: break;
    }
    return {};
}

bool TMyMemo::ChangesCurrent(const TMyMemo *other) const
{
    // Both directions must match, since an edit on either side shifts lines. A neighbour without a
    // stored count yields the largest quint64, which no real count reaches, so the records do not
    // pass as current before the first comparison.
    return other && m_changesEditCount.value(other, ~quint64(0)) == m_editCount
           && other->m_changesEditCount.value(this, ~quint64(0)) == other->m_editCount;
}

void TMyMemo::ApplyComparison(TMyMemo &first, TMyMemo &second, const std::vector<TChangeRec> &changes)
{
    // Records of a pair point at each other with raw pointers, so both lists drop them together.
    // Records against a third editor stay, which matters for the centre editor.
    first.m_changes.EmptyChanges(&second);
    second.m_changes.EmptyChanges(&first);
    for (const TChangeRec &change : changes) {
        int from1 = change.X + 1;
        int to1 = change.X + change.Range;
        int from2 = change.Y + 1;
        int to2 = change.Y + change.Range;
        if (change.Kind == ckAdd)
            to1 = change.X;
        else if (change.Kind == ckDelete)
            to2 = change.Y;
        else if (change.Kind != ckModify)
            continue;
        TChangeRecObject *a = first.m_changes.AddChange(from1, to1, nullptr, &second, change.Kind);
        TChangeRecObject *b = second.m_changes.AddChange(from2, to2, a, &first, change.Kind);
        // The first record is made before its partner exists, so its link is filled in afterwards.
        // The link survives later sorting because the lists hold records by pointer.
        a->OtherSide = b;
    }
    // Stored under the neighbour's address in each editor, for ChangesCurrent to compare with the
    // live counts.
    first.m_changesEditCount.insert(&second, first.m_editCount);
    second.m_changesEditCount.insert(&first, second.m_editCount);
    // A held button may now name another record: it pops up.
    for (TMyMemo *memo : {&first, &second}) {
        memo->m_btnIndex = -1;
        memo->m_paintDown = false;
        memo->updateLineColours();
        memo->viewport()->update();
        emit memo->changesUpdated();
    }
}

void TMyMemo::updateLineColours()
{
    // Clearing by number leaves the editor's other markers alone. Old marks have to go first, as
    // Scintilla moves markers along with their lines when the text is edited.
    for (const int marker : {C_MARK_INSERT, C_MARK_DELETE, C_MARK_CHANGE})
        markerDeleteAll(marker);
    for (int i = 0; i < m_changes.Count(); ++i) {
        const TChangeRecObject *record = m_changes.Items(i);
        const int marker = record->ChangeType == ckAdd      ? C_MARK_INSERT
                           : record->ChangeType == ckDelete ? C_MARK_DELETE
                           : record->ChangeType == ckModify ? C_MARK_CHANGE
                                                            : -1;
        if (marker < 0)
            continue;
        // An insertion point has ToLine below FromLine, so the loop does not run and nothing is
        // coloured. Marker lines count from 0, hence line - 1.
        for (int line = record->FromLine; line <= record->ToLine; ++line)
            // The kind by the same rule as LineType, so overlapping pairs agree.
            if (LineType(line) == record->ChangeType)
                markerAdd(line - 1, marker);
    }
}

bool TMyMemo::QuickMerge(int index)
{
    if (index < 0 || index >= m_changes.Count())
        return false;
    TChangeRecObject *change = m_changes.Items(index);
    TChangeRecObject *other = change->OtherSide;
    // The record names its neighbour as a const QObject. The cast back gives null for anything but
    // a TMyMemo, and the next test then refuses the merge.
    auto *target = const_cast<TMyMemo *>(qobject_cast<const TMyMemo *>(change->MemoOtherSide));
    if (!other || !target || change->ChangeType == ckNone || !ChangesCurrent(target))
        return false;

    // The copied lines take the target's line break, so a merge between texts with different
    // breaks does not mix them.
    const QString eol = lineBreak(*target);
    QString text;
    for (int line = change->FromLine; line <= change->ToLine; ++line)
        text += lineText(*this, line - 1) + eol;
    // text ends each line with a break, body lacks the last one. One blank line gives a text of
    // just a break and an empty body, so text.isEmpty() means no lines at all, not blank ones.
    const QString body = text.left(text.size() - (text.isEmpty() ? 0 : eol.size()));

    // Both records are marked merged before the edit, so whatever reacts to the target's
    // textChanged already finds them without a kind. They keep their line ranges, which the steps
    // below still use.
    change->ChangeType = ckNone;
    other->ChangeType = ckNone;
    updateLineColours();
    target->updateLineColours();
    viewport()->update();

    if (change->RangeOtherSide() > 0) {
        if (target->lines() < other->FromLine + 1)
            target->append(eol);
        const int last = other->ToLine - 1;
        if (text.isEmpty()) {
            // Nothing on this side: the other side's lines go, line breaks included, so
            // no empty line is left where they stood.
            if (last + 1 < target->lines())
                target->setSelection(other->FromLine - 1, 0, last + 1, 0);
            else if (other->FromLine > 1)
                target->setSelection(other->FromLine - 2, lineText(*target, other->FromLine - 2).size(), last,
                                     lineText(*target, last).size());
            else
                target->setSelection(0, 0, last, lineText(*target, last).size());
            target->removeSelectedText();
        } else {
            // The selection stops before the last line's break, which therefore stays in the
            // target; that is why body goes in and not text.
            target->setSelection(other->FromLine - 1, 0, last, lineText(*target, last).size());
            target->replaceSelectedText(body);
        }
    } else if (target->lines() < other->FromLine) {
        // The insertion point lies past the last line, for example FromLine 4 in a text of 3
        // lines. The break has to come first, to close the line that was last until now.
        target->append(eol + body);
    } else {
        // Inserted at the start of an existing line, text needs its closing break, or its last
        // line would run into the line it pushes down.
        target->setCursorPosition(other->FromLine - 1, 0);
        target->insert(text);
    }
    target->viewport()->update();
    emit changesUpdated();
    return true;
}

QPair<int, int> TMyMemo::frameX() const
{
    // In the left and centre editors the right end lies outside the viewport, so the frame runs on
    // into the connector strip. In the right editor it is the last pixel column.
    const int width = viewport()->width();
    switch (m_memoPosition) {
    case dmLeft: return {1, width + 1};
    case dmCenter: return {0, width + 1};
    case dmRight: break;
    }
    return {0, width - 1};
}

void TMyMemo::paintEvent(QPaintEvent *event)
{
    // The editor paints its text first; frames and buttons go on top and would be covered in the
    // other order.
    TZEMUSynEdit::paintEvent(event);
    if (!m_quickMergeVisible)
        return;
    int start = 0;
    int end = -1;
    const int top = TopLine();
    const int window = LinesInWindow();
    const int lh = LineHeight();
    m_changes.LocateMemoChangeRange(top, window, start, end);
    QPainter painter(viewport());
    const auto [x1, x2] = frameX();
    for (int i = start; i <= end; ++i) {
        // Records are sorted by FromLine, so the first one below the window ends the loop.
        const TChangeRecObject *record = m_changes.Items(i);
        if (record->FromLine > top + window)
            break;
        const diffstrips::Span span = diffstrips::changeSpan(record->FromLine, record->ToLine, top, lh);
        QPen dotted(QColor(diffstrips::C_FRAME_GREY), 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        // An insertion point has no lines to copy from a frame, so it gets a single dotted line
        // and no button; visibleChangeStartingAt leaves it out as well.
        if (span.y2 < span.y1) {
            painter.drawLine(x1, span.y1, x2, span.y1);
            continue;
        }
        painter.drawRect(QRect(QPoint(x1, span.y1), QPoint(x2, span.y2 + 1)));
        // A merged record (ckNone) keeps its frame; its button has no colour of its own.
        const QColor colour = kindColor(record->ChangeType);
        if (colour.isValid()) {
            painter.setPen(colour);
            painter.setBrush(colour);
            painter.drawRect(QRect(QPoint(x2 - 15, span.y1 + 1), QPoint(x2 - 1, span.y1 + lh - 3)));
        }
        painter.drawPixmap(x2 - 16, span.y1, i == m_btnIndex && m_paintDown ? m_bmpPressed : m_bmpNormal);
    }
}

bool TMyMemo::inButtonStrip(const QPoint &pos) const
{
    // In a viewport 200 pixels wide, x from 186 to 199 counts as the strip.
    return pos.x() > viewport()->width() - C_BUTTON_STRIP;
}

int TMyMemo::lineUnder(const QPoint &pos) const
{
    return diffstrips::lineAt(TopLine(), pos.y(), LineHeight());
}

int TMyMemo::visibleChangeStartingAt(int line) const
{
    int start = 0;
    int end = -1;
    m_changes.LocateMemoChangeRange(TopLine(), LinesInWindow(), start, end);
    // Records against two neighbours can start on the same line of a centre editor. The last one
    // wins, because paintEvent draws it over the earlier ones.
    int found = -1;
    for (int i = start; i <= end; ++i)
        if (m_changes.Items(i)->FromLine == line && m_changes.Items(i)->Range() > 0)
            found = i;
    return found;
}

void TMyMemo::repaintAround(const QPoint &pos)
{
    viewport()->update(QRect(pos.x() - 20, pos.y() - 20, 40, 40));
}

void TMyMemo::mousePressEvent(QMouseEvent *event)
{
    if (m_quickMergeVisible && event->button() == Qt::LeftButton) {
        m_btnIndex = -1;
        const QPoint pos = event->position().toPoint();
        if (inButtonStrip(pos)) {
            m_btnIndex = visibleChangeStartingAt(lineUnder(pos));
            if (m_btnIndex >= 0) {
                // A press on a button does not reach the base class, so the caret stays put and no
                // text selection starts.
                m_paintDown = true;
                repaintAround(pos);
                event->accept();
                return;
            }
        }
    }
    TZEMUSynEdit::mousePressEvent(event);
}

void TMyMemo::mouseMoveEvent(QMouseEvent *event)
{
    TZEMUSynEdit::mouseMoveEvent(event);
    if (!m_quickMergeVisible)
        return;
    const QPoint pos = event->position().toPoint();
    bool overButton = false;
    if (inButtonStrip(pos)) {
        const int index = visibleChangeStartingAt(lineUnder(pos));
        if (index >= 0) {
            overButton = true;
            if (index == m_btnIndex && !m_paintDown) {
                m_paintDown = true;
                repaintAround(pos);
            }
        }
    }
    viewport()->setCursor(overButton ? Qt::PointingHandCursor : Qt::IBeamCursor);
    // Leaving the button pops it up but keeps m_btnIndex, so moving back onto it while it is held
    // presses it again.
    if (!overButton && m_paintDown) {
        m_paintDown = false;
        repaintAround(pos);
    }
}

void TMyMemo::mouseReleaseEvent(QMouseEvent *event)
{
    TZEMUSynEdit::mouseReleaseEvent(event);
    // Copied because the merge edits text, and a comparison applied meanwhile resets m_btnIndex. A
    // release merges when it lands on the record that was pressed; elsewhere it cancels.
    const int held = m_btnIndex;
    const QPoint pos = event->position().toPoint();
    if (m_quickMergeVisible && held >= 0 && inButtonStrip(pos) && visibleChangeStartingAt(lineUnder(pos)) == held)
        QuickMerge(held);
    m_paintDown = false;
    m_btnIndex = -1;
    if (held >= 0)
        viewport()->update();
}

void SyncVerticalScroll(TMyMemo &scrolled, TMyMemo &left, TMyMemo *centre, TMyMemo &right)
{
    static bool syncing = false;
    if (syncing)
        return;
    syncing = true;
    const auto follow = [](const TMyMemo &from, TMyMemo &to) {
        // TopLine counts from 1, Scintilla's first visible line from 0.
        to.setFirstVisibleLine(from.Changes().SyncedTopLine(from.TopLine(), &to) - 1);
    };
    if (!centre) {
        follow(scrolled, &scrolled == &left ? right : left);
    } else if (&scrolled == centre) {
        follow(*centre, left);
        follow(*centre, right);
    } else {
        TMyMemo &third = &scrolled == &left ? right : left;
        follow(scrolled, *centre);
        follow(*centre, third);
    }
    syncing = false;
}

TDiffEditorPair::TDiffEditorPair(TMyMemo *first, TMyMemo *second, std::function<bool()> ignoreWhitespace,
                                 std::function<bool()> ignoreCase, std::function<bool()> ignoreComments,
                                 QObject *parent)
    : QObject(parent), m_first(first), m_second(second)
{
    // Edit counts only grow, so an equal sum means neither text has changed: 3 + 5 becomes 9 after
    // one edit on either side. A destroyed editor, seen as a null QPointer, gives the largest
    // value instead.
    auto generation = [this]() -> quint64 {
        return m_first && m_second ? m_first->EditCount() + m_second->EditCount() : ~quint64(0);
    };
    m_compare = std::make_unique<TSilentCompare>(
        [this, generation, ignoreWhitespace, ignoreCase, ignoreComments] {
            TSilentCompareInput input;
            if (m_first && m_second) {
                input.Text1 = m_first->text();
                input.Text2 = m_second->text();
            }
            // An empty option function counts as false. The generation is taken in the same call
            // as the texts, so it describes exactly what is compared.
            input.IgnoreWhitespace = ignoreWhitespace && ignoreWhitespace();
            input.IgnoreCase = ignoreCase && ignoreCase();
            input.IgnoreComments = ignoreComments && ignoreComments();
            input.Generation = generation();
            return input;
        },
        generation,
        [this](const TSilentCompareResult &result) {
            if (m_first && m_second)
                TMyMemo::ApplyComparison(*m_first, *m_second, result.Changes);
        });
    for (TMyMemo *memo : {first, second})
        connect(memo, &QsciScintilla::textChanged, this, [this] { m_compare->WakeUpThread(); });
}
