#pragma once

#include "shell/mainwindow/maintabbar.h"

#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QKeyEvent;
class QKeySequence;
class QToolButton;
class TApplicationFrame;
class TApplicationManager;
class TFormApplication;
class TMenuBackgroundControl;
class TMenuSideBar;
class TPopupMenuX;

// A window the user works in: a header with the tab strip, the menu band with
// the active page's titles and buttons, the side bar of the page's module and
// the client area holding the active tab's page. Every tab holds one page; the
// pages belong to their modules, the window only shows them. Windows add
// themselves to the application's list at creation and leave it when they go.
class TFormMain : public QWidget
{
    Q_OBJECT

public:
    explicit TFormMain(TFormApplication *application);
    ~TFormMain() override;

    // Where the window keeps its placement below the settings key: "MAINFRM_"
    // and the number of windows open when it was made.
    QString PlacementKey() const { return m_placementKey; }

    void AddTab(const QString &tabName, TApplicationFrame *tabObject);
    void InsertTab(int tabIndex, const QString &tabName, TApplicationFrame *tabObject);
    // The tab's page becomes tabObject and its name tabName (the page shown
    // before stays alive in its module).
    void SetTabFrame(int tabIndex, const QString &tabName, TApplicationFrame *tabObject);
    // Removes the tab; a left neighbour of the same module comes forward first.
    void RemoveTabFrame(int tabidx);
    // From the last tab to the first: released without asking (force) or asked;
    // a refusal stops with false, the tabs closed so far stay closed.
    bool RemoveAllTabs(bool force);
    // The active tab's page while the manager lists it, else nullptr.
    TApplicationFrame *GetCurrentFrame() const;
    int GetTabCount() const;
    int TabCount() const { return GetTabCount(); }
    // The page of a tab (whatever the manager says), nullptr outside the tabs.
    TApplicationFrame *TabFrame(int index) const;
    int IndexOfFrame(const TApplicationFrame *frame) const;
    QString TabName(int index) const;
    int ActiveTabIndex() const;
    // Makes the tab active and shows its page, also when it already was active.
    void ActivateTab(int index);
    // Shows the window, raises it and makes it the active one.
    void BringToFront();

    void UpdateFrameInfo(TApplicationFrame *frame);
    void UpdateFrameActions(TApplicationFrame *frame);
    void ClearFrameInfo();
    void SetAllowNewButton(bool Value);
    // Forgets a page that is being destroyed without telling it anything more.
    void ForgetFrame(TApplicationFrame *frame);

    TMenuSideBar *SideBar() const { return m_sideBar; }
    TMenuBackgroundControl *MenuBand() const { return m_menuBand; }
    TMainTabBar *TabStrip() const { return m_tabs; }
    QWidget *Header() const { return m_header; }
    QWidget *ClientPanel() const { return m_client; }
    TPopupMenuX *TaskMenu() const { return m_taskMenu; }
    TPopupMenuX *ApplicationMenu() const { return m_applicationMenu; }
    QToolButton *NewTabButton() const { return m_newTabButton; }
    // The application menu's Save, Save As and Print entries.
    QAction *SaveItem() const { return m_saveItem; }
    QAction *SaveAsItem() const { return m_saveAsItem; }
    QAction *PrintItem() const { return m_printItem; }

    // The tab strip's background: blue while the window is active, grey otherwise.
    QColor TabStripBackground() const;
    // Whether the header and the menu band take dropped files (not while the
    // start page, which takes them itself, is shown).
    bool DropTargetsAttached() const { return m_dropTargetsAttached; }
    // The whole window takes drops for the page that sets a handler (the start
    // page while it is shown); an empty handler gives them back to the header
    // and the band.
    void SetWindowDropHandler(std::function<void(const QStringList &files)> handler);

    // Fills the task menu as its opening does.
    void RebuildTaskMenu();
    // Side-bar click of an entry (negative: the exit entry).
    void SideBarClick(int index);
    // The tab strip's close button of a tab: closes it when its page agrees.
    void CloseTab(int index);
    // A tab torn from this window and dropped where no window took it.
    void TabDroppedOutside(TApplicationFrame *page, QPoint cursor, QPoint grabOrigin);
    // Another window's tab dropped here: appended and activated.
    void AcceptTornTab(TFormMain *source, TApplicationFrame *page);
    // Where a window moved by a torn tab goes: the grabbed point under the cursor.
    QPoint TornTabWindowPosition(QPoint cursor, QPoint grabOrigin) const;
    // Runs the action the key is a shortcut of: the current page's actions first
    // (depth first, the first enabled one wins), then the window's. False when
    // none took it.
    bool RouteShortcut(const QKeySequence &key);
    // The action RouteShortcut would run for the key, nullptr for none.
    QAction *ShortcutAction(const QKeySequence &key);
    // Refreshes the enabled and visible states of the window's actions from the
    // current page.
    void UpdateActions();

    QAction *acNewTab = nullptr;
    QAction *acNewWindow = nullptr;
    QAction *acNewScript = nullptr;
    QAction *acNewDevCompare = nullptr;
    QAction *acNewPowerSearch = nullptr;
    QAction *acCut = nullptr;
    QAction *acCopy = nullptr;
    QAction *acPaste = nullptr;
    QAction *acSelectAll = nullptr;
    QAction *acUndo = nullptr;
    QAction *acRedo = nullptr;
    QAction *acFind = nullptr;
    QAction *acFindNext = nullptr;
    QAction *acFindPrevious = nullptr;
    QAction *acReplace = nullptr;
    QAction *acGotoLine = nullptr;
    QAction *acSave = nullptr;
    QAction *acSaveAs = nullptr;
    QAction *acPrint = nullptr;
    QAction *acHelp = nullptr;
    QAction *acAbout = nullptr;
    QAction *acCheckforUpdate = nullptr;
    QAction *acZEMUOnline = nullptr;
    QAction *acOptionsSettings = nullptr;
    QAction *acClose = nullptr;
    // Every action of the window in the order of the table above.
    QList<QAction *> Actions() const;

    // The address that "Karvel Support Forums" opens.
    static QString SupportForumAddress();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether the focused entry box takes the key itself (its editing keys, a
    // find bar's Return and Escape), asked as Qt asks before a shortcut runs.
    bool entryTakesKey(QWidget *focused, const QKeyEvent &key);
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Whether the manager still lists the page.
    bool listed(const TApplicationFrame *page) const;
    void createActions();
    void createMenus();
    void createLayout();
    void tabChanged();
    void showPage(TApplicationFrame *page);
    void fillSideBar(TApplicationFrame *page);
    void launchModule(int command);
    void runSmallModule(int kind);
    void focusChanged(QWidget *now);
    void applyTabStripColour();
    void restorePlacement();
    void savePlacement();
    void rememberGeometry();
    bool handleFileDrop(QDropEvent *event, bool toWindow);
    void showError(const QString &message);

    QPointer<TFormApplication> m_application;
    QString m_placementKey;
    QWidget *m_header = nullptr;
    TCaptionGesture m_headerCaption;
    TMainTabBar *m_tabs = nullptr;
    QToolButton *m_newTabButton = nullptr;
    QToolButton *m_taskButton = nullptr;
    QToolButton *m_applicationButton = nullptr;
    TMenuBackgroundControl *m_menuBand = nullptr;
    QWidget *m_content = nullptr;
    TMenuSideBar *m_sideBar = nullptr;
    QWidget *m_client = nullptr;
    TPopupMenuX *m_taskMenu = nullptr;
    TPopupMenuX *m_applicationMenu = nullptr;
    QAction *m_saveItem = nullptr;
    QAction *m_saveAsItem = nullptr;
    QAction *m_printItem = nullptr;
    QList<QAction *> m_taskPageItems;
    QPointer<TApplicationFrame> m_shownPage;
    QPointer<TApplicationFrame> m_sideBarPage;
    std::function<void(const QStringList &files)> m_windowDropHandler;
    QMetaObject::Connection m_focusConnection;
    QRect m_normalGeometry;
    bool m_dropTargetsAttached = false;
    bool m_placementSaved = false;
    bool m_firstStart = true;
    bool m_changingTabs = false;
    bool m_askingEntry = false;
};
