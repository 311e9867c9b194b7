#pragma once

#include "core/system/quelvarexception.h"
#include "core/system/systemexception.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <any>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TTaskItem;
class TTaskList;
class TTaskListListener;
class TTaskExecuter;
class QThread;

using TTaskListNotifyEvent = std::function<void(TTaskList *Sender)>;
// Percent: the weight finished before the step about to run, 0 to 100;
// taskstep: that step's description.
using TTaskListUpdateNotifyEvent = std::function<void(TTaskList *Sender, int Percent, const QString &taskstep)>;
// TaskItem: the failing step, or null; E: the exception, or null when the run was stopped.
using TTaskListExceptionNotifyEvent =
    std::function<void(TTaskList *Sender, TTaskItem *TaskItem, const std::exception *E)>;
using TTaskItemNotifyEvent = std::function<void(TTaskItem *Sender)>;
using TTaskDataNotifyEvent = std::function<void(TTaskItem *Sender, const std::any &data)>;

// Failures of the task list itself: a step that threw something that is not an
// exception, or a run started while another is under way.
class TaskListError : public SystemException
{
public:
    using SystemException::SystemException;
};

// Raised inside a step of an asynchronous run whose list was asked to stop (see
// TTaskList::ThrowIfStepStopped): the run ends as stopped, not as failed.
class TaskStepStoppedException : public QuelvarException
{
public:
    TaskStepStoppedException() : QuelvarException(QStringLiteral("The run was stopped")) {}
};

// One queued step: a description, a weight and the handler that does the work.
class TTaskItem
{
public:
    explicit TTaskItem(TTaskList *Owner);
    virtual ~TTaskItem() = default;
    TTaskItem(const TTaskItem &) = delete;
    TTaskItem &operator=(const TTaskItem &) = delete;

    int Weight() const { return m_weight.load(); }
    // Adds the change to the owning list's total weight, also while queued.
    void SetWeight(int Value);
    TTaskList *TaskList() const { return m_taskList; }
    QString TaskDescription() const { return m_taskDescription; }
    void SetTaskDescription(const QString &Value) { m_taskDescription = Value; }
    // Whether the handler may run on the worker; otherwise it runs on the main thread.
    bool Asyncable() const { return m_asyncable; }
    void SetAsyncable(bool Value) { m_asyncable = Value; }
    // Handed to the handler; the item does not own what it refers to.
    const std::any &Data() const { return m_data; }
    void SetData(std::any Value) { m_data = std::move(Value); }

    TTaskItemNotifyEvent OnStart;
    TTaskItemNotifyEvent OnFinish;
    TTaskDataNotifyEvent OnExecute;

    // Runs DoStart, DoExecute and DoFinish in this order.
    void Start();

protected:
    virtual void DoExecute();
    virtual void DoStart();
    virtual void DoFinish();

private:
    std::atomic<int> m_weight{0};
    TTaskList *m_taskList;
    QString m_taskDescription;
    bool m_asyncable = true;
    std::any m_data;
};

// The queue of named, weighted steps that long-running engines run, either on
// the calling thread (Start) or on one worker thread (StartAsync).
//
// Events: the list's own handler first, then each listener's in registration
// order. A synchronous run fires its start, update, finish and error events on
// the calling thread. An asynchronous run fires its start events on the calling
// thread, queues its updates to the main thread and fires its finish or error
// events there after the worker's loop has ended, after everything it queued
// before. Item start and finish events and the handlers of steps that are not
// asyncable always run on the main thread while the running thread waits.
// Create the list on the main thread.
class TTaskList : public QObject
{
    Q_OBJECT
public:
    explicit TTaskList(QObject *Owner = nullptr);
    ~TTaskList() override;

    void AddTask(TTaskDataNotifyEvent taskproc, const QString &Desc, int wght, std::any dataobj = {});
    void AddTaskNoAsync(TTaskDataNotifyEvent taskproc, const QString &Desc, int wght, std::any dataobj = {});
    // Appends a ready item; the list takes it over.
    void AddTask(std::unique_ptr<TTaskItem> tsk);

    // Both forms of a run raise TaskListError while another run of the list is
    // under way (also from inside its end events).
    // Runs every step on the calling thread. A step's exception fires the error
    // events and is raised again; the failing and unrun steps stay queued.
    void Start();
    // Runs the steps on a new worker and returns at once. The queue is cleared
    // when the run ends, whatever the outcome.
    void StartAsync();
    // Ends an asynchronous run after its current step, or inside it at the step's
    // next ThrowIfStepStopped. On the main thread it
    // waits for the end of the run, whose stopped events fire meanwhile; from a
    // step's handler it only asks for the end.
    void Stop();
    // Taken into account by the worker between two steps.
    void Pause();
    void Resume();
    // Returns once the run has finished; polls every 5 ms. Unless asked to process
    // messages, the main thread delivers meanwhile only the calls that a run needs
    // of it, so that the wait cannot hang.
    void WaitForFinish(bool proccessMessages);
    // Frees every queued step and resets both weight counters.
    void Clear();
    // The first queued step, left in the queue; false when the queue is empty.
    bool GetCurrentItem(TTaskItem *&ti);

    // A listener added again moves to the end; a destroyed listener drops out.
    void AddListener(TTaskListListener *tasklstListener);
    void RemoveListener(TTaskListListener *tasklstListener);
    // Frees the list from the event loop.
    void Release();

    // The stop check of a long step, called between its pieces of work (the lines of
    // a big file): on the worker of an asynchronous run that was asked to stop (its
    // page closed, its Stop pressed) it raises TaskStepStoppedException; once the
    // program was asked to stop (SIGINT, SIGTERM) it raises RunInterruptedException,
    // on any thread. Elsewhere it does nothing.
    static void ThrowIfStepStopped();

    // Whether the run under way was asked to stop.
    bool StopRequested() const { return m_terminateRequested.load(); }
    bool Running() const { return m_running.load(); }
    // Set at the end of a run and cleared when the next one starts, so that a
    // wait follows the run started right before it.
    bool Finished() const { return m_finished.load(); }
    bool Paused() const { return m_paused.load(); }
    // Milliseconds of the last run that ended without error; 0 while running.
    int ExecutionTime() const { return m_executionTime.load(); }
    bool Autofree() const { return m_autofree; }
    void SetAutofree(bool Value) { m_autofree = Value; }

    TTaskListUpdateNotifyEvent OnUpdate;
    TTaskListExceptionNotifyEvent OnError;
    TTaskListNotifyEvent OnFinish;
    TTaskListNotifyEvent OnStart;
    // A run ended by Stop: neither finished nor failed, what its steps did stays.
    // A handler that has no stopped event gets its error event without an
    // exception in its place.
    TTaskListNotifyEvent OnStopped;

private:
    friend class TTaskItem;
    friend class TTaskExecuter;

    void NotifyStart();
    void NotifyUpdate(const QString &taskstep, int weightsDone);
    void NotifyFinish();
    void NotifyError(TTaskItem *TaskItem, const std::exception *E);
    void NotifyStopped();
    void ItemDone(TTaskItem *item);
    void AddTotalWeight(int delta) { m_totalWeight += delta; }
    void CheckNotRunning() const;
    std::vector<TTaskListListener *> ListenerSnapshot() const;
    void DropRegistration(TTaskListListener *tasklstListener);

    // Worker side of an asynchronous run.
    void BeginAsyncStep(TTaskItem *item);
    // The worker's last word: how its loop ended.
    void WorkerEnded(std::exception_ptr error, TTaskItem *item, bool stopped);
    void WaitWhilePaused();

    Q_INVOKABLE void DeliverQueuedUpdate();
    Q_INVOKABLE void ReleaseExecuter();
    void ExecuterTerminated();
    void WaitForRunEnd();

    mutable std::mutex m_queueMutex;
    std::deque<std::unique_ptr<TTaskItem>> m_taskItems;

    std::atomic<int> m_weightsDone{0};
    std::atomic<int> m_totalWeight{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_paused{false};
    std::atomic<int> m_executionTime{0};
    bool m_autofree = false;

    // State shared with the worker of an asynchronous run.
    mutable std::mutex m_stateMutex;
    std::condition_variable m_stateChanged; // pause lifted, stop asked, run ended
    QElapsedTimer m_startTime;
    QString m_currentStep;      // description of the step the worker began last
    int m_currentStepDone = 0;  // the weight done when it began
    std::exception_ptr m_exception;
    TTaskItem *m_exceptionItem = nullptr;
    bool m_stopped = false;
    std::atomic<bool> m_terminateRequested{false};
    std::atomic<bool> m_workerActive{false};
    std::atomic<bool> m_endingRun{false}; // in the end events of an asynchronous run

    std::unique_ptr<TTaskExecuter> m_executer; // touched on the list's thread only
    std::atomic<QThread *> m_workerThread{nullptr};

    mutable std::mutex m_listenerMutex;
    struct Registration
    {
        TTaskListListener *listener;
        QMetaObject::Connection destroyedConnection;
    };
    QList<Registration> m_listeners;
};

// Follows a task list's events on behalf of a page that does not know the engine.
// Its handlers receive the list as Sender.
class TTaskListListener : public QObject
{
    Q_OBJECT
public:
    explicit TTaskListListener(QObject *Owner = nullptr);
    ~TTaskListListener() override;

    TTaskList *Tasklist() const { return m_tasklist; }
    // Leaves the old list (if any) and registers with the new one (if any).
    void SetTasklist(TTaskList *Value);

    TTaskListUpdateNotifyEvent OnUpdate;
    TTaskListNotifyEvent OnFinish;
    // The same handler as OnFinish: a run that ended without error and without being stopped.
    TTaskListNotifyEvent &OnTerminate = OnFinish;
    TTaskListNotifyEvent OnStart;
    TTaskListExceptionNotifyEvent OnError;
    // As the list's OnStopped: without it, a stopped run comes as OnError without an exception.
    TTaskListNotifyEvent OnStopped;

private:
    friend class TTaskList;
    TTaskList *m_tasklist = nullptr;
};
