#pragma once

#include "model/search/powersearchtypes.h"
#include "modules/common/resultpagehelpers.h"
#include "shell/framework/applicationframe.h"
#include "shell/pages/framebars.h"
#include "shell/resources/diskchangequestion.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QTimer;
class QFileDialog;
class QToolButton;
class QTreeView;
class QWidget;
class THTMLPanel;
class TOracleModuleBase;
class TOracleModuleLoader;
class TOraclePowerSearch;
class TPowerSearchResultDelegate;
class TOraclePowerSearchListener;
class TOraclePowerSearchModule;
class TPowerSearchApplicationModule;
class TPowerSearchResultFilter;
class TPowerSearchResultModel;
struct TPowerSearchRow;

// The dialogs of the result page, replaceable by tests.
struct TPowerSearchPageDialogs
{
    // Runs a file dialog; true when confirmed.
    std::function<bool(QFileDialog &dialog)> runFileDialog;
    // A folder for a copy or move; empty when cancelled.
    std::function<QString(QWidget *owner, const QString &title)> chooseFolder;
    // Yes, No or Cancel (QMessageBox::StandardButton values).
    std::function<int(QWidget *owner, const QString &question)> askYesNoCancel;
    // How to proceed with a file that exists in the target folder: Yes replaces,
    // No skips, Cancel stops.
    std::function<int(QWidget *owner, const QString &target)> askReplaceFile;
    // The dialog that saves several changed modules; with cancel it may answer
    // false (stay). Until the shared save dialog of the compare pages is wired in,
    // each module is offered in the single-module save dialog.
    std::function<bool(QWidget *owner, const QList<TOracleModuleLoader *> &modules, bool withCancel)> saveModules;
    // A save would replace a file changed on disk since the page read it: write
    // over it, save under another name, or keep the edits unsaved.
    std::function<TDiskChangeAnswer(QWidget *owner, const QString &filename)> askChangedOnDisk;
    // A refresh would build again copies changed on disk since the run wrote
    // them, and their changes would be lost: true to go on.
    std::function<bool(QWidget *owner, const QStringList &copies)> confirmRebuildChangedCopies;
};
TPowerSearchPageDialogs &PowerSearchPageDialogs();

// The result page of a search: one row per searched file with its state and
// hits, and below it the objects, properties and lines where the engine found
// hits. It follows the engine's run file by file, filters, sorts, switches
// between a hierarchical and a flat view, opens hits, re-runs and removes files,
// refines, copies and moves files, saves changed modules and exports.
class TFramePowerSearch : public TApplicationFrame, public IApplicationFrameExtensionFind
{
    Q_OBJECT

public:
    explicit TFramePowerSearch(TApplicationModule *owner);
    ~TFramePowerSearch() override;

    TPowerSearchApplicationModule *SearchModule() const { return m_module; }
    QTreeView *Tree() const { return m_tree; }
    TPowerSearchResultModel *ResultModel() const { return m_model; }
    TPowerSearchResultFilter *ResultFilter() const { return m_filter; }
    THTMLPanel *PathPanel() const { return m_pathPanel; }
    QWidget *FileOperationsBar() const { return m_fileBar; }

    TPowerSearchFilterMode FilterMode() const;
    void setFilterMode(TPowerSearchFilterMode mode);
    bool ShowHierarchical() const;
    void setShowHierarchical(bool value);

    bool CanClose() override;
    bool HasDialogs() const { return !m_findDialog.isNull(); }

    // The actions of the page.
    QAction *acEditProperty = nullptr;
    QAction *acRemoveItem = nullptr;
    QAction *acRefreshItem = nullptr;
    QAction *acCopyModuleNames = nullptr;
    QAction *acSearchInSelected = nullptr;
    QAction *acCopyModuleFiles = nullptr;
    QAction *acMoveSelectedModuleFiles = nullptr;
    QAction *acShowAll = nullptr;
    QAction *acShowFound = nullptr;
    QAction *acShowWarning = nullptr;
    QAction *acShowNotFound = nullptr;
    QAction *acShowError = nullptr;
    QAction *acOptionShowHierarchical = nullptr;
    QAction *acOptionShowFlat = nullptr;
    QAction *acCloseDialogs = nullptr;
    QAction *acSave = nullptr;
    QAction *acExportHTML = nullptr;
    QAction *acExportTXT = nullptr;
    QAction *acExportXML = nullptr;
    QAction *acExportXLS = nullptr;
    QAction *acExportJSON = nullptr;
    QAction *acExportDB = nullptr;
    QAction *acPrint = nullptr;
    QAction *acFunctions = nullptr;
    QAction *acFile = nullptr;
    QAction *acOptions = nullptr;

    // The user's operations.
    void EditProperty();
    void RemoveSelected();
    void RefreshSelected();
    void CopyModuleNames();
    void SearchInSelected();
    void CopySelectedFiles(bool move);
    void Save();
    void Export(QAction *action);
    // Opens the hit of a row: a property in the viewer, a line at its line.
    void OpenHit(const TPowerSearchRow *row);
    // Follows a link of the path panel: a row id.
    void PathLinkClicked(const QString &link);

    // The rows' selected files, distinct, in tree order.
    QList<TOraclePowerSearchModule *> SelectedFiles() const;
    TPowerSearchRow *FocusedRow() const;
    void updateButtons();

    // Finding in the rows.
    bool CanFind() override { return true; }
    bool ShowFindDialog(TFrameFindDialog *bar) override;
    bool FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindNext() override;
    bool FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindPrevious() override;
    bool FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    bool FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindDialogClosed(TFrameFindDialog *bar) override;
    // The find itself, from the current row or with fromStart from the first row
    // (the last when backwards); false (and a beep) without a match.
    bool find(bool fromStart, bool backwards);
    // F3 and Shift+F3.
    void findAgain(bool backwards);

    // Copy of the visible rows' texts, for tests and the clipboard.
    QStringList VisibleRowTexts() const;
    // Whether found rows still wait to be added to the tree.
    bool RowsPending() const { return !m_pending.empty(); }

protected:
    void DoInit() override;
    void DoCleanup() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void buildLayout();
    void addMenuButtons();
    void searchStarted();
    void searchEnded();
    void searchError(const std::exception *e);
    void searchStopped();
    // The header's second line: the run's summary with the current count of hits,
    // then the display filter's text.
    void showSubtitle();
    QString filterSubtitle() const;
    void fileChanged(TPowerSearchSignalEventType sigevnt, TOraclePowerSearchModule *modobj, TOracleModuleBase *itmobj);
    void showFileResults(TOraclePowerSearchModule *file);
    // The file's result rows queued to be added below its row, its old rows gone.
    void queueFileResults(TOraclePowerSearchModule *file);
    // The files a refresh searched again keep their rows on their earlier results
    // until these are replaced, many files at a time.
    void scheduleStaleRows();
    void replaceStaleRows();
    // Lets the files of a replacement free their earlier results and adds the
    // rows of those searched again.
    void showRefreshedResults(const QHash<TOraclePowerSearchModule *, bool> &stale);
    // Lets the files free their earlier results once no row shows them.
    void releaseStaleFiles();
    void addChildren(TPowerSearchRow *row, TOracleModuleBase *item);
    void queueChildren(TPowerSearchRow *row, TOracleModuleBase *item);
    void insertPendingRows();
    void insertPendingRowsFor(qint64 sliceMs);
    void logRowsShownOnce();
    // Tells the debug log, once per refresh, when the run has ended and every
    // row it searched again shows its new results.
    void logRefreshDone();
    void dropPendingRows(const TOraclePowerSearchModule *file);
    void forgetPendingItem(TOracleModuleBase *item);
    void rebuild();
    void sizeColumns();
    void postUpdateButtons();
    void postFocusChanged();
    void focusChanged();
    void selectRow(const TPowerSearchRow *row);
    bool engineRunning() const;
    QList<TOracleModuleLoader *> changedModules() const;
    // The searched text files (scripts, SQL, plain text) whose hits were edited and
    // not saved yet; they are saved and asked about like the modules.
    QList<TOraclePowerSearchModule *> changedTextFiles() const;
    bool hasUnsavedChanges(const TOraclePowerSearchModule *file) const;
    // The row's "Save changes" for a file with unsaved changes: writes the
    // edit back into the file the row came from.
    bool saveFile(TOraclePowerSearchModule *file);
    bool saveSingleModule(TOracleModuleLoader *loader);
    bool saveTextFile(TOraclePowerSearchModule *file);
    // The "Save file as .. " dialog for a file; save writes it under the chosen name.
    bool saveFileAs(const QString &filename, const QStringList &filters,
        const std::function<void(const QString &)> &save);
    // The searched file the page holds under that name; nullptr when none.
    TOraclePowerSearchModule *fileNamed(const QString &filename) const;
    // Before a save replaces the file: whether it may, asking when the file
    // changed on disk since the page read it. saveAs answers true when the
    // person chose to save under another name instead.
    bool mayOverwrite(const TOraclePowerSearchModule *file, bool &saveAs);
    // Whether a module's file changed on disk since it was read: the modules are
    // then saved one by one, each asked about, not in the shared save dialog.
    bool anyChangedOnDisk(const QList<TOracleModuleLoader *> &modules) const;
    // The question about one file's unsaved changes; whether the page may close.
    bool askToSave(const std::function<bool()> &save);
    void runTask(const QString &successTitle, const QString &successText, int autoclose);
    bool awaitsRefresh(const TPowerSearchRow *row) const;

    // The rows of the selection, in its order.
    std::vector<TPowerSearchRow *> selectedRowList() const;
    // The first row of the selection; nullptr when none is selected. Asks the
    // selection for its first range only, not for every selected row.
    const TPowerSearchRow *firstSelectedRow() const;
    // The selection and the focused row named by row ids, which outlive a change
    // of the filter or of the rows where model indexes do not.
    struct TKeptSelection
    {
        std::vector<quint64> rowIds;
        quint64 currentId = 0;
    };
    // Takes the selection and the focus off the tree, as row ids. A view's
    // selection follows every row the model or the filter takes away, each
    // time through all its ranges (one per parent when the whole page is
    // selected): without one, a change of many rows costs no more than showing them.
    TKeptSelection letGoOfSelection();
    // Selects the rows still shown, in ranges of neighbours, and focuses the row.
    void selectRowsById(const TKeptSelection &kept);
    // The rows with rows below them that are shown open, and opening them again
    // after a reset, which closes every row.
    std::vector<quint64> expandedRowIds() const;
    void expandRowsById(const std::vector<quint64> &ids);
    // The row to focus once the rows (none below another) are gone: the focused
    // row when it stays, else the nearest shown row left beside the removed one
    // that held it (above first), else its parent; 0 for none.
    quint64 currentAfterRemoving(const std::vector<TPowerSearchRow *> &rows) const;
    // The runs of neighbouring rows the rows make as the tree shows them.
    qsizetype shownRuns(const std::vector<TPowerSearchRow *> &rows) const;

    TPowerSearchApplicationModule *m_module = nullptr;
    TPowerSearchResultModel *m_model = nullptr;
    TPowerSearchResultFilter *m_filter = nullptr;
    QTreeView *m_tree = nullptr;
    TPowerSearchResultDelegate *m_delegate = nullptr;
    THTMLPanel *m_pathPanel = nullptr;
    QWidget *m_fileBar = nullptr;
    QToolButton *m_btExpand = nullptr;
    QToolButton *m_btExpandAll = nullptr;
    QToolButton *m_btCollapse = nullptr;
    QToolButton *m_btCollapseAll = nullptr;
    QToolButton *m_btEdit = nullptr;
    QToolButton *m_btRemove = nullptr;
    QToolButton *m_btRefresh = nullptr;
    QActionGroup *m_filterGroup = nullptr;
    QActionGroup *m_viewGroup = nullptr;
    std::unique_ptr<TOraclePowerSearchListener> m_listener;
    QPointer<TFrameFindDialog> m_findDialog;
    quint64 m_currentRowId = 0;
    bool m_initialFinish = false;
    bool m_firstHitsLogged = false;
    bool m_rowsShownLogged = false;
    // What the first run searched, without its hits (they follow the edits).
    QString m_runSummary;
    bool m_autoResize = false;
    bool m_updatePosted = false;
    bool m_focusPosted = false;
    int m_columnTag[2] = {300, 450};
    TResultFindState m_find;
    // Rows waiting to be added: the items to list below a row, added a batch at a
    // time with the event loop running in between, so that many hits neither
    // freeze the window nor keep the task panel from answering.
    struct TPendingRows
    {
        quint64 parentId = 0;
        QList<TOracleModuleBase *> items;
        qsizetype next = 0;
    };
    std::deque<TPendingRows> m_pending;
    QTimer *m_pendingTimer = nullptr;
    // When the last slice of rows ended while more rows waited.
    QElapsedTimer m_lastSliceEnd;
    // The files searched again whose rows still show their earlier results, and
    // whether the run has completed them since.
    QHash<TOraclePowerSearchModule *, bool> m_staleFiles;
    QTimer *m_staleTimer = nullptr;
    // When the last replacement of such rows ended and how long it took.
    QElapsedTimer m_staleClock;
    qint64 m_staleCostMs = 0;
    // When the refresh began, and whether its end is still to be logged.
    QElapsedTimer m_refreshClock;
    bool m_refreshLogPending = false;
};
