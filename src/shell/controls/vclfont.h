#pragma once

#include <QFont>
#include <QString>

// The font of a control for a font name and a size in points at 96 dots per inch.
// Names go through the program's one font substitution ("Tahoma" and "MS Sans Serif"
// draw as the shipped sans-serif face, "Courier New" as the fixed-pitch face), so
// that controls look the same on every machine.
QFont VclFont(const QString &name, int points, bool bold = false);

// The pixel height of a size in points at 96 dots per inch.
int PointsToPixels(int points);
