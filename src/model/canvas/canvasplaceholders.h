#pragma once

#include <QImage>
#include <QString>

// The pictures drawn in place of content that the design time does not show, by
// resource name: "VIVERER_JAVABEAN", "VIVERER_IMAGE", "VIVERER_CHART",
// "VIVERER_OCXOLE", "VIVERER_SOUND" and "VIVERER_TREE". They are drawn by the
// program itself; an unknown name gives a null picture.
QImage CanvasPlaceholderPicture(const QString &name);
