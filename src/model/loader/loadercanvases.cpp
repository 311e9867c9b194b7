// The loader's rendered canvases and what rendering reads of the loaded module.

#include "model/loader/moduleloader.h"

#include "model/canvas/canvasdrawingahead.h"
#include "model/canvas/modulecanvas.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/formsconstants.h"
#include "oracleapi/palette/oracleformscolorapi.h"

#include <QMetaObject>
#include <QThread>

#include <utility>

namespace loadercanvases {

// The canvas type as the tree holds it, else as the module answers it.
bool isTabCanvas(TOracleModuleHost &host, const TOracleModuleObject &canvas)
{
    if (D2FC_CNTY_TAB < 0)
        return false;
    if (const TOracleModuleProperty *type = canvas.GetProperty(D2FP_CNV_TYP))
        return type->Value().toInt() == D2FC_CNTY_TAB;
    return host.GetNumProp(canvas.OracleObject(), D2FP_CNV_TYP) == D2FC_CNTY_TAB;
}

} // namespace loadercanvases

void TOracleModuleLoader::ExtractAndGetCanvases()
{
    ExtractCanvasesWhere([](const TOracleModuleObject &) { return true; });
}

void TOracleModuleLoader::ExtractCanvasesWhere(const std::function<bool(const TOracleModuleObject &canvas)> &drawn,
                                               TCanvasPictureCache *pictures,
                                               const std::function<QByteArray(const TOracleModuleObject &canvas)> &keyOf)
{
    // The fonts loading beside the module are needed from here on.
    m_drawingAhead.reset();
    // Rendering again replaces the pictures instead of listing every canvas twice.
    forgetCanvases();
    if (!m_root || m_root->ObjectType() != ootD2FFO_FORM_MODULE)
        return;
    TOracleModuleNode *canvasList = m_root->NodeByType(ootD2FFO_CANVAS);
    if (!canvasList)
        return;
    for (const auto &canvasObject : canvasList->Objects()) {
        TOracleModuleObject *canvas = canvasObject.get();
        if (!drawn(*canvas))
            continue;
        appendCanvasPictures(canvas, pictures, pictures && keyOf ? keyOf(*canvas) : QByteArray());
    }
}

void TOracleModuleLoader::appendCanvasPictures(TOracleModuleObject *canvas, TCanvasPictureCache *pictures,
                                               const QByteArray &key)
{
    try {
        if (loadercanvases::isTabCanvas(*this, *canvas)) {
            // A tab canvas shows itself only through its pages.
            if (TOracleModuleNode *pages = canvas->NodeByType(ootD2FFO_TAB_PAGE))
                for (const auto &page : pages->Objects()) {
                    try {
                        m_canvases.push_back(std::make_unique<TOracleModuleCanvas>(
                            canvas, page.get(), *this, pictures,
                            key.isEmpty() ? key : key + "\npage " + page->UniqueName().toUtf8()));
                    } catch (const std::exception &) {
                        // A page that cannot be rendered is left out; the others still show.
                    }
                }
        } else {
            auto rendered = std::make_unique<TOracleModuleCanvas>(canvas, nullptr, *this, pictures, key);
            rendered->Extract(this);
            m_canvases.push_back(std::move(rendered));
        }
    } catch (const std::exception &) {
        // A canvas that cannot be rendered is left out; the others still show.
    }
}

void TOracleModuleLoader::RedrawCanvases()
{
    m_canvasesStale = false;
    if (m_canvases.empty())
        return;
    for (const auto &canvas : m_canvases) {
        if (canvas->IsDetached())
            continue;
        if (m_isFreed) {
            canvas->MarkOutOfDate();
            continue;
        }
        try {
            canvas->Redraw(*this);
        } catch (const std::exception &) {
            // The picture stays as it was, marked out of date.
        }
    }
    emit CanvasesChanged();
}

void TOracleModuleLoader::AddCanvas(TOracleModuleObject *canvas)
{
    if (!canvas || m_isFreed || !m_root || canvas->ObjectType() != ootD2FFO_CANVAS || canvas->ModuleLoader() != this)
        return;
    for (const auto &rendered : m_canvases)
        if (rendered->CanvasObject() == canvas)
            return;
    const size_t before = m_canvases.size();
    appendCanvasPictures(canvas, nullptr, QByteArray());
    if (m_canvases.size() != before)
        emit CanvasesChanged();
}

void TOracleModuleLoader::RedrawCanvasesIfEdited()
{
    // A run holds the module: the pictures wait for the next ask.
    if (m_canvasesStale && !IsRunning())
        RedrawCanvases();
}

void TOracleModuleLoader::canvasesEdited()
{
    if (m_canvases.empty())
        return;
    m_canvasesStale = true;
    if (!m_redrawAfterEdits || std::exchange(m_redrawQueued, true))
        return;
    // Edits come in bursts (a merge, a deleted object with its children): the
    // pictures are drawn once, after the turn of the event loop that made them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_redrawQueued = false;
            RedrawCanvasesIfEdited();
        },
        Qt::QueuedConnection);
}

void TOracleModuleLoader::forgetCanvases()
{
    // Receivers on another thread could not let go before the pictures are freed:
    // a load started on this thread drops them before its worker runs.
    if (!m_canvases.empty() && QThread::currentThread() == thread())
        emit CanvasesAboutToBeDropped();
    m_canvases.clear();
    m_canvasesStale = false;
}

TOracleObjectList TOracleModuleLoader::GetCanvasItems(qint64 cnv, qint64 tab)
{
    TOracleObjectList items;
    for (const TFormsObjectEntry &entry : api().API_GetCanvasItems(d2fob(cnv), d2fob(tab), false))
        items.append({entry.text, qint64(entry.object)});
    return items;
}

qint32 TOracleModuleLoader::GetObjectType(qint64 obj)
{
    return api().Generic_QueryType(d2fob(obj));
}

TOracleBlockItemType TOracleModuleLoader::GetItemType(qint64 itm)
{
    return api().API_GetItemType(d2fob(itm));
}

void TOracleModuleLoader::SetKeepGraphicImages(bool keep)
{
    if (keep)
        m_graphicImages.emplace();
    else
        m_graphicImages.reset();
}

QImage TOracleModuleLoader::GetGraphicImage(qint64 graphic)
{
    if (!m_graphicImages)
        return api().Graphic_GetImage(d2fob(graphic));
    if (const auto found = m_graphicImages->constFind(graphic); found != m_graphicImages->constEnd())
        return *found;
    const QImage picture = api().Graphic_GetImage(d2fob(graphic));
    m_graphicImages->insert(graphic, picture);
    return picture;
}

quint32 TOracleModuleLoader::TryGetColorByName(const QString &name, quint32 defColor)
{
    return Colors().TryGetColorByName(name, defColor);
}
