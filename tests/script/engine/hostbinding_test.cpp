/*
 * Checks the registration side and the call side of the host binding without compiling or running
 * a script. The registration tests fill a HostUnit through its chained builders and read the
 * stored descriptions back, by position or by a lookup that ignores case. The call tests use a
 * stub call whose object and context are set by hand, which leaves the typed helpers self() and
 * context() as the code under test.
 */
#include "script/engine/hostbinding.h"

#include <gtest/gtest.h>

using namespace script;

namespace {

// One of two unrelated host classes: a call bound to the other one must fail when it is asked for
// this one.
class Counter : public HostObject
{
public:
    QString hostClassName() const override { return QStringLiteral("TCounter"); }
};

class Other : public HostObject
{
public:
    QString hostClassName() const override { return QStringLiteral("TOther"); }
};

// A call that only knows its host object and context: enough for the
// typed helpers the header itself implements.
class SelfOnlyCall : public HostCall
{
public:
    // Not owned: the tests point it at objects on their own stack. Null stands for a call without
    // an object.
    HostObject *object = nullptr;
    std::any runContext;

    QString asString(const QString &) const override { return {}; }
    qint64 asInteger(const QString &) const override { return 0; }
    double asFloat(const QString &) const override { return 0; }
    bool asBoolean(const QString &) const override { return false; }
    QVariant asVariant(const QString &) const override { return {}; }
    ScriptObjectRef asObject(const QString &) const override { return {}; }
    HostObject *asHostObject(const QString &) const override { return nullptr; }
    QVariantList asArrayOfConst(const QString &) const override { return {}; }
    void setResult(const QVariant &) override {}
    void setResultObject(const ScriptObjectRef &) override {}
    void setVar(const QString &, const QVariant &) override {}
    // The null check comes before the dereference, so self<Counter>() on a call without an object
    // ends in a HostError, as the first check of its test expects.
    HostObject &selfObject() const override
    {
        if (!object)
            throw HostError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
        return *object;
    }
    void setConstructed(std::unique_ptr<HostObject>) override {}
    ScriptObjectRef wrapOwned(std::unique_ptr<HostObject>) override { return {}; }
    ScriptObjectRef wrapNotOwned(HostObject &) override { return {}; }
    // Returns a reference to the member, so a context assigned after the call object was made is
    // seen by the next context<T>().
    const std::any &hostContext() const override { return runContext; }
    std::optional<HandledError> handledError() const override { return std::nullopt; }
};

} // namespace

TEST(HostUnitTest, KeepsRegistrationOrderAndEntryDetails)
{
    HostUnit unit;
    unit.procedure(QStringLiteral("PrintLn"), [](HostCall &) {}).param(QStringLiteral("Text"), QStringLiteral("string"));
    // Each builder call returns the entry it has just extended, which is what makes the chain
    // work; the parameters are stored in the order of the param() calls.
    unit.function(QStringLiteral("Pad"), QStringLiteral("string"), [](HostCall &) {})
        .param(QStringLiteral("S"), QStringLiteral("string"), ParamMode::Const)
        .param(QStringLiteral("Width"), QStringLiteral("integer"), QVariant(10))
        .setOverloaded()
        .setDeprecated(QStringLiteral("use PadLeft"));
    // Registration accepts an empty handler and keeps it as it is; the last check sees it as
    // false.
    unit.function(QStringLiteral("n____xFormat"), QStringLiteral("string"), HostHandler());

    ASSERT_EQ(unit.functions().size(), 3u);
    const HostFunction &pad = unit.functions()[1];
    EXPECT_EQ(unit.functions()[0].name, QStringLiteral("PrintLn"));
    // A procedure is stored among the functions and differs by its empty result type.
    EXPECT_TRUE(unit.functions()[0].resultType.isEmpty());
    EXPECT_EQ(pad.params.size(), 2);
    EXPECT_EQ(pad.params[0].mode, ParamMode::Const);
    EXPECT_TRUE(pad.params[1].hasDefault);
    EXPECT_EQ(pad.params[1].defaultValue.toInt(), 10);
    EXPECT_TRUE(pad.overloaded);
    EXPECT_EQ(pad.deprecated, QStringLiteral("use PadLeft"));
    EXPECT_FALSE(unit.functions()[2].handler);
}

TEST(HostUnitTest, RepeatedConstantKeepsTheFirst)
{
    HostUnit unit;
    HostConstant &first = unit.constant(QStringLiteral("MaxItems"), QStringLiteral("integer"), 5);
    // The name differs only in capitals, so this is the same constant: the call hands back the
    // first entry, and the 7 is dropped without an error.
    HostConstant &again = unit.constant(QStringLiteral("MAXITEMS"), QStringLiteral("integer"), 7);
    EXPECT_EQ(&first, &again);
    ASSERT_EQ(unit.constants().size(), 1u);
    EXPECT_EQ(unit.findConstant(QStringLiteral("maxitems"))->value.toInt(), 5);
}

TEST(HostUnitTest, EnumerationElementsCountOnFromThePrevious)
{
    HostUnit unit;
    // mA starts at 0, mB is given 5, and mC goes on from there to 5 + 1 = 6.
    unit.enumeration(QStringLiteral("TMode")).element(QStringLiteral("mA")).element(QStringLiteral("mB"), 5)
        .element(QStringLiteral("mC"));
    const QList<HostEnumElement> &elements = unit.enumerations()[0].elements;
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(elements[0].value, 0);
    EXPECT_EQ(elements[1].value, 5);
    EXPECT_EQ(elements[2].value, 6);
}

TEST(HostUnitTest, ClassMembersAndLookupIgnoreCase)
{
    HostUnit unit;
    HostClass &list = unit.hostClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"));
    list.constructor(QStringLiteral("Create"), [](HostCall &) {});
    list.destructor(QStringLiteral("Destroy"), [](HostCall &) {});
    // The getter is registered as a method of its own and the property below refers to it by name;
    // being private does not hide it from findMethod().
    list.method(QStringLiteral("_GetItem"), QStringLiteral("string"), [](HostCall &) {}, Visibility::Private)
        .param(QStringLiteral("Index"), QStringLiteral("integer"));
    list.property(QStringLiteral("Strings"), QStringLiteral("string"), QStringLiteral("_GetItem"), QString())
        .index(QStringLiteral("Index"), QStringLiteral("integer"))
        .setDefault();
    list.classOperator(QStringLiteral("+="), QStringLiteral("string"), QStringLiteral("Add"));

    const HostClass *found = unit.findClass(QStringLiteral("tstringlist"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ancestor, QStringLiteral("TStrings"));
    // Methods keep their order of registration, so position 0 is the constructor and position 1
    // the destructor.
    EXPECT_EQ(found->methods[0].kind, MethodKind::Constructor);
    // The destructor is marked as an override although the registration above passes nothing to
    // ask for it.
    EXPECT_TRUE(found->methods[1].isOverride);
    EXPECT_EQ(found->findMethod(QStringLiteral("_getitem"))->visibility, Visibility::Private);
    EXPECT_TRUE(found->properties[0].isDefault);
    EXPECT_EQ(found->properties[0].indexes.size(), 1);
    EXPECT_EQ(found->operators[0].methodName, QStringLiteral("Add"));
    EXPECT_EQ(unit.findClass(QStringLiteral("TMissing")), nullptr);
}

TEST(HostObjectTest, LivenessTokenExpiresWithTheObject)
{
    // A weak pointer watches the object without keeping the token alive; it is declared outside
    // the inner block so that it can be asked after the object is gone.
    std::weak_ptr<const void> token;
    {
        Counter counter;
        token = counter.liveness();
        EXPECT_FALSE(token.expired());
    }
    EXPECT_TRUE(token.expired());
}

TEST(HostCallTest, SelfChecksTheHostClass)
{
    SelfOnlyCall call;
    EXPECT_THROW(call.self<Counter>(), HostError);
    Other other;
    call.object = &other;
    // EXPECT_THROW would only check the type. The error is caught by hand because its message and
    // class name are checked as well.
    try {
        call.self<Counter>();
        FAIL() << "a host object of another class must not pass";
    } catch (const HostError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid class typecast"));
        EXPECT_EQ(error.className(), QStringLiteral("EInvalidCast"));
    }
    Counter counter;
    call.object = &counter;
    // Comparing addresses shows that self() gives the bound object itself and not a copy.
    EXPECT_EQ(&call.self<Counter>(), &counter);
}

TEST(HostCallTest, ContextGivesThePointerOfItsType)
{
    SelfOnlyCall call;
    int value = 3;
    // An empty context gives null instead of throwing. The context is stored as an int pointer, so
    // asking for an int finds it and asking for a double gives null again.
    EXPECT_EQ(call.context<int>(), nullptr);
    call.runContext = &value;
    EXPECT_EQ(call.context<int>(), &value);
    EXPECT_EQ(call.context<double>(), nullptr);
}
