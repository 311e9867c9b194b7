/*
 * Joins the active home, its bin folder and the compiler's name.
 */
#include "oracleapi/convert/formscompiler.h"

#include "oracleapi/install/formsapistate.h"

QString GetFormsCompilerPath(int version)
{
    return CurrentOracleHome + QStringLiteral("/bin/") + GetFormsCompilerName(version);
}
