/*
 * Reads the settings of an Oracle home: registry key, language, module search path and editor tab
 * size. The text in the home's oracle.key file names the registry key that holds the values, and
 * an environment variable of the same name overrides them. Functions with a bin folder parameter
 * work for a home that is merely detected; the others rely on the current home or version code and
 * need activation to have set it.
 */
#include "oracleapi/install/homesettings.h"

#include "core/system/environment.h"
#include "core/system/fileopening.h"
#include "core/system/registry.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/install/formsapiversion.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace homesettings {

const QString RegistryRootPrefix = QStringLiteral("\\\\HKEY_LOCAL_MACHINE\\");

// The trimmed text of an oracle.key file; empty when it cannot be read.
QString readKeyFile(const QString &keyFile)
{
    QFile file(keyFile);
    if (!TryOpenFileForReading(file))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

// A registry value as text; the fallback when the path is invalid or the store
// cannot be read.
QString readValue(const QString &path, const QString &fallback)
{
    try {
        // The fallback is used only when the read throws; an empty text that comes back is passed
        // on as it is.
        return RegReadString(path, QString());
    } catch (const std::exception &) {
        return fallback;
    }
}

// Needed for CurrentOracleHome, which is kept without "/bin", while oracle.key is looked up in the
// bin folder.
QString binFolderOf(const QString &home)
{
    return home + QStringLiteral("/bin");
}

} // namespace homesettings

QString GetOracleHomeRegistryKey(const QString &binFolder)
{
    const QString keyFile = binFolder + QLatin1Char('/') + formsinstallfiles::OracleKey;
    // Callers append value names to this text as if it were a key, and count on readValue to
    // handle the result.
    if (!QFileInfo::exists(keyFile))
        return QStringLiteral("{%1 file not found}").arg(keyFile);
    return homesettings::RegistryRootPrefix + homesettings::readKeyFile(keyFile);
}

QString GetNLSLang(const QString &binFolder)
{
    QString nls = homesettings::readValue(GetOracleHomeRegistryKey(binFolder) + QStringLiteral("\\NLS_LANG"),
                                          QStringLiteral("american_america.we8mswin1252"));
    const QString fromEnvironment = GetEnvVar(QStringLiteral("NLS_LANG"));
    if (!fromEnvironment.isEmpty())
        nls = fromEnvironment;
    return nls.toUpper();
}

QString GetNLSLanguage()
{
    QString nls = homesettings::readValue(
        GetOracleHomeRegistryKey(homesettings::binFolderOf(CurrentOracleHome)) + QStringLiteral("\\NLS_LANG"),
        QString());
    const QString fromEnvironment = GetEnvVar(QStringLiteral("NLS_LANG"));
    if (!fromEnvironment.isEmpty())
        nls = fromEnvironment;
    // Keeps the part before the first "_": "american_america.we8mswin1252" gives "AMERICAN". A
    // text without "_" is kept whole.
    return nls.section(QLatin1Char('_'), 0, 0).toUpper();
}

QString GetFormsPathVariable(const QString &binFolder, int version)
{
    const QString name = FormsPathVariableName(version);
    const QString fromEnvironment = GetEnvVar(name);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return homesettings::readValue(GetOracleHomeRegistryKey(binFolder) + QLatin1Char('\\') + name, QString());
}

QString GetFormsPathEnv()
{
    return GetEnvVar(FormsPathVariableName(CurrentFormsAPIVersion));
}

void SetFormsPathEnv(const QString &value)
{
    const QString name = FormsPathVariableName(CurrentFormsAPIVersion);
    if (GetEnvVar(name) != value)
        qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}

// Starts from 2, then lets the registry and after it the environment replace the value, each only
// with a whole number above zero. A registry value of "4" with "abc" or "0" in the environment
// thus gives 4.
int GetEditorTabSize()
{
    int result = 2;
    const QString keyFile = homesettings::binFolderOf(CurrentOracleHome) + QLatin1Char('/') + formsinstallfiles::OracleKey;
    if (QFileInfo::exists(keyFile)) {
        const QString value = homesettings::readValue(
            homesettings::RegistryRootPrefix + homesettings::readKeyFile(keyFile) + QStringLiteral("\\DE_PREFS_TABSIZE"),
            QString());
        bool ok = false;
        const int fromRegistry = value.trimmed().toInt(&ok, 10);
        if (ok && fromRegistry > 0)
            result = fromRegistry;
    }
    if (qEnvironmentVariableIsSet("DE_PREFS_TABSIZE")) {
        bool ok = false;
        const int fromEnvironment = GetEnvVar(QStringLiteral("DE_PREFS_TABSIZE")).trimmed().toInt(&ok, 10);
        if (ok && fromEnvironment > 0)
            result = fromEnvironment;
    }
    return result;
}
