/*
 * Evaluation support for script trees: it sets up, copies and converts the cells that hold values,
 * manages the lifetime of script objects, and carries out calls. CallExpr::run picks the target
 * and its object, puts the arguments into cells, and passes them to invokeScript or invokeHost;
 * var proxies are written back and the result is read before the frame's cells are cleared. Errors
 * travel as ScriptThrow, built by RunContext::raise with position and call stack. An error from a
 * destructor run by a last reference waits in the RunContext until checkpoint throws it. An
 * ActiveRun must exist before objects are made, because they remember the run's serial.
 */
#include "script/engine/nodes.h"

#include "core/system/systemexception.h"
#include "core/system/widemask.h"
#include "script/engine/debugger.h"
#include "script/engine/hostlimits.h"
#include "script/engine/variantarray.h"
#include "script/engine/variantdate.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace script {

// ---- types and values

QString Type::enumName(qint64 value) const
{
    // The two lists run in parallel: the position of the value in enumValues picks the name in
    // enumNames. A value without a name is shown as its number, so 7 in an enum that has no 7
    // gives "7".
    const int at = int(enumValues.indexOf(value));
    return at >= 0 ? enumNames.at(at) : QString::number(value);
}

// The result refers either into the array or to the caller's scratch cell. For a compact array,
// the next call with the same scratch overwrites it, so use or copy the value before asking for
// another element.
const Value &ArrayData::cellAt(size_t i, Value &scratch) const
{
    if (!compact)
        return items[i];
    // Compact elements go through `i` whatever their type, floats included; this relies on `i` and
    // `f` sharing their storage.
    scratch.i = scalars[i].i;
    return scratch;
}

void ArrayData::resize(size_t count, const Type *element)
{
    if (compact) {
        scalars.resize(count); // zero: 0, 0.0, False and the first element
        return;
    }
    // Elements below the old size keep their values, and initValue runs just for the added ones.
    // When the array shrinks, the loop has nothing to do.
    const size_t old = items.size();
    items.resize(count);
    for (size_t i = old; i < count; ++i)
        initValue(items[i], element);
}

std::shared_ptr<ArrayData> newArray(const Type *element, size_t count)
{
    auto data = std::make_shared<ArrayData>();
    // The storage form must be settled before resize, which fills either `scalars` or `items`
    // depending on it.
    data->compact = isCompactElement(element);
    data->resize(count, element);
    return data;
}

// Gives the cell an array that no other cell shares, ready to change its length. Assigning a
// dynamic array shares its data (see copyValue); the sharing ends here, so that resizing one
// variable leaves the length of the other alone. A nil cell gets a new array, and an array with
// one holder is returned as it is.
ArrayData &resizableArray(Frame &f, const Node &at, Value &cell, const Type *element)
{
    if (cell.a && cell.a->fixedLength)
        f.ctx->raise(at, QStringLiteral("Exception"), QStringLiteral("The length of a static array cannot change"));
    if (!cell.a) {
        cell.a = newArray(element);
    } else if (cell.a.use_count() > 1) {
        auto copy = std::make_shared<ArrayData>();
        copy->compact = cell.a->compact;
        copy->scalars = cell.a->scalars;
        copy->items.resize(cell.a->items.size());
        // Elements are copied by their type: a record inside gets storage of its own, while an
        // inner dynamic array stays shared until it is resized itself.
        for (size_t i = 0; i < copy->items.size(); ++i)
            copyValue(copy->items[i], cell.a->items[i], element);
        cell.a = std::move(copy);
    }
    return *cell.a;
}

// Unpacks a set cell into 64-bit words. A narrow set is one word in `i`, a wide one is the raw
// bytes of four words kept as a byte array in `v`. storeIn is the reverse, and both must agree on
// this layout.
SetMembers SetMembers::of(const Value &cell, const Type *type)
{
    SetMembers members;
    if (!type->isWideSet()) {
        members.words[0] = quint64(cell.i);
        return members;
    }
    const QByteArray bytes = cell.v.toByteArray();
    // An empty wide set is stored as an invalid variant, which gives no bytes. The size test then
    // skips the copy and leaves the members as constructed.
    if (bytes.size() == qsizetype(sizeof(members.words)))
        std::memcpy(members.words.data(), bytes.constData(), sizeof(members.words));
    return members;
}

void SetMembers::storeIn(Value &cell, const Type *type) const
{
    if (!type->isWideSet()) {
        cell.i = qint64(words[0]);
        return;
    }
    // The empty set has one stored form, an invalid variant, which is also what a cleared cell
    // holds. A set emptied by the script therefore looks the same as one never assigned.
    if (words == std::array<quint64, 4>{})
        cell.v = QVariant();
    else
        cell.v = QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words));
}

// Gives a cleared cell the starting value of its type. Just records and static arrays need
// storage, built here down through nested ones; for the other types the cleared cell already is
// the starting value, so the caller must pass a cleared one.
void initValue(Value &cell, const Type *type)
{
    switch (type->kind) {
    case TypeKind::Record: {
        auto data = std::make_shared<ArrayData>();
        data->items.resize(type->fields.size());
        for (size_t i = 0; i < type->fields.size(); ++i)
            initValue(data->items[i], type->fields[i].type);
        cell.a = std::move(data);
        break;
    }
    case TypeKind::StaticArray:
        // Both bounds count: 1..3 gives 3 - 1 + 1 = 3 elements. Bounds such as 1..0 give none, and
        // the max keeps a negative difference from turning into a huge size_t.
        cell.a = newArray(type->element, size_t(std::max<qint64>(0, type->high - type->low + 1)));
        cell.a->fixedLength = true;
        break;
    default:
        break;
    }
}

// Counts the elements a value of this type would take, without taking any memory, so that
// invokeScript can refuse an oversized local first. The count stops at one more than
// MaxElementCount, which is enough to tell that the limit is passed. A dynamic array counts as 1,
// since it starts without elements.
qint64 heldElements(const Type *type)
{
    constexpr qint64 beyond = MaxElementCount + 1;
    switch (type->kind) {
    case TypeKind::StaticArray: {
        const qint64 count = std::max<qint64>(0, type->high - type->low + 1);
        // An element counts for at least 1 even when it is an empty static array, because the
        // outer array still holds a cell for it. It also keeps the division below from dividing by
        // zero.
        const qint64 each = std::max<qint64>(1, heldElements(type->element));
        // The division tests the product without computing it, so it cannot overflow. If `beyond`
        // were 1001, 300 elements of 4 each would compare 300 with 1001 / 4 = 250 and give 1001,
        // while 200 of 4 would give 800.
        return count > beyond / each ? beyond : std::min(beyond, count * each);
    }
    case TypeKind::Record: {
        qint64 total = 0;
        for (const auto &field : type->fields)
            total = std::min(beyond, total + heldElements(field.type));
        return std::max<qint64>(1, total);
    }
    default:
        return 1;
    }
}

// Writes just the members of the cell that the type uses and leaves the others untouched. Objects
// and dynamic arrays are shared by the copy, while records and static arrays are duplicated.
void copyValue(Value &target, const Value &source, const Type *type)
{
    switch (type->kind) {
    case TypeKind::Integer:
    case TypeKind::Boolean:
    case TypeKind::Enum:
        target.i = source.i;
        break;
    case TypeKind::Set:
        if (type->isWideSet())
            target.v = source.v;
        else
            target.i = source.i;
        break;
    case TypeKind::Float:
        target.f = source.f;
        break;
    case TypeKind::String:
        target.s = source.s;
        break;
    case TypeKind::Variant:
        target.v = source.v;
        break;
    case TypeKind::Class:
    case TypeKind::Nil:
        target.o = source.o;
        break;
    case TypeKind::ClassRef:
        target.i = source.i; // the class
        break;
    case TypeKind::Routine:
        target.i = source.i; // the routine
        target.o = source.o; // and for a method its object
        break;
    case TypeKind::Record:
    case TypeKind::StaticArray: {
        // value types: a copy of every element
        auto data = std::make_shared<ArrayData>();
        // The new data is complete before it replaces target.a, so source and target may be the
        // same cell. A source without storage gives an empty block.
        if (source.a && source.a->compact) {
            data->compact = true;
            data->scalars = source.a->scalars;
        } else if (source.a) {
            data->items.resize(source.a->items.size());
            const bool record = type->kind == TypeKind::Record;
            for (size_t i = 0; i < data->items.size(); ++i)
                copyValue(data->items[i], source.a->items[i], record ? type->fields[i].type : type->element);
        }
        // Taken from the type and not from the source, so a copied static array keeps refusing a
        // change of length in resizableArray.
        data->fixedLength = type->kind == TypeKind::StaticArray;
        target.a = std::move(data);
        break;
    }
    case TypeKind::DynArray:
    case TypeKind::ArrayOfConst:
        // Both cells now refer to the same elements; resizableArray makes the separate copy when
        // one of them is to change its length.
        target.a = source.a;
        break;
    case TypeKind::Void:
        break;
    }
}

QVariant valueToVariant(const Value &cell, const Type *type)
{
    switch (type->kind) {
    case TypeKind::Integer:
    case TypeKind::Enum:
        return QVariant(cell.i);
    case TypeKind::Boolean:
        return QVariant(cell.i != 0);
    case TypeKind::Float:
        return QVariant(cell.f);
    case TypeKind::String:
        return QVariant(cell.s);
    case TypeKind::Variant:
        return cell.v;
    case TypeKind::Class:
    case TypeKind::Nil:
        // A nil object becomes a nullptr variant, which variantTypeName calls Null. An invalid
        // variant would read as Empty instead.
        return cell.o ? QVariant::fromValue(cell.o) : QVariant::fromValue(nullptr);
    case TypeKind::DynArray:
    case TypeKind::StaticArray:
    case TypeKind::ArrayOfConst: {
        QVariantList list;
        if (cell.a) {
            Value scratch;
            for (size_t i = 0; i < cell.a->size(); ++i)
                list.append(valueToVariant(cell.a->cellAt(i, scratch), type->element ? type->element : type));
        }
        return list;
    }
    case TypeKind::Set: {
        // its elements: their ordinals, for a set of Char the characters
        QVariantList list;
        const SetMembers members = SetMembers::of(cell, type);
        // Members are stored relative to the lower bound: in a set over 5..10 the ordinal 7 is bit
        // 7 - 5 = 2. The loop goes through the ordinals, so the list comes out in ascending order.
        for (qint64 ordinal = type->low; ordinal <= type->high; ++ordinal) {
            if (!members.has(ordinal - type->low))
                continue;
            if (type->element->kind == TypeKind::String)
                list.append(QString(QChar(char16_t(ordinal))));
            else
                list.append(ordinal);
        }
        return list;
    }
    case TypeKind::Record:
    case TypeKind::Routine:
    case TypeKind::ClassRef:
    case TypeKind::Void:
        break;
    }
    return {};
}

QString variantTypeName(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("Empty");
    // Dates and arrays are recognised by their own tests before the switch, since none of its
    // cases knows them.
    if (isVariantDate(v))
        return QStringLiteral("Date");
    if (isVariantArray(v))
        return QStringLiteral("Array");
    switch (v.typeId()) {
    case QMetaType::Nullptr:
        return QStringLiteral("Null");
    case QMetaType::QString:
        return QStringLiteral("String");
    case QMetaType::Double:
        return QStringLiteral("Double");
    case QMetaType::Bool:
        return QStringLiteral("Boolean");
    default:
        return QStringLiteral("Int64");
    }
}

// Empty and Null are treated alike by the conversions below: they read as 0 or as the empty text
// and raise nothing.
static bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

qint64 variantToInt(const QVariant &v, Frame &f, const Node &at)
{
    if (isNullVariant(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
        // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(v.toDouble()));
    case QMetaType::QString: {
        bool ok = false;
        // Blanks around the number are accepted, but the rest must be a whole integer: " 42 "
        // gives 42, while "4.2" raises EVariantError and is not rounded.
        const qint64 value = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            f.ctx->raise(at, QStringLiteral("EVariantError"),
                         QStringLiteral("Could not convert variant of type (String) into type (Int64)"));
        return value;
    }
    default:
        return v.toLongLong();
    }
}

double variantToFloat(const QVariant &v, Frame &f, const Node &at)
{
    if (isNullVariant(v))
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // The default locale is tried first and the plain form with a decimal point second. With a
        // decimal comma in the locale, "1,5" is read by the first attempt. A text that both would
        // accept gets the locale's meaning.
        double value = QLocale().toDouble(v.toString().trimmed(), &ok);
        if (!ok)
            value = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            f.ctx->raise(at, QStringLiteral("EVariantError"),
                         QStringLiteral("Could not convert variant of type (String) into type (Double)"));
        return value;
    }
    return v.toDouble();
}

QString variantToString(const QVariant &v)
{
    if (isNullVariant(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        return floatToText(v.toDouble());
    // Spelled out because QVariant's own conversion would give "true" and "false" in lower case.
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// ---- classes and objects

bool ClassInfo::inheritsFrom(const ClassInfo *other) const
{
    // A class counts as inheriting from itself. Each class on the parent chain is checked, and
    // when an interface is asked for, the interfaces of each are searched too, recursively, so a
    // parent of an implemented interface also matches.
    for (const ClassInfo *c = this; c; c = c->parent) {
        if (c == other)
            return true;
        if (other->isInterface) {
            for (const ClassInfo *i : c->interfaces) {
                if (i->inheritsFrom(other))
                    return true;
            }
        }
    }
    return false;
}

// Finds a method by key and number of parameters, nearest class first; constructors, destructors
// and class methods do not qualify. A virtual match is looked up again in the vtable of this
// class, so the object's own override is called. A nullptr result makes interfaceTarget raise
// EInvalidCast.
const RoutineInfo *ClassInfo::implementation(const RoutineInfo *interfaceMethod) const
{
    for (const ClassInfo *c = this; c; c = c->parent) {
        for (const RoutineInfo *m : c->methods) {
            if (m->key == interfaceMethod->key && m->params.size() == interfaceMethod->params.size()
                && !m->isClassMethod && !m->isConstructor && !m->isDestructor)
                return m->vtableIndex >= 0 ? vtable[size_t(m->vtableIndex)] : m;
        }
    }
    return nullptr;
}

// The nearest class wins, so a method declared again in a subclass hides the inherited one of the
// same key.
RoutineInfo *ClassInfo::findMethod(const QString &key) const
{
    for (const ClassInfo *c = this; c; c = c->parent) {
        for (RoutineInfo *m : c->methods) {
            if (m->key == key)
                return m;
        }
    }
    return nullptr;
}

// The key must already be in lower case: the property's name is lowered for the comparison, the
// key is not. The nearest class wins, as in findMethod.
const PropertyInfo *ClassInfo::findProperty(const QString &key) const
{
    for (const ClassInfo *c = this; c; c = c->parent) {
        for (const PropertyInfo &p : c->properties) {
            if (p.name.toLower() == key)
                return &p;
        }
    }
    return nullptr;
}

const PropertyInfo *ClassInfo::defaultProperty() const
{
    for (const ClassInfo *c = this; c; c = c->parent) {
        for (const PropertyInfo &p : c->properties) {
            if (p.isDefault)
                return &p;
        }
    }
    return nullptr;
}

const FieldInfo *ClassInfo::findField(const QString &key) const
{
    // The list of a class includes its inherited fields, so no parent is walked (errorClass copies
    // them for the same reason). Searching from the back finds the later of two fields with the
    // same name. The key must be in lower case.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        if (it->name.toLower() == key)
            return &*it;
    }
    return nullptr;
}

// Makes one cell for each field of the class, at the same index, so a field's index in the class
// is also its index in the object.
ScriptObject::ScriptObject(const ClassInfo *c) : cls(c)
{
    fields.resize(c->fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        initValue(fields[i], c->fields[i].type);
}

namespace {

// The fields of freed objects still to be released, each with the index of its
// next field. Releasing a field can free the object it refers to, and that one's
// fields would be released within, and so on down a chain: an object freed while
// a release is under way leaves its fields here instead, and the outermost
// release takes them in a loop, depth first in field order as nested releases
// would, so that however long a chain is it is freed with a flat stack.
struct PendingFields
{
    std::vector<Value> cells;
    size_t next = 0;
};

// Set while a release is under way on this thread, and then points to the list on the stack of the
// outermost releaseFields. It is per thread, so releases on different threads do not mix.
thread_local std::vector<PendingFields> *pendingFields = nullptr;

void releaseFields(std::vector<Value> fields)
{
    if (fields.empty())
        return;
    // A nested release just hands its fields over and returns; the loop of the outermost call
    // takes them.
    if (pendingFields) {
        pendingFields->push_back({std::move(fields), 0});
        return;
    }
    std::vector<PendingFields> pending;
    pending.push_back({std::move(fields), 0});
    // Declared after `pending`, so it is destroyed first and the thread's pointer is cleared
    // before the list it points to goes away.
    struct Active
    {
        explicit Active(std::vector<PendingFields> *list) { pendingFields = list; }
        ~Active() { pendingFields = nullptr; }
    } active(&pending);
    while (!pending.empty()) {
        // The newest entry is worked first. When an object holds b and then c, and b was the last
        // reference to another object, the order is b, that object's fields, then c. The reference
        // is taken anew in each round, because an added entry may move the others in memory.
        PendingFields &top = pending.back();
        if (top.next == top.cells.size()) {
            pending.pop_back();
            continue;
        }
        // Moved out first: what its release frees may add to the list.
        const Value released = std::move(top.cells[top.next++]);
    }
}

} // namespace

// The host object goes first, then the script fields, which go through the pending list so that
// long chains do not nest.
ScriptObject::~ScriptObject()
{
    destroy();
    releaseFields(std::move(fields));
}

// Returns the host object behind this one, or nullptr for an object with none, such as a plain
// script object or one already destroyed. The pointer is borrowed and must not be deleted by the
// caller.
HostObject *ScriptObject::hostObject() const
{
    if (owned)
        return owned.get();
    if (external) {
        // The wrapper does not own an external object, which the host may free at any time. The
        // expired token shows that this happened, before the stale pointer is handed out.
        if (liveness.expired())
            throw HostError(QStringLiteral("Object of class \"%1\" was already freed").arg(cls->name));
        return external;
    }
    return nullptr;
}

// Ends the object while references to it may remain: it is marked, and the host side is let go.
// The script fields stay until the last reference goes. A second call, such as the one from
// ~ScriptObject after Free, finds nothing left to release.
void ScriptObject::destroy()
{
    destroyed = true;
    owned.reset();
    external = nullptr;
}

// Raises for nil and for a destroyed object. The result is borrowed, so the caller must keep its
// ObjRef for as long as it uses the reference. A destroyed object still has its memory while
// references remain, which is why its class name can be read for the message.
ScriptObject &checkedObject(Frame &f, const Node &at, const ObjRef &o)
{
    if (!o)
        f.ctx->raise(at, QStringLiteral("Exception"), QStringLiteral("Object not instantiated"));
    if (o->destroyed)
        f.ctx->raise(at, QStringLiteral("Exception"),
                     QStringLiteral("Object of class \"%1\" was already freed").arg(o->cls->name));
    return *o;
}

const ClassInfo &checkedClass(Frame &f, const Node &at, qint64 ref)
{
    const ClassInfo *cls = classOfRef(ref);
    if (!cls)
        f.ctx->raise(at, QStringLiteral("Exception"), QStringLiteral("Class reference is nil"));
    return *cls;
}

// ---- run context

Value *FramePool::acquire(int size)
{
    const size_t count = size_t(size);
    if (!m_blocks.empty()) {
        Block &block = m_blocks[m_current];
        // A frame is never split over two blocks. With 4000 of 4096 cells used, a frame of 200
        // would need 4200, so it goes to the next block and the 96 cells left stay unused until
        // frames above are given back.
        if (block.used + count <= block.size) {
            Value *cells = block.cells.get() + block.used;
            block.used += count;
            return cells;
        }
        if (block.used > 0)
            ++m_current; // the frames in this block stay where they are
    }
    // an empty block, big enough for the frame
    const size_t capacity = std::max(count, blockCells);
    // Also true for the first frame of an empty pool. Adding a block may move the Block entries
    // but not the cells they own, so pointers handed out earlier stay valid.
    if (m_current == m_blocks.size())
        m_blocks.push_back(Block{std::make_unique<Value[]>(capacity), capacity, 0});
    else if (m_blocks[m_current].size < count)
        m_blocks[m_current] = Block{std::make_unique<Value[]>(capacity), capacity, 0};
    // Either the block is new or it lies beyond the last frame and is empty, so `used` is set and
    // not added to.
    Block &block = m_blocks[m_current];
    block.used = count;
    return block.cells.get();
}

void FramePool::release(int size, Value *cells, bool scalarOnly)
{
    // Clearing may free an object whose destructor runs: its frames go above
    // these cells and are given back before the clearing goes on.
    for (int i = 0; i < size; ++i) {
        Value &c = cells[i];
        // For a frame of scalars this store is the whole clearing. The next call relies on finding
        // its cells cleared, because initValue sets up just the types that need storage.
        c.i = 0;
        if (scalarOnly)
            continue;
        if (!c.s.isNull())
            c.s = QString();
        if (c.v.isValid())
            c.v = QVariant();
        if (c.o)
            c.o.reset();
        if (c.a)
            c.a.reset();
    }
    // Looked up after the clearing: a destructor run by it may have added blocks, which can move
    // the entries, and by now m_current is back on the block of these cells.
    Block &block = m_blocks[m_current];
    Q_ASSERT(cells == block.cells.get() + block.used - size_t(size));
    block.used -= size_t(size);
    // One step back is enough, since acquire moves on just from a block that still has frames in
    // it. So each block before the current one is in use.
    if (block.used == 0 && m_current > 0)
        --m_current;
}

namespace {

// The cells of one call, given back to the pool however the call ends.
class PooledFrame
{
public:
    PooledFrame(FramePool &pool, int size, bool scalarOnly = false)
        : m_pool(pool), m_size(size), m_scalarOnly(scalarOnly), m_cells(pool.acquire(size))
    {
    }
    ~PooledFrame() { m_pool.release(m_size, m_cells, m_scalarOnly); }
    // A copy would give the same cells back twice and break the count in the pool.
    PooledFrame(const PooledFrame &) = delete;
    PooledFrame &operator=(const PooledFrame &) = delete;
    Value *get() const { return m_cells; }
    Value &operator[](size_t i) const { return m_cells[i]; }

private:
    FramePool &m_pool;
    int m_size;
    bool m_scalarOnly;
    Value *m_cells;
};

} // namespace

// Called by poll when the debugger has a request or a destructor left an error. The debugger comes
// first, so a halt there unwinds the run without raising the deferred error.
void RunContext::checkpoint()
{
    if (debugger) {
        try {
            debugger->checkpoint();
        } catch (const HaltSignal &) {
            // Set before the unwinding starts, so that objects released on the way out are deleted
            // without running their destructors.
            halting = true;
            throw;
        }
    }
    if (deferredError) {
        // The slot is emptied before the throw; otherwise the next poll, perhaps in the handler of
        // this error, would raise it again.
        ScriptThrow thrown{std::move(deferredError)};
        deferredError.reset();
        throw thrown;
    }
}

void invokeMethod(Frame &f, const Node &site, const RoutineInfo *r, ScriptObject *self);

namespace {

thread_local RunContext *activeRun = nullptr;

// The destructor of a class when it has one of its own, else nullptr.
const RoutineInfo *ownDestructor(const ClassInfo *cls)
{
    // Slot 0 of a vtable is the destructor, already the version of the most derived class. Classes
    // made by errorClass have an empty vtable and so none. A destructor with neither a body nor a
    // handler counts as none, which gives its objects a plain shared_ptr in makeObject.
    const RoutineInfo *d = cls->vtable.empty() ? nullptr : cls->vtable[0];
    return d && (d->body || (d->host && d->host->handler)) ? d : nullptr;
}

// Runs an object's destructor when its last reference goes. An error it raises
// cannot leave the release that ran it; the run raises it at its next statement.
struct LastReference
{
    RunContext *ctx;
    quint64 serial;

    void operator()(ScriptObject *object) const
    {
        // The order of the tests matters. The run may be over and its context gone, so `ctx` is
        // read only after it has proved to be the active run here; the serial then tells whether
        // it is the same run or a later one at that address. In the other cases the object is
        // deleted without its destructor.
        if (object->destroyed || activeRun != ctx || ctx->serial != serial || ctx->halting) {
            delete object;
            return;
        }
        // Carries this same deleter, so when the last reference goes again the deleter is called a
        // second time; `destroyed` is set by then and the object is deleted. If the destructor
        // stored `Self` somewhere, the object lives on, marked as destroyed.
        const ObjRef revived(object, *this); // alive (and `Self`) while its destructor runs
        const RoutineInfo *destructor = ownDestructor(object->cls);
        // A release has no node of its own in the tree, so the call stack and errors get the place
        // where the destructor is declared.
        Node site;
        site.line = destructor->line;
        site.column = destructor->column;
        site.source = destructor->source;
        // Set aside for the call, since poll would otherwise raise it at the first statement of
        // this destructor, to which it does not belong.
        ObjRef pending = std::move(ctx->deferredError); // not raised inside this destructor
        ctx->deferredError.reset();
        try {
            invokeMethod(*ctx->globalFrame, site, destructor, object);
        } catch (const ScriptThrow &thrown) {
            // The earliest error is kept: when one was already waiting, the one from this
            // destructor is dropped.
            if (!pending)
                pending = thrown.exception;
        } catch (const HaltSignal &) {
            // A halt cannot be thrown out of a deleter either, so it is kept as the flag, which
            // stops further destructors.
            ctx->halting = true;
        } catch (const std::exception &e) {
            if (!pending)
                pending = ctx->makeError(QStringLiteral("Exception"), QString::fromUtf8(e.what()), 0);
        }
        ctx->deferredError = std::move(pending);
        object->destroy();
    }
};

} // namespace

ActiveRun::ActiveRun(RunContext &ctx) : m_previous(activeRun)
{
    // One counter for the runs of all threads. The first serial is 1, so a context whose run never
    // started, with serial 0, matches no running one.
    static std::atomic<quint64> runs{0};
    ctx.serial = ++runs;
    activeRun = &ctx;
}

ActiveRun::~ActiveRun()
{
    // Runs can nest on a thread: the outer one becomes active again, and the destructors of its
    // objects run once more.
    activeRun = m_previous;
}

// The serial is copied into the deleter here, so the run must already have been marked by
// ActiveRun. An object made earlier would carry another serial and be deleted without its
// destructor.
ObjRef makeObject(RunContext &ctx, const ClassInfo *cls)
{
    if (!ownDestructor(cls))
        return std::make_shared<ScriptObject>(cls);
    return ObjRef(new ScriptObject(cls), LastReference{&ctx, ctx.serial});
}

const ClassInfo *RunContext::errorClass(const QString &name)
{
    // Names are matched without regard to case, first among the script's classes, then among those
    // made earlier in this run, so a name raised twice gives the same class.
    const QString key = name.toLower();
    if (ClassInfo *c = program->classByKey.value(key))
        return c;
    for (const ClassInfo &c : extraClasses) {
        if (c.name.toLower() == key)
            return &c;
    }
    // a class the host raises that the script does not know: made below Exception
    ClassInfo &c = extraClasses.emplace_back();
    // Objects and types keep pointers to these entries. A deque leaves existing elements in place
    // when one is added at the end, so the pointers stay valid.
    c.name = name;
    c.parent = program->exceptionClass;
    // Copied because an object makes its cells from the list of its own class and findField does
    // not look at the parent.
    c.fields = program->exceptionClass->fields;
    Type &t = extraTypes.emplace_back();
    t.kind = TypeKind::Class;
    t.name = name;
    t.cls = &c;
    c.type = &t;
    return &c;
}

SourcePosition RunContext::positionOf(const Node &node) const
{
    // A node whose source index lies outside the list gets an empty source name, as value() does
    // not fail.
    return SourcePosition{program->sources.value(node.source), node.line, node.column};
}

ObjRef RunContext::makeError(const QString &className, const QString &message, qint64 code)
{
    // Makes the error object without position or call stack. raise adds both; an error that
    // LastReference builds goes without them.
    ObjRef error = makeObject(*this, errorClass(className));
    error->message = message;
    error->code = code;
    return error;
}

static QStringList describeStack(const RunContext &ctx)
{
    QStringList lines;
    // Innermost call first. The line and column are those of the place the routine was called
    // from, not of the routine itself; a method is written with its class, as in "TItem.Save
    // [line: 12, column: 3]".
    for (auto it = ctx.callStack.rbegin(); it != ctx.callStack.rend(); ++it) {
        lines.append(QStringLiteral("%1 [line: %2, column: %3]")
                         .arg(it->routine->owner ? it->routine->owner->name + QLatin1Char('.') + it->routine->name
                                                 : it->routine->name)
                         .arg(it->site->line)
                         .arg(it->site->column));
    }
    return lines;
}

void RunContext::raise(const Node &at, const QString &className, const QString &message, qint64 code)
{
    // The error is completed before the throw, because unwinding removes the entries of the call
    // stack that it describes.
    ObjRef error = makeError(className, message, code);
    error->raisedAt = positionOf(at);
    error->callStack = describeStack(*this);
    throw ScriptThrow{std::move(error)};
}

// ---- default conversions of the typed reads

qint64 Expr::evalInt(Frame &f)
{
    // Just a variant is converted. For the other types `i` is read as it is, so a float is not
    // rounded here and the caller must know that the node gives an integer-like value.
    if (type->kind == TypeKind::Variant)
        return variantToInt(evalVar(f), f, *this);
    return evalValue(f).i;
}

double Expr::evalFloat(Frame &f)
{
    switch (type->kind) {
    case TypeKind::Integer:
        return double(evalInt(f));
    case TypeKind::Variant:
        return variantToFloat(evalVar(f), f, *this);
    default:
        return evalValue(f).f;
    }
}

QString Expr::evalStr(Frame &f)
{
    if (type->kind == TypeKind::Variant)
        return variantToString(evalVar(f));
    return evalValue(f).s;
}

QVariant Expr::evalVar(Frame &f)
{
    switch (type->kind) {
    case TypeKind::Integer:
    case TypeKind::Enum:
        return QVariant(evalInt(f));
    case TypeKind::Boolean:
        return QVariant(evalInt(f) != 0);
    case TypeKind::Float:
        return QVariant(evalFloat(f));
    case TypeKind::String:
        return QVariant(evalStr(f));
    case TypeKind::Class:
    case TypeKind::Nil: {
        ObjRef o = evalObj(f);
        return o ? QVariant::fromValue(o) : QVariant::fromValue(nullptr);
    }
    default:
        return valueToVariant(evalValue(f), type);
    }
}

ObjRef Expr::evalObj(Frame &f)
{
    if (type->kind == TypeKind::Variant) {
        const QVariant v = evalVar(f);
        // A variant that holds no object reads as nil and raises nothing; checkedObject reports it
        // if the result is used as an object.
        return v.canConvert<ObjRef>() ? v.value<ObjRef>() : ObjRef();
    }
    if (type->kind == TypeKind::Nil)
        return {};
    return evalValue(f).o;
}

void Expr::evalInto(Frame &f, Value &target)
{
    switch (type->kind) {
    case TypeKind::Integer:
    case TypeKind::Boolean:
    case TypeKind::Enum:
    case TypeKind::Set:
    case TypeKind::ClassRef:
        target.i = evalInt(f);
        break;
    case TypeKind::Float:
        target.f = evalFloat(f);
        break;
    case TypeKind::String:
        target.s = evalStr(f);
        break;
    case TypeKind::Variant:
        target.v = evalVar(f);
        break;
    case TypeKind::Class:
    case TypeKind::Nil:
        target.o = evalObj(f);
        break;
    // Arrays, records and routine values have no typed read to build on, so their nodes must bring
    // an evalInto of their own.
    default:
        throw std::logic_error("a node without a value of its type");
    }
}

// ---- variant and host operators

QVariant VariantOpExpr::evalVar(Frame &f)
{
    // The two reads call each other: comparisons are computed in evalInt, the other operators
    // here, and isCompare decides so that neither calls back.
    if (isCompare)
        return QVariant(evalInt(f) != 0);
    // Each operand is evaluated once, left first. By the rules below '2' + '3' gives '23', '2' + 3
    // gives 5, '2' * '3' gives 6 and 'a' + Null gives 'a'.
    QVariant a = left->evalVar(f);
    QVariant b = right->evalVar(f);
    const auto isText = [](const QVariant &v) { return v.typeId() == QMetaType::QString; };
    // two texts join (an empty or Null variant beside a text joins as the empty text)
    if (op == QLatin1Char('+') && (isText(a) || isText(b)) && (isText(a) || isNullVariant(a))
        && (isText(b) || isNullVariant(b)))
        return variantToString(a) + variantToString(b);
    // a text beside a number (or in any other operation) is read as a number: an
    // integer, else a float; one that is no number raises
    const auto asNumber = [&](QVariant &v) {
        if (!isText(v))
            return;
        const QString text = v.toString().trimmed();
        bool ok = false;
        // The integer is tried first, so "3" stays an integer and the operation can give an
        // integer; "1.5" becomes a float.
        const qint64 integer = text.toLongLong(&ok);
        if (ok) {
            v = integer;
            return;
        }
        double value = QLocale().toDouble(text, &ok);
        if (!ok)
            value = text.toDouble(&ok);
        // The text "nan" parses as a float, but it is no number to calculate with and is refused
        // here.
        if (!ok || std::isnan(value))
            f.ctx->raise(*this, QStringLiteral("EVariantTypeCastError"),
                         QStringLiteral("Could not convert variant of type (String) into type (Double)"));
        v = value;
    };
    asNumber(a);
    asNumber(b);
    const auto numeric = [](const QVariant &v) { return !isVariantArray(v); };
    const auto isFloat = [](const QVariant &v) { return v.typeId() == QMetaType::Double || isVariantDate(v); };
    const bool floats = isFloat(a) || isFloat(b);
    if (numeric(a) && numeric(b)) {
        // Division gives a float even for two integers: 7 / 2 is 3.5. Null as the divisor reads as
        // 0 and raises EDivByZero.
        if (op == QLatin1Char('/')) {
            const double d = variantToFloat(b, f, *this);
            if (d == 0)
                f.ctx->raise(*this, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
            return checkedFloat(f, *this, variantToFloat(a, f, *this) / d);
        }
        if (floats) {
            const double x = variantToFloat(a, f, *this);
            const double y = variantToFloat(b, f, *this);
            switch (op.unicode()) {
            case '+':
                return checkedFloat(f, *this, x + y);
            case '-':
                return checkedFloat(f, *this, x - y);
            case '*':
                return checkedFloat(f, *this, x * y);
            // Integer division and remainder have no float form. They leave the switch and use the
            // rounded operands below, so 7.6 'd' 2 becomes 8 / 2 = 4.
            default:
                break;
            }
        }
        const qint64 x = variantToInt(a, f, *this);
        const qint64 y = variantToInt(b, f, *this);
        switch (op.unicode()) {
        case '+':
            return x + y;
        case '-':
            return x - y;
        case '*':
            return x * y;
        // 'd' is the integer quotient and 'm' the remainder. Both follow C++ and cut toward zero,
        // so for -7 and 2 they give -3 and -1.
        case 'd':
        case 'm':
            if (y == 0)
                f.ctx->raise(*this, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
            return op == QLatin1Char('d') ? x / y : x % y;
        default:
            break;
        }
    }
    // Reached when an operand is an array or the operator has no case above. raise does not
    // return, so no value is needed after it.
    f.ctx->raise(*this, QStringLiteral("EVariantError"), QStringLiteral("Invalid variant operation"));
}

qint64 VariantOpExpr::evalInt(Frame &f)
{
    if (!isCompare)
        return variantToInt(evalVar(f), f, *this);
    const QVariant a = left->evalVar(f);
    const QVariant b = right->evalVar(f);
    const bool text = a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString;
    // The second half rules out the mixed case, so this branch is for two texts. They compare as
    // texts even when both look like numbers: '10' comes before '9'.
    if (text && !(a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString)) {
        return compareWith(cmp, variantToString(a).compare(variantToString(b)), 0);
    }
    if (text) {
        // a number against a text compares as text unless the text is a number
        bool ok = false;
        // Exactly one operand is a text here. 10 against '9' compares as numbers and is greater,
        // while 10 against 'abc' compares '10' with 'abc'.
        const QString s = variantToString(a.typeId() == QMetaType::QString ? a : b);
        s.toDouble(&ok);
        if (!ok)
            return compareWith(cmp, variantToString(a).compare(variantToString(b)), 0);
    }
    return compareWith(cmp, variantToFloat(a, f, *this), variantToFloat(b, f, *this));
}

namespace {

// The handler side of one call: arguments in cells of their parameter types.
class CallContext : public HostCall
{
public:
    // Keeps references to the frame, the routine and the arguments, so the context must not
    // outlive the call it was made for.
    CallContext(Frame &frame, const Node &site, const RoutineInfo &routine, std::vector<Value> &args,
                ScriptObject *self, const Type *resultType, Value *resultCell)
        : m_frame(frame), m_site(site), m_routine(routine), m_args(args), m_self(self), m_resultType(resultType),
          m_resultCell(resultCell)
    {
    }

    QString asString(const QString &param) const override
    {
        const auto [cell, type] = argument(param);
        return textOf(*cell, type);
    }
    qint64 asInteger(const QString &param) const override
    {
        const auto [cell, type] = argument(param);
        switch (type->kind) {
        case TypeKind::Float:
            // Cuts off the fraction, so a Float parameter of 2.9 gives 2. The same number in a
            // Variant parameter goes through variantToInt and gives 3.
            return qint64(cell->f);
        case TypeKind::String: {
            bool ok = false;
            const qint64 value = cell->s.trimmed().toLongLong(&ok);
            // guardedHostCall turns this into an EConvertError of the script.
            if (!ok)
                throw ConvertException(QStringLiteral("'%1' is not a valid integer value").arg(cell->s));
            return value;
        }
        case TypeKind::Variant:
            return variantToInt(cell->v, m_frame, m_site);
        default:
            return cell->i;
        }
    }
    double asFloat(const QString &param) const override
    {
        const auto [cell, type] = argument(param);
        switch (type->kind) {
        case TypeKind::Float:
            return cell->f;
        case TypeKind::Variant:
        case TypeKind::String:
            // A text takes the way of a variant, which gives it the same parsing by locale and the
            // same EVariantError.
            return variantToFloat(valueToVariant(*cell, type), m_frame, m_site);
        default:
            return double(cell->i);
        }
    }
    bool asBoolean(const QString &param) const override
    {
        const auto [cell, type] = argument(param);
        if (type->kind == TypeKind::Variant)
            return cell->v.toBool();
        return type->kind == TypeKind::Float ? cell->f != 0 : cell->i != 0;
    }
    QVariant asVariant(const QString &param) const override
    {
        const auto [cell, type] = argument(param);
        return valueToVariant(*cell, type);
    }
    ScriptObjectRef asObject(const QString &param) const override
    {
        const auto [cell, type] = argument(param);
        if (type->kind == TypeKind::Variant)
            return cell->v.canConvert<ObjRef>() ? cell->v.value<ObjRef>() : ObjRef();
        return cell->o;
    }
    HostObject *asHostObject(const QString &param) const override
    {
        const ObjRef o = asObject(param);
        return o ? o->hostObject() : nullptr;
    }
    QVariantList asArrayOfConst(const QString &param) const override
    {
        const auto [cell, type] = argument(param);
        QVariantList list;
        if (cell->a) {
            Value scratch;
            for (size_t i = 0; i < cell->a->size(); ++i) {
                const Value &item = cell->a->cellAt(i, scratch);
                // Without a declared element type, the items are variants already.
                list.append(type->element ? valueToVariant(item, type->element) : item.v);
            }
        }
        return list;
    }
    void setResult(const QVariant &value) override
    {
        // A procedure has no result type and invokeMethod passes no cell; in both cases the value
        // is dropped.
        if (m_resultCell && m_resultType)
            storeVariant(*m_resultCell, m_resultType, value);
    }
    void setResultObject(const ScriptObjectRef &object) override
    {
        if (m_resultCell)
            m_resultCell->o = object;
    }
    void setVar(const QString &param, const QVariant &value) override
    {
        // An unknown name fails at once, but the value is kept aside until writeBack. A handler
        // that throws therefore leaves the caller's variables unchanged, and reading the parameter
        // after setting it still gives the old value.
        const int index = indexOf(param);
        m_varWrites.emplace_back(index, value);
    }
    HostObject &selfObject() const override
    {
        // Tested first, because a destroyed object has lost its host object and would otherwise be
        // reported as an invalid typecast.
        if (m_self && m_self->destroyed)
            throw HostError(QStringLiteral("Object of class \"%1\" was already freed").arg(m_self->cls->name));
        HostObject *object = m_self ? m_self->hostObject() : nullptr;
        if (!object)
            throw HostError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
        return *object;
    }
    void setConstructed(std::unique_ptr<HostObject> object) override { constructed = std::move(object); }
    ScriptObjectRef wrapOwned(std::unique_ptr<HostObject> object) override
    {
        if (!object)
            return {};
        // The class is looked up while `object` still owns the host object, so a missing class
        // throws and the host object is freed with the pointer.
        ObjRef wrapper = makeObject(*m_frame.ctx, classFor(*object));
        wrapper->owned = std::move(object);
        return wrapper;
    }
    ScriptObjectRef wrapNotOwned(HostObject &object) override
    {
        // Made without the deleter of makeObject, so no script destructor runs when the wrapper
        // goes; the host keeps the object. Each call makes a new wrapper, with a liveness token by
        // which hostObject can tell that the host freed the object.
        auto wrapper = std::make_shared<ScriptObject>(classFor(object));
        wrapper->external = &object;
        wrapper->liveness = object.liveness();
        return wrapper;
    }
    const std::any &hostContext() const override { return m_frame.ctx->hostContext; }
    std::optional<HandledError> handledError() const override
    {
        if (m_frame.ctx->handling.empty())
            return std::nullopt;
        // The innermost exception being handled is at the back; the ones before it belong to
        // enclosing except or finally parts.
        const ScriptObject &e = *m_frame.ctx->handling.back();
        return HandledError{e.cls->name, e.message, e.code, e.raisedAt};
    }

    // After a normal return: the var parameters the handler set.
    void writeBack()
    {
        // Replayed in the order they were set, so the last value for a parameter stays. Writes to
        // a parameter that is not a var parameter are skipped.
        for (const auto &[index, value] : m_varWrites) {
            const ParamInfo &p = m_routine.params[size_t(index)];
            Value *target = m_args[size_t(index)].ref;
            if (p.mode == ParamMode::Var && target)
                storeVariant(*target, p.type, value);
        }
    }

    std::unique_ptr<HostObject> constructed;

private:
    int indexOf(const QString &param) const
    {
        for (size_t i = 0; i < m_routine.params.size(); ++i) {
            if (m_routine.params[i].name.compare(param, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        throw HostError(QStringLiteral("No parameter \"%1\" in \"%2\"").arg(param, m_routine.name));
    }
    std::pair<const Value *, const Type *> argument(const QString &param) const
    {
        const int index = indexOf(param);
        const ParamInfo &p = m_routine.params[size_t(index)];
        const Value &cell = m_args[size_t(index)];
        // The argument cell of a var parameter holds just a pointer to the caller's variable, so
        // the read goes through it.
        return {p.mode == ParamMode::Var ? cell.ref : &cell, p.type};
    }
    static QString textOf(const Value &cell, const Type *type)
    {
        switch (type->kind) {
        case TypeKind::String:
            return cell.s;
        case TypeKind::Float:
            return floatToText(cell.f);
        case TypeKind::Boolean:
            return cell.i ? QStringLiteral("True") : QStringLiteral("False");
        case TypeKind::Variant:
            return variantToString(cell.v);
        default:
            return QString::number(cell.i);
        }
    }
    // Converts a host's value to the type of the target cell, by the same rules as the script's
    // own variants. A value that does not convert raises at the call, and so does a float that is
    // not a number.
    void storeVariant(Value &target, const Type *type, const QVariant &value) const
    {
        switch (type->kind) {
        case TypeKind::Integer:
        case TypeKind::Enum:
            target.i = variantToInt(value, m_frame, m_site);
            break;
        case TypeKind::Boolean:
            target.i = value.toBool();
            break;
        case TypeKind::Float:
            target.f = checkedFloat(m_frame, m_site, variantToFloat(value, m_frame, m_site));
            break;
        case TypeKind::String:
            target.s = variantToString(value);
            break;
        case TypeKind::Class:
            target.o = value.canConvert<ObjRef>() ? value.value<ObjRef>() : ObjRef();
            break;
        case TypeKind::DynArray:
        case TypeKind::ArrayOfConst: {
            const Type *element = type->element ? type->element : m_frame.ctx->program->typeVariant;
            const QVariantList items = value.toList();
            auto data = newArray(element, size_t(items.size()));
            Value cell;
            for (qsizetype i = 0; i < items.size(); ++i) {
                storeVariant(cell, element, items.at(i));
                // Compact elements are copied through `i`, which carries the bits of a float as
                // well. For the others the swap moves the value into place, and the loop goes on
                // with the fresh cell it gets in return.
                if (data->compact)
                    data->scalars[size_t(i)].i = cell.i;
                else
                    std::swap(data->items[size_t(i)], cell);
            }
            target.a = std::move(data);
            break;
        }
        default:
            target.v = value;
            break;
        }
    }
    const ClassInfo *classFor(const HostObject &object) const
    {
        const QString name = object.hostClassName();
        if (const ClassInfo *c = m_frame.ctx->program->classByKey.value(name.toLower()))
            return c;
        throw HostError(
            QStringLiteral("Unable to register external object of type \"%1\". Class not found").arg(name));
    }

    Frame &m_frame;
    const Node &m_site;
    const RoutineInfo &m_routine;
    std::vector<Value> &m_args;
    ScriptObject *m_self;
    const Type *m_resultType;
    Value *m_resultCell;
    std::vector<std::pair<int, QVariant>> m_varWrites;
};

// Runs a handler and turns what it throws into a script exception.
template <class Body> void guardedHostCall(Frame &f, const Node &site, Body body)
{
    // ScriptThrow and HaltSignal pass unchanged: the first already is a script exception, and the
    // second must reach the end of the run without a script catching it. The first matching
    // handler is taken, so std::exception has to stay last.
    try {
        body();
    } catch (const ScriptThrow &) {
        throw;
    } catch (const HaltSignal &) {
        throw;
    } catch (const HostError &e) {
        f.ctx->raise(site, e.className(), e.message(), e.code());
    } catch (const InOutException &e) {
        f.ctx->raise(site, QStringLiteral("EInOutError"), e.message());
    } catch (const ConvertException &e) {
        f.ctx->raise(site, QStringLiteral("EConvertError"), e.message());
    } catch (const EMaskError &e) {
        f.ctx->raise(site, QStringLiteral("EMaskError"), e.message());
    } catch (const QuelvarException &e) {
        f.ctx->raise(site, QStringLiteral("Exception"), e.message());
    } catch (const std::exception &e) {
        f.ctx->raise(site, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
    }
}

} // namespace

QVariant HostOpExpr::evalVar(Frame &f)
{
    // A stand-alone routine description lets the handler read its operands as parameters "Left"
    // and "Right" through the same CallContext as a normal call. No DepthGuard is involved, so the
    // operator adds no entry to the call stack.
    RoutineInfo routine;
    routine.name = op->op;
    routine.params.push_back(ParamInfo{QStringLiteral("Left"), left->type, ParamMode::Value, false, {}});
    routine.params.push_back(ParamInfo{QStringLiteral("Right"), right->type, ParamMode::Value, false, {}});
    std::vector<Value> args(2);
    left->evalInto(f, args[0]);
    right->evalInto(f, args[1]);
    Value result;
    CallContext call(f, *this, routine, args, nullptr, f.ctx->program->typeVariant, &result);
    guardedHostCall(f, *this, [&] { op->handler(call); });
    return result.v;
}

// The result is a counted reference, so a script may store Self beyond the call. Outside a method
// it is nil.
ObjRef SelfExpr::evalObj(Frame &f)
{
    // Self is borrowed from the caller, which holds a reference for the call
    return f.self ? f.self->shared_from_this() : ObjRef();
}

QVariant VariantMemberExpr::evalVar(Frame &f)
{
    // The object and the arguments are still evaluated, so their side effects happen, and an error
    // in one of them comes before this one.
    object->evalVar(f);
    for (const ExprPtr &arg : args)
        arg->evalVar(f);
    f.ctx->raise(*this, QStringLiteral("Exception"), QStringLiteral("COM objects are not available on this platform"));
}

} // namespace script

namespace script {

// ---- calls

namespace {

struct DepthGuard
{
    RunContext &ctx;
    DepthGuard(RunContext &c, const Node &site, const RoutineInfo *r) : ctx(c)
    {
        // Tested before anything is changed: when a constructor throws, the destructor does not
        // run, and nothing would take the count back. Depth 16383 still gets through and becomes
        // 16384; the next call is refused.
        if (ctx.depth >= maxRecursion)
            ctx.raise(site, QStringLiteral("Exception"), QStringLiteral("Maximal recursion exceeded"));
        ++ctx.depth;
        // Keeps the address of the site, which must live as long as the call.
        ctx.callStack.push_back(CallRecord{r, &site});
    }
    ~DepthGuard()
    {
        --ctx.depth;
        ctx.callStack.pop_back();
    }
};

} // namespace

// Runs a routine in cells that the caller has acquired and filled with the arguments. `outer` is
// the frame of the enclosing routine, not that of the caller. The result stays in the cells, so
// the caller must read it before giving them back.
void invokeScript(Frame &f, const Node &site, const RoutineInfo *r, ScriptObject *self, Frame *outer, Value *cells)
{
    DepthGuard guard(*f.ctx, site, r);
    for (const auto &[slot, type] : r->initSlots) {
        // A local static array beyond the host's limit is refused at the call,
        // before its memory is taken: the caller can catch it.
        if (const qint64 elements = heldElements(type); elements > MaxElementCount)
            f.ctx->raise(site, QStringLiteral("EOutOfMemory"),
                         SizeLimitMessage(r->name + QStringLiteral(": a local array"), elements, MaxElementCount));
        initValue(cells[slot], type);
    }
    Frame frame{cells, outer, self, f.ctx};
    // A routine with neither a body nor the abstract mark does nothing, and its result cell keeps
    // its starting value.
    if (r->body)
        r->body->exec(frame);
    else if (r->isAbstract)
        f.ctx->raise(site, QStringLiteral("EAbstractError"), QStringLiteral("Abstract Error"));
}

void invokeHost(Frame &f, const Node &site, const RoutineInfo *r, ScriptObject *self, std::vector<Value> &cells,
                Value *result, ScriptObject *constructed)
{
    DepthGuard guard(*f.ctx, site, r);
    CallContext call(f, site, *r, cells, self, r->result, result);
    guardedHostCall(f, site, [&] { r->host->handler(call); });
    // Reached just when the handler returned normally, so an error changes none of the caller's
    // variables.
    call.writeBack();
    // The host part made by a constructor moves to the script object that run created before the
    // call. From then on it is freed with that object.
    if (constructed && call.constructed)
        constructed->owned = std::move(call.constructed);
}

// Runs a method without arguments on an object (the destructor that `Free` calls).
void invokeMethod(Frame &f, const Node &site, const RoutineInfo *r, ScriptObject *self)
{
    if (r->host) {
        // A routine without a handler has nothing to run.
        if (!r->host->handler)
            return;
        std::vector<Value> cells;
        invokeHost(f, site, r, self, cells, nullptr, nullptr);
        return;
    }
    PooledFrame cells(f.ctx->frames, std::max(1, r->frameSize), r->scalarFrame);
    invokeScript(f, site, r, self, f.ctx->globalFrame, cells.get());
}

namespace {

// Var arguments without a cell of their own (elements of compact arrays) pass
// a cell of the call's that is written back to the element when the call
// returns normally.
class VarProxies
{
public:
    Value *cellFor(Frame &f, const std::vector<ExprPtr> &args, size_t index)
    {
        // An argument with a cell of its own is passed directly, and the routine works on the
        // caller's variable itself.
        if (Value *cell = args[index]->address(f))
            return cell;
        if (!m_cells)
            m_cells = std::make_unique<std::vector<std::pair<size_t, Value>>>();
        m_cells->reserve(args.size()); // the cells handed out must not move
        Value &cell = m_cells->emplace_back(index, Value()).second;
        // A var parameter may be read before it is written, so the proxy starts with the element's
        // present value.
        args[index]->evalInto(f, cell);
        return &cell;
    }
    void writeBack(Frame &f, const std::vector<ExprPtr> &args)
    {
        if (!m_cells)
            return;
        // The address of the element is asked for only now; one taken before the call would be
        // stale if the call had resized the array.
        for (const auto &[index, cell] : *m_cells) {
            Expr &target = *args[index];
            if (target.type->kind == TypeKind::Float)
                *target.floatAddress(f) = cell.f;
            else
                *target.intAddress(f) = cell.i;
        }
    }

private:
    std::unique_ptr<std::vector<std::pair<size_t, Value>>> m_cells;
};

} // namespace

// The routine a procedural value holds, and for a method its object. Kept out of the call
// path of direct calls, which stays small enough to be inlined.
Q_NEVER_INLINE const RoutineInfo *CallExpr::procedureTarget(Frame &f, ObjRef &holder, ScriptObject *&self) const
{
    Value procedural;
    callee->evalInto(f, procedural);
    const RoutineInfo *r = routineOfValue(procedural);
    if (!r)
        f.ctx->raise(*this, QStringLiteral("Exception"), QStringLiteral("Object not instantiated"));
    if (r->owner && !r->isClassMethod) {
        // The reference moves to the caller's holder, because `procedural` ends with this function
        // while `self` must stay valid for the whole call.
        holder = std::move(procedural.o);
        self = &checkedObject(f, *this, holder);
        if (r->vtableIndex >= 0)
            r = self->cls->vtable[size_t(r->vtableIndex)];
    }
    return r;
}

// A constructor or class method called through a class reference: the version of a
// virtual one of the class the reference holds (nil raises); a constructor makes an
// object of that class.
Q_NEVER_INLINE const RoutineInfo *CallExpr::classRefTarget(Frame &f, ObjRef &holder, ScriptObject *&self) const
{
    // The class is not known until the call, so both the virtual method and the object to
    // construct come from it. For a class method `self` stays null.
    const ClassInfo &cls = checkedClass(f, *this, callee->evalInt(f));
    const RoutineInfo *r = routine->vtableIndex >= 0 ? cls.vtable[size_t(routine->vtableIndex)] : routine;
    if (constructs) {
        holder = makeObject(*f.ctx, &cls);
        self = holder.get();
    }
    return r;
}

// The method that implements the interface method `routine` in the object's class. The
// tree is shared by runs on several threads, so the answer is looked up, not kept.
Q_NEVER_INLINE const RoutineInfo *CallExpr::interfaceTarget(Frame &f, const ScriptObject *self) const
{
    const RoutineInfo *target = self->cls->implementation(routine);
    if (!target)
        f.ctx->raise(*this, QStringLiteral("EInvalidCast"), QStringLiteral("Invalid class typecast"));
    return target;
}

// Carries out the whole call and passes the result cell to `read` while it still exists. The cells
// are cleared on the way out, so `read` must return a value copied or moved out of the cell, never
// a reference to it.
template <class Read> auto CallExpr::run(Frame &f, Read read)
{
    ObjRef holder; // keeps the object alive during a method call
    ScriptObject *self = nullptr;
    const RoutineInfo *r = routine;
    if (callee) {
        r = throughClassRef ? classRefTarget(f, holder, self) : procedureTarget(f, holder, self);
    } else if (constructs) {
        holder = makeObject(*f.ctx, constructClass);
        self = holder.get();
    } else if (routine->owner && !routine->isClassMethod) {
        if (object) {
            holder = object->evalObj(f);
            // Checked before checkedObject, which would raise for a destroyed object. The
            // arguments are not evaluated in this case.
            if (r->isDestructor && holder && holder->destroyed) {
                Value none; // a second Destroy does nothing, as a second Free
                return read(none, holder);
            }
            self = &checkedObject(f, *this, holder);
        } else {
            // A method called without an object works on the caller's Self. No reference is taken,
            // since the caller's own call keeps the object alive.
            self = f.self;
        }
        // With `dispatch` the version of the object's actual class is called; without it the
        // routine named in the tree is called as it is.
        if (dispatch && r->vtableIndex >= 0)
            r = self->cls->vtable[size_t(r->vtableIndex)];
        else if (r->owner->isInterface)
            r = interfaceTarget(f, self);
    }
    VarProxies proxies;
    if (r->host) {
        Value scratch;
        std::vector<Value> cells(r->params.size());
        for (size_t i = 0; i < r->params.size(); ++i) {
            if (r->params[i].mode == ParamMode::Var)
                cells[i].ref = proxies.cellFor(f, args, i);
            else
                args[i]->evalInto(f, cells[i]);
        }
        invokeHost(f, *this, r, self, cells, &scratch, constructs ? self : nullptr);
        // Skipped when the handler raised, which agrees with CallContext::writeBack: a failed host
        // call leaves the var arguments as they were.
        proxies.writeBack(f, args);
        if (r->isDestructor && self)
            self->destroy();
        return read(scratch, holder);
    }
    // Taken before the arguments are evaluated: calls inside them use cells above these and give
    // them back first, which keeps the reverse order the pool needs. At least one cell is taken,
    // because slot 0 is read at the end even for a procedure without cells.
    PooledFrame cells(f.ctx->frames, std::max(1, r->frameSize), r->scalarFrame);
    for (size_t i = 0; i < r->params.size(); ++i) {
        const ParamInfo &param = r->params[i];
        if (param.mode == ParamMode::Var) {
            cells[i].ref = proxies.cellFor(f, args, i);
            continue;
        }
        switch (param.type->kind) {
        case TypeKind::Integer:
        case TypeKind::Boolean:
        case TypeKind::Enum:
            cells[i].i = args[i]->evalInt(f);
            break;
        case TypeKind::Float:
            cells[i].f = args[i]->evalFloat(f);
            break;
        default:
            args[i]->evalInto(f, cells[i]);
            break;
        }
    }
    Frame *outer = &f;
    // Climbs from the caller to the frame in which the routine was declared. With 0 hops that is
    // the caller itself, for a routine nested in it; with 1 it is the caller's outer frame, for a
    // routine declared beside the caller.
    for (int i = 0; i < hops; ++i)
        outer = outer->outer;
    if (callee)
        outer = f.ctx->globalFrame; // procedural values hold routines of the outermost level only
    try {
        invokeScript(f, *this, r, self, outer, cells.get());
    } catch (...) {
        // a script routine writes its var parameters as it goes, so an error leaves what it wrote
        proxies.writeBack(f, args);
        if (r->isDestructor && self)
            self->destroy(); // a destructor runs once, even one that raised
        throw;
    }
    proxies.writeBack(f, args);
    if (r->isDestructor && self)
        self->destroy();
    // a procedure has no result cell: the reader of its (void) result gets a cleared one
    return read(cells[size_t(std::max(0, r->resultSlot))], holder);
}

qint64 CallExpr::evalInt(Frame &f)
{
    return run(f, [](Value &c, ObjRef &) { return c.i; });
}

double CallExpr::evalFloat(Frame &f)
{
    // Other types are left to the base version, which calls back the read that fits the type and
    // converts the result.
    if (type->kind != TypeKind::Float)
        return Expr::evalFloat(f);
    return run(f, [](Value &c, ObjRef &) { return c.f; });
}

QString CallExpr::evalStr(Frame &f)
{
    if (type->kind != TypeKind::String)
        return Expr::evalStr(f);
    // Moved out of the cell, which is about to be cleared anyway, so the text is not copied.
    return run(f, [](Value &c, ObjRef &) { return std::move(c.s); });
}

QVariant CallExpr::evalVar(Frame &f)
{
    if (type->kind != TypeKind::Variant)
        return Expr::evalVar(f);
    return run(f, [](Value &c, ObjRef &) { return std::move(c.v); });
}

ObjRef CallExpr::evalObj(Frame &f)
{
    const bool constructor = constructs;
    // A constructor's value is the object made before the call, kept in `holder`, and not a result
    // cell.
    return run(f, [constructor](Value &c, ObjRef &holder) { return constructor ? holder : std::move(c.o); });
}

void CallExpr::evalInto(Frame &f, Value &target)
{
    if (constructs) {
        target.o = evalObj(f);
        return;
    }
    const Type *t = type;
    run(f, [&target, t](Value &c, ObjRef &) {
        // A procedure has no type, and the call is made just for its effect. Otherwise copyValue
        // gives a record or static array storage of its own, independent of the frame that is
        // about to be cleared.
        if (t)
            copyValue(target, c, t);
        return 0;
    });
}

} // namespace script
