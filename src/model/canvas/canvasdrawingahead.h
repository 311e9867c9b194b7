#pragma once

#include <thread>

// Readies what drawing and writing canvases needs on a thread of its own while
// the caller goes on with other work (a module load whose canvases are drawn
// after it): the canvas fonts, then the picture format plug-ins, which Qt
// loads all at a first picture written, even of a format it writes itself.
// The first drawing then finds the fonts loaded, or waits for the rest. Does
// nothing when the fonts are loaded already or the system gives no thread.
// The thread is joined when the object goes.
class TCanvasDrawingAhead
{
public:
    TCanvasDrawingAhead();
    ~TCanvasDrawingAhead();
    TCanvasDrawingAhead(const TCanvasDrawingAhead &) = delete;
    TCanvasDrawingAhead &operator=(const TCanvasDrawingAhead &) = delete;

private:
    std::thread m_thread;
};
