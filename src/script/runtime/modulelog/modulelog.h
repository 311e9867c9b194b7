#pragma once

// The module log: the tree of task and info entries a running script fills,
// with status counters and an overall progress. Entries change on the script
// thread; every change is announced to one receiver on the main thread.

#include "script/engine/hostbinding.h"

#include <QHash>
#include <QMetaEnum>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ModuleLogEnums {
Q_NAMESPACE

enum TModuleLogTaskStatus {
    mltsInit = 0,
    mltsProcessing = 1,
    mltsError = 2,
    mltsCompleted = 3,
    mltsCompletedWarning = 4,
    mltsCompletedInfo = 5
};
Q_ENUM_NS(TModuleLogTaskStatus)

enum TModuleLogChangeType { mlcAdded = 0, mlcRemoved = 1, mlcChanged = 2, mlcProgressChanged = 3, mlcCleared = 4 };
Q_ENUM_NS(TModuleLogChangeType)

enum TModuleLogDisplayMode { mldmAuto = 0, mldmNever = 1, mldmShow = 2, mldmHide = 3 };
Q_ENUM_NS(TModuleLogDisplayMode)

enum TModuleLogIcon {
    mliNone = 0,
    mliCustom = 1,
    mliFormsObject = 2,
    mliReportsObject = 3,
    mliError = 4,
    mliInfo = 5,
    mliWarning = 6,
    mliSuccess = 7,
    mliProcessing = 8,
    mliMinus = 9,
    mliPlus = 10,
    mliChanged = 11,
    mliPosChanged = 12,
    mliBlock = 13,
    mliCancel = 14,
    mliBug = 15,
    mliCheck = 16,
    mliCog = 17,
    mliView = 18,
    mliWrench = 19,
    mliZoom = 20,
    mliShuffle = 21,
    mliFlag = 22,
    mliEdited = 23,
    mliDoc = 24,
    mliRefresh = 25,
    mliFileFMB = 26,
    mliFileRDF = 27,
    mliFilePLL = 28,
    mliFileMMB = 29,
    mliFileTXT = 30,
    mliFileHTML = 31,
    mliFileOLB = 32,
    mliFileXML = 33,
    mliFileUnknown = 34,
    mliDirectory = 35
};
Q_ENUM_NS(TModuleLogIcon)

} // namespace ModuleLogEnums

using ModuleLogEnums::TModuleLogChangeType;
using ModuleLogEnums::TModuleLogDisplayMode;
using ModuleLogEnums::TModuleLogIcon;
using ModuleLogEnums::TModuleLogTaskStatus;
using enum ModuleLogEnums::TModuleLogTaskStatus;
using enum ModuleLogEnums::TModuleLogChangeType;
using enum ModuleLogEnums::TModuleLogDisplayMode;
using enum ModuleLogEnums::TModuleLogIcon;

class TModuleLog;
class TModuleLogEntry;

// What an entry shows, copied at one moment.
struct TModuleLogEntryCopy
{
    QString text;
    QString note;
    std::array<QString, 5> data;
    std::array<QString, 5> dataNotes;
    QString statusText;
    QString statusNote;
    TModuleLogIcon icon = mliNone;
    int iconCustomIndex = 0;
    TModuleLogIcon statusIcon = mliNone;
    quint32 statusIconCustomIndex = 0;
};

// The log's counters and overall progress at one moment.
struct TModuleLogCounts
{
    int success = 0;
    int errors = 0;
    int warnings = 0;
    int infos = 0;
    int tasks = 0;
    int progress = 0;
};

// One change as a batched receiver learns of it, copied when it was made.
// The entry and its parent are identities only: by the time the receiver
// runs they may be gone.
struct TModuleLogChange
{
    const TModuleLogEntry *item = nullptr;
    // The log itself for a top-level entry.
    const TModuleLogEntry *parent = nullptr;
    TModuleLogChangeType type = mlcChanged;
    // What the entry showed after the change; empty for mlcRemoved and
    // changes without an entry.
    TModuleLogEntryCopy entry;
    TModuleLogCounts counts;
};

// A receiver of the log's changes in batches on the main thread.
struct TModuleLogBatchReceiver
{
    // Runs for every change on the thread that made it, so that what the
    // receiver cannot show raises in the changing call; the change is stored
    // and queued all the same. It may read only the change.
    std::function<void(const TModuleLogChange &change)> check;
    // Runs on the main thread with the changes queued since the last batch,
    // in the order they were made. It must not take the log's lock.
    std::function<void(const std::vector<TModuleLogChange> &changes)> apply;
};

// One entry of the tree. It owns its children; a script object standing for
// it does not, and its liveness token tells that object when it is gone.
class TModuleLogEntry : public script::HostObject
{
public:
    TModuleLogEntry(TModuleLog *owner, const QString &id, TModuleLogEntry *parent);
    ~TModuleLogEntry() override;

    QString hostClassName() const override { return QStringLiteral("TModuleLogEntry"); }
    // Task entries count in the log's counters and its progress.
    virtual bool isTask() const { return false; }

    virtual void SetProgress(int value);
    virtual int GetProgress() const;

    void AddChild(std::unique_ptr<TModuleLogEntry> item);
    // Takes the item out of the children without destroying it; empty when
    // it is not a child.
    std::unique_ptr<TModuleLogEntry> TakeChild(TModuleLogEntry *item);
    // Every descendant, depth first, each after its own descendants.
    void GetAllChildren(std::vector<TModuleLogEntry *> &itmlist) const;
    const std::vector<std::unique_ptr<TModuleLogEntry>> &Items() const { return m_items; }

    // Stores progress, status text and note without notification, then sets Status.
    void SetTaskProgress(TModuleLogTaskStatus status, const QString &statustext, const QString &statusnote, int progress);

    const QString &ID() const { return m_id; }
    TModuleLogEntry *Parent() const { return m_parent; }
    TModuleLog *Owner() const { return m_owner; }

    QString Text() const;
    void SetText(const QString &value);
    void SetTextHTML(const QString &value);
    QString Note() const;
    void SetNote(const QString &value);
    // Data columns 1..5.
    QString Data(int n) const;
    void SetData(int n, const QString &value);
    void SetDataHTML(int n, const QString &value);
    QString DataNote(int n) const;
    void SetDataNote(int n, const QString &value);
    TModuleLogIcon Icon() const;
    void SetIcon(TModuleLogIcon value);
    TModuleLogIcon StatusIcon() const;
    void SetStatusIcon(TModuleLogIcon value);
    int IconCustomIndex() const;
    void SetIconCustomIndex(int value);
    quint32 StatusIconCustomIndex() const;
    void SetStatusIconCustomIndex(quint32 value);
    QString StatusText() const;
    void SetStatusText(const QString &value);
    QString StatusNote() const;
    void SetStatusNote(const QString &value);
    TModuleLogTaskStatus Status() const;
    // Raises "invalid/unknown task status" for a value above 5.
    void SetStatus(int value);
    int ReportedProgress() const;
    int StoredProgress() const;

private:
    friend class TModuleLog;

    // Stores under the log's lock, then announces mlcChanged.
    void changeField(const std::function<void()> &store);
    // Under the log's lock.
    TModuleLogEntryCopy copyShown() const;

    TModuleLog *m_owner;
    TModuleLogEntry *m_parent;
    QString m_id;
    QString m_text;
    QString m_note;
    int m_progress = 0;
    int m_reportedProgress = 0;
    TModuleLogIcon m_statusIcon = mliNone;
    TModuleLogIcon m_icon = mliNone;
    int m_status = mltsInit;
    QString m_statusNote;
    QString m_statusText;
    QString m_data[5];
    QString m_dataNote[5];
    int m_iconCustomIndex = 0;
    quint32 m_statusIconCustomIndex = 0;
    std::vector<std::unique_ptr<TModuleLogEntry>> m_items;
};

class TModuleLogInfo : public TModuleLogEntry
{
public:
    using TModuleLogEntry::TModuleLogEntry;
    QString hostClassName() const override { return QStringLiteral("TModuleLogInfo"); }
};

class TModuleLogTaskItem : public TModuleLogEntry
{
public:
    using TModuleLogEntry::TModuleLogEntry;
    QString hostClassName() const override { return QStringLiteral("TModuleLogTaskItem"); }
    bool isTask() const override { return true; }
};

using TNotifyModuleLogItemChanged =
    std::function<void(TModuleLog *sender, TModuleLogEntry *item, TModuleLogChangeType changetype)>;
using TNotifyModuleLogColumnAdded = std::function<void(TModuleLog *sender, int dataid, const QString &title, int width)>;
using TNotifyModuleLogIconAdded = std::function<void(TModuleLog *sender, const QString &filename, int &iconindex)>;

// The log is also the invisible root entry: top-level entries are its children.
class TModuleLog : public TModuleLogInfo
{
public:
    TModuleLog();
    ~TModuleLog() override;

    QString hostClassName() const override { return QStringLiteral("TModuleLog"); }
    int GetProgress() const override;

    // Raise "Parent with the given ID was not found" or "Duplicates not allowed".
    TModuleLogEntry *AddTaskItem(const QString &id, const QString &parentid, const QString &text, const QString &note,
                                 TModuleLogIcon icon);
    TModuleLogEntry *AddInfoItem(const QString &id, const QString &parentid, const QString &text, const QString &note,
                                 TModuleLogIcon icon);
    // A null parent means the root.
    TModuleLogEntry *AddTaskItem(const QString &id, TModuleLogEntry *parnt, const QString &text, const QString &note,
                                 TModuleLogIcon icon);
    TModuleLogEntry *AddInfoItem(const QString &id, TModuleLogEntry *parnt, const QString &text, const QString &note,
                                 TModuleLogIcon icon);

    TModuleLogEntry *GetItemByID(const QString &id);
    bool RemoveItem(TModuleLogEntry *item);
    bool RemoveItem(const QString &id);
    void Clear();
    void ShowColumn(int dataid, const QString &title, int width);
    // The receiver's picture index, -1 when there is none.
    int LoadCustomIcon(const QString &filename);
    // Text, HTML (".htm", ".html") or XML (".xml") by the file's extension; an
    // empty template selects the shipped default of the form.
    void Save(const QString &filename, const QString &templateName);

    bool FirstEntry() const;
    void SetFirstEntry(bool value);
    int Count() const;
    int LogWarnings() const;
    int LogErrors() const;
    int LogInfos() const;
    int LogSuccess() const;
    int TaskItemCount() const;
    int Progress() const { return GetProgress(); }
    TModuleLogDisplayMode DisplayMode() const;
    void SetDisplayMode(TModuleLogDisplayMode mode);

    // One receiver each; set and cleared on the main thread while no run holds the lock.
    void SetOnItemChanged(TNotifyModuleLogItemChanged handler);
    // The receiver of the item changes in batches, beside OnItemChanged. A
    // change made on the main thread reaches it at once; one made on another
    // thread waits in a queue that the main thread takes whole: at a pull
    // posted, to run shortly after, when the queue gets its first change,
    // before every hand-off of the log, and at DeliverChanges. Setting
    // another receiver first delivers what the previous one was due; an
    // empty one drops the queue.
    void SetOnItemsChanged(TModuleLogBatchReceiver receiver);
    // Main thread: gives the queued changes to the batch receiver now.
    void DeliverChanges();
    // At most this many changes wait; a thread that fills the queue waits
    // until the main thread has taken it, so a log that changes faster than
    // the main thread can follow holds a bounded number of copies (a few
    // megabytes). The bound is far above what a pull's delay gathers from a
    // fast script, whose thread must not wait for the main thread's pace.
    static constexpr int MaxPendingChanges = 65536;
    void SetOnColumnAdded(TNotifyModuleLogColumnAdded handler);
    void SetOnIconAdded(TNotifyModuleLogIconAdded handler);

    // The log's re-entrant lock. On the main thread it is taken in a wait
    // that keeps delivering queued calls, since a runner may hold it while it
    // waits for the main thread.
    void Lock() const;
    void Unlock() const;

    void DoItemChanged(TModuleLogEntry *item, TModuleLogChangeType changetype);
    void DoColumnAdded(int dataid, const QString &title, int width);

private:
    friend class TModuleLogEntry;

    template <class T>
    TModuleLogEntry *addItem(const QString &id, TModuleLogEntry *parnt, const QString &text, const QString &note,
                             TModuleLogIcon icon);
    TModuleLogEntry *parentByID(const QString &parentid);
    void statusChanged(const TModuleLogEntry &item, int oldStatus, int newStatus);
    // Runs a receiver on the main thread under the lock; the receiver may
    // take the lock the waiting holder keeps.
    void handOff(const std::function<void()> &call);
    void addReportedProgress(int delta);
    // Copies the change for the batch receiver, runs the receiver's check and
    // queues the change, or on the main thread gives it to the receiver at
    // once; then raises what the check raised.
    void queueChange(TModuleLogEntry *item, TModuleLogChangeType changetype);
    // The caller holds the lock.
    TModuleLogCounts countsLocked() const;
    int progressLocked() const;
    void postPull();

    // The queue of the batch receiver, shared with the pulls posted to the
    // main thread, which find it gone when the log is.
    struct PendingChanges;
    std::shared_ptr<PendingChanges> m_pending;
    // Whether a batch receiver is set, read without the lock.
    std::atomic<bool> m_hasBatchReceiver{false};

    TNotifyModuleLogItemChanged m_onItemChanged;
    TNotifyModuleLogColumnAdded m_onColumnAdded;
    // The lock: its holder and depth, and the hand-offs the holder waits on.
    mutable std::mutex m_stateMutex;
    mutable std::condition_variable m_stateChanged;
    mutable std::thread::id m_owner;
    mutable int m_depth = 0;
    int m_pendingHandOffs = 0;
    // Main thread only: receivers running, and the takes of the lock they
    // borrowed from the waiting holder.
    int m_inReceiver = 0;
    mutable int m_borrowed = 0;
    QHash<QString, TModuleLogEntry *> m_itemsByID;
    bool m_firstEntry = false;
    TNotifyModuleLogIconAdded m_onIconAdded;
    int m_taskItemCount = 0;
    int m_overallProgress = 0;
    int m_infos = 0;
    int m_errors = 0;
    int m_success = 0;
    int m_warnings = 0;
    TModuleLogDisplayMode m_displayMode = mldmAuto;
};

// Holds the log's lock for a scope.
class TModuleLogLocker
{
public:
    explicit TModuleLogLocker(const TModuleLog &log) : m_log(log) { m_log.Lock(); }
    ~TModuleLogLocker() { m_log.Unlock(); }
    TModuleLogLocker(const TModuleLogLocker &) = delete;
    TModuleLogLocker &operator=(const TModuleLogLocker &) = delete;

private:
    const TModuleLog &m_log;
};

// The plain text of a stored HTML fragment: tags dropped, entities decoded.
QString ModuleLogPlainText(const QString &html);
