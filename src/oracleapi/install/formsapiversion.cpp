/*
 * Answers questions about a Forms version code from one table that is indexed by the code. Codes
 * outside the table raise SystemException, except in the lookup of the search path variable, which
 * has a default. FormsAPILibraryPath combines the table with a look at the disk to locate the
 * library of an installation.
 */
#include "oracleapi/install/formsapiversion.h"

#include "core/system/systemexception.h"

#include <QFileInfo>

namespace formsapiversion {

struct VersionRow
{
    const char *shortName;
    const char *productName;
    const char *library;
    const char *pathVariable;
    const char *compiler;
};

// The position of a row is its version code, so rows must stay in code order and a new one needs a
// larger FormsAPIVersionCount. With too few rows this would still compile, leaving null pointers
// in the last ones.
constexpr VersionRow Versions[FormsAPIVersionCount] = {
    {"Forms5.0", "Oracle Developer 2000 5.0", "libF50D2F32.so", "FORMS50_PATH", "f50gen32"},
    {"Forms5.2", "Oracle Developer 2000 5.2", "libF50D2F32.so", "FORMS50_PATH", "f50gen32"},
    {"Forms6.0", "Oracle Developer 6.0", "libifd2f60.so", "FORMS60_PATH", "ifcmp60"},
    {"Forms6i", "Oracle Developer 6i", "libifd2f60.so", "FORMS60_PATH", "ifcmp60"},
    {"Forms9i", "Oracle 9i Developer Suite", "libifd2f90.so", "FORMS90_PATH", "ifcmp90"},
    {"Forms10g", "Oracle Developer Suite 10g", "libifd2f90.so", "FORMS90_PATH", "ifcmp90"},
    {"Forms10gR2", "Oracle Developer Suite 10gR2", "libfrmd2f.so", "FORMS_PATH", "frmcmp"},
    {"Forms11g", "Oracle Fusion Middleware 11g", "libfrmd2f.so", "FORMS_PATH", "frmcmp"},
    {"Forms12c", "Oracle Fusion Middleware 12c", "libfrmd2f.so", "FORMS_PATH", "frmcmp"},
};

bool isKnown(int version)
{
    return version >= 0 && version < FormsAPIVersionCount;
}

const VersionRow &namedRow(int version)
{
    if (!isKnown(version))
        throw SystemException(QStringLiteral("Unknown API Version"));
    return Versions[version];
}

} // namespace formsapiversion

QString GetFormsAPIDllName(int version)
{
    if (!formsapiversion::isKnown(version))
        throw SystemException(QStringLiteral("Invalid Forms version constant specified (ver=%1)").arg(version));
    return QString::fromLatin1(formsapiversion::Versions[version].library);
}

QString GetFormsCompilerName(int version)
{
    if (!formsapiversion::isKnown(version))
        throw SystemException(QStringLiteral("Invalid Forms version constant specified (ver=%1)").arg(version));
    return QString::fromLatin1(formsapiversion::Versions[version].compiler);
}

QString FormsAPIShortName(int version)
{
    return QString::fromLatin1(formsapiversion::namedRow(version).shortName);
}

QString FormsAPIProductName(int version)
{
    return QString::fromLatin1(formsapiversion::namedRow(version).productName);
}

QString FormsPathVariableName(int version)
{
    // Does not raise, since GetFormsPathEnv and SetFormsPathEnv pass the current code, which is -1
    // while nothing is active.
    if (!formsapiversion::isKnown(version))
        return QStringLiteral("FORMS_PATH");
    return QString::fromLatin1(formsapiversion::Versions[version].pathVariable);
}

QString FormsAPILibraryPath(const QString &binFolder, int version)
{
    const QString name = GetFormsAPIDllName(version);
    const QString inBin = binFolder + QLatin1Char('/') + name;
    if (QFileInfo::exists(inBin))
        return inBin;
    if (binFolder.endsWith(QLatin1String("/bin"))) {
        // Dropping the four characters of "/bin" turns "/opt/ora/bin" into
        // "/opt/ora/lib/libfrmd2f.so" for code 8.
        const QString inLib = binFolder.chopped(4) + QStringLiteral("/lib/") + name;
        if (QFileInfo::exists(inLib))
            return inLib;
    }
    return inBin;
}

int ProgramBitness()
{
    // Pointer size in bits: 8 bytes give 64.
    return int(sizeof(void *)) * 8;
}
