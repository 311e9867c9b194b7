/*
 * Draws scalable pictures for actions, script elements, buttons and file kinds, picked by an
 * index. Each public drawing function saves the painter, turns on antialiasing, lays a Grid over
 * the target rectangle, calls the shape helpers from back to front and restores the painter. The
 * helpers take positions in grid units and, apart from pin, leave their pen and brush set on the
 * shared painter, so a following shape must set its own look or accept the last one. CogWheelPath
 * stands apart: it works in painter coordinates and only builds a path.
 */
#include "actionglyphs.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

// The colours of the pictures: few, clear and the same in every list.
const QColor Outline(46, 52, 54);
const QColor Paper(250, 250, 248);
const QColor Blue(52, 101, 164);
const QColor LightBlue(114, 159, 207);
const QColor Green(78, 154, 6);
const QColor LightGreen(138, 226, 52);
const QColor Red(204, 0, 0);
const QColor Orange(245, 121, 0);
const QColor Yellow(237, 212, 0);
const QColor Grey(136, 138, 133);
const QColor LightGrey(211, 215, 207);
const QColor Brown(193, 125, 17);
const QColor Purple(117, 80, 123);

// A square of 16 units: every picture is drawn on this grid and scales with
// the square, so one drawing serves 12, 16, 24, 32 and 48 pixels.
class Grid
{
public:
    // The unit comes from the width alone and serves both axes, so the height of a rectangle that
    // isn't square has no effect. A width of 24 pixels gives u = 1.5.
    Grid(QPainter &painter, const QRectF &r) : p(painter), m_r(r), u(r.width() / 16.0) {}

    // Turns grid units into painter coordinates: at 32 pixels u is 2, so at(8, 8) lies 16 pixels
    // right of and below the corner of the square.
    QPointF at(double x, double y) const { return {m_r.left() + x * u, m_r.top() + y * u}; }
    QRectF box(double x, double y, double w, double h) const { return {at(x, y), QSizeF(w * u, h * u)}; }
    // Takes points in units. Passing it results of at() would scale and shift them twice.
    QPolygonF poly(std::initializer_list<QPointF> units) const
    {
        QPolygonF points;
        for (const QPointF &q : units)
            points << at(q.x(), q.y());
        return points;
    }
    QPen pen(const QColor &colour, double width = 1.0) const
    {
        // The floor of 0.8 keeps thin lines visible at small sizes: width 1 at 12 pixels would
        // come to only 0.75. Callers that pass 0.1 get this thinnest line at all the sizes named
        // above.
        return QPen(colour, std::max(0.8, width * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
    // Outline and fill for the next shapes.
    void look(const QColor &fill, const QColor &line = Outline, double width = 1.0) const
    {
        p.setPen(pen(line, width));
        p.setBrush(fill);
    }
    // Sets a line without a fill. Clearing the brush matters for paths, ellipses and rounded
    // rectangles, which would otherwise be filled with the colour of the shape before.
    void stroke(const QColor &line, double width) const
    {
        p.setPen(pen(line, width));
        p.setBrush(Qt::NoBrush);
    }

    // A reference, so the const methods can still paint, and the grid must not outlive the
    // painter.
    QPainter &p;

private:
    QRectF m_r;

public:
    // Public because radii and font sizes go to the painter in pixels, and the helpers have to
    // scale those themselves.
    const double u;
};

// A sheet of paper with a folded corner.
void page(const Grid &g, double x, double y, double w, double h, const QColor &fill = Paper)
{
    // Taking the shorter side keeps the fold inside narrow pages: a page of 10 by 14 units gets a
    // fold of 3.5.
    const double fold = std::min(w, h) * 0.35;
    g.look(fill);
    // The outline skips the folded corner, and the polyline after it adds the crease. A polyline
    // is never filled, so the brush doesn't matter there.
    g.p.drawPolygon(g.poly({{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}}));
    g.p.drawPolyline(g.poly({{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}}));
}

// Lines of text on a page.
void textLines(const Grid &g, double x, double y, double w, int lines, const QColor &colour = Grey)
{
    g.stroke(colour, 0.9);
    // Lines lie 2 units apart and the last one is cut to 60 percent, like the end of a paragraph.
    // With w = 5 and three lines, the last is 3 units long; a single line counts as the last and
    // is shortened too.
    for (int i = 0; i < lines; ++i)
        g.p.drawLine(g.at(x, y + 2 * i), g.at(x + (i == lines - 1 ? w * 0.6 : w), y + 2 * i));
}

// A disk of s by s units with its top left corner at (x, y). The shape is laid out on 14 units and
// k scales it, so s = 12 shrinks each measure by 12/14 while the line widths stay as they are.
void floppy(const Grid &g, double x, double y, double s, const QColor &colour)
{
    const double k = s / 14.0;
    g.look(colour);
    g.p.drawPolygon(g.poly({{x, y}, {x + 12 * k, y}, {x + 14 * k, y + 2 * k}, {x + 14 * k, y + 14 * k}, {x, y + 14 * k}}));
    // The shutter at the top and the label at the bottom use a thinner outline than the case, so
    // they stay readable when the disk is small.
    g.look(Paper, Outline, 0.7);
    g.p.drawRect(g.box(x + 3 * k, y + 0.5 * k, 8 * k, 4.5 * k));
    g.look(LightGrey, Outline, 0.7);
    g.p.drawRect(g.box(x + 2.5 * k, y + 8 * k, 9 * k, 6 * k));
}

// Draws the back with its raised tab first and then the front over it. An open folder gets a
// slanted front whose top edge is shifted to the right; a closed one gets a plain rectangle.
void folder(const Grid &g, bool open)
{
    g.look(Brown.lighter(120));
    g.p.drawPolygon(g.poly({{1, 3}, {6, 3}, {7.5, 5}, {14, 5}, {14, 14}, {1, 14}}));
    g.look(Yellow.darker(105));
    if (open)
        g.p.drawPolygon(g.poly({{3.5, 7.5}, {15.5, 7.5}, {13.5, 14}, {1, 14}}));
    else
        g.p.drawRect(g.box(1, 6.5, 13, 7.5));
}

void magnifier(const Grid &g, double cx, double cy, double rad, double handle)
{
    // The handle goes first so that the lens covers its inner end.
    g.stroke(Outline, 2.2);
    // 0.7071 is the sine and cosine of 45 degrees, so (cx + d, cy + d) lies on the rim. With a
    // centre of 6.5, a radius of 4.8 and a handle of 5, the handle runs from about 9.9 to 14.9 on
    // both axes.
    const double d = rad * 0.7071;
    g.p.drawLine(g.at(cx + d, cy + d), g.at(cx + d + handle, cy + d + handle));
    g.look(QColor(220, 235, 250), Outline, 1.3);
    g.p.drawEllipse(g.at(cx, cy), rad * g.u, rad * g.u);
}

void pencil(const Grid &g, double x0, double y0, double x1, double y1)
{
    // A pencil from its tip (x0, y0) towards (x1, y1), 3 units thick.
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // The two ends must differ, because this length divides everything below.
    const double len = std::hypot(dx, dy);
    // (nx, ny) is the direction turned by a right angle and cut to half the thickness; adding and
    // subtracting it gives the two long edges.
    const double nx = -dy / len * 1.5;
    const double ny = dx / len * 1.5;
    // The shaft starts 3 units from the tip and the wooden point fills the gap. From (2, 14) to
    // (13, 3) the direction is about (0.71, -0.71), so the shaft starts near (4.1, 11.9).
    const double tx = x0 + dx / len * 3;
    const double ty = y0 + dy / len * 3;
    g.look(Yellow);
    g.p.drawPolygon(g.poly({{tx + nx, ty + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {tx - nx, ty - ny}}));
    g.look(QColor(233, 185, 110));
    g.p.drawPolygon(g.poly({{x0, y0}, {tx + nx, ty + ny}, {tx - nx, ty - ny}}));
}

// A plus sign centred on (cx, cy), s units across, with arms a third as thick. It is one polygon
// of twelve corners and not two bars, so that no outline runs through the middle.
void plus(const Grid &g, double cx, double cy, double s, const QColor &colour)
{
    const double t = s / 3;
    g.look(colour, colour.darker(150), 0.8);
    g.p.drawPolygon(g.poly({{cx - t / 2, cy - s / 2}, {cx + t / 2, cy - s / 2}, {cx + t / 2, cy - t / 2},
                            {cx + s / 2, cy - t / 2}, {cx + s / 2, cy + t / 2}, {cx + t / 2, cy + t / 2},
                            {cx + t / 2, cy + s / 2}, {cx - t / 2, cy + s / 2}, {cx - t / 2, cy + t / 2},
                            {cx - s / 2, cy + t / 2}, {cx - s / 2, cy - t / 2}, {cx - t / 2, cy - t / 2}}));
}

// The bar is as thick as the arms of plus, so both signs match at the same s. The parameters must
// stay the same as those of plus, because boxSign picks one of the two functions in a single
// expression.
void minus(const Grid &g, double cx, double cy, double s, const QColor &colour)
{
    g.look(colour, colour.darker(150), 0.8);
    g.p.drawRect(g.box(cx - s / 2, cy - s / 6, s, s / 3));
}

void cross(const Grid &g, double cx, double cy, double s, const QColor &colour, double width)
{
    // Both dark strokes come before both coloured ones. Finishing one diagonal at a time would lay
    // the dark edge of the second across the first. The extra width of 1 leaves half a unit of
    // border on each side.
    g.stroke(colour.darker(140), width + 1);
    g.p.drawLine(g.at(cx - s / 2, cy - s / 2), g.at(cx + s / 2, cy + s / 2));
    g.p.drawLine(g.at(cx + s / 2, cy - s / 2), g.at(cx - s / 2, cy + s / 2));
    g.stroke(colour, width);
    g.p.drawLine(g.at(cx - s / 2, cy - s / 2), g.at(cx + s / 2, cy + s / 2));
    g.p.drawLine(g.at(cx + s / 2, cy - s / 2), g.at(cx - s / 2, cy + s / 2));
}

void tick(const Grid &g, const QColor &colour)
{
    // The same line is drawn twice, wide and dark and then narrower in the colour, which leaves a
    // border of 0.7 units on each side.
    g.stroke(colour.darker(150), 3.6);
    g.p.drawPolyline(g.poly({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
    g.stroke(colour, 2.2);
    g.p.drawPolyline(g.poly({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
}

// A round sign with a white mark: a letter or a bar.
void roundSign(const Grid &g, const QColor &colour, const QString &letter)
{
    g.look(colour, colour.darker(150));
    g.p.drawEllipse(g.box(1, 1, 14, 14));
    // An empty letter asks for the white bar, as on a no-entry sign; its box is centred on (8, 8).
    if (letter.isEmpty()) {
        g.look(Qt::white, Qt::white, 0.1);
        g.p.drawRect(g.box(4, 6.8, 8, 2.4));
        return;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    // Letters below 7 pixels would be unreadable, so the size stops there: 16 pixels give 11, 12
    // pixels give 8 and 8 pixels give 7 instead of 5.
    font.setPixelSize(std::max(7, int(11 * g.u)));
    font.setBold(true);
    g.p.setFont(font);
    // Text takes its colour from the pen, not from the brush.
    g.p.setPen(Qt::white);
    g.p.drawText(g.box(1, 1, 14, 14), Qt::AlignCenter, letter);
}

void warningSign(const Grid &g)
{
    g.look(Yellow, Brown);
    g.p.drawPolygon(g.poly({{8, 1}, {15.3, 14.5}, {0.7, 14.5}}));
    g.stroke(Outline, 2);
    g.p.drawLine(g.at(8, 5.5), g.at(8, 9.5));
    // A point drawn with a round pen 2 units wide comes out as the dot of the exclamation mark.
    g.p.drawPoint(g.at(8, 12.3));
}

// A filled arrow pointing right along the middle row y, from x0 to x1.
void arrowRight(const Grid &g, double x0, double x1, double y, double h, const QColor &colour)
{
    // The head is as long as 0.9 of the arrow's height, or of its length when that is less, so
    // some shaft always remains. From 1 to 15 with h = 10 the head takes 9 units and the shaft 5;
    // the shaft is half as high as the head.
    const double head = std::min(h, x1 - x0) * 0.9;
    g.look(colour, colour.darker(160), 0.8);
    g.p.drawPolygon(g.poly({{x0, y - h / 4}, {x1 - head, y - h / 4}, {x1 - head, y - h / 2}, {x1, y},
                            {x1 - head, y + h / 2}, {x1 - head, y + h / 4}, {x0, y + h / 4}}));
}

// The mirror of arrowRight. The ends are still given from left to right, so x0 is the tip and must
// be less than x1.
void arrowLeft(const Grid &g, double x0, double x1, double y, double h, const QColor &colour)
{
    const double head = std::min(h, x1 - x0) * 0.9;
    g.look(colour, colour.darker(160), 0.8);
    g.p.drawPolygon(g.poly({{x1, y - h / 4}, {x0 + head, y - h / 4}, {x0 + head, y - h / 2}, {x0, y},
                            {x0 + head, y + h / 2}, {x0 + head, y + h / 4}, {x1, y + h / 4}}));
}

// An arrow down the column x, with its tip at y1 and its head w units wide. The head follows the
// same rule as in arrowRight, with w in place of the height.
void arrowDown(const Grid &g, double x, double y0, double y1, double w, const QColor &colour)
{
    const double head = std::min(w, y1 - y0) * 0.9;
    g.look(colour, colour.darker(160), 0.8);
    g.p.drawPolygon(g.poly({{x - w / 4, y0}, {x + w / 4, y0}, {x + w / 4, y1 - head}, {x + w / 2, y1 - head}, {x, y1},
                            {x - w / 2, y1 - head}, {x - w / 4, y1 - head}}));
}

// The ends are given from top to bottom as in arrowDown, so here y0 is the tip and y1 the foot.
void arrowUp(const Grid &g, double x, double y0, double y1, double w, const QColor &colour)
{
    const double head = std::min(w, y1 - y0) * 0.9;
    g.look(colour, colour.darker(160), 0.8);
    g.p.drawPolygon(g.poly({{x - w / 4, y1}, {x + w / 4, y1}, {x + w / 4, y0 + head}, {x + w / 2, y0 + head}, {x, y0},
                            {x - w / 2, y0 + head}, {x - w / 4, y0 + head}}));
}

// A curved arrow: undo (turning left) or redo (turning right).
void curvedArrow(const Grid &g, bool left, const QColor &colour)
{
    QPainterPath path;
    // Mirrors the picture about the middle column for redo: the tip at 1 moves to 15. Only x goes
    // through this, so both directions share the same heights.
    const auto x = [&](double v) { return left ? v : 16 - v; };
    path.moveTo(g.at(x(13), 13));
    path.cubicTo(g.at(x(14.5), 7), g.at(x(10), 4), g.at(x(5.5), 5.5));
    // The curve is an open path; with a brush set, drawPath would close and fill it. Calling
    // stroke before it prevents that.
    g.stroke(colour.darker(150), 3.4);
    g.p.drawPath(path);
    g.stroke(colour, 2);
    g.p.drawPath(path);
    // The head comes last and hides the end of the curve at (5.5, 5.5), which lies inside the
    // triangle.
    g.look(colour, colour.darker(150), 0.8);
    g.p.drawPolygon(g.poly({{x(1), 5.5}, {x(6.5), 1.5}, {x(6.5), 9.5}}));
}

void scissors(const Grid &g)
{
    g.stroke(Outline, 1.3);
    g.p.drawLine(g.at(4, 1), g.at(10, 11));
    g.p.drawLine(g.at(12, 1), g.at(6, 11));
    g.look(Red, Red.darker(150), 1.3);
    // Only the pen of look is wanted here. Without a fill, the handles stay rings and the ends of
    // the blades show inside them.
    g.p.setBrush(Qt::NoBrush);
    g.p.drawEllipse(g.box(2.5, 10, 4.5, 4.5));
    g.p.drawEllipse(g.box(9, 10, 4.5, 4.5));
}

void clipboard(const Grid &g)
{
    g.look(Brown);
    // The corner radii are in pixels, so one unit has to be given as g.u.
    g.p.drawRoundedRect(g.box(2, 2.5, 11, 13), g.u, g.u);
    g.look(Grey);
    g.p.drawRect(g.box(5, 1, 5, 3));
    // The sheet is drawn last and covers the lower right part of the board.
    page(g, 6, 6, 8, 9.5);
}

void printer(const Grid &g)
{
    // The order makes the paper pass through the machine: the body covers the foot of the upper
    // sheet, and the lower sheet then lies over the body.
    page(g, 4, 1, 8, 6);
    g.look(LightGrey);
    g.p.drawRoundedRect(g.box(1, 6, 14, 6), g.u, g.u);
    page(g, 4, 10, 8, 5);
    g.look(LightGreen, Green, 0.6);
    g.p.drawEllipse(g.box(12, 7.3, 1.6, 1.6));
}

void cog(const Grid &g, double cx, double cy, double outer, const QColor &colour)
{
    g.look(colour);
    // CogWheelPath expects painter coordinates, so the centre goes through at() and the radii are
    // multiplied by u. With outer = 7 the gaps between the teeth lie at 5.25 units and the hole
    // has a radius of 2.24.
    g.p.drawPath(CogWheelPath(g.at(cx, cy), outer * g.u, outer * 0.75 * g.u, outer * 0.32 * g.u));
}

void wrench(const Grid &g)
{
    // The handle is drawn wide and dark, then narrower in grey, which gives it a border of 0.8
    // units without building an outline.
    g.stroke(Outline, 4.2);
    g.p.drawLine(g.at(3, 13), g.at(9.5, 6.5));
    g.stroke(Grey, 2.6);
    g.p.drawLine(g.at(3, 13), g.at(9.5, 6.5));
    QPainterPath head;
    head.addEllipse(g.at(11, 5), 4 * g.u, 4 * g.u);
    QPainterPath mouth;
    mouth.addRect(g.box(11, 0, 6, 4));
    // Uniting the rectangle with a circle rounds the inner end of the mouth, and the whole opening
    // can then be cut from the head in one step.
    mouth = mouth.united([&] {
        QPainterPath c;
        c.addEllipse(g.at(12.3, 3.7), 1.8 * g.u, 1.8 * g.u);
        return c;
    }());
    g.look(Grey);
    // Cutting the path, instead of painting the mouth in a background colour, lets whatever lies
    // behind the picture show through the opening.
    g.p.drawPath(head.subtracted(mouth));
}

void eye(const Grid &g)
{
    QPainterPath lid;
    lid.moveTo(g.at(0.5, 8));
    // A quadratic curve reaches only halfway to its control point: with ends at 8 and a control
    // point at 0, the lid peaks at 4. The eye therefore spans 4 to 12, which leaves room for the
    // iris of radius 3.
    lid.quadTo(g.at(8, 0), g.at(15.5, 8));
    lid.quadTo(g.at(8, 16), g.at(0.5, 8));
    g.look(Paper);
    g.p.drawPath(lid);
    g.look(Blue, Outline, 0.6);
    g.p.drawEllipse(g.at(8, 8), 3 * g.u, 3 * g.u);
    g.look(Outline, Outline, 0.1);
    g.p.drawEllipse(g.at(8, 8), 1.3 * g.u, 1.3 * g.u);
}

void flag(const Grid &g, const QColor &colour)
{
    g.stroke(Outline, 1.4);
    g.p.drawLine(g.at(3, 1), g.at(3, 15));
    g.look(colour, colour.darker(150), 0.8);
    QPainterPath cloth;
    // The cloth starts at 3.6, within the right edge of the pole, whose stroke of 1.4 reaches 3.7,
    // so no gap shows between them.
    cloth.moveTo(g.at(3.6, 1.5));
    cloth.quadTo(g.at(8, 0), g.at(14, 2.5));
    cloth.lineTo(g.at(14, 9));
    cloth.quadTo(g.at(8, 7), g.at(3.6, 8.5));
    cloth.closeSubpath();
    g.p.drawPath(cloth);
}

void bug(const Grid &g)
{
    // Legs and feelers go first, so that the body and head lie over their inner ends.
    g.stroke(Outline, 1);
    for (int i = 0; i < 3; ++i) {
        // The outer ends are spread wider than the inner ones: the first leg rises from 7 to 6,
        // the second from 9.5 to 9, and the third stays level at 12.
        g.p.drawLine(g.at(4.5, 7 + 2.5 * i), g.at(1.5, 6 + 3 * i));
        g.p.drawLine(g.at(11.5, 7 + 2.5 * i), g.at(14.5, 6 + 3 * i));
    }
    g.p.drawLine(g.at(6.5, 3), g.at(5, 1));
    g.p.drawLine(g.at(9.5, 3), g.at(11, 1));
    g.look(Red);
    g.p.drawEllipse(g.box(4, 5, 8, 10));
    g.look(Outline);
    g.p.drawEllipse(g.box(5.5, 2.5, 5, 4));
    g.stroke(Outline, 0.8);
    g.p.drawLine(g.at(8, 6.5), g.at(8, 14.5));
}

void globe(const Grid &g)
{
    g.look(LightBlue, Blue);
    g.p.drawEllipse(g.box(1, 1, 14, 14));
    g.stroke(Blue, 0.8);
    g.p.drawEllipse(g.box(4.5, 1, 7, 14));
    // The lines across stop at 2.5 and 13.5 because the circle is narrower at those heights: at
    // 4.5 it runs from about 1.9 to 14.1.
    g.p.drawLine(g.at(8, 1), g.at(8, 15));
    g.p.drawLine(g.at(1, 8), g.at(15, 8));
    g.p.drawLine(g.at(2.5, 4.5), g.at(13.5, 4.5));
    g.p.drawLine(g.at(2.5, 11.5), g.at(13.5, 11.5));
}

void tree(const Grid &g)
{
    // The connecting lines come first; the three boxes then cover their ends.
    g.stroke(Outline, 1);
    g.p.drawLine(g.at(3.5, 4), g.at(3.5, 13));
    g.p.drawLine(g.at(3.5, 8), g.at(8, 8));
    g.p.drawLine(g.at(3.5, 13), g.at(8, 13));
    g.look(Blue);
    g.p.drawRect(g.box(1, 1, 5, 3.5));
    g.look(LightGreen.darker(110));
    g.p.drawRect(g.box(8, 6.2, 7, 3.5));
    g.p.drawRect(g.box(8, 11.2, 7, 3.5));
}

// A window with a title bar of 3 units, whatever its height, so h must be greater than 3 for any
// content to show.
void window(const Grid &g, double x, double y, double w, double h)
{
    g.look(Paper);
    g.p.drawRect(g.box(x, y, w, h));
    g.look(Blue);
    g.p.drawRect(g.box(x, y, w, 3));
}

void funnel(const Grid &g)
{
    g.look(LightBlue, Blue.darker(130));
    g.p.drawPolygon(g.poly({{1, 2}, {15, 2}, {9.5, 8.5}, {9.5, 14.5}, {6.5, 12.5}, {6.5, 8.5}}));
}

void database(const Grid &g, double x, double y, double w, double h)
{
    // The height of the ellipses that form the top and bottom, a quarter of the whole: 3.5 units
    // for h = 14. The straight sides start and end half of that from the edges.
    const double e = h * 0.25;
    QPainterPath body;
    body.moveTo(g.at(x, y + e / 2));
    body.lineTo(g.at(x, y + h - e / 2));
    // Qt counts angles counter-clockwise from three o'clock, so 180 with a sweep of 180 runs along
    // the lower half from left to right.
    body.arcTo(g.box(x, y + h - e, w, e), 180, 180);
    body.lineTo(g.at(x + w, y + e / 2));
    // The negative sweep goes back from right to left along the lower half of the top ellipse, so
    // the body ends at the front rim of the lid drawn after it.
    body.arcTo(g.box(x, y, w, e), 0, -180);
    g.look(LightGrey);
    g.p.drawPath(body);
    g.look(QColor(238, 238, 236));
    g.p.drawEllipse(g.box(x, y, w, e));
}

void table(const Grid &g, const QColor &head)
{
    g.look(Paper);
    g.p.drawRect(g.box(1, 2, 14, 12));
    g.look(head, Outline);
    g.p.drawRect(g.box(1, 2, 14, 3));
    g.stroke(Grey, 0.7);
    // Row lines start below the heading, which ends at 5, and all lines stop short of the outer
    // frame so as not to paint over it.
    for (double y : {8.0, 11.0})
        g.p.drawLine(g.at(1.5, y), g.at(14.5, y));
    for (double x : {5.7, 10.3})
        g.p.drawLine(g.at(x, 5), g.at(x, 13.5));
}

void lock(const Grid &g, bool open)
{
    g.stroke(Grey.darker(130), 1.8);
    QPainterPath shackle;
    shackle.moveTo(g.at(4.5, 8));
    shackle.lineTo(g.at(4.5, 5));
    // The sweep of -180 runs clockwise over the top, from the left leg to the right one, both at
    // height 5, the middle of the arc's box.
    shackle.arcTo(g.box(4.5, 1.5, 7, 7), 180, -180);
    shackle.lineTo(g.at(11.5, open ? 4 : 8));
    g.p.drawPath(open ? shackle.translated(g.u * 3, -g.u) : shackle);
    // The body starts at 7.5 and the closed shackle ends at 8, so drawing the body last hides the
    // ends of both legs.
    g.look(Yellow.darker(110), Brown);
    g.p.drawRoundedRect(g.box(2.5, 7.5, 11, 7.5), g.u, g.u);
}

void key(const Grid &g)
{
    g.stroke(Brown.darker(130), 2.4);
    g.p.drawLine(g.at(7, 9), g.at(14.5, 9));
    g.p.drawLine(g.at(12.5, 9), g.at(12.5, 12));
    g.p.drawLine(g.at(14.5, 9), g.at(14.5, 12));
    // The bow is drawn over the shaft, which starts at 7, inside the bow's right edge at 8.
    g.look(Yellow, Brown.darker(130));
    g.p.drawEllipse(g.box(1, 5, 7, 8));
    // The hole is painted in the paper colour and not cut out, so it looks the same on any
    // background.
    g.look(Paper, Brown.darker(130), 0.7);
    g.p.drawEllipse(g.box(2.8, 7.7, 2.4, 2.4));
}

void chain(const Grid &g)
{
    g.stroke(Grey.darker(130), 1.8);
    // A radius of half the height gives fully round ends. The two links overlap between 6.5 and
    // 9.5.
    g.p.drawRoundedRect(g.box(1.5, 5.5, 8, 5), 2.5 * g.u, 2.5 * g.u);
    g.stroke(Blue, 1.8);
    g.p.drawRoundedRect(g.box(6.5, 5.5, 8, 5), 2.5 * g.u, 2.5 * g.u);
}

void star(const Grid &g, const QColor &colour)
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        // Ten corners at steps of 36 degrees, starting straight up because y grows downwards. Even
        // corners lie on the outer radius and odd ones on the inner.
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double rad = i % 2 == 0 ? 7.3 : 3;
        // The centre sits at 8.6 because the two lower points reach down less than the top point
        // reaches up: the star runs from 1.3 to about 14.5.
        points << g.at(8 + std::cos(a) * rad, 8.6 + std::sin(a) * rad);
    }
    g.look(colour, colour.darker(160));
    g.p.drawPolygon(points);
}

void envelope(const Grid &g)
{
    g.look(Paper);
    g.p.drawRect(g.box(1, 3.5, 14, 10));
    g.p.drawPolyline(g.poly({{1, 3.5}, {8, 9.5}, {15, 3.5}}));
}

void clock(const Grid &g)
{
    g.look(Paper);
    g.p.drawEllipse(g.box(1, 1, 14, 14));
    g.stroke(Outline, 1.4);
    // One line through the centre makes both hands, which show four o'clock.
    g.p.drawPolyline(g.poly({{8, 3.5}, {8, 8}, {11.5, 10}}));
}

void bars(const Grid &g)
{
    g.stroke(Outline, 1);
    g.p.drawPolyline(g.poly({{1, 1}, {1, 15}, {15, 15}}));
    g.look(Blue);
    // For each bar, the top and the height add up to 14, so the bars share one base line. Keep
    // that sum when changing a height.
    g.p.drawRect(g.box(3, 8, 3, 6));
    g.look(Green);
    g.p.drawRect(g.box(7, 4, 3, 10));
    g.look(Orange);
    g.p.drawRect(g.box(11, 10, 3, 4));
}

void lightning(const Grid &g)
{
    g.look(Yellow, Brown);
    g.p.drawPolygon(g.poly({{9.5, 0.5}, {3, 9}, {7.5, 9}, {5.5, 15.5}, {13, 6.5}, {8.5, 6.5}}));
}

void person(const Grid &g)
{
    g.look(LightBlue, Blue.darker(130));
    g.p.drawEllipse(g.box(5, 1, 6, 6));
    QPainterPath body;
    body.moveTo(g.at(1.5, 15));
    // The shoulders are a single curve from one lower corner to the other. Closing the path adds
    // the straight bottom edge, which would otherwise get no outline.
    body.cubicTo(g.at(1.5, 8), g.at(14.5, 8), g.at(14.5, 15));
    body.closeSubpath();
    g.p.drawPath(body);
}

void pin(const Grid &g, bool upright)
{
    // Has its own save and restore because it turns the painter; without them, shapes drawn later
    // would be turned too.
    g.p.save();
    if (!upright) {
        // The painter rotates about its origin, so the centre of the picture is moved there,
        // turned clockwise by 45 degrees and moved back. All coordinates below stay those of the
        // upright pin.
        g.p.translate(g.at(8, 8));
        g.p.rotate(45);
        g.p.translate(-g.at(8, 8));
    }
    g.stroke(Grey.darker(140), 1.3);
    g.p.drawLine(g.at(8, 10), g.at(8, 15.5));
    g.look(Red);
    g.p.drawPolygon(g.poly({{5, 1}, {11, 1}, {10, 3}, {10, 6}, {12.5, 10}, {3.5, 10}, {6, 6}, {6, 3}}));
    g.p.restore();
}

void tab(const Grid &g)
{
    g.look(LightGrey);
    g.p.drawPolygon(g.poly({{1, 14}, {1, 4}, {2, 3}, {8, 3}, {9, 4}, {9, 6}, {15, 6}, {15, 14}}));
}

// A pair of angle brackets in a field 8 units wide and 5 high, with (x, y) as its top left corner.
void codeBrackets(const Grid &g, double x, double y, const QColor &colour)
{
    g.stroke(colour, 1.4);
    g.p.drawPolyline(g.poly({{x + 2.5, y}, {x, y + 2.5}, {x + 2.5, y + 5}}));
    g.p.drawPolyline(g.poly({{x + 5.5, y}, {x + 8, y + 2.5}, {x + 5.5, y + 5}}));
}

void shuffle(const Grid &g)
{
    arrowRight(g, 1, 15, 5, 6, Blue);
    arrowLeft(g, 1, 15, 11.5, 6, Orange);
}

void merge(const Grid &g)
{
    g.stroke(Blue, 2);
    g.p.drawPolyline(g.poly({{2, 2}, {7, 8}, {11, 8}}));
    g.stroke(Orange, 2);
    g.p.drawPolyline(g.poly({{2, 14}, {7, 8}}));
    // The arrow starts at 9 and is drawn last, so it covers the end of the joined line at 11.
    arrowRight(g, 9, 15.5, 8, 6, Green);
}

void moveArrows(const Grid &g)
{
    g.stroke(Blue, 1.4);
    g.p.drawLine(g.at(8, 2), g.at(8, 14));
    g.p.drawLine(g.at(2, 8), g.at(14, 8));
    // The heads are drawn over the ends of the two lines, and each tip lies half a unit from the
    // edge of the grid.
    g.look(Blue, Blue, 0.5);
    g.p.drawPolygon(g.poly({{8, 0.5}, {10.5, 3.5}, {5.5, 3.5}}));
    g.p.drawPolygon(g.poly({{8, 15.5}, {10.5, 12.5}, {5.5, 12.5}}));
    g.p.drawPolygon(g.poly({{0.5, 8}, {3.5, 5.5}, {3.5, 10.5}}));
    g.p.drawPolygon(g.poly({{15.5, 8}, {12.5, 5.5}, {12.5, 10.5}}));
}

void refresh(const Grid &g)
{
    g.stroke(Green.darker(140), 3.2);
    // drawArc counts in sixteenths of a degree. The arc starts at 100 degrees, just left of the
    // top, and runs 250 counter-clockwise to 350, leaving a gap at the upper right for the
    // arrowhead.
    g.p.drawArc(g.box(2.5, 2.5, 11, 11), 100 * 16, 250 * 16);
    g.stroke(Green, 1.8);
    g.p.drawArc(g.box(2.5, 2.5, 11, 11), 100 * 16, 250 * 16);
    g.look(Green, Green.darker(140), 0.7);
    g.p.drawPolygon(g.poly({{13.5, 0.5}, {14, 7}, {8, 5}}));
}

void trash(const Grid &g)
{
    g.look(LightGrey);
    g.p.drawPolygon(g.poly({{3, 4}, {13, 4}, {12, 15}, {4, 15}}));
    // The lid and its handle keep the look set for the can.
    g.p.drawRect(g.box(2, 2.5, 12, 1.5));
    g.p.drawRect(g.box(6, 1, 4, 1.5));
    g.stroke(Grey.darker(140), 0.8);
    for (double x : {6.0, 8.0, 10.0})
        g.p.drawLine(g.at(x, 6), g.at(x, 13));
}

void boxSign(const Grid &g, bool expand)
{
    // The sign below is 8 units wide in a box of 12, which leaves 2 units free on each side.
    // Choosing between plus and minus as functions works because they share one parameter list.
    g.look(Paper, Grey.darker(130));
    g.p.drawRect(g.box(2, 2, 12, 12));
    (expand ? plus : minus)(g, 8, 8, 8, Blue);
}

void playTriangle(const Grid &g, const QColor &colour)
{
    g.look(colour, colour.darker(150));
    g.p.drawPolygon(g.poly({{4, 2}, {14, 8}, {4, 14}}));
}

} // namespace

// Builds a wheel with eight teeth around centre. The three values are radii in the same
// coordinates as centre; hole must be less than root, and root less than outer, for a closed ring
// with teeth.
QPainterPath CogWheelPath(const QPointF &centre, double outer, double root, double hole)
{
    QPainterPath wheel;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // The circle has sixteen steps of 22.5 degrees, a tooth and a gap in turn. Each step adds
        // a straight edge between its two angles.
        const double a0 = i * std::numbers::pi / teeth;
        const double a1 = (i + 1) * std::numbers::pi / teeth;
        const double radius = i % 2 == 0 ? outer : root;
        // A step starts at the angle where the last one ended but on the other radius, which makes
        // the side of a tooth. With radii 7 and 5.25 the first tooth ends near (6.5, 2.7) and the
        // gap starts near (4.8, 2.0).
        const QPointF p0 = centre + QPointF(std::cos(a0) * radius, std::sin(a0) * radius);
        const QPointF p1 = centre + QPointF(std::cos(a1) * radius, std::sin(a1) * radius);
        if (i == 0)
            wheel.moveTo(p0);
        else
            wheel.lineTo(p0);
        wheel.lineTo(p1);
    }
    wheel.closeSubpath();
    QPainterPath middle;
    middle.addEllipse(centre, hole, hole);
    // Subtracting the circle makes a real hole, so the background shows through it.
    return wheel.subtracted(middle);
}

// Draws the picture with this index into r. The numbers are what callers use to choose a picture,
// so a new one needs a new number and existing ones must keep theirs. An unknown index draws
// nothing.
void DrawActionGlyph(QPainter &p, int index, const QRectF &r)
{
    // The helpers change pen, brush and font, and the render hint is set here, so the state is
    // saved for the caller. Each case must leave through break to reach the restore at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const Grid g(p, r);
    switch (index) {
    case 0: tick(g, Green); break;                                   // apply, done
    case 1: cross(g, 8, 8, 9, Red, 2.2); break;                      // cancel, skip
    case 2: roundSign(g, Red, QString()); break;                     // abort, blocked
    case 3: folder(g, true); break;                                  // open
    case 4: floppy(g, 1, 1, 14, Blue); break;                        // save
    case 5: tab(g); plus(g, 11.5, 11, 6, Green); break;              // new tab
    case 6: window(g, 1, 2, 12, 10); plus(g, 12, 12, 6.5, Green); break; // new window
    case 7: arrowLeft(g, 1, 15, 8, 10, Blue); break;                 // back to the start
    case 8: arrowRight(g, 1, 15, 8, 10, Blue); break;                // forward
    case 9:                                                          // close the window
        window(g, 1, 1, 14, 14);
        // The title bar ends at 4 and the window at 15, so 9.5 is the middle of the space below
        // the bar.
        cross(g, 8, 9.5, 5, Red, 1.6);
        break;
    case 10: roundSign(g, Blue, QStringLiteral("?")); break;         // help
    case 11: refresh(g); break;                                      // refresh
    case 12: pencil(g, 2, 14, 13, 3); break;                         // edit
    case 13: page(g, 2, 1, 10, 14); textLines(g, 4, 6, 5, 3); pencil(g, 7, 15, 15, 7); break; // edited
    case 14: scissors(g); break;                                     // cut
    // The second sheet is drawn over the first and shifted down and right, so that it seems to lie
    // on top.
    case 15: page(g, 1, 1, 9, 11); page(g, 6, 4.5, 9, 11); break;    // copy
    case 16: clipboard(g); break;                                    // paste
    case 17: trash(g); break;                                        // delete
    case 18: printer(g); break;                                      // print
    case 19: curvedArrow(g, true, Blue); break;                      // undo, previous
    case 20: curvedArrow(g, false, Blue); break;                     // redo, next
    case 21: magnifier(g, 6.5, 6.5, 4.8, 5); break;                  // find, zoom
    case 22: funnel(g); break;                                       // filter
    case 23: page(g, 1, 1, 10, 14); arrowRight(g, 6, 15.5, 10, 7, Green); break; // export
    case 24: cross(g, 8, 8, 9, Grey.darker(120), 2.2); break;        // close
    case 25: page(g, 5, 1, 10, 14); arrowRight(g, 0.5, 10, 10, 7, Blue); break; // import
    case 26:                                                         // sort
        arrowDown(g, 4, 1, 15, 6, Blue);
        textLines(g, 8, 3, 7, 5, Outline);
        break;
    case 27: boxSign(g, true); break;                                // expand
    case 28: boxSign(g, false); break;                               // collapse
    case 29: database(g, 2.5, 1, 11, 14); break;                     // database
    case 30: table(g, LightBlue); break;                             // table
    case 31: lock(g, false); break;                                  // read only
    case 32: key(g); break;                                          // password
    case 33: chain(g); break;                                        // link
    case 34: tree(g); break;                                         // structure
    case 35: page(g, 1, 1, 12, 14); codeBrackets(g, 3, 5, Purple); textLines(g, 3.5, 12, 6, 1); break; // script
    case 36: bug(g); break;                                          // debug
    case 37: playTriangle(g, Green); break;                          // run, resume
    case 38:                                                         // pause
        g.look(Blue, Blue.darker(150));
        // The bars run from 3.5 to 7 and from 9 to 12.5, equally far from the middle at 8.
        g.p.drawRect(g.box(3.5, 2.5, 3.5, 11));
        g.p.drawRect(g.box(9, 2.5, 3.5, 11));
        break;
    case 39:                                                         // stop
        g.look(Red, Red.darker(150));
        g.p.drawRoundedRect(g.box(2.5, 2.5, 11, 11), g.u, g.u);
        break;
    case 40:                                                         // step
        g.look(Green, Green.darker(150));
        g.p.drawPolygon(g.poly({{2, 2}, {10, 8}, {2, 14}}));
        g.p.drawRect(g.box(11, 2, 3, 12));
        break;
    case 41:                                                         // list
        for (int i = 0; i < 4; ++i) {
            g.look(Blue, Blue.darker(150), 0.6);
            g.p.drawRect(g.box(1.5, 2 + 3.5 * i, 2.2, 2.2));
        }
        textLines(g, 5.5, 3.1, 9, 4, Outline);
        g.stroke(Outline, 1);
        for (int i = 0; i < 4; ++i)
            g.p.drawLine(g.at(5.5, 3.1 + 3.5 * i), g.at(14.5, 3.1 + 3.5 * i));
        break;
    case 42:                                                         // inherit
        g.look(Purple.lighter(150), Purple);
        // The bar stands for the parent; the arrow starts at its lower edge, at 5.
        g.p.drawRect(g.box(1, 1, 14, 4));
        arrowDown(g, 8, 5, 15, 9, Purple);
        break;
    case 43: arrowUp(g, 8, 1, 15, 11, Blue); break;                  // up
    case 44: arrowDown(g, 8, 1, 15, 11, Blue); break;                // down
    case 45: star(g, Yellow); break;                                 // favourite
    case 46: envelope(g); break;                                     // mail
    case 47: shuffle(g); break;                                      // compare, replace
    case 48: merge(g); break;                                        // merge
    case 49: clock(g); break;                                        // time
    case 50: wrench(g); break;                                       // options
    case 51: page(g, 2.5, 1, 11, 14); textLines(g, 4.5, 6, 7, 4); break; // document
    case 52: folder(g, false); break;                                // folder
    case 53: flag(g, Red); break;                                    // flag
    case 54: lightning(g); break;                                    // quick
    case 55: cog(g, 8, 8, 7, LightGrey); break;                      // settings, processing
    case 56: bars(g); break;                                         // statistics
    case 57: eye(g); break;                                          // view
    // The extra arc covers the upper left quarter, from 90 to 180 degrees, and looks like a
    // reflection on the lens. It has to follow magnifier, which fills the lens.
    case 58: magnifier(g, 7, 7, 5.5, 4.5); g.stroke(Blue, 1.2); g.p.drawArc(g.box(3.5, 3.5, 5, 5), 90 * 16, 90 * 16); break; // find
    case 59: globe(g); break;                                        // the web
    // The curve and the straight lower edge of the shoulders come from one closed path.
    case 60: person(g); break;                                       // user
    // The globe gets a grid of its own, 9 units wide and starting at (7, 7), so the helper can
    // draw it small without a size parameter. At 32 pixels the inner unit is 18 / 16 = 1.125
    // pixels.
    case 61: floppy(g, 0.5, 0.5, 12, Blue); pencil(g, 8, 15.5, 15.5, 8); break; // save as
    // The rear disk comes first in the lighter colour, so the front one stands out against it.
    case 62: floppy(g, 3.5, 0.5, 12, LightBlue); floppy(g, 0.5, 3.5, 12, Blue); break; // save all
    case 63: page(g, 1, 1, 11, 14); globe(Grid(p, QRectF(r.left() + 7 * g.u, r.top() + 7 * g.u, 9 * g.u, 9 * g.u))); break; // HTML report
    case 64: table(g, Green); break;                                 // spreadsheet
    case 65: plus(g, 8, 8, 13, Green); break;                        // add
    case 66: minus(g, 8, 8, 13, Red); break;                         // remove
    case 67: floppy(g, 1, 1, 14, LightBlue); break;                  // save, hovered
    case 68: floppy(g, 1, 1, 14, Blue); break;                       // save
    case 69: cross(g, 8, 8, 11, Red, 3); break;                      // remove the selection
    case 70: pin(g, true); break;                                    // pinned
    case 71: pin(g, false); break;                                   // not pinned
    case 72: roundSign(g, Red, QStringLiteral("x")); break;          // error
    case 73: roundSign(g, Blue, QStringLiteral("i")); break;         // information
    case 74: warningSign(g); break;                                  // warning
    case 75: plus(g, 8, 8, 10, Green); break;                        // added
    case 76: minus(g, 8, 8, 10, Red); break;                         // removed
    case 77:                                                         // changed
        g.look(Orange, Orange.darker(150));
        g.p.drawPolygon(g.poly({{8, 2}, {14.5, 14}, {1.5, 14}}));
        // The inner triangle is filled with the paper colour, which makes the outer one look like
        // a thick frame.
        g.look(Paper, Orange.darker(150), 0.6);
        g.p.drawPolygon(g.poly({{8, 7}, {11, 12.3}, {5, 12.3}}));
        break;
    case 78: moveArrows(g); break;                                   // moved
    default: break;
    }
    p.restore();
}

// Draws a script element by its index, as DrawActionGlyph does for actions, but with its own
// numbering. Groups are a closed folder with a small sign at the lower right, and several single
// elements are a block with a letter.
void DrawScriptFunctionImage(QPainter &p, int index, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const Grid g(p, r);
    // A block with a letter: the kind of script element.
    const auto lettered = [&](const QColor &colour, const QString &letter, bool round) {
        g.look(colour, colour.darker(150));
        if (round)
            g.p.drawEllipse(g.box(1.5, 1.5, 13, 13));
        else
            g.p.drawRoundedRect(g.box(1.5, 1.5, 13, 13), 2.5 * g.u, 2.5 * g.u);
        QFont font(QStringLiteral("DejaVu Sans"));
        // Slightly smaller than in roundSign, as the block is 13 units wide and not 14; it has the
        // same floor of 7 pixels.
        font.setPixelSize(std::max(7, int(10 * g.u)));
        font.setBold(true);
        g.p.setFont(font);
        g.p.setPen(Qt::white);
        // The text box starts at 1, half a unit above the block, which lifts the letter a little.
        g.p.drawText(g.box(1.5, 1, 13, 13), Qt::AlignCenter, letter);
    };
    switch (index) {
    case 0: folder(g, false); break;                           // the group of routines
    case 1: lettered(Purple, QStringLiteral("p"), false); break; // procedure
    case 2: lettered(Blue, QStringLiteral("f"), false); break;   // function
    case 3: folder(g, false); g.look(Orange, Orange.darker(150), 0.6); g.p.drawRect(g.box(8, 8.5, 5, 4)); break; // enumerations
    case 4:                                                    // an enumeration value
        g.look(Orange, Orange.darker(150));
        g.p.drawRect(g.box(2, 4, 12, 8));
        textLines(g, 4, 8, 8, 1, Paper);
        break;
    // The small cog has a radius of 3.5 around (11, 10.5), so it reaches from 7.5 to 14.5 across
    // and overlaps the folder's right edge.
    case 5: folder(g, false); cog(g, 11, 10.5, 3.5, LightGrey); break; // classes
    case 6: cog(g, 8, 8, 7, Green.lighter(130)); break;        // class
    case 7: folder(g, false); g.look(Blue, Blue.darker(150), 0.6); g.p.drawEllipse(g.box(8, 8, 5, 5)); break; // constants
    case 8: lettered(Grey.darker(110), QStringLiteral("c"), true); break; // constant
    case 9: lettered(Green, QStringLiteral("+"), true); break;  // constructor
    case 10: lettered(Red, QStringLiteral("-"), true); break;   // destructor
    case 11:                                                   // property
        g.look(Paper);
        g.p.drawRect(g.box(1.5, 3, 13, 10));
        g.look(Brown.lighter(130));
        g.p.drawRect(g.box(1.5, 3, 5, 10));
        textLines(g, 8.5, 6, 4.5, 3, Outline);
        break;
    default: break;
    }
    p.restore();
}

// Draws a picture of the script sidebar by its own index; an unknown one draws nothing.
void DrawScriptSidebarImage(QPainter &p, int index, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const Grid g(p, r);
    switch (index) {
    // Reuses the function block with the letter f. The call takes the painter and r, not the grid,
    // and saves and restores the painter itself.
    case 0: DrawScriptFunctionImage(p, 2, r); break;                            // the built-ins
    case 1: page(g, 2, 1, 11, 14); codeBrackets(g, 3.5, 6, Purple); break;     // code snippets
    case 2: lightning(g); break;                                               // quick codes
    case 3: tree(g); break;                                                    // the code structure
    default: break;
    }
    p.restore();
}

// Knows just two pictures, 0 and 1; with any other index the painter is left as it was.
void DrawApplicationPicto(QPainter &p, int index, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const Grid g(p, r);
    if (index == 0)
        arrowRight(g, 1, 15, 8, 11, Blue); // go on
    else if (index == 1)
        roundSign(g, Blue, QStringLiteral("i")); // more information
    p.restore();
}

void DrawBigButtonImage(QPainter &p, int index, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves an eighth free on each side as a margin. A button of 48 pixels gets a grid of 36
    // pixels, so u is 2.25 and not 3.
    const Grid g(p, r.adjusted(r.width() / 8, r.height() / 8, -r.width() / 8, -r.height() / 8));
    switch (index) {
    case 0: playTriangle(g, Green); break;         // start
    case 1: cog(g, 8, 8, 7, LightGrey); break;     // set up
    case 2:                                        // download
        arrowDown(g, 8, 0.5, 12, 10, Green);
        g.stroke(Outline, 1.2);
        g.p.drawLine(g.at(2, 15), g.at(14, 15));
        break;
    default: break;
    }
    p.restore();
}

// Draws the icon of a file kind. Folders and installations have their own shapes and return early,
// so each of these branches has to restore the painter itself; the other kinds share one page with
// a labelled band.
void DrawFileIcon(QPainter &p, int index, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const Grid g(p, r);
    if (index == 5) {
        folder(g, false);
        p.restore();
        return;
    }
    if (index == 2 || index == 3) {
        // An installation of the Forms tools, older (2) or newer (3): a
        // cabinet with a cog.
        g.look(index == 2 ? Brown.lighter(130) : LightBlue);
        g.p.drawRoundedRect(g.box(2, 1, 10, 14), g.u, g.u);
        g.stroke(Outline, 0.8);
        for (double y : {5.0, 9.0})
            g.p.drawLine(g.at(2, y), g.at(12, y));
        // The cog is centred near the cabinet's lower right corner and drawn last, so it lies over
        // the shelves and the edge.
        cog(g, 11, 11, 4.5, index == 2 ? LightGrey : Orange);
        p.restore();
        return;
    }
    // A page with the kind's label on a coloured band.
    struct Kind
    {
        const char *label;
        QColor colour;
    };
    // The position in this table is the icon index. Entries 2, 3 and 5 are never read, since those
    // indexes returned above, but they must stay to keep the later ones in place. More entries
    // than FileIconCount would not compile.
    static const Kind kinds[FileIconCount] = {
        {"CSV", Green.darker(120)}, {"XLS", Green}, {"", Grey},      {"", Grey},         {"RTF", Blue.darker(120)},
        {"", Brown},      {"?", Grey},       {"FMB", Blue},     {"MMB", Purple},    {"OLB", Orange},
        {"PLL", Green},   {"SQL", Brown},    {"RDF", Red},      {"TXT", Grey},      {"XML", Orange.darker(120)},
        {"HTM", LightBlue.darker(130)}, {"PAS", Purple.darker(120)},
    };
    // Clamping keeps the access inside the table: -1 shows the first kind and too large an index
    // the last, whereas the other functions here draw nothing for an unknown index.
    const Kind &kind = kinds[std::clamp(index, 0, FileIconCount - 1)];
    page(g, 2.5, 0.5, 11, 15);
    textLines(g, 4.5, 4, 6.5, 2);
    g.look(kind.colour, kind.colour.darker(140), 0.5);
    // The band starts at 1, left of the page at 2.5, so it sticks out like a label and gives the
    // three letters more room.
    g.p.drawRect(g.box(1, 8, 12, 6));
    QFont font(QStringLiteral("DejaVu Sans"));
    // At 32 pixels this gives 9 and at 48 pixels 13; at 16 pixels 4.6 would be cut to 4, so the
    // floor of 6 applies.
    font.setPixelSize(std::max(6, int(4.6 * g.u)));
    font.setBold(true);
    g.p.setFont(font);
    g.p.setPen(Qt::white);
    g.p.drawText(g.box(1, 8, 12, 6), Qt::AlignCenter, QLatin1String(kind.label));
    p.restore();
}
