#pragma once

// The partner suite page: the suite as a searchable tree with the chosen
// entry's title, description and long description, the Execute button, and
// the logs of the run it starts. The page is its module's window manager, so
// a running script's parameter screens appear in its "Parameters" tab.

#include "script/runtime/paramscreen/scriptwindowmanager.h"
#include "script/runtime/scriptmodule.h"
#include "shell/framework/applicationframe.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QHeaderView;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTabBar;
class QTextBrowser;
class QTreeView;
class QWidget;
class TFrameScriptExecutionLog;
class THTMLPanel;
class TTalvenApplicationModule;

namespace talven {
class TTalvenItem;
}

// The module log pane of the suite page: the pane's widget (already placed in
// container), and how it takes the script events and is cleared. The script
// page's module log pane unless a maker of its own is set; with an empty maker
// the "Module Log" tab stays empty.
struct TTalvenModuleLogPane
{
    QWidget *widget = nullptr;
    std::function<void(TScriptEvent event)> notify;
    std::function<void()> clear;
};
using TTalvenModuleLogPaneMaker =
    std::function<TTalvenModuleLogPane(QWidget *container, TApplicationFrame *page, TScriptApplicationModule *module)>;
void SetTalvenModuleLogPaneMaker(TTalvenModuleLogPaneMaker maker);

// The order of two tree entries: -1, 0 or 1. Folders before scripts, each kind
// by title ignoring case; entries without an item are equal. Any other pair
// raises "unhandled sorting event, can't compare".
int CompareTalvenItems(const talven::TTalvenItem *a, const talven::TTalvenItem *b);
// The count shown under the tree: n " Scripts" when all are showing, else
// k " of " n " scripts showing".
QString TalvenScriptCountText(int showing, int total);
// Whether a link of a long description may open: http, https and mailto only.
bool IsTalvenOpenableLink(const QUrl &url);

class TFrameTalven : public TApplicationFrame, public IScriptWindowManager
{
    Q_OBJECT

public:
    explicit TFrameTalven(TApplicationModule *owner);
    ~TFrameTalven() override;

    // Raises when the page's module is not a suite module.
    TTalvenApplicationModule *TalvenModule() const;

    // Shows the tree's folders (empty text) or the scripts whose title and
    // description hold the text, ignoring case.
    void FilterSearch(const QString &text);
    void btnExecuteClick();
    // After a run that did not compile: its errors in an error panel.
    void ShowCompileErrors();

    bool CanClose() override;

    QWidget *GetParamScreenParent() override;
    void ReleaseParamScreenParent(QWidget *parent) override;

    // The page's parts, for tests.
    QTreeView *Tree() const { return m_vt; }
    QStandardItemModel *TreeModel() const { return m_model; }
    QLineEdit *SearchEdit() const { return m_edSearch; }
    QAction *SearchClearAction() const { return m_searchClear; }
    QPushButton *ExecuteButton() const { return m_btnExecute; }
    QString CountText() const;
    QLabel *ScriptLabel() const { return m_lbScript; }
    QLabel *UniqueIDLabel() const { return m_lbUniqueID; }
    QLabel *VersionLabel() const { return m_lbVersion; }
    THTMLPanel *DescriptionPanel() const { return m_htDescription; }
    QWidget *InfoPanel() const { return m_pnInfo; }
    QTextBrowser *RichTextViewer() const { return m_rv; }
    QTabBar *Tabs() const { return m_tabs; }
    QWidget *TabStrip() const { return m_strip; }
    QStackedWidget *Pages() const { return m_pc; }
    QWidget *MainPage() const { return m_tbMain; }
    QWidget *ParametersPage() const { return m_tbParameters; }
    QWidget *ModuleLogPage() const { return m_tbModuleLog; }
    QWidget *LogPage() const { return m_tbLog; }
    TFrameScriptExecutionLog *ExecLog() const { return m_execLog; }
    // The item of a tree row and whether the row is a flat search row.
    static talven::TTalvenItem *ItemOf(const QModelIndex &index);
    static bool IsSearchRow(const QModelIndex &index);
    // The text of each tab, in order.
    QStringList TabTexts() const;
    // Follows a link of the long description.
    void rvURLClick(const QUrl &url);

    QAction *acOptions = nullptr;
    QAction *acOptionsSettings = nullptr;
    QAction *acAbout = nullptr;
    QAction *acPauseResume = nullptr;  // F10
    QAction *acHalt = nullptr;         // Alt+F10

protected:
    void DoInit() override;
    void DoShow() override;
    void DoCleanup() override;

private:
    void createLayout();
    void createActions();
    void setBrowsingSubTitles();
    void fillTree();
    void AddItemNode(talven::TTalvenItem *item, QStandardItem *parent);
    void sortChildren(QStandardItem *parent);
    void vtFocusChanged(const QModelIndex &index);
    void edSearchChange(const QString &text);
    void handleScriptEvent(TScriptEvent event);
    void pullLog();
    void addTab(const QString &caption, QWidget *page, int position = -1);
    int tabIndexOf(const QWidget *page) const;
    void removeTab(const QWidget *page);
    void activateTab(const QWidget *page);
    void showModuleLogTab();
    void updateExecute();

    QPointer<TTalvenApplicationModule> fModule;
    std::unique_ptr<TScriptListener> fListener;
    int flastLogRead = 0;
    std::atomic<bool> m_logPullPosted{false};
    QHash<QString, QStandardItem *> fSearchScripts;
    QList<QPointer<QWidget>> m_tabPages;
    TTalvenModuleLogPane m_moduleLogPane;

    QWidget *m_strip = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pc = nullptr;
    QWidget *m_tbMain = nullptr;
    QWidget *m_tbParameters = nullptr;
    QWidget *m_tbModuleLog = nullptr;
    QWidget *m_tbLog = nullptr;
    QWidget *m_tbDocumentation = nullptr;
    QLineEdit *m_edSearch = nullptr;
    QAction *m_searchClear = nullptr;
    QTreeView *m_vt = nullptr;
    QStandardItemModel *m_model = nullptr;
    QWidget *m_pnInfo = nullptr;
    QLabel *m_lbScript = nullptr;
    QLabel *m_lbUniqueID = nullptr;
    QLabel *m_lbVersion = nullptr;
    THTMLPanel *m_htDescription = nullptr;
    QTextBrowser *m_rv = nullptr;
    QHeaderView *m_hcLogCount = nullptr;
    QStandardItemModel *m_countModel = nullptr;
    QPushButton *m_btnExecute = nullptr;
    TFrameScriptExecutionLog *m_execLog = nullptr;
};
