#include "model/canvas/canvasdrawingahead.h"

#include "model/canvas/canvasexport.h"
#include "model/canvas/canvasfonts.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <system_error>

TCanvasDrawingAhead::TCanvasDrawingAhead()
{
    // Without a GUI application there is no font database: the first drawing
    // then meets that as it always did.
    if (CanvasFontsLoaded() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    try {
        // The font database and the picture writers are safe to use from any thread.
        m_thread = std::thread([] {
            LoadCanvasFonts();
            LoadPictureWriters();
        });
    } catch (const std::system_error &) {
        // The first drawing loads them.
    }
}

TCanvasDrawingAhead::~TCanvasDrawingAhead()
{
    if (m_thread.joinable())
        m_thread.join();
}
