/*
 * Paints bevelled rectangles, classic control frames, dashed outlines and pictures through a
 * QPainter the caller owns. The 3-D look comes from one-pixel fills: ring paints one ring,
 * drawEdge nests two, and the sunken, raised and bump edges differ in the four colours they pass.
 * Buttons and check boxes build on these edges, so a change in ring shows in all of them.
 * Functions that set a pen, brush, hint or transform save the painter and restore it; the others
 * leave its state alone.
 */
#include "model/canvas/canvaspaint.h"

#include "model/canvas/canvascolors.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QTransform>

#include <algorithm>

namespace canvaspaint {

namespace {

QColor sys(quint32 color)
{
    return CanvasColorToQColor(color);
}

// The right and bottom lines come last and so own the top right and bottom left corners. Another
// order would change the corner pixels of the edges built on this.
void ring(QPainter &p, const QRect &r, const QColor &topLeft, const QColor &bottomRight, int sides)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (sides & sideLeft)
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    if (sides & sideTop)
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    if (sides & sideRight)
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    if (sides & sideBottom)
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

} // namespace

void drawEdge(QPainter &p, const QRect &r, quint32 outerTopLeft, quint32 outerBottomRight, quint32 innerTopLeft,
              quint32 innerBottomRight, int sides)
{
    ring(p, r, sys(outerTopLeft), sys(outerBottomRight), sides);
    // Moves in just where the outer ring drew a side: 10 by 10 becomes 8 by 8 with all sides, but
    // 10 by 9 with the top alone, so that lines reach an open side.
    const QRect inner = r.adjusted(sides & sideLeft ? 1 : 0, sides & sideTop ? 1 : 0, sides & sideRight ? -1 : 0,
                                   sides & sideBottom ? -1 : 0);
    ring(p, inner, sys(innerTopLeft), sys(innerBottomRight), sides);
}

void drawSunkenEdge(QPainter &p, const QRect &r)
{
    drawEdge(p, r, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight);
}

void drawRaisedEdge(QPainter &p, const QRect &r)
{
    drawEdge(p, r, cl3DLight, cl3DDkShadow, clBtnHighlight, clBtnShadow);
}

void drawBumpEdge(QPainter &p, const QRect &r, int sides)
{
    drawEdge(p, r, cl3DLight, cl3DDkShadow, clBtnShadow, clBtnHighlight, sides);
}

void drawFrameRect(QPainter &p, const QRect &r, const QColor &color)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
}

// Cuts r at the right and bottom; the left and top are used as given. The bevel follows the cut
// rectangle, so an item reaching past the picture still shows a closed edge: columns 80 to 129 in
// a picture 100 wide become 80 to 99.
void fillWithBevel(QPainter &p, const QSize &picture, QRect r, quint32 color, TOracleCanvasBevel bevel)
{
    r.setRight(std::min(r.right(), picture.width() - 1));
    r.setBottom(std::min(r.bottom(), picture.height() - 1));
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (!IsCanvasColorNone(color))
        p.fillRect(r, CanvasColorToQColor(color));
    switch (bevel) {
    case cbvSunken: drawSunkenEdge(p, r); break;
    case cbvRaised: drawRaisedEdge(p, r); break;
    case cbvPlain: drawFrameRect(p, r, Qt::black); break;
    case cbvNone: break;
    }
}

void drawPushButton(QPainter &p, const QRect &r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(r, sys(clBtnFace));
    drawRaisedEdge(p, r);
}

void drawCheckBox(QPainter &p, const QRect &r)
{
    p.fillRect(r, sys(clWindow));
    drawSunkenEdge(p, r);
}

void drawRadioButton(QPainter &p, const QRect &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel in, the one-pixel pen runs along pixel centres and stays within r: a 13-pixel
    // box gives a circle from 0.5 to 12.5.
    const QRectF circle = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(sys(clBtnShadow), 1));
    p.setBrush(sys(clWindow));
    p.drawEllipse(circle);
    p.setPen(QPen(sys(cl3DDkShadow), 1));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: from 45 to 225
    // degrees, the upper left half, which makes the circle look sunken.
    p.drawArc(circle.adjusted(1, 1, -1, -1), 45 * 16, 180 * 16);
    p.restore();
}

void drawArrowButton(QPainter &p, const QRect &r, Arrow direction, bool enabled)
{
    drawPushButton(p, r);
    if (r.width() < 6 || r.height() < 6)
        return;
    // A triangle a third of the shorter side deep, centred in the button.
    const int size = std::max(2, std::min(r.width(), r.height()) / 3);
    const QPointF c = QRectF(r).center();
    QPolygonF tri;
    // The base is twice size and the depth is size: a button of 18 by 18 gives a size of 6, so a
    // triangle 12 wide and 6 deep.
    const qreal h = size / 2.0;
    switch (direction) {
    case Arrow::Up: tri << QPointF(c.x() - size, c.y() + h) << QPointF(c.x() + size, c.y() + h) << QPointF(c.x(), c.y() - h); break;
    case Arrow::Down: tri << QPointF(c.x() - size, c.y() - h) << QPointF(c.x() + size, c.y() - h) << QPointF(c.x(), c.y() + h); break;
    case Arrow::Left: tri << QPointF(c.x() + h, c.y() - size) << QPointF(c.x() + h, c.y() + size) << QPointF(c.x() - h, c.y()); break;
    case Arrow::Right: tri << QPointF(c.x() - h, c.y() - size) << QPointF(c.x() - h, c.y() + size) << QPointF(c.x() + h, c.y()); break;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // The light copy, one pixel down and right, must come before the grey arrow, which then covers
    // all but its rim.
    if (!enabled) {
        p.setBrush(sys(clBtnHighlight));
        p.drawPolygon(tri.translated(1, 1));
    }
    p.setBrush(enabled ? QColor(Qt::black) : sys(clBtnShadow));
    p.drawPolygon(tri);
    p.restore();
}

QList<qreal> dashCells(const QString &pattern, int cellLength)
{
    QList<qreal> cells;
    // An odd number of cells means the last is an "on" run, so the count alone tells whether to
    // lengthen or append. "- . " gives 4, 2, 1, 2: the gap after a mark and the blank's gap merge
    // into 2. A leading blank puts a zero "on" length first to keep the alternation.
    auto add = [&cells](bool on, int count) {
        if (count == 0)
            return;
        // An "on" run after an "on" run (or an "off" after an "off") lengthens it.
        if (!cells.isEmpty() && (cells.size() % 2 == 1) == on)
            cells.back() += count;
        else if (cells.isEmpty() && !on)
            cells << 0 << count;  // the pattern starts with a gap
        else
            cells << count;
    };
    for (const QChar ch : pattern) {
        if (ch == QLatin1Char('-'))
            add(true, 4);
        else if (ch == QLatin1Char('.'))
            add(true, 1);
        add(false, 1);
    }
    if (cells.size() % 2 == 1)
        cells << 0;
    for (qreal &c : cells)
        c *= cellLength;
    return cells;
}

void drawOutline(QPainter &p, const QPolygonF &points, bool closed, const QColor &color, int width,
                 const QString &pattern)
{
    if (points.size() < 2)
        return;
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // A cell is one pixel longer than the pen is wide. For "-" and a width of 2, 4 and 1 cells
    // become 12 and 3 pixels, then 6 and 1.5 pen widths. The division needs a width above zero.
    const QList<qreal> cells = dashCells(pattern, width + 1);
    if (!cells.isEmpty()) {
        // QPen measures dashes in pen widths.
        QList<qreal> dashes;
        for (qreal c : cells)
            dashes << c / width;
        pen.setDashPattern(dashes);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // A line of odd width through whole pixel positions covers whole pixels only
    // when it runs along their centres.
    if (width % 2 == 1)
        p.translate(0.5, 0.5);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (closed)
        p.drawPolygon(points);
    else
        p.drawPolyline(points);
    p.restore();
}

void drawPictureInBands(QPainter &p, const QPoint &at, const QImage &picture)
{
    // Qt draws up to this many rows on the calling thread.
    constexpr int bandRows = 64;
    const QTransform &transform = p.transform();
    const bool wholePixels = transform.type() <= QTransform::TxTranslate && transform.dx() == qRound(transform.dx())
                             && transform.dy() == qRound(transform.dy());
    if (!wholePixels || picture.height() <= bandRows || picture.devicePixelRatio() != 1.0) {
        p.drawImage(at, picture);
        return;
    }
    for (int top = 0; top < picture.height(); top += bandRows) {
        // A picture of 150 rows is drawn as 64, 64 and 22. The bands must not overlap, or
        // translucent pixels would be blended twice.
        const int rows = std::min(bandRows, picture.height() - top);
        p.drawImage(QPoint(at.x(), at.y() + top), picture, QRect(0, top, picture.width(), rows));
    }
}

} // namespace canvaspaint
