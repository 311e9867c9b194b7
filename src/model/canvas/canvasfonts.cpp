#include "model/canvas/canvasfonts.h"

#include "model/canvas/canvasunits.h"
#include "oracleapi/metadata/formsconstants.h"

#include <QFontDatabase>
#include <QHash>

#include <atomic>
#include <mutex>

namespace canvasfonts {

const char *const FontFolder = "/usr/share/fonts/truetype/dejavu/";

const QString &sansFamily()
{
    static const QString family = QStringLiteral("DejaVu Sans");
    return family;
}

// Known Windows and Forms font names, upper case, to the family that stands in.
const QHash<QString, QString> &substitutes()
{
    static const QHash<QString, QString> table = [] {
        const QString sans = QStringLiteral("DejaVu Sans");
        const QString serif = QStringLiteral("DejaVu Serif");
        const QString mono = QStringLiteral("DejaVu Sans Mono");
        QHash<QString, QString> t;
        for (const char *n : {"LUCIDA SANS UNICODE", "MS SANS SERIF", "MICROSOFT SANS SERIF", "ARIAL", "TAHOMA",
                              "VERDANA", "SEGOE UI", "HELVETICA", "SANS SERIF", "SANSSERIF", "DEJAVU SANS"})
            t.insert(QLatin1String(n), sans);
        for (const char *n : {"TIMES NEW ROMAN", "TIMES", "MS SERIF", "GEORGIA", "SERIF", "DEJAVU SERIF"})
            t.insert(QLatin1String(n), serif);
        for (const char *n : {"COURIER NEW", "COURIER", "LUCIDA CONSOLE", "CONSOLAS", "FIXEDSYS", "TERMINAL",
                              "MONOSPACED", "DEJAVU SANS MONO"})
            t.insert(QLatin1String(n), mono);
        return t;
    }();
    return table;
}

// Set once the font files are loaded.
std::atomic<bool> fontsLoaded{false};

} // namespace canvasfonts

void LoadCanvasFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char *file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                 "DejaVuSans-BoldOblique.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf",
                                 "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf", "DejaVuSansMono.ttf",
                                 "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
                                 "DejaVuSansMono-BoldOblique.ttf"})
            QFontDatabase::addApplicationFont(QLatin1String(canvasfonts::FontFolder) + QLatin1String(file));
        canvasfonts::fontsLoaded = true;
    });
}

bool CanvasFontsLoaded()
{
    return canvasfonts::fontsLoaded;
}

QString CanvasFontFamily(const QString &name)
{
    // An empty name, "DIALOG" and names without a stand-in all draw as the
    // default dialog font.
    return canvasfonts::substitutes().value(name.trimmed().toUpper(), canvasfonts::sansFamily());
}

QFont CanvasPixelFont(const QString &name, int pixelSize, bool bold)
{
    LoadCanvasFonts();
    QFont font(CanvasFontFamily(name));
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(bold);
    // No hinting: glyph shapes then do not depend on the platform's rasteriser settings.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    return font;
}

QFont CanvasFont(const QString &name, int size, int style, int weight)
{
    const int points = RoundHalfEven((size == 0 ? 700 : size) / 100.0);
    // The em height in pixels, as a 96-dpi device takes a size in points.
    QFont font = CanvasPixelFont(name, RoundHalfEven(points * CanvasPixelsPerInch / 72.0), weight > 4);
    font.setItalic(style == D2FC_FOST_ITALIC || style == D2FC_FOST_OBLIQUE);
    font.setUnderline(style == D2FC_FOST_UNDERLINE);
    font.setStrikeOut(style == D2FC_FOST_OVERSTRIKE);
    return font;
}
