/*
 * Hands canvas colour values on to the shared TColor conversion.
 */
#include "model/canvas/canvascolors.h"

#include "shared_resources/tcolor.h"

QColor CanvasColorToQColor(quint32 color)
{
    return TColorToQColor(color);
}
