#include "shell/controls/vclfont.h"

#include "model/canvas/canvasfonts.h"

#include <cmath>

int PointsToPixels(int points)
{
    return int(std::lround(points * 96.0 / 72.0));
}

QFont VclFont(const QString &name, int points, bool bold)
{
    QFont font = CanvasPixelFont(name, PointsToPixels(points), bold);
    // Controls draw their texts antialiased like the platform's own widgets.
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
