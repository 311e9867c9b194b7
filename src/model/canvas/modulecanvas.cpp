/*
 * Turns a canvas, or one tab page of it, into a picture that is fetched from a picture cache or
 * rendered, and that afterwards serves painting and export. Construction and redrawing both work
 * out the module's coordinate unit first and hand it to a renderer, so the stored unit matches the
 * stored picture. Detaching copies the name and drops the object pointers, after which a redraw
 * does nothing. Painting and saving read just the stored image and need no module.
 */
#include "model/canvas/modulecanvas.h"

#include "model/canvas/canvasexport.h"
#include "model/canvas/canvaspicturecache.h"
#include "model/canvas/canvasrenderer.h"
#include "model/canvas/canvasresample.h"
#include "model/tree/modulehost.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/metadata/formsconstants.h"

#include <QPainter>

#include <utility>

TOracleModuleCanvas::TOracleModuleCanvas(TOracleModuleObject *cnv, TOracleModuleObject *tabobj,
                                         TOracleCanvasSource &source, TCanvasPictureCache *pictures,
                                         const QByteArray &key)
    : TOracleModuleObject(cnv->ModuleLoader(), cnv->ParentNode(), cnv->OracleObject()),
      ftabobject(tabobj),
      fCanvasObject(cnv)
{
    SetObjectType(cnv->ObjectType());
    SetD2XXO(cnv->D2XXO());
    // Worked out even when the picture comes from the cache, because CoordType() has to answer in
    // both cases.
    const TOracleCanvasUnits units = ModuleUnits(*cnv);
    fCoordType = units.Type();
    // An empty key cannot tell one drawing's inputs from another's, so it turns off both the
    // lookup and the storing.
    const bool cached = pictures && !key.isEmpty();
    if (cached)
        fImage = pictures->picture(key);
    if (fImage.isNull()) {
        TOracleCanvasRenderer renderer(*ModuleLoader(), source, units, cnv->OracleObject(),
                                       tabobj ? tabobj->OracleObject() : 0);
        fImage = renderer.Render();
        if (cached)
            pictures->keep(key, fImage);
    }
}

void TOracleModuleCanvas::Redraw(TOracleCanvasSource &source)
{
    if (IsDetached() || !ModuleLoader())
        return;
    // Set before rendering: if Render() throws, the lines below are skipped and the mark stays on
    // the old picture.
    MarkOutOfDate();
    const TOracleCanvasUnits units = ModuleUnits(*fCanvasObject);
    TOracleCanvasRenderer renderer(*ModuleLoader(), source, units, fCanvasObject->OracleObject(),
                                   ftabobject ? ftabobject->OracleObject() : 0);
    // Drawn into a local first, so that unit, picture and revision change together once rendering
    // has succeeded.
    QImage drawn = renderer.Render();
    fCoordType = units.Type();
    fImage = std::move(drawn);
    fOutOfDate = false;
    ++fRevision;
}

void TOracleModuleCanvas::Detach()
{
    if (IsDetached())
        return;
    // The name must be taken while the pointers still stand, since canvasName() builds it from
    // them and returns this copy once fCanvasObject is null.
    fDetachedName = canvasName();
    fCanvasObject = nullptr;
    ftabobject = nullptr;
}

QString TOracleModuleCanvas::canvasName() const
{
    if (IsDetached())
        return fDetachedName;
    if (ftabobject)
        return fCanvasObject->DisplayName() + QLatin1Char('_') + ftabobject->DisplayName();
    return fCanvasObject->DisplayName();
}

QString TOracleModuleCanvas::GetDisplayName() const
{
    if (fOutOfDate)
        return canvasName() + QStringLiteral(" (out of date)");
    return canvasName();
}

void TOracleModuleCanvas::DrawStretchedTo(QPainter &targetcnv, const QRect &targetrect) const
{
    // Equal sizes skip the resampling and keep the pixels exact. An empty rectangle of another
    // size draws nothing.
    if (targetrect.size() == fImage.size())
        targetcnv.drawImage(targetrect.topLeft(), fImage);
    else if (!targetrect.isEmpty())
        targetcnv.drawImage(targetrect.topLeft(), LanczosResample(fImage, targetrect.size()));
}

void TOracleModuleCanvas::SaveAsBMPToStream(QIODevice &st) const
{
    SaveCanvasAsBMP(fImage, st);
}

void TOracleModuleCanvas::SaveAsGIFToStream(QIODevice &st) const
{
    SaveCanvasAsGIF(fImage, st);
}

void TOracleModuleCanvas::SaveAsJPGToStream(QIODevice &st) const
{
    SaveCanvasAsJPG(fImage, st);
}

void TOracleModuleCanvas::SaveAsPNGToStream(QIODevice &st) const
{
    SaveCanvasAsPNG(fImage, st);
}

TOracleCanvasUnits TOracleModuleCanvas::ModuleUnits(const TOracleModuleObject &anyObject)
{
    // Climbs to the topmost parent, which has to be a module object for its nodes to be searched;
    // otherwise points are assumed.
    const TOracleModuleBase *root = &anyObject;
    while (root->Parent())
        root = root->Parent();
    const auto *module = dynamic_cast<const TOracleModuleObject *>(root);
    TOracleModuleHost *host = anyObject.ModuleLoader();
    if (!module || !host)
        return TOracleCanvasUnits(omcPoint);
    // The first coordinate node that holds an object decides, as every path below returns.
    for (const auto &node : module->Nodes()) {
        if (node->ObjectType() != ootD2FFO_COORD || node->Objects().empty())
            continue;
        // The loader keeps the coordinate object's values in the tree but not its
        // handle alive: read the tree first, the module only for a value it lacks.
        const TOracleModuleObject &coord = *node->Objects().front();
        auto read = [&coord, host](qint32 prop) {
            if (const TOracleModuleProperty *property = coord.GetProperty(prop))
                return property->Value().toInt();
            return host->GetNumProp(coord.OracleObject(), prop);
        };
        // The real unit counts only in the real coordinate system. A unit not recognised below
        // falls back to points.
        if (read(D2FP_COORD_SYS) != D2FC_COSY_REAL)
            return TOracleCanvasUnits(omcCharacter);
        const int unit = read(D2FP_REAL_UNIT);
        if (unit == D2FC_REUN_PIXEL)
            return TOracleCanvasUnits(omcPixel);
        if (unit == D2FC_REUN_CENTIMETER)
            return TOracleCanvasUnits(omcCentimeter);
        if (unit == D2FC_REUN_INCH)
            return TOracleCanvasUnits(omcInch);
        if (unit == D2FC_REUN_DECIPOINT)
            return TOracleCanvasUnits(omcDeciPoint);
        return TOracleCanvasUnits(omcPoint);
    }
    return TOracleCanvasUnits(omcPoint);
}
