#pragma once

class QPainter;
class QPainterPath;
class QPointF;
class QRectF;

// The number of 16-pixel action glyphs of the application's glyph list.
inline constexpr int ActionGlyphCount = 79;
// The number of pictures of script elements (groups, routines, classes, ...).
inline constexpr int ScriptFunctionImageCount = 12;
// The number of pictures of the script page's side-bar views.
inline constexpr int ScriptSidebarImageCount = 4;
// The number of small pictograms of the start page's texts.
inline constexpr int ApplicationPictoCount = 2;
// The number of 48-pixel pictures of the large start buttons.
inline constexpr int BigButtonImageCount = 3;
// The number of 32-pixel pictures of file kinds.
inline constexpr int FileIconCount = 17;

// Each draws the picture of one index of its list into the square r: a pictogram
// of what the action, element or file is. Nothing for an index outside the list.
void DrawActionGlyph(QPainter &p, int index, const QRectF &r);
void DrawScriptFunctionImage(QPainter &p, int index, const QRectF &r);
void DrawScriptSidebarImage(QPainter &p, int index, const QRectF &r);
void DrawApplicationPicto(QPainter &p, int index, const QRectF &r);
void DrawBigButtonImage(QPainter &p, int index, const QRectF &r);
void DrawFileIcon(QPainter &p, int index, const QRectF &r);

// A cog wheel of eight teeth around centre, in pixels: the teeth reach out to outer,
// the gaps between them to root, with a round hole of radius hole in the middle.
QPainterPath CogWheelPath(const QPointF &centre, double outer, double root, double hole);
