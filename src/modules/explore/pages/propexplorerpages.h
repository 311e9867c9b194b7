#pragma once

#include "core/system/filestamp.h"
#include "modules/common/resultpagehelpers.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/pages/framebars.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class THTMLPanel;
class TApiInfoPanel;
class TOracleModuleBase;
class TOracleModuleCanvas;
class TOracleModuleLoaderListener;
class TOracleModuleProperty;
class TPropExplorerApplicationModule;
class TRCUFileList;
class TVistaButton;
class TframeDBConnection;

// The viewer pages the tree page opens: a property's text viewer (on a line,
// 0 for none) and a canvas picture viewer. The viewer pages register them;
// without a route a double click does nothing.
using TPropExplorerPropertyViewerRoute =
    std::function<void(TApplicationModule *module, TOracleModuleProperty *prop, int line)>;
using TPropExplorerCanvasViewerRoute =
    std::function<void(TApplicationModule *module, TOracleModuleCanvas *canvas)>;
void SetPropExplorerViewerRoutes(TPropExplorerPropertyViewerRoute propertyRoute,
                                 TPropExplorerCanvasViewerRoute canvasRoute);

// The explorer module of a page; raises "Application Module is not of the
// expected type TPropExplorerApplicationModule" for any other module.
TPropExplorerApplicationModule *PropExplorerModuleOf(const TApplicationFrame *frame);

// The file selection page: a module file, a connection and the recent lists.
class TFramePropExplorerParam : public TApplicationFrame
{
    Q_OBJECT

public:
    explicit TFramePropExplorerParam(TApplicationModule *owner);
    ~TFramePropExplorerParam() override;

    QLineEdit *edFilename = nullptr;
    QToolButton *btnBrowse = nullptr;
    TframeDBConnection *edDatabase = nullptr;
    TVistaButton *btnStart = nullptr;
    QLabel *lblRecent = nullptr;
    // The scroll boxes of the recent files and folders; one is shown at a time.
    QScrollArea *scFiles = nullptr;
    QScrollArea *scDirectories = nullptr;

    TRCUFileList *RecentFiles() const { return m_recentFiles; }
    TRCUFileList *RecentDirectories() const { return m_recentDirectories; }

    void ShowRecentFiles();
    void ShowRecentDirectories();
    void Start();
    bool ShowingRecentFiles() const { return m_showingFiles; }

protected:
    void DoInit() override;

private:
    void browse(const QString &folder);
    void startShowingErrors();

    bool m_showingFiles = true;
    TRCUFileList *m_recentFiles = nullptr;
    TRCUFileList *m_recentDirectories = nullptr;
};

// The object tree of one loaded module with its filters, find, edits, exports
// and the API information panel.
class TFramePropExplorer : public TApplicationFrame, public IApplicationFrameExtensionFind
{
    Q_OBJECT

public:
    explicit TFramePropExplorer(TApplicationModule *owner);
    ~TFramePropExplorer() override;

    enum Column { colName = 0, colDefault = 1, colValue = 2 };

    QTreeWidget *vt = nullptr;
    THTMLPanel *pathBar = nullptr;
    TApiInfoPanel *apiPanel = nullptr;
    QToolButton *btnExpand = nullptr;
    QToolButton *btnExpandAll = nullptr;
    QToolButton *btnCollapse = nullptr;
    QToolButton *btnCollapseAll = nullptr;
    QToolButton *btnEditProperty = nullptr;

    QAction *actSave = nullptr;
    QAction *actSaveAs = nullptr;
    QAction *actReload = nullptr;
    QAction *actExportHTML = nullptr;
    QAction *actExportText = nullptr;
    QAction *actExportXML = nullptr;
    QAction *actExportJSON = nullptr;
    QAction *actExportExcel = nullptr;
    QAction *actExportDatabase = nullptr;
    QAction *actPrint = nullptr;
    QAction *actShowAll = nullptr;
    QAction *actHideDefault = nullptr;
    QAction *actObjectsOnly = nullptr;
    QAction *actShowApiInfo = nullptr;
    QAction *actCopy = nullptr;
    QAction *actEscape = nullptr;
    QAction *actDeleteObject = nullptr;
    QAction *actCreateObject = nullptr;
    QAction *actCopyRows = nullptr;
    QAction *actCopyValue = nullptr;
    QAction *actCopyPath = nullptr;
    QAction *actInheritProperty = nullptr;

    // The tree page's steps, public so that the module and tests reach them.
    void ShowModule();
    void showFileName();
    void SetFilterMode(int mode);
    void ShowApiInfo(bool show);
    void RefreshApiInfo();
    // Each answers whether the module was saved. The module's own file, changed
    // on disk since it was read, is replaced only when the person says so.
    bool SaveModuleAs();
    bool SaveModule();
    void ExportTo(QAction *exportAction, const QString &filename);
    // What an item's row shows in a column for a role; nothing for a role the
    // row does not answer.
    QVariant RowData(const TOracleModuleBase *item, int column, int role) const;
    // The item of a tree node, nullptr for none.
    TOracleModuleBase *ItemOf(const QTreeWidgetItem *node) const;
    // The node made for an item so far: a node's children are made when it is
    // first expanded (or shown by a find or a path), nullptr before.
    QTreeWidgetItem *NodeOf(const TOracleModuleBase *item) const { return m_objectNodes.value(item); }
    // The item's node, made with the nodes of its ancestors when not made yet;
    // nullptr for an item the tree does not show.
    QTreeWidgetItem *MakeNodeOf(const TOracleModuleBase *item);
    // Makes the nodes of every row at once, without expanding them.
    void MakeAllNodes();
    // How many nodes the tree holds now.
    int NodeCount() const { return int(m_objectNodes.size()); }
    // Expands a node and everything below it, a slice of rows at a time so that
    // the window answers; Escape or the message's Abort stops it.
    void ExpandAll(QTreeWidgetItem *node);
    void StopExpandAll();
    bool ExpandingAll() const { return !m_expandPending.isEmpty(); }
    // The path bar's text for the focused node.
    QString PathBarHtml() const { return m_pathHtml; }
    // Follows a path-bar link: the node's stable id.
    void PathLinkClicked(const QString &link);
    // The context menu for the node under a point of the tree's viewport.
    QMenu *ContextMenuFor(QTreeWidgetItem *node);
    bool FindObjectNamesOnly() const { return m_find.objectNamesOnly; }
    TFrameFindDialog *FindDialog() const { return m_findDialog; }

    bool CanClose() override;
    bool CanCopy() const override;
    void Copy() override;

    bool CanFind() override { return true; }
    bool ShowFindDialog(TFrameFindDialog *bar) override;
    bool FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindNext() override;
    bool FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindPrevious() override;
    bool FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    bool FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindDialogClosed(TFrameFindDialog *bar) override;

    // Back at the front (its tab chosen, the program active again): tells once
    // that the module's file changed on disk since it was read.
    void RecheckFile();

protected:
    void DoInit() override;
    void DoShow() override;
    void DoCleanup() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createLayout();
    void buildTree();
    // The rows below an item in display order: grouping objects give their
    // children to the item, pictures hang below the canvas they show.
    QList<TOracleModuleBase *> displayChildren(const TOracleModuleBase *item) const;
    // The item whose row holds the item's row, nullptr for the root.
    const TOracleModuleBase *displayParent(const TOracleModuleBase *item) const;
    bool mayHaveChildren(const TOracleModuleBase *item) const;
    // Makes the children of a node whose children are not made yet.
    void makeChildren(QTreeWidgetItem *node);
    // The items of the rows not filtered out, in display order.
    QList<const TOracleModuleBase *> shownItemsInOrder() const;
    void expandAllStep(quint64 run);
    QTreeWidgetItem *newNode(const TOracleModuleBase *item, QTreeWidgetItem *parentNode);
    // A node not in the tree yet, known by its item and id.
    QTreeWidgetItem *newDetachedNode(const TOracleModuleBase *item);
    const QIcon &iconOf(int image) const;
    // The font of a bold (1) or italic (2) row, one shared by every such row.
    const QFont &rowFont(int kind) const;
    void styleNode(QTreeWidgetItem *node) const;
    void forgetSubtree(QTreeWidgetItem *node);
    void applyFilter();
    void moduleChanged(TOracleModuleBase *item, int changetype);
    void loadFailed(bool cancelled, const QString &message);
    void updateButtons();
    void focusChanged();
    void updatePathBar();
    bool find(bool forward, bool fromStart);
    // F3 and Shift+F3.
    void findAgain(bool backwards);
    bool matches(const TOracleModuleBase *item) const;
    void selectOnly(QTreeWidgetItem *node);
    void openViewer(QTreeWidgetItem *node);
    QTreeWidgetItem *firstSelected() const;
    void cancelLoad();

    TPropExplorerApplicationModule *m_module = nullptr;
    TOracleModuleLoaderListener *m_loaderProgress = nullptr;
    // The file as it was when the page last told that it changed on disk.
    FileStamp m_toldDiskChange;
    QHash<const TOracleModuleBase *, QTreeWidgetItem *> m_objectNodes;
    QHash<quint64, QTreeWidgetItem *> m_nodeIds;
    quint64 m_nextNodeId = 1;
    QTreeWidgetItem *m_currentNode = nullptr;
    QString m_pathHtml;
    QSplitter *m_splitter = nullptr;
    QActionGroup *m_filterGroup = nullptr;
    QPointer<TFrameFindDialog> m_findDialog;
    TResultFindState m_find;
    bool m_focusPosted = false;
    bool m_loaded = false;
    // One icon per picture, shared by every row showing it.
    mutable QHash<int, QIcon> m_icons;
    mutable QHash<int, QFont> m_rowFonts;
    // Expand All: the nodes still to expand and the run the queued steps belong to.
    QList<QTreeWidgetItem *> m_expandPending;
    QTreeWidgetItem *m_expandTop = nullptr;
    quint64 m_expandRun = 0;
    bool m_quietExpand = false;
    QPointer<TApplicationFrameMessage> m_expandPanel;
};
