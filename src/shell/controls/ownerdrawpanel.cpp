/*
 * Renders a panel into an off-screen image, copies that to the screen, and supplies the gradients,
 * blends, lines and arcs to paint it with. A paint event goes to PanelImage, which fills an image
 * with black, hands a painter on it to DrawPanel and then adds the border. Because that painter's
 * device is a QImage, BlendRect can change its pixels directly. GlassGradient and VistaGradient
 * take colours and size from the panel and leave the arithmetic to free functions that touch no
 * panel state. See-through effects begin with PaintParentImage, which brings in what the parent
 * paints below the control.
 */
#include "shell/controls/ownerdrawpanel.h"

#include "core/system/quelvarexception.h"
#include "shared_resources/formsharedcomponents.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

int clampChannel(int v)
{
    return std::clamp(v, 0, 255);
}

// The image behind the painter, or null when it paints on another kind of device; the device type
// is checked first because the cast itself checks nothing.
QImage *canvasImage(QPainter &canvas)
{
    QPaintDevice *device = canvas.device();
    return device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
}

} // namespace

TOwnerDrawPanel::TOwnerDrawPanel(QWidget *parent)
    : QWidget(parent)
{
    // Every pixel is painted each time: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Each of these setters requests a repaint even when the value is unchanged. update() only
// schedules it, so several setters called in a row normally end in one paint.
#define PANEL_SETTER(setter, member, type) \
    void TOwnerDrawPanel::setter(type value) \
    {                                        \
        member = value;                      \
        update();                            \
    }
PANEL_SETTER(setColor1, m_color1, TColor)
PANEL_SETTER(setColor2, m_color2, TColor)
PANEL_SETTER(setColor3, m_color3, TColor)
PANEL_SETTER(setColor4, m_color4, TColor)
PANEL_SETTER(setBorderColor, m_borderColor, TColor)
PANEL_SETTER(setOpacity, m_opacity, quint8)
#undef PANEL_SETTER

void TOwnerDrawPanel::setBorderStyle(TBorderStyle value)
{
    if (value == m_borderStyle)
        return;
    m_borderStyle = value;
    update();
}

// A panel that does not override this shows PanelImage's black fill, plus the border if one is
// set.
void TOwnerDrawPanel::DrawPanel(QPainter &)
{
}

QImage TOwnerDrawPanel::PanelImage()
{
    // At least 1 x 1, since a painter cannot begin on an empty image.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    DrawPanel(canvas);
    // Drawn after DrawPanel so that the panel's own painting cannot cover it. Qt's outline reaches
    // one pixel beyond the given width and height, hence the - 1 to keep it on the last column and
    // row.
    if (m_borderStyle == bsSingle) {
        canvas.setPen(QPen(QColor(0x64, 0x64, 0x64), 1));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(0, 0, width() - 1, height() - 1);
    }
    return image;
}

void TOwnerDrawPanel::paintEvent(QPaintEvent *)
{
    const QImage image = PanelImage();
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void TOwnerDrawPanel::DrawParentImage(QPainter &canvas)
{
    PaintParentImage(*this, canvas);
}

// If the parent is itself a TOwnerDrawPanel, rendering it runs its paintEvent, and so its whole
// DrawPanel, once more for this control.
void PaintParentImage(QWidget &control, QPainter &canvas)
{
    QWidget *parent = control.parentWidget();
    if (!parent)
        return;
    canvas.save();
    // Only the parent's own painting: its background and paint event, no children
    // (this control among them).
    const QRegion region = QRegion(control.geometry()) & QRegion(parent->rect());
    // The offset matters when the control sticks out of its parent: at x = -5 the visible region
    // starts at 0, so it is painted at 0 - (-5) = 5 in the control's coordinates.
    if (!region.isEmpty())
        parent->render(&canvas, region.boundingRect().topLeft() - control.pos(), region,
                       QWidget::DrawWindowBackground);
    canvas.restore();
}

void TOwnerDrawPanel::WinGradient(QPainter &canvas)
{
    const QRgb c1 = StoredColorRgb(m_color1);
    const QRgb c2 = StoredColorRgb(m_color2);
    const int h = height();
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 makes the last row exactly Color2: from 0 to 100 over 11 rows, row 5
        // gets 50 and row 10 gets 100. The minimum of 1 avoids a division by zero for a single
        // row, which gets Color1.
        const auto channel = [&](int a, int b) { return a + (b - a) * y / std::max(1, h - 1); };
        canvas.fillRect(QRect(0, y, width(), 1),
                        QColor(channel(qRed(c1), qRed(c2)), channel(qGreen(c1), qGreen(c2)),
                               channel(qBlue(c1), qBlue(c2))));
    }
}

void TOwnerDrawPanel::GlassGradient(QPainter &canvas)
{
    const QList<QRgb> column =
        GlassGradientColumn(TColorToQColor(m_color1).rgb(), TColorToQColor(m_color2).rgb(), height());
    // Panels less than 2 pixels high give no colours, and there is nothing to stretch.
    if (column.isEmpty())
        return;
    QImage strip(1, int(column.size()), QImage::Format_RGB32);
    for (int y = 0; y < column.size(); ++y)
        strip.setPixel(0, y, column[y]);
    canvas.save();
    // Without smoothing the strip's colours are repeated as they are, not interpolated while it is
    // stretched.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(QRect(0, 0, width(), height()), strip);
    canvas.restore();
}

void TOwnerDrawPanel::VistaGradient(QPainter &canvas)
{
    canvas.drawImage(0, 0,
                     VistaGradientImage(TColorToQColor(m_color1).rgb(), TColorToQColor(m_color2).rgb(),
                                        TColorToQColor(m_color3).rgb(), TColorToQColor(m_color4).rgb(), width(),
                                        height()));
}

void TOwnerDrawPanel::Alpha(const QImage *src, QPainter &dst)
{
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    // The black remains where the parent supplies nothing, for example when the control has no
    // parent.
    image.fill(Qt::black);
    {
        // The inner block ends this painter before the pixels are read and changed below.
        QPainter p(&image);
        DrawParentImage(p);
    }
    const int opacity = m_opacity;
    if (src) {
        // Only the area that both images share is blended; beyond a smaller src the parent's image
        // stays as it is.
        const QImage source = src->convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < std::min(image.height(), source.height()); ++y)
            for (int x = 0; x < std::min(image.width(), source.width()); ++x) {
                const QRgb p = image.pixel(x, y);
                const QRgb s = source.pixel(x, y);
                image.setPixel(x, y, qRgb(AlphaChannel(qRed(p), qRed(s), opacity),
                                          AlphaChannel(qGreen(p), qGreen(s), opacity),
                                          AlphaChannel(qBlue(p), qBlue(s), opacity)));
            }
    } else {
        const QRgb k = StoredColorRgb(m_color1);
        // With one fixed target colour the result depends only on the parent's channel value, so
        // 256 results per channel are worked out once and then looked up for each pixel.
        std::array<std::array<int, 256>, 3> tables{};
        for (int i = 0; i < 256; ++i) {
            tables[0][size_t(i)] = AlphaChannel(i, qRed(k), opacity);
            tables[1][size_t(i)] = AlphaChannel(i, qGreen(k), opacity);
            tables[2][size_t(i)] = AlphaChannel(i, qBlue(k), opacity);
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                image.setPixel(x, y, qRgb(tables[0][size_t(qRed(p))], tables[1][size_t(qGreen(p))],
                                          tables[2][size_t(qBlue(p))]));
            }
    }
    dst.drawImage(0, 0, image);
}

QRgb StoredColorRgb(TColor color)
{
    return qRgb(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QList<QRgb> GlassGradientColumn(QRgb c1, QRgb c2, int clientHeight)
{
    // Goes two thirds of the difference beyond c2, then clamps: from 0 and 90 it makes 0 + 90 * 15
    // / 9 = 150.
    const auto mix = [](int a, int b) { return clampChannel(a + (b - a) * 15 / 9); };
    const QRgb m = qRgb(mix(qRed(c1), qRed(c2)), mix(qGreen(c1), qGreen(c2)), mix(qBlue(c1), qBlue(c2)));
    const int h = clientHeight - 1;
    // The upper half runs from c1 toward c2, the rest from the overshot m back toward c2, with a
    // jump between them. For channels 0 and 90 and clientHeight 11, h is 10 and n is 5: rows 0 to
    // 4 give 0, 18, 36, 54, 72, row 5 gives 150 - 30 = 120 and row 9 gives 96. When n is 0 no row
    // takes the first branch, so it never divides by zero.
    const int n = h / 2;
    QList<QRgb> column;
    for (int row = 0; row < h; ++row) {
        const QRgb from = row < n ? c1 : m;
        const int divisor = row < n ? n : h;
        const auto channel = [&](int a, int b) { return a + row * (b - a) / divisor; };
        column.append(qRgb(channel(qRed(from), qRed(c2)), channel(qGreen(from), qGreen(c2)),
                           channel(qBlue(from), qBlue(c2))));
    }
    return column;
}

QList<QRgb> VistaGradientColumn(QRgb c1, QRgb c2, int height)
{
    const auto mix = [](int a, int b) { return clampChannel(a + (b - a) * 7 / 2); };
    QRgb m = qRgb(mix(qRed(c1), qRed(c2)), mix(qGreen(c1), qGreen(c2)), mix(qBlue(c1), qBlue(c2)));
    // Red alone decides for all three channels. When it rises, m equals c2 and the lower half is
    // plain c2; otherwise the lower half starts from the overshot colour. For channels 200 and
    // 100, m is 200 - 350, clamped to 0, so with height 10 the upper rows fall from 200 to 120 and
    // the lower ones climb from 50 to 90.
    if (qRed(c2) > qRed(c1))
        m = c2;
    const int i = height / 2;
    QList<QRgb> column;
    for (int row = 0; row < height; ++row) {
        const QRgb from = row < i ? c1 : m;
        const int divisor = row < i ? i : height;
        const auto channel = [&](int a, int b) { return a + row * (b - a) / divisor; };
        column.append(qRgb(channel(qRed(from), qRed(c2)), channel(qGreen(from), qGreen(c2)),
                           channel(qBlue(from), qBlue(c2))));
    }
    return column;
}

QImage VistaGradientImage(QRgb c1, QRgb c2, QRgb c3, QRgb c4, int width, int height)
{
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::black);
    const QList<QRgb> column = VistaGradientColumn(c1, c2, height);
    for (int j = 0; j < width; ++j) {
        // j stops at width - 1, so the last column comes close to c4 without reaching it, unless
        // the two colours are equal.
        const auto h = [&](int a, int b) { return a + j * (b - a) / width; };
        const int hr = h(qRed(c3), qRed(c4));
        const int hg = h(qGreen(c3), qGreen(c4));
        const int hb = h(qBlue(c3), qBlue(c4));
        for (int k = 0; k < height; ++k) {
            const QRgb c = column[k];
            // The mean of the two, rounded toward minus infinity (arithmetic shift).
            image.setPixel(j, k, qRgb(qRed(c) + ((hr - qRed(c)) >> 1), qGreen(c) + ((hg - qGreen(c)) >> 1),
                                      qBlue(c) + ((hb - qBlue(c)) >> 1)));
        }
    }
    return image;
}

int AlphaChannel(int parent, int k, int opacity)
{
    // Dividing by 256 with a shift rounds down, so at opacity 255 a rising channel stops one short
    // (0 toward 255 gives 254) while a falling one arrives (255 toward 0 gives 0). For opacities 0
    // to 255 the result stays between both inputs and needs no clamp.
    return parent + ((opacity * (k - parent)) >> 8);
}

void BlendBitmapRect(QImage &bitmap, int left, int top, int right, int bottom, TColor color, int alpha)
{
    const int kr = int(color & 0xFF);
    const int kg = int((color >> 8) & 0xFF);
    const int kb = int((color >> 16) & 0xFF);
    const auto blend = [alpha](int p, int k) {
        // Divides by 255, so alpha 255 gives exactly k and 0 leaves p; 128 takes 100 toward 200 to
        // 150. The clamp matters only for an alpha outside 0 to 255.
        return clampChannel(int(std::nearbyint(alpha * (k - p) / 255.0 + p)));
    };
    // Rows and columns are both kept inside the bitmap.
    for (int y = std::max(0, top); y <= std::min(bottom, bitmap.height() - 1); ++y)
        for (int x = std::max(0, left); x <= std::min(right, bitmap.width() - 1); ++x) {
            const QRgb p = bitmap.pixel(x, y);
            bitmap.setPixel(x, y, qRgba(blend(qRed(p), kr), blend(qGreen(p), kg), blend(qBlue(p), kb), qAlpha(p)));
        }
}

void BlendRect(QPainter &canvas, int left, int top, int right, int bottom, TColor color, int alpha)
{
    // Does nothing unless the canvas paints on a QImage. The coordinates are the image's own
    // pixels: the painter's transform and clipping do not apply.
    if (QImage *image = canvasImage(canvas))
        BlendBitmapRect(*image, left, top, right, bottom, color, alpha);
}

void DrawDottedLine(QPainter &canvas, QPoint from, QPoint to)
{
    canvas.save();
    QPen pen(TColorToQColor(0xE4E6E6));
    pen.setStyle(Qt::DotLine);
    // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling.
    pen.setWidth(0);
    canvas.setPen(pen);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // The end point itself is not part of the line.
    const QPoint d = to - from;
    // Qt would draw the end point too, so the line is shortened by one step along its longer axis:
    // (0, 0) to (10, 0) is drawn to (9, 0). Equal points draw nothing.
    const int steps = std::max(std::abs(d.x()), std::abs(d.y()));
    if (steps > 0) {
        const QPoint end(from.x() + int(std::lround(d.x() * (steps - 1.0) / steps)),
                         from.y() + int(std::lround(d.y() * (steps - 1.0) / steps)));
        canvas.drawLine(from, end);
    }
    canvas.restore();
}

QPoint ArcPoint(int x, int y, int radius, double angle)
{
    // As y grows downwards, angles turn clockwise on the screen: 90 degrees at radius 10 is the
    // point 10 pixels below the centre.
    const double radians = angle / 360.0 * 2.0 * 3.14159265;
    return QPoint(x + int(std::lround(radius * std::cos(radians))), y + int(std::lround(radius * std::sin(radians))));
}

std::pair<double, double> ArcAngles(int x, int y, int radius, double angleA, double angleB)
{
    const QPoint a = ArcPoint(x, y, radius, angleA);
    const QPoint b = ArcPoint(x, y, radius, angleB);
    // Angles as the screen shows them: counter-clockwise, y growing upwards.
    const auto screenAngle = [&](QPoint p) { return std::atan2(double(y - p.y()), double(p.x() - x)) * 180.0 / M_PI; };
    const double start = screenAngle(a);
    double span = screenAngle(b) - start;
    // Keeps the span positive, that is counter-clockwise. Angles 0 and 90 lie at 0 and -90 on the
    // screen, so the span becomes 270. Two angles that round to the same pixel give a full circle
    // of 360.
    while (span <= 0)
        span += 360.0;
    return {start, span};
}

void DrawArc(QPainter &canvas, int x, int y, int radius, double angleA, double angleB)
{
    const auto [start, span] = ArcAngles(x, y, radius, angleA, angleB);
    // Qt takes arc angles in sixteenths of a degree, positive counter-clockwise, so a span of 270
    // is passed as 4320.
    canvas.drawArc(QRect(x - radius, y - radius, 2 * radius, 2 * radius), int(std::lround(start * 16)),
                   int(std::lround(span * 16)));
}

QImage LoadJPGImageFromResource(const QString &ResName)
{
    const QImage image = LoadUiPicture(ResName);
    // Callers get a usable picture or an exception, never a null image.
    if (image.isNull())
        throw QuelvarException(QStringLiteral("Resource %1 not found").arg(ResName));
    return image;
}
