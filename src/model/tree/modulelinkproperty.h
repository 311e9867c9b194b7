#pragma once

#include "model/tree/moduleproperty.h"
#include "model/tree/objecttypes.h"
#include "model/tree/propertytypes.h"

#include <vector>

// A property whose value names another object of the module (a canvas, a block, a
// window ...): the property holding the object's handle and the one holding its name.
class TOracleModuleLinkProperty
{
public:
    TOracleModuleLinkProperty(TOracleModuleType ModType, qint32 D2XPObjProp, qint32 D2XPNamProp,
                              TOraclePropertyValueListType valtyp)
        : m_moduleType(ModType), m_objectProperty(D2XPObjProp), m_nameProperty(D2XPNamProp), m_valueListType(valtyp)
    {
    }

    TOracleModuleType ModuleType() const { return m_moduleType; }
    // -1 when the link has no such property.
    qint32 D2XP_ObjectProperty() const { return m_objectProperty; }
    qint32 D2XP_NameProperty() const { return m_nameProperty; }
    TOraclePropertyValueListType ValueListType() const { return m_valueListType; }
    bool Covers(TOracleModuleType mt, qint32 d2xp) const
    {
        return mt == m_moduleType && d2xp != -1 && (d2xp == m_objectProperty || d2xp == m_nameProperty);
    }

    // Replaces sl with the objects prop may name, "no object" first, when there is
    // such a list; always true.
    bool GetValidValues(const TOracleModuleProperty *prop, TOraclePropertyValueList &sl) const;

private:
    TOracleModuleType m_moduleType;
    qint32 m_objectProperty;
    qint32 m_nameProperty;
    TOraclePropertyValueListType m_valueListType;
};

// The loader's table of the Forms link properties, with the numbers of the active
// installation (looked up by name now; a name the version lacks gives -1).
std::vector<TOracleModuleLinkProperty> CreateOracleModuleLinkProperties();
// The first link of the module kind that covers the property number; nullptr when none.
const TOracleModuleLinkProperty *FindLinkProperty(const std::vector<TOracleModuleLinkProperty> &table,
                                                  TOracleModuleType mt, qint32 d2xp);
