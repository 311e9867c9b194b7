#pragma once

#include <QString>

// The Forms compiler of a version code: "f50gen32" (0, 1), "ifcmp60" (2, 3),
// "ifcmp90" (4, 5), "frmcmp" (6 to 8). Any other code raises SystemException
// "Invalid Forms version constant specified (ver=<code>)".
QString GetFormsCompilerName(int version);
// Its path in the active Oracle home: <home>/bin/<name>.
QString GetFormsCompilerPath(int version);
