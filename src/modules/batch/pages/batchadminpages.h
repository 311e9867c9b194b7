#pragma once

#include "modules/batch/oraclebatchadmin.h"
#include "modules/common/resultpagehelpers.h"
#include "shell/framework/applicationframe.h"
#include "shell/pages/framebars.h"

#include <QHash>
#include <QPointer>
#include <QString>

class QAction;
class QActionGroup;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBatchAdminApplicationModule;

// The batch module of a page; raises "Application Module is not of the
// expected type TBatchAdminApplicationModule" for any other module.
TBatchAdminApplicationModule *BatchAdminModuleOf(const TApplicationFrame *frame);

// The results of a batch run: one row per file with its message lines below,
// filtered by outcome, re-run or removed by selection, copied and exported.
class TFrameBatchAdmin : public TApplicationFrame, public IApplicationFrameExtensionFind
{
    Q_OBJECT

public:
    explicit TFrameBatchAdmin(TApplicationModule *owner);
    ~TFrameBatchAdmin() override;

    enum Column { colFilename = 0, colDate = 1, colSize = 2, colResult = 3 };

    QTreeWidget *vt = nullptr;
    QToolButton *btnExpand = nullptr;
    QToolButton *btnCollapse = nullptr;
    QToolButton *btnExpandAll = nullptr;
    QToolButton *btnCollapseAll = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnRemove = nullptr;

    QAction *acRefreshItem = nullptr;
    QAction *acRemoveItem = nullptr;
    QAction *acCopyItem = nullptr;
    QAction *acExportHTML = nullptr;
    QAction *acExportTXT = nullptr;
    QAction *acExportXML = nullptr;
    QAction *acExportXLS = nullptr;
    QAction *acExportDB = nullptr;
    QAction *acPrint = nullptr;
    QAction *acShowAll = nullptr;
    QAction *acShowSuccess = nullptr;
    QAction *acShowWarning = nullptr;
    QAction *acShowWarningError = nullptr;
    QAction *acShowError = nullptr;
    QAction *acShowFullPaths = nullptr;

    int FilterMode() const;
    void SetFilterMode(int mode);
    // Stops following the engine and empties the tree: the engine's item
    // list is about to be replaced.
    void DetachFromBatch();
    TFrameFindDialog *FindDialog() const { return m_findDialog; }
    bool HasDialogs() const { return m_findDialog != nullptr; }

    QTreeWidgetItem *ItemRow(const TOracleBatchAdminItemBase *item) const { return m_itemNodes.value(item); }
    QTreeWidgetItem *LineRow(const TOracleBatchAdminLineItem *line) const { return m_lineNodes.value(line); }
    TOracleBatchAdminItemBase *ItemOf(const QTreeWidgetItem *row) const;
    TOracleBatchAdminLineItem *LineOf(const QTreeWidgetItem *row) const;
    // The distinct items of the selected rows (a line row stands for its item)
    // and the distinct lines of the selected line rows.
    QList<TOracleBatchAdminItemBase *> SelectedItems() const;
    QList<TOracleBatchAdminLineItem *> SelectedLines() const;

    void RefreshSelected();
    void RemoveSelected();
    void CopySelected();
    void ExportTo(QAction *exportAction, const QString &filename);
    void UpdateButtons();

    bool CanFind() override { return true; }
    bool ShowFindDialog(TFrameFindDialog *bar) override;
    bool FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindNext() override;
    bool FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindPrevious() override;
    bool FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    bool FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindDialogClosed(TFrameFindDialog *bar) override;

protected:
    void DoInit() override;
    void DoCleanup() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createLayout();
    void batchStarted();
    void batchEnded();
    void batchError(const std::exception *e);
    void itemChanged(TBatchItemSignalEventType event, TOracleBatchAdminItemBase *item, TOracleBatchAdminLineItem *line);
    QTreeWidgetItem *findOrAddItemRow(TOracleBatchAdminItemBase *item);
    void fillItemRow(QTreeWidgetItem *row) const;
    void fillLineRow(QTreeWidgetItem *row) const;
    void forgetItemRow(QTreeWidgetItem *row);
    void applyFilter();
    void sortItemRows(int column, Qt::SortOrder order);
    // Selects the next row whose texts hold the find text; false when none does.
    bool find(bool forward, bool fromStart);
    // F3 and Shift+F3.
    void findAgain(bool backwards);
    void selectOnly(QTreeWidgetItem *row);
    void postButtonUpdate();
    bool running() const;

    TBatchAdminApplicationModule *m_module = nullptr;
    TOracleBatchAdminListener *m_listener = nullptr;
    QHash<const TOracleBatchAdminItemBase *, QTreeWidgetItem *> m_itemNodes;
    QHash<const TOracleBatchAdminLineItem *, QTreeWidgetItem *> m_lineNodes;
    QActionGroup *m_filterGroup = nullptr;
    QPointer<TFrameFindDialog> m_findDialog;
    TResultFindState m_find;
    bool m_updatePosted = false;
    bool m_ended = false;
};
