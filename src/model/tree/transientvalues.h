#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

class TOracleModuleBase;
class TOracleModuleObject;

// The default values that a walk over a module tree reads from where the load
// deferred them, deferred again when the walk leaves: a report that looks once at
// every property of a 10,000-object form then holds the values of the objects it
// is in, and its memory stays that of a few objects rather than growing with every
// object it passed. Only values that nothing changed or watches in between are
// deferred again (TOracleModuleObject::DeferPropertiesAgain).
class TOracleTransientValues
{
public:
    TOracleTransientValues() = default;
    TOracleTransientValues(const TOracleTransientValues &) = delete;
    TOracleTransientValues &operator=(const TOracleTransientValues &) = delete;
    ~TOracleTransientValues();

    // Notes what of the item is still deferred, before the walk reads its properties;
    // items other than objects, and objects with nothing deferred, are passed over.
    void enter(const TOracleModuleBase *item);

private:
    std::vector<std::pair<const TOracleModuleObject *, std::vector<qint32>>> m_entered;
};
