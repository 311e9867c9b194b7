#pragma once

// A compiled program and the context of one run of it.

#include "script/engine/runtime.h"

#include <QStringList>

#include <any>
#include <atomic>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace script {

class Debugger;

struct Program
{
    std::deque<Type> types;
    std::deque<ClassInfo> classes;
    std::deque<RoutineInfo> routines;
    std::vector<std::shared_ptr<const HostUnit>> units; // keeps the handlers alive
    QStringList sources;                                // index 0 is "*MainModule*"
    int globalSize = 0;
    std::vector<std::pair<int, const Type *>> globalInit;
    StmtPtr main;
    ClassInfo *rootClass = nullptr;
    ClassInfo *exceptionClass = nullptr;
    QHash<QString, ClassInfo *> classByKey;
    const Type *typeInteger = nullptr;
    const Type *typeFloat = nullptr;
    const Type *typeString = nullptr;
    const Type *typeBoolean = nullptr;
    const Type *typeVariant = nullptr;
    const Type *typeNil = nullptr;
    const Type *typeArrayOfConst = nullptr;
};

struct CallRecord
{
    const RoutineInfo *routine;
    const Node *site;
};

// The cells of the frames of a run. Calls end in the reverse order they
// start, so a call takes the cells above its caller's and gives them back
// cleared: a call costs no allocation once the run has reached its depth.
class FramePool
{
public:
    Value *acquire(int size);
    // `cells` are the last ones acquired; `scalarOnly`: they hold no text, variant or reference.
    void release(int size, Value *cells, bool scalarOnly = false);

private:
    static constexpr size_t blockCells = 4096;
    struct Block
    {
        std::unique_ptr<Value[]> cells;
        size_t size = 0;
        size_t used = 0;
    };
    std::vector<Block> m_blocks;
    size_t m_current = 0; // the block the last frame is in; the ones after it are empty
};

struct RunContext
{
    FramePool frames;
    quint64 serial = 0;  // tells runs apart that reuse one address
    bool halting = false; // a halt unwinds the run: no destructor runs any more
    ObjRef deferredError; // raised by a destructor its object's last reference ran, raised again at the next statement
    const Program *program = nullptr;
    Debugger *debugger = nullptr;
    const std::atomic<int> *request = nullptr; // nonzero: the debugger wants the run to stop by
    Value *globals = nullptr;
    Frame *globalFrame = nullptr;
    int depth = 0;
    std::vector<ObjRef> handling; // exceptions whose except or finally part runs
    std::vector<CallRecord> callStack;
    std::any hostContext;
    std::deque<ClassInfo> extraClasses; // error classes a host raised that the script does not declare
    std::deque<Type> extraTypes;

    void checkpoint();
    const ClassInfo *errorClass(const QString &name);
    SourcePosition positionOf(const Node &node) const;
    ObjRef makeError(const QString &className, const QString &message, qint64 code);
    [[noreturn]] void raise(const Node &at, const QString &className, const QString &message, qint64 code = 0);
};

inline void poll(Frame &f)
{
    if (f.ctx->request->load(std::memory_order_relaxed) || f.ctx->deferredError) [[unlikely]]
        f.ctx->checkpoint();
}

// The result of a float operation or routine. Not a number means the operation
// had no result (Inf - Inf, the root or logarithm of a negative number, ...):
// as in Pascal that raises EInvalidOp instead of flowing on as a value.
inline double checkedFloat(Frame &f, const Node &at, double value)
{
    if (std::isnan(value)) [[unlikely]]
        f.ctx->raise(at, QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
    return value;
}

// Marks the run whose objects this thread releases: an object whose last
// reference goes runs its destructor in the run that made it, when that run is
// the active one here.
class ActiveRun
{
public:
    explicit ActiveRun(RunContext &ctx);
    ~ActiveRun();
    ActiveRun(const ActiveRun &) = delete;
    ActiveRun &operator=(const ActiveRun &) = delete;

private:
    RunContext *m_previous;
};

// A new script object of `cls` made in the run `ctx`. When its class has a
// destructor of its own, the last reference runs it, unless `Free` or
// `Destroy` did or the run is being halted.
ObjRef makeObject(RunContext &ctx, const ClassInfo *cls);

constexpr int maxRecursion = 16384;
constexpr int maxExceptionNesting = 30;

} // namespace script
