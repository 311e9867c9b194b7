/*
 * Compares the rendered pictures of a form's canvases and tab pages, and keeps the results current
 * while the modules are edited. CollectCanvases matches each canvas or tab-page node with the
 * pictures the loaders drew and makes a comparer canvas where at least one side has one; the
 * constructor compares at once through compareSides. After edits, RedrawEditedCanvases has the
 * loaders draw again, then pairCanvasesAddedByEdits fills empty sides, and FollowSides comes last,
 * since it detects a change by the side pointers and revisions that compareSides recorded.
 */
#include "model/compare/comparecanvas.h"

#include "core/system/filewriting.h"
#include "model/canvas/canvasexport.h"
#include "model/canvas/canvasresample.h"
#include "model/canvas/modulecanvas.h"
#include "model/compare/comparehandler.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

TOracleModuleComparerCanvas::TOracleModuleComparerCanvas(TOracleModuleComparerObject *cnv,
                                                         TOracleModuleComparerObject *tabobj,
                                                         TOracleModuleCanvas *old, TOracleModuleCanvas *new_,
                                                         TOracleModuleCanvas *base, bool picture)
    : TOracleModuleComparerObject(cnv->Comparer(), cnv->ParentNode(), old, new_, base),
      ftabobject(tabobj),
      fPicture(picture),
      fCanvasObject(cnv)
{
    compareSides();
    if (ModuleObjectCount() == 1 && Comparer())
        Comparer()->BuildCompareTree(this);
}

// The sides present pick the comparison. With all three, old and new are each held against base:
// old's result goes to Changes, new's to Changes2. With base and one other, that side uses its own
// mask. Old and new without base compare new against old and mark Changes only. A single side gets
// a copy of its picture and no mark here. The marks are worked out even when no picture is kept.
void TOracleModuleComparerCanvas::compareSides()
{
    TOracleModuleCanvas *old = CanvasOld();
    TOracleModuleCanvas *new_ = CanvasNew();
    TOracleModuleCanvas *base = CanvasBase();
    for (int p = omotOld; p <= omotBase; ++p) {
        const auto *side = dynamic_cast<const TOracleModuleCanvas *>(GetModuleObjectByPos(p));
        // Pointer and revision are what FollowSides checks later; an empty side is stored as null
        // with revision 0.
        fSideRevisions[size_t(p)] = side ? side->Revision() : 0;
        fComparedSides[size_t(p)] = side;
    }
    // Only mcChanged is cleared, so comparing again can withdraw an earlier difference while other
    // bits, such as mcChildChanged, stay.
    SetChanges(Changes() & ~TOracleModuleComparerChanges(mcChanged));
    SetChanges2(Changes2() & ~TOracleModuleComparerChanges(mcChanged));
    if (old && new_ && base) {
        if (fPicture) {
            fImage = base->CompareTo(*old);
            // The new side's marks are painted over the picture of old's differences at the
            // origin, so that one image shows both. The alpha of NewSideDiffColor is 0x80, 128 of
            // 255, or about half opaque.
            const QImage newChanges = base->DiffMap(*new_, NewSideDiffColor);
            QPainter painter(&fImage);
            painter.drawImage(0, 0, newChanges);
            painter.end();
        }
        if (old->IsDifferent(*base))
            SetChanges(Changes() | mcChanged);
        if (new_->IsDifferent(*base))
            SetChanges2(Changes2() | mcChanged);
    } else if (base && (old || new_)) {
        TOracleModuleCanvas *side = old ? old : new_;
        if (fPicture)
            fImage = side->CompareTo(*base);
        if (side->IsDifferent(*base)) {
            if (old)
                SetChanges(Changes() | mcChanged);
            else
                SetChanges2(Changes2() | mcChanged);
        }
    } else if (old && new_) {
        if (fPicture)
            fImage = new_->CompareTo(*old);
        if (new_->IsDifferent(*old))
            SetChanges(Changes() | mcChanged);
    } else {
        const TOracleModuleCanvas *only = old ? old : new_ ? new_ : base;
        // The node gets a copy of the side's picture. Without a side, or with pictures off, a null
        // image replaces whatever was there.
        fImage = only && fPicture ? only->Image().copy() : QImage();
    }
}

// A picture let go by ReleasePicture is not made again here until a side changes, because
// unchanged sides return early.
bool TOracleModuleComparerCanvas::FollowSides()
{
    bool redrawn = false;
    for (int p = omotOld; p <= omotBase; ++p) {
        const auto *side = dynamic_cast<const TOracleModuleCanvas *>(GetModuleObjectByPos(p));
        // The pointer is compared as well as the revision: a side that was gained, lost or
        // replaced counts as redrawn even if both revision numbers happen to be equal.
        redrawn = redrawn || side != fComparedSides[size_t(p)]
                  || (side && side->Revision() != fSideRevisions[size_t(p)]);
    }
    if (!redrawn)
        return false;
    compareSides();
    ++fRevision;
    return true;
}

void TOracleModuleComparerCanvas::TakeSide(TOracleModuleCanvas *canvas, int position)
{
    CheckComparerPosition(position);
    // An occupied side is never replaced, and a null canvas, which pairCanvasesAddedByEdits may
    // pass, changes nothing.
    if (!canvas || GetModuleObjectByPos(position))
        return;
    // A canvas of one side was built out like a tree node; with a second side it is a
    // picture compared with another, as the run makes those.
    if (ModuleObjectCount() == 1)
        freeChildren();
    // fComparedSides still holds null for this position, and that mismatch is what makes the next
    // FollowSides compare.
    SetModuleObjectByPos(canvas, position);
    ReCompare();
}

bool TOracleModuleComparerCanvas::IsOutOfDate() const
{
    for (int p = omotOld; p <= omotBase; ++p)
        if (const auto *side = dynamic_cast<const TOracleModuleCanvas *>(GetModuleObjectByPos(p));
            side && side->IsOutOfDate())
            return true;
    return false;
}

TOracleModuleCanvas *TOracleModuleComparerCanvas::CanvasOld() const
{
    return dynamic_cast<TOracleModuleCanvas *>(ModuleObjectOld());
}

TOracleModuleCanvas *TOracleModuleComparerCanvas::CanvasNew() const
{
    return dynamic_cast<TOracleModuleCanvas *>(ModuleObjectNew());
}

TOracleModuleCanvas *TOracleModuleComparerCanvas::CanvasBase() const
{
    return dynamic_cast<TOracleModuleCanvas *>(ModuleObjectBase());
}

void TOracleModuleComparerCanvas::DrawStretchedTo(QPainter &targetcnv, const QRect &targetrect) const
{
    // Equal sizes skip the resampling and keep the pixels exact. An empty target or a null
    // picture, as after ReleasePicture, draws nothing.
    if (targetrect.size() == fImage.size())
        targetcnv.drawImage(targetrect.topLeft(), fImage);
    else if (!targetrect.isEmpty() && !fImage.isNull())
        targetcnv.drawImage(targetrect.topLeft(), LanczosResample(fImage, targetrect.size()));
}

void TOracleModuleComparerCanvas::SaveAsBMPToStream(QIODevice &st) const
{
    SaveCanvasAsBMP(fImage, st);
}

void TOracleModuleComparerCanvas::SaveAsGIFToStream(QIODevice &st) const
{
    SaveCanvasAsGIF(fImage, st);
}

void TOracleModuleComparerCanvas::SaveAsJPGToStream(QIODevice &st) const
{
    SaveCanvasAsJPG(fImage, st);
}

void TOracleModuleComparerCanvas::SaveAsPNGToStream(QIODevice &st) const
{
    SaveCanvasAsPNG(fImage, st);
}

void TOracleModuleComparerCanvas::SaveAsPNG(const QString &fn) const
{
    // Drawn whole first, then written by the one write rule.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveAsPNGToStream(buffer);
    try {
        WriteWholeFile(fn, bytes);
    } catch (const FileWriteError &e) {
        // Callers see a failed write as the comparer's own exception type, with the message
        // unchanged.
        throw OracleModuleComparerException(e.message());
    }
}

// ---------------------------------------------------------------- the handler's canvases

namespace comparecanvas {

// The rendered canvas of a side whose canvas object (and tab page, or none) are
// the given ones.
TOracleModuleCanvas *renderedCanvas(const std::vector<TOracleModuleCanvas *> &canvases,
                                    const TOracleModuleBase *canvas, const TOracleModuleBase *page)
{
    if (!canvas)
        return nullptr;
    // Both objects must match: a null page finds the picture of the canvas itself, not that of one
    // of its tab pages.
    for (TOracleModuleCanvas *rendered : canvases)
        if (rendered->CanvasObject() == canvas && rendered->TabObject() == page)
            return rendered;
    return nullptr;
}

} // namespace comparecanvas

// Appends to m_canvases without emptying it, so canvases of an earlier tree must be dropped
// beforehand. A root that is not a form module, or has no canvas list, adds nothing.
void TOracleModuleComparerBaseHandler::CollectCanvases(TOracleModuleComparerObject *root,
                                                       const std::array<TOracleModuleCompareLoader *, 3> &loaders)
{
    using comparecanvas::renderedCanvas;
    if (!root || root->ModuleObjectCount() == 0 || root->ObjectType() != ootD2FFO_FORM_MODULE)
        return;
    TOracleModuleComparerNode *canvasList = root->NodeByType(ootD2FFO_CANVAS);
    if (!canvasList)
        return;
    // A position without a loader keeps an empty list, so its side finds no picture.
    std::array<std::vector<TOracleModuleCanvas *>, 3> rendered;
    for (int p = omotOld; p <= omotBase; ++p)
        if (loaders[size_t(p)])
            rendered[size_t(p)] = loaders[size_t(p)]->Canvases();
    auto addCanvas = [&](TOracleModuleComparerObject *canvas, TOracleModuleComparerObject *page) {
        std::array<TOracleModuleCanvas *, 3> sides{};
        bool any = false;
        for (int p = omotOld; p <= omotBase; ++p) {
            // On a side that lacks the page this lookup gets a null page and could return the
            // picture of the whole canvas; the check below discards that result.
            sides[size_t(p)] = renderedCanvas(rendered[size_t(p)], canvas->GetModuleObjectByPos(p),
                                              page ? page->GetModuleObjectByPos(p) : nullptr);
            // A page of one side only has no counterpart on a side without it.
            if (page && !page->GetModuleObjectByPos(p))
                sides[size_t(p)] = nullptr;
            any = any || sides[size_t(p)];
        }
        if (!any)
            return;
        m_canvases.push_back(std::make_unique<TOracleModuleComparerCanvas>(
            canvas, page, sides[omotOld], sides[omotNew], sides[omotBase],
            CanvasDrawing() != TComparerCanvasDrawing::MarksOnly));
        // A changed picture (an item on it moved or changed, say) is a change below
        // the canvas or tab page it shows, and below every node above that.
        const TOracleModuleComparerCanvas &compared = *m_canvases.back();
        TOracleModuleComparerChanges below1;
        TOracleModuleComparerChanges below2;
        // Each mask is carried up separately. If only new differs from base in a three-way
        // compare, only Changes2 has mcChanged, so below1 stays empty and the node shown is marked
        // in m_changes2 alone.
        if (compared.Changes() & mcChanged)
            below1 |= mcChildChanged;
        if (compared.Changes2() & mcChanged)
            below2 |= mcChildChanged;
        if (below1 || below2) {
            TOracleModuleComparerObject *shown = page ? page : canvas;
            shown->m_changes |= below1;
            shown->m_changes2 |= below2;
            shown->AddToAncestors(below1, below2);
        }
    };
    for (const auto &canvas : canvasList->Objects()) {
        // The canvas itself goes in before its pages; TryGetCanvasForObject returns the first
        // match and so prefers the whole canvas.
        addCanvas(canvas.get(), nullptr);
        if (TOracleModuleComparerNode *pages = canvas->NodeByType(ootD2FFO_TAB_PAGE))
            for (const auto &page : pages->Objects())
                addCanvas(canvas.get(), page.get());
    }
}

// A canvas node also matches the pictures of its tab pages, so it gets the first page's picture if
// the canvas itself has none. CanvasesShowing is stricter.
bool TOracleModuleComparerBaseHandler::TryGetCanvasForObject(const TOracleModuleComparerObject *obj,
                                                             TOracleModuleComparerCanvas *&cnv) const
{
    for (const auto &canvas : m_canvases)
        if (canvas->CanvasObject() == obj || canvas->TabObject() == obj) {
            cnv = canvas.get();
            return true;
        }
    cnv = nullptr;
    return false;
}

QList<TOracleModuleComparerCanvas *>
TOracleModuleComparerBaseHandler::CanvasesShowing(const TOracleModuleComparerBase *obj) const
{
    QList<TOracleModuleComparerCanvas *> showing;
    if (!obj)
        return showing;
    // A tab page's picture counts for its page only, not for the canvas that holds the page.
    for (const auto &canvas : m_canvases)
        if (canvas->TabObject() ? canvas->TabObject() == obj : canvas->CanvasObject() == obj)
            showing.append(canvas.get());
    return showing;
}

void TOracleModuleComparerBaseHandler::pairCanvasesAddedByEdits(
    const std::vector<TOracleModuleCompareLoader *> &edited)
{
    using comparecanvas::renderedCanvas;
    for (const auto &canvas : m_canvases) {
        TOracleModuleComparerObject *page = canvas->TabObject();
        for (int p = omotOld; p <= omotBase; ++p) {
            if (canvas->GetModuleObjectByPos(p))
                continue;
            auto *object = dynamic_cast<TOracleModuleObject *>(canvas->CanvasObject()->GetModuleObjectByPos(p));
            const TOracleModuleBase *pageObject = page ? page->GetModuleObjectByPos(p) : nullptr;
            // A tab page's picture needs both the canvas and the page on this side.
            if (!object || (page && !pageObject))
                continue;
            TOracleModuleCompareLoader *loader = LoaderOfItem(object);
            if (!loader || std::find(edited.begin(), edited.end(), loader) == edited.end())
                continue;
            TOracleModuleCanvas *side = renderedCanvas(loader->Canvases(), object, pageObject);
            // The lookup is repeated after AddCanvas and may still find nothing; TakeSide then
            // leaves the side empty.
            if (!side) {
                loader->AddCanvas(object);
                side = renderedCanvas(loader->Canvases(), object, pageObject);
            }
            canvas->TakeSide(side, p);
        }
    }
}

void TOracleModuleComparerBaseHandler::RedrawEditedCanvases()
{
    // Reset before the work starts, so that an edit reported from here on sets a new timer and is
    // collected in a fresh list.
    m_redrawAsked = false;
    const std::vector<TOracleModuleCompareLoader *> edited = std::exchange(m_editedLoaders, {});
    // The list is already emptied at this point, so a request that meets a run is dropped, not
    // kept for later.
    if (IsRunning())
        return;
    // The remembered pointers are matched by address against m_loaders before use, so a loader
    // that has gone since the edit is not called.
    for (TOracleModuleCompareLoader *loader : edited)
        for (const auto &own : m_loaders)
            if (own.get() == loader)
                loader->RedrawCanvases();
    pairCanvasesAddedByEdits(edited);
    for (const auto &canvas : m_canvases) {
        if (!canvas->FollowSides())
            continue;
        // The canvas or tab page the picture shows, while it is in the tree.
        TOracleModuleComparerBase *shown = nullptr;
        // The first side that leads to a node is enough. Detached pictures are passed over, and
        // the search goes on to the next side when NodeOfItem finds nothing.
        for (int p = omotOld; p <= omotBase && !shown; ++p) {
            const auto *side = dynamic_cast<const TOracleModuleCanvas *>(canvas->GetModuleObjectByPos(p));
            if (side && !side->IsDetached())
                shown = NodeOfItem(side->TabObject() ? side->TabObject() : side->CanvasObject());
        }
        if (shown) {
            shown->RecalcChildBits();
            shown->UpdateParentChanges(true);
        }
        // Sent after the bits are updated, so that subscribers read the new state. The picture's
        // node and the tree node are reported separately.
        NotifySubscribers(canvas.get(), nullptr, omccObjectChanged);
        if (shown)
            NotifySubscribers(shown, nullptr, omccObjectChanged);
    }
}
