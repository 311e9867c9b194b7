#pragma once

// The base of every script library and the module's global script unit
// "zemu", which remembers the library of each function, enumeration and
// constant so that the workbench can group the built-ins.

#include "script/engine/hostbinding.h"

#include <QHash>
#include <QMetaEnum>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <memory>
#include <span>

class TScriptApplicationModule;
class TScriptFunctionsUnit;

// One line of a library's table of descriptions: the name of an element it
// registered ("Name", or "Class.Member" for a member) and what it does, in a
// line for the built-ins tree and the script reference.
struct TScriptElementText
{
    const char *name;
    const char *text;
};

// The prefix of entries listed for the workbench only: the engine's own
// routines shown in a library's group; they have no handler.
inline const QString InternalElementPrefix = QStringLiteral("n____x");

class TScriptGlobalUnit : public script::HostUnit
{
public:
    TScriptGlobalUnit() : script::HostUnit(QStringLiteral("zemu")) {}

    // Registered element to the library that registered it.
    QHash<const script::HostFunction *, TScriptFunctionsUnit *> FunctionMap;
    QHash<const script::HostEnumeration *, TScriptFunctionsUnit *> EnumerationMap;
    QHash<const script::HostConstant *, TScriptFunctionsUnit *> ConstantMap;

    // The library of the first function, enumeration or constant of that name
    // (case ignored); nullptr when none is mapped.
    TScriptFunctionsUnit *FunctionOwner(const QString &name) const;
    TScriptFunctionsUnit *EnumerationOwner(const QString &name) const;
    TScriptFunctionsUnit *ConstantOwner(const QString &name) const;
};

// One script library. Its Init registers its elements into the module's
// global unit through the Expose operations; handlers run on the script
// thread and may reach the main thread only through ModuleVCLSync.
class TScriptFunctionsUnit
{
public:
    explicit TScriptFunctionsUnit(TScriptApplicationModule &module);
    virtual ~TScriptFunctionsUnit() = default;
    TScriptFunctionsUnit(const TScriptFunctionsUnit &) = delete;
    TScriptFunctionsUnit &operator=(const TScriptFunctionsUnit &) = delete;

    // Registers the library's elements, starting with SetScriptUnitName.
    virtual void Init() = 0;

    TScriptApplicationModule &ApplicationModule() const { return m_module; }
    TScriptGlobalUnit &ScriptUnit() const;
    const QString &ScriptUnitName() const { return m_unitName; }
    void SetScriptUnitName(const QString &name) { m_unitName = name; }

    // The values of an "array of const" argument, one per element in order.
    static QVariantList ConvertArrayOfConstParam(const script::HostCall &call, const QString &paramName);

protected:
    script::HostFunction &ExposeFunction(const QString &name, const QString &resultType, script::HostHandler handler);
    script::HostFunction &ExposeProcedure(const QString &name, script::HostHandler handler);
    script::HostFunction &ExposeInternalFunction(const QString &name, const QString &resultType);
    script::HostFunction &ExposeInternalProcedure(const QString &name);
    // Raises "invalid constant name!" for an empty name.
    script::HostConstant &ExposeConstant(const QString &name, qint64 value);
    script::HostConstant &ExposeConstantString(const QString &name, const QString &value);
    script::HostConstant &ExposeConstantVariant(const QString &name, const QVariant &value);
    script::HostConstant &ExposeInternalConstantVariant(const QString &name, const QVariant &value);
    // One element per value, from the lowest to the highest. A set type raises
    // "not supported!", anything that is no enumeration "unknown enumeration type!".
    script::HostEnumeration &ExposeEnumeration(const QMetaEnum &typeInfo);

    script::HostMethod &ExposeMethod(script::HostClass &cls, const QString &name, script::HostHandler handler,
                                     script::Visibility visibility);
    script::HostMethod &ExposeMethod(script::HostClass &cls, const QString &name, const QString &resultType,
                                     script::HostHandler handler, script::Visibility visibility);
    script::HostMethod &ExposeConstructor(script::HostClass &cls, const QString &name, script::HostHandler handler);
    script::HostMethod &ExposeDestructor(script::HostClass &cls, const QString &name, script::HostHandler handler);
    script::HostProperty &ExposeProperty(script::HostClass &cls, const QString &name, const QString &dataType,
                                         const QString &readAccessor, const QString &writeAccessor,
                                         script::Visibility visibility);

    static script::HostFunction &ExposeParam(script::HostFunction &owner, const QString &name, const QString &type);
    static script::HostFunction &ExposeParam(script::HostFunction &owner, const QString &name, const QString &type,
                                             const QVariant &defaultValue);
    static script::HostProperty &ExposeParam(script::HostProperty &owner, const QString &name, const QString &type);

    // Gives the registered elements their descriptions, by name. A name that
    // names no element raises "no element to describe: " and the name: a
    // table that has gone stale surfaces when the module is made.
    void Describe(std::span<const TScriptElementText> texts);

private:
    TScriptApplicationModule &m_module;
    QString m_unitName;
};

// The 22 libraries in the order the module creates them. Each library fills
// its own slot with its factory; an empty slot creates nothing.
struct TScriptLibrarySlot
{
    const char *className;
    const char *unitName;
    std::unique_ptr<TScriptFunctionsUnit> (*create)(TScriptApplicationModule &module);
};
inline constexpr int ScriptLibraryCount = 22;
const std::array<TScriptLibrarySlot, ScriptLibraryCount> &ScriptLibrarySlots();
