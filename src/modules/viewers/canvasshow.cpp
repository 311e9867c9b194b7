/*
 * Builds the pages that show canvas pictures: one with a single viewer, and one with up to three
 * sides of a compared canvas on tabs. A common base lays out the status line, zoom menu and
 * actions, and reaches the viewers through ActiveViewer, setZoomAll and PictureToSave, which the
 * pages answer. DoInit creates the viewers and must run before ShowModuleCanvas. The pages point
 * to canvases they do not own, so they listen for the drop signals of loader and comparer, and
 * then empty their viewers and close.
 */
#include "modules/viewers/canvasshow.h"

#include "core/system/quelvarexception.h"
#include "model/canvas/modulecanvas.h"
#include "model/compare/comparecanvas.h"
#include "model/compare/comparehandler.h"
#include "model/loader/moduleloader.h"
#include "modules/viewers/canvasviewer.h"
#include "modules/viewers/viewerpageparts.h"
#include "modules/viewers/viewerprompts.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/framework/helptopics.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

TSaveFileRequest pictureSaveRequest()
{
    return {QStringLiteral("Save picture as ..."),
            {QStringLiteral("Portable Network Graphics(*.png) (*.png)"), QStringLiteral("JPEG Files(*.jpg) (*.jpg)"),
             QStringLiteral("Graphics Interchange Format(*.gif) (*.gif)"), QStringLiteral("Windows Bitmap(*.bmp) (*.bmp)"),
             QStringLiteral("All Files (*.*)")},
            QStringLiteral("png")};
}

} // namespace

// --- zoom box

TCanvasZoomBox::TCanvasZoomBox(QWidget *parent) : QWidget(parent)
{
    setFixedWidth(130);
}

// The call to update only schedules a repaint, so several changes in a row can end in one painting
// with the last value.
void TCanvasZoomBox::setZoom(int zoom)
{
    m_zoom = zoom;
    update();
}

// Both paintEvent and the page's ZoomText use this, so the text reported is the text drawn.
QString TCanvasZoomBox::Text() const
{
    return CanvasZoomText(m_zoom);
}

void TCanvasZoomBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, Text());
}

// Acts on the press rather than the release; buttons other than the left one do nothing.
void TCanvasZoomBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

// --- shared page parts

TCanvasPageBase::TCanvasPageBase(TApplicationModule *owner) : TApplicationFrame(owner) {}

// Called at the end of each page's DoInit, once the content widget exists. It creates the position
// label and zoom box, which showPosition and zoomChanged use without a null check, so neither may
// run earlier.
void TCanvasPageBase::buildPage(QWidget *content, const QList<QAction *> &extraOptions)
{
    HelpContext = helpcontext::PropertyViewer;
    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 gives all spare height to the content; the status line stays at its fixed
    // 25 pixels.
    layout->addWidget(content, 1);

    auto *status = new QFrame(ClientWidget());
    status->setFixedHeight(25);
    status->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(status);
    row->setContentsMargins(2, 0, 2, 0);
    m_position = new QLabel(status);
    m_position->setFixedWidth(170);
    row->addWidget(m_position);
    row->addSpacing(50);
    row->addStretch(1);
    m_zoomBox = new TCanvasZoomBox(status);
    row->addWidget(m_zoomBox);
    layout->addWidget(status);

    m_zoomMenu = new QMenu(this);
    for (const int zoom : CanvasZoomMenuLevels()) {
        QAction *entry = m_zoomMenu->addAction(QString::number(zoom) + QLatin1Char('%'));
        entry->setData(zoom);
        // The level is captured by value, so each entry keeps its own: one for 50 reads "50%" and
        // sets 50. The box is refreshed afterwards because it shows what the active viewer
        // reports, not the level asked for.
        connect(entry, &QAction::triggered, this, [this, zoom] {
            setZoomAll(zoom);
            zoomChanged();
        });
    }
    // Opens the menu at the top left corner of the box. The call to popup returns at once, and the
    // choice arrives later through the entry's own action.
    connect(m_zoomBox, &TCanvasZoomBox::clicked, this,
            [this] { m_zoomMenu->popup(m_zoomBox->mapToGlobal(QPoint(0, 0))); });

    acFile = NewPageAction(this, QStringLiteral("File Functions"), QKeySequence(QStringLiteral("Alt+F")));
    acOptions = NewPageAction(this, QStringLiteral("Display Options"), QKeySequence(QStringLiteral("Alt+O")));
    acSave = NewPageAction(this, QStringLiteral("Save"), QKeySequence(QStringLiteral("Ctrl+S")));
    acSaveAs = NewPageAction(this, QStringLiteral("Save as ..."));
    acClose = NewPageAction(this, QStringLiteral("Close window"), QKeySequence(Qt::Key_Escape));
    // The keypad modifier ties these shortcuts to the plus and minus keys of the numeric keypad.
    acZoomIn = NewPageAction(this, QStringLiteral("Zoom In"), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    acZoomOut = NewPageAction(this, QStringLiteral("Zoom Out"), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    connect(acFile, &QAction::triggered, this, [this] { ShowPopupForAction(acFile); });
    connect(acOptions, &QAction::triggered, this, [this] { ShowPopupForAction(acOptions); });
    // Save and Save as share this and ask for a name each time; an empty name writes nothing. The
    // result of SavePicture can be ignored because it has already shown its own error message.
    const auto save = [this] {
        const QString name = AskSaveFileName(this, pictureSaveRequest());
        if (!name.isEmpty())
            SavePicture(name);
    };
    connect(acSave, &QAction::triggered, this, save);
    connect(acSaveAs, &QAction::triggered, this, save);
    connect(acClose, &QAction::triggered, this, [this] { CloseIfCan(); });
    // Zoom In and Out act on the viewer in front; the others follow it.
    connect(acZoomIn, &QAction::triggered, this, [this] {
        if (TFrameCanvasViewer *viewer = ActiveViewer())
            viewer->ZoomIn();
        zoomChanged();
    });
    connect(acZoomOut, &QAction::triggered, this, [this] {
        if (TFrameCanvasViewer *viewer = ActiveViewer())
            viewer->ZoomOut();
        zoomChanged();
    });

    AddViewerMenuButton(*this, acFile, bpFile, {acSaveAs, NewSeparatorAction(this), acClose});
    // The page's own options come before the zoom entries: the compare page gets Mark Differences,
    // a separator, Zoom In, Zoom Out, while the single page passes none and gets the two zoom
    // entries.
    AddViewerMenuButton(*this, acOptions, bpOptions, extraOptions + QList<QAction *>{acZoomIn, acZoomOut}, true);
    setFrameActionSave(acSave);
    setFrameActionSaveAs(acSaveAs);
    setTitle(QStringLiteral("Canvas Viewer"));
}

QString TCanvasPageBase::PositionText() const
{
    return m_position->text();
}

QString TCanvasPageBase::ZoomText() const
{
    return m_zoomBox->Text();
}

void TCanvasPageBase::showPosition(int x, int y)
{
    m_position->setText(CanvasPositionText(x, y));
}

// Copies the active viewer's zoom to the box; without a viewer the box keeps its last value.
void TCanvasPageBase::zoomChanged()
{
    if (const TFrameCanvasViewer *viewer = ActiveViewer())
        m_zoomBox->setZoom(viewer->Zoom());
}

// Fetching the picture is inside the try as well, so a QuelvarException from there is reported
// like one from writing the file. Other exception types pass through to the caller.
bool TCanvasPageBase::SavePicture(const QString &fname)
{
    try {
        SaveCanvasPicture(PictureToSave(), fname);
    } catch (const QuelvarException &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Save as ... failed."), e.message(), 0);
        return false;
    }
    return true;
}

// --- single canvas

TFrameCanvasShow::TFrameCanvasShow(TApplicationModule *owner) : TCanvasPageBase(owner) {}

void TFrameCanvasShow::DoInit()
{
    cv = new TFrameCanvasViewer(ClientWidget());
    connect(cv, &TFrameCanvasViewer::mouseMoveChanged, this, &TFrameCanvasShow::showPosition);
    connect(cv, &TFrameCanvasViewer::centerChanged, this, [this] { zoomChanged(); });
    buildPage(cv, {});
}

void TFrameCanvasShow::DoShow()
{
    // The canvas may have been drawn again (after edits) or saved under another name
    // while another page was in front.
    cv->followModuleCanvas();
    showNames();
    cv->setFocus();
}

// May be called again with another canvas or with null. The connections to the former loader are
// cut first, since its signals would otherwise act on the canvas now shown. With null the viewer
// is emptied and the titles stay as they are.
void TFrameCanvasShow::ShowModuleCanvas(const TOracleModuleCanvas *canvas)
{
    cv->setModuleCanvas(canvas);
    disconnect(m_loaderConnection);
    disconnect(m_dropConnection);
    if (!canvas)
        return;
    // A canvas whose loader is of another type, or null, is shown without following any changes.
    if (auto *loader = dynamic_cast<TOracleModuleLoader *>(canvas->ModuleLoader())) {
        m_loaderConnection = connect(loader, &TOracleModuleLoader::CanvasesChanged, this,
                                     [this, loader] { followCanvas(*loader); });
        // A new load frees the pictures of the one before.
        m_dropConnection = connect(loader, &TOracleModuleLoader::CanvasesAboutToBeDropped, this,
                                   [this] { dropCanvas(); });
    }
    showNames();
    zoomChanged();
}

void TFrameCanvasShow::showNames()
{
    const TOracleModuleCanvas *canvas = ModuleCanvas();
    if (!canvas)
        return;
    setSubTitle(canvas->DisplayName());
    setSubTitle2(ModuleFileOf(canvas));
    setTabTitle(QStringLiteral("Canvas Viewer - ") + canvas->DisplayName());
}

// Runs after the loader's list of canvases has changed, and either refreshes the page or closes
// it.
void TFrameCanvasShow::followCanvas(const TOracleModuleLoader &loader)
{
    const TOracleModuleCanvas *canvas = ModuleCanvas();
    if (!canvas || Closing())
        return;
    const auto &canvases = loader.Canvases();
    // Compares addresses only, because a canvas no longer in the list may already be freed. The
    // test below relies on this order: IsDetached is called only for a canvas found in the list.
    const bool listed = std::any_of(canvases.begin(), canvases.end(),
                                    [canvas](const auto &own) { return own.get() == canvas; });
    if (!listed || canvas->IsDetached()) {
        dropCanvas();
        return;
    }
    cv->followModuleCanvas();
    // The name tells when a drawing failed and the picture is out of date.
    showNames();
}

void TFrameCanvasShow::dropCanvas()
{
    // The page lets go of the canvas at once: a picture the loader dropped is gone.
    disconnect(m_loaderConnection);
    // Both connections are cut and the viewer is emptied before closing, so nothing that runs
    // during the close can reach the old canvas. The check of Closing keeps a close already under
    // way from being started again.
    disconnect(m_dropConnection);
    cv->setModuleCanvas(nullptr);
    if (!Closing())
        CloseForced();
}

const TOracleModuleCanvas *TFrameCanvasShow::ModuleCanvas() const
{
    return cv->ModuleCanvas();
}

void TFrameCanvasShow::setZoomAll(int zoom)
{
    cv->setZoom(zoom);
}

QImage TFrameCanvasShow::PictureToSave() const
{
    return cv->Picture();
}

// --- compared canvas

TFrameDiffCanvasShow::TFrameDiffCanvasShow(TApplicationModule *owner) : TCanvasPageBase(owner) {}

// The tab order old, base, new (0, 1, 2) is a rule for the whole class: showSides, ActiveViewer
// and the file names in m_files all use these indexes.
void TFrameDiffCanvasShow::DoInit()
{
    pcCanvases = new QTabWidget(ClientWidget());
    m_group = new TCanvasViewerGroup(this);
    // Takes the members by reference and fills them in. The caption stays empty until showSides
    // sets it from the plan.
    const auto addTab = [this](QWidget *&tab, TFrameCanvasViewer *&viewer) {
        tab = new QWidget(pcCanvases);
        auto *layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        viewer = new TFrameCanvasViewer(tab);
        layout->addWidget(viewer);
        pcCanvases->addTab(tab, QString());
        m_group->addViewer(viewer);
        connect(viewer, &TFrameCanvasViewer::mouseMoveChanged, this, &TFrameDiffCanvasShow::showPosition);
    };
    addTab(tsOld, cvOld);
    addTab(tsBase, cvBase);
    addTab(tsNew, cvNew);
    // Tabs start hidden, and showSides reveals those whose side exists.
    for (int i = 0; i < 3; ++i)
        pcCanvases->setTabVisible(i, false);
    connect(m_group, &TCanvasViewerGroup::zoomChanged, this, [this] { zoomChanged(); });
    // Connected only after the tabs are added and hidden, as both can change the current tab, and
    // tabInit would then use the zoom box before buildPage has made it.
    connect(pcCanvases, &QTabWidget::currentChanged, this, [this] { tabInit(); });

    acDiffMapVisible = NewPageAction(this, QStringLiteral("Mark Differences"));
    acDiffMapVisible->setCheckable(true);
    // The toggled signal also comes from setChecked when the state changes, so ShowModuleCanvas
    // can run this too. If saving fails, the marks stay as chosen and a message is shown.
    connect(acDiffMapVisible, &QAction::toggled, this, [this](bool value) {
        setDiffMapsVisible(value);
        try {
            QvarSettings().setDevCompareDiffMapVisible(value);
            QvarSettings().SaveSettings();
        } catch (const QuelvarException &e) {
            ShowFrameMessage(fmtError, QStringLiteral("Settings not saved"), e.message(), 0);
        }
    });
    buildPage(pcCanvases, {acDiffMapVisible, NewSeparatorAction(this)});
}

// Sides are refreshed only if the revision differs from the one showSides recorded, say 3 then and
// 4 now. The tab index it returns is ignored here, so the user stays on the tab last chosen.
void TFrameDiffCanvasShow::DoShow()
{
    // The compared canvas may have been drawn again (after edits) or saved under
    // another name while another page was in front.
    if (m_moduleCanvas && m_moduleCanvas->Revision() != m_shownRevision)
        showSides(true);
    showNames();
    tabInit();
}

// Hidden tabs are set too, so switching tabs needs no further call.
void TFrameDiffCanvasShow::setDiffMapsVisible(bool value)
{
    for (TFrameCanvasViewer *viewer : {cvOld, cvBase, cvNew})
        viewer->setDiffMapsVisible(value);
}

// Fills the viewers from m_moduleCanvas, which must not be null, and returns the index of the tab
// to bring to the front, or -1 if the plan's front entry was not reached. With again set, a viewer
// that already holds its side's canvas follows it instead of being given it anew.
int TFrameDiffCanvasShow::showSides(bool again)
{
    const TOracleModuleComparerCanvas *canvas = m_moduleCanvas;
    m_shownRevision = canvas->Revision();
    const TOracleModuleCanvas *sides[3] = {canvas->CanvasOld(), canvas->CanvasBase(), canvas->CanvasNew()};
    const auto picture = [](const TOracleModuleCanvas *side) { return side ? side->Image() : QImage(); };
    const TDiffCanvasTabs plan = PlanDiffCanvasTabs(picture(sides[0]), picture(sides[1]), picture(sides[2]));
    TFrameCanvasViewer *viewers[3] = {cvOld, cvBase, cvNew};
    std::size_t planned = 0;
    int front = -1;
    // Here i counts tabs and planned counts entries of the plan, which moves on only for a side
    // that exists. Without a base, old takes entry 0 and new takes entry 1 on tab 2, so a
    // plan.Front of 1 becomes a returned 2.
    for (int i = 0; i < 3; ++i) {
        if (!sides[i] || planned >= plan.Tabs.size())
            continue;
        const TDiffCanvasTab &tab = plan.Tabs[planned];
        if (again && viewers[i]->ModuleCanvas() == sides[i]) {
            viewers[i]->followModuleCanvas();
            viewers[i]->ClearDiffMaps();
        } else {
            // A side first shown, or one whose module gained the canvas since.
            viewers[i]->ClearDiffMaps();
            viewers[i]->setModuleCanvas(sides[i]);
        }
        viewers[i]->SetDiffMap(tab.Overlay);
        pcCanvases->setTabText(i, tab.Caption);
        pcCanvases->setTabVisible(i, true);
        if (int(planned) == plan.Front)
            front = i;
        ++planned;
    }
    return front;
}

// Stores the file names by tab index for tabInit, which shows the one of the current tab. It must
// therefore run before tabInit whenever the names may have changed.
void TFrameDiffCanvasShow::showNames()
{
    const TOracleModuleComparerCanvas *canvas = m_moduleCanvas;
    if (!canvas)
        return;
    const TOracleModuleCanvas *sides[3] = {canvas->CanvasOld(), canvas->CanvasBase(), canvas->CanvasNew()};
    for (int i = 0; i < 3; ++i)
        m_files[i] = ModuleFileOf(sides[i]);
    setSubTitle(canvas->DisplayName());
    setTabTitle(QStringLiteral("Difference Canvas Viewer - ") + canvas->DisplayName());
}

void TFrameDiffCanvasShow::ShowModuleCanvas(const TOracleModuleComparerCanvas *canvas)
{
    m_moduleCanvas = canvas;
    // Comes before the null check, so that passing null also cuts the connections of the former
    // canvas.
    followDrops();
    if (!canvas)
        return;
    const int front = showSides(false);
    bool marked = false;
    // If the settings cannot be read, the differences start unmarked and the page still opens.
    try {
        marked = QvarSettings().DevCompareDiffMapVisible();
    } catch (const QuelvarException &) {
    }
    acDiffMapVisible->setChecked(marked);
    // Needed besides setChecked, which emits nothing when the state stays the same.
    setDiffMapsVisible(marked);
    // A change of tab runs tabInit at once, while m_files still holds the former names; an
    // unchanged index does not run it at all. The calls below cover both cases.
    if (front >= 0)
        pcCanvases->setCurrentIndex(front);
    showNames();
    tabInit();
    zoomChanged();
}

// Rebuilds the connections from m_moduleCanvas: at most four, one to the comparer and one for each
// side's loader. With no canvas set it only cuts the old ones.
void TFrameDiffCanvasShow::followDrops()
{
    for (const QMetaObject::Connection &connection : m_dropConnections)
        disconnect(connection);
    m_dropConnections.clear();
    const TOracleModuleComparerCanvas *canvas = m_moduleCanvas;
    if (!canvas)
        return;
    // A new run of the compare frees its compared pictures, a new load of a side the
    // side's pictures.
    if (TOracleModuleComparerBaseHandler *compare = canvas->Comparer())
        m_dropConnections.push_back(connect(compare, &TOracleModuleComparerBaseHandler::CanvasesAboutToBeDropped,
                                            this, [this] { dropCanvas(); }));
    for (const TOracleModuleCanvas *side : {canvas->CanvasOld(), canvas->CanvasBase(), canvas->CanvasNew()})
        if (auto *loader = side ? dynamic_cast<TOracleModuleLoader *>(side->ModuleLoader()) : nullptr)
            m_dropConnections.push_back(connect(loader, &TOracleModuleLoader::CanvasesAboutToBeDropped, this,
                                                [this] { dropCanvas(); }));
}

void TFrameDiffCanvasShow::dropCanvas()
{
    // The page lets go at once: the pictures it pointed to are gone.
    m_moduleCanvas = nullptr;
    // The canvas pointer is cleared first, so this call disconnects and makes no new connections.
    followDrops();
    for (TFrameCanvasViewer *viewer : {cvOld, cvBase, cvNew})
        viewer->setModuleCanvas(nullptr);
    if (!Closing())
        CloseForced();
}

// Index 2 and -1 (no current tab) both give the new side's viewer, so after DoInit the result is
// not null; tabInit and PictureToSave depend on that.
TFrameCanvasViewer *TFrameDiffCanvasShow::ActiveViewer() const
{
    switch (pcCanvases->currentIndex()) {
    case 0: return cvOld;
    case 1: return cvBase;
    default: break;
    }
    return cvNew;
}

QStringList TFrameDiffCanvasShow::VisibleTabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < pcCanvases->count(); ++i)
        if (pcCanvases->isTabVisible(i))
            captions << pcCanvases->tabText(i);
    return captions;
}

// Brings the subtitle, focus and zoom box in line with the current tab. The index check keeps -1
// away from m_files, and focus is set only on a viewer that is visible and enabled.
void TFrameDiffCanvasShow::tabInit()
{
    const int index = pcCanvases->currentIndex();
    if (index >= 0 && index < 3)
        setSubTitle2(m_files[index]);
    TFrameCanvasViewer *viewer = ActiveViewer();
    if (viewer->isVisible() && viewer->isEnabled())
        viewer->setFocus();
    zoomChanged();
}

// Goes through the group, which holds all three viewers, so hidden sides get the level too.
void TFrameDiffCanvasShow::setZoomAll(int zoom)
{
    m_group->setZoom(zoom);
}

// Saves the picture of the tab in front, not all the sides.
QImage TFrameDiffCanvasShow::PictureToSave() const
{
    return ActiveViewer()->Picture();
}
