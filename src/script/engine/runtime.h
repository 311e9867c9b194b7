#pragma once

// The run-time pieces of the checked tree: types, values, script objects,
// frames and the base classes of its nodes. A compiled program is immutable;
// everything that changes during a run lives in frames and the run context.

#include "script/engine/hostbinding.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace script {

// ClassRef: a class reference (`class of T`), the class in the cell's `i`, nil as 0.
enum class TypeKind { Void, Integer, Float, String, Boolean, Variant, Enum, Record, StaticArray, DynArray, ArrayOfConst, Class, Nil, Set, Routine, ClassRef };

struct ClassInfo;
struct RoutineInfo;
struct RunContext;

struct FieldInfo
{
    QString name;
    const struct Type *type = nullptr;
    int index = 0;
    Visibility visibility = Visibility::Public;
};

struct Type
{
    TypeKind kind = TypeKind::Void;
    QString name;
    const Type *element = nullptr; // arrays; sets: the base type
    qint64 low = 0;                // static arrays; sets: the ordinal of the first bit
    qint64 high = -1;
    const Type *indexType = nullptr; // static arrays indexed by an enumeration or Boolean: that type
    std::vector<FieldInfo> fields; // records
    ClassInfo *cls = nullptr;      // classes; class references: the class they name
    QStringList enumNames;         // enumerations, in order
    QList<qint64> enumValues;
    const RoutineInfo *signature = nullptr; // procedural types: the parameters and result
    std::vector<RoutineInfo *> methods;     // records: their methods
    bool ofObject = false;                  // procedural types: a method of an object

    bool isOrdinal() const { return kind == TypeKind::Integer || kind == TypeKind::Boolean || kind == TypeKind::Enum; }
    bool isAggregate() const { return kind == TypeKind::Record || kind == TypeKind::StaticArray; }
    // Sets of more than 64 elements (of Char, of Byte): their members are kept in the cell's `v`.
    bool isWideSet() const { return kind == TypeKind::Set && high - low >= 64; }
    // Sets of at most 64 elements: the bit of an element's ordinal, 0 for one outside the base type.
    quint64 setBit(qint64 ordinal) const
    {
        return ordinal < low || ordinal > high ? 0 : quint64(1) << (ordinal - low);
    }
    QString enumName(qint64 value) const;
};

struct ArrayData;
using ObjRef = std::shared_ptr<ScriptObject>;

// One storage cell. The checker knows the type of every cell, so a typed node
// reads the member of its type directly: integers, booleans and enumerations
// in `i`, sets of at most 64 elements in `i` (one bit per element), larger sets
// in `v` (SetMembers), floats in `f`, a var parameter's target in `ref`.
struct Value
{
    union {
        qint64 i = 0;
        double f;
        Value *ref;
    };
    QString s;
    QVariant v;
    ObjRef o;
    std::shared_ptr<ArrayData> a; // arrays and records
};

// The members of a set value, one bit per element from the type's `low` on: at
// most 256. A set of at most 64 elements keeps its first word in the cell's `i`;
// a larger one keeps all four words in the cell's `v` (none there: no member).
struct SetMembers
{
    static constexpr qint64 MaxElements = 256;
    std::array<quint64, 4> words{};

    static SetMembers of(const Value &cell, const Type *type);
    void storeIn(Value &cell, const Type *type) const;
    bool has(qint64 bit) const { return bit >= 0 && bit < MaxElements && ((words[size_t(bit / 64)] >> (bit % 64)) & 1); }
    void set(qint64 bit, bool member)
    {
        if (bit < 0 || bit >= MaxElements)
            return;
        const quint64 mask = quint64(1) << (bit % 64);
        words[size_t(bit / 64)] = member ? words[size_t(bit / 64)] | mask : words[size_t(bit / 64)] & ~mask;
    }
};

// One element of a compact array: integers, booleans, enumerations and sets in
// `i`, floats in `f`.
union Scalar {
    qint64 i;
    double f;
};

// Whether arrays of this element type keep their elements compact: eight
// bytes each instead of a whole cell, which keeps large arrays of numbers small.
inline bool isCompactElement(const Type *element)
{
    return element
           && (element->kind == TypeKind::Integer || element->kind == TypeKind::Float
               || element->kind == TypeKind::Boolean || element->kind == TypeKind::Enum
               || (element->kind == TypeKind::Set && !element->isWideSet()));
}

// The elements of an array (or the fields of a record): cells, or scalars for
// an array of a compact element type.
struct ArrayData
{
    std::vector<Value> items;
    std::vector<Scalar> scalars;
    bool compact = false;
    bool fixedLength = false; // a static array's elements (reached through a var open array)

    size_t size() const { return compact ? scalars.size() : items.size(); }
    // Element i as a cell: the element itself, or `scratch` holding a compact one.
    const Value &cellAt(size_t i, Value &scratch) const;
    // Grows or shrinks to `count` elements; new ones get the initial value of `element`.
    void resize(size_t count, const Type *element);
};

// A new array of `count` elements of `element`, each with its initial value.
std::shared_ptr<ArrayData> newArray(const Type *element, size_t count = 0);

void initValue(Value &cell, const Type *type);
// The elements a value of the type holds, those of its nested static arrays and
// records counted: what initValue takes; at most MaxElementCount + 1.
qint64 heldElements(const Type *type);
void copyValue(Value &target, const Value &source, const Type *type);
QVariant valueToVariant(const Value &cell, const Type *type);

struct PropertyInfo
{
    QString name;
    const Type *type = nullptr;
    RoutineInfo *reader = nullptr;
    RoutineInfo *writer = nullptr;
    int readField = -1; // a property on a field of a script class
    int writeField = -1;
    QList<const Type *> indexTypes;
    bool isDefault = false;
    Visibility visibility = Visibility::Public;
};

struct ClassInfo
{
    QString name;
    ClassInfo *parent = nullptr;
    const HostClass *host = nullptr;
    const Type *type = nullptr;
    std::vector<FieldInfo> fields; // inherited ones first
    std::vector<RoutineInfo *> methods; // own, in declaration order
    std::vector<RoutineInfo *> vtable;
    std::vector<PropertyInfo> properties;
    RoutineInfo *hostDestructor = nullptr;
    // class operators: "+=", "-=", "in" to the method
    QHash<QString, RoutineInfo *> operators;
    bool isInterface = false;
    std::vector<const ClassInfo *> interfaces; // the interfaces the class names

    // A descendant, or a class that implements the interface (itself or through an ancestor).
    bool inheritsFrom(const ClassInfo *other) const;
    // The method of this class that implements an interface's method.
    const RoutineInfo *implementation(const RoutineInfo *interfaceMethod) const;
    RoutineInfo *findMethod(const QString &key) const;
    const PropertyInfo *findProperty(const QString &key) const;
    const PropertyInfo *defaultProperty() const;
    const FieldInfo *findField(const QString &key) const;
};

// A script object: an instance of a script class, possibly wrapping a host
// object (owned or not), and for exceptions the error it carries.
class ScriptObject : public std::enable_shared_from_this<ScriptObject>
{
public:
    explicit ScriptObject(const ClassInfo *cls);
    ~ScriptObject();

    const ClassInfo *cls;
    std::vector<Value> fields;
    std::unique_ptr<HostObject> owned;
    HostObject *external = nullptr;
    std::weak_ptr<const void> liveness;
    bool destroyed = false;

    // exceptions
    QString message;
    qint64 code = 0;
    std::optional<SourcePosition> raisedAt;
    QStringList callStack; // innermost call first, taken where it was raised

    // The host object, or nullptr when none; a dead not-owned one raises.
    HostObject *hostObject() const;
    // Runs the host destructor once and frees an owned host object.
    void destroy();
};

struct Node
{
    int line = 0;
    int column = 0;
    int source = 0; // index into the program's source names

    virtual ~Node() = default;
};

struct Frame
{
    Value *cells = nullptr;
    Frame *outer = nullptr; // the frame of the enclosing routine
    ScriptObject *self = nullptr;
    RunContext *ctx = nullptr;
};

struct Expr : Node
{
    const Type *type = nullptr;
    bool assignable = false; // address() gives a cell

    virtual qint64 evalInt(Frame &f);
    virtual double evalFloat(Frame &f);
    virtual QString evalStr(Frame &f);
    virtual QVariant evalVar(Frame &f);
    virtual ObjRef evalObj(Frame &f);
    // Any type: writes the value into `target` (aggregates copied).
    virtual void evalInto(Frame &f, Value &target);
    // The cell of an assignable expression, else nullptr.
    virtual Value *address(Frame &) { return nullptr; }
    // The storage of an assignable integer, boolean, enumeration or float: the
    // member of its cell, or an element of a compact array (which has no cell).
    virtual qint64 *intAddress(Frame &f) { return &address(f)->i; }
    virtual double *floatAddress(Frame &f) { return &address(f)->f; }
    virtual bool isConstant() const { return false; }

    bool evalBool(Frame &f) { return evalInt(f) != 0; }
    // The value written into a cell of its own, for typed reads that go through evalInto.
    Value evalValue(Frame &f)
    {
        Value v;
        evalInto(f, v);
        return v;
    }
};
using ExprPtr = std::unique_ptr<Expr>;

enum class Flow { Normal, Break, Continue, Exit };

struct Stmt : Node
{
    virtual Flow exec(Frame &f) = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;

struct ParamInfo
{
    QString name;
    const Type *type = nullptr;
    ParamMode mode = ParamMode::Value;
    bool hasDefault = false;
    QVariant defaultValue;
};

struct RoutineInfo
{
    QString name;
    QString key;
    std::vector<ParamInfo> params;
    const Type *result = nullptr; // nullptr: procedure
    int level = 1;                // nesting depth of its frame; globals are 0
    int frameSize = 0;
    bool scalarFrame = false; // its frame holds scalars only: releasing it clears no text, variant or reference
    int resultSlot = -1;
    std::vector<std::pair<int, const Type *>> initSlots; // cells that need a value of their type
    StmtPtr body;
    bool defined = false;
    bool isForward = false;
    bool overloaded = false;
    QString deprecated;
    ClassInfo *owner = nullptr;
    Visibility visibility = Visibility::Public;
    bool isVirtual = false;
    bool isAbstract = false; // declared "abstract": calling it without an override raises
    bool isConstructor = false;
    bool isDestructor = false;
    bool isClassMethod = false; // `class function`, `class procedure`: called without an object
    const Type *recordOwner = nullptr; // a record's method: its first parameter is the record, Self
    int vtableIndex = -1;
    const HostFunction *host = nullptr;
    int line = 0;
    int column = 0;
    int source = 0;
};

// A script exception on its way up: the exception object.
struct ScriptThrow
{
    ObjRef exception;
};

// Unwinds a halted run past every except and finally part.
struct HaltSignal
{
    bool byScript = false; // the script called Halt: its run ends as finished
};

} // namespace script

Q_DECLARE_METATYPE(script::ObjRef)
