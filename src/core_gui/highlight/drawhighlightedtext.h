#pragma once

#include <QRect>
#include <QString>

class QPainter;

// Paints highlight-marker text on one line inside rect: token kinds in their
// fonts and colours, search hits on a yellow background. Painting starts at
// the left edge and stops at the right edge. The painter's state is restored.
void DrawHighlightedText(const QRect &rect, QPainter &canvas, const QString &s, bool RightToLeft);
