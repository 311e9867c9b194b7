#pragma once

#include "model/compare/comparenodes.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <array>

class QIODevice;
class QPainter;
class TOracleModuleCanvas;

// One rendered canvas, or one tab page of a tab canvas, on up to three sides, with
// the picture that shows where the sides differ. Its parent is the canvas object
// node's parent, but it is listed there only by the handler, which owns it.
class TOracleModuleComparerCanvas : public TOracleModuleComparerObject
{
public:
    // cnv is the canvas object node, tabobj the tab-page object node or nullptr.
    // Makes the difference picture (unless told not to: the marks alone are wanted) and
    // sets the change bits at once; a canvas of one side only takes its added or deleted
    // state from the handler's build.
    TOracleModuleComparerCanvas(TOracleModuleComparerObject *cnv, TOracleModuleComparerObject *tabobj,
                                TOracleModuleCanvas *old, TOracleModuleCanvas *new_, TOracleModuleCanvas *base,
                                bool picture = true);

    TOracleModuleComparerObject *CanvasObject() const { return fCanvasObject; }
    TOracleModuleComparerObject *TabObject() const { return ftabobject; }
    const QImage &Image() const { return fImage; }
    // Lets go of the picture (a null image from then on); the change marks stay.
    void ReleasePicture() { fImage = QImage(); }
    qintptr Tag() const { return FTag; }
    void SetTag(qintptr value) { FTag = value; }
    // Compares the sides again when one of their pictures was drawn again since the
    // last comparison: the difference picture and the picture's own change bits
    // follow. Whether it did.
    bool FollowSides();
    // A side that had no picture gains one (its module gained the canvas by an edit):
    // the node compares the sides it now has, and drops what it had built out as a
    // canvas of one side. The next FollowSides makes the difference picture.
    void TakeSide(TOracleModuleCanvas *canvas, int position);
    // Counts the difference pictures made since the first.
    quint64 Revision() const { return fRevision; }
    // A side's picture does not show its module as it stands.
    bool IsOutOfDate() const;
    TOracleModuleCanvas *CanvasOld() const;
    TOracleModuleCanvas *CanvasNew() const;
    TOracleModuleCanvas *CanvasBase() const;

    // The picture at the rectangle's top left when the sizes match, else resampled
    // to the rectangle.
    void DrawStretchedTo(QPainter &targetcnv, const QRect &targetrect) const;
    void SaveAsBMPToStream(QIODevice &st) const;
    void SaveAsGIFToStream(QIODevice &st) const;
    void SaveAsJPGToStream(QIODevice &st) const;
    void SaveAsPNGToStream(QIODevice &st) const;
    // Raises when the file cannot be written.
    void SaveAsPNG(const QString &fn) const;

    // Pixels the new side changed against the base in a three-way picture.
    static constexpr QRgb NewSideDiffColor = 0x8000FF00;

private:
    // Makes the difference picture (when pictures are wanted) and the change bit of
    // a changed picture from the sides.
    void compareSides();

    TOracleModuleComparerObject *ftabobject;
    // Whether the node keeps a difference picture or only the change marks.
    bool fPicture = true;
    QImage fImage;
    TOracleModuleComparerObject *fCanvasObject;
    qintptr FTag = 0;
    // The sides' drawings the difference picture was made from.
    std::array<quint64, 3> fSideRevisions{};
    std::array<const TOracleModuleCanvas *, 3> fComparedSides{};
    quint64 fRevision = 0;
};
