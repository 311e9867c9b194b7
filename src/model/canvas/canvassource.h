#pragma once

#include "model/tree/modulehost.h"
#include "oracleapi/objects/formsobjecttypes.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

// What canvas rendering asks of the loaded module beyond the property reads of the
// tree's host: the objects shown on a canvas, object and item kinds, the pictures of
// image graphics and the module's colour palette. The module loader implements it
// over its TFormsAPI object and its palette; tests use a fake.
class TOracleCanvasSource
{
public:
    virtual ~TOracleCanvasSource() = default;

    // Graphics (and tab pages), then blocks and items shown on the canvas; tab is
    // 0 for the canvas without its tab pages, else the handle of one tab page.
    virtual TOracleObjectList GetCanvasItems(qint64 cnv, qint64 tab) = 0;
    // The vendor object type number (D2FFO_...) of an object.
    virtual qint32 GetObjectType(qint64 obj) = 0;
    virtual TOracleBlockItemType GetItemType(qint64 itm) = 0;
    // The picture of an image graphic; raises (or answers a null image) when it
    // cannot be exported.
    virtual QImage GetGraphicImage(qint64 graphic) = 0;
    // The Windows colour value (red in the low byte) of a palette colour name, or
    // defColor when the palette has no such name.
    virtual quint32 TryGetColorByName(const QString &name, quint32 defColor) = 0;
};
