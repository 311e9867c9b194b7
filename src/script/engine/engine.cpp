/*
 * Compiles script text into a shared, constant program and runs it, on the caller's thread or on
 * one of its own. compile() gathers messages and hands out a program only on success. run() checks
 * the global arrays, sets up the globals and the context, executes the main block and turns script
 * errors, halts and standard exceptions into a RunResult instead of letting them out. Its order
 * matters: the debugger begins before execution and ends only after the run's objects are
 * released.
 */
#include "script/engine/engine.h"

#include "core/tasks/joinedthread.h"
#include "script/engine/compiler.h"
#include "script/engine/hostlimits.h"
#include "script/engine/program.h"
#include "script/engine/runtime.h"

namespace script {

QString CompileMessage::kindName() const
{
    switch (kind) {
    case Kind::Error:
        return QStringLiteral("Error");
    case Kind::Warning:
        return QStringLiteral("Warning");
    case Kind::Hint:
        return QStringLiteral("Hint");
    }
    return {};
}

QString formatMessage(const CompileMessage &message)
{
    // The text goes in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3:%4 %5")
        .arg(message.kindName(), message.source)
        .arg(message.line)
        .arg(message.column)
        .arg(message.text);
}

QString formatError(const EscapedError &error)
{
    // Both strings are filled in by one call, which leaves a "%2" within either untouched. The
    // position is built as a separate string for the same reason: the message is not scanned
    // again.
    QString text = QStringLiteral("%1: %2").arg(error.className, error.message);
    if (error.position)
        text += QStringLiteral(" at %1 %2:%3").arg(error.position->source).arg(error.position->line).arg(error.position->column);
    return text;
}

bool CompileResult::hasErrors() const
{
    for (const CompileMessage &m : messages) {
        if (m.kind == CompileMessage::Kind::Error)
            return true;
    }
    return false;
}

ScriptEngine::ScriptEngine() = default;
ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::attachUnit(std::shared_ptr<const HostUnit> unit)
{
    m_units.append(std::move(unit));
}

CompileResult ScriptEngine::compile(const QString &text) const
{
    CompileResult result;
    auto program = std::make_shared<Program>();
    // The compiler writes into result.messages directly, so warnings and hints reach the caller
    // even when compilation succeeds.
    Compiler compiler(*this, m_includeHandler, m_unitHandler, *program, result.messages);
    if (compiler.compile(text))
        result.program = std::make_shared<CompiledProgram>(std::move(program));
    return result;
}

RunResult ScriptEngine::run(const CompiledProgram &compiled, Debugger *debugger, std::any hostContext)
{
    // Serves as the request flag of a run without a debugger. It stays 0, so ctx.request is a
    // valid pointer either way.
    static const std::atomic<int> never{0};
    const Program &p = compiled.program();
    RunContext ctx;
    const ActiveRun active(ctx);
    ctx.program = &p;
    ctx.debugger = debugger;
    ctx.request = debugger ? &debugger->request() : &never;
    ctx.hostContext = std::move(hostContext);
    // A global static array beyond the host's limit ends the run with the
    // script error before its memory is taken (rather than the thread's failure).
    for (const auto &[slot, type] : p.globalInit) {
        // The limit itself is still allowed; only a larger count is refused. Each global is
        // measured alone, not their sum.
        if (const qint64 elements = heldElements(type); elements > MaxElementCount) {
            RunResult refused;
            refused.status = RunResult::Status::Failed;
            std::optional<SourcePosition> at;
            if (p.main)
                at = SourcePosition{mainModuleName, p.main->line, p.main->column};
            refused.error = EscapedError{QStringLiteral("EOutOfMemory"),
                                         SizeLimitMessage(QStringLiteral("a global array"), elements, MaxElementCount),
                                         at, {}};
            return refused;
        }
    }
    // At least one slot is allocated, so a program without globals still gets a real array for its
    // frame.
    auto globals = std::make_unique<Value[]>(size_t(std::max(1, p.globalSize)));
    for (const auto &[slot, type] : p.globalInit)
        initValue(globals[size_t(slot)], type);
    Frame frame{globals.get(), nullptr, nullptr, &ctx};
    ctx.globals = globals.get();
    ctx.globalFrame = &frame;
    if (debugger)
        debugger->begin();
    RunResult result;
    try {
        p.main->exec(frame);
    } catch (const ScriptThrow &thrown) {
        result.status = RunResult::Status::Failed;
        const ScriptObject &e = *thrown.exception;
        result.error = EscapedError{e.cls->name, e.message, e.raisedAt, e.callStack};
    } catch (const HaltSignal &halt) {
        // A halt the script asked for itself leaves the status at Finished; only one from outside
        // counts as Halted.
        if (!halt.byScript)
            result.status = RunResult::Status::Halted;
    } catch (const std::exception &e) {
        result.status = RunResult::Status::Failed;
        result.error = EscapedError{QStringLiteral("Exception"), QString::fromUtf8(e.what()), std::nullopt, {}};
    }
    // the objects the run holds are released before the run reports its end
    globals.reset();
    ctx.handling.clear();
    // Only a run that otherwise finished takes over this error; a failed or halted one keeps its
    // first outcome.
    if (ctx.deferredError && result.status == RunResult::Status::Finished) {
        // a destructor that the release of the last objects ran failed
        const ScriptObject &e = *ctx.deferredError;
        result.status = RunResult::Status::Failed;
        result.error = EscapedError{e.cls->name, e.message, e.raisedAt, e.callStack};
    }
    ctx.deferredError.reset();
    // Comes after the releases, so a thread waiting for Done or Halted wakes when the script's
    // destructors have run. A failed run is reported as Done.
    if (debugger)
        debugger->end(result.status == RunResult::Status::Halted);
    return result;
}

RunResult ScriptEngine::runOnOwnThread(const CompiledProgram &program, Debugger *debugger, std::any hostContext)
{
    RunResult result;
    // Joined, not only waited for: a program that ends right after the run must not end
    // before the thread's own clean-up.
    TJoinedThread thread([&] { result = run(program, debugger, std::move(hostContext)); });
    // The stack size must be set before start(), since a running thread's stack cannot be changed.
    // The lambda refers to this function's locals, which the join keeps alive long enough.
    thread.setStackSize(requiredStackSize());
    thread.start();
    thread.join();
    return result;
}

} // namespace script
