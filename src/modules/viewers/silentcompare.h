#pragma once

#include "model/diff/diffengine.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// What one comparison works on, read on the main thread when the worker wakes.
struct TSilentCompareInput
{
    QString Text1;
    QString Text2;
    bool IgnoreWhitespace = false;
    bool IgnoreCase = false;
    // Blank PL/SQL comments first (source texts); line breaks stay.
    bool IgnoreComments = false;
    // The pair's edit count when the texts were read; a result of older texts is dropped.
    quint64 Generation = 0;
};

// The line changes of one comparison (X and Y 0-based lines of the first and second text).
struct TSilentCompareResult
{
    std::vector<TChangeRec> Changes;
    quint64 Generation = 0;
};

// Re-compares two texts on a background thread below normal priority, each time it is
// woken. Wakes during a comparison leave one further comparison; the first runs at
// once. The worker never touches a widget and never waits for the main thread: the
// texts are read on the main thread when the worker asks for them, the result is
// handed back by a queued call, and a result whose generation is no longer current is
// dropped. Destroying the object never blocks on a running comparison: the worker is
// told to stop and ends on its own, discarding what it finds.
class TSilentCompare : public QObject
{
    Q_OBJECT

public:
    using FetchFunction = std::function<TSilentCompareInput()>;
    using GenerationFunction = std::function<quint64()>;
    using ApplyFunction = std::function<void(const TSilentCompareResult &)>;

    // fetch reads the texts and options; generation gives the current edit count; apply
    // takes a current result. All three run on the thread that owns this object.
    TSilentCompare(FetchFunction fetch, GenerationFunction generation, ApplyFunction apply,
                   QObject *parent = nullptr);
    ~TSilentCompare() override;

    TSilentCompare(const TSilentCompare &) = delete;
    TSilentCompare &operator=(const TSilentCompare &) = delete;

    // Asks for one more comparison (any number of calls before the worker wakes count as one).
    void WakeUpThread();

    // Comparisons whose result was applied, and those dropped as stale.
    int appliedCount() const { return m_applied; }
    int droppedCount() const { return m_dropped; }
    // The worker sleeps with no wake pending and no result on its way.
    bool isIdle() const;

    // Waits until every worker, also of destroyed objects, has ended and its thread object
    // is freed. For shutdown, after the last owner is gone; keeps delivering queued calls.
    // Needs the application object, as does the constructor.
    static void waitForAllWorkers();

    // The texts as compared: blanks and tabs removed with ignoreWhitespace, comments
    // blanked with ignoreComments; line breaks and so line numbers are kept.
    static QString PrepareText(const QString &text, bool ignoreWhitespace, bool ignoreComments);

signals:
    // After a result was applied.
    void applied();

private:
    struct Shared;

    static void runWorker(const std::shared_ptr<Shared> &shared);
    void serveFetch();
    void serveResult();

    FetchFunction m_fetch;
    GenerationFunction m_generation;
    ApplyFunction m_apply;
    std::shared_ptr<Shared> m_shared;
    int m_applied = 0;
    int m_dropped = 0;
};
