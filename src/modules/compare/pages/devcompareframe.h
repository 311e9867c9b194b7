#pragma once

#include "model/compare/comparetypes.h"
#include "model/tree/propertytypes.h"
#include "modules/common/resultpagehelpers.h"
#include "shell/framework/applicationframe.h"
#include "shell/pages/framebars.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class QModelIndex;
class QToolButton;
class QTreeView;
class QWidget;
class TDevCompareApplicationModule;
class TDevCompareTreeDelegate;
class TDevCompareTreeModel;
class TFrameDevCompareEditor;
class THTMLPanel;
class TApplicationFrameMessage;
class TOracleModuleBase;
class TOracleModuleComparerBase;
class TOracleModuleComparerBaseHandler;
class TOracleModuleComparerCanvas;
class TOracleModuleComparerFile;
class TOracleModuleComparerProgress;
class TOracleModuleComparerProperty;
class TOracleModuleLoader;
class TOracleModuleProperty;

// Where the result page opens the viewers of single properties, property
// differences and canvases: the module's viewer pages unless a test puts other
// routes in their place. Unbound routes do nothing.
struct TDevCompareViewerRoutes
{
    std::function<void(TDevCompareApplicationModule *, TOracleModuleProperty *, int line)> showProperty;
    std::function<void(TDevCompareApplicationModule *, TOracleModuleComparerProperty *, int line)> showDifference;
    std::function<void(TDevCompareApplicationModule *, TOracleModuleComparerCanvas *)> showCanvas;
};
TDevCompareViewerRoutes &DevCompareViewerRoutes();

// The result page of a compare run: follows the run through its task panel,
// shows the compare tree with one value column per side in a hierarchical or a
// flat display, filters it, finds rows, hides rows, saves changed modules,
// reloads the compare and exports the result; the merge editor is docked below.
class TFrameDevCompare : public TApplicationFrame, public IApplicationFrameExtensionFind
{
    Q_OBJECT

public:
    explicit TFrameDevCompare(TApplicationModule *owner);
    ~TFrameDevCompare() override;

    bool CanClose() override;
    bool HasUnsavedWork() const override;

    // --- find
    bool CanFind() override { return true; }
    bool ShowFindDialog(TFrameFindDialog *bar) override;
    bool FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindNext() override;
    bool FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindPrevious() override;
    bool FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    bool FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindDialogClosed(TFrameFindDialog *bar) override;
    bool HasDialogs() const { return !m_findDialog.isNull(); }
    TFrameFindDialog *FindDialog() const { return m_findDialog; }

    TOraclePropertyFilterMode FilterMode() const;
    void setFilterMode(TOraclePropertyFilterMode mode);

    // Fills the page after the engine finished.
    void ShowModule();
    void ShowPropView(TOracleModuleComparerProperty *prop);
    void ShowPropLineView(TOracleModuleComparerBase *line);

    // Saves the changed modules: with allowAbort the person may stop (false);
    // true when the caller may go on.
    bool SaveChangedModules(bool allowAbort);
    // Hides the selected rows and frees their compare nodes.
    void HideSelectedRows();
    void Reload();
    // Drops every row and the editor's node: the engine is about to go.
    void DetachFromEngine();

    // --- parts, for the module and tests
    TDevCompareApplicationModule *module() const { return m_module; }
    QTreeView *vt() const { return m_tree; }
    TDevCompareTreeModel *treeModel() const { return m_model; }
    TDevCompareTreeDelegate *treeDelegate() const { return m_delegate; }
    THTMLPanel *lbPath() const { return m_path; }
    QWidget *pnPath() const { return m_pnPath; }
    TFrameDevCompareEditor *dcEditor() const { return m_editor; }
    QToolButton *sbExpand() const { return m_sbExpand; }
    QToolButton *sbExpandAll() const { return m_sbExpandAll; }
    QToolButton *sbCollapse() const { return m_sbCollapse; }
    QToolButton *sbCollapseAll() const { return m_sbCollapseAll; }
    QToolButton *sbPropertyView() const { return m_sbPropertyView; }
    QToolButton *sbRemoveItem() const { return m_sbRemoveItem; }
    QMenu *vtMenu() const { return m_vtMenu; }
    QAction *acFile = nullptr;
    QAction *acOptions = nullptr;
    QAction *acSave = nullptr;
    QAction *acSaveAsDummy = nullptr;
    QAction *acReload = nullptr;
    QAction *acExportHTML = nullptr;
    QAction *acExportTXT = nullptr;
    QAction *acExportXML = nullptr;
    QAction *acExportXLS = nullptr;
    QAction *acExportJSON = nullptr;
    QAction *acExportDB = nullptr;
    QAction *acPrint = nullptr;
    QAction *acOptionShowUnchanged = nullptr;
    QAction *acOptionShowAll = nullptr;
    QAction *acOptionHideDefProp = nullptr;
    QAction *acOptionObjectsOnly = nullptr;
    QAction *acOptionShowHierarchical = nullptr;
    QAction *acOptionShowFlat = nullptr;
    QAction *acOptionShowQuickPath = nullptr;
    QAction *acOptionShowEditor = nullptr;
    QAction *acCloseDialogs = nullptr;
    QAction *pmCopyPath = nullptr;
    QAction *pmDeleteObject = nullptr;
    QAction *pmInheritProperty = nullptr;
    QAction *pmHideSelected = nullptr;

    // The row last shown in the editor and the quick path.
    TOracleModuleComparerBase *currentNode() const;
    // The quick path's HTML of a row.
    QString QuickPathHTML(const QModelIndex &index) const;
    // Focuses the row a quick-path link names; a link to a row that is gone does nothing.
    void followPathLink(const QString &link);
    // Fits the value columns to the room left by the other columns.
    void FitValueColumns();
    // Gives the name column its share of the width (20 %, flat 30 %), or the
    // width its names need when the value columns keep room; a column sized by
    // the person keeps its size.
    void FitNameColumn();
    // Fits the name and value columns once the current event-loop turn is over,
    // however many rows it expanded: Expand All expands every row one by one.
    void FitColumnsSoon();
    // A value column's resize by the person: its weight and its neighbours'.
    void ValueColumnResized(int column, int oldWidth, int newWidth);
    int columnWeight(int column) const;
    // Rebuilds the rows in the current display.
    void BuildTree();
    // Runs the export of a kind ("HTML", "TXT", "XML", "JSON", "XLS") into a file;
    // without a file name the kind's save dialog asks for one first.
    void ExportTo(const QString &kind, const QString &filename);
    // The save button of a file row's side was clicked.
    void SaveSideModule(TOracleModuleLoader *loader);
    // Opens the viewer of a row, as a double click does.
    void OpenRowViewer(const QModelIndex &index);
    // The loader of a side of a compared file with unsaved changes, else nullptr.
    static TOracleModuleLoader *ChangedLoaderOf(const TOracleModuleComparerBase *node, int column);

    // Expands every row below index. Below a folder the folders open at once and the
    // files one per turn of the event loop, so that the window answers meanwhile and
    // the files beyond the byte budget are let go of as later ones open; Escape or the
    // panel's "Abort" stops it.
    void ExpandAll(const QModelIndex &index);
    void StopExpandAll();
    bool ExpandingAll() const { return !m_expandAllPending.isEmpty(); }
    // Runs after each file Expand All opened, with the number of files still to open;
    // for tests, which act between the files.
    std::function<void(int left)> ExpandAllStepHook;

    // The row of a canvas or tab page whose picture the run left undrawn (it is the
    // same on every side) was shown by the person: the file's every canvas is drawn,
    // its rows are made again with the rows that were open open again, and the focus
    // stays on the same row. The row as it stands afterwards.
    QModelIndex DrawPicturesOf(const QModelIndex &index);

    // A find whose walk reads files goes on in steps, one file per turn of the event
    // loop, so that the window answers meanwhile; Escape or the panel's "Abort" stops
    // it. Its outcome shows when it ends: the row found, or "Not found".
    bool Finding() const { return m_findRun.active; }
    void StopFind();
    // Runs after each step of a find that reads files; for tests, which act between
    // the steps.
    std::function<void()> FindStepHook;

    // Back at the front (its tab chosen, the program active again): marks each
    // compared file that changed on disk since, on its row and on one panel.
    void RecheckFiles();

protected:
    void DoInit() override;
    void DoShow() override;
    void DoCleanup() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createLayout();
    void bindRelay();
    void relayFinished();
    void relayError(const std::exception *e);
    // A module's file changed on disk since the compare read it: the page says so
    // on a panel whose "Compare again" reloads the compare.
    void showChangedOnDisk(const QString &path);
    void showChangedOnDisk(const QStringList &paths);
    void returnToParameterPage(TFrameMessageType type, const QString &title, const QString &text, int autoclose);
    void updateSubtitles();
    void updateSidebarButtons();
    void updateActions();
    void postUpdateActions();
    void applyFilter();
    // newRows: the rows were just made, none is hidden yet; underHidden: a row above
    // index is hidden.
    void applyFilterTo(const QModelIndex &index, bool newRows = false, bool underHidden = false);
    void focusChanged();
    void showRow(const QModelIndex &index);
    void engineChanged(TOracleModuleComparerBase *cmp, TOracleModuleBase *item, TOracleModuleComparerChange changetype);
    bool holdsCurrentRow(const QModelIndex &index) const;
    void moveFocusOffHiddenRow();
    void forgetRows(const QList<TOracleModuleComparerBase *> &nodes);
    void runExport(const QString &kind);
    // Finds the next row that matches, on from the current row (from the first or the
    // last visible row with fromStart). True when a row was found, or when the search
    // reads files and goes on in steps (it then shows its own outcome).
    bool find(bool forward, bool fromStart);
    // Walks on from the row after at until a row matches (true), the walk ends or
    // reaches stopAt (false), or a file was read and the walk goes on in the next
    // step (nothing; the walk's next row in resume).
    std::optional<bool> walkFind(QModelIndex at, bool forward, const QPersistentModelIndex &stopAt,
                                 QModelIndex &resume);
    void findStep(quint64 run);
    // The found row gets the focus.
    void showFound(const QModelIndex &row);
    // A find that went on in steps ended: the row found or the miss, with a note when
    // it went on from the start or the end; a miss beeps.
    void findEnded(bool found);
    // F3 and Shift+F3.
    void findAgain(bool backwards);
    // Whether the page must keep the file loaded: it holds the current row or the
    // editor's node, or a viewer opened from its rows may still show it.
    bool holdsFile(const TOracleModuleComparerFile *file) const;
    // A viewer opened from the node's row: its file stays loaded while other pages are open.
    void viewerOpenedFor(const TOracleModuleComparerBase *node);
    void expandAllStep();
    // A viewer opened from the file's rows may still read its trees.
    bool viewerHoldsFile(const TOracleModuleComparerFile *file) const;
    // Opens the row and every row below it that has rows of its own.
    void expandSubtree(const QModelIndex &row);
    bool rowMatches(const QModelIndex &index) const;
    QModelIndex firstVisibleRow() const;
    // The last row of the whole tree that no filter hides; its shown files get their rows.
    QModelIndex lastVisibleRow() const;
    QModelIndex nextVisible(const QModelIndex &index, bool forward) const;
    // The row after (or before) index in pre-order over the whole tree, entering
    // every shown row; a shown file's rows are made as the walk enters it.
    QModelIndex nextInTree(const QModelIndex &index, bool forward) const;
    bool enterRow(const QModelIndex &index) const;
    // The row or one of its ancestors is hidden by the filter.
    bool rowHidden(const QModelIndex &index) const;
    void copyPath();
    void editorSizeChanged(int height);
    void updateEditorVisibility();
    void treeKey(QKeyEvent *event);
    bool running() const;
    TOracleModuleComparerBaseHandler *engine() const;

    TDevCompareApplicationModule *m_module = nullptr;
    QTreeView *m_tree = nullptr;
    TDevCompareTreeModel *m_model = nullptr;
    TDevCompareTreeDelegate *m_delegate = nullptr;
    QWidget *m_pnSidebar = nullptr;
    QWidget *m_pnPath = nullptr;
    THTMLPanel *m_path = nullptr;
    TFrameDevCompareEditor *m_editor = nullptr;
    int m_editorHeight = 0;
    QToolButton *m_sbExpand = nullptr;
    QToolButton *m_sbExpandAll = nullptr;
    QToolButton *m_sbCollapse = nullptr;
    QToolButton *m_sbCollapseAll = nullptr;
    QToolButton *m_sbPropertyView = nullptr;
    QToolButton *m_sbRemoveItem = nullptr;
    QMenu *m_vtMenu = nullptr;
    QActionGroup *m_filterGroup = nullptr;
    QActionGroup *m_displayGroup = nullptr;
    quint64 m_currentRow = 0;
    // The module items of the current row, and those of a current row that an edit
    // took away: when one of them comes back in another row (a rename paired anew),
    // the focus follows it there.
    QList<const TOracleModuleBase *> m_currentItems;
    QList<const TOracleModuleBase *> m_followItems;
    bool m_autoResize = false;
    bool m_nameSizedByPerson = false;
    bool m_columnFitPending = false;
    // When the columns were last fitted; a fit put off while Expand All runs.
    QElapsedTimer m_lastColumnFit;
    bool m_columnFitAfterExpandAll = false;
    int m_weights[3] = {150, 150, 150};
    void showNames();
    void followSavedNames();
    void followSavedName(TOracleModuleLoader *loader);
    void showFileNames();
    std::unique_ptr<TOracleModuleComparerProgress> m_relay;
    QList<QMetaObject::Connection> m_nameConnections;
    QPointer<TOracleModuleComparerBaseHandler> m_subscribedEngine;
    QPointer<TFrameFindDialog> m_findDialog;
    TResultFindState m_find;
    // Where a find that found nothing began, so that the search from the other end
    // that follows stops there instead of going over the same rows again.
    struct MissedFind
    {
        QPersistentModelIndex origin;
        QString text;
        bool caseSensitive = false;
        bool objectNamesOnly = false;
        bool forward = true;
        bool valid = false;
    } m_missedFind;
    // A find going on in steps.
    struct FindRun
    {
        quint64 run = 0;
        bool active = false;
        bool forward = true;
        // A miss goes on once from the first (last) row, up to where the find began.
        bool wrap = false;
        bool wrapped = false;
        QPersistentModelIndex origin;
        // The row the next step tests first.
        QPersistentModelIndex resume;
        QPersistentModelIndex stopAt;
        QPointer<TApplicationFrameMessage> panel;
    } m_findRun;
    // The files the walk read since the step began; whether it may read one more, and
    // whether it came to one it was not to read.
    mutable int m_findFilesRead = 0;
    mutable bool m_findMayRead = true;
    mutable bool m_findReadRefused = false;
    QList<const TOracleModuleComparerFile *> m_viewedFiles;
    // The file rows Expand All has still to open, in order.
    QList<QPersistentModelIndex> m_expandAllPending;
    QPointer<TApplicationFrameMessage> m_expandAllPanel;
    quint64 m_expandAllRun = 0;
    // The files Expand All opened so far.
    int m_expandAllOpened = 0;
    // The page opens rows itself (Expand All, the rows a redraw opens again): the rows
    // it opens are not shown by the person one by one.
    int m_openingRows = 0;
    bool m_detached = false;
};
