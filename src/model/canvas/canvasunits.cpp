#include "model/canvas/canvasunits.h"

#include <algorithm>
#include <cmath>

int RoundHalfEven(double v)
{
    return int(std::nearbyint(v));  // the default rounding mode is to nearest, ties to even
}

TOracleCanvasUnits::TOracleCanvasUnits(TOracleModuleCoordType type, double cellWidth, double cellHeight)
    : m_type(type)
{
    double factor = 1;
    switch (type) {
    case omcPixel: factor = 1; break;
    case omcPoint: factor = CanvasPixelsPerInch / 72.0; break;
    case omcInch: factor = CanvasPixelsPerInch; break;
    case omcDeciPoint: factor = CanvasPixelsPerInch / 720.0; break;
    case omcCentimeter: factor = CanvasPixelsPerInch / 2.54; break;
    case omcCharacter: break;
    }
    m_xFactor = type == omcCharacter ? cellWidth : factor;
    m_yFactor = type == omcCharacter ? cellHeight : factor;
}

int TOracleCanvasUnits::LineWidth(double v)
{
    // The width is kept in 1/113.75 of a point.
    return std::max(1, RoundHalfEven(RoundHalfEven(v * CanvasPixelsPerInch / 72.0) / 113.75));
}
