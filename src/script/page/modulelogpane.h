#pragma once

// The module log pane: the tree of a script module's module log while and
// after a script runs, with up to seven columns (text, five data columns,
// status), pictures per entry and status, HTML cell texts with grey notes,
// status counters, "Save Log" and the run's progress strip at its bottom.
//
// The log's entries change on the script thread. The log copies what each
// changed entry shows when the change is made and hands the copies to the
// pane in batches on the main thread, where they become the pane's own rows;
// painting reads only those copies, so the main thread never waits for the
// log during a run, and the script never waits for the pane. New rows reach
// the view in batches too, so that a log of any size keeps the page
// responsive.

#include "script/runtime/modulelog/modulelog.h"
#include "script/runtime/scriptmodule.h"
#include "shared_resources/imagelist.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QHeaderView;
class QStandardItemModel;
class QTextDocument;
class QTimer;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class TApplicationFrame;
class TCounterBar;
class TFrameFindDialog;
class TFrameScriptExecutionProgress;

// Where an icon's picture comes from.
struct TModuleLogPicture
{
    enum Source { None, Glyphs, FormsReports, Files, Custom };
    Source source = None;
    int index = -1;

    bool operator==(const TModuleLogPicture &) const = default;
};

// The picture of an icon with its custom index; a value outside the icons
// raises "unhandled Module Log Icon type".
TModuleLogPicture ModuleLogIconPicture(int icon, int customIndex);

// The widths of the visible columns for their width rules (Tags): a negative
// Tag takes a share of the width the fixed columns leave, in proportion to
// its size, rounded to the nearest (a half to even); any other Tag is a
// fixed width.
QList<int> ModuleLogColumnWidths(int width, const QList<int> &tags);

inline constexpr int ModuleLogColumnCount = 7;

// What one row shows, copied from its entry when the entry changed.
struct TModuleLogRow
{
    const TModuleLogEntry *entry = nullptr; // identity only, never read
    TModuleLogRow *parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<TModuleLogRow>> children;
    // How many children the view knows of.
    int published = 0;
    bool pendingChildren = false;
    std::array<QString, ModuleLogColumnCount> texts;
    std::array<QString, ModuleLogColumnCount> notes;
    TModuleLogPicture icon;
    TModuleLogPicture statusIcon;
};

class TModuleLogViewModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int NoteRole = Qt::UserRole + 1;
    static constexpr int PictureRole = Qt::UserRole + 2;

    explicit TModuleLogViewModel(QObject *parent = nullptr);
    ~TModuleLogViewModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A new last child of parent (nullptr: the top level); the view learns
    // of it at the next Publish.
    TModuleLogRow *Add(TModuleLogRow *parent, std::unique_ptr<TModuleLogRow> row);
    // Publishes first, then takes the row with its subtree out.
    void Remove(TModuleLogRow *row);
    void Clear();
    // Tells the view of the rows added since the last call; answers the
    // parents that got rows, in the order they got their first.
    QList<QModelIndex> Publish();
    bool HasUnpublished() const { return !m_pending.empty(); }

    void SetCaption(int column, const QString &caption);
    QString Caption(int column) const { return m_captions[size_t(column)]; }

    TModuleLogRow *rowOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TModuleLogRow *row, int column = 0) const;
    const TModuleLogRow &root() const { return m_root; }

private:
    TModuleLogRow m_root;
    std::vector<TModuleLogRow *> m_pending;
    std::array<QString, ModuleLogColumnCount> m_captions;
};

class TFrameScriptExecutionModuleLog : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameScriptExecutionModuleLog(QWidget *parent = nullptr);
    ~TFrameScriptExecutionModuleLog() override;

    // Binds the pane to the page's module log; raises "unknown application
    // module!" when the page's module is no script module.
    void DoInit(TApplicationFrame *scrframe);
    // Binds the popup to the main window's actions.
    void DoShow();
    // Resets the view, then the log.
    void Clear();
    // Resets the view only: no rows, default columns, no custom icons.
    void Cleared();
    void NotifyScriptEvent(TScriptEvent event);
    // Asks for a file and exports the log as text, HTML or XML by its
    // extension; file errors are raised.
    void Save();
    void CloseDialogs();

    bool ShowProgress() const;
    void SetShowProgress(bool value);
    TFrameFindDialog *FindDialog() const;
    void SetFindDialog(TFrameFindDialog *bar);
    void SetOnResumePause(std::function<void()> handler) { m_onResumePause = std::move(handler); }
    void SetOnHalt(std::function<void()> handler) { m_onHalt = std::move(handler); }

    // Lays the visible columns out in a width (the tree's by default).
    void LayoutColumns(int width);
    // Shows what the log changed so far, also the changes it still holds.
    void Flush();

    // The pane's parts, for the page and for tests.
    QTreeView *Tree() const { return m_tree; }
    TModuleLogViewModel &Model() const { return *m_model; }
    TFrameScriptExecutionProgress *Progress() const { return m_progress; }
    QToolButton *SaveButton() const { return m_saveButton; }
    TCounterBar *Counters() const { return m_counters; }
    // "SUC:n", "ERR:n", "WRN:n", "INF:n", "TOT:n".
    QStringList CounterTexts() const;
    int ColumnTag(int column) const { return m_tags[size_t(column)]; }
    int VisibleDataColumns() const { return m_colCount; }
    const TImageList &CustomIcons() const { return m_customIcons; }
    QList<QAction *> PopupActions() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void itemsChanged(const std::vector<TModuleLogChange> &changes);
    void columnAdded(int dataid, const QString &title, int width);
    void iconAdded(const QString &filename, int &iconindex);
    void forgetRows(const TModuleLogRow &row);
    void copyCounters();
    // Cleared without reading the log.
    void resetView();
    // Tells the view of the new rows and expands their parents.
    void publishRows();
    // Shows the rows, counters and progress the pane holds.
    void publish();
    void scheduleFlush();
    void buildPopup();
    void saveShowingErrors();

    QPointer<TApplicationFrame> m_mainFrame;
    QPointer<TScriptApplicationModule> m_module;
    TModuleLog *m_moduleLog = nullptr;
    // Cleared first when the pane goes: a notification then touches nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QVBoxLayout *m_layout = nullptr;
    QTreeView *m_tree = nullptr;
    TModuleLogViewModel *m_model = nullptr;
    TCounterBar *m_counters = nullptr;
    QToolButton *m_saveButton = nullptr;
    TFrameScriptExecutionProgress *m_progress = nullptr;
    QPointer<TFrameFindDialog> m_findDialog;
    std::unique_ptr<QTextDocument> m_doc;
    QTimer *m_flushTimer = nullptr;
    QHash<const TModuleLogEntry *, TModuleLogRow *> m_itemsToNode;
    std::array<int, ModuleLogColumnCount> m_tags{};
    int m_colCount = 0;
    TImageList m_customIcons{16, 16};
    // Copies of the log's counters and progress, shown at the next flush.
    std::array<int, 5> m_counts{};
    int m_logProgress = 0;
    bool m_rowsChanged = false;
    bool m_layingOut = false;
    bool m_userResized = false;
    std::function<void()> m_onResumePause;
    std::function<void()> m_onHalt;
    // The popup's own entries; the rest are the main window's actions.
    QAction *m_previousError = nullptr;
    QAction *m_nextError = nullptr;
    QList<QAction *> m_ownActions;
};
