#include "modules/viewers/silentcompare.h"

#include "core/plsql/plsqltext.h"
#include "core/tasks/joinedthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Workers whose thread object is not yet freed; only the main thread counts them.
int runningWorkers = 0;

} // namespace

// State shared by the owner (main thread) and its worker; the worker keeps it alive
// after the owner is gone.
struct TSilentCompare::Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    TSilentCompare *owner = nullptr;  // null once the owner is being destroyed
    bool signalled = true;            // the auto-resetting event, signalled at start
    bool terminated = false;
    bool busy = false;                // between waking and handing the result over
    bool resultPending = false;
    std::optional<TSilentCompareInput> input;
    std::optional<TSilentCompareResult> result;

    // Queues a call on the owner's thread; false when there is no owner any more.
    // Called with the mutex held, so the owner cannot be destroyed meanwhile.
    template <typename F>
    bool post(F call)
    {
        if (!owner || terminated)
            return false;
        QMetaObject::invokeMethod(
            owner,
            [guard = QPointer<TSilentCompare>(owner), call = std::move(call)] {
                if (guard)
                    call(guard.data());
            },
            Qt::QueuedConnection);
        return true;
    }
};

TSilentCompare::TSilentCompare(FetchFunction fetch, GenerationFunction generation, ApplyFunction apply,
                               QObject *parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_generation(std::move(generation)),
      m_apply(std::move(apply)), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    std::shared_ptr<Shared> shared = m_shared;
    auto *thread = new TJoinedThread([shared] { runWorker(shared); });
    ++runningWorkers;
    // The thread object is freed once the worker has ended, which may be after this
    // object is gone: the destructor never waits for a running comparison. The worker
    // has left its loop when it finishes, so the short wait only lets the thread exit.
    connect(thread, &QThread::finished, QCoreApplication::instance(), [thread] {
        thread->join();
        delete thread;
        --runningWorkers;
    });
    thread->start(QThread::LowPriority);
}

TSilentCompare::~TSilentCompare()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->owner = nullptr;
    m_shared->terminated = true;
    m_shared->wake.notify_all();
}

void TSilentCompare::waitForAllWorkers()
{
    while (runningWorkers > 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void TSilentCompare::WakeUpThread()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->signalled = true;
    m_shared->wake.notify_all();
}

bool TSilentCompare::isIdle() const
{
    const std::lock_guard lock(m_shared->mutex);
    return !m_shared->signalled && !m_shared->busy && !m_shared->resultPending;
}

QString TSilentCompare::PrepareText(const QString &text, bool ignoreWhitespace, bool ignoreComments)
{
    QString prepared = text;
    if (ignoreComments) {
        prepared = BlendoutPLSQLComments(text, false);
        // A comment over several lines keeps its line breaks so that line numbers stay.
        for (qsizetype i = 0; i < text.size() && i < prepared.size(); ++i)
            if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))
                prepared[i] = text[i];
    }
    if (ignoreWhitespace) {
        prepared.remove(QLatin1Char(' '));
        prepared.remove(QLatin1Char('\t'));
    }
    return prepared;
}

void TSilentCompare::serveFetch()
{
    TSilentCompareInput input = m_fetch();
    const std::lock_guard lock(m_shared->mutex);
    m_shared->input = std::move(input);
    m_shared->wake.notify_all();
}

void TSilentCompare::serveResult()
{
    std::optional<TSilentCompareResult> result;
    {
        const std::lock_guard lock(m_shared->mutex);
        result.swap(m_shared->result);
        m_shared->resultPending = false;
    }
    if (!result)
        return;
    // The texts changed while they were compared: their edit woke the worker again.
    if (result->Generation != m_generation()) {
        ++m_dropped;
        return;
    }
    m_apply(*result);
    ++m_applied;
    emit applied();
}

void TSilentCompare::runWorker(const std::shared_ptr<Shared> &shared)
{
    TDiff diff;
    for (;;) {
        TSilentCompareInput input;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->signalled || shared->terminated; });
            if (shared->terminated)
                return;
            shared->signalled = false;  // auto reset: wakes from now on count as one more run
            shared->busy = true;
            if (!shared->post([](TSilentCompare *owner) { owner->serveFetch(); }))
                return;
            shared->wake.wait(lock, [&] { return shared->input.has_value() || shared->terminated; });
            if (shared->terminated)
                return;
            input = std::move(*shared->input);
            shared->input.reset();
        }
        const QString text1 = TSilentCompare::PrepareText(input.Text1, input.IgnoreWhitespace, input.IgnoreComments);
        const QString text2 = TSilentCompare::PrepareText(input.Text2, input.IgnoreWhitespace, input.IgnoreComments);
        TSilentCompareResult result;
        result.Generation = input.Generation;
        if (diff.CompareText(text1, text2, input.IgnoreCase)) {
            result.Changes.reserve(std::size_t(diff.ChangeCount()));
            for (int i = 0; i < diff.ChangeCount(); ++i)
                result.Changes.push_back(diff.GetChanges(i));
        }
        const std::lock_guard lock(shared->mutex);
        shared->busy = false;
        if (shared->terminated)
            return;
        shared->result = std::move(result);
        shared->resultPending = true;
        if (!shared->post([](TSilentCompare *owner) { owner->serveResult(); }))
            return;
    }
}
