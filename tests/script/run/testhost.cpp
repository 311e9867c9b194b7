/*
 * Supplies the host side of the script engine for tests: one unit with basic printing, type
 * synonyms and "||", and one whose list class and routines exercise ownership, errors, overloads
 * and defaults. The handlers capture nothing and reach the state of the current run through the
 * context pointer given to runOnOwnThread. They record output and object lifetimes in that
 * TestRun, and runScript copies the output into its outcome after the run. The engine passed to
 * runScript must already have the units its script needs.
 */
#include "testhost.h"

#include "core/system/systemexception.h"

namespace scripttest {

using namespace script;

namespace {

// A string list that counts its own destruction. The counter is held by shared pointer, so a list
// that outlives its TestRun can still raise it.
class TestList : public HostObject
{
public:
    explicit TestList(std::shared_ptr<int> freed) : m_freed(std::move(freed)) {}
    ~TestList() override { ++*m_freed; }
    QString hostClassName() const override { return QStringLiteral("TTestList"); }

    QStringList items;

private:
    std::shared_ptr<int> m_freed;
};

// Reports a class name that neither unit here registers. WrapUnknown returns it where a TTestList
// is declared, which confronts the engine with an object of unknown class.
class Unregistered : public HostObject
{
public:
    QString hostClassName() const override { return QStringLiteral("TNotRegistered"); }
};

// Handlers take their run from here. A run started without a TestRun as context ends in a
// HostError instead of a null dereference.
TestRun &run(HostCall &call)
{
    TestRun *r = call.context<TestRun>();
    if (!r)
        throw HostError(QStringLiteral("No test run"));
    return *r;
}

} // namespace

std::shared_ptr<HostUnit> makeRunUnit()
{
    auto unit = std::make_shared<HostUnit>();
    unit->synonym(QStringLiteral("varchar2"), QStringLiteral("string"));
    unit->synonym(QStringLiteral("varchar"), QStringLiteral("string"));
    unit->synonym(QStringLiteral("number"), QStringLiteral("integer"));
    unit->synonym(QStringLiteral("any"), QStringLiteral("variant"));
    unit->synonym(QStringLiteral("FormsObject"), QStringLiteral("integer"));
    unit->synonym(QStringLiteral("TDateTime"), QStringLiteral("float"));
    // This and the next two synonyms name tdatetime rather than float, so they reach float by way
    // of the TDateTime synonym above.
    unit->synonym(QStringLiteral("DateTime"), QStringLiteral("tdatetime"));
    unit->synonym(QStringLiteral("Date"), QStringLiteral("tdatetime"));
    unit->synonym(QStringLiteral("Time"), QStringLiteral("tdatetime"));
    unit->procedure(QStringLiteral("PrintLn"), [](HostCall &call) {
        // Appended without taking the mutex, so output should be read only after the run has
        // ended, as runScript does.
        run(call).output.append(call.asString(QStringLiteral("Text")));
    }).param(QStringLiteral("Text"), QStringLiteral("variant"));
    const QStringList types{QStringLiteral("integer"), QStringLiteral("float"), QStringLiteral("string"),
                            QStringLiteral("variant")};
    // Registers 16 operators, one for each ordered pair of the four types, so mixed operands have
    // a signature of their own. Both sides are read as strings: 1 || 'a' gives "1a".
    for (const QString &left : types) {
        for (const QString &right : types) {
            unit->binaryOperator(QStringLiteral("||"), left, right, QStringLiteral("string"), [](HostCall &call) {
                call.setResult(call.asString(QStringLiteral("Left")) + call.asString(QStringLiteral("Right")));
            });
        }
    }
    return unit;
}

std::shared_ptr<HostUnit> makeTestUnit()
{
    auto unit = std::make_shared<HostUnit>(QStringLiteral("test"));
    HostClass &list = unit->hostClass(QStringLiteral("TTestList"));
    list.constructor(QStringLiteral("Create"), [](HostCall &call) {
        call.setConstructed(std::make_unique<TestList>(run(call).freed));
    });
    // Records the script's Destroy with the items still in the list, such as "destroying a,b". The
    // freed counter is raised separately in the C++ destructor, so tests can tell the two events
    // apart.
    list.destructor(QStringLiteral("Destroy"), [](HostCall &call) {
        run(call).output.append(QStringLiteral("destroying %1").arg(call.self<TestList>().items.join(QLatin1Char(','))));
    });
    list.method(QStringLiteral("Add"), QString(), [](HostCall &call) {
        call.self<TestList>().items.append(call.asString(QStringLiteral("S")));
    }).param(QStringLiteral("S"), QStringLiteral("string"));
    list.method(QStringLiteral("Remove"), QString(), [](HostCall &call) {
        // Removes every equal entry: taking "a" from a,b,a leaves b. A string that is not in the
        // list changes nothing.
        call.self<TestList>().items.removeAll(call.asString(QStringLiteral("S")));
    }).param(QStringLiteral("S"), QStringLiteral("string"));
    list.method(QStringLiteral("Contains"), QStringLiteral("boolean"), [](HostCall &call) {
        call.setResult(call.self<TestList>().items.contains(call.asString(QStringLiteral("S"))));
    }).param(QStringLiteral("S"), QStringLiteral("string"));
    list.method(QStringLiteral("_GetCount"), QStringLiteral("integer"), [](HostCall &call) {
        call.setResult(call.self<TestList>().items.size());
    }, Visibility::Private);
    list.method(QStringLiteral("_GetItem"), QStringLiteral("string"), [](HostCall &call) {
        const TestList &self = call.self<TestList>();
        const qint64 index = call.asInteger(QStringLiteral("Index"));
        // Valid indexes run from 0 to size - 1, so an empty list rejects every index. With two
        // items, index 2 raises EListError with "List index out of bounds (2)".
        if (index < 0 || index >= self.items.size())
            throw HostError(QStringLiteral("List index out of bounds (%1)").arg(index), QStringLiteral("EListError"));
        call.setResult(self.items.at(index));
    }, Visibility::Private).param(QStringLiteral("Index"), QStringLiteral("integer"));
    list.method(QStringLiteral("_SetItem"), QString(), [](HostCall &call) {
        call.self<TestList>().items[call.asInteger(QStringLiteral("Index"))] = call.asString(QStringLiteral("Value"));
    }, Visibility::Private).param(QStringLiteral("Index"), QStringLiteral("integer")).param(QStringLiteral("Value"), QStringLiteral("string"));
    list.property(QStringLiteral("Count"), QStringLiteral("integer"), QStringLiteral("_GetCount"), QString());
    // The accessors are tied in by name and must match the private methods above. As the default
    // property it lets a script write list[0] for list.Items[0].
    list.property(QStringLiteral("Items"), QStringLiteral("string"), QStringLiteral("_GetItem"), QStringLiteral("_SetItem"))
        .index(QStringLiteral("Index"), QStringLiteral("integer"))
        .setDefault();
    // The operators reuse the methods registered above, so list += 'a' runs Add and 'a' in list
    // runs Contains.
    list.classOperator(QStringLiteral("+="), QStringLiteral("string"), QStringLiteral("Add"));
    list.classOperator(QStringLiteral("-="), QStringLiteral("string"), QStringLiteral("Remove"));
    list.classOperator(QStringLiteral("in"), QStringLiteral("string"), QStringLiteral("Contains"));

    unit->function(QStringLiteral("FreedCount"), QStringLiteral("integer"), [](HostCall &call) {
        call.setResult(*run(call).freed);
    });
    unit->function(QStringLiteral("NewList"), QStringLiteral("TTestList"), [](HostCall &call) {
        // The unique pointer is moved into the wrapper, so the TestRun keeps no hold on this list,
        // unlike the one from SharedList.
        call.setResultObject(call.wrapOwned(std::make_unique<TestList>(run(call).freed)));
    });
    unit->function(QStringLiteral("SharedList"), QStringLiteral("TTestList"), [](HostCall &call) {
        TestRun &r = run(call);
        // Created on the first call and returned again by later ones. The TestRun stays the owner;
        // the script gets a wrapper that does not own the list.
        if (!r.shared)
            r.shared = std::make_unique<TestList>(r.freed);
        call.setResultObject(call.wrapNotOwned(*r.shared));
    });
    unit->procedure(QStringLiteral("Reached"), [](HostCall &call) {
        TestRun &r = run(call);
        // The flag is set under the mutex that waitUntilReached holds while testing it, so a
        // waiting thread cannot miss the change.
        std::lock_guard lock(r.mutex);
        r.reached = true;
        r.changed.notify_all();
    });
    // Destroys the shared list even if the script still holds a wrapper for it. The freed count
    // goes up by one, and the next SharedList call makes a new list.
    unit->procedure(QStringLiteral("DropShared"), [](HostCall &call) { run(call).shared.reset(); });
    unit->function(QStringLiteral("WrapUnknown"), QStringLiteral("TTestList"), [](HostCall &call) {
        call.setResultObject(call.wrapOwned(std::make_unique<Unregistered>()));
    });
    // Throws an application exception rather than a HostError, so the engine meets an exception
    // type that is not its own.
    unit->procedure(QStringLiteral("RaiseInOut"), [](HostCall &call) {
        throw InOutException(call.asString(QStringLiteral("Msg")));
    }).param(QStringLiteral("Msg"), QStringLiteral("string"));
    unit->procedure(QStringLiteral("RaiseConvert"), [](HostCall &) {
        throw ConvertException(QStringLiteral("'x' is not a valid integer value"));
    });
    unit->procedure(QStringLiteral("RaiseHost"), [](HostCall &call) {
        // Arguments are fetched by name, so the script's order of class name, message and code may
        // differ from the order HostError takes.
        throw HostError(call.asString(QStringLiteral("Msg")), call.asString(QStringLiteral("ClassName")),
                        call.asInteger(QStringLiteral("Code")));
    }).param(QStringLiteral("ClassName"), QStringLiteral("string"))
        .param(QStringLiteral("Msg"), QStringLiteral("string"))
        .param(QStringLiteral("Code"), QStringLiteral("integer"), 0);
    unit->function(QStringLiteral("HandledError"), QStringLiteral("string"), [](HostCall &call) {
        const std::optional<HandledError> e = call.handledError();
        if (!e) {
            call.setResult(QStringLiteral("none"));
            return;
        }
        QString text = QStringLiteral("%1/%2/%3").arg(e->className, e->message).arg(e->code);
        if (e->position)
            text += QStringLiteral("/%1:%2").arg(e->position->line).arg(e->position->column);
        call.setResult(text);
    });
    unit->procedure(QStringLiteral("SetThenFail"), [](HostCall &call) {
        // The var parameter is written before the possible throw, so a test can observe what
        // becomes of X when the call fails.
        call.setVar(QStringLiteral("X"), 42);
        if (call.asBoolean(QStringLiteral("Fail")))
            throw HostError(QStringLiteral("failed after setting"));
    }).param(QStringLiteral("X"), QStringLiteral("integer"), ParamMode::Var)
        .param(QStringLiteral("Fail"), QStringLiteral("boolean"));
    // Returns the number of arguments and their texts: [1, 'a'] gives "2:1,a" and an empty array
    // gives "0:".
    unit->function(QStringLiteral("CountArgs"), QStringLiteral("string"), [](HostCall &call) {
        const QVariantList args = call.asArrayOfConst(QStringLiteral("Args"));
        QStringList parts;
        for (const QVariant &v : args)
            parts.append(v.toString());
        call.setResult(QStringLiteral("%1:%2").arg(args.size()).arg(parts.join(QLatin1Char(','))));
    }).param(QStringLiteral("Args"), QStringLiteral("array of const"));
    // Without an argument the result is "Hello World". The parameter type varchar2 is a synonym
    // registered by makeRunUnit, not by this unit.
    unit->function(QStringLiteral("Greet"), QStringLiteral("string"), [](HostCall &call) {
        call.setResult(QStringLiteral("Hello ") + call.asString(QStringLiteral("Name")));
    }).param(QStringLiteral("Name"), QStringLiteral("varchar2"), QStringLiteral("World"));
    // The result names the overload that was chosen: Describe(5) gives "integer 5" and
    // Describe('5') gives "string 5".
    unit->function(QStringLiteral("Describe"), QStringLiteral("string"), [](HostCall &call) {
        call.setResult(QStringLiteral("integer %1").arg(call.asInteger(QStringLiteral("Value"))));
    }).param(QStringLiteral("Value"), QStringLiteral("integer")).setOverloaded();
    unit->function(QStringLiteral("Describe"), QStringLiteral("string"), [](HostCall &call) {
        call.setResult(QStringLiteral("string %1").arg(call.asString(QStringLiteral("Value"))));
    }).param(QStringLiteral("Value"), QStringLiteral("string")).setOverloaded();
    // a library routine that shares its name with an engine routine of other parameters
    unit->function(QStringLiteral("IntToHex"), QStringLiteral("string"), [](HostCall &call) {
        // The prefix shows that this routine ran and not the engine's: 255 gives "host ff".
        call.setResult(QStringLiteral("host ") + QString::number(call.asInteger(QStringLiteral("Value")), 16));
    }).param(QStringLiteral("Value"), QStringLiteral("integer"));
    unit->function(QStringLiteral("OldThing"), QStringLiteral("integer"), [](HostCall &call) { call.setResult(1); })
        .setDeprecated(QStringLiteral("use NewThing"));
    // This and Listed have an empty handler, so only their declarations are of use.
    unit->function(QStringLiteral("n____xHidden"), QStringLiteral("integer"), HostHandler());
    unit->function(QStringLiteral("Listed"), QStringLiteral("integer"), HostHandler());
    unit->constant(QStringLiteral("ItemLimit"), QStringLiteral("integer"), 5);
    // Registers the same name a second time with another value, so the order of these two lines
    // matters.
    unit->constant(QStringLiteral("ItemLimit"), QStringLiteral("integer"), 7);
    unit->constant(QStringLiteral("Greeting"), QStringLiteral("string"), QStringLiteral("hi"));
    // Holds a null pointer value, which is a valid QVariant and differs from a default constructed
    // one.
    unit->constant(QStringLiteral("NothingValue"), QStringLiteral("variant"), QVariant::fromValue(nullptr));
    unit->enumeration(QStringLiteral("TTestMode")).element(QStringLiteral("tmFirst")).element(QStringLiteral("tmSecond"))
        .element(QStringLiteral("tmThird"));
    return unit;
}

// Call this from a thread other than the script's. The predicate covers spurious wakeups and a
// script that got there first, but there is no time limit: it blocks until the script calls
// Reached.
void TestRun::waitUntilReached()
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return reached; });
}

ScriptOutcome runScript(const ScriptEngine &engine, const QString &text)
{
    ScriptOutcome outcome;
    const CompileResult compiled = engine.compile(text);
    // Messages are kept for successful compiles too, so warnings reach the outcome. Without a
    // program the function returns before anything runs.
    for (const CompileMessage &m : compiled.messages)
        outcome.messages.append(formatMessage(m));
    if (!compiled.program)
        return outcome;
    outcome.compiled = true;
    // Made anew for each call, so output and the freed count start afresh. It must outlive the
    // run, because the handlers use its address as their context.
    TestRun testRun;
    const RunResult result = ScriptEngine::runOnOwnThread(*compiled.program, nullptr, &testRun);
    outcome.output = testRun.output;
    outcome.status = result.status;
    if (result.error)
        outcome.error = formatError(*result.error);
    return outcome;
}

} // namespace scripttest
