#pragma once

// The script page: the editor of the module's script (and of further units)
// in tabs, the run log, the compile-error list and a side bar with the
// built-in functions, code snippets and editor quick codes. It compiles,
// runs, pauses, resumes and stops the module's script and follows every
// event of the module through a listener.

#include "core/system/filestamp.h"
#include "script/runtime/scriptmodule.h"
#include "script/workbench/quickcodes.h"
#include "shell/pages/framebars.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class QAction;
class QKeySequence;
class QLabel;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTimer;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TCodeCompletionTree;
class TScriptBuiltinsTree;
class TEditorPage;
class TFrameScriptExecutionLog;
class TFrameScriptExecutionModuleLog;
class TScriptStructureThread;
class TSimpleTreeViewComponent;
class TZEMUSynEdit;

enum tSidebar { sbarNone = 0, sbarBuiltins = 1, sbarSnippets = 2, sbarQuickCodes = 3, sbarStructure = 4 };

// The tab strip's background for a button-face colour: per channel
// dark + floor((face − dark) × 76 / 256) modulo 256, dark being 50 51 51 hex.
QColor TabStripBackground(const QColor &face);
// The strip of a script page's tabs in those colours, with its tab bar (tabs)
// left-aligned; the strip belongs to parent.
QWidget *CreateScriptTabStrip(QWidget *parent, QTabBar *&tabs);

// Whether a script lies below the program's shipped "Scripts/" folder
// (canonical paths), or its file is read-only: its owner's write bit is off
// (read-only for root too) or the user may not write it.
bool IsShippedSampleScript(const QString &fileName);
bool IsReadOnlyScriptFile(const QString &fileName);

// The text of a compile message's position cell: "L:C" (the column left out
// when 0, empty without a line); its unit cell is CompileErrorUnitText.
QString CompileErrorPosText(int line, int column);
// The image of a message kind; other values raise "invalid script error type!".
int CompileErrorImageIndex(int messageType);

class TFrameScript : public TApplicationFrame,
                     public IApplicationFrameExtensionFind,
                     public IApplicationFrameExtensionReplace,
                     public IApplicationFrameExtensionGoto
{
    Q_OBJECT

public:
    explicit TFrameScript(TApplicationModule *owner);
    ~TFrameScript() override;

    // Raises when the page's module is not a script module.
    TScriptApplicationModule *ScriptModule() const;

    TEditorPage *AddScript(const QString &text, const QString &fileName);
    TEditorPage *GetEditor() const;
    TEditorPage *MainEditor() const { return m_mainEditor; }
    const QList<TEditorPage *> &Editors() const { return m_editors; }
    bool FindEditor(const QString &fileName, TEditorPage *&page) const;
    void MakeEditorVisible(TEditorPage *page);
    void ShowErrorsIfAny(bool force);
    void HideErrors(bool clear);
    bool ErrorsShown() const;
    void EditorChanged(TEditorPage *page, bool modified);
    void EditorLineChanged(TEditorPage *page, int line);
    // Writes the page's text to the file name, or to its own file when none
    // is given; asks for a name when it has none. A read-only file is never
    // replaced: Save into it asks for another name, a read-only file chosen
    // as the name is refused with a message.
    bool SaveEditor(TEditorPage *page, const QString &fileName);
    bool SaveAll(bool askForNames);
    void SetSidebar(tSidebar value);
    tSidebar Sidebar() const { return m_sidebar; }

    // With a modified editor: "save them now?" Yes saves (a failed save or
    // Cancel answers false), No answers true.
    bool AskSaveUnsavedSources();
    bool CanClose() override;
    // The focused built-in's name when the built-ins tree has the focus; else
    // the word at the caret of the focused editor, upper-cased; else empty.
    QString HelpKeyword() const;
    void Help() override;

    // Find, replace and go to line on the editor tabs and the run log.
    bool CanFind() override;
    bool ShowFindDialog(TFrameFindDialog *bar) override;
    bool FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindNext() override;
    bool FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindPrevious() override;
    bool FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    bool FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindDialogClosed(TFrameFindDialog *bar) override;
    bool CanReplace() override;
    bool ShowReplaceDialog(TFrameReplaceDialog *bar) override;
    void ReplaceAll(const QString &findText, const QString &replaceText, bool caseSensitive, bool wholeWords,
                    TFrameReplaceDialog *bar) override;
    void ReplaceDialogClosed(TFrameReplaceDialog *bar) override;
    bool CanGoto() override;
    bool ShowGotoDialog(TFrameGotoDialog *bar) override;
    void GotoLine(int line, TFrameGotoDialog *bar) override;
    void GotoDialogClosed(TFrameGotoDialog *bar) override;

    // The page's parts, for the main window and for tests.
    QTabBar *Tabs() const { return m_tabs; }
    TFrameScriptExecutionLog *ExecLog() const { return m_execLog; }
    TFrameScriptExecutionModuleLog *ModuleLogPane() const { return m_moduleLogPane; }
    QTreeWidget *ErrorList() const { return m_errors; }
    QWidget *SidebarPanel() const { return m_sidebarPanel; }
    QStackedWidget *SidebarPages() const { return m_sidebarPages; }
    QLineEdit *BuiltinsSearch() const { return m_edSearch; }
    QTreeView *BuiltinsTree() const { return m_vtFunctions; }
    TScriptBuiltinsTree *Builtins() const { return m_builtins; }
    QTreeView *SnippetTree() const { return m_vtSnippets; }
    TZEMUSynEdit *SnippetPreview() const { return m_seSnippet; }
    QTreeView *QuickCodeTree() const { return m_vtCode; }
    const QList<QuickCode> &QuickCodes() const { return m_quickCodes; }
    TScriptStructureThread *StructureThread() const { return m_structureThread.get(); }
    int SnippetRatio() const { return m_snippetRatio; }
    // Selects the error row and jumps to its position.
    void JumpToError(QTreeWidgetItem *item);
    // Shows the editor of a unit (empty for the script itself), focuses it and
    // puts the caret on the line and column (1-based; column 0 is the line's
    // start), centred; false when no editor holds the unit.
    bool JumpToSource(const QString &unit, int line, int column);
    void EditorTextChanged(TEditorPage *page);

    // Drags from the page's built-ins ("builtins") and snippet ("snippets")
    // trees carry this payload; editors take drops of their own page only.
    QString DragPayload(const QString &source) const;
    bool IsOwnDrag(const QString &payload) const;
    // Inserts the focused built-in's name or the snippet preview's text at
    // the editor's caret.
    void DropOnEditor(TEditorPage *page, const QString &payload);

    QAction *acFile = nullptr;
    QAction *acRunPause = nullptr;
    QAction *acStop = nullptr;
    QAction *acOptions = nullptr;
    QAction *acLoadScript = nullptr;
    QAction *acSave = nullptr;
    QAction *acSaveAs = nullptr;
    QAction *acSaveAll = nullptr;
    QAction *acAddUnit = nullptr;
    QAction *acExportEncrypted = nullptr;
    QAction *acPrint = nullptr;
    QAction *acHideSidebar = nullptr;
    QAction *acShowBuiltins = nullptr;
    QAction *acShowCodeSnippets = nullptr;
    QAction *acShowQuickCodes = nullptr;
    QAction *acShowStructureView = nullptr;
    QAction *acAutosaveScript = nullptr;
    QAction *acAutosaveLog = nullptr;

    // The handlers of the actions.
    void RunPause();
    void Stop();
    void LoadScript();
    void SaveActive();
    void SaveActiveAs();
    // Looks whether the files of the editor tabs changed on disk since they were
    // read or saved; a change not told before gets a panel that offers to read the
    // file again. Runs when the page comes to the front and the program is
    // switched back to.
    void RecheckFiles();
    // Reads the page's file again; its edits go.
    void ReloadFromDisk(TEditorPage *page);

protected:
    void DoInit() override;
    void DoShow() override;
    void DoCleanup() override;

private:
    // The save dialog's answer, starting at the current name when there is one.
    QString askSaveName(const QString &current);
    void createActions();
    void createLayout();
    void createSidebar();
    void buildMenuBand();
    void loadEditorResources();
    void handleScriptEvent(TScriptEvent event);
    void pullLog();
    void tabChanged(int index);
    void addTab(const QString &caption, QWidget *page);
    int tabIndexOf(const QWidget *page) const;
    QWidget *activePage() const;
    // Shows the compile-error panel, fills it from the module's CompileErrors
    // and jumps to the first error: after F9 and after a command-line run
    // that did not compile.
    void showCompileErrors();
    void fillErrors();
    void setRunPause(const QString &caption, int image, const QKeySequence &key);
    void autosaveLog();
    void closeAllDialogs();
    // Docks a new bar on an editor page after closing every other bar and
    // window; false when the page has that bar already (it gets the focus).
    template <class Bar>
    bool dockBar(TEditorPage *page, Bar *bar, Bar *(TEditorPage::*get)() const, void (TEditorPage::*set)(Bar *));
    TZEMUSynEdit *findTarget() const;
    // Where a search begins: at the caret, at the start or at the end of the text.
    enum class FindOrigin { Caret, Start, End };
    bool find(FindOrigin origin, bool backwards);
    // F3 and Shift+F3: the stored request from the caret, wrapping once; a wrap
    // or a miss shows in the target's find bar when one is open, else in a panel.
    void findAgain(bool backwards);
    TFrameFindDialog *openFindBar() const;
    void startTreeDrags(QTreeView *tree, const QString &source);
    void snippetFocused(const class QModelIndex &index);
    // The built-ins tree is filled once and filtered with the search text;
    // the module log pane takes every script event.
    void buildBuiltinsTree();
    void filterBuiltins(const QString &text);
    void notifyModuleLogPane(TScriptEvent event);
    void clearModuleLogPane();
    // The "Module Log" tab stands before the run log's while the log is shown.
    void showModuleLogTab();
    void hideModuleLogTab();

    friend class TEditorPage;

    QPointer<TScriptApplicationModule> m_module;
    std::unique_ptr<TScriptListener> m_listener;
    bool m_first = true;
    // Per editor, the file's state on disk last told as a change: told once.
    QHash<const TEditorPage *, FileStamp> m_toldChanges;
    int m_lastLogRead = 0;
    // The page cleared the panes for the run it is starting.
    bool m_runStartedHere = false;
    // The script's file as an absolute path when the last run started: its
    // log is saved beside it even when the script changed the current folder.
    QString m_runScriptFile;
    std::atomic<bool> m_logPullPosted{false};
    QTimer *m_logPullTimer = nullptr;
    QTabBar *m_tabs = nullptr;
    QList<QPointer<QWidget>> m_tabPages;
    QStackedWidget *m_pageStack = nullptr;
    QSplitter *m_npSplitter = nullptr;
    QSplitter *m_mainContainer = nullptr;
    QWidget *m_errorsPanel = nullptr;
    QTreeWidget *m_errors = nullptr;
    QWidget *m_sidebarPanel = nullptr;
    QLabel *m_sidebarTitle = nullptr;
    QStackedWidget *m_sidebarPages = nullptr;
    QLineEdit *m_edSearch = nullptr;
    QTreeView *m_vtFunctions = nullptr;
    TScriptBuiltinsTree *m_builtins = nullptr;
    QTreeView *m_vtSnippets = nullptr;
    QSplitter *m_splSnippets = nullptr;
    QWidget *m_snippetsPage = nullptr;
    TZEMUSynEdit *m_seSnippet = nullptr;
    QTreeView *m_vtCode = nullptr;
    TSimpleTreeViewComponent *m_snippetTree = nullptr;
    TCodeCompletionTree *m_codeTree = nullptr;
    QList<QuickCode> m_quickCodes;
    QList<TEditorPage *> m_editors;
    TEditorPage *m_mainEditor = nullptr;
    TFrameScriptExecutionLog *m_execLog = nullptr;
    TFrameScriptExecutionModuleLog *m_moduleLogPane = nullptr;
    std::unique_ptr<TScriptStructureThread> m_structureThread;
    int m_snippetRatio = 330;
    QString m_findString;
    bool m_findWholeWords = false;
    bool m_findCaseSensitive = false;
    // The replace bar's switches as its last bar left them.
    bool m_replaceWholeWords = false;
    bool m_replaceCaseSensitive = false;
    tSidebar m_sidebar = sbarBuiltins;
};
