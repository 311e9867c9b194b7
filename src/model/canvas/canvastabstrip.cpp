// The tab strip drawn around a rendered tab page: the tabs of its tab canvas on the
// attached side, the active one joined to the page, with scroll arrows when the
// tabs do not all fit.

#include "model/canvas/canvasbuffers.h"
#include "model/canvas/canvascolors.h"
#include "model/canvas/canvaspaint.h"
#include "model/canvas/canvasrenderer.h"
#include "oracleapi/metadata/formsconstants.h"

#include <QPainter>

#include <numeric>

namespace canvastabs {

enum class Side { Top, Bottom, Left, Right };

// Start counts as left and end as right; any other value, an unset one included, puts the tabs on
// top.
Side sideOf(int edge)
{
    if (edge == D2FC_TAAT_BOTTOM)
        return Side::Bottom;
    if (edge == D2FC_TAAT_LEFT || edge == D2FC_TAAT_START)
        return Side::Left;
    if (edge == D2FC_TAAT_RIGHT || edge == D2FC_TAAT_END)
        return Side::Right;
    return Side::Top;
}

// Both ends are included, so the sum from i to i is the width of one tab.
int sum(const QList<int> &widths, qsizetype from, qsizetype to)
{
    int total = 0;
    for (qsizetype i = from; i <= to; ++i)
        total += widths[i];
    return total;
}

} // namespace canvastabs

// Takes the finished page from m_image and replaces it with a larger picture that holds page,
// frame and tabs. It opens a painter of its own, so the one on m_image must be closed before the
// call.
void TOracleCanvasRenderer::drawTabStrip()
{
    using canvastabs::Side;
    using namespace canvaspaint;

    // Canvases have no font of their own: tabs are labelled in the default dialog
    // font, in the window text colour.
    const TOracleCanvasFont canvasFont{CanvasFont(QString(), 0, 0, 0), clWindowText};
    QFont activeFont = canvasFont.font;
    const bool boldActive = flag(m_canvas, D2FP_TAB_ACT_STY);
    if (boldActive)
        activeFont.setBold(true);
    const QFontMetrics fm = metrics(canvasFont.font);
    const QFontMetrics boldFm = metrics(activeFont);
    const int t = fm.height() + 6;  // the height of "Mg" and the tab's margins

    // 1. The tabs and their widths.
    QList<qint64> tabs = chain(m_canvas, D2FP_TAB_PAGE);
    QStringList labels;
    QList<int> widths;
    qsizetype active = tabs.indexOf(m_tab);
    if (active < 0) {
        tabs.append(m_tab);  // a page the canvas does not list still gets its tab
        active = tabs.size() - 1;
    }
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        labels << text(tabs[i], D2FP_LABEL);
        // The active tab is measured in the font it is drawn in, since a bold label is usually
        // wider than a plain one.
        widths << (i == active && boldActive ? boldFm.horizontalAdvance(labels[i]) + 8
                                             : fm.horizontalAdvance(labels[i]) + 9);
    }
    // The list holds at least m_tab by now, so there is an element to find.
    const int widest = *std::max_element(widths.begin(), widths.end());
    // Style 0, which an unset property reads as too, makes the tabs as wide as the widest one.
    if (num(m_canvas, D2FP_TAB_WID_STY) == 0)
        std::fill(widths.begin(), widths.end(), widest);

    // 2., 3. Side, size and the visible tabs.
    const Side side = canvastabs::sideOf(num(m_canvas, D2FP_TAB_ATT_EDGE));
    const bool across = side == Side::Top || side == Side::Bottom;
    const QSize content = m_image.size();
    qsizetype first = 0;
    qsizetype last = tabs.size() - 1;
    QSize grown;
    if (across) {
        grown = QSize(content.width() + 14, content.height() + t + 10);
        // When the tabs up to the active one do not fit, the row starts at the active one. With
        // tabs of 60 on a page 200 wide, active index 2 needs 180, so tabs 0 to 2 show; active
        // index 3 needs 240, so the row starts at 3.
        if (canvastabs::sum(widths, 0, active) >= content.width())
            first = active;
        last = first;
        while (last + 1 < tabs.size() && canvastabs::sum(widths, first, last + 1) <= content.width())
            ++last;
        last = std::max(last, active);
    } else {
        // Tabs at the side are stacked without scrolling, so first and last keep covering the
        // whole list.
        grown = QSize(content.width() + widest + 14, content.height() + 12);
    }

    // 4. The grown picture with the page inside a bump edge.
    quint32 fill = color(m_canvas, D2FP_BACK_COLOR, CanvasColorNone);
    if (IsCanvasColorNone(fill))
        fill = CanvasColorWhite;
    QImage strip = NewCanvasPicture(grown);
    // The strip takes over the page's resolution, so that labels are drawn at the size they were
    // measured at.
    strip.setDotsPerMeterX(m_image.dotsPerMeterX());
    strip.setDotsPerMeterY(m_image.dotsPerMeterY());
    strip.fill(CanvasColorToQColor(fill));
    QPoint contentAt(7, 7);
    if (side == Side::Top)
        contentAt = QPoint(7, t + 5);
    else if (side == Side::Left)
        contentAt = QPoint(widest + 7, 7);

    QPainter p(&strip);
    canvaspaint::drawPictureInBands(p, contentAt, m_image);
    // The frame lies just outside the page, two pixels on every side.
    drawBumpEdge(p, QRect(contentAt - QPoint(2, 2), content + QSize(4, 4)));

    // 5. The row of tabs.
    const int W = grown.width();
    const int H = grown.height();
    QRect row;
    switch (side) {
    // The second corner is the last pixel inside, hence the -1. With t = 20 the row covers 3 to
    // 22, and the page's frame starts right below at 23.
    case Side::Top: row = QRect(QPoint(5, 3), QPoint(W - 5 - 1, t + 3 - 1)); break;
    case Side::Bottom: row = QRect(QPoint(5, H - t - 1), QPoint(W - 5 - 1, H - 3 - 1)); break;
    case Side::Left: row = QRect(QPoint(3, 5), QPoint(widest + 5 - 1, H - 5 - 1)); break;
    case Side::Right: row = QRect(QPoint(W - widest - 5, 5), QPoint(W - 3 - 1, H - 5 - 1)); break;
    }

    // 6. Each visible tab.
    const QColor fillColor = CanvasColorToQColor(fill);
    int pos = across ? row.left() : row.top();
    for (qsizetype i = first; i <= last; ++i) {
        QRect tab = across ? QRect(pos, row.top(), widths[i], row.height()) : QRect(row.left(), pos, widest + 2, t);
        // The position moves on by the full size, before an inactive tab is made smaller below.
        pos += across ? tab.width() : tab.height();
        const bool isActive = i == active;
        int sides = sideAll;
        QPoint towardsContent;
        switch (side) {
        case Side::Top:
            // The edge facing the page is left out of the tab's border, and the label is shifted
            // two pixels towards the page. An inactive tab loses two pixels on its outer side, so
            // the active one stands out. The other sides mirror this.
            sides = sideLeft | sideTop | sideRight;
            towardsContent = QPoint(0, 2);
            if (!isActive)
                tab.setTop(tab.top() + 2);
            break;
        case Side::Bottom:
            sides = sideLeft | sideBottom | sideRight;
            towardsContent = QPoint(0, -2);
            if (!isActive)
                tab.setBottom(tab.bottom() - 2);
            break;
        case Side::Left:
            sides = sideLeft | sideTop | sideBottom;
            towardsContent = QPoint(2, 0);
            if (!isActive)
                tab.setLeft(tab.left() + 2);
            break;
        case Side::Right:
            sides = sideRight | sideTop | sideBottom;
            towardsContent = QPoint(-2, 0);
            if (!isActive)
                tab.setRight(tab.right() - 2);
            break;
        }
        drawBumpEdge(p, tab, sides);
        if (isActive) {
            // Join the active tab to the page across the gap.
            switch (side) {
            // The filled strip covers the page's frame beneath the tab: with t = 20 the tab ends
            // at row 22, the frame takes 23 and 24, and the page starts at 25. It stays two pixels
            // clear of the tab's left and right borders.
            case Side::Top: p.fillRect(QRect(tab.left() + 2, tab.bottom() + 1, tab.width() - 4, 2), fillColor); break;
            case Side::Bottom: p.fillRect(QRect(tab.left() + 2, tab.top() - 2, tab.width() - 4, 2), fillColor); break;
            case Side::Left: p.fillRect(QRect(tab.right() + 1, tab.top() + 2, 2, tab.height() - 4), fillColor); break;
            case Side::Right: p.fillRect(QRect(tab.left() - 2, tab.top() + 2, 2, tab.height() - 4), fillColor); break;
            }
        }
        p.setFont(isActive ? activeFont : canvasFont.font);
        p.setPen(CanvasColorToQColor(canvasFont.color));
        p.drawText(QRectF(tab.translated(towardsContent)), Qt::AlignCenter | Qt::TextSingleLine, labels[i]);
    }

    // 7. Scroll arrows when not every tab fits.
    if (across && (first > 0 || last < tabs.size() - 1)) {
        const int h = t;
        const int top = row.top() + 2;
        const int bottom = row.bottom() - 2;
        drawArrowButton(p, QRect(QPoint(W - RoundHalfEven(h * 1.2), top), QPoint(W - RoundHalfEven(h * 0.6) - 1, bottom)),
                        Arrow::Left, first > 0);
        drawArrowButton(p, QRect(QPoint(W - RoundHalfEven(h * 0.5), top), QPoint(W - RoundHalfEven(h * 0.1) - 1, bottom)),
                        Arrow::Right, last < tabs.size() - 1);
    }
    // The painter has to be done with the strip before the picture is handed to m_image, which
    // Render then returns in its grown size.
    p.end();
    m_image = strip;
}
