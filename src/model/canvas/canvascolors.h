#pragma once

#include <QColor>
#include <QtGlobal>

// Colour values as the module's palette and the rendering defaults give them: an
// RGB colour with red in the low byte, a Windows system colour (0xFF000000 plus its
// index), or the marker for "no colour".
inline constexpr quint32 CanvasColorNone = 0x1FFFFFFF;
inline constexpr quint32 CanvasSysColorFlag = 0xFF000000;

enum TOracleCanvasSysColor : quint32 {
    clWindow = CanvasSysColorFlag + 5,
    clWindowText = CanvasSysColorFlag + 8,
    clBtnFace = CanvasSysColorFlag + 15,
    clBtnShadow = CanvasSysColorFlag + 16,
    clGrayText = CanvasSysColorFlag + 17,
    clBtnHighlight = CanvasSysColorFlag + 20,
    cl3DDkShadow = CanvasSysColorFlag + 21,
    cl3DLight = CanvasSysColorFlag + 22,
};

inline constexpr quint32 CanvasColorWhite = 0xFFFFFF;
inline constexpr quint32 CanvasColorBlack = 0x000000;

inline bool IsCanvasColorNone(quint32 color)
{
    return color == CanvasColorNone;
}

// The opaque colour to draw with. System colours come from a fixed table of the
// classic desktop scheme, not from the machine, so renders do not depend on it.
QColor CanvasColorToQColor(quint32 color);

// The width and height of a check box or radio button mark.
inline constexpr int CanvasMenuCheckSize = 13;
