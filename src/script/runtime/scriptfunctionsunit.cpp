/*
 * Registers a script library's elements in the global unit of its module and records which library
 * each function, constant and enumeration came from. For these the Expose operations first create
 * the element in the unit, then enter its address with this library in the matching map, which the
 * owner lookups search by name. Class members and parameters go straight to the class, function or
 * property they belong to and get no map entry. Describe works by name on elements already in the
 * unit, so it has to follow their registration.
 */
#include "script/runtime/scriptfunctionsunit.h"

#include "core/system/systemexception.h"
#include "script/runtime/scriptmodule.h"

#include <algorithm>

namespace scriptunits {

template <class Map>
TScriptFunctionsUnit *ownerByName(const Map &map, const QString &name)
{
    // The maps are keyed by element address, so a name is found only by walking the entries. An
    // internal element matches under its prefixed name alone: "Copy" does not find "n____xCopy".
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key()->name.compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return nullptr;
}

} // namespace scriptunits

TScriptFunctionsUnit *TScriptGlobalUnit::FunctionOwner(const QString &name) const
{
    return scriptunits::ownerByName(FunctionMap, name);
}

TScriptFunctionsUnit *TScriptGlobalUnit::EnumerationOwner(const QString &name) const
{
    return scriptunits::ownerByName(EnumerationMap, name);
}

TScriptFunctionsUnit *TScriptGlobalUnit::ConstantOwner(const QString &name) const
{
    return scriptunits::ownerByName(ConstantMap, name);
}

// Only a reference to the module is kept, and the global unit is reached through it on each use,
// so the module must outlive the library.
TScriptFunctionsUnit::TScriptFunctionsUnit(TScriptApplicationModule &module) : m_module(module) {}

TScriptGlobalUnit &TScriptFunctionsUnit::ScriptUnit() const
{
    return m_module.ScriptUnit();
}

QVariantList TScriptFunctionsUnit::ConvertArrayOfConstParam(const script::HostCall &call, const QString &paramName)
{
    return call.asArrayOfConst(paramName);
}

script::HostFunction &TScriptFunctionsUnit::ExposeFunction(const QString &name, const QString &resultType,
                                                           script::HostHandler handler)
{
    script::HostFunction &f = ScriptUnit().function(name, resultType, std::move(handler));
    // The key is the element's address, so the owner lookups rely on the unit keeping a registered
    // element in place as long as the map holds it.
    ScriptUnit().FunctionMap.insert(&f, this);
    return f;
}

script::HostFunction &TScriptFunctionsUnit::ExposeProcedure(const QString &name, script::HostHandler handler)
{
    script::HostFunction &f = ScriptUnit().procedure(name, std::move(handler));
    ScriptUnit().FunctionMap.insert(&f, this);
    return f;
}

script::HostFunction &TScriptFunctionsUnit::ExposeInternalFunction(const QString &name, const QString &resultType)
{
    // Going through ExposeFunction gives the entry its owner in FunctionMap too; the empty handler
    // leaves it nothing to call.
    return ExposeFunction(InternalElementPrefix + name, resultType, script::HostHandler());
}

script::HostFunction &TScriptFunctionsUnit::ExposeInternalProcedure(const QString &name)
{
    return ExposeProcedure(InternalElementPrefix + name, script::HostHandler());
}

script::HostConstant &TScriptFunctionsUnit::ExposeConstant(const QString &name, qint64 value)
{
    // Checked before anything is registered, so a refused name leaves the unit and the map
    // unchanged.
    if (name.isEmpty())
        throw SystemException(QStringLiteral("invalid constant name!"));
    script::HostConstant &c = ScriptUnit().constant(name, QStringLiteral("integer"), value);
    ScriptUnit().ConstantMap.insert(&c, this);
    return c;
}

script::HostConstant &TScriptFunctionsUnit::ExposeConstantString(const QString &name, const QString &value)
{
    script::HostConstant &c = ScriptUnit().constant(name, QStringLiteral("string"), value);
    ScriptUnit().ConstantMap.insert(&c, this);
    return c;
}

script::HostConstant &TScriptFunctionsUnit::ExposeConstantVariant(const QString &name, const QVariant &value)
{
    // The declared script type is "variant" whatever type the value holds, whereas the integer and
    // string forms fix theirs.
    script::HostConstant &c = ScriptUnit().constant(name, QStringLiteral("variant"), value);
    ScriptUnit().ConstantMap.insert(&c, this);
    return c;
}

script::HostConstant &TScriptFunctionsUnit::ExposeInternalConstantVariant(const QString &name, const QVariant &value)
{
    return ExposeConstantVariant(InternalElementPrefix + name, value);
}

script::HostEnumeration &TScriptFunctionsUnit::ExposeEnumeration(const QMetaEnum &typeInfo)
{
    // Both checks come before the unit is touched, so a refused type leaves no half-filled
    // enumeration behind.
    if (!typeInfo.isValid())
        throw SystemException(QStringLiteral("unknown enumeration type!"));
    if (typeInfo.isFlag())
        throw SystemException(QStringLiteral("not supported!"));
    QList<std::pair<int, QString>> values;
    for (int i = 0; i < typeInfo.keyCount(); ++i)
        values.append({typeInfo.value(i), QString::fromLatin1(typeInfo.key(i))});
    // Qt lists the keys as declared, not by value. The stable sort keeps names sharing a value in
    // declaration order: B = 2, A = 0, C = 2 becomes A, B, C.
    std::stable_sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // The name is taken without its namespace, so ScriptEnums::TLogType is registered as
    // "TLogType", with LogInfo (0) first and LogNone (3) last.
    script::HostEnumeration &e = ScriptUnit().enumeration(QString::fromLatin1(typeInfo.enumName()));
    for (const auto &[value, key] : values)
        e.element(key, value);
    ScriptUnit().EnumerationMap.insert(&e, this);
    return e;
}

script::HostMethod &TScriptFunctionsUnit::ExposeMethod(script::HostClass &cls, const QString &name,
                                                       script::HostHandler handler, script::Visibility visibility)
{
    return cls.method(name, QString(), std::move(handler), visibility);
}

script::HostMethod &TScriptFunctionsUnit::ExposeMethod(script::HostClass &cls, const QString &name,
                                                       const QString &resultType, script::HostHandler handler,
                                                       script::Visibility visibility)
{
    return cls.method(name, resultType, std::move(handler), visibility);
}

script::HostMethod &TScriptFunctionsUnit::ExposeConstructor(script::HostClass &cls, const QString &name,
                                                            script::HostHandler handler)
{
    return cls.constructor(name, std::move(handler));
}

script::HostMethod &TScriptFunctionsUnit::ExposeDestructor(script::HostClass &cls, const QString &name,
                                                           script::HostHandler handler)
{
    script::HostMethod &m = cls.destructor(name, std::move(handler));
    // Set here because the caller passes no visibility: a destructor exposed this way is public
    // and an override in every class.
    m.visibility = script::Visibility::Public;
    m.isOverride = true;
    return m;
}

script::HostProperty &TScriptFunctionsUnit::ExposeProperty(script::HostClass &cls, const QString &name,
                                                           const QString &dataType, const QString &readAccessor,
                                                           const QString &writeAccessor, script::Visibility visibility)
{
    return cls.property(name, dataType, readAccessor, writeAccessor, visibility);
}

void TScriptFunctionsUnit::Describe(std::span<const TScriptElementText> texts)
{
    TScriptGlobalUnit &unit = ScriptUnit();
    for (const TScriptElementText &entry : texts) {
        const QString name = QString::fromUtf8(entry.name);
        // The prefixed name is tried only when the plain one matched nothing, so where both exist
        // the plain element alone gets the text. When neither matches, the exception ends the
        // loop; entries before it keep their descriptions.
        const QString text = QString::fromUtf8(entry.text);
        // Engine routines listed for the workbench carry the internal prefix.
        if (unit.describe(name, text) == 0 && unit.describe(InternalElementPrefix + name, text) == 0)
            throw SystemException(QStringLiteral("no element to describe: ") + name);
    }
}

script::HostFunction &TScriptFunctionsUnit::ExposeParam(script::HostFunction &owner, const QString &name,
                                                        const QString &type)
{
    return owner.param(name, type);
}

// A separate overload, so that a parameter without a default is registered through the shorter
// call and not with an invalid QVariant as its default.
script::HostFunction &TScriptFunctionsUnit::ExposeParam(script::HostFunction &owner, const QString &name,
                                                        const QString &type, const QVariant &defaultValue)
{
    return owner.param(name, type, defaultValue);
}

script::HostProperty &TScriptFunctionsUnit::ExposeParam(script::HostProperty &owner, const QString &name,
                                                        const QString &type)
{
    // A property's parameter is an index, so it goes to index and not to param as for a function.
    return owner.index(name, type);
}
