#pragma once

// The script engine: compiles a script with its host units into an immutable
// checked program and runs it.

#include "script/engine/debugger.h"
#include "script/engine/hostbinding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace script {

struct Program;

inline const QString mainModuleName = QStringLiteral("*MainModule*");

struct CompileMessage
{
    enum class Kind { Error, Warning, Hint };
    Kind kind = Kind::Error;
    QString text;
    QString source; // "*MainModule*", an include or a unit name
    int line = 0;   // 1-based
    int column = 0;

    QString kindName() const;
};

// Gives the text of an include or unit by its name; a thrown QuelvarException
// is a compile error at the directive.
using SourceHandler = std::function<QString(const QString &name)>;

class CompiledProgram
{
public:
    explicit CompiledProgram(std::shared_ptr<const Program> program) : m_program(std::move(program)) {}
    const Program &program() const { return *m_program; }

private:
    std::shared_ptr<const Program> m_program;
};

struct CompileResult
{
    std::shared_ptr<const CompiledProgram> program; // nullptr when an error was found
    QList<CompileMessage> messages;

    bool hasErrors() const;
};

struct EscapedError
{
    QString className;
    QString message;
    std::optional<SourcePosition> position;
    QStringList callStack; // innermost first
};

// "KIND SOURCE LINE:COL TEXT"
QString formatMessage(const CompileMessage &message);

struct RunResult
{
    enum class Status { Finished, Halted, Failed };
    Status status = Status::Finished;
    std::optional<EscapedError> error;
};

// "CLASS: MESSAGE at SOURCE LINE:COL", without " at ..." when it has no position.
QString formatError(const EscapedError &error);

// One entry the editor may offer at a position: its code, its category
// (0 none, 1 unit, 2 type, 3 class, 4 record, 7 function, 8 procedure,
// 9 method, 10 constructor, 11 destructor, 12 property, 13 enum, 14 element,
// 15 parameter, 16 variable, 17 const, 18 keyword, 20 engine routine) and the
// facts of its symbol.
struct SuggestionParam
{
    QString name;
    QString type;
    ParamMode mode = ParamMode::Value;
    bool hasDefault = false;
    QVariant defaultValue;
};

struct Suggestion
{
    QString code;
    int category = 0;
    QString type;                    // the symbol's type name; a routine's result type
    QList<SuggestionParam> params;   // routines: parameters; properties: index parameters
    QStringList elements;            // enumerations: element names in order
    bool hasParams = false;          // a routine or an indexed property
    bool own = false;                // declared in the script's text, not by a library
};

class ScriptEngine
{
public:
    ScriptEngine();
    ~ScriptEngine();

    // Units are visible to scripts without `uses`; type names in them resolve
    // at compile time, so units may name each other's classes in any order.
    void attachUnit(std::shared_ptr<const HostUnit> unit);
    void setIncludeHandler(SourceHandler handler) { m_includeHandler = std::move(handler); }
    void setUnitHandler(SourceHandler handler) { m_unitHandler = std::move(handler); }

    CompileResult compile(const QString &text) const;

    // What fits at a 1-based line and column of the main text, which may be
    // unfinished. After "name." the members of name's type, else the names in
    // scope there, the keywords and the engine's routines. Never fails: a text
    // it cannot make sense of gives what it could find.
    QList<Suggestion> suggest(const QString &text, int line, int column) const;

    // Runs on the calling thread, which needs requiredStackSize() of stack.
    // The debugger (optional) may suspend, resume and halt from another thread.
    static RunResult run(const CompiledProgram &program, Debugger *debugger = nullptr, std::any hostContext = {});

    // Runs on a thread of its own with the stack a run needs and waits for it.
    static RunResult runOnOwnThread(const CompiledProgram &program, Debugger *debugger = nullptr,
                                    std::any hostContext = {});

    // The thread stack a run needs for the deepest recursion the engine allows.
    static constexpr unsigned requiredStackSize() { return 1024u * 1024u * 1024u; }

    const QList<std::shared_ptr<const HostUnit>> &units() const { return m_units; }

private:
    QList<std::shared_ptr<const HostUnit>> m_units;
    SourceHandler m_includeHandler;
    SourceHandler m_unitHandler;
};

} // namespace script
