#pragma once

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRect>
#include <QString>

class QImage;
class QPainter;
class QPoint;

// The border a filled rectangle gets.
enum TOracleCanvasBevel { cbvNone, cbvSunken, cbvRaised, cbvPlain };

// Drawing pieces shared by the passes of canvas rendering: filled rectangles with 3-D
// edges and the classic control frames, drawn with QPainter in the colours of the
// fixed system colour table.
namespace canvaspaint {

enum class Arrow { Left, Right, Up, Down };

// Which sides of a rectangle an edge is drawn on.
enum Side { sideLeft = 1, sideTop = 2, sideRight = 4, sideBottom = 8, sideAll = 15 };

// Edges of two one-pixel rings: the outer ring, then the inner one, each with the
// colour of its top-left and of its bottom-right half.
void drawEdge(QPainter &p, const QRect &r, quint32 outerTopLeft, quint32 outerBottomRight, quint32 innerTopLeft,
              quint32 innerBottomRight, int sides = sideAll);
void drawSunkenEdge(QPainter &p, const QRect &r);
void drawRaisedEdge(QPainter &p, const QRect &r);
// Raised outer ring, sunken inner ring.
void drawBumpEdge(QPainter &p, const QRect &r, int sides = sideAll);
// A one-pixel rectangle just inside r.
void drawFrameRect(QPainter &p, const QRect &r, const QColor &color);

// The rectangle cut to the picture's size, filled with the colour (unless none) and
// given its bevel; nothing when the cut rectangle is empty.
void fillWithBevel(QPainter &p, const QSize &picture, QRect r, quint32 color, TOracleCanvasBevel bevel);

void drawPushButton(QPainter &p, const QRect &r);
void drawCheckBox(QPainter &p, const QRect &r);
void drawRadioButton(QPainter &p, const QRect &r);
// A push button with an arrow; a disabled one has a grey, embossed arrow.
void drawArrowButton(QPainter &p, const QRect &r, Arrow direction, bool enabled = true);

// The repeat of one line pattern text ("- . " ...) in cells: on and off lengths
// alternating, starting with an "on" length; empty for a solid line. Each cell is
// cellLength pixels long.
QList<qreal> dashCells(const QString &pattern, int cellLength);

// An anti-aliased poly-line of the width in the colour, dashed by the pattern text.
void drawOutline(QPainter &p, const QPolygonF &points, bool closed, const QColor &color, int width,
                 const QString &pattern);

// Draws the picture with its top left at the point, as QPainter::drawImage does, in
// bands of a few dozen rows. Qt hands a draw of many rows to threads of its own and
// waits for them; a compare draws thousands of such pictures one after the other, and
// on a busy or single processor every hand-over waits for the processor again. A band
// is drawn on the calling thread. With no transform but a move by whole pixels the
// pixels are those of one drawImage (each is blended on its own); with any other
// transform the picture is drawn in one call.
void drawPictureInBands(QPainter &p, const QPoint &at, const QImage &picture);

} // namespace canvaspaint
