#pragma once

#include <QImage>
#include <QSize>

// The picture resampled to the size with a Lanczos kernel (three lobes), separably:
// first the rows, then the columns. Channels are filtered premultiplied, so that
// transparent pixels do not bleed their colour. A size equal to the picture's gives
// a copy; an empty size an empty picture.
QImage LanczosResample(const QImage &source, const QSize &size);
