/*
 * Defines the process-wide record of the active installation, initially none.
 */
#include "oracleapi/install/formsapistate.h"

int CurrentFormsAPIVersion = -1;
QString CurrentOracleHome;
QString CurrentFormsAPIDescription;
