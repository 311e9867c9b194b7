/*
 * Lists the objects below a Forms object, each with its name, by following the chain that starts
 * in one given object property or, for property 0, in each object property that leads to an owned
 * object.
 */
#include "model/loader/loaderformscalls.h"

#include "oracleapi/metadata/formsmetadata.h"

#include <QSet>

namespace loaderforms {

// The text of the first name property the object has, as the tree names its items;
// empty for objects without a name (points, text segments ...).
QString nameOf(TFormsAPI &api, d2fob obj)
{
    for (const qint32 pnum : {D2FP_NAME, D2FP_DSA_NAM, D2FP_DSC_NAM, D2FP_LABEL})
        if (pnum >= 0 && api.Generic_HasProp(obj, pnum))
            return api.Generic_GetTextProp(obj, pnum);
    return {};
}

TOracleObjectList API_GetSubObjects(TFormsAPI &api, d2fob obj, int pnum)
{
    TOracleObjectList list;
    QSet<d2fob> seen;
    auto walk = [&](int listProperty, bool ownedOnly) {
        d2fob child = api.Generic_GetObjProp(obj, listProperty);
        // An object property may point at something that is not a child, so the first object must
        // name obj as its owner; the later ones in the chain are not checked.
        if (ownedOnly && child != 0
            && !(api.Generic_HasProp(child, D2FP_OWNER) && api.Generic_GetObjProp(child, D2FP_OWNER) == obj))
            return;
        while (child != 0) {
            // Without this check a chain that loops back would never end.
            if (seen.contains(child))
                api.RaiseFormsAPIError(
                    QStringLiteral("the object list of property %1 returns to an object it passed").arg(listProperty), -1);
            seen.insert(child);
            list.append({nameOf(api, child), qint64(child)});
            child = api.Generic_HasProp(child, d2fp_next) ? api.Generic_GetObjProp(child, d2fp_next) : 0;
        }
    };
    if (pnum != 0) {
        if (api.Generic_HasProp(obj, pnum))
            walk(pnum, false);
        return list;
    }
    const int last = std::min(D2FP_MAX, FormsPropertyRows - 1);
    // The next and previous properties lead to neighbours of obj, not to objects below it.
    for (int p = 1; p <= last; ++p)
        if (FormsPropertyTable[size_t(p)].datatype == D2FP_TYP_OBJECT && !(p == d2fp_next || p == d2fp_previous)
            && api.Generic_HasProp(obj, p))
            walk(p, true);
    return list;
}

} // namespace loaderforms
