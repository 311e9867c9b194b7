#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <vector>

class TOracleModuleCanvas;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QWheelEvent;

// Shows one canvas picture zoomed and panned inside the widget, with translucent
// difference maps on top. The widget does not scroll: it places the picture, which
// may be larger than the widget, and clamps it so no empty border shows.
class TFrameCanvasViewer : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameCanvasViewer(QWidget *parent = nullptr);

    // The twelve zoom steps in percent, ascending.
    static const std::vector<int> &ZoomLevels();

    const TOracleModuleCanvas *ModuleCanvas() const { return m_moduleCanvas; }
    // Shows a copy of the canvas picture, placed at the current zoom; nullptr keeps the picture.
    void setModuleCanvas(const TOracleModuleCanvas *canvas);
    // Takes the canvas's picture again, keeping its place and zoom, when the canvas was
    // drawn again since the picture was taken; whether it did.
    bool followModuleCanvas();
    // The same for a picture of its own.
    void setPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }

    int Zoom() const { return m_zoom; }
    void setZoom(int zoom);
    // The next step above (below) the current zoom, which need not be a step itself;
    // the current zoom beyond the last (first) step.
    int GetZoomIn() const;
    int GetZoomOut() const;
    void ZoomIn() { setZoom(GetZoomIn()); }
    void ZoomOut() { setZoom(GetZoomOut()); }

    // Places the picture's top-left corner at (x, y) at the zoom, clamped; SetCenter
    // then reports the requested values through centerChanged.
    void SetCenterSilent(int x, int y, int zoom);
    void SetCenter(int x, int y, int zoom);

    // Adds a difference map drawn over the picture with its own alpha values.
    void SetDiffMap(const QImage &map);
    int DiffMapCount() const { return int(m_diffMaps.size()); }
    bool DiffMapsVisible() const { return m_diffMapsVisible; }
    void setDiffMapsVisible(bool value);
    // Removes the difference maps, before new ones are set.
    void ClearDiffMaps();

    // Where the picture is shown, in widget coordinates.
    QRect ImageBounds() const { return m_bounds; }
    bool Dragging() const { return m_dragging; }

signals:
    // After every SetCenter, with the requested position and the zoom.
    void centerChanged(int x, int y, int zoom);
    // The canvas pixel under the pointer, or (-1, -1) off the picture.
    void mouseMoveChanged(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const TOracleModuleCanvas *m_moduleCanvas = nullptr;
    // The drawing of the canvas the picture is a copy of.
    quint64 m_canvasRevision = 0;
    QImage m_picture;
    std::vector<QImage> m_diffMaps;
    bool m_diffMapsVisible = true;
    int m_zoom = 100;
    QRect m_bounds;
    bool m_dragging = false;
    QPoint m_from;
};

// One tab of the difference canvas page: a version of the compared canvas with its
// difference map.
struct TDiffCanvasTab
{
    QString Caption;
    QImage Picture;
    QImage Overlay;
};

// The tabs of a compared canvas in page order (old, base, new), only for the sides
// present (a null picture is a missing side), and the index of the tab in front. The
// old and new sides are marked against the base when there is one, else against each
// other, in red; the base is marked against the new side in green, else against the old
// side in red.
struct TDiffCanvasTabs
{
    std::vector<TDiffCanvasTab> Tabs;
    int Front = -1;
};
TDiffCanvasTabs PlanDiffCanvasTabs(const QImage &oldPicture, const QImage &basePicture, const QImage &newPicture);
inline constexpr QRgb C_BASE_DIFF_COLOR = 0x8000FF00;

// The zoom values of the pages' zoom pop-up menu, from 500 down to 25.
const std::vector<int> &CanvasZoomMenuLevels();

// Viewers of the versions of one canvas, kept at the same zoom and position: a pan or
// zoom in one places all the others the same way (each clamps for its own picture).
class TCanvasViewerGroup : public QObject
{
    Q_OBJECT

public:
    explicit TCanvasViewerGroup(QObject *parent = nullptr) : QObject(parent) {}

    void addViewer(TFrameCanvasViewer *viewer);
    // Sets a zoom (as from the pop-up menu) on every viewer.
    void setZoom(int zoom);

signals:
    // After any viewer moved or zoomed, with its zoom.
    void zoomChanged(int zoom);

private:
    std::vector<QPointer<TFrameCanvasViewer>> m_viewers;
    bool m_syncing = false;
};

// "Zoom: " n "%" as the pages' status bar shows it.
QString CanvasZoomText(int zoom);
// "[" x ":" y "]", empty for a negative x.
QString CanvasPositionText(int x, int y);

// Writes the picture to fname in the format its lower-cased extension names (".jpg",
// ".png", ".gif", ".bmp"); the file is replaced only once written. Another extension
// raises "Unknown file extension .. can not save image" before any file is created.
void SaveCanvasPicture(const QImage &picture, const QString &fname);
