/*
 * Finds or creates the page that shows a property, a canvas or a compared pair. The Show functions
 * first search the module's frames for a page on the same objects; failing that they create one,
 * load it and only then place it in a tab. The overloads for compared nodes hand a node with a
 * single object to the plain overload, so it shares that viewer's pages. ShowTextFileCompare
 * differs: it searches the compare result instead of the frames and always builds a new page.
 */
#include "modules/viewers/viewerroutes.h"

#include "model/canvas/modulecanvas.h"
#include "core/system/quelvarexception.h"
#include "model/compare/comparecanvas.h"
#include "model/compare/comparehandler.h"
#include "model/compare/comparenodes.h"
#include "model/tree/moduleproperty.h"
#include "modules/viewers/canvasshow.h"
#include "modules/viewers/diffpropertyshow.h"
#include "modules/viewers/propertyshow.h"
#include "modules/viewers/silentcompare.h"
#include "shell/framework/applicationmodule.h"
#include "shell/startup/shutdownwaits.h"

#include <functional>

namespace {

// The first page of class T of the module that the test accepts.
template <class T>
T *findPage(const TApplicationModule *module, const std::function<bool(const T *)> &matches)
{
    // Pages are tried in the order of Frames(). One that is already closing is passed over, since
    // a caller would bring forward a page about to vanish.
    for (TApplicationFrame *frame : module->Frames())
        if (auto *page = dynamic_cast<T *>(frame); page && !page->Closing() && matches(page))
            return page;
    return nullptr;
}

void showAfterMain(TApplicationModule *module, TApplicationFrame *page)
{
    TApplicationFrame *main = module->GetMainFrame();
    // A page cannot be placed after itself, so a page that is the main frame takes the plain
    // route, as does any page of a module without a main frame.
    if (main && main != page)
        module->ShowFrameAfter(page, main);
    else
        module->ShowFrame(page);
}

} // namespace

TFramePropertyShow *ShowPropertyViewer(TApplicationModule *module, TOracleModuleProperty *prop, int line)
{
    if (auto *page = findPage<TFramePropertyShow>(
            module, [prop](const TFramePropertyShow *p) { return p->ModuleProperty() == prop; })) {
        page->Show();
        return page;
    }
    auto *page = TApplicationFrame::create<TFramePropertyShow>(module);
    page->ShowProperty(prop);
    showAfterMain(module, page);
    // Runs after the text is loaded and the page placed; 0 or a negative line leaves the position
    // alone.
    if (line > 0)
        page->GoLine(line);
    return page;
}

TApplicationFrame *ShowPropertyViewer(TApplicationModule *module, TOracleModuleComparerProperty *prop, int line,
                                      bool ignWhitesp, bool ignComment, bool ignCase)
{
    // With one object there is nothing to compare, so the ignore options play no part.
    if (prop->ModuleObjectCount() == 1)
        return ShowPropertyViewer(module, dynamic_cast<TOracleModuleProperty *>(prop->GetAnyModuleObject()), line);
    TOracleModuleProperty *oldProp = prop->PropertyOld();
    TOracleModuleProperty *newProp = prop->PropertyNew();
    // Sides are matched in order: a page showing A as old and B as new is not reused for B as old
    // and A as new.
    if (auto *page = findPage<TFrameDiffPropertyShow>(module, [&](const TFrameDiffPropertyShow *p) {
            return p->PropOld() == oldProp && p->PropNew() == newProp;
        })) {
        page->Show();
        return page;
    }
    auto *page = TApplicationFrame::create<TFrameDiffPropertyShow>(module);
    try {
        page->ShowProperties(oldProp, newProp, prop->PropertyBase(), ignWhitesp, ignComment, ignCase);
    } catch (...) {
        // The module already owns the page, so a failed load must free it or an empty page would
        // stay behind among the frames.
        page->free();
        throw;
    }
    showAfterMain(module, page);
    if (line > 0)
        page->GoLine(line);
    return page;
}

TApplicationFrame *ShowCanvasViewer(TApplicationModule *module, TOracleModuleCanvas *cnv)
{
    if (auto *page = findPage<TFrameCanvasShow>(
            module, [cnv](const TFrameCanvasShow *p) { return p->ModuleCanvas() == cnv; })) {
        page->Show();
        return page;
    }
    auto *page = TApplicationFrame::create<TFrameCanvasShow>(module);
    page->ShowModuleCanvas(cnv);
    showAfterMain(module, page);
    return page;
}

TApplicationFrame *ShowCanvasViewer(TApplicationModule *module, TOracleModuleComparerCanvas *cnv)
{
    if (cnv->ModuleObjectCount() == 1) {
        // Takes the first side that is set. With only a base canvas, the old and new tests both
        // fail and CanvasBase() is shown.
        TOracleModuleCanvas *side = cnv->CanvasOld() ? cnv->CanvasOld()
                                    : cnv->CanvasNew() ? cnv->CanvasNew()
                                                       : cnv->CanvasBase();
        return ShowCanvasViewer(module, side);
    }
    // Matches on the compare node itself, not on its two sides as the property pair does.
    if (auto *page = findPage<TFrameDiffCanvasShow>(
            module, [cnv](const TFrameDiffCanvasShow *p) { return p->ModuleCanvas() == cnv; })) {
        page->Show();
        return page;
    }
    auto *page = TApplicationFrame::create<TFrameDiffCanvasShow>(module);
    page->ShowModuleCanvas(cnv);
    showAfterMain(module, page);
    return page;
}

void RegisterViewerShutdownWait()
{
    // Only hands over the function; the waiting happens when shutdown calls it. It keeps
    // processing events because the handlers that count finished workers down run on the main
    // thread.
    RegisterShutdownWait(&TSilentCompare::waitForAllWorkers);
}

namespace {

TOracleModuleComparerProperty *firstComparedProperty(TOracleModuleComparerBase *node)
{
    if (!node)
        return nullptr;
    // The node is tested before its children, and each child's subtree is finished before the next
    // child. If the first child holds no property and the second holds P1 and P2, the result is
    // P1.
    if (auto *property = dynamic_cast<TOracleModuleComparerProperty *>(node))
        return property;
    for (TOracleModuleComparerBase *child : node->GetAllChildObjects())
        if (TOracleModuleComparerProperty *found = firstComparedProperty(child))
            return found;
    return nullptr;
}

} // namespace

TApplicationFrame *ShowTextFileCompare(TApplicationModule *module, const TOracleModuleComparerBaseHandler &engine,
                                       TApplicationFrame *oldFrame, bool ignWhitesp, bool ignComment, bool ignCase)
{
    TOracleModuleComparerProperty *texts = firstComparedProperty(engine.ModuleObject());
    // Checked before a page exists, so this exit has nothing to release.
    if (!texts)
        throw QuelvarException(QStringLiteral("The compared files hold no text to show"));
    auto *page = TApplicationFrame::create<TFrameDiffPropertyShow>(module);
    try {
        page->ShowProperties(texts->PropertyOld(), texts->PropertyNew(), texts->PropertyBase(), ignWhitesp, ignComment,
                             ignCase);
        module->SetAsMainFrame(page);
        if (oldFrame)
            oldFrame->ReplaceWith(page, true);
        else
            module->ShowFrame(page);
    } catch (...) {
        // Covers the tab placement as well as the load: a failure in either frees the new page and
        // reaches the caller unchanged.
        page->free();
        throw;
    }
    return page;
}
