#pragma once

#include "shell/framework/applicationmodule.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QKeyEvent;
class QScrollArea;
class QUrl;
class QVBoxLayout;
class TApplicationFrameMessage;
class TApplicationManager;
class TImageList;
class TPaintedButton;
class TTaskList;

// The kinds of the message panels at the bottom of a page.
enum TFrameMessageType { fmtWarning, fmtError, fmtSuccess, fmtTask, fmtInvParam };

// The 48-pixel pictures of the menu band's buttons (ilApplicationMenuImages).
enum TBandPicture {
    bpNone = -1,
    bpFile = 0,
    bpHelp = 1,
    bpOptions = 2,
    bpSettings = 3,
    bpRun = 4,
    bpPause = 5,
    bpHalt = 6,
    bpFunctions = 7,
};

// One button of the main window's menu band: its own action and the entries of
// its drop-down (a null entry is a separator). The actions are not owned.
class TMenuButtonItem
{
public:
    QAction *Action = nullptr;
    QList<QAction *> MenuItems;
    const TImageList *MenuImages = nullptr;
    bool ShowCheckMark = false;
    // The button's picture above its caption; AddMenuButton gives the page the
    // band's images for it.
    TBandPicture Picture = bpNone;

    int AddItem(QAction *act)
    {
        MenuItems.append(act);
        return int(MenuItems.size()) - 1;
    }
};

// How a page opens a URL it does not handle itself ("http:", "mailto:", help
// topics); tests replace it. Returns whether the URL was opened.
using TFrameUrlOpener = std::function<bool(const QUrl &url)>;
void SetFrameUrlOpener(TFrameUrlOpener opener);
bool OpenFrameUrl(const QUrl &url);
// Opens the help topic of a help context through the table in the shipped help
// folder; an unknown context opens the help index.
void OpenHelpContext(int context);

// A page of a module. The module owns it: the page enters the module's list
// when it is made and leaves it when it is destroyed, and the module frees the
// pages still listed when it goes.
//
// Pages are made with create<T>(module, ...), which runs DoInit after the
// construction, and end through Release (a queued release that hides and frees
// them), so that DoHide and DoCleanup never run inside a constructor or
// destructor. A page puts its controls into ClientWidget(); the message panels
// stack below it.
class TApplicationFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TApplicationFrame(TApplicationModule *owner);
    ~TApplicationFrame() override;

    template <class T, class... Args>
    static T *create(Args &&...args)
    {
        T *frame = new T(std::forward<Args>(args)...);
        static_cast<TApplicationFrame *>(frame)->finishCreate();
        return frame;
    }

    // Runs DoCleanup and destroys the page.
    void free();

    static QString defaultTitle() { return QStringLiteral("<noname>"); }

    // The module that owns the page, nullptr when it has none.
    TApplicationModule *Module() const { return m_module; }
    // Raises "Frame has no parent application module" when the page has none.
    TApplicationModule *ApplicationModule() const;
    TApplicationManager *ApplicationManager() const;
    // The top-level window that holds the page, nullptr while it has none.
    QWidget *MainForm() const;
    // Where a page puts its controls.
    QWidget *ClientWidget() const { return m_client; }

    QString Title() const { return m_title; }
    void setTitle(const QString &value);
    QString TabTitle() const { return m_tabTitle.isEmpty() ? m_title : m_tabTitle; }
    void setTabTitle(const QString &value);
    QString Title2() const { return m_title2; }
    void setTitle2(const QString &value);
    QString Title3() const { return m_title3; }
    void setTitle3(const QString &value);
    QString SubTitle() const { return m_subTitle; }
    void setSubTitle(const QString &value);
    QString SubTitle2() const { return m_subTitle2; }
    void setSubTitle2(const QString &value);
    bool IsWhite() const { return m_isWhite; }
    void setIsWhite(bool value);
    bool MenuExpandable() const { return m_menuExpandable; }
    void setMenuExpandable(bool value);
    // A re-parented Qt widget keeps its state, so the flag is only kept.
    bool IsPerpetualWindowhandle() const { return m_perpetual; }
    void setIsPerpetualWindowhandle(bool value) { m_perpetual = value; }
    bool ShowSidebar() const { return m_showSidebar; }
    void setShowSidebar(bool value) { m_showSidebar = value; }

    const std::vector<std::unique_ptr<TMenuButtonItem>> &MenuButtons() const { return m_menuButtons; }
    // Appends the button (the page owns it) and notifies the page information. A
    // button with a picture shows it from the band's 48-pixel images.
    int AddMenuButton(std::unique_ptr<TMenuButtonItem> btn);
    const TImageList *MenuButtonsImages = nullptr;
    const TImageList *MenuButtonsImagesGlow = nullptr;
    const TImageList *MenuButtonsImagesDisabled = nullptr;

    QAction *FrameActionSave() const { return m_actionSave; }
    void setFrameActionSave(QAction *value);
    QAction *FrameActionSaveAs() const { return m_actionSaveAs; }
    void setFrameActionSaveAs(QAction *value);
    QAction *FrameActionPrint() const { return m_actionPrint; }
    void setFrameActionPrint(QAction *value);

    QPointer<QWidget> LastFocusControl;
    int HelpContext = 0;

    // The control that takes the keyboard focus when the page is shown and no
    // control of it had the focus before (a parameter page's first entry box).
    QWidget *FirstFocusControl() const { return m_firstFocus.data(); }
    void setFirstFocusControl(QWidget *control) { m_firstFocus = control; }
    // The button that Return in a single-line entry box of the page clicks (a
    // parameter page's start button); it is drawn as the default button.
    TPaintedButton *DefaultButton() const;
    void setDefaultButton(TPaintedButton *button);
    // The first entry box (edit, spin box or combo box) inside container, in
    // the order the focus moves, that can take the focus; nullptr when none.
    static QWidget *FirstEntryIn(QWidget *container);

    bool Closing() const { return m_closing; }

    void ConsoleLog(const QString &s) const;
    QString className() const;

    // Shows the page through its module's manager (its tab comes to the front).
    void Show(QWidget *preferedForm = nullptr);
    // frm takes this page's tab; with freeOld this page is released.
    TApplicationFrame *ReplaceWith(TApplicationFrame *frm, bool freeOld);
    // True at once while closing; a module's main page needs the module's other
    // pages closed first; then CanClose; agreed, the page is released.
    bool CloseIfCan();
    void CloseForced();
    // Marks the page closing and queues its release through the manager.
    void Release();

    // Opens the drop-down of every menu-band button of the page's window that
    // follows act.
    void ShowPopupForAction(QAction *act);
    bool ContainsFocus() const;
    QWidget *GetCurrentFocusControl() const;

    void ClearMessages();
    void ClearMessages(TFrameMessageType msgtype);
    TApplicationFrameMessage *ShowFrameMessage(TFrameMessageType msgtype, const QString &title, const QString &text,
                                               int autoclosedelay);
    TApplicationFrameMessage *ShowFrameTask(TTaskList *tasklst, bool canCancel);
    TApplicationFrameMessage *ShowFrameTask(TTaskList *tasklst, bool canCancel, const QString &successtitle,
                                            const QString &successtext, int successautoclosedelay,
                                            const QString &errortitle);
    TApplicationFrameMessage *ShowFrameTask(TTaskList *tasklst, bool canCancel, const QString &successtitle,
                                            const QString &successtext, int successautoclosedelay,
                                            const QString &errortitle, const QString &aborttitle,
                                            const QString &aborttext);
    QList<TApplicationFrameMessage *> messagePanels() const;

    // Follows a link of an HTML panel: "http:", "https:" and "mailto:" open as
    // written, "help:N" opens help context N, an empty link does nothing; any
    // other raises "Unknown command:[" + the lower-cased link + "]".
    void HTMLPanelLinkClick(const QString &link);
    // The same, with a raise shown as an error message: for Qt's event handlers.
    void followLink(const QString &link);
    // The picture or file an HTML panel of the page names: the shared image
    // links first, then LoadHTMLResource. Empty when neither has it.
    QByteArray HTMLPanelGetURL(const QString &url);

    // DoShow, then the focus moves to the control it last had on the page, or
    // to the first focus control when the page has not had the focus yet.
    void TriggerDoShow();
    void TriggerDoHide() { DoHide(); }

    virtual bool CanClose() { return true; }
    // Whether CanClose will ask about unsaved work: a main page that has some is asked
    // before its module's other pages close, so that a cancel leaves them all open.
    virtual bool HasUnsavedWork() const { return false; }
    virtual void Help();
    virtual bool CanCopy() const;
    virtual void Copy();
    virtual bool CanCut() const;
    virtual void Cut();
    virtual bool CanPaste() const;
    virtual void Paste();
    virtual bool CanSelectAll() const;
    virtual void SelectAll();
    virtual bool CanUndo() const;
    virtual void Undo();
    virtual bool CanRedo() const;
    virtual void Redo();

    // A file below the program's base folder (".gif" and ".png" as they are,
    // other pictures decoded to PNG), else a Qt resource of that name. Names with
    // ".." or an absolute path are not served.
    virtual void LoadHTMLResource(QObject *sender, const QString &resName, QByteArray &data);

protected:
    virtual void DoInit() {}
    virtual void DoShow() {}
    virtual void DoHide() {}
    virtual void DoCleanup() {}
    virtual void DoRelease() {}
    // Return and Enter that an entry box of the page leaves unused click the
    // default button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TApplicationManager;

    void finishCreate();
    void notifyInfo();
    void applyColour();
    void notifyAction();

    QPointer<TApplicationModule> m_module;
    // The page's own class, kept for the destructor, where only the base is left.
    QString m_createdClassName;
    QVBoxLayout *m_layout = nullptr;
    QVBoxLayout *m_panels = nullptr;
    QWidget *m_client = nullptr;
    QScrollArea *m_scroll = nullptr;
    QString m_title = defaultTitle();
    QString m_tabTitle;
    QString m_title2;
    QString m_title3;
    QString m_subTitle;
    QString m_subTitle2;
    bool m_isWhite = false;
    bool m_menuExpandable = false;
    bool m_perpetual = false;
    bool m_showSidebar = false;
    bool m_closing = false;
    std::vector<std::unique_ptr<TMenuButtonItem>> m_menuButtons;
    QPointer<QAction> m_actionSave;
    QPointer<QAction> m_actionSaveAs;
    QPointer<QAction> m_actionPrint;
    QPointer<QWidget> m_firstFocus;
    QPointer<TPaintedButton> m_defaultButton;
};

// The text a tree view copies: its selected rows in tree order, one line each
// (CR LF), cells joined by a tab, the main column indented two blanks a level,
// highlight markers made plain. Empty without a selection.
QString TreeSelectionText(const class QTreeView &tree, int mainColumn = 0);
