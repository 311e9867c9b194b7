#pragma once

#include "shell/framework/applicationframe.h"

#include <QImage>
#include <QMetaObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class TCanvasViewerGroup;
class TFrameCanvasViewer;
class TOracleModuleCanvas;
class TOracleModuleComparerCanvas;
class TOracleModuleLoader;

// The status bar's zoom box: "Zoom: " n "%"; a left click opens the zoom menu below
// its top-left corner.
class TCanvasZoomBox : public QWidget
{
    Q_OBJECT

public:
    explicit TCanvasZoomBox(QWidget *parent);
    void setZoom(int zoom);
    QString Text() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_zoom = 100;
};

// What the two canvas pages share: the status bar with the pointer's position and the
// zoom box, the zoom menu, the menu band, and saving the picture shown.
class TCanvasPageBase : public TApplicationFrame
{
    Q_OBJECT

public:
    explicit TCanvasPageBase(TApplicationModule *owner);

    QString PositionText() const;
    QString ZoomText() const;
    QMenu *ZoomMenu() const { return m_zoomMenu; }
    TCanvasZoomBox *ZoomBox() const { return m_zoomBox; }
    // The viewer the zoom and the save act on.
    virtual TFrameCanvasViewer *ActiveViewer() const = 0;
    // Writes the shown picture by the name's extension; false (with an error panel) when
    // the extension is unknown or the file cannot be written.
    bool SavePicture(const QString &fname);

    QAction *acFile = nullptr;
    QAction *acOptions = nullptr;
    QAction *acSave = nullptr;
    QAction *acSaveAs = nullptr;
    QAction *acClose = nullptr;
    QAction *acZoomIn = nullptr;
    QAction *acZoomOut = nullptr;

protected:
    // Builds the status bar below content and the menu band; extraOptions come first
    // in the display options.
    void buildPage(QWidget *content, const QList<QAction *> &extraOptions);
    // A zoom chosen in the menu: every viewer of the page.
    virtual void setZoomAll(int zoom) = 0;
    virtual QImage PictureToSave() const = 0;
    void showPosition(int x, int y);
    void zoomChanged();

private:
    QLabel *m_position = nullptr;
    TCanvasZoomBox *m_zoomBox = nullptr;
    QMenu *m_zoomMenu = nullptr;
};

// The "Canvas Viewer" page: one canvas picture zoomed and panned.
class TFrameCanvasShow : public TCanvasPageBase
{
    Q_OBJECT

public:
    explicit TFrameCanvasShow(TApplicationModule *owner);

    void ShowModuleCanvas(const TOracleModuleCanvas *canvas);
    const TOracleModuleCanvas *ModuleCanvas() const;
    TFrameCanvasViewer *Viewer() const { return cv; }
    TFrameCanvasViewer *ActiveViewer() const override { return cv; }

protected:
    void DoInit() override;
    void DoShow() override;
    void setZoomAll(int zoom) override;
    QImage PictureToSave() const override;

private:
    // The canvas's name and file in the titles.
    void showNames();
    // The loader drew its canvases again or one left the module: the picture is
    // taken again, and a canvas no longer in the module closes the page.
    void followCanvas(const TOracleModuleLoader &loader);
    // Lets go of the canvas at once (the loader frees it) and closes the page.
    void dropCanvas();

    TFrameCanvasViewer *cv = nullptr;
    QMetaObject::Connection m_loaderConnection;
    QMetaObject::Connection m_dropConnection;
};

// The "Difference Canvas Viewer" page: the old, base and new versions of a compared
// canvas on tabs with their difference maps, all at the same zoom and place.
class TFrameDiffCanvasShow : public TCanvasPageBase
{
    Q_OBJECT

public:
    explicit TFrameDiffCanvasShow(TApplicationModule *owner);

    void ShowModuleCanvas(const TOracleModuleComparerCanvas *canvas);
    const TOracleModuleComparerCanvas *ModuleCanvas() const { return m_moduleCanvas; }
    QTabWidget *Tabs() const { return pcCanvases; }
    TFrameCanvasViewer *ViewerOld() const { return cvOld; }
    TFrameCanvasViewer *ViewerBase() const { return cvBase; }
    TFrameCanvasViewer *ViewerNew() const { return cvNew; }
    TFrameCanvasViewer *ActiveViewer() const override;
    // The captions of the visible tabs, left to right.
    QStringList VisibleTabCaptions() const;

    QAction *acDiffMapVisible = nullptr;

protected:
    void DoInit() override;
    void DoShow() override;
    void setZoomAll(int zoom) override;
    QImage PictureToSave() const override;

private:
    void tabInit();
    void setDiffMapsVisible(bool value);
    // Shows the sides' pictures with their difference maps on their tabs: anew, or
    // again in the same place after the canvas was drawn again. The tab to bring to
    // the front first; -1 for none.
    int showSides(bool again);
    // The canvas's name in the titles and the sides' module files.
    void showNames();
    // Hears when the compare or a side's loader is about to free the pictures shown.
    void followDrops();
    // Lets go of the compared canvas and its sides at once (they are freed) and
    // closes the page.
    void dropCanvas();

    const TOracleModuleComparerCanvas *m_moduleCanvas = nullptr;
    std::vector<QMetaObject::Connection> m_dropConnections;
    // The difference picture the tabs show.
    quint64 m_shownRevision = 0;
    QTabWidget *pcCanvases = nullptr;
    QWidget *tsOld = nullptr;
    QWidget *tsBase = nullptr;
    QWidget *tsNew = nullptr;
    TFrameCanvasViewer *cvOld = nullptr;
    TFrameCanvasViewer *cvBase = nullptr;
    TFrameCanvasViewer *cvNew = nullptr;
    TCanvasViewerGroup *m_group = nullptr;
    // The module files of the sides, in tab order old, base, new.
    QString m_files[3];
};
