#pragma once

#include <QImage>

// The colour that marks differing pixels: red at alpha 80 of 255.
inline constexpr QRgb CanvasDefaultDiffColor = 0x50FF0000;

// Whether two pictures differ in width, in height or in any of the 32 bits of a pixel.
bool CanvasImagesDiffer(const QImage &picture, const QImage &other);

// A transparent picture as wide as the wider and as high as the higher of the two,
// with every differing pixel in DiffColor. A pixel that only one of the pictures has
// counts as different.
QImage CanvasDiffMap(const QImage &picture, const QImage &other, QRgb DiffColor = CanvasDefaultDiffColor);

// The first picture on a transparent picture of the map's size, with the difference
// map blended over it.
QImage CanvasCompareTo(const QImage &picture, const QImage &other, QRgb DiffColor = CanvasDefaultDiffColor);
