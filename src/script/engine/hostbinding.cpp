/*
 * Builds up the registry of functions, classes, constants and other entries that a host offers to
 * scripts. The registering calls of a unit or class store an entry and return a reference to it,
 * so that a caller can chain parameters and flags onto the stored entry itself. Type, ancestor and
 * accessor names are kept as plain text and not looked up here, so an entry may name one that is
 * added later. describe only reaches entries already present, so it has to follow their
 * registration.
 */
#include "script/engine/hostbinding.h"

#include <QStringView>

#include <utility>

namespace script {

namespace {

// Scans in registration order and returns the first match, so of several overloads only the
// earliest is found. The pointer leads into the deque; nullptr means no match.
template <class Entry> const Entry *findByName(const std::deque<Entry> &entries, const QString &name)
{
    for (const Entry &entry : entries) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Returns a HostFunction even when called on a HostMethod, so the chain cannot go on to kind or
// visibility; those need the reference that method() returned.
HostFunction &HostFunction::param(const QString &paramName, const QString &type, ParamMode mode)
{
    params.append(HostParam{paramName, type, mode, false, QVariant()});
    return *this;
}

HostFunction &HostFunction::param(const QString &paramName, const QString &type, const QVariant &defaultValue)
{
    // hasDefault is kept apart from the value, so even an invalid QVariant counts as a default.
    params.append(HostParam{paramName, type, ParamMode::Value, true, defaultValue});
    return *this;
}

HostFunction &HostFunction::setOverloaded(bool value)
{
    overloaded = value;
    return *this;
}

HostFunction &HostFunction::setDeprecated(const QString &text)
{
    deprecated = text;
    return *this;
}

HostProperty &HostProperty::index(const QString &paramName, const QString &type)
{
    indexes.append(HostParam{paramName, type, ParamMode::Value, false, QVariant()});
    return *this;
}

HostProperty &HostProperty::setDefault(bool value)
{
    isDefault = value;
    return *this;
}

HostMethod &HostClass::method(const QString &methodName, const QString &resultType, HostHandler handler,
                              Visibility visibility)
{
    // Appending to a deque leaves references to its other elements valid, so an entry returned
    // earlier can still be changed after more methods are added.
    HostMethod &entry = methods.emplace_back();
    entry.name = methodName;
    entry.resultType = resultType;
    entry.handler = std::move(handler);
    entry.visibility = visibility;
    return entry;
}

HostMethod &HostClass::constructor(const QString &methodName, HostHandler handler)
{
    HostMethod &entry = method(methodName, QString(), std::move(handler));
    entry.kind = MethodKind::Constructor;
    return entry;
}

HostMethod &HostClass::destructor(const QString &methodName, HostHandler handler)
{
    HostMethod &entry = method(methodName, QString(), std::move(handler));
    entry.kind = MethodKind::Destructor;
    entry.isOverride = true;
    return entry;
}

HostProperty &HostClass::property(const QString &propertyName, const QString &type, const QString &readAccessor,
                                  const QString &writeAccessor, Visibility visibility)
{
    HostProperty &entry = properties.emplace_back();
    entry.name = propertyName;
    entry.type = type;
    entry.readAccessor = readAccessor;
    entry.writeAccessor = writeAccessor;
    entry.visibility = visibility;
    return entry;
}

HostClassOperator &HostClass::classOperator(const QString &op, const QString &operandType,
                                            const QString &methodName)
{
    return operators.emplace_back(HostClassOperator{op, operandType, methodName});
}

const HostMethod *HostClass::findMethod(const QString &methodName) const
{
    return findByName(methods, methodName);
}

HostEnumeration &HostEnumeration::element(const QString &elementName, qint64 value)
{
    elements.append(HostEnumElement{elementName, value});
    return *this;
}

HostEnumeration &HostEnumeration::element(const QString &elementName)
{
    // Counts on from the element added last, not from the highest value: A, B = 5, C gives 0, 5
    // and 6.
    return element(elementName, elements.isEmpty() ? 0 : elements.last().value + 1);
}

HostFunction &HostUnit::function(const QString &name, const QString &resultType, HostHandler handler)
{
    HostFunction &entry = m_functions.emplace_back();
    entry.name = name;
    entry.resultType = resultType;
    entry.handler = std::move(handler);
    return entry;
}

HostFunction &HostUnit::procedure(const QString &name, HostHandler handler)
{
    return function(name, QString(), std::move(handler));
}

HostConstant &HostUnit::constant(const QString &name, const QString &type, const QVariant &value)
{
    // Constants are the one kind checked for a repeated name. After "Limit" with 1, a call for
    // "LIMIT" with 2 drops the new type and value and returns the entry holding 1, so changes made
    // through that reference alter the first registration.
    for (HostConstant &existing : m_constants) {
        if (existing.name.compare(name, Qt::CaseInsensitive) == 0)
            return existing;
    }
    return m_constants.emplace_back(HostConstant{name, type, value, QString()});
}

HostEnumeration &HostUnit::enumeration(const QString &name)
{
    HostEnumeration &entry = m_enumerations.emplace_back();
    entry.name = name;
    return entry;
}

HostSynonym &HostUnit::synonym(const QString &name, const QString &type)
{
    return m_synonyms.emplace_back(HostSynonym{name, type});
}

HostClass &HostUnit::hostClass(const QString &name, const QString &ancestor)
{
    HostClass &entry = m_classes.emplace_back();
    entry.name = name;
    entry.ancestor = ancestor;
    return entry;
}

HostBinaryOperator &HostUnit::binaryOperator(const QString &op, const QString &leftType, const QString &rightType,
                                             const QString &resultType, HostHandler handler)
{
    return m_operators.emplace_back(HostBinaryOperator{op, leftType, rightType, resultType, std::move(handler)});
}

int HostUnit::describe(const QString &key, const QString &text)
{
    // The lengths first: the unit holds thousands of constants.
    const auto same = [](const QString &a, QStringView b) {
        return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
    };
    int count = 0;
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    // Splits at the first dot: "TList.Add" gives "TList" and "Add". A key with a dot is settled in
    // this branch, with 0 when nothing matches, and does not reach the unit's own entries.
    if (dot >= 0) {
        const QStringView className = QStringView(key).left(dot);
        const QStringView memberName = QStringView(key).mid(dot + 1);
        for (HostClass &cls : m_classes) {
            if (!same(cls.name, className))
                continue;
            // There is no early exit: every overload gets the text, and so does a property of the
            // same name, each adding one to the count.
            for (HostMethod &method : cls.methods) {
                if (same(method.name, memberName)) {
                    method.description = text;
                    ++count;
                }
            }
            for (HostProperty &property : cls.properties) {
                if (same(property.name, memberName)) {
                    property.description = text;
                    ++count;
                }
            }
        }
        return count;
    }
    // Generic because the deques hold unrelated types; an entry type only needs a name and a
    // description.
    const auto describeAll = [&](auto &entries) {
        for (auto &entry : entries) {
            if (same(entry.name, key)) {
                entry.description = text;
                ++count;
            }
        }
    };
    describeAll(m_functions);
    describeAll(m_classes);
    describeAll(m_enumerations);
    // A constant that shares its name with a function, class or enumeration keeps its own
    // description, and the long scan is saved once something has matched.
    if (count == 0)
        describeAll(m_constants);
    return count;
}

const HostClass *HostUnit::findClass(const QString &name) const
{
    return findByName(m_classes, name);
}

const HostConstant *HostUnit::findConstant(const QString &name) const
{
    return findByName(m_constants, name);
}

} // namespace script
