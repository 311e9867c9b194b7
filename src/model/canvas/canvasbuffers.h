#pragma once

#include <QImage>
#include <QSize>

// A 32-bit picture (QImage::Format_ARGB32) of the size, its pixels not yet set, for
// canvas rendering. A compare draws hundreds of pictures of a few megabytes each and
// lets most of them go once their change marks are known; a block that large is
// mapped fresh by the heap each time (and faulted in whole), which costs more than
// drawing into it. So the pixel memory of pictures let go is kept (a few blocks, a
// bounded number of bytes) and handed to the next picture that fits it. The picture
// is an ordinary image to its users: copies share it, writes detach as usual, and
// its memory goes back when the last copy goes. Safe to use from several threads.
QImage NewCanvasPicture(const QSize &size);
