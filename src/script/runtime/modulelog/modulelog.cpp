/*
 * Keeps a tree of log entries that a worker thread can change while receivers on the main thread
 * follow along. The log is the root entry and owner of the tree; beside it, a dictionary finds
 * entries by ID, and running totals give task counts and overall progress. Setters store under the
 * log's recursive lock and then report the change, either by a hand-off that runs a receiver on
 * the main thread or through a queue delivered in batches. While a receiver runs in a hand-off,
 * the main thread borrows the lock from the waiting holder, so it can read entries without
 * deadlock. Every hand-off empties the queue first, which keeps the order of events.
 */
#include "script/runtime/modulelog/modulelog.h"

#include "core/system/mainthread.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

namespace modulelog {

// Milliseconds between the first queued change and the main thread taking
// the queue.
constexpr int PullDelay = 25;

// The main thread of a running application, which must keep delivering the
// hand-offs of threads that hold the lock.
bool deliversHandOffs()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Where RunInMainThread runs a call directly: the main thread, or any thread
// when there is no application.
bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// The counter a task status moves; nullptr for the statuses without one.
int *counterOf(int status, int &errors, int &success, int &warnings, int &infos)
{
    switch (status) {
    case mltsError:
        return &errors;
    case mltsCompleted:
        return &success;
    case mltsCompletedWarning:
        return &warnings;
    case mltsCompletedInfo:
        return &infos;
    default:
        return nullptr;
    }
}

} // namespace modulelog

// The order of the steps matters: line breaks are turned into CR LF before the other tags go, and
// entities are decoded last. So "a<br/>b &lt;x&gt;" ends as two lines, "a" and "b <x>"; decoding
// first would make <x> look like a tag and lose it.
QString ModuleLogPlainText(const QString &html)
{
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(breaks, QStringLiteral("\r\n"));
    text.remove(tags);
    return StringCollection->HTMLDecode(text);
}

// --- Entry ---------------------------------------------------------------------

TModuleLogEntry::TModuleLogEntry(TModuleLog *owner, const QString &id, TModuleLogEntry *parent)
    : m_owner(owner), m_parent(parent), m_id(id)
{
    // An empty ID is replaced by the root's ID, a backslash and a new GUID. The root is its own
    // owner and has no ID to prefix yet, so its own generated ID starts with the backslash.
    if (m_id.isEmpty())
        m_id = (owner && owner != this ? owner->ID() : QString()) + QLatin1Char('\\') + modulelog::newGuid();
}

TModuleLogEntry::~TModuleLogEntry()
{
    // Children go last to first, each with its own subtree.
    while (!m_items.empty())
        m_items.pop_back();
}

// The setters' common path. The store runs under the lock, but the change is reported after this
// scope gives it up; a caller that already holds the lock keeps it throughout, as the lock is
// recursive.
void TModuleLogEntry::changeField(const std::function<void()> &store)
{
    {
        TModuleLogLocker lock(*m_owner);
        store();
    }
    m_owner->DoItemChanged(this, mlcChanged);
}

// Takes no lock itself: the caller must hold it, as queueChange does, or the copied fields could
// come from different moments.
TModuleLogEntryCopy TModuleLogEntry::copyShown() const
{
    TModuleLogEntryCopy copy;
    copy.text = m_text;
    copy.note = m_note;
    for (size_t i = 0; i < 5; ++i) {
        copy.data[i] = m_data[i];
        copy.dataNotes[i] = m_dataNote[i];
    }
    copy.statusText = m_statusText;
    copy.statusNote = m_statusNote;
    copy.icon = m_icon;
    copy.iconCustomIndex = m_iconCustomIndex;
    copy.statusIcon = m_statusIcon;
    copy.statusIconCustomIndex = m_statusIconCustomIndex;
    return copy;
}

// The progress shown follows from the status, not from the stored number alone: a stored 40 reads
// as 0 in mltsInit, 40 in mltsProcessing and 100 in each finished status. Only mltsProcessing uses
// the stored number, held to 0 to 100.
int TModuleLogEntry::GetProgress() const
{
    TModuleLogLocker lock(*m_owner);
    switch (m_status) {
    case mltsInit:
        return 0;
    case mltsProcessing:
        return std::clamp(m_progress, 0, 100);
    case mltsError:
    case mltsCompleted:
    case mltsCompletedWarning:
    case mltsCompletedInfo:
        return 100;
    default:
        throw SystemException(QStringLiteral("Unhandled progress status!"));
    }
}

// Stores the value unclamped and moves the log's sum by the difference in shown progress. For a
// processing task that last reported 30, a value of 150 shows as 100 and adds 70 to the sum. In
// mltsInit the shown progress stays 0, yet the value is kept for a later status.
void TModuleLogEntry::SetProgress(int value)
{
    {
        TModuleLogLocker lock(*m_owner);
        m_progress = value;
        const int progress = GetProgress();
        // Only task entries are counted, so only they may add to the sum
        // that is divided by the task count.
        if (isTask())
            m_owner->addReportedProgress(progress - m_reportedProgress);
        // Must equal what this entry has put into the sum: the next difference starts from it, and
        // RemoveItem subtracts it.
        m_reportedProgress = progress;
    }
    m_owner->DoItemChanged(this, mlcProgressChanged);
}

// Takes ownership but neither locks nor reports; addItem calls it with the lock held.
void TModuleLogEntry::AddChild(std::unique_ptr<TModuleLogEntry> item)
{
    m_items.push_back(std::move(item));
}

// Looks among the direct children only and passes ownership to the caller; an entry that is not
// one of them gives an empty pointer. The pointer is moved out before the erase, which would
// otherwise destroy the entry.
std::unique_ptr<TModuleLogEntry> TModuleLogEntry::TakeChild(TModuleLogEntry *item)
{
    TModuleLogLocker lock(*m_owner);
    const auto it = std::find_if(m_items.begin(), m_items.end(), [item](const auto &child) { return child.get() == item; });
    if (it == m_items.end())
        return {};
    std::unique_ptr<TModuleLogEntry> taken = std::move(*it);
    m_items.erase(it);
    return taken;
}

// Appends the whole subtree without this entry itself, each descendant after its own children. The
// list is not cleared first, and the caller must hold the lock.
void TModuleLogEntry::GetAllChildren(std::vector<TModuleLogEntry *> &itmlist) const
{
    for (const std::unique_ptr<TModuleLogEntry> &child : m_items) {
        child->GetAllChildren(itmlist);
        itmlist.push_back(child.get());
    }
}

// The texts and the number are stored silently and the status goes last, so receivers get one
// report, sent by SetProgress at the end of SetStatus, with all the new values in place.
void TModuleLogEntry::SetTaskProgress(TModuleLogTaskStatus status, const QString &statustext, const QString &statusnote,
                                      int progress)
{
    {
        TModuleLogLocker lock(*m_owner);
        m_progress = progress;
        m_statusText = statustext;
        m_statusNote = statusnote;
    }
    SetStatus(status);
}

QString TModuleLogEntry::Text() const
{
    TModuleLogLocker lock(*m_owner);
    return m_text;
}

// The field holds HTML, so plain text is encoded on the way in, and Text gives back the encoded
// form. SetTextHTML stores its argument as it is.
void TModuleLogEntry::SetText(const QString &value)
{
    SetTextHTML(StringCollection->HTMLEncode(value));
}

void TModuleLogEntry::SetTextHTML(const QString &value)
{
    changeField([&] { m_text = value; });
}

QString TModuleLogEntry::Note() const
{
    TModuleLogLocker lock(*m_owner);
    return m_note;
}

void TModuleLogEntry::SetNote(const QString &value)
{
    changeField([&] { m_note = value; });
}

// Data fields are numbered from 1 to 5 and a number outside is moved to the nearest end: 0 reads
// the first field, 9 the fifth. The setters and the notes do the same.
QString TModuleLogEntry::Data(int n) const
{
    TModuleLogLocker lock(*m_owner);
    return m_data[std::clamp(n, 1, 5) - 1];
}

void TModuleLogEntry::SetData(int n, const QString &value)
{
    SetDataHTML(n, StringCollection->HTMLEncode(value));
}

void TModuleLogEntry::SetDataHTML(int n, const QString &value)
{
    changeField([&] { m_data[std::clamp(n, 1, 5) - 1] = value; });
}

QString TModuleLogEntry::DataNote(int n) const
{
    TModuleLogLocker lock(*m_owner);
    return m_dataNote[std::clamp(n, 1, 5) - 1];
}

void TModuleLogEntry::SetDataNote(int n, const QString &value)
{
    changeField([&] { m_dataNote[std::clamp(n, 1, 5) - 1] = value; });
}

TModuleLogIcon TModuleLogEntry::Icon() const
{
    TModuleLogLocker lock(*m_owner);
    return m_icon;
}

void TModuleLogEntry::SetIcon(TModuleLogIcon value)
{
    changeField([&] { m_icon = value; });
}

TModuleLogIcon TModuleLogEntry::StatusIcon() const
{
    TModuleLogLocker lock(*m_owner);
    return m_statusIcon;
}

void TModuleLogEntry::SetStatusIcon(TModuleLogIcon value)
{
    changeField([&] { m_statusIcon = value; });
}

int TModuleLogEntry::IconCustomIndex() const
{
    TModuleLogLocker lock(*m_owner);
    return m_iconCustomIndex;
}

void TModuleLogEntry::SetIconCustomIndex(int value)
{
    changeField([&] { m_iconCustomIndex = value; });
}

quint32 TModuleLogEntry::StatusIconCustomIndex() const
{
    TModuleLogLocker lock(*m_owner);
    return m_statusIconCustomIndex;
}

void TModuleLogEntry::SetStatusIconCustomIndex(quint32 value)
{
    changeField([&] { m_statusIconCustomIndex = value; });
}

QString TModuleLogEntry::StatusText() const
{
    TModuleLogLocker lock(*m_owner);
    return m_statusText;
}

void TModuleLogEntry::SetStatusText(const QString &value)
{
    changeField([&] { m_statusText = value; });
}

QString TModuleLogEntry::StatusNote() const
{
    TModuleLogLocker lock(*m_owner);
    return m_statusNote;
}

void TModuleLogEntry::SetStatusNote(const QString &value)
{
    changeField([&] { m_statusNote = value; });
}

TModuleLogTaskStatus TModuleLogEntry::Status() const
{
    TModuleLogLocker lock(*m_owner);
    return TModuleLogTaskStatus(m_status);
}

// Moves the status counters, picks the matching status icon and lets SetProgress work out the
// progress again and report the change. mltsInit leaves the icon as it was. A value outside the
// range throws before anything is stored.
void TModuleLogEntry::SetStatus(int value)
{
    int progress = 0;
    {
        TModuleLogLocker lock(*m_owner);
        if (value < 0 || value > mltsCompletedInfo)
            throw SystemException(QStringLiteral("invalid/unknown task status"));
        // Must come before m_status is overwritten, as the counters need both the old and the new
        // status. Entries that are not tasks are left out of the counters.
        if (isTask())
            m_owner->statusChanged(*this, m_status, value);
        m_status = value;
        switch (value) {
        case mltsProcessing:
            m_statusIcon = mliProcessing;
            break;
        case mltsError:
            m_statusIcon = mliError;
            break;
        case mltsCompleted:
            m_statusIcon = mliSuccess;
            break;
        case mltsCompletedWarning:
            m_statusIcon = mliWarning;
            break;
        case mltsCompletedInfo:
            m_statusIcon = mliInfo;
            break;
        default:
            break;
        }
        progress = m_progress;
    }
    // The stored number is passed back unchanged, but the new status can alter what it shows: a
    // task at 40 that goes from processing to completed now shows 100, which adds 60 to the sum.
    SetProgress(progress);
}

// The shown progress as last added up by SetProgress, whereas StoredProgress gives the raw number,
// which may lie outside 0 to 100.
int TModuleLogEntry::ReportedProgress() const
{
    TModuleLogLocker lock(*m_owner);
    return m_reportedProgress;
}

int TModuleLogEntry::StoredProgress() const
{
    TModuleLogLocker lock(*m_owner);
    return m_progress;
}

// --- Log -----------------------------------------------------------------------

struct TModuleLog::PendingChanges
{
    // Guards the queue, the pull flag and the main thread's reading of the receiver. It may be
    // taken while the log's lock is held; no receiver is called under it, so a receiver may cause
    // further changes to be queued.
    std::mutex mutex;
    std::vector<TModuleLogChange> changes;
    // Main thread only: the batch a receiver takes. It and the queue trade
    // places at each delivery, so both keep their capacity and a long run
    // does not keep reallocating them.
    std::vector<TModuleLogChange> batch;
    // A pull is on its way to the main thread: the queue needs no other.
    bool pullPosted = false;
    // Main thread only: a receiver is taking a batch.
    bool delivering = false;
    // Written under the log's lock and this mutex: the changing thread reads
    // it under the lock, the main thread's pulls under the mutex.
    TModuleLogBatchReceiver receiver;

    // Main thread: gives the queue to the receiver.
    void deliver()
    {
        // A receiver can set off another delivery while it is still reading the batch. That inner
        // call leaves the queue alone, as swapping would change the batch under the receiver.
        if (delivering)
            return;
        std::function<void(const std::vector<TModuleLogChange> &)> apply;
        {
            std::lock_guard guard(mutex);
            if (changes.empty())
                return;
            // The batch is empty here, since each delivery clears it on both ways out; so the swap
            // leaves an empty queue and no change is delivered twice.
            batch.swap(changes);
            // A copy, so that the function being run stays alive even if the receiver is replaced
            // during the call.
            apply = receiver.apply;
        }
        delivering = true;
        try {
            if (apply)
                apply(batch);
        } catch (...) {
            batch.clear();
            delivering = false;
            throw;
        }
        batch.clear();
        delivering = false;
    }

    // The posted pull, in the main thread's event loop.
    void pull()
    {
        {
            std::lock_guard guard(mutex);
            // Cleared before the queue is taken: a change that arrives from now on posts its own
            // pull. Cleared afterwards, the flag could hold back the pull for a change that just
            // missed this batch.
            pullPosted = false;
        }
        // Nothing may cross the event loop; the receiver's errors reached
        // the changing calls through its check.
        try {
            deliver();
        } catch (...) {
        }
    }
};

// The root names itself as owner and has no parent. The queue is shared so that a posted pull,
// which holds a weak pointer, can find out that the log is gone.
TModuleLog::TModuleLog() : TModuleLogInfo(this, QString(), nullptr), m_pending(std::make_shared<PendingChanges>()) {}

TModuleLog::~TModuleLog()
{
    // The entries go before the lock and the dictionary they use.
    while (!m_items.empty())
        m_items.pop_back();
}

// A recursive lock made of a depth and a thread ID; in this class m_owner is that thread, not the
// owning log the entries mean by the name. The thread that holds it passes at once, others wait
// for depth 0.
void TModuleLog::Lock() const
{
    const std::thread::id me = std::this_thread::get_id();
    const bool mainThread = modulelog::deliversHandOffs();
    // A receiver runs while the lock's holder waits for it: the log is the
    // receiver's until it returns, so that it can read the entries.
    if (mainThread && m_inReceiver > 0) {
        // Counted apart from m_depth, so that the matching Unlock gives back the loan and leaves
        // the real holder's depth untouched.
        ++m_borrowed;
        return;
    }
    std::unique_lock state(m_stateMutex);
    const auto available = [&] { return m_depth == 0 || m_owner == me; };
    if (!mainThread) {
        m_stateChanged.wait(state, available);
    } else {
        // The holder may wait for a step of this thread: deliver it.
        while (!available()) {
            if (m_pendingHandOffs > 0) {
                // The state mutex is released while events run, because the handed-off call and
                // the thread waiting for it take it too. Sleeping here instead would leave both
                // threads waiting for each other.
                state.unlock();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                state.lock();
            } else {
                m_stateChanged.wait(state);
            }
        }
    }
    m_owner = me;
    ++m_depth;
}

void TModuleLog::Unlock() const
{
    // Loans are returned first: they are taken inside a receiver, so they are nested within any
    // real lock the main thread holds.
    if (m_borrowed > 0 && modulelog::deliversHandOffs()) {
        --m_borrowed;
        return;
    }
    std::lock_guard state(m_stateMutex);
    // Only the outermost Unlock frees the log: going from depth 2 to 1 changes no owner and wakes
    // nobody.
    if (--m_depth == 0) {
        m_owner = std::thread::id();
        m_stateChanged.notify_all();
    }
}

// Runs a call on the main thread with the log locked by the calling thread for the whole time. The
// pending count tells a main thread stuck in Lock to process events, and m_inReceiver lets it
// borrow the lock during the call. It is a counter because a receiver may change the log and so
// cause a nested hand-off.
void TModuleLog::handOff(const std::function<void()> &call)
{
    TModuleLogLocker lock(*this);
    {
        std::lock_guard state(m_stateMutex);
        ++m_pendingHandOffs;
        // Wakes a main thread that already sleeps in Lock, so that it sees the new count and
        // starts to process events.
        m_stateChanged.notify_all();
    }
    const auto done = [this] {
        std::lock_guard state(m_stateMutex);
        --m_pendingHandOffs;
    };
    try {
        RunInMainThread([&] {
            ++m_inReceiver;
            try {
                // The batch receiver learns of the changes made before this
                // call before the call's receiver runs.
                m_pending->deliver();
                call();
            } catch (...) {
                --m_inReceiver;
                throw;
            }
            --m_inReceiver;
        });
    } catch (...) {
        // The count must fall on this way out too, or a waiting main thread would keep polling for
        // a step that has already ended.
        done();
        throw;
    }
    done();
}

int TModuleLog::GetProgress() const
{
    TModuleLogLocker lock(*this);
    return progressLocked();
}

// The caller holds the lock. With 4 tasks, a sum of 350 gives 87 and remainder 2, an exact half,
// and 87 is odd, so the result is 88; a sum of 250 gives 62 and a half and stays at 62. Without
// tasks it is 0.
int TModuleLog::progressLocked() const
{
    if (m_taskItemCount < 1)
        return 0;
    // The nearest whole number, a half going to the even neighbour.
    const int quotient = m_overallProgress / m_taskItemCount;
    const int twiceRemainder = 2 * (m_overallProgress % m_taskItemCount);
    if (twiceRemainder > m_taskItemCount || (twiceRemainder == m_taskItemCount && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

void TModuleLog::addReportedProgress(int delta)
{
    m_overallProgress += delta;
}

// Going from mltsError to mltsCompleted takes one from the errors and adds one to the successes.
// Setting the same status again counts nothing, and a status without a counter moves only the
// other side.
void TModuleLog::statusChanged(const TModuleLogEntry &, int oldStatus, int newStatus)
{
    if (oldStatus == newStatus)
        return;
    if (int *old = modulelog::counterOf(oldStatus, m_errors, m_success, m_warnings, m_infos))
        --*old;
    if (int *now = modulelog::counterOf(newStatus, m_errors, m_success, m_warnings, m_infos))
        ++*now;
}

// An empty ID stands for the root; an unknown one throws, so the result is never null.
TModuleLogEntry *TModuleLog::parentByID(const QString &parentid)
{
    if (parentid.isEmpty())
        return this;
    TModuleLogEntry *parent = GetItemByID(parentid);
    if (!parent)
        throw SystemException(QStringLiteral("Parent with the given ID was not found"));
    return parent;
}

template <class T>
TModuleLogEntry *TModuleLog::addItem(const QString &id, TModuleLogEntry *parnt, const QString &text,
                                     const QString &note, TModuleLogIcon icon)
{
    TModuleLogEntry *parent = parnt ? parnt : this;
    auto entry = std::make_unique<T>(this, id, parent);
    // Written directly, not through the setters, so that no change is reported for an entry before
    // its mlcAdded.
    entry->m_text = text;
    entry->m_note = note;
    entry->m_icon = icon;
    TModuleLogEntry *item = entry.get();
    {
        TModuleLogLocker lock(*this);
        // Checked on the finished entry because the constructor may have generated the ID. On a
        // duplicate the entry is still owned here and is destroyed as the exception leaves.
        if (m_itemsByID.contains(item->ID()))
            throw SystemException(QStringLiteral("Duplicates not allowed"));
        m_itemsByID.insert(item->ID(), item);
        if (item->isTask())
            ++m_taskItemCount;
        // Until it is in its parent's list the entry belongs to this scope; the
        // receivers find its parent through Parent.
        try {
            DoItemChanged(item, mlcAdded);
        } catch (...) {
            // The entry joins the tree even when a receiver throws: the dictionary and the task
            // count already include it, and dropping it would leave a dangling pointer in the
            // dictionary.
            parent->AddChild(std::move(entry));
            throw;
        }
        parent->AddChild(std::move(entry));
    }
    return item;
}

TModuleLogEntry *TModuleLog::AddTaskItem(const QString &id, const QString &parentid, const QString &text,
                                         const QString &note, TModuleLogIcon icon)
{
    return addItem<TModuleLogTaskItem>(id, parentByID(parentid), text, note, icon);
}

TModuleLogEntry *TModuleLog::AddInfoItem(const QString &id, const QString &parentid, const QString &text,
                                         const QString &note, TModuleLogIcon icon)
{
    return addItem<TModuleLogInfo>(id, parentByID(parentid), text, note, icon);
}

TModuleLogEntry *TModuleLog::AddTaskItem(const QString &id, TModuleLogEntry *parnt, const QString &text,
                                         const QString &note, TModuleLogIcon icon)
{
    return addItem<TModuleLogTaskItem>(id, parnt, text, note, icon);
}

TModuleLogEntry *TModuleLog::AddInfoItem(const QString &id, TModuleLogEntry *parnt, const QString &text,
                                         const QString &note, TModuleLogIcon icon)
{
    return addItem<TModuleLogInfo>(id, parnt, text, note, icon);
}

TModuleLogEntry *TModuleLog::GetItemByID(const QString &id)
{
    TModuleLogLocker lock(*this);
    return m_itemsByID.value(id, nullptr);
}

// Removes the entry with its whole subtree. All of them leave the dictionary and the totals before
// the entry is destroyed; a null item gives false.
bool TModuleLog::RemoveItem(TModuleLogEntry *item)
{
    if (!item)
        return false;
    TModuleLogLocker lock(*this);
    std::vector<TModuleLogEntry *> all;
    item->GetAllChildren(all);
    all.push_back(item);
    for (TModuleLogEntry *entry : all) {
        if (entry->isTask()) {
            --m_taskItemCount;
            m_overallProgress -= entry->m_reportedProgress;
        }
        m_itemsByID.remove(entry->ID());
    }
    TModuleLogEntry *parent = item->Parent() ? item->Parent() : this;
    std::unique_ptr<TModuleLogEntry> taken = parent->TakeChild(item);
    // The entry is out of the tree but still held by taken, so an item receiver can read it during
    // this call. It is destroyed right after.
    DoItemChanged(item, mlcRemoved);
    taken.reset();
    // With its tasks gone from the sum and the count, the overall progress may have moved; the
    // null item means the log as a whole.
    DoItemChanged(nullptr, mlcProgressChanged);
    return true;
}

bool TModuleLog::RemoveItem(const QString &id)
{
    // Held over both the search and the removal, so that no other thread can remove the entry in
    // between.
    TModuleLogLocker lock(*this);
    TModuleLogEntry *item = GetItemByID(id);
    return item ? RemoveItem(item) : false;
}

// Destroys the entries and resets dictionary and totals under one lock, then reports a single
// mlcCleared with no item instead of a removal for each entry. Receivers and display mode stay.
void TModuleLog::Clear()
{
    TModuleLogLocker lock(*this);
    m_firstEntry = true;
    while (!m_items.empty())
        m_items.pop_back();
    m_itemsByID.clear();
    m_errors = 0;
    m_warnings = 0;
    m_infos = 0;
    m_success = 0;
    m_taskItemCount = 0;
    m_overallProgress = 0;
    DoItemChanged(nullptr, mlcCleared);
}

void TModuleLog::ShowColumn(int dataid, const QString &title, int width)
{
    DoColumnAdded(dataid, title, width);
}

// Without an icon handler the result is -1, which is also the index the handler starts from.
int TModuleLog::LoadCustomIcon(const QString &filename)
{
    int index = -1;
    if (!m_onIconAdded)
        return index;
    handOff([&] { m_onIconAdded(this, filename, index); });
    return index;
}

bool TModuleLog::FirstEntry() const
{
    TModuleLogLocker lock(*this);
    return m_firstEntry;
}

void TModuleLog::SetFirstEntry(bool value)
{
    TModuleLogLocker lock(*this);
    m_firstEntry = value;
}

// Counts the top-level entries only, while TaskItemCount covers tasks at every depth.
int TModuleLog::Count() const
{
    TModuleLogLocker lock(*this);
    return int(m_items.size());
}

int TModuleLog::LogWarnings() const
{
    TModuleLogLocker lock(*this);
    return m_warnings;
}

int TModuleLog::LogErrors() const
{
    TModuleLogLocker lock(*this);
    return m_errors;
}

int TModuleLog::LogInfos() const
{
    TModuleLogLocker lock(*this);
    return m_infos;
}

int TModuleLog::LogSuccess() const
{
    TModuleLogLocker lock(*this);
    return m_success;
}

int TModuleLog::TaskItemCount() const
{
    TModuleLogLocker lock(*this);
    return m_taskItemCount;
}

TModuleLogDisplayMode TModuleLog::DisplayMode() const
{
    TModuleLogLocker lock(*this);
    return m_displayMode;
}

void TModuleLog::SetDisplayMode(TModuleLogDisplayMode mode)
{
    TModuleLogLocker lock(*this);
    // mldmHide is stored as mldmNever, so DisplayMode reads back a different value than was
    // passed.
    m_displayMode = mode == mldmHide ? mldmNever : mode;
}

void TModuleLog::SetOnItemChanged(TNotifyModuleLogItemChanged handler)
{
    TModuleLogLocker lock(*this);
    m_onItemChanged = std::move(handler);
}

void TModuleLog::SetOnColumnAdded(TNotifyModuleLogColumnAdded handler)
{
    TModuleLogLocker lock(*this);
    m_onColumnAdded = std::move(handler);
}

// On the main thread, changes still queued go to the old receiver first; whatever remains is
// dropped, so the new one sees only later changes. A receiver without an apply function turns
// batching off.
void TModuleLog::SetOnItemsChanged(TModuleLogBatchReceiver receiver)
{
    TModuleLogLocker lock(*this);
    // Comes before the queue's mutex is taken, as the delivery locks that same mutex, which is not
    // recursive.
    DeliverChanges();
    std::lock_guard guard(m_pending->mutex);
    m_pending->changes.clear();
    // Has to read apply before the move below empties the receiver.
    m_hasBatchReceiver.store(bool(receiver.apply));
    m_pending->receiver = std::move(receiver);
}

// Off the main thread this does nothing; the changes wait for a pull or the next hand-off.
void TModuleLog::DeliverChanges()
{
    if (modulelog::onMainThread())
        m_pending->deliver();
}

TModuleLogCounts TModuleLog::countsLocked() const
{
    return {m_success, m_errors, m_warnings, m_infos, m_taskItemCount, progressLocked()};
}

void TModuleLog::postPull()
{
    // The pull waits a moment on the main thread, so that a fast script's
    // changes arrive in large batches and the script thread posts a few
    // pulls a second rather than one for every change the main thread
    // manages to take at once.
    const std::weak_ptr<PendingChanges> pending = m_pending;
    // The timer is started from the main thread because it needs a running event loop, which the
    // changing thread may not have. An application exists here, since queueChange calls this only
    // off the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pending] {
            QTimer::singleShot(modulelog::PullDelay, QCoreApplication::instance(), [pending] {
                if (const std::shared_ptr<PendingChanges> alive = pending.lock())
                    alive->pull();
            });
        },
        Qt::QueuedConnection);
}

// Records a change for the batch receiver. The check runs at once on the changing thread; on the
// main thread the change is then applied directly, elsewhere it is queued.
void TModuleLog::queueChange(TModuleLogEntry *item, TModuleLogChangeType changetype)
{
    TModuleLogLocker lock(*this);
    // Stays as it is while the lock is held.
    const TModuleLogBatchReceiver &receiver = m_pending->receiver;
    if (!receiver.apply)
        return;
    TModuleLogChange change;
    change.item = item;
    change.parent = item ? item->Parent() : nullptr;
    change.type = changetype;
    // The shown fields are copied because the entry may have changed again, or be gone, by the
    // time the batch is read. A removal carries no copy, and its item pointer may then serve only
    // to identify the entry.
    if (item && changetype != mlcRemoved)
        change.entry = item->copyShown();
    // Taken now, so each change in a batch carries the totals as they were at that change.
    change.counts = countsLocked();
    // The check's error is raised once the change is queued: the change
    // stands, as the stored one does.
    std::exception_ptr refused;
    if (receiver.check) {
        try {
            receiver.check(change);
        } catch (...) {
            refused = std::current_exception();
        }
    }
    if (modulelog::onMainThread()) {
        // Earlier changes of other threads come first.
        m_pending->deliver();
        std::vector<TModuleLogChange> one;
        one.push_back(std::move(change));
        receiver.apply(one);
    } else {
        bool post = false;
        bool full = false;
        {
            std::lock_guard guard(m_pending->mutex);
            m_pending->changes.push_back(std::move(change));
            full = m_pending->changes.size() >= size_t(MaxPendingChanges);
            // Sets the flag and tells what it was: the first change finds false and posts a pull,
            // later ones find true and rely on it until pull clears the flag.
            post = !std::exchange(m_pending->pullPosted, true);
        }
        if (post)
            postPull();
        // A hand-off delivers the queue before its call.
        if (full)
            handOff([] {});
    }
    if (refused)
        std::rethrow_exception(refused);
}

void TModuleLog::SetOnIconAdded(TNotifyModuleLogIconAdded handler)
{
    TModuleLogLocker lock(*this);
    m_onIconAdded = std::move(handler);
}

// The item receiver runs first and the calling thread waits for it; its hand-off also delivers
// earlier queued changes. The atomic flag avoids locking when there is no batch receiver, and
// queueChange looks again under the lock.
void TModuleLog::DoItemChanged(TModuleLogEntry *item, TModuleLogChangeType changetype)
{
    if (m_onItemChanged)
        handOff([&] { m_onItemChanged(this, item, changetype); });
    if (m_hasBatchReceiver.load())
        queueChange(item, changetype);
}

// Nothing about the column is kept in the log: without a handler at this moment the call has no
// effect.
void TModuleLog::DoColumnAdded(int dataid, const QString &title, int width)
{
    if (!m_onColumnAdded)
        return;
    handOff([&] { m_onColumnAdded(this, dataid, title, width); });
}
