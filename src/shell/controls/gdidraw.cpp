/*
 * Writes lines, gradients and fills straight into a QImage with integer arithmetic, so no painter
 * or antialiasing affects the pixels. Polylines are built from single lines and gradients from
 * one-row fills. Both paths clip to the image and force full opacity, whatever alpha the colour
 * carries.
 */
#include "shell/controls/gdidraw.h"

#include <algorithm>
#include <cstdlib>

namespace {

void putPixel(QImage &image, int x, int y, QRgb colour)
{
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        image.setPixel(x, y, colour | 0xFF000000u);
}

} // namespace

void DrawGdiLine(QImage &image, QPoint a, QPoint b, QRgb colour)
{
    int x = a.x();
    int y = a.y();
    const int dx = std::abs(b.x() - x);
    const int dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1;
    const int sy = y < b.y() ? 1 : -1;
    // dy is negative here, and err decides which axis moves. From (0, 0) to (4, 2) the pixels are
    // (0, 0), (1, 1), (2, 1) and (3, 2).
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        putPixel(image, x, y, colour);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void DrawGdiPolyline(QImage &image, const QList<QPoint> &points, QRgb colour)
{
    for (qsizetype i = 1; i < points.size(); ++i)
        DrawGdiLine(image, points[i - 1], points[i], colour);
}

void FillVerticalGradient(QImage &image, int left, int top, int right, int bottom, QRgb c1, QRgb c2)
{
    const int rows = bottom - top;
    if (rows <= 0)
        return;
    for (int y = top; y < bottom; ++y) {
        const int row = y - top;
        // The first row is exactly c1, and c2 would come one row after the last: 0 to 100 over 4
        // rows gives 0, 25, 50, 75.
        const auto channel = [&](int a, int b) { return a + (b - a) * row / rows; };
        const QRgb colour = qRgb(channel(qRed(c1), qRed(c2)), channel(qGreen(c1), qGreen(c2)),
                                 channel(qBlue(c1), qBlue(c2)));
        FillRect(image, left, y, right, y + 1, colour);
    }
}

void FillRect(QImage &image, int left, int top, int right, int bottom, QRgb colour)
{
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x)
            image.setPixel(x, y, colour | 0xFF000000u);
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // 64 bits hold the product of any two ints. For -7 * 1 / 2, q is -3 and r is -1, which rounds
    // to -4.
    const long long product = static_cast<long long>(a) * b;
    long long q = product / c;
    const long long r = product % c;
    // Round halves away from zero.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c)))
        q += ((product < 0) != (c < 0)) ? -1 : 1;
    return int(q);
}
