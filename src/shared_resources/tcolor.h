#pragma once

#include <QColor>
#include <QRgb>
#include <QtGlobal>

// A colour as the settings and the painted controls give it: $00BBGGRR (red in the
// low byte), or $FF000000 plus the index of a system colour.
using TColor = quint32;

inline constexpr TColor SysColorFlag = 0xFF000000;

// The system colours of the classic desktop scheme, by index (unknown indexes are
// black). A fixed table, not the machine's theme, so that every render agrees.
QRgb SystemColorRgb(quint32 index);

// The opaque colour of a TColor value.
QColor TColorToQColor(TColor color);

// The TColor value ($00BBGGRR) of an RGB colour.
inline TColor QColorToTColor(const QColor &color)
{
    return TColor(color.red()) | TColor(color.green()) << 8 | TColor(color.blue()) << 16;
}
