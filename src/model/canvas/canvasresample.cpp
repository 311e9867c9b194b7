/*
 * Resizes a picture by giving each target pixel a weighted sum of the source pixels around it.
 * taps() works out, for one direction, which source positions count and how much;
 * LanczosResample() applies it across the rows into a floating-point buffer and then down the
 * columns of that buffer. Both passes share the same weighting code, and values are rounded and
 * limited only at the very end.
 */
#include "model/canvas/canvasresample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace canvasresample {

constexpr double Lobes = 3.0;

// The weight falls from 1 at the centre to 0 at three and beyond, dipping below zero on the way:
// at 1.5 it is about -0.135. The test near zero avoids dividing 0 by 0.
double lanczos(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= Lobes)
        return 0.0;
    const double px = std::numbers::pi * x;
    return Lobes * std::sin(px) * std::sin(px / Lobes) / (px * px);
}

// For each target position the source taps and their normalised weights.
struct Taps
{
    int first = 0;
    std::vector<double> weights;
};

std::vector<Taps> taps(int sourceLength, int targetLength)
{
    std::vector<Taps> result(static_cast<size_t>(targetLength));
    const double scale = double(sourceLength) / targetLength;
    // Shrinking widens the kernel so that every source pixel counts.
    const double support = scale > 1 ? Lobes * scale : Lobes;
    const double stretch = scale > 1 ? scale : 1.0;
    for (int t = 0; t < targetLength; ++t) {
        // Positions are matched by pixel centres, hence the halves. Shrinking 100 to 50 gives
        // scale 2 and support 6; target 0 then has its centre at 0.5 and takes the sources 0 to 7,
        // the window being cut at the picture's edge.
        const double centre = (t + 0.5) * scale - 0.5;
        const int first = std::max(0, int(std::floor(centre - support)));
        const int last = std::min(sourceLength - 1, int(std::ceil(centre + support)));
        Taps &tap = result[size_t(t)];
        tap.first = first;
        double sum = 0;
        for (int s = first; s <= last; ++s) {
            const double w = lanczos((s - centre) / stretch);
            tap.weights.push_back(w);
            sum += w;
        }
        // Dividing by the sum makes the weights add up to 1, so an even colour stays the same,
        // also where the window was cut.
        if (sum != 0)
            for (double &w : tap.weights)
                w /= sum;
    }
    return result;
}

struct Pixel
{
    double a = 0, r = 0, g = 0, b = 0;
};

} // namespace canvasresample

QImage LanczosResample(const QImage &source, const QSize &size)
{
    using namespace canvasresample;
    if (size.isEmpty() || source.isNull())
        return QImage();
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The caller gets ARGB32 on this path too, as at the end.
    if (size == src.size())
        return source.convertToFormat(QImage::Format_ARGB32);

    const int sw = src.width();
    const int sh = src.height();
    const int tw = size.width();
    const int th = size.height();

    // Rows first, into a floating-point buffer of tw x sh.
    const std::vector<Taps> across = taps(sw, tw);
    // Unrounded values are kept here so that negative and overshooting sums can still cancel out
    // in the second pass.
    std::vector<Pixel> rows(static_cast<size_t>(tw) * static_cast<size_t>(sh));
    for (int y = 0; y < sh; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < tw; ++x) {
            Pixel acc;
            const Taps &tap = across[size_t(x)];
            for (size_t i = 0; i < tap.weights.size(); ++i) {
                const QRgb px = line[tap.first + int(i)];
                const double w = tap.weights[i];
                acc.a += w * qAlpha(px);
                acc.r += w * qRed(px);
                acc.g += w * qGreen(px);
                acc.b += w * qBlue(px);
            }
            rows[size_t(y) * size_t(tw) + size_t(x)] = acc;
        }
    }

    const std::vector<Taps> down = taps(sh, th);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    auto clamp = [](double v, double hi) { return int(std::lround(std::clamp(v, 0.0, hi))); };
    for (int y = 0; y < th; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const Taps &tap = down[size_t(y)];
        for (int x = 0; x < tw; ++x) {
            Pixel acc;
            for (size_t i = 0; i < tap.weights.size(); ++i) {
                const Pixel &px = rows[size_t(tap.first + int(i)) * size_t(tw) + size_t(x)];
                const double w = tap.weights[i];
                acc.a += w * px.a;
                acc.r += w * px.r;
                acc.g += w * px.g;
                acc.b += w * px.b;
            }
            // Premultiplied channels never exceed the alpha.
            const int a = clamp(acc.a, 255);
            // The negative lobes can push a sum outside its range. With an alpha of 100, a red sum
            // of 103 is cut to 100, as a premultiplied pixel requires.
            line[x] = qRgba(clamp(acc.r, a), clamp(acc.g, a), clamp(acc.b, a), a);
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32);
}
