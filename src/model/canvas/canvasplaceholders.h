#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The pictures drawn in place of content that the design time does not show, by
// resource name: "VIVERER_JAVABEAN", "VIVERER_IMAGE", "VIVERER_CHART",
// "VIVERER_OCXOLE", "VIVERER_SOUND" and "VIVERER_TREE". They are drawn by the
// program itself; an unknown name gives a null picture.
QImage CanvasPlaceholderPicture(const QString &name);

// The placeholder picture of the name resampled to the size (see LanczosResample);
// a null picture for an unknown name. A canvas shows the same few placeholders at the
// same few sizes over and over, so the resampled pictures are kept for the run.
QImage CanvasPlaceholderPictureSized(const QString &name, const QSize &size);
