/*
 * Lays out two or three editors with the strips between and beside them, and connects their
 * comparisons and scrolling. Each pair of neighbours gets its own background comparison, which
 * writes change records into both editors; the strips hold no data and read those records and the
 * top lines whenever they paint. For that reason an applied comparison or a vertical scroll ends
 * in repaintStrips. The editors and strips are child widgets, while the pairs are owned separately
 * and are cleared first on destruction.
 */
#include "modules/viewers/diffeditorsview.h"

#include "model/diff/diffexception.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace {


// Each of red, green and blue times percent / 100, at most 255.
QColor scaled(const QColor &colour, int percent)
{
    // Integer arithmetic that rounds down: 240 at 60 percent gives 144. The cap matters for
    // percentages above 100.
    const auto part = [percent](int value) { return std::min(255, value * percent / 100); };
    return QColor(part(colour.red()), part(colour.green()), part(colour.blue()));
}

QColor overviewColour(TChangeKind kind)
{
    // Fixed colours, independent of the editors' configured ones. ckNone gives an invalid colour,
    // which the overview uses to skip the record.
    switch (kind) {
    case ckAdd: return QColor(0x00, 0x80, 0x00);
    case ckDelete: return QColor(0xFF, 0x00, 0x00);
    case ckModify: return QColor(0xFF, 0xFF, 0x00);
    case ckNone: break;
    }
    return {};
}

} // namespace

TDiffOverviewStrip::TDiffOverviewStrip(TMyMemo *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setFixedWidth(10);
}

void TDiffOverviewStrip::paintEvent(QPaintEvent *)
{
    const int n = m_editor->LineCount();
    if (n <= 0)
        return;
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    painter.setPen(scaled(face, 20));
    painter.setBrush(scaled(face, 60));
    // The window block is drawn first, so change markers inside it stay visible on top.
    painter.drawRect(diffstrips::overviewWindow(m_editor->TopLine(), m_editor->LinesInWindow(), n, width(), height()));
    const TChangeRecList &changes = m_editor->Changes();
    for (int i = 0; i < changes.Count(); ++i) {
        const TChangeRecObject *record = changes.Items(i);
        // A merged change waiting for the next comparison is left out.
        const QColor colour = overviewColour(record->ChangeType);
        if (!colour.isValid())
            continue;
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawRect(diffstrips::overviewChange(record->FromLine, record->ToLine, n, width(), height()));
    }
}

TDiffConnectorStrip::TDiffConnectorStrip(TMyMemo *editor, TMyMemo *partner, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_partner(partner)
{
    setFixedWidth(30);
}

void TDiffConnectorStrip::paintEvent(QPaintEvent *)
{
    const TChangeRecList &changes = m_editor->Changes();
    // The strip follows the quick-merge setting of its left-hand editor: without frames there,
    // connectors would start from nothing.
    if (!m_editor->QuickMergeVisible() || changes.Count() == 0 || m_partner->Changes().Count() == 0)
        return;
    QPainter painter(this);
    int start = 0;
    int end = -1;
    const int top = m_editor->TopLine();
    const int lh = m_editor->LineHeight();
    // Visibility is judged by this editor alone, so a change scrolled out of it gets no connector
    // even if its other side shows in the partner.
    changes.LocateMemoChangeRange(top, m_editor->LinesInWindow(), start, end);
    for (int i = start; i <= end; ++i) {
        const TChangeRecObject *record = changes.Items(i);
        // A centre editor also holds records against the left one; those belong to the strip on
        // its other side.
        if (record->MemoOtherSide != m_partner || !record->OtherSide)
            continue;
        const diffstrips::Span span = diffstrips::changeSpan(record->FromLine, record->ToLine, top, lh);
        painter.setPen(QPen(QColor(diffstrips::C_FRAME_GREY), 1, Qt::DotLine));
        // Drawing starts at x -1, just outside the strip, so the editor's frame seems to continue
        // without a dividing edge. An insertion point is a line here too.
        if (span.y2 < span.y1)
            painter.drawLine(-1, span.y1, 4, span.y1);
        else
            painter.drawRect(QRect(QPoint(-1, span.y1), QPoint(4, span.y2)));
        painter.drawLine(diffstrips::connectorLine(*record, top, lh, m_partner->TopLine(), m_partner->LineHeight()));
    }
}

TDiffEditorsView::TDiffEditorsView(const std::vector<TDiffExportSide> &sides, QWidget *parent)
    : QWidget(parent), m_sides(sides)
{
    // Checked before any editor is made, since the code below takes the front, back and middle
    // entries for granted.
    if (sides.size() != 2 && sides.size() != 3)
        throw DiffException(QStringLiteral("A difference view needs two or three texts, not %1.").arg(sides.size()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const TDiffExportSide &side : sides) {
        // The roles below come from the order of sides, but scroll bars, frame and button
        // direction come from side.Position, so the two must agree.
        auto *memo = new TMyMemo(this, side.Position);
        // No pair is connected yet, so loading raises the edit count without waking a comparison.
        memo->setText(side.Text);
        m_editors.push_back(memo);
    }
    TMyMemo *left = m_editors.front();
    TMyMemo *right = m_editors.back();
    TMyMemo *centre = m_editors.size() == 3 ? m_editors[1] : nullptr;
    // Neighbours: the centre, when there is one, stands between the outer two.
    left->setLinkedMemo(centre ? centre : right);
    right->setLinkedMemo(centre ? centre : left);
    if (centre) {
        centre->setLinkedMemo(left);
        centre->setLinkedMemo2(right);
    }

    // Strips are also collected for repaintStrips. They have fixed widths, while the editors'
    // stretch of 1 shares out the remaining space.
    const auto addStrip = [&](QWidget *strip) {
        m_strips.push_back(strip);
        layout->addWidget(strip);
    };
    addStrip(new TDiffOverviewStrip(left, this));
    layout->addWidget(left, 1);
    addStrip(new TDiffConnectorStrip(left, left->LinkedMemo(), this));
    if (centre) {
        layout->addWidget(centre, 1);
        addStrip(new TDiffConnectorStrip(centre, right, this));
    }
    layout->addWidget(right, 1);
    addStrip(new TDiffOverviewStrip(right, this));

    const auto whitespace = [this] { return m_ignoreWhitespace; };
    const auto ignoreCase = [this] { return m_ignoreCase; };
    const auto noComments = [] { return false; };
    // Neighbours are compared, never left with right directly in a 3-way view: three editors give
    // the pairs 0-1 and 1-2, two give just 0-1.
    for (std::size_t i = 0; i + 1 < m_editors.size(); ++i) {
        m_pairs.push_back(std::make_unique<TDiffEditorPair>(m_editors[i], m_editors[i + 1], whitespace, ignoreCase,
                                                            noComments));
        connect(&m_pairs.back()->Compare(), &TSilentCompare::applied, this, &TDiffEditorsView::repaintStrips);
    }
    // Each pair wakes on the edits of its own two editors. A scroll moves the others by
    // the shift rule; the rule read back from a moved editor gives the same lines.
    for (TMyMemo *memo : m_editors) {
        connect(memo, &QsciScintillaBase::SCN_UPDATEUI, this, [this, memo, left, centre, right](int updated) {
            // The notification also reports content and selection updates; updated is a bit mask,
            // and without the scroll bit there is nothing to follow.
            if (!(updated & QsciScintillaBase::SC_UPDATE_V_SCROLL))
                return;
            SyncVerticalScroll(*memo, *left, centre, *right);
            // Comes after the scrolling, as the connectors need the new top lines of both their
            // editors.
            repaintStrips();
        });
    }
}

// The pairs (and their workers' owners) go before the editors they read.
TDiffEditorsView::~TDiffEditorsView()
{
    m_pairs.clear();
}

TMyMemo *TDiffEditorsView::Editor(TDiffMemoPosition position) const
{
    for (TMyMemo *memo : m_editors)
        if (memo->MemoPosition() == position)
            return memo;
    return nullptr;
}

void TDiffEditorsView::setIgnoreWhitespace(bool value)
{
    // Stored before waking, because the comparison reads the option through the lambda given to
    // the pairs. Setting the same value again wakes them as well.
    m_ignoreWhitespace = value;
    wakeAll();
}

void TDiffEditorsView::setIgnoreCase(bool value)
{
    m_ignoreCase = value;
    wakeAll();
}

void TDiffEditorsView::wakeAll()
{
    for (const auto &pair : m_pairs)
        pair->WakeUpThread();
}

void TDiffEditorsView::repaintStrips()
{
    for (QWidget *strip : m_strips)
        strip->update();
}

TDiffExportSource TDiffEditorsView::ExportSource(const QString &objectPath) const
{
    TDiffExportSource source;
    // The copied sides still hold the texts given at construction, so each is replaced by its
    // editor's current text. This relies on m_sides and m_editors having the same order and
    // length.
    source.Sides = m_sides;
    for (std::size_t i = 0; i < m_editors.size(); ++i)
        source.Sides[i].Text = m_editors[i]->text();
    source.ObjectPath = objectPath;
    source.IgnoreCase = m_ignoreCase;
    source.Now = QDateTime::currentDateTime();
    return source;
}
