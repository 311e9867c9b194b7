#pragma once

#include <QImage>

class QIODevice;

// Pictures written into an open stream at its current position; the stream stays
// open. A failed write raises SystemException and leaves what was written so far.

// A Windows bitmap of 24 bits per pixel (alpha dropped).
void SaveCanvasAsBMP(const QImage &picture, QIODevice &st);
// A GIF picture: the colours reduced to a palette of at most 256.
void SaveCanvasAsGIF(const QImage &picture, QIODevice &st);
// A JPEG picture with the encoder's default quality.
void SaveCanvasAsJPG(const QImage &picture, QIODevice &st);
// A PNG picture without transparency.
void SaveCanvasAsPNG(const QImage &picture, QIODevice &st);

// Loads the picture format plug-ins that a picture writer looks through. Qt
// loads every one of them at the first picture it writes, even of a format it
// writes itself; loaded ahead, that first picture does not wait for them.
void LoadPictureWriters();
