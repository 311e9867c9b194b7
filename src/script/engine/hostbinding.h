#pragma once

// The binding between the script engine and the program that hosts it.
//
// A library fills a HostUnit with what scripts may use besides the language:
// functions and procedures, constants, enumerations, synonyms of types, classes
// and binary operators. Each callable entry has a handler, a C++ function that
// the engine calls with a HostCall: the arguments by parameter name, the result,
// the var parameters, the host object of a method and the per-run host context.
// Entries without a handler are listed for the workbench only; scripts do not
// see them.
//
// Type names are plain texts ("integer", "string", "float", "boolean",
// "variant", "tdatetime", "array of const", "array of string", "array of
// integer", a synonym or a class name), compared ignoring case. They are
// resolved when the unit is attached to an engine, so a library may name a
// class that a later library registers.

#include "core/system/quelvarexception.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace script {

class HostCall;
class ScriptObject;

// A script object as a handler hands it on: the script keeps it alive as long
// as a reference to it exists.
using ScriptObjectRef = std::shared_ptr<ScriptObject>;

using HostHandler = std::function<void(HostCall &)>;

enum class Visibility { Private = 1, Protected = 2, Public = 3, Published = 4 };

enum class ParamMode { Value, Var, Const };

// An error a handler raises into the script: the script sees an object of the
// script class `className` (made below "Exception" when the script does not
// know it) with this message and code.
class HostError : public QuelvarException
{
public:
    explicit HostError(QString message, QString className = QStringLiteral("Exception"), qint64 code = 0)
        : QuelvarException(std::move(message)), m_className(std::move(className)), m_code(code)
    {
    }

    const QString &className() const noexcept { return m_className; }
    qint64 code() const noexcept { return m_code; }

private:
    QString m_className;
    qint64 m_code;
};

// The base of every program object that a script class wraps. Each object
// carries a liveness token: a script object that does not own its host object
// checks the token before every use, so an object that its owner has freed
// raises a script error instead of being touched.
class HostObject
{
public:
    HostObject() = default;
    HostObject(const HostObject &) = delete;
    HostObject &operator=(const HostObject &) = delete;
    virtual ~HostObject() = default;

    // The name of the script class that wraps objects of this kind.
    virtual QString hostClassName() const = 0;

    // Expires when this object is destroyed.
    std::weak_ptr<const void> liveness() const { return m_alive; }

private:
    std::shared_ptr<const char> m_alive = std::make_shared<const char>('\0');
};

struct HostParam
{
    QString name;
    QString type;
    ParamMode mode = ParamMode::Value;
    bool hasDefault = false;
    QVariant defaultValue;
};

// A function, procedure, method, constructor or destructor. An empty result
// type makes a procedure; an empty handler an entry listed for the workbench.
struct HostFunction
{
    QString name;
    QString resultType;
    QList<HostParam> params;
    HostHandler handler;
    bool overloaded = false;
    QString deprecated; // non-empty: using it warns with this text
    QString description; // one line for the workbench and the reference

    HostFunction &param(const QString &paramName, const QString &type, ParamMode mode = ParamMode::Value);
    HostFunction &param(const QString &paramName, const QString &type, const QVariant &defaultValue);
    HostFunction &setOverloaded(bool value = true);
    HostFunction &setDeprecated(const QString &text);
};

enum class MethodKind { Method, Constructor, Destructor };

struct HostMethod : HostFunction
{
    MethodKind kind = MethodKind::Method;
    Visibility visibility = Visibility::Public;
    // A destructor overrides the root one: `Free`, `Destroy` and the last
    // reference of an owned object run it before the host object is freed.
    bool isOverride = false;
};

// A property on accessor methods of its class; an empty accessor name means
// no read or no write access. Indexes are passed to the accessors first.
struct HostProperty
{
    QString name;
    QString type;
    QString readAccessor;
    QString writeAccessor;
    QList<HostParam> indexes; // 0 to 2
    Visibility visibility = Visibility::Published;
    bool isDefault = false; // `obj[i]` reads this property
    QString description;

    HostProperty &index(const QString &paramName, const QString &type);
    HostProperty &setDefault(bool value = true);
};

// A class operator: `obj += x`, `obj -= x` or `x in obj` calls the method.
struct HostClassOperator
{
    QString op; // "+=", "-=" or "in"
    QString operandType;
    QString methodName;
};

struct HostClass
{
    QString name;
    QString ancestor; // empty: the root class "TObject"
    QString description;
    std::deque<HostMethod> methods;
    std::deque<HostProperty> properties;
    std::deque<HostClassOperator> operators;

    HostMethod &method(const QString &methodName, const QString &resultType, HostHandler handler,
                       Visibility visibility = Visibility::Public);
    HostMethod &constructor(const QString &methodName, HostHandler handler);
    HostMethod &destructor(const QString &methodName, HostHandler handler);
    HostProperty &property(const QString &propertyName, const QString &type, const QString &readAccessor,
                           const QString &writeAccessor, Visibility visibility = Visibility::Published);
    HostClassOperator &classOperator(const QString &op, const QString &operandType, const QString &methodName);

    const HostMethod *findMethod(const QString &methodName) const;
};

struct HostConstant
{
    QString name;
    QString type; // "integer", "string" or "variant"
    QVariant value;
    QString description;
};

struct HostEnumElement
{
    QString name;
    qint64 value = 0;
};

struct HostEnumeration
{
    QString name;
    QString description;
    QList<HostEnumElement> elements;

    HostEnumeration &element(const QString &elementName, qint64 value);
    HostEnumeration &element(const QString &elementName); // the previous value plus one
};

struct HostSynonym
{
    QString name;
    QString type;
};

// A binary operator for one ordered pair of operand types; the handler reads
// "Left" and "Right" and sets the result.
struct HostBinaryOperator
{
    QString op; // the operator's token, for example "||"
    QString leftType;
    QString rightType;
    QString resultType;
    HostHandler handler;
};

// What one library or a set of libraries registers. Registrations keep their
// order; each returns the stored entry (its address stays valid for the
// unit's life) so that the caller can add parameters and flags.
class HostUnit
{
public:
    explicit HostUnit(QString name = QStringLiteral("zemu")) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }

    HostFunction &function(const QString &name, const QString &resultType, HostHandler handler);
    HostFunction &procedure(const QString &name, HostHandler handler);
    // A constant whose name is already registered is ignored: the first stays,
    // and the returned entry is that first one.
    HostConstant &constant(const QString &name, const QString &type, const QVariant &value);
    HostEnumeration &enumeration(const QString &name);
    // A synonym naming an engine type with the same meaning ("TDateTime" for
    // "float") is accepted as well.
    HostSynonym &synonym(const QString &name, const QString &type);
    HostClass &hostClass(const QString &name, const QString &ancestor = QString());
    HostBinaryOperator &binaryOperator(const QString &op, const QString &leftType, const QString &rightType,
                                       const QString &resultType, HostHandler handler);

    const std::deque<HostFunction> &functions() const { return m_functions; }
    const std::deque<HostConstant> &constants() const { return m_constants; }
    const std::deque<HostEnumeration> &enumerations() const { return m_enumerations; }
    const std::deque<HostSynonym> &synonyms() const { return m_synonyms; }
    const std::deque<HostClass> &classes() const { return m_classes; }
    const std::deque<HostBinaryOperator> &binaryOperators() const { return m_operators; }

    const HostClass *findClass(const QString &name) const;
    const HostConstant *findConstant(const QString &name) const;

    // Gives the entries that key names their one-line description: "Name"
    // for every function of that name (overloads included), a class or an
    // enumeration, else a constant; "Class.Member" for a class's methods or
    // property of that name. Names compare ignoring case. Returns how many
    // entries it described.
    int describe(const QString &key, const QString &text);

private:
    QString m_name;
    std::deque<HostFunction> m_functions;
    std::deque<HostConstant> m_constants;
    std::deque<HostEnumeration> m_enumerations;
    std::deque<HostSynonym> m_synonyms;
    std::deque<HostClass> m_classes;
    std::deque<HostBinaryOperator> m_operators;
};

// Where a script raised an error: the source ("*MainModule*", an include or a
// unit name) and its 1-based line and column.
struct SourcePosition
{
    QString source;
    int line = 0;
    int column = 0;
};

// The script exception an `except` part is handling.
struct HandledError
{
    QString className;
    QString message;
    qint64 code = 0;
    std::optional<SourcePosition> position;
};

// One call of a handler. Reading an argument that the call does not have, or
// in a form it cannot take, raises a HostError. A handler that raises leaves
// its var parameters as they were.
class HostCall
{
public:
    virtual ~HostCall() = default;

    virtual QString asString(const QString &param) const = 0;
    virtual qint64 asInteger(const QString &param) const = 0;
    virtual double asFloat(const QString &param) const = 0;
    virtual bool asBoolean(const QString &param) const = 0;
    virtual QVariant asVariant(const QString &param) const = 0;
    // The script object passed (nullptr for nil).
    virtual ScriptObjectRef asObject(const QString &param) const = 0;
    // The host object of the script object passed, nullptr for nil; a freed
    // not-owned object raises.
    virtual HostObject *asHostObject(const QString &param) const = 0;
    // An "array of const" argument, one variant per element in order.
    virtual QVariantList asArrayOfConst(const QString &param) const = 0;

    virtual void setResult(const QVariant &value) = 0;
    virtual void setResultObject(const ScriptObjectRef &object) = 0;
    // Written back to the caller's variable when the handler returns normally.
    virtual void setVar(const QString &param, const QVariant &value) = 0;

    // The host object of the script object whose method runs; none raises
    // "Invalid class typecast".
    virtual HostObject &selfObject() const = 0;
    // A constructor hands over the host object the new script object owns.
    virtual void setConstructed(std::unique_ptr<HostObject> object) = 0;

    // The script object of the script class named like the host object's
    // class; an unknown class raises "Unable to register external object of
    // type "NAME". Class not found". The owned form frees the object with the
    // script object; the not-owned form checks the object's liveness token.
    virtual ScriptObjectRef wrapOwned(std::unique_ptr<HostObject> object) = 0;
    virtual ScriptObjectRef wrapNotOwned(HostObject &object) = 0;

    // What the host handed to the run (std::any of a pointer).
    virtual const std::any &hostContext() const = 0;
    // The error of the innermost `except` part running, if any.
    virtual std::optional<HandledError> handledError() const = 0;

    template <class T> T &self() const
    {
        auto *object = dynamic_cast<T *>(&selfObject());
        if (!object)
            throw HostError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
        return *object;
    }

    template <class T> T *context() const
    {
        const auto *pointer = std::any_cast<T *>(&hostContext());
        return pointer ? *pointer : nullptr;
    }
};

} // namespace script
