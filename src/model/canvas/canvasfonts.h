#pragma once

#include <QFont>
#include <QString>

class TOracleModuleHost;

// A font of the module with its colour, as one property family describes it.
struct TOracleCanvasFont
{
    QFont font;
    quint32 color = 0;
};

// The family that stands in for a font name of the module. Rendering uses only the
// fonts it loads itself (DejaVu, as Debian ships it), so that renders agree on
// every machine: known names map to a similar family; an empty name, "DIALOG" and
// every other name take the stand-in of "Lucida Sans Unicode".
QString CanvasFontFamily(const QString &name);

// The font for a name, a size in hundredths of a point (0 counts as 7 points), a
// style constant and a weight (above 4 is bold), sized for 96 dpi.
QFont CanvasFont(const QString &name, int size, int style, int weight);

// The same with one pixel size; used where a size is given in pixels.
QFont CanvasPixelFont(const QString &name, int pixelSize, bool bold = false);

// Loads the font files once per process; every font function calls it.
void LoadCanvasFonts();
// Whether LoadCanvasFonts has loaded them.
bool CanvasFontsLoaded();
