/*
 * Compares two canvas pictures pixel by pixel. Each function first converts both to ARGB32, so
 * pictures stored in other formats are compared by colour and alpha. The map builder marks the
 * differences on a transparent ground, and the compare picture blends that map over the first
 * picture.
 */
#include "model/canvas/canvasdiff.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

bool CanvasImagesDiffer(const QImage &picture, const QImage &other)
{
    // The row loop reads both pictures by the first one's size, so unequal sizes must leave here.
    if (picture.size() != other.size())
        return true;
    const QImage a = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32);
    const size_t rowBytes = size_t(a.width()) * sizeof(QRgb);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
            return true;
    return false;
}

QImage CanvasDiffMap(const QImage &picture, const QImage &other, QRgb DiffColor)
{
    const QImage a = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32);
    // Pictures of 10 x 4 and 6 x 8 give a map of 10 x 8.
    const int width = std::max(a.width(), b.width());
    const int height = std::max(a.height(), b.height());
    QImage map(width, height, QImage::Format_ARGB32);
    map.fill(Qt::transparent);
    for (int y = 0; y < height; ++y) {
        QRgb *out = reinterpret_cast<QRgb *>(map.scanLine(y));
        const QRgb *rowA = y < a.height() ? reinterpret_cast<const QRgb *>(a.constScanLine(y)) : nullptr;
        const QRgb *rowB = y < b.height() ? reinterpret_cast<const QRgb *>(b.constScanLine(y)) : nullptr;
        for (int x = 0; x < width; ++x) {
            const bool inA = rowA && x < a.width();
            const bool inB = rowB && x < b.width();
            // Outside either picture there is no counterpart: that is a difference too.
            if (!inA || !inB || rowA[x] != rowB[x])
                out[x] = DiffColor;
        }
    }
    return map;
}

QImage CanvasCompareTo(const QImage &picture, const QImage &other, QRgb DiffColor)
{
    const QImage map = CanvasDiffMap(picture, other, DiffColor);
    QImage result(map.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    QPainter p(&result);
    // Source copies the picture's pixels with their alpha; SourceOver then lets it show through
    // the marks. With the default colour a differing white pixel becomes about (255, 175, 175).
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, picture.convertToFormat(QImage::Format_ARGB32));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, map);
    p.end();
    return result;
}
