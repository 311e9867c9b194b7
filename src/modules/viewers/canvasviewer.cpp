/*
 * Places, zooms and paints one canvas picture per widget, keeps several such widgets in step and
 * writes a picture to disk. Drags, wheel turns, resizes and zoom choices go through SetCenter to
 * SetCenterSilent, which computes m_bounds; painting and pointer hit tests then read that
 * rectangle. SetCenter also emits centerChanged, and TCanvasViewerGroup answers it by placing its
 * other viewers with the silent call. The free functions plan the tabs of a compared canvas,
 * format the status texts and choose the picture writer.
 */
#include "modules/viewers/canvasviewer.h"

#include "core/system/filewriting.h"
#include "core/system/systemexception.h"
#include "model/canvas/canvasdiff.h"
#include "model/canvas/canvasexport.h"
#include "model/canvas/modulecanvas.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Nearest whole number, halves to even.
int roundEven(double value)
{
    // nearbyint follows the current rounding mode; under the default one 12.5 gives 12 and 13.5
    // gives 14.
    return int(std::nearbyint(value));
}

} // namespace

TFrameCanvasViewer::TFrameCanvasViewer(QWidget *parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and hovering would report no
    // canvas position.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(748, 446);
}

const std::vector<int> &TFrameCanvasViewer::ZoomLevels()
{
    static const std::vector<int> levels{25, 50, 75, 100, 125, 150, 175, 200, 250, 300, 400, 500};
    return levels;
}

void TFrameCanvasViewer::setModuleCanvas(const TOracleModuleCanvas *canvas)
{
    // Only the pointer is kept, so it has to be replaced before the canvas is freed. Passing
    // nullptr does that: the picture stays, and followModuleCanvas then returns false.
    m_moduleCanvas = canvas;
    if (!canvas)
        return;
    m_canvasRevision = canvas->Revision();
    setPicture(canvas->Image());
}

bool TFrameCanvasViewer::followModuleCanvas()
{
    if (!m_moduleCanvas || m_moduleCanvas->Revision() == m_canvasRevision)
        return false;
    m_canvasRevision = m_moduleCanvas->Revision();
    m_picture = m_moduleCanvas->Image();
    // The new drawing may differ in size, so the old corner is clamped again. The silent call
    // leaves grouped viewers where they are.
    SetCenterSilent(m_bounds.left(), m_bounds.top(), m_zoom);
    update();
    return true;
}

// Difference maps are left alone, so a caller that changes to another picture has to clear the old
// ones itself.
void TFrameCanvasViewer::setPicture(const QImage &picture)
{
    m_picture = picture;
    SetCenterSilent(0, 0, m_zoom);
}

void TFrameCanvasViewer::setZoom(int zoom)
{
    SetCenter(m_bounds.left(), m_bounds.top(), zoom);
}

int TFrameCanvasViewer::GetZoomIn() const
{
    // A zoom between the steps (from the pop-up menu) goes to the nearest step above.
    for (const int level : ZoomLevels())
        if (level > m_zoom)
            return level;
    return m_zoom;
}

int TFrameCanvasViewer::GetZoomOut() const
{
    // Walks the ascending steps backwards, so the first smaller one is the nearest: 110 from the
    // menu goes to 100, while 25 finds none and stays.
    const std::vector<int> &levels = ZoomLevels();
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if (*it < m_zoom)
            return *it;
    return m_zoom;
}

void TFrameCanvasViewer::SetCenterSilent(int x, int y, int zoom)
{
    // Stored before the null test, so a zoom chosen without a picture applies to the next one set.
    m_zoom = zoom;
    if (m_picture.isNull())
        return;
    const int w = roundEven(double(zoom) * m_picture.width() / 100);
    const int h = roundEven(double(zoom) * m_picture.height() / 100);
    // One axis at a time: a picture larger than the widget is clamped so that it covers it, a
    // smaller one is centred whatever was requested. With a client of 400, a size of 1000 allows
    // -600 to 0, and a size of 200 is put at 100.
    const auto place = [](int requested, int client, int size) {
        if (client < size)
            return std::clamp(requested, client - size, 0);
        return (client - size) / 2;
    };
    m_bounds = QRect(place(x, width(), w), place(y, height(), h), w, h);
    const bool larger = w > width() || h > height();
    setCursor(larger ? Qt::OpenHandCursor : Qt::ArrowCursor);
    update();
}

void TFrameCanvasViewer::SetCenter(int x, int y, int zoom)
{
    SetCenterSilent(x, y, zoom);
    // The requested corner is sent rather than the clamped one, so a viewer with a larger picture
    // can follow farther than this one could move.
    emit centerChanged(x, y, zoom);
}

void TFrameCanvasViewer::SetDiffMap(const QImage &map)
{
    m_diffMaps.push_back(map.convertToFormat(QImage::Format_ARGB32));
    update();
}

void TFrameCanvasViewer::ClearDiffMaps()
{
    m_diffMaps.clear();
    update();
}

void TFrameCanvasViewer::setDiffMapsVisible(bool value)
{
    m_diffMapsVisible = value;
    update();
}

void TFrameCanvasViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A canvas is mostly the grey of a window: it lies on a darker ground inside an
    // edge, so that where it ends can be seen.
    painter.fillRect(rect(), palette().mid());
    if (m_picture.isNull())
        return;
    painter.setPen(palette().color(QPalette::Shadow));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so moving only
    // the top-left corner out puts the edge just outside the picture on all four sides.
    painter.drawRect(m_bounds.adjusted(-1, -1, 0, 0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_bounds, m_picture);
    if (!m_diffMapsVisible)
        return;
    // A map is in picture pixels from (0, 0), scaled with the picture.
    const double scale = m_zoom / 100.0;
    for (const QImage &map : m_diffMaps)
        painter.drawImage(QRectF(m_bounds.left(), m_bounds.top(), map.width() * scale, map.height() * scale), map);
}

void TFrameCanvasViewer::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_bounds.contains(pos)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // The grip is an offset from the picture's corner. Each move computes the corner afresh from
    // it, so clamping at a limit builds up no drift.
    m_from = pos - m_bounds.topLeft();
    // Qt lets only visible widgets grab the mouse.
    if (isVisible())
        grabMouse();
    event->accept();
}

void TFrameCanvasViewer::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The picture moves first, so the position reported below is measured against its new bounds.
    if (m_dragging)
        SetCenter(pos.x() - m_from.x(), pos.y() - m_from.y(), m_zoom);
    if (m_bounds.contains(pos) && m_zoom > 0) {
        const QPoint inside = pos - m_bounds.topLeft();
        emit mouseMoveChanged(roundEven(inside.x() * 100.0 / m_zoom), roundEven(inside.y() * 100.0 / m_zoom));
    } else {
        emit mouseMoveChanged(-1, -1);
    }
}

void TFrameCanvasViewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        m_dragging = false;
        if (mouseGrabber() == this)
            releaseMouse();
        setFocus();
    }
    event->accept();
}

void TFrameCanvasViewer::wheelEvent(QWheelEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // m_zoom is the divisor below, so a zoom of zero or less is turned away here.
    if (!m_bounds.contains(pos) || m_zoom <= 0) {
        QWidget::wheelEvent(event);
        return;
    }
    const int zoom = event->angleDelta().y() <= 0 ? GetZoomOut() : GetZoomIn();
    const double f = double(zoom) / m_zoom;
    // The picture point under the pointer stays under it.
    const int px = pos.x() - m_bounds.left();
    const int py = pos.y() - m_bounds.top();
    // From 100 to 125 with the left edge at -40 and the pointer at 60, px is 100 and the new left
    // is -40 + 100 - 125 = -65, which puts the point at 60 again. Clamping or centring in
    // SetCenterSilent may still shift it.
    SetCenter(m_bounds.left() + px - roundEven(px * f), m_bounds.top() + py - roundEven(py * f), zoom);
    event->accept();
}

void TFrameCanvasViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Uses the reporting call, so resizing one grouped viewer also places the others again.
    if (!m_picture.isNull())
        SetCenter(m_bounds.left(), m_bounds.top(), m_zoom);
}

TDiffCanvasTabs PlanDiffCanvasTabs(const QImage &oldPicture, const QImage &basePicture, const QImage &newPicture)
{
    const bool hasOld = !oldPicture.isNull();
    const bool hasBase = !basePicture.isNull();
    const bool hasNew = !newPicture.isNull();
    TDiffCanvasTabs result;
    // Tabs are pushed in page order, because Front is taken from the list size right after a push.
    // Old, base and new give Front 1 (the base); old and new without a base also give 1 (the new
    // side); an old side alone leaves -1.
    if (hasOld)
        result.Tabs.push_back({hasBase ? QStringLiteral("Module #1") : QStringLiteral("Old Module"), oldPicture,
                               CanvasDiffMap(oldPicture, hasBase ? basePicture : newPicture)});
    if (hasBase) {
        result.Tabs.push_back({QStringLiteral("Base Module"), basePicture,
                               hasNew ? CanvasDiffMap(basePicture, newPicture, C_BASE_DIFF_COLOR)
                                      : CanvasDiffMap(basePicture, oldPicture)});
        result.Front = int(result.Tabs.size()) - 1;
    }
    if (hasNew) {
        result.Tabs.push_back({hasBase ? QStringLiteral("Module #2") : QStringLiteral("New Module"), newPicture,
                               CanvasDiffMap(newPicture, hasBase ? basePicture : oldPicture)});
        if (!hasBase)
            result.Front = int(result.Tabs.size()) - 1;
    }
    return result;
}

const std::vector<int> &CanvasZoomMenuLevels()
{
    static const std::vector<int> levels{500, 400, 300, 250, 200, 175, 150, 125, 110, 100, 90, 75, 67, 50, 25};
    return levels;
}

void TCanvasViewerGroup::addViewer(TFrameCanvasViewer *viewer)
{
    // Held as QPointer, so a viewer destroyed before the group reads as null and is skipped.
    m_viewers.emplace_back(viewer);
    connect(viewer, &TFrameCanvasViewer::centerChanged, this, [this, viewer](int x, int y, int zoom) {
        if (m_syncing)
            return;
        // Blocks a nested run of this handler while the others are being placed. It is cleared
        // before zoomChanged, so a listener may move a viewer again.
        m_syncing = true;
        for (const QPointer<TFrameCanvasViewer> &other : m_viewers)
            if (other && other != viewer)
                other->SetCenterSilent(x, y, zoom);
        m_syncing = false;
        emit zoomChanged(zoom);
    });
}

void TCanvasViewerGroup::setZoom(int zoom)
{
    // Each viewer reports its own change, so zoomChanged can be emitted once per viewer for a
    // single call here.
    for (const QPointer<TFrameCanvasViewer> &viewer : m_viewers)
        if (viewer)
            viewer->setZoom(zoom);
}

QString CanvasZoomText(int zoom)
{
    return QStringLiteral("Zoom: ") + QString::number(zoom) + QLatin1Char('%');
}

QString CanvasPositionText(int x, int y)
{
    if (x < 0)
        return {};
    return QLatin1Char('[') + QString::number(x) + QLatin1Char(':') + QString::number(y) + QLatin1Char(']');
}

void SaveCanvasPicture(const QImage &picture, const QString &fname)
{
    // suffix() takes what follows the last dot, so "a.b.PNG" is saved as png, while "jpeg" matches
    // no branch and throws.
    const QString ext = QFileInfo(fname).suffix().toLower();
    void (*writer)(const QImage &, QIODevice &) = nullptr;
    if (ext == QLatin1String("jpg"))
        writer = SaveCanvasAsJPG;
    else if (ext == QLatin1String("gif"))
        writer = SaveCanvasAsGIF;
    else if (ext == QLatin1String("png"))
        writer = SaveCanvasAsPNG;
    else if (ext == QLatin1String("bmp"))
        writer = SaveCanvasAsBMP;
    else
        throw SystemException(QStringLiteral("Unknown file extension .. can not save image"));
    // Drawn whole first, then written by the one write rule, so a failed write leaves the old file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writer(picture, buffer);
    WriteWholeFile(fname, bytes);
}
