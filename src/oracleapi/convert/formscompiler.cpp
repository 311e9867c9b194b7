#include "oracleapi/convert/formscompiler.h"

#include "core/system/systemexception.h"
#include "oracleapi/install/formsapistate.h"

QString GetFormsCompilerName(int version)
{
    switch (version) {
    case 0:
    case 1:
        return QStringLiteral("f50gen32");
    case 2:
    case 3:
        return QStringLiteral("ifcmp60");
    case 4:
    case 5:
        return QStringLiteral("ifcmp90");
    case 6:
    case 7:
    case 8:
        return QStringLiteral("frmcmp");
    default:
        throw SystemException(QStringLiteral("Invalid Forms version constant specified (ver=%1)").arg(version));
    }
}

QString GetFormsCompilerPath(int version)
{
    return CurrentOracleHome + QStringLiteral("/bin/") + GetFormsCompilerName(version);
}
