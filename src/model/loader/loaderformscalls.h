#pragma once

#include "model/tree/modulehost.h"
#include "oracleapi/api/formsapi.h"

#include <QString>

// The object reads and writes the loader needs of the Forms API library, with the
// names and failure rules of the API layer's own operations. They call the bound
// entry points directly, one lock per call, and raise FormsAPIException with the
// library's status when it refuses.
namespace loaderforms {

bool Generic_HasProp(TFormsAPI &api, d2fob obj, int pnum);
bool Generic_GetBoolProp(TFormsAPI &api, d2fob obj, int pnum);
int Generic_GetNumProp(TFormsAPI &api, d2fob obj, int pnum);
bool Generic_IsSubclassed(TFormsAPI &api, d2fob obj);
bool Generic_IspropDefault(TFormsAPI &api, d2fob obj, int pnum);
bool Generic_IspropInherited(TFormsAPI &api, d2fob obj, int pnum);
void Generic_SetBoolProp(TFormsAPI &api, d2fob obj, int pnum, bool value);
void Generic_SetNumProp(TFormsAPI &api, d2fob obj, int pnum, int value);
void Generic_SetObjProp(TFormsAPI &api, d2fob obj, int pnum, d2fob value);
void Generic_InheritProp(TFormsAPI &api, d2fob obj, int pnum);
void Generic_Destroy(TFormsAPI &api, d2fob obj);
void Generic_Move(TFormsAPI &api, d2fob obj, d2fob next);
d2fob Generic_Replicate(TFormsAPI &api, d2fob parent, d2fob src, const QString &newname);
d2fob Generic_FindObj(TFormsAPI &api, d2fob parent, const QString &name, int d2fotyp);
d2fob coord_create(TFormsAPI &api);
void coord_extract(TFormsAPI &api, d2fob coord, d2fob form);
QString Menu_GetRole(TFormsAPI &api, d2fob menu, int index);
QString MenuItem_GetRole(TFormsAPI &api, d2fob item, int index);
d2fob ObjectLibTab_Findobjbypos(TFormsAPI &api, d2fob tab, int position);
void recgroup_qry_noparse(TFormsAPI &api, d2fob recgroup, const QString &query);

// The name of an object from the first name property it has.
QString API_GetObjectName(TFormsAPI &api, d2fob obj);
// The objects of one list property (its first object and the d2fp_next chain), or of
// every owned list for pnum 0, with their names. A chain that returns to an object
// it passed raises FormsAPIException (code -1).
TOracleObjectList API_GetSubObjects(TFormsAPI &api, d2fob obj, int pnum);

} // namespace loaderforms
