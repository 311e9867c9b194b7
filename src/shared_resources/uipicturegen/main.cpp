// Build tool: draws the pictures of the user interface (image lists, menu and side-bar
// images, the panels' signs and banners) and the resource list that compiles them into
// the program.
//   uipicturegen FOLDER
// Every picture is drawn from simple shapes, so the output is the same on every machine.
#include "actionglyphs.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtMath>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

QString g_folder;
QStringList g_files;

QColor hueColour(int index, int saturation = 150, int value = 210)
{
    return QColor::fromHsv((index * 137) % 360, saturation, value);
}

void save(const QImage &image, const QString &name, const char *format)
{
    const QString path = QDir(g_folder).filePath(name);
    if (!image.save(path, format, QByteArray(format) == "JPEG" ? 92 : -1)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    g_files << name;
}

QImage transparentImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A horizontal strip of count square images of the given size.
void saveStrip(const QString &name, int size, int count,
               const std::function<void(QPainter &, int, const QRectF &)> &draw)
{
    QImage strip = transparentImage(size * count, size);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i)
        draw(p, i, QRectF(i * size, 0, size, size));
    p.end();
    save(strip, name, "PNG");
}

// The pictograms of the menu band and of the parameter screens' bands: what the
// button or band is about, in the given colour on a transparent square.
enum Pictogram { pgFile, pgHelp, pgOptions, pgSettings, pgRun, pgPause, pgHalt, pgModules, pgDisplay, pgProperties,
                 pgRegistry, pgCompare, pgSearch, pgTree, pgBack, pgFolder };

void drawPage(QPainter &p, const QRectF &r, const QColor &colour, const QPen &pen)
{
    const double fold = r.width() * 0.3;
    p.setPen(pen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.right() - fold, r.top()), QPointF(r.right(), r.top() + fold),
                             r.bottomRight(), r.bottomLeft()}));
    p.drawPolyline(QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                              QPointF(r.right(), r.top() + fold)}));
}

void drawPictogram(QPainter &p, Pictogram kind, const QRectF &r, const QColor &colour)
{
    const double u = r.width() / 16.0; // one unit of a 16-unit grid
    const auto at = [&](double x, double y) { return QPointF(r.left() + x * u, r.top() + y * u); };
    const auto box = [&](double x, double y, double w, double h) { return QRectF(at(x, y), QSizeF(w * u, h * u)); };
    const QColor dark = colour.darker(260);
    const QPen outline(dark, std::max(1.0, u * 0.7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.save();
    switch (kind) {
    case pgFile: {
        // A document with lines of text.
        drawPage(p, box(3, 1, 10, 14), colour, outline);
        p.setPen(QPen(dark, u * 0.8));
        for (int i = 0; i < 4; ++i)
            p.drawLine(at(5, 6 + 2 * i), at(i == 3 ? 8.5 : 11, 6 + 2 * i));
        break;
    }
    case pgHelp: {
        // A question mark in a ring.
        p.setPen(QPen(colour, u * 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box(1.5, 1.5, 13, 13));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(u * 10));
        font.setBold(true);
        p.setFont(font);
        p.drawText(box(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case pgOptions: {
        // A list of ticked boxes.
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(colour, u));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box(1.5, 1.5 + 5 * i, 3.5, 3.5));
            p.setPen(QPen(colour, u * 1.3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(at(7, 3.2 + 5 * i), at(14.5, 3.2 + 5 * i));
            if (i != 1)
                p.drawPolyline(QPolygonF({at(2.2, 3.2 + 5 * i), at(3.2, 4.3 + 5 * i), at(5.5, 1.2 + 5 * i)}));
        }
        break;
    }
    case pgSettings: {
        p.setPen(outline);
        p.setBrush(colour);
        p.drawPath(CogWheelPath(at(8, 8), 7.0 * u, 5.3 * u, 2.3 * u));
        break;
    }
    case pgRun:
        p.setPen(outline);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({at(4, 2), at(14, 8), at(4, 14)}));
        break;
    case pgPause:
        p.setPen(outline);
        p.setBrush(colour);
        p.drawRect(box(3.5, 2.5, 3.5, 11));
        p.drawRect(box(9, 2.5, 3.5, 11));
        break;
    case pgHalt:
        p.setPen(outline);
        p.setBrush(colour);
        p.drawRoundedRect(box(3, 3, 10, 10), u, u);
        break;
    case pgModules:
        // A pile of three documents.
        for (int i = 2; i >= 0; --i)
            drawPage(p, box(1.5 + 2 * i, 0.5 + 2 * i, 9, 11), colour.darker(100 + 12 * i), outline);
        break;
    case pgDisplay:
        // A monitor on its stand.
        p.setPen(outline);
        p.setBrush(colour);
        p.drawRoundedRect(box(1, 2, 14, 9.5), u, u);
        p.setBrush(dark);
        p.drawRect(box(2.5, 3.5, 11, 6.5));
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({at(6.5, 11.5), at(9.5, 11.5), at(10.5, 14), at(5.5, 14)}));
        break;
    case pgProperties:
        // A table of names and values.
        p.setPen(outline);
        p.setBrush(colour);
        p.drawRect(box(1.5, 2, 13, 12));
        p.setPen(QPen(dark, u * 0.8));
        for (int i = 1; i < 4; ++i)
            p.drawLine(at(1.5, 2 + 3 * i), at(14.5, 2 + 3 * i));
        p.drawLine(at(6.5, 2), at(6.5, 14));
        break;
    case pgCompare:
        // Two documents side by side with arrows between them.
        drawPage(p, box(0.5, 1, 6.5, 10), colour, outline);
        drawPage(p, box(9, 5, 6.5, 10), colour, outline);
        p.setPen(QPen(colour, u * 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(7.5, 4), at(10, 4));
        p.drawLine(at(6, 12), at(8.5, 12));
        break;
    case pgSearch:
        // A magnifying glass.
        p.setPen(QPen(colour, u * 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box(1.5, 1.5, 9, 9));
        p.setPen(QPen(colour, u * 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(9.5, 9.5), at(14, 14));
        break;
    case pgTree:
        // A tree of nodes.
        p.setPen(QPen(colour, u));
        p.drawLine(at(3.5, 4), at(3.5, 13));
        p.drawLine(at(3.5, 8), at(8, 8));
        p.drawLine(at(3.5, 13), at(8, 13));
        p.setPen(outline);
        p.setBrush(colour);
        p.drawRect(box(1, 1, 5, 3.5));
        p.drawRect(box(8, 6.2, 7, 3.5));
        p.drawRect(box(8, 11.2, 7, 3.5));
        break;
    case pgBack:
        // An arrow pointing back.
        p.setPen(outline);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({at(1, 8), at(7, 2), at(7, 5.5), at(15, 5.5), at(15, 10.5), at(7, 10.5), at(7, 14)}));
        break;
    case pgFolder:
        p.setPen(outline);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({at(1, 3), at(6, 3), at(7.5, 5), at(15, 5), at(15, 14), at(1, 14)}));
        break;
    case pgRegistry:
        // A cabinet of drawers.
        p.setPen(outline);
        p.setBrush(colour);
        p.drawRect(box(2.5, 1.5, 11, 13));
        for (int i = 0; i < 3; ++i) {
            p.drawRect(box(3.8, 2.7 + 4 * i, 8.4, 3.2));
            p.setPen(QPen(dark, u));
            p.drawLine(at(7, 4.3 + 4 * i), at(9, 4.3 + 4 * i));
            p.setPen(outline);
        }
        break;
    }
    p.restore();
}

// A 48 x 48 menu-band image in its normal, highlighted ("H") or disabled ("D") form.
QImage menuImage(Pictogram pictogram, char form)
{
    QImage image = transparentImage(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (form == 'H') {
        QRadialGradient glow(QPointF(24, 24), 24);
        glow.setColorAt(0, QColor(255, 230, 140, 200));
        glow.setColorAt(1, QColor(255, 230, 140, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QRectF(0, 0, 48, 48));
    }
    const QColor colour = form == 'D' ? QColor(110, 110, 110) : form == 'H' ? QColor(255, 255, 255) : QColor(215, 215, 215);
    drawPictogram(p, pictogram, QRectF(8, 8, 32, 32), colour);
    return image;
}

// A landscape of soft bands: the artwork of banners and pictures.
QImage banner(int w, int h, const QColor &top, const QColor &bottom, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 4; ++i) {
        QPainterPath wave;
        const double base = h * (0.45 + 0.13 * i);
        wave.moveTo(0, base);
        for (int x = 0; x <= w; x += 4)
            wave.lineTo(x, base + std::sin((x + 37 * seed * (i + 1)) / (23.0 + 7 * i)) * h * 0.05);
        wave.lineTo(w, h);
        wave.lineTo(0, h);
        wave.closeSubpath();
        QColor c = bottom.lighter(110 + 8 * i);
        c.setAlpha(90);
        p.fillPath(wave, c);
    }
    return image;
}

QImage sign(const QColor &colour, int kind)
{
    QImage image = transparentImage(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(colour);
    if (kind == 0)
        p.drawPolygon(QPolygonF({QPointF(16, 2), QPointF(30, 29), QPointF(2, 29)}));
    else
        p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    switch (kind) {
    case 0: p.drawLine(QPointF(16, 11), QPointF(16, 20)); p.drawPoint(QPointF(16, 25)); break;
    case 1: p.drawLine(QPointF(11, 11), QPointF(21, 21)); p.drawLine(QPointF(21, 11), QPointF(11, 21)); break;
    case 2: p.drawPolyline(QPolygonF({QPointF(9, 16), QPointF(14, 21), QPointF(23, 11)})); break;
    default: p.drawLine(QPointF(10, 12), QPointF(22, 12)); p.drawLine(QPointF(10, 17), QPointF(22, 17));
        p.drawLine(QPointF(10, 22), QPointF(18, 22)); break;
    }
    return image;
}

// The icon bar at the top of a start-page tile: a coloured strip under the
// tile's title with the module's symbol at its right end, on the tile's own
// background (hot $F4F4F4, normal $FCFCFC) so that the picture sits seamlessly.
QImage iconBar(int index, bool hot)
{
    constexpr int width = 311;
    constexpr int height = 58;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(hot ? QColor(0xF4, 0xF4, 0xF4) : QColor(0xFC, 0xFC, 0xFC));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QImage strip = banner(width, height - 4, hueColour(index, hot ? 150 : 70, hot ? 215 : 185),
                                hueColour(index, hot ? 200 : 90, hot ? 150 : 140), index + 1);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 2, width, height - 4), 4, 4);
    p.setClipPath(rounded);
    p.drawImage(0, 2, strip);
    p.setClipping(false);
    // The module's pictogram: script, compare, search, explore, batch.
    const Pictogram tiles[] = {pgFile, pgCompare, pgSearch, pgTree, pgModules};
    drawPictogram(p, tiles[index % 5], QRectF(width - 52, 11, 36, 36), hot ? QColor(255, 255, 255) : QColor(240, 240, 240));
    return image;
}

// The maker's logo: the program's mark, a stack of modules, on the banner artwork.
QImage makerLogo()
{
    QImage image = banner(240, 80, QColor(60, 90, 130), QColor(30, 45, 70), 11);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(QRectF(12, 8, 64, 64), 10, 10);
    drawPictogram(p, pgModules, QRectF(20, 16, 48, 48), QColor(250, 250, 250));
    // The five tools as the start page colours them.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(hueColour(i, 110, 220));
        p.drawRoundedRect(QRectF(92 + 28 * i, 32, 22, 16), 3, 3);
    }
    return image;
}

// The banner: the five tools of the start page, each in its colour with its
// pictogram, on the dark banner artwork.
QImage toolBanner()
{
    QImage image = banner(600, 120, QColor(70, 70, 72), QColor(30, 30, 34), 13);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Pictogram tiles[] = {pgFile, pgCompare, pgSearch, pgTree, pgModules};
    for (int i = 0; i < 5; ++i) {
        const QRectF tile(20 + 116 * i, 16, 100, 88);
        QLinearGradient g(tile.topLeft(), tile.bottomLeft());
        g.setColorAt(0, hueColour(i, 90, 200));
        g.setColorAt(1, hueColour(i, 130, 150));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(tile, 6, 6);
        drawPictogram(p, tiles[i], QRectF(tile.center().x() - 26, tile.center().y() - 26, 52, 52),
                      QColor(245, 245, 245));
    }
    return image;
}

// The maker's mark: a rounded square in the logo's blue holding the stack of
// modules, as on the maker's logo.
void drawMakerMark(QPainter &p, const QRectF &square)
{
    QLinearGradient g(square.topLeft(), square.bottomLeft());
    g.setColorAt(0, QColor(60, 90, 130));
    g.setColorAt(1, QColor(30, 45, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(square, square.width() / 6, square.width() / 6);
    const double inset = square.width() / 6;
    drawPictogram(p, pgModules, square.adjusted(inset, inset, -inset, -inset), QColor(250, 250, 250));
}

// The band's face at the bottom of the about and update pages and of the start
// page's update banner: the band's top lines ($D9D9D9 twice, then white) and its
// $FAFAFA ground, so that the picture drawn at (0, 0) sits seamlessly in the band;
// on it the maker's mark, its name and what it makes.
QImage makerFooter()
{
    constexpr int width = 420;
    constexpr int height = 71;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xFA, 0xFA, 0xFA));
    QPainter p(&image);
    p.setPen(QColor(0xD9, 0xD9, 0xD9));
    p.drawLine(0, 0, width - 1, 0);
    p.drawLine(0, 1, width - 1, 1);
    p.setPen(Qt::white);
    p.drawLine(0, 2, width - 1, 2);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawMakerMark(p, QRectF(20, 19, 36, 36));
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(21);
    name.setBold(true);
    p.setFont(name);
    p.setPen(QColor(0x3C, 0x5A, 0x82));
    p.drawText(QPointF(68, 39), QStringLiteral("Karvel"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(11);
    p.setFont(line);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(QPointF(69, 54), QStringLiteral("Tools for Oracle Forms developers"));
    return image;
}

// The maker's motto at the band's right end, on the band's ground: a ring of
// three arrows, then "make change work" with "change" in the colour of the
// update banner's heading.
QImage makeChangeWork()
{
    constexpr int width = 206;
    constexpr int height = 38;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xFA, 0xFA, 0xFA));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor accent(0xE6, 0x56, 0x53);
    const QColor grey(0x6C, 0x6C, 0x6C);
    const QRectF ring(5, 7, 24, 24);
    for (int i = 0; i < 3; ++i) {
        const QColor colour = i == 0 ? accent : i == 1 ? QColor(60, 90, 130) : grey;
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        const int start = 90 + i * 120;
        p.drawArc(ring, (start + 15) * 16, 85 * 16);
        // The arrow head at the arc's end, pointing along it.
        const double end = qDegreesToRadians(double(start + 100));
        const QPointF tip(ring.center().x() + 12 * std::cos(end), ring.center().y() - 12 * std::sin(end));
        const QPointF along(-std::sin(end), -std::cos(end));
        const QPointF across(std::cos(end), -std::sin(end));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({tip + along * 5, tip - along * 1 + across * 4, tip - along * 1 - across * 4}));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    p.setFont(font);
    double x = 38;
    const double baseline = 24;
    const std::pair<const char *, QColor> words[] = {{"make ", grey}, {"change ", accent}, {"work", grey}};
    for (const auto &[word, colour] : words) {
        const QString text = QString::fromLatin1(word);
        QFont wordFont = font;
        wordFont.setBold(colour == accent);
        p.setFont(wordFont);
        p.setPen(colour);
        p.drawText(QPointF(x, baseline), text);
        x += QFontMetricsF(wordFont).horizontalAdvance(text);
    }
    return image;
}

QImage hourglass()
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(QColor(0xEF, 0xEF, 0xF0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(QColor(240, 200, 90));
    p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(18, 3), QPointF(12, 12), QPointF(18, 21), QPointF(6, 21),
                             QPointF(12, 12)}));
    return image;
}

void writeResourceList()
{
    QFile qrc(QDir(g_folder).filePath(QStringLiteral("uipictures.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write the resource list\n");
        std::exit(1);
    }
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/uipictures\">\n";
    for (const QString &f : g_files)
        out << "  <file alias=\"" << QFileInfo(f).completeBaseName() << "\">" << f << "</file>\n";
    out << "</qresource>\n</RCC>\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: uipicturegen FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(g_folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    saveStrip(QStringLiteral("ilApplicationGlyphs.png"), 16, ActionGlyphCount, DrawActionGlyph);
    saveStrip(QStringLiteral("ilScriptFunctions.png"), 16, ScriptFunctionImageCount, DrawScriptFunctionImage);
    saveStrip(QStringLiteral("ilScriptStrucSmall.png"), 16, ScriptSidebarImageCount, DrawScriptSidebarImage);
    saveStrip(QStringLiteral("ilApplicationPictos.png"), 12, ApplicationPictoCount, DrawApplicationPicto);
    saveStrip(QStringLiteral("ilBigButtons.png"), 48, BigButtonImageCount, DrawBigButtonImage);
    saveStrip(QStringLiteral("ilFileIcons.png"), 32, FileIconCount, DrawFileIcon);

    // The band's images: the first seven are drawn from the pictograms of their
    // index, "icon_functions" (the functions on a page's listed files) from the pile of modules.
    const char *const menuNames[] = {"icon_file", "icon_help", "icon_options", "icon_settings",
                                     "icon_run",  "icon_pause", "icon_halt", "icon_functions"};
    const Pictogram menuPictograms[] = {pgFile, pgHelp, pgOptions, pgSettings, pgRun, pgPause, pgHalt, pgModules};
    for (int i = 0; i < 8; ++i)
        for (const char form : {'\0', 'H', 'D'}) {
            QString name = QLatin1String(menuNames[i]);
            if (form)
                name += QLatin1Char(form);
            save(menuImage(menuPictograms[i], form), name + QStringLiteral(".png"), "PNG");
        }

    // The band pictures of the parameter screens, 40 x 40: modules, options,
    // properties, display, registry.
    saveStrip(QStringLiteral("ilParamScreen.png"), 40, 5, [](QPainter &p, int i, QRectF r) {
        const Pictogram kinds[] = {pgModules, pgOptions, pgProperties, pgDisplay, pgRegistry};
        drawPictogram(p, kinds[i], r.adjusted(4, 4, -4, -4), QColor(250, 250, 250));
    });

    const char *const sidebarNames[] = {
        "exit", "search_simple", "Search_multi", "Search_replace", "Search_regex", "Search_prop", "compare_2way",
        "compare_3way", "compare_dir2way", "compare_dir3way", "Script_recent", "Script_wizard", "Script_Tutorial",
        "script_gettingstarted", "Batch_compile", "Batch_convert", "Batch_version", "Batch_extract",
        "Batch_libmanager", "settings_general", "settings_script", "settings_editor", "settings_explore",
        "settings_compare", "settings_export", "recent_file", "recent_dir"};
    // What each entry does, in the order of the names above.
    const Pictogram sidebarPictograms[] = {
        pgBack, pgSearch, pgSearch, pgSearch, pgSearch, pgProperties, pgCompare, pgCompare, pgCompare, pgCompare,
        pgFile, pgOptions, pgHelp, pgRun, pgRun, pgModules, pgProperties, pgFile, pgRegistry, pgSettings, pgSettings,
        pgDisplay, pgTree, pgCompare, pgFile, pgFile, pgFolder};
    for (int i = 0; i < 27; ++i) {
        QImage image = transparentImage(24, 24);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawPictogram(p, sidebarPictograms[i], QRectF(2, 2, 20, 20), hueColour(i, 90, 235));
        p.end();
        save(image, QLatin1String(sidebarNames[i]) + QStringLiteral(".png"), "PNG");
    }

    save(sign(QColor(0xF1, 0xCA, 0x58), 0), QStringLiteral("ZEMUWARNINGSIGN.png"), "PNG");
    save(sign(QColor(0xF3, 0x86, 0x86), 1), QStringLiteral("ZEMUERRORSIGN.png"), "PNG");
    save(sign(QColor(0x82, 0xCC, 0x4A), 2), QStringLiteral("ZEMUSUCCESSSIGN.png"), "PNG");
    save(sign(QColor(0x90, 0x90, 0x90), 3), QStringLiteral("ZEMUTASKSIGN.png"), "PNG");

    save(banner(200, 300, QColor(71, 71, 70), QColor(40, 60, 80), 3), QStringLiteral("ZEMUSIDEBARBOTTOM2.jpg"), "JPEG");
    save(banner(64, 40, QColor(250, 220, 120), QColor(220, 150, 40), 5), QStringLiteral("ZEMUSIDEBARGLOW.jpg"), "JPEG");
    const char *const bars[] = {"ZEMUICONBARSCRIPT", "ZEMUICONBARCOMPARE", "ZEMUICONBARSEARCH", "ZEMUICONBAREXPLORE",
                                "ZEMUICONBARBATCH"};
    for (int i = 0; i < 5; ++i) {
        save(iconBar(i, true), QLatin1String(bars[i]) + QStringLiteral(".jpg"), "JPEG");
        save(iconBar(i, false), QLatin1String(bars[i]) + QStringLiteral("D.jpg"), "JPEG");
    }
    save(makerFooter(), QStringLiteral("KARVELFOOTER.jpg"), "JPEG");
    save(makeChangeWork(), QStringLiteral("KARVELMAKECHANGEWORK.jpg"), "JPEG");
    save(makerLogo(), QStringLiteral("KARVELLOGO.jpg"), "JPEG");
    save(toolBanner(), QStringLiteral("KARVELBANNER.jpg"), "JPEG");
    save(hourglass(), QStringLiteral("ZEMUHOURGLASS.jpg"), "JPEG");

    writeResourceList();
    return 0;
}
