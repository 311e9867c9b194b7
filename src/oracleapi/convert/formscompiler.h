#pragma once

#include "oracleapi/install/formsapiversion.h"

#include <QString>

// The Forms compiler of a version (GetFormsCompilerName) in the active Oracle
// home: <home>/bin/<name>.
QString GetFormsCompilerPath(int version);
