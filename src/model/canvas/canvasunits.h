#pragma once

#include <QtGlobal>

// The coordinate unit of a Forms module.
enum TOracleModuleCoordType { omcPixel, omcPoint, omcInch, omcDeciPoint, omcCentimeter, omcCharacter };

// Rendering works at a fixed resolution, so that a canvas looks the same on every
// machine and without a display.
inline constexpr int CanvasPixelsPerInch = 96;

// Rounds halves to the even neighbour, as the module's own arithmetic does.
int RoundHalfEven(double v);

// Turns positions and sizes stored in the module's unit into pixels.
class TOracleCanvasUnits
{
public:
    // A character cell is cellWidth x cellHeight pixels; the other units ignore it.
    explicit TOracleCanvasUnits(TOracleModuleCoordType type = omcPoint, double cellWidth = DefaultCellWidth,
                                double cellHeight = DefaultCellHeight);

    TOracleModuleCoordType Type() const { return m_type; }
    // A horizontal position or length.
    int X(double v) const { return RoundHalfEven(v * m_xFactor); }
    // A vertical position or length.
    int Y(double v) const { return RoundHalfEven(v * m_yFactor); }
    // Pixels of a line width property (its own unit, whatever the module's unit):
    // at least one.
    static int LineWidth(double v);

    // The character cell of modules that work in character cells, in pixels: the
    // module does not give its size, so a fixed cell keeps renders comparable.
    static constexpr double DefaultCellWidth = 9;
    static constexpr double DefaultCellHeight = 18;

private:
    TOracleModuleCoordType m_type;
    double m_xFactor;
    double m_yFactor;
};
