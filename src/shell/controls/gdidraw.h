#pragma once

#include "shared_resources/tcolor.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>

// Pixel routines of the painted controls that must give the same pixels as the
// classic desktop's drawing: lines without their end point, polylines, and
// vertical two-colour gradients with integer steps.

// A one-pixel line from a to b, the end point not drawn; pixels outside the image
// are skipped.
void DrawGdiLine(QImage &image, QPoint a, QPoint b, QRgb colour);
// Consecutive lines through the points; the last point is not drawn.
void DrawGdiPolyline(QImage &image, const QList<QPoint> &points, QRgb colour);
// Rows top to bottom - 1, columns left to right - 1: colour c1 + (c2 - c1) * row / rows.
void FillVerticalGradient(QImage &image, int left, int top, int right, int bottom, QRgb c1, QRgb c2);
// Fills rows top to bottom - 1 and columns left to right - 1 with one colour.
void FillRect(QImage &image, int left, int top, int right, int bottom, QRgb colour);
// MulDiv of the classic desktop: a * b / c rounded, halves away from zero; -1 for c = 0.
int MulDiv(int a, int b, int c);
