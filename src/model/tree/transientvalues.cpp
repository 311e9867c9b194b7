/*
 * Collects which property values of the visited objects were still deferred, and on destruction
 * hands each object its own list back, the last one entered first.
 */
#include "model/tree/transientvalues.h"

#include "model/tree/moduleobject.h"

#include <exception>

TOracleTransientValues::~TOracleTransientValues()
{
    // Deferring again only saves memory: where it fails, the values stay read.
    try {
        for (auto it = m_entered.rbegin(); it != m_entered.rend(); ++it)
            it->first->DeferPropertiesAgain(it->second);
    } catch (const std::exception &) {
    }
}

void TOracleTransientValues::enter(const TOracleModuleBase *item)
{
    // A cast of null gives null, so a null item is passed over as well.
    const auto *object = dynamic_cast<const TOracleModuleObject *>(item);
    if (object && object->HasDeferredProperties())
        m_entered.emplace_back(object, object->DeferredProperties());
}
