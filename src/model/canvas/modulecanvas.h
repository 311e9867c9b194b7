#pragma once

#include "model/canvas/canvasdiff.h"
#include "model/canvas/canvassource.h"
#include "model/canvas/canvasunits.h"
#include "model/tree/moduleobject.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>

class QIODevice;
class TCanvasPictureCache;
class QPainter;

// One canvas of a form module, or one tab page of a tab canvas, rendered as a
// 32-bit picture at construction and drawn again after edits of the module. It is
// an item of the module tree (it sorts after files and before nodes) but is owned
// by its loader, not listed in a node.
class TOracleModuleCanvas : public TOracleModuleObject
{
public:
    // cnv is the canvas object of the module tree, tabobj the tab page drawn or
    // nullptr. Renders at once through the source; failures of the API layer pass on.
    // With pictures and a key (what the picture is drawn from, see
    // CanvasDrawingInputs) the picture is taken from there when they hold one drawn
    // from the key, else rendered and kept there.
    TOracleModuleCanvas(TOracleModuleObject *cnv, TOracleModuleObject *tabobj, TOracleCanvasSource &source,
                        TCanvasPictureCache *pictures = nullptr, const QByteArray &key = QByteArray());

    // The canvas's name (with its tab page's), followed by " (out of date)" while the
    // picture does not show the module as it stands.
    QString GetDisplayName() const override;
    int GetSortOrder() const override { return 500000; }
    // The picture shares the canvas's handle: editing it would edit the canvas.
    bool IsView() const override { return true; }

    const QImage &Image() const { return fImage; }
    // Lets go of the picture (a null image from then on).
    void ReleasePicture() { fImage = QImage(); }
    TOracleModuleObject *TabObject() const { return ftabobject; }
    TOracleModuleObject *CanvasObject() const { return fCanvasObject; }
    TOracleModuleCoordType CoordType() const { return fCoordType; }

    // Renders the picture again from the module as it stands, through the source it
    // was first rendered through. A failure of the API layer passes on and leaves the
    // old picture, marked out of date. A picture whose canvas left the module is not
    // drawn again.
    void Redraw(TOracleCanvasSource &source);
    // The module changed in a way the picture may not show: it is out of date until
    // drawn again.
    void MarkOutOfDate() { fOutOfDate = true; }
    bool IsOutOfDate() const { return fOutOfDate; }
    // Counts the drawings: whoever keeps a copy of the picture compares the count it
    // copied with this one.
    quint64 Revision() const { return fRevision; }
    // The canvas (or its tab page) is being deleted from the module: the picture keeps
    // its name and its last drawing and forgets the objects.
    void Detach();
    bool IsDetached() const { return fCanvasObject == nullptr; }

    // Draws the picture into the rectangle: 1:1 at its own size, else resampled.
    void DrawStretchedTo(QPainter &targetcnv, const QRect &targetrect) const;

    bool IsDifferent(const TOracleModuleCanvas &cnv) const { return CanvasImagesDiffer(fImage, cnv.fImage); }
    QImage DiffMap(const TOracleModuleCanvas &cnv, QRgb DiffColor = CanvasDefaultDiffColor) const
    {
        return CanvasDiffMap(fImage, cnv.fImage, DiffColor);
    }
    QImage CompareTo(const TOracleModuleCanvas &cnv, QRgb DiffColor = CanvasDefaultDiffColor) const
    {
        return CanvasCompareTo(fImage, cnv.fImage, DiffColor);
    }

    void SaveAsBMPToStream(QIODevice &st) const;
    void SaveAsGIFToStream(QIODevice &st) const;
    void SaveAsJPGToStream(QIODevice &st) const;
    void SaveAsPNGToStream(QIODevice &st) const;

    // The coordinate unit of the module the object belongs to: points unless the
    // module has a coordinate object that says otherwise.
    static TOracleCanvasUnits ModuleUnits(const TOracleModuleObject &anyObject);

private:
    QString canvasName() const;

    QImage fImage;
    TOracleModuleObject *ftabobject;
    TOracleModuleCoordType fCoordType = omcPoint;
    TOracleModuleObject *fCanvasObject;
    // The name while detached.
    QString fDetachedName;
    quint64 fRevision = 0;
    bool fOutOfDate = false;
};
