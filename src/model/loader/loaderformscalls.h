#pragma once

#include "model/tree/modulehost.h"
#include "oracleapi/api/formsapi.h"

// Object walks of the loader that must end on a damaged module.
namespace loaderforms {

// The objects of one list property (its first object and the d2fp_next chain), or of
// every owned list for pnum 0, with their names. A chain that returns to an object
// it passed raises FormsAPIException (code -1) instead of running forever.
TOracleObjectList API_GetSubObjects(TFormsAPI &api, d2fob obj, int pnum);

} // namespace loaderforms
