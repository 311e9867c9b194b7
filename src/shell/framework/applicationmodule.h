#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
class TApplicationFrame;
class TApplicationManager;
class TApplicationModule;
class TCLIParser;

// A page class a side-bar item opens: its name and how a page of it is made
// for a module.
struct TFrameClass
{
    const QMetaObject *metaObject = nullptr;
    std::function<TApplicationFrame *(TApplicationModule *owner)> create;

    bool isValid() const { return metaObject != nullptr; }

    template <class T>
    static TFrameClass of()
    {
        return {&T::staticMetaObject,
                [](TApplicationModule *owner) -> TApplicationFrame * { return T::template create<T>(owner); }};
    }
};

using TApplicationModuleSidebarProc = std::function<void(QObject *sender)>;

// One entry of the side bar that a main window shows while a page of the
// module is active: a page class to open, or a procedure of the module.
class TMenuSideBarItem
{
public:
    QString Caption;
    TFrameClass FrameClass;
    TApplicationModuleSidebarProc ModuleProcedure;
    int ImageIndex = -1;
};

// A feature of the program. It is owned by the one manager, owns its pages and
// side-bar items, and ends by a queued release when its last page is gone or
// through dispose() by the code that created it.
//
// Modules are made with create<T>(manager, ...), which runs DoInit after the
// construction, and end with dispose(), which frees the pages and runs
// DoCleanup before the destruction: the hooks never run inside a constructor
// or destructor.
class TApplicationModule : public QObject
{
    Q_OBJECT

public:
    template <class T, class... Args>
    static T *create(TApplicationManager *manager, Args &&...args)
    {
        auto module = std::make_unique<T>(manager, std::forward<Args>(args)...);
        static_cast<TApplicationModule *>(module.get())->finishCreate();
        return module.release();
    }

    // Frees the module: its pages first (each still reported to the manager),
    // then DoCleanup, then the side-bar items and the module itself.
    void dispose();

    // The text a module without a title shows.
    static QString defaultTitle() { return QStringLiteral("{noname}"); }

    QString Title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // Raises "Module has no parent applicationmanager" when unset.
    TApplicationManager *ApplicationManager() const;
    bool hasManager() const { return !m_manager.isNull(); }

    const QList<TApplicationFrame *> &Frames() const { return m_frames; }
    const std::vector<std::unique_ptr<TMenuSideBarItem>> &SidebarMenuItems() const { return m_sidebarItems; }

    bool DestroyWhenLastFrameClosed() const { return m_destroyWhenLastFrameClosed; }
    void setDestroyWhenLastFrameClosed(bool value) { m_destroyWhenLastFrameClosed = value; }
    bool RunningFromCLI() const { return m_runningFromCLI; }
    void setRunningFromCLI(bool value) { m_runningFromCLI = value; }
    bool ReturnableToNewTab() const { return m_returnableToNewTab; }
    void setReturnableToNewTab(bool value) { m_returnableToNewTab = value; }
    bool CanReturnToNewTab() const { return m_returnableToNewTab && m_canReturn; }

    // The main page while it is still one of the module's pages, else nullptr.
    TApplicationFrame *GetMainFrame() const;
    TApplicationFrame *MainFrame() const { return GetMainFrame(); }
    void SetAsMainFrame(TApplicationFrame *frame);

    // The command-line entry. exitAfter is true on entry; a module that leaves
    // pages open clears it. The base raises "Running from Command Line not
    // implemented in this module!".
    virtual void RunFromCLI(const TCLIParser &parser, bool &exitAfter);

    // GetStartFrame shown in a new tab (raises "GetStartFrame did not return an
    // ApplicationFrame" when there is none).
    TApplicationFrame *Start(QWidget *preferedForm = nullptr);
    // GetStartFrame shown in the tab of appFrame. The way back to a start page is
    // offered only when appFrame is one.
    TApplicationFrame *StartReplace(TApplicationFrame *appFrame, bool freeOld);
    void ShowFrame(TApplicationFrame *frame, QWidget *preferedForm = nullptr);
    void ShowFrameAfter(TApplicationFrame *frame, TApplicationFrame *afterFrame);
    // Brings the module's visible pages to the front, or starts it afresh.
    void Show();
    // Asks the pages from the last to the first, skipping frame, to close; false
    // at the first that refuses (it is shown).
    bool CloseAllIfCanExcept(TApplicationFrame *frame);
    // Releases every page, from the last to the first.
    void CloseAllForced();

    TMenuSideBarItem *AddSidebarItem(const QString &itemCaption, const TFrameClass &frameClass, int imgIdx);
    TMenuSideBarItem *AddSidebarItem(const QString &itemCaption, const TApplicationModuleSidebarProc &moduleProc, int imgIdx);

    // The first page of class T (or derived from it), else nullptr.
    template <class T>
    T *ContainsFrameClass() const
    {
        for (TApplicationFrame *frame : m_frames) {
            if (T *found = dynamic_cast<T *>(frame))
                return found;
        }
        return nullptr;
    }
    // That page, or a new one of class T owned by the module.
    template <class T>
    T *CreateFindFrameClass()
    {
        // A page on its way out (released, its deletion queued) is not found again.
        for (TApplicationFrame *frame : m_frames) {
            if (T *found = dynamic_cast<T *>(frame); found && !found->Closing())
                return found;
        }
        return T::template create<T>(this);
    }

    // One line to the debug log.
    void ConsoleLog(const QString &s) const;
    // The class name of the module as the debug log shows it.
    QString className() const;

    // Queues the module's own release to the manager.
    void postRelease();

protected:
    explicit TApplicationModule(TApplicationManager *owner);
    ~TApplicationModule() override;

    virtual void DoInit() {}
    virtual void DoCleanup() {}
    // A new page to open the module with; the base has none.
    virtual TApplicationFrame *GetStartFrame() { return nullptr; }

private:
    friend class TApplicationFrame;
    friend class TApplicationManager;

    // Page bookkeeping, called by the pages themselves.
    void frameInserted(TApplicationFrame *frame);
    void frameRemoved(TApplicationFrame *frame);

    TApplicationFrame *startFrame();
    // Logs the creation under the module's own class, which exists only once
    // the constructors have run, and runs DoInit.
    void finishCreate();

    QString m_title = defaultTitle();
    QPointer<TApplicationManager> m_manager;
    QList<TApplicationFrame *> m_frames;
    std::vector<std::unique_ptr<TMenuSideBarItem>> m_sidebarItems;
    TApplicationFrame *m_mainFrame = nullptr;
    bool m_destroyWhenLastFrameClosed = true;
    bool m_runningFromCLI = false;
    bool m_returnableToNewTab = true;
    bool m_canReturn = false;
    bool m_disposing = false;
};
