#include "core/tasks/tasklist.h"

#include "core/system/escapedexceptions.h"
#include "core/system/mainthread.h"
#include "core/system/runinterruption.h"
#include "core/tasks/joinedthread.h"
#include "core/tasks/tasklisttesthook.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

namespace tasklist_detail {

// The done weight as a whole-number percentage of the total, halves to the even
// neighbour; a total of 0 gives 0.
int percentOf(int done, int total)
{
    if (total == 0)
        return 0;
    const double ratio = double(qint64(done) * 100) / double(total);
    const double lower = std::floor(ratio);
    const double fraction = ratio - lower;
    double rounded = lower;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0))
        rounded = lower + 1;
    return int(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
}

// The exception object inside `error`, or null when it holds no std::exception.
const std::exception *exceptionIn(const std::exception_ptr &error)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return &e; // lives as long as `error` refers to it
    } catch (...) {
        return nullptr;
    }
}

// `error` itself when it holds a std::exception, else a TaskListError that stands in for it.
std::exception_ptr reportable(const std::exception_ptr &error)
{
    if (exceptionIn(error))
        return error;
    return std::make_exception_ptr(TaskListError(QStringLiteral("Unknown exception in task step")));
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// How many calls the main thread is running for threads that wait for them
// (touched on the main thread only).
int &mainThreadCallDepth()
{
    static int depth = 0;
    return depth;
}

// Whether the main thread is running a call for a waiting thread just now.
bool insideMainThreadCall()
{
    return onMainThread() && mainThreadCallDepth() > 0;
}

// Runs the call on the main thread; a caller elsewhere waits until it has run.
void runOnMainThread(const std::function<void()> &call)
{
    if (onMainThread()) {
        call();
        return;
    }
    RunInMainThread([&call] {
        ++mainThreadCallDepth();
        const auto leave = qScopeGuard([] { --mainThreadCallDepth(); });
        call();
    });
}

// The list whose asynchronous run this thread is the worker of, if any.
thread_local TTaskList *workerList = nullptr;

} // namespace tasklist_detail

// The worker thread of an asynchronous run.
class TTaskExecuter : public TJoinedThread
{
public:
    explicit TTaskExecuter(TTaskList *list) : m_list(list) { setObjectName(QStringLiteral("TaskListWorker")); }

protected:
    void work() override { Execute(); }

private:
    void Execute();
    TTaskList *m_list;
};

void TTaskExecuter::Execute()
{
    TTaskList &list = *m_list;
    TTaskItem *item = nullptr;
    std::exception_ptr error;
    bool stopped = false;
    tasklist_detail::workerList = &list;
    const auto leave = qScopeGuard([] { tasklist_detail::workerList = nullptr; });
    try {
        for (;;) {
            if (!list.GetCurrentItem(item))
                break;
            if (list.StopRequested()) {
                stopped = true;
                break;
            }
            if (list.Paused()) {
                list.WaitWhilePaused();
                continue;
            }
            list.BeginAsyncStep(item);
            item->Start();
            list.ItemDone(item);
            item = nullptr;
            tasklisttesthook::afterAsyncStep(&list);
        }
    } catch (const TaskStepStoppedException &) {
        stopped = true;
    } catch (...) {
        error = tasklist_detail::reportable(std::current_exception());
    }
    list.WorkerEnded(error, item, stopped);
}

// --- TTaskItem ---

TTaskItem::TTaskItem(TTaskList *Owner) : m_taskList(Owner) {}

void TTaskItem::SetWeight(int Value)
{
    const int old = m_weight.exchange(Value);
    if (m_taskList)
        m_taskList->AddTotalWeight(Value - old);
}

void TTaskItem::Start()
{
    DoStart();
    DoExecute();
    DoFinish();
}

void TTaskItem::DoExecute()
{
    if (!OnExecute)
        return;
    if (m_asyncable)
        OnExecute(this, m_data);
    else
        tasklist_detail::runOnMainThread([this] { OnExecute(this, m_data); });
}

void TTaskItem::DoStart()
{
    if (OnStart)
        tasklist_detail::runOnMainThread([this] { OnStart(this); });
}

void TTaskItem::DoFinish()
{
    if (OnFinish)
        tasklist_detail::runOnMainThread([this] { OnFinish(this); });
}

// --- TTaskList: queue and weights ---

TTaskList::TTaskList(QObject *Owner) : QObject(Owner) {}

TTaskList::~TTaskList()
{
    Stop();
    if (m_executer) {
        {
            std::lock_guard lock(m_stateMutex);
            m_terminateRequested = true;
        }
        m_stateChanged.notify_all();
        m_executer->join();
        m_executer.reset();
    }
    Clear();
    std::lock_guard lock(m_listenerMutex);
    for (const Registration &registration : std::as_const(m_listeners)) {
        disconnect(registration.destroyedConnection);
        if (registration.listener->m_tasklist == this)
            registration.listener->m_tasklist = nullptr;
    }
    m_listeners.clear();
}

void TTaskList::AddTask(TTaskDataNotifyEvent taskproc, const QString &Desc, int wght, std::any dataobj)
{
    auto item = std::make_unique<TTaskItem>(this);
    item->OnExecute = std::move(taskproc);
    item->SetWeight(wght);
    item->SetTaskDescription(Desc);
    item->SetData(std::move(dataobj));
    AddTask(std::move(item));
}

void TTaskList::AddTaskNoAsync(TTaskDataNotifyEvent taskproc, const QString &Desc, int wght, std::any dataobj)
{
    auto item = std::make_unique<TTaskItem>(this);
    item->OnExecute = std::move(taskproc);
    item->SetWeight(wght);
    item->SetTaskDescription(Desc);
    item->SetData(std::move(dataobj));
    item->SetAsyncable(false);
    AddTask(std::move(item));
}

void TTaskList::AddTask(std::unique_ptr<TTaskItem> tsk)
{
    if (!tsk)
        return;
    std::lock_guard lock(m_queueMutex);
    m_taskItems.push_back(std::move(tsk));
}

void TTaskList::Clear()
{
    std::deque<std::unique_ptr<TTaskItem>> doomed;
    {
        std::lock_guard lock(m_queueMutex);
        doomed.swap(m_taskItems);
    }
    m_weightsDone = 0;
    m_totalWeight = 0;
    std::lock_guard lock(m_stateMutex);
    m_exception = nullptr;
    m_exceptionItem = nullptr;
}

bool TTaskList::GetCurrentItem(TTaskItem *&ti)
{
    std::lock_guard lock(m_queueMutex);
    ti = m_taskItems.empty() ? nullptr : m_taskItems.front().get();
    return ti != nullptr;
}

void TTaskList::ItemDone(TTaskItem *item)
{
    std::unique_ptr<TTaskItem> done;
    {
        std::lock_guard lock(m_queueMutex);
        auto it = std::find_if(m_taskItems.begin(), m_taskItems.end(),
                               [item](const std::unique_ptr<TTaskItem> &queued) { return queued.get() == item; });
        if (it == m_taskItems.end())
            return;
        done = std::move(*it);
        m_taskItems.erase(it);
    }
    m_weightsDone += done->Weight();
}

// --- TTaskList: events ---

std::vector<TTaskListListener *> TTaskList::ListenerSnapshot() const
{
    std::lock_guard lock(m_listenerMutex);
    std::vector<TTaskListListener *> listeners;
    listeners.reserve(size_t(m_listeners.size()));
    for (const Registration &registration : m_listeners)
        listeners.push_back(registration.listener);
    return listeners;
}

void TTaskList::NotifyStart()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_startTime.start();
    }
    m_executionTime = 0;
    m_finished = false;
    m_running = true;
    try {
        if (OnStart)
            OnStart(this);
        for (TTaskListListener *listener : ListenerSnapshot())
            if (listener->OnStart)
                listener->OnStart(this);
    } catch (...) {
        // The run never began: leave the list ready for another one.
        m_running = false;
        throw;
    }
}

void TTaskList::NotifyUpdate(const QString &taskstep, int weightsDone)
{
    using tasklist_detail::percentOf;
    if (OnUpdate)
        OnUpdate(this, percentOf(weightsDone, m_totalWeight), taskstep);
    for (TTaskListListener *listener : ListenerSnapshot())
        if (listener->OnUpdate)
            listener->OnUpdate(this, percentOf(weightsDone, m_totalWeight), taskstep);
}

void TTaskList::NotifyFinish()
{
    qint64 elapsed = 0;
    {
        std::lock_guard lock(m_stateMutex);
        elapsed = m_startTime.elapsed();
        m_executionTime = int(std::min<qint64>(elapsed, INT_MAX));
        m_finished = true;
    }
    m_stateChanged.notify_all();
    if (OnFinish)
        OnFinish(this);
    for (TTaskListListener *listener : ListenerSnapshot())
        if (listener->OnFinish)
            listener->OnFinish(this);
    m_running = false;
    if (m_autofree)
        Release();
}

void TTaskList::NotifyError(TTaskItem *TaskItem, const std::exception *E)
{
    struct EndOfRun
    {
        TTaskList *list;
        ~EndOfRun()
        {
            list->m_running = false;
            if (list->m_autofree)
                list->Release();
        }
    } endOfRun{this};
    if (OnError)
        OnError(this, TaskItem, E);
    for (TTaskListListener *listener : ListenerSnapshot())
        if (listener->OnError)
            listener->OnError(this, TaskItem, E);
}

void TTaskList::NotifyStopped()
{
    // As after an error: the run is over once the handlers return, also when one raises.
    const auto endOfRun = qScopeGuard([this] {
        m_running = false;
        if (m_autofree)
            Release();
    });
    if (OnStopped)
        OnStopped(this);
    else if (OnError)
        OnError(this, nullptr, nullptr);
    for (TTaskListListener *listener : ListenerSnapshot()) {
        if (listener->OnStopped)
            listener->OnStopped(this);
        else if (listener->OnError)
            listener->OnError(this, nullptr, nullptr);
    }
}

// --- TTaskList: runs ---

void TTaskList::CheckNotRunning() const
{
    if (m_running || m_workerActive)
        throw TaskListError(QStringLiteral("The task list is already running"));
}

void TTaskList::Start()
{
    CheckNotRunning();
    m_paused = false;
    NotifyStart();
    TTaskItem *item = nullptr;
    try {
        while (GetCurrentItem(item)) {
            // A run asked to stop (Ctrl+C, SIGTERM) ends between two steps;
            // the unrun steps stay queued.
            ThrowIfRunInterrupted();
            NotifyUpdate(item->TaskDescription(), m_weightsDone);
            item->Start();
            ItemDone(item);
            item = nullptr; // freed: a later failure names no step
        }
        // A stop asked for during the last step counts as one between steps.
        ThrowIfRunInterrupted();
        NotifyFinish();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const std::exception_ptr reported = tasklist_detail::reportable(error);
        NotifyError(item, tasklist_detail::exceptionIn(reported));
        std::rethrow_exception(error);
    }
}

void TTaskList::StartAsync()
{
    CheckNotRunning();
    if (m_executer) { // the previous run's worker has ended; its release is still queued
        m_executer->join();
        m_executer.reset();
    }
    m_paused = false;
    {
        std::lock_guard lock(m_stateMutex);
        m_stopped = false;
        m_exception = nullptr;
        m_exceptionItem = nullptr;
        m_terminateRequested = false;
    }
    NotifyStart();
    m_workerActive = true;
    m_executer = std::make_unique<TTaskExecuter>(this);
    m_workerThread = m_executer.get();
    connect(m_executer.get(), &QThread::finished, this, &TTaskList::ExecuterTerminated, Qt::QueuedConnection);
    m_executer->start();
}

void TTaskList::BeginAsyncStep(TTaskItem *item)
{
    {
        std::lock_guard lock(m_stateMutex);
        m_currentStep = item->TaskDescription();
        m_currentStepDone = m_weightsDone;
    }
    // The worker does not wait for its progress: the update reads the latest
    // step when the main thread gets to it.
    QMetaObject::invokeMethod(this, "DeliverQueuedUpdate", Qt::QueuedConnection);
}

void TTaskList::DeliverQueuedUpdate()
{
    if (!m_workerActive)
        return;
    QString step;
    int done = 0;
    {
        std::lock_guard lock(m_stateMutex);
        step = m_currentStep;
        done = m_currentStepDone;
    }
    try {
        NotifyUpdate(step, done);
    } catch (...) {
        // A failing progress handler ends the run with its error, as it does in a
        // synchronous run.
        {
            std::lock_guard lock(m_stateMutex);
            if (!m_exception)
                m_exception = tasklist_detail::reportable(std::current_exception());
            m_terminateRequested = true;
        }
        m_stateChanged.notify_all();
    }
}

void TTaskList::WorkerEnded(std::exception_ptr error, TTaskItem *item, bool stopped)
{
    std::lock_guard lock(m_stateMutex);
    if (error && !m_exception) {
        m_exception = std::move(error);
        m_exceptionItem = item;
    }
    m_stopped = stopped;
}

void TTaskList::WaitWhilePaused()
{
    std::unique_lock lock(m_stateMutex);
    m_stateChanged.wait_for(lock, std::chrono::milliseconds(50),
                                   [this] { return !m_paused || m_terminateRequested; });
}

void TTaskList::ExecuterTerminated()
{
    std::exception_ptr error;
    TTaskItem *item = nullptr;
    bool stopped = false;
    {
        std::lock_guard lock(m_stateMutex);
        error = m_exception;
        item = m_exceptionItem;
        stopped = m_stopped;
    }
    m_endingRun = true;
    try {
        if (error)
            NotifyError(item, tasklist_detail::exceptionIn(error));
        else if (stopped)
            NotifyStopped();
        else
            NotifyFinish();
    } catch (const std::exception &e) {
        // The run is over; a failing end handler cannot change its outcome, but the
        // failure is told.
        HandleEscapedException(e);
    } catch (...) {
        HandleEscapedException(TaskListError(QStringLiteral("An end handler of the run failed")));
    }
    m_endingRun = false;
    m_running = false;
    m_paused = false;
    Clear();
    {
        std::lock_guard lock(m_stateMutex);
        m_finished = true;
        m_workerActive = false;
    }
    m_stateChanged.notify_all();
    QMetaObject::invokeMethod(this, "ReleaseExecuter", Qt::QueuedConnection);
}

void TTaskList::ReleaseExecuter()
{
    if (m_workerActive || !m_executer)
        return;
    m_executer->join();
    m_workerThread = nullptr;
    m_executer.reset();
}

void TTaskList::Stop()
{
    // Inside the end events the worker is gone already; the run ends when they return.
    if (!m_running || !m_workerActive || m_endingRun)
        return;
    {
        std::lock_guard lock(m_stateMutex);
        m_terminateRequested = true;
    }
    m_stateChanged.notify_all();

    if (QThread::currentThread() == thread()) {
        // A worker waiting for the call we are in cannot end before we return.
        if (tasklist_detail::insideMainThreadCall())
            return;
        WaitForRunEnd();
    } else if (QThread::currentThread() != m_workerThread.load()) {
        std::unique_lock lock(m_stateMutex);
        m_stateChanged.wait(lock, [this] { return !m_workerActive; });
    }
}

void TTaskList::ThrowIfStepStopped()
{
    ThrowIfRunInterrupted();
    TTaskList *list = tasklist_detail::workerList;
    if (!list)
        return;
    tasklisttesthook::insideStepCheck(list);
    if (list->StopRequested())
        throw TaskStepStoppedException();
}

void TTaskList::WaitForRunEnd()
{
    // The end of the run and the calls the worker waits for arrive as events.
    while (m_workerActive)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void TTaskList::Pause()
{
    m_paused = true;
}

void TTaskList::Resume()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_paused = false;
    }
    m_stateChanged.notify_all();
}

void TTaskList::WaitForFinish(bool proccessMessages)
{
    const bool onListThread = QThread::currentThread() == thread();
    while (!m_finished) {
        if (proccessMessages) {
            QCoreApplication::processEvents();
        } else if (tasklist_detail::onMainThread()) {
            // The run cannot end without the calls it hands to the main thread and
            // its own queued events, so these are delivered even when no other
            // message may be processed.
            QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
            if (onListThread)
                QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        }
        std::unique_lock lock(m_stateMutex);
        m_stateChanged.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_finished.load(); });
    }
}

void TTaskList::Release()
{
    deleteLater();
}

// --- listeners ---

void TTaskList::AddListener(TTaskListListener *tasklstListener)
{
    if (!tasklstListener)
        return;
    DropRegistration(tasklstListener);
    const QMetaObject::Connection connection = connect(
        tasklstListener, &QObject::destroyed, this,
        [this, tasklstListener] { DropRegistration(tasklstListener); }, Qt::DirectConnection);
    std::lock_guard lock(m_listenerMutex);
    m_listeners.append(Registration{tasklstListener, connection});
}

void TTaskList::RemoveListener(TTaskListListener *tasklstListener)
{
    DropRegistration(tasklstListener);
    // Once unregistered, this list can no longer tell the listener when it goes.
    if (tasklstListener && tasklstListener->m_tasklist == this)
        tasklstListener->m_tasklist = nullptr;
}

void TTaskList::DropRegistration(TTaskListListener *tasklstListener)
{
    std::lock_guard lock(m_listenerMutex);
    for (qsizetype i = 0; i < m_listeners.size(); ++i) {
        if (m_listeners[i].listener == tasklstListener) {
            disconnect(m_listeners[i].destroyedConnection);
            m_listeners.removeAt(i);
            return;
        }
    }
}

TTaskListListener::TTaskListListener(QObject *Owner) : QObject(Owner) {}

TTaskListListener::~TTaskListListener()
{
    if (m_tasklist)
        m_tasklist->RemoveListener(this);
}

void TTaskListListener::SetTasklist(TTaskList *Value)
{
    if (m_tasklist)
        m_tasklist->RemoveListener(this);
    m_tasklist = Value;
    if (Value)
        Value->AddListener(this);
}
