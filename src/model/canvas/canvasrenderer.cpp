/*
 * Turns the objects of one canvas or tab page into a picture. Render() sizes and fills m_image,
 * opens a painter on it and lends that painter out through m_painter, so the drawing methods must
 * run inside Render's painting block. Graphics are drawn before items and scroll bars, which
 * therefore lie on top. For a graphic, graphicOf() gathers geometry and colours into a Graphic,
 * drawGraphic() picks the method by graphics type, and the filled shapes end in fillAndOutline().
 * Property values come from the host; object types, named colours and image contents come from the
 * source.
 */
#include "model/canvas/canvasrenderer.h"

#include "model/canvas/canvasbuffers.h"
#include "model/canvas/canvascolors.h"
#include "model/canvas/canvaspaint.h"
#include "model/tree/modulehost.h"
#include "oracleapi/metadata/formsconstants.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <numbers>

namespace canvasrender {

// A fill or edge pattern that draws nothing.
bool isNoPattern(const QString &pattern)
{
    // An unset property reads as empty text, so a missing pattern counts as "none" too. drawFrame
    // does not use this test, because there an empty pattern keeps the fill.
    return pattern.isEmpty() || pattern.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

// The text is handed on to drawOutline as the dash pattern. A style not listed here, including the
// 0 of an unset property, gives the empty text, which stands for a solid line.
QString dashPatternText(int style)
{
    if (style == D2FC_DAST_DOT)
        return QStringLiteral(". ");
    if (style == D2FC_DAST_DASH)
        return QStringLiteral("- ");
    if (style == D2FC_DAST_DASHDOT)
        return QStringLiteral("- . ");
    if (style == D2FC_DAST_DOUBDOT)
        return QStringLiteral(".. ");
    if (style == D2FC_DAST_LONGDASH)
        return QStringLiteral("-- ");
    if (style == D2FC_DAST_DASHDOUBDOT)
        return QStringLiteral("- .. ");
    return QString();
}

} // namespace canvasrender

// The units are copied, but host and source are kept as references and must outlive the renderer.
TOracleCanvasRenderer::TOracleCanvasRenderer(TOracleModuleHost &host, TOracleCanvasSource &source,
                                             const TOracleCanvasUnits &units, qint64 canvas, qint64 tab)
    : m_host(host), m_source(source), m_units(units), m_canvas(canvas), m_tab(tab)
{
}

QImage TOracleCanvasRenderer::Render()
{
    // A canvas without a width or height still gets one pixel each way, so that there is a picture
    // to paint on.
    const QSize size(std::max(1, m_units.X(real(m_canvas, D2FP_WIDTH))),
                     std::max(1, m_units.Y(real(m_canvas, D2FP_HEIGHT))));
    quint32 background = 0;
    // CanvasColorNone serves as the "not set" answer here: a tab page takes its own colour, else
    // that of its canvas, else white. An ordinary canvas falls back to the button face colour
    // instead.
    if (m_tab) {
        background = color(m_tab, D2FP_BACK_COLOR, CanvasColorNone);
        if (IsCanvasColorNone(background))
            background = color(m_canvas, D2FP_BACK_COLOR, CanvasColorWhite);
    } else {
        background = color(m_canvas, D2FP_BACK_COLOR, clBtnFace);
    }
    m_image = NewCanvasPicture(size);
    // An opaque background covers every pixel; only without one does the picture
    // start out transparent.
    if (IsCanvasColorNone(background))
        m_image.fill(Qt::transparent);
    // An inch is 0.0254 m, so 96 pixels per inch would give 3780 dots per metre. The resolution
    // has to be in place before the painter opens and before metrics() measures against this
    // picture, as point sizes are converted to pixels with it.
    m_image.setDotsPerMeterX(qRound(CanvasPixelsPerInch / 0.0254));
    m_image.setDotsPerMeterY(qRound(CanvasPixelsPerInch / 0.0254));
    {
        QPainter painter(&m_image);
        m_painter = &painter;
        // The painter goes with this block, also when a read of the module fails.
        struct Forget
        {
            // Declared after the painter, this guard is destroyed before it, so m_painter never
            // points at a painter that is already gone.
            QPainter *&painter;
            ~Forget() { painter = nullptr; }
        } forget{m_painter};

        canvaspaint::fillWithBevel(painter, size, QRect(QPoint(0, 0), size), background, cbvNone);

        const TOracleObjectList objects = m_source.GetCanvasItems(m_canvas, m_tab);
        // The types are fetched once, up front, because the list is walked twice below.
        QList<QPair<qint64, qint32>> typed;
        for (const auto &entry : objects)
            typed.append({entry.second, m_source.GetObjectType(entry.second)});
        // Graphics get a pass of their own so that they end up beneath items and scroll bars
        // wherever they stand in the list. Within a pass the order of the list decides what
        // overlaps what.
        for (const auto &[obj, type] : typed)
            if (type == D2FFO_GRAPHIC)
                drawGraphic(obj);
        for (const auto &[obj, type] : typed) {
            if (type == D2FFO_ITEM)
                drawItem(obj);
            else if (type == D2FFO_BLOCK)
                drawScrollBar(obj);
        }
    }
    // The strip copies the finished m_image into a larger picture and then replaces it, so this
    // has to wait until the painter on m_image has been closed by the block above.
    if (m_tab)
        drawTabStrip();
    return m_image;
}

// ---------------------------------------------------------------- property reads

QVariant TOracleCanvasRenderer::value(qint64 obj, qint32 prop)
{
    // A negative number stands for a property that does not exist, and 0 for no object. The
    // invalid QVariant then turns into 0, 0.0, false or empty text in the typed readers, so
    // callers see it as an unset value.
    if (prop < 0 || obj == 0)
        return QVariant();
    return m_host.GetValue(obj, prop);
}

quint32 TOracleCanvasRenderer::color(qint64 obj, qint32 prop, quint32 defColor)
{
    // An unset colour is drawn in the default one; only a named colour needs the
    // module's palette, which the source reads from the module's text form.
    const QString name = text(obj, prop);
    if (name.isEmpty())
        return defColor;
    // The default also comes back for a name the palette lacks. Callers pass CanvasColorNone to
    // learn that there is no usable colour.
    return m_source.TryGetColorByName(name, defColor);
}

QList<qint64> TOracleCanvasRenderer::chain(qint64 obj, qint32 prop)
{
    QList<qint64> handles;
    if (prop < 0 || obj == 0)
        return handles;
    // The host's order is kept; polygon points, text lines and tabs are drawn in that order.
    for (const auto &entry : m_host.GetSubObjects(obj, prop))
        handles.append(entry.second);
    return handles;
}

QRect TOracleCanvasRenderer::rectOf(qint64 obj)
{
    // Position and size are scaled separately, so the right edge is the scaled position plus the
    // scaled width and may differ by a pixel from scaling the edge itself.
    return QRect(m_units.X(real(obj, D2FP_X_POS)), m_units.Y(real(obj, D2FP_Y_POS)), m_units.X(real(obj, D2FP_WIDTH)),
                 m_units.Y(real(obj, D2FP_HEIGHT)));
}

const TOracleCanvasRenderer::FontProperties &TOracleCanvasRenderer::fontProperties(const char *prefix)
{
    // The prefixes are compared as text, since equal literals need not share an address. The
    // pointer itself is stored, not a copy, so a prefix has to live as long as the renderer, as a
    // string literal does.
    for (const auto &[known, numbers] : m_fontProperties)
        if (std::strcmp(known, prefix) == 0)
            return numbers;
    auto prop = [prefix](const char *suffix) {
        // The property name is put together from both parts: prefix "FONT" and suffix "NAM" give
        // "D2FP_FONT_NAM".
        return TryGetConstantValue(QStringLiteral("D2FP_%1_%2").arg(QLatin1String(prefix), QLatin1String(suffix)));
    };
    m_fontProperties.emplace_back(prefix, FontProperties{prop("NAM"), prop("SIZ"), prop("STY"), prop("WGHT")});
    return m_fontProperties.back().second;
}

TOracleCanvasFont TOracleCanvasRenderer::fontOf(qint64 obj, const char *prefix, qint32 colorProp)
{
    const FontProperties &font = fontProperties(prefix);
    TOracleCanvasFont result;
    result.font = CanvasFont(text(obj, font.name), num(obj, font.size), num(obj, font.style), num(obj, font.weight));
    result.color = color(obj, colorProp, clWindowText);
    return result;
}

QFontMetrics TOracleCanvasRenderer::metrics(const QFont &font) const
{
    // Measuring against the picture uses its resolution, so the widths match the text as it is
    // painted there.
    return QFontMetrics(font, &m_image);
}

void TOracleCanvasRenderer::drawText(const QFont &font, quint32 color, const QPointF &baseline, const QString &s)
{
    // Font and pen stay changed on the shared painter afterwards, so a caller that needs its
    // earlier ones has to save and restore them.
    m_painter->setFont(font);
    m_painter->setPen(CanvasColorToQColor(color));
    m_painter->drawText(baseline, s);
}

void TOracleCanvasRenderer::drawTextCentred(const QFont &font, quint32 color, const QRectF &r, const QString &s)
{
    m_painter->setFont(font);
    m_painter->setPen(CanvasColorToQColor(color));
    // With TextSingleLine a line break in the text counts as a space, so the text cannot wrap out
    // of its row.
    m_painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, s);
}

QRect TOracleCanvasRenderer::cutToPicture(QRect r) const
{
    // QRect's right and bottom are the last pixels inside, hence the -1. In a picture 100 wide, a
    // rectangle at 90 with width 20 ends at 109 and is cut to 99, leaving width 10. One that
    // starts beyond the edge comes out with a negative width, that is, empty.
    r.setRight(std::min(r.right(), m_image.width() - 1));
    r.setBottom(std::min(r.bottom(), m_image.height() - 1));
    return r;
}

// ---------------------------------------------------------------- graphics

TOracleCanvasRenderer::Graphic TOracleCanvasRenderer::graphicOf(qint64 obj)
{
    Graphic g;
    g.obj = obj;
    g.rect = rectOf(obj);
    // Taken in floating point, because QRect's own centre is a whole pixel: for a width of 11 at 0
    // it gives 5, while the middle is 5.5.
    g.centre = QRectF(g.rect).center();
    // The angle is stored in 64ths of a degree: 2880 is 45 degrees.
    g.angle = real(obj, D2FP_INTERNAL_ROTATION_ANGLE) / 64.0;
    g.lineWidth = TOracleCanvasUnits::LineWidth(real(obj, D2FP_INTERNAL_LIN_WID));
    g.dash = canvasrender::dashPatternText(num(obj, D2FP_DASH_STY));
    g.fill = color(obj, D2FP_BACK_COLOR, CanvasColorNone);
    // A fill needs both a colour and a pattern; without either one the shape is left unfilled.
    if (canvasrender::isNoPattern(text(obj, D2FP_FILL_PAT)))
        g.fill = CanvasColorNone;
    // Unlike the fill, an unset edge colour still draws, in black. The edge pattern is not looked
    // at here; drawTextGraphic does that for its own box.
    g.edge = color(obj, D2FP_EDGE_FORE_COLOR, CanvasColorBlack);
    return g;
}

QPointF TOracleCanvasRenderer::rotated(const Graphic &g, const QPointF &pt) const
{
    // Besides saving work, this leaves the points of an unrotated shape unrounded.
    if (g.angle == 0)
        return pt;
    const double a = g.angle * std::numbers::pi / 180.0;
    const double dx = pt.x() - g.centre.x();
    const double dy = pt.y() - g.centre.y();
    // With y growing downwards a positive angle turns clockwise on the screen, the same way as
    // QPainter::rotate. Around the centre (50, 50), the point (60, 50) turned by 90 degrees lands
    // at (50, 60), below the centre. The result is rounded to whole pixels.
    return QPointF(RoundHalfEven(g.centre.x() + dx * std::cos(a) - dy * std::sin(a)),
                   RoundHalfEven(g.centre.y() + dx * std::sin(a) + dy * std::cos(a)));
}

QPolygonF TOracleCanvasRenderer::rotated(const Graphic &g, const QPolygonF &pts) const
{
    QPolygonF result;
    for (const QPointF &pt : pts)
        result << rotated(g, pt);
    return result;
}

void TOracleCanvasRenderer::fillAndOutline(const Graphic &g, const QPolygonF &fillPoints, const QPolygonF &outline,
                                           bool closed, const QString &dash)
{
    // Fewer than three points enclose no area. The fill joins the last point to the first even
    // when the outline is left open, so an open arc or polygon is filled up to that straight line.
    if (!IsCanvasColorNone(g.fill) && fillPoints.size() > 2) {
        // The state is saved so that antialiasing, pen and brush do not carry over to whatever is
        // drawn next.
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing, true);
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(CanvasColorToQColor(g.fill));
        m_painter->drawPolygon(fillPoints);
        m_painter->restore();
    }
    if (!IsCanvasColorNone(g.edge))
        canvaspaint::drawOutline(*m_painter, outline, closed, CanvasColorToQColor(g.edge), g.lineWidth, dash);
}

void TOracleCanvasRenderer::drawGraphic(qint64 obj)
{
    const int type = num(obj, D2FP_GRAPHICS_TYP);
    const Graphic g = graphicOf(obj);
    if (type == D2FC_GRTY_TEXT)
        drawTextGraphic(g);
    else if (type == D2FC_GRTY_LINE)
        drawLine(g);
    else if (type == D2FC_GRTY_FRAME)
        drawFrame(g);
    else if (type == D2FC_GRTY_RECT)
        drawRect(g);
    else if (type == D2FC_GRTY_RREC)
        drawRoundRect(g);
    else if (type == D2FC_GRTY_ARC)
        drawArc(g);
    else if (type == D2FC_GRTY_IMAGE)
        drawImage(g);
    else if (type == D2FC_GRTY_POLY)
        drawPolygon(g);
    // Groups draw nothing: their members are listed by themselves.
}

void TOracleCanvasRenderer::drawLine(const Graphic &g)
{
    const QRectF r(g.rect);
    QPointF start = rotated(g, r.topLeft());
    // The line is the diagonal of its rectangle. The end is computed as position plus width,
    // because QRect's right edge would fall one pixel short.
    QPointF end = rotated(g, QPointF(r.x() + r.width(), r.y() + r.height()));
    // The heads are drawn in the edge colour as well, so without one there is nothing left to
    // draw.
    if (IsCanvasColorNone(g.edge))
        return;
    canvaspaint::drawOutline(*m_painter, QPolygonF({start, end}), false, CanvasColorToQColor(g.edge), g.lineWidth,
                             g.dash);
    const int arrows = num(g.obj, D2FP_ARROW_STY);
    // The heads sit on the line as drawn (see drawOutline).
    const QPointF shift = g.lineWidth % 2 == 1 ? QPointF(0.5, 0.5) : QPointF();
    start += shift;
    end += shift;
    const QPointF mid = (start + end) / 2;
    if (arrows == D2FC_ARST_START || arrows == D2FC_ARST_BOTH)
        drawArrowHead(start, end, g.edge);
    if (arrows == D2FC_ARST_END || arrows == D2FC_ARST_BOTH)
        drawArrowHead(end, start, g.edge);
    // From the middle: the base sits on the midpoint, the tip 20 pixels further on.
    auto towards = [&mid](const QPointF &target) {
        const QPointF d = target - mid;
        const double len = std::hypot(d.x(), d.y());
        // For a line of no length this answers the midpoint itself, and drawArrowHead then draws
        // nothing because tip and direction coincide. Otherwise, with the midpoint at (50, 0) and
        // the target at (100, 0), the tip lies at (70, 0).
        return len > 0 ? mid + d * (20.0 / len) : mid;
    };
    if (arrows == D2FC_ARST_MDLTOSTRT)
        drawArrowHead(towards(start), mid, g.edge);
    if (arrows == D2FC_ARST_MDLTOEND)
        drawArrowHead(towards(end), mid, g.edge);
}

// Draws a filled triangle with its point at tip and its base 20 pixels away in the direction of
// towards. With the tip at (0, 0) and towards at (100, 0), the base corners are (20, 5.77) and
// (20, -5.77). The size does not depend on the line's length or width.
void TOracleCanvasRenderer::drawArrowHead(const QPointF &tip, const QPointF &towards, quint32 color)
{
    const QPointF d = towards - tip;
    const double len = std::hypot(d.x(), d.y());
    // Without a distance there is no direction, and the division below would be by zero.
    if (len == 0)
        return;
    const QPointF unit = d / len;
    const QPointF normal(-unit.y(), unit.x());
    const QPointF base = tip + unit * 20.0;
    const double halfWidth = 5.773503;  // 20 * tan(16.1 degrees): a slim head
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(CanvasColorToQColor(color));
    m_painter->drawPolygon(QPolygonF({tip, base + normal * halfWidth, base - normal * halfWidth}));
    m_painter->restore();
}

void TOracleCanvasRenderer::drawRect(const Graphic &g)
{
    const QRectF r(g.rect);
    // The corners go around the rectangle in order, so that the polygon does not cross itself.
    // They use position plus width, as in drawLine.
    const QPolygonF corners = rotated(g, QPolygonF({r.topLeft(), QPointF(r.x() + r.width(), r.y()),
                                                    QPointF(r.x() + r.width(), r.y() + r.height()),
                                                    QPointF(r.x(), r.y() + r.height())}));
    fillAndOutline(g, corners, corners, true, g.dash);
}

void TOracleCanvasRenderer::drawRoundRect(const Graphic &g)
{
    const QRectF r(g.rect);
    // The radius is 5 percent of the longer side, but at most 45 percent of either side so that
    // opposite corners do not meet. For 200 x 10 it is 10 across and, capped, 4.5 down.
    const double radius = 0.05 * std::max(r.width(), r.height());
    const double rx = std::min(radius, 0.45 * r.width());
    const double ry = std::min(radius, 0.45 * r.height());
    QPainterPath path;
    path.addRoundedRect(r, rx, ry);
    // The step added last applies first: the centre moves to the origin, the shape turns there,
    // and then it moves back. Unlike rotated(), this does not round the points, which keeps the
    // curves smooth.
    QTransform turn;
    turn.translate(g.centre.x(), g.centre.y());
    turn.rotate(g.angle);
    turn.translate(-g.centre.x(), -g.centre.y());
    const QPolygonF outline = turn.map(path).toFillPolygon();
    // The corners are drawn solid whatever the dash style.
    fillAndOutline(g, outline, outline, true, QString());
}

void TOracleCanvasRenderer::drawArc(const Graphic &g)
{
    const QRectF r(g.rect);
    const double start = real(g.obj, D2FP_INTERNAL_STRT_ANGLE) / 64.0;
    const double end = real(g.obj, D2FP_INTERNAL_END_ANGLE) / 64.0;
    QPainterPath path;
    // Equal start and end angles mean the whole ellipse, not an empty arc; the tolerance absorbs
    // small differences between the two.
    const bool full = std::abs(start - end) < 0.1;
    if (full) {
        path.addEllipse(r);
    } else {
        // Angles count counter-clockwise from three o'clock, as on the screen.
        path.arcMoveTo(r, start);
        // arcTo takes a sweep and not an end angle: 30 to 120 sweeps 90 degrees counter-clockwise,
        // and an end below the start gives a negative sweep, which runs clockwise.
        path.arcTo(r, start, end - start);
    }
    QTransform turn;
    turn.translate(g.centre.x(), g.centre.y());
    turn.rotate(g.angle);
    turn.translate(-g.centre.x(), -g.centre.y());
    QPolygonF points = turn.map(path).toFillPolygon();
    if (!full && points.size() > 1 && points.first() == points.last())
        points.removeLast();  // the arc's own points, not closed back to its start
    fillAndOutline(g, points, points, full, g.dash);
}

void TOracleCanvasRenderer::drawPolygon(const Graphic &g)
{
    QPolygonF points;
    // The points carry canvas positions of their own, so they are scaled like the position in
    // rectOf and not offset by the graphic's rectangle.
    for (qint64 point : chain(g.obj, D2FP_POINT))
        points << QPointF(m_units.X(real(point, D2FP_X_POS)), m_units.Y(real(point, D2FP_Y_POS)));
    points = rotated(g, points);
    // The outline is not closed for the caller: it ends at the last point, unless that repeats the
    // first.
    fillAndOutline(g, points, points, false, g.dash);
}

void TOracleCanvasRenderer::drawImage(const Graphic &g)
{
    QImage picture;
    // A failing export must not end the whole rendering, so it is turned into a null picture, the
    // same answer the source may give by itself.
    try {
        picture = m_source.GetGraphicImage(g.obj);
    } catch (const std::exception &) {
        picture = QImage();  // an image that cannot be exported shows as a black box
    }
    if (picture.isNull()) {
        m_painter->fillRect(g.rect, Qt::black);
        return;
    }
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The picture is stretched to the rectangle, whatever its own proportions.
    m_painter->drawImage(QRectF(g.rect), picture);
    m_painter->restore();
}

void TOracleCanvasRenderer::drawFrame(const Graphic &g)
{
    const QRect r = g.rect;
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // A frame's fill defaults to white and is dropped only for the pattern "none".
    quint32 fill = color(g.obj, D2FP_BACK_COLOR, CanvasColorWhite);
    if (text(g.obj, D2FP_FILL_PAT) == QLatin1String("none"))
        fill = CanvasColorNone;

    // The frame is built in a picture of its own so that the title's gap can be erased from it
    // without erasing what is already on the canvas beneath.
    QImage work = NewCanvasPicture(r.size());
    // An opaque fill covers every pixel (below); only without one does the work
    // picture start out transparent.
    if (IsCanvasColorNone(fill))
        work.fill(Qt::transparent);
    const TOracleCanvasFont titleFont = fontOf(g.obj, "FRAME_TTL_FONT", D2FP_FRAME_TTL_FORE_COLOR);
    const QString title = text(g.obj, D2FP_FRAME_TTL);
    QRect titleBox;
    {
        QPainter wp(&work);
        const QRect local(QPoint(0, 0), r.size());
        if (!IsCanvasColorNone(fill))
            wp.fillRect(local, CanvasColorToQColor(fill));
        // A lowered or raised bevel replaces the plain edge; the edge colour counts only for the
        // other bevel styles.
        const int bevel = num(g.obj, D2FP_BEVEL);
        if (bevel == D2FC_BEST_LOWERED)
            canvaspaint::drawSunkenEdge(wp, local);
        else if (bevel == D2FC_BEST_RAISED)
            canvaspaint::drawRaisedEdge(wp, local);
        else if (!IsCanvasColorNone(g.edge))
            canvaspaint::drawFrameRect(wp, local, CanvasColorToQColor(g.edge));

        if (!title.isEmpty()) {
            const QFontMetrics fm = metrics(titleFont.font);
            const int h = fm.height();
            const int spacing = m_units.X(real(g.obj, D2FP_FRAME_TTL_SPCING));
            const int offset = m_units.X(real(g.obj, D2FP_FRAME_TTL_OFST));
            const int boxWidth = fm.horizontalAdvance(title) + 2 * spacing;
            const int align = num(g.obj, D2FP_FRAME_TTL_ALIGN);
            // The offset is measured from the side the title is aligned to and moves a centred
            // title to the right. In a frame 200 wide with a box of 70 and an offset of 10, the
            // box starts at 10 for left, 120 for right and 75 for centred.
            int left;
            if (align == D2FC_JUST_LEFT || align == D2FC_JUST_START)
                left = offset;
            else if (align == D2FC_JUST_RIGHT || align == D2FC_JUST_END)
                left = r.width() - boxWidth - offset;
            else
                left = (r.width() - boxWidth) / 2 + offset;
            // The box straddles the frame's top edge. A font height of 15 gives a top of -7 and a
            // height of 14, seven rows above the edge and seven below.
            titleBox = QRect(left, -(h / 2), boxWidth, h / 2 + h / 2);
            // The border does not run through the title.
            wp.setCompositionMode(QPainter::CompositionMode_Source);
            wp.fillRect(titleBox.intersected(local), Qt::transparent);
        }
    }
    canvaspaint::drawPictureInBands(*m_painter, r.topLeft(), work);
    // The title goes straight onto the canvas, because the upper half of its box lies above the
    // frame and so outside the work picture. The box is moved from frame to canvas coordinates for
    // this.
    if (!title.isEmpty())
        drawTextCentred(titleFont.font, titleFont.color, QRectF(titleBox.translated(r.topLeft())), title);
}

void TOracleCanvasRenderer::drawTextGraphic(const Graphic &g)
{
    // For a text the edge is optional, so the copy replaces the black default with none and also
    // drops the edge when its pattern draws nothing.
    Graphic box = g;
    box.edge = color(g.obj, D2FP_EDGE_FORE_COLOR, CanvasColorNone);
    if (canvasrender::isNoPattern(text(g.obj, D2FP_EDGE_PAT)))
        box.edge = CanvasColorNone;
    const QRectF r(g.rect);
    const QPolygonF corners = rotated(g, QPolygonF({r.topLeft(), QPointF(r.x() + r.width(), r.y()),
                                                    QPointF(r.x() + r.width(), r.y() + r.height()),
                                                    QPointF(r.x(), r.y() + r.height())}));
    fillAndOutline(box, corners, corners, true, g.dash);

    // A compound text is a chain of lines, and a line is a chain of segments with fonts and
    // colours of their own.
    const QList<qint64> lines = chain(g.obj, D2FP_CMPTXT);
    if (lines.isEmpty()) {
        drawPlainGraphicText(g);
        return;
    }
    int top = g.rect.top();
    for (qint64 line : lines) {
        struct Segment
        {
            TOracleCanvasFont font;
            QString text;
        };
        // The segments are collected before any is drawn, since the shared base line depends on
        // the tallest font and the deepest descent in the line. Heights of 16 and 20 with descents
        // of 3 and 5 put the base line at top + 15 and the next line at top + 20.
        QList<Segment> segments;
        int lineHeight = 0;
        int descent = 0;
        for (qint64 seg : chain(line, D2FP_TEXT_SEG)) {
            Segment s{fontOf(seg, "FONT", D2FP_FORE_COLOR), text(seg, D2FP_TEXT)};
            const QFontMetrics fm = metrics(s.font.font);
            lineHeight = std::max(lineHeight, fm.height());  // the height of "Mg"
            descent = std::max(descent, fm.descent());
            segments.append(s);
        }
        int x = g.rect.left();
        const int baseline = top + lineHeight - descent;
        for (const Segment &s : segments) {
            if (g.angle == 0) {
                drawText(s.font.font, s.font.color, QPointF(x, baseline), s.text);
            } else {
                // The layout is done as if unrotated; then the segment's starting point is turned
                // around the graphic's centre and the text is drawn from there at the angle,
                // rounded to whole degrees.
                const QPointF at = rotated(g, QPointF(x, baseline));
                m_painter->save();
                m_painter->translate(at);
                m_painter->rotate(RoundHalfEven(g.angle));
                drawText(s.font.font, s.font.color, QPointF(0, 0), s.text);
                m_painter->restore();
            }
            x += metrics(s.font.font).horizontalAdvance(s.text);
        }
        // A line without segments has height 0 and takes up no room.
        top += lineHeight;
    }
}

void TOracleCanvasRenderer::drawPlainGraphicText(const Graphic &g)
{
    // A text graphic without compound texts carries its text as one value, in the
    // graphic's own font, one line per line of the value.
    QString value = text(g.obj, D2FP_GRA_TEXT);
    if (value.isEmpty())
        return;
    // The pair has to be replaced first; otherwise "\r\n" would become two line breaks.
    value.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const TOracleCanvasFont font = fontOf(g.obj, "GRA_FONT", D2FP_GRA_FONT_COLOR);
    const QFontMetrics fm = metrics(font.font);
    int baseline = g.rect.top() + fm.ascent();
    for (const QString &line : value.split(QLatin1Char('\n'))) {
        if (g.angle == 0) {
            drawText(font.font, font.color, QPointF(g.rect.left(), baseline), line);
        } else {
            const QPointF at = rotated(g, QPointF(g.rect.left(), baseline));
            m_painter->save();
            m_painter->translate(at);
            m_painter->rotate(RoundHalfEven(g.angle));
            drawText(font.font, font.color, QPointF(0, 0), line);
            m_painter->restore();
        }
        // Empty lines survive the split and move the base line on like the others, so blank lines
        // in the value show as gaps.
        baseline += fm.height();
    }
}
