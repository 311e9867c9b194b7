// The second pass of canvas rendering: items with their prompts, and the blocks'
// scroll bars.

#include "model/canvas/canvascolors.h"
#include "model/canvas/canvasplaceholders.h"
#include "model/canvas/canvasrenderer.h"
#include "model/tree/modulehost.h"
#include "oracleapi/metadata/formsconstants.h"

#include <QLinearGradient>
#include <QList>
#include <QPainter>

#include <algorithm>

namespace canvasitems {

TOracleCanvasBevel itemBevel(int bevel)
{
    if (bevel == D2FC_BEST_LOWERED || bevel == D2FC_BEST_NSET)
        return cbvSunken;
    if (bevel == D2FC_BEST_RAISED || bevel == D2FC_BEST_OUTSET)
        return cbvRaised;
    if (bevel == D2FC_BEST_PLAIN)
        return cbvPlain;
    return cbvNone;
}

// The names must match the keys CanvasPlaceholderPicture fills its cache with; for an unknown name
// drawPlaceholder paints just its shade. A kind without a picture gives nullptr, for which it
// paints nothing.
const char *placeholderOf(TOracleBlockItemType kind)
{
    switch (kind) {
    case ittyBeanArea:
    case ittyUserArea: return "VIVERER_JAVABEAN";
    case ittyImage: return "VIVERER_IMAGE";
    case ittyChartArea: return "VIVERER_CHART";
    case ittyOCXControl:
    case ittyOLEContainer:
    case ittyVBXControl: return "VIVERER_OCXOLE";
    case ittySound: return "VIVERER_SOUND";
    default: return nullptr;
    }
}

} // namespace canvasitems

// Works out the item's look once, then paints it for each displayed record, stepping down or, in a
// horizontal block, to the right. A kind with no picture of its own still gets its prompt.
void TOracleCanvasRenderer::drawItem(qint64 item)
{
    if (!flag(item, D2FP_VISIBLE))
        return;  // nor its prompt
    const QRect rect = rectOf(item);
    const TOracleBlockItemType kind = m_source.GetItemType(item);

    const qint64 block = handle(item, D2FP_OWNER);
    // The item's own count, when above zero, goes before the block's: 5 for the block and 2 for
    // the item give 2, 5 and 0 give 5, and two zeros still give one record.
    int records = num(block, D2FP_RECS_DISP_COUNT);
    if (num(item, D2FP_ITMS_DISP) > 0)
        records = num(item, D2FP_ITMS_DISP);
    records = std::max(1, records);
    const bool horizontal = num(block, D2FP_REC_ORNT) == D2FC_REOR_HORIZONTAL;
    // From one record's origin to the next, so it holds the item's size as well as the gap: an
    // item 20 pixels high with a gap of 5 repeats at 0, 25 and 50.
    const int step = horizontal ? rect.width() + m_units.X(real(block, D2FP_DIST_BTWN_RECS))
                                : rect.height() + m_units.Y(real(block, D2FP_DIST_BTWN_RECS));

    const quint32 background = color(item, D2FP_BACK_COLOR, clWindow);
    const TOracleCanvasBevel bevel = canvasitems::itemBevel(num(item, D2FP_BEVEL));
    const TOracleCanvasFont font = fontOf(item, "FONT", D2FP_FORE_COLOR);
    // Only buttons and check boxes have a label.
    const QString label = kind == ittyButton || kind == ittyCheckbox ? text(item, D2FP_LABEL) : QString();

    // Outside the loop because drawPrompt repeats the prompt over the records itself. Drawn first,
    // it lies under the item where they overlap.
    drawPrompt(item, rect);
    for (int record = 0; record < records; ++record) {
        // moved keeps the item's full place for this record, r what cutToPicture leaves of it. The
        // list arrow, radio rows and tree are placed from moved, so that the cut does not shift
        // them.
        const QRect moved = rect.translated(horizontal ? record * step : 0, horizontal ? 0 : record * step);
        const QRect r = cutToPicture(moved);
        switch (kind) {
        case ittyTextItem:
        case ittyDisplayItem:
            canvaspaint::fillWithBevel(*m_painter, m_image.size(), r, background, bevel);
            break;
        case ittyListItem:
            canvaspaint::fillWithBevel(*m_painter, m_image.size(), r, background, bevel);
            if (num(item, D2FP_LST_STY) != D2FC_LSST_TLIST) {
                const int w = RoundHalfEven(CanvasPixelsPerInch * 13 / 72.0);
                // Two pixels stay free at the right, top and bottom for the bevel's two rings.
                // Both corners are inclusive, hence the extra -1: with right() at 99 and w at 17,
                // columns 81 to 97 are covered.
                const QRect button(QPoint(moved.right() + 1 - 2 - w, moved.top() + 2),
                                   QPoint(moved.right() + 1 - 2 - 1, moved.bottom() + 1 - 2 - 1));
                canvaspaint::drawArrowButton(*m_painter, button.intersected(r), canvaspaint::Arrow::Down);
            }
            break;
        case ittyButton:
            if (r.width() > 0 && r.height() > 0) {
                canvaspaint::drawPushButton(*m_painter, r);
                drawTextCentred(font.font, font.color, QRectF(r), label);
            }
            break;
        case ittyCheckbox:
            canvaspaint::fillWithBevel(*m_painter, m_image.size(), r, background, cbvNone);
            drawCheckLabel(r, font, label, false);
            break;
        case ittyRadioGroup:
            // Needs the record and step besides the moved rectangle, because a button with its own
            // rectangle is moved separately. The group's own background and bevel are not painted.
            drawRadioGroup(item, moved, record, step, horizontal);
            break;
        case ittyTree:
            canvaspaint::fillWithBevel(*m_painter, m_image.size(), r, background, bevel);
            drawTree(moved);
            break;
        case ittyUnknown:
            break;
        default:
            drawPlaceholder(r, canvasitems::placeholderOf(kind));
            break;
        }
    }
}

void TOracleCanvasRenderer::drawCheckLabel(const QRect &r, const TOracleCanvasFont &font, const QString &label,
                                           bool radio)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const int size = CanvasMenuCheckSize;
    // A mark of 13 in a rectangle 21 high starts 4 below its top. In a lower rectangle than the
    // mark the offset turns negative and the clip cuts the mark.
    const QRect mark(r.left(), r.top() + (r.height() - size) / 2, size, size);
    m_painter->save();
    m_painter->setClipRect(r);
    if (radio)
        canvaspaint::drawRadioButton(*m_painter, mark);
    else
        canvaspaint::drawCheckBox(*m_painter, mark);
    // Leaves one free column after the mark and ends at the right edge of r: for columns 0 to 99
    // and a mark of 13, the box starts at 14 and is 86 wide.
    const QRectF textBox(mark.right() + 2, r.top(), std::max(0, r.right() - mark.right() - 1), r.height());
    m_painter->setFont(font.font);
    m_painter->setPen(CanvasColorToQColor(font.color));
    m_painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QLatin1Char(' ') + label);
    m_painter->restore();
}

void TOracleCanvasRenderer::drawRadioGroup(qint64 group, const QRect &groupRect, int record, int step,
                                           bool horizontal)
{
    const QList<qint64> buttons = chain(group, D2FP_RAD_BUT);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const qint64 button = buttons[i];
        const QRect own = rectOf(button);
        QRect r;
        // A button's own rectangle is that of the first record and still needs the record's step;
        // groupRect comes already moved.
        if (own.width() > 0 && own.height() > 0) {
            r = own.translated(horizontal ? record * step : 0, horizontal ? 0 : record * step);
        } else {
            // A button without a size of its own takes its row of the group's
            // rectangle, the buttons one below the other.
            const int rowHeight = std::max(1, groupRect.height() / int(buttons.size()));
            // For three buttons in 50 pixels the rows are 16 high, at 0, 16 and 32, and 2 pixels
            // stay over. With more buttons than pixels the one-pixel rows run past the group.
            r = QRect(groupRect.left(), groupRect.top() + int(i) * rowHeight, groupRect.width(), rowHeight);
        }
        r = cutToPicture(r);
        quint32 background = color(button, D2FP_BACK_COLOR, clWindow);
        // With no pattern or "none" the button is see-through: its colour is dropped and what lies
        // beneath stays. Other patterns fill solid, as the pattern itself is not passed on.
        const QString pattern = text(button, D2FP_FILL_PAT);
        if (pattern.isEmpty() || pattern.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            background = CanvasColorNone;
        canvaspaint::fillWithBevel(*m_painter, m_image.size(), r, background, cbvNone);
        drawCheckLabel(r, fontOf(button, "FONT", D2FP_FORE_COLOR), text(button, D2FP_LABEL), true);
    }
}

// The caller has filled the background. r comes uncut, so that place and size follow the item's
// full rectangle, and the clip cuts off what reaches beyond it or the canvas.
void TOracleCanvasRenderer::drawTree(const QRect &r)
{
    const QString tree = QStringLiteral("VIVERER_TREE");
    const QImage picture = CanvasPlaceholderPicture(tree);
    // Eight lines of the smallest dialog text.
    const int height = 8 * metrics(CanvasPixelFont(QStringLiteral("Lucida Sans Unicode"), 7)).height();
    int width = RoundHalfEven(double(height) * picture.width() / picture.height());
    if (r.left() + 4 + width > r.right() + 1 || r.top() + 4 + height > r.bottom() + 1)
        width = r.height() > 0 ? RoundHalfEven(double(r.width()) * height / r.height()) : 0;
    if (width <= 0 || height <= 0)
        return;
    m_painter->save();
    m_painter->setClipRect(cutToPicture(r));
    m_painter->drawImage(QPoint(r.left() + 4, r.top() + 4), CanvasPlaceholderPictureSized(tree, QSize(width, height)));
    m_painter->restore();
}

void TOracleCanvasRenderer::drawPlaceholder(const QRect &r, const char *resource)
{
    if (r.width() <= 0 || r.height() <= 0 || !resource)
        return;
    // Runs from fully transparent to black at an alpha of 10 out of 255, so it tints what lies
    // beneath instead of covering it.
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 10));
    m_painter->fillRect(r, shade);

    const QImage picture = CanvasPlaceholderPicture(QLatin1String(resource));
    if (picture.isNull())
        return;
    // Scaled down to fit, never up, keeping the aspect ratio.
    const double scale = std::min({1.0, double(r.width()) / picture.width(), double(r.height()) / picture.height()});
    // A 48 by 48 picture in a rectangle of 100 by 24 is halved to 24 by 24 and placed 38 from the
    // left. The minimum of 1 keeps rounding from giving an empty size.
    const QSize size(std::max(1, RoundHalfEven(picture.width() * scale)),
                     std::max(1, RoundHalfEven(picture.height() * scale)));
    const QPoint at(r.left() + (r.width() - size.width()) / 2, r.top() + (r.height() - size.height()) / 2);
    m_painter->drawImage(at, CanvasPlaceholderPictureSized(QLatin1String(resource), size));
}

// Measures the prompt as one block of lines, places the block against an edge of the item and
// draws it line by line, at the first record or at each. Other display styles draw nothing.
void TOracleCanvasRenderer::drawPrompt(qint64 item, const QRect &itemRect)
{
    const QString prompt = text(item, D2FP_PRMPT);
    const int display = num(item, D2FP_PRMPT_DISP_STY);
    if (prompt.isEmpty() || (display != D2FC_PRDI_FIRST && display != D2FC_PRDI_EACH))
        return;
    const TOracleCanvasFont font = fontOf(item, "PRMPT_FONT", D2FP_PRMPT_FORE_COLOR);
    const QFontMetrics fm = metrics(font.font);
    QString normalised = prompt;
    // The pair must go before the single \r, or one such line break would count as two.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    const int lineHeight = fm.height();
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    const int height = int(lines.size()) * lineHeight;

    const int edge = num(item, D2FP_PRMPT_ATT_EDGE);
    const int align = num(item, D2FP_PRMPT_ALIGN);
    // At the start and end edges the prompt stands beside the item, so the align offset is
    // vertical and the attach offset horizontal; at the top and bottom it is the reverse. Each
    // offset is converted with the units of its own axis.
    const bool sideways = edge == D2FC_PRAT_START || edge == D2FC_PRAT_END;
    const int alignOffset = sideways ? m_units.Y(real(item, D2FP_PRMPT_ALIGN_OFST))
                                     : m_units.X(real(item, D2FP_PRMPT_ALIGN_OFST));
    const int attachOffset = sideways ? m_units.X(real(item, D2FP_PRMPT_ATT_OFST))
                                      : m_units.Y(real(item, D2FP_PRMPT_ATT_OFST));
    // Along the edge: start, centre or end, moved by the align offset.
    auto along = [&](int start, int itemLength, int promptLength) {
        // For an item starting at 50 with length 100 and a prompt of length 40, start gives 50,
        // centre 80 and end 110, before the offset is added.
        if (align == D2FC_ALIG_CENTER)
            return start + (itemLength - promptLength) / 2 + alignOffset;
        if (align == D2FC_ALIG_END)
            return start + itemLength - promptLength + alignOffset;
        return start + alignOffset;
    };
    // Top left of the whole block. For an item at (100, 50), a block of 40 by 15 and an attach
    // offset of 5, the start edge gives x 55 and the top edge y 30. An edge not named below counts
    // as the top.
    QPoint at;
    if (align != D2FC_ALIG_START && align != D2FC_ALIG_CENTER && align != D2FC_ALIG_END) {
        // An alignment the module does not know: the item's own position, moved by
        // the attach offset only.
        at = itemRect.topLeft();
        if (edge == D2FC_PRAT_START)
            at.rx() -= attachOffset;
        else if (edge == D2FC_PRAT_END)
            at.rx() += attachOffset;
        else if (edge == D2FC_PRAT_BOTTOM)
            at.ry() += attachOffset;
        else
            at.ry() -= attachOffset;
    } else if (edge == D2FC_PRAT_START)
        at = QPoint(itemRect.left() - width - attachOffset, along(itemRect.top(), itemRect.height(), height));
    else if (edge == D2FC_PRAT_END)
        at = QPoint(itemRect.left() + itemRect.width() + attachOffset,
                    along(itemRect.top(), itemRect.height(), height));
    else if (edge == D2FC_PRAT_BOTTOM)
        at = QPoint(along(itemRect.left(), itemRect.width(), width), itemRect.top() + itemRect.height() + attachOffset);
    else
        at = QPoint(along(itemRect.left(), itemRect.width(), width), itemRect.top() - height - attachOffset);

    const int justify = num(item, D2FP_PRMPT_JST);
    const qint64 block = handle(item, D2FP_OWNER);
    int records = 1;
    int step = 0;
    bool horizontal = false;
    // Count and step must stay the same as in drawItem, or the prompts would drift away from their
    // records.
    if (display == D2FC_PRDI_EACH) {
        records = num(block, D2FP_RECS_DISP_COUNT);
        if (num(item, D2FP_ITMS_DISP) > 0)
            records = num(item, D2FP_ITMS_DISP);
        records = std::max(1, records);
        horizontal = num(block, D2FP_REC_ORNT) == D2FC_REOR_HORIZONTAL;
        step = horizontal ? itemRect.width() + m_units.X(real(block, D2FP_DIST_BTWN_RECS))
                          : itemRect.height() + m_units.Y(real(block, D2FP_DIST_BTWN_RECS));
    }
    for (int record = 0; record < records; ++record) {
        const QPoint origin = at + (horizontal ? QPoint(record * step, 0) : QPoint(0, record * step));
        for (int i = 0; i < lines.size(); ++i) {
            const int lineWidth = fm.horizontalAdvance(lines[i]);
            int x = origin.x();
            // Shifts the line within the block: when the widest line is 60, a line of 20 moves by
            // 40 for right or end. A value not listed here centres it, moving it by 20.
            if (justify == D2FC_HOJU_RIGHT || justify == D2FC_HOJU_END)
                x += width - lineWidth;
            else if (justify != D2FC_HOJU_LEFT && justify != D2FC_HOJU_START)
                x += (width - lineWidth) / 2;
            // Adding the ascent takes y from the top of the line to its baseline.
            drawText(font.font, font.color, QPointF(x, origin.y() + i * lineHeight + fm.ascent()), lines[i]);
        }
    }
}

// Draws a still image of the bar: the thumb stands directly after the first arrow, as no scroll
// position is read.
void TOracleCanvasRenderer::drawScrollBar(qint64 block)
{
    const bool vertical = num(block, D2FP_SCRLBR_ORNT) == D2FC_SCOR_VERTICAL;
    const double thickness = real(block, D2FP_SCRLBR_WID);
    const double length = real(block, D2FP_SCRLBR_LEN);
    const QRect r = cutToPicture(QRect(m_units.X(real(block, D2FP_SCRLBR_X_POS)),
                                       m_units.Y(real(block, D2FP_SCRLBR_Y_POS)),
                                       vertical ? m_units.X(thickness) : m_units.X(length),
                                       vertical ? m_units.Y(length) : m_units.Y(thickness)));
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // A block without a colour leaves what lies beneath showing between the bar's parts. The fill
    // starts two pixels in, clear of the frame.
    const quint32 background = color(block, D2FP_BACK_COLOR, CanvasColorNone);
    if (!IsCanvasColorNone(background))
        m_painter->fillRect(r.adjusted(2, 2, -2, -2), CanvasColorToQColor(background));
    canvaspaint::drawFrameRect(*m_painter, r, CanvasColorToQColor(clBtnShadow));

    constexpr int arrow = 18;
    const int extent = vertical ? r.height() : r.width();
    // The thumb is a quarter of v, at most 30 long: an extent of 200 gives v 162 and a thumb of
    // 30, an extent of 100 gives 62 and 15. Below 42 the quarter is not above zero, and no thumb
    // is drawn.
    int v = extent - 38;
    if (v < 0)
        v = extent - 35;
    const int thumb = v < 124 ? v / 4 : 30;
    using canvaspaint::Arrow;
    if (vertical) {
        canvaspaint::drawArrowButton(*m_painter, QRect(r.left(), r.top(), r.width(), arrow), Arrow::Up);
        canvaspaint::drawArrowButton(*m_painter, QRect(r.left(), r.bottom() + 1 - arrow, r.width(), arrow),
                                     Arrow::Down);
        if (thumb > 0)
            canvaspaint::drawPushButton(*m_painter, QRect(r.left() + 1, r.top() + arrow, r.width() - 2, thumb));
    } else {
        canvaspaint::drawArrowButton(*m_painter, QRect(r.left(), r.top(), arrow, r.height()), Arrow::Left);
        canvaspaint::drawArrowButton(*m_painter, QRect(r.right() + 1 - arrow, r.top(), arrow, r.height()),
                                     Arrow::Right);
        if (thumb > 0)
            canvaspaint::drawPushButton(*m_painter, QRect(r.left() + arrow, r.top() + 1, thumb, r.height() - 2));
    }
}
