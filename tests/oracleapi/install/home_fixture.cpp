/*
 * Builds simulated Oracle homes in a temporary folder and shields each test from the machine it
 * runs on. The home writer turns a layout into files under bin, and the guard saves a variable
 * before changing it so that its destructor can put the old state back. The fixture combines the
 * guard with its own registry folder, and drops the shared command line parser and detecter both
 * before and after a test, so nothing one test found reaches the next.
 */
#include "home_fixture.h"

#include "core/cli/cliparser.h"
#include "core/system/registry.h"
#include "oracleapi/install/formsapidetecter.h"
#include "oracleapi/install/formsapiversion.h"

#include <QFileInfo>

namespace homefixture {

QByteArray builderBytes(int bitness)
{
    if (bitness == 0)
        return QByteArrayLiteral("#!/bin/sh\nexit 0\n");
    // The literal is split because the E of "ELF" would otherwise be read as another hex digit.
    // The length comes to 4 + 1 + 59 = 64 bytes, with 1 as the fifth byte for 32 bit and 2
    // otherwise.
    QByteArray head("\x7f" "ELF", 4);
    head.append(char(bitness == 32 ? 1 : 2));
    head.append(QByteArray(59, '\0'));
    return head;
}

QString makeHome(const testsupport::TempDir &root, const QString &name, const HomeLayout &layout)
{
    const QString bin = name + QStringLiteral("/bin/");
    if (layout.oracleKey) {
        const QString key = layout.registryKey.isEmpty() ? QStringLiteral("SOFTWARE\\ORACLE\\") + name : layout.registryKey;
        root.write(bin + QStringLiteral("oracle.key"), key.toUtf8() + "\r\n");
    }
    if (!layout.builder.isEmpty()) {
        root.write(bin + layout.builder, builderBytes(layout.bitness));
        root.write(bin + layout.builder + QStringLiteral(".version"),
                   "CompanyName=Simulated\nFileVersion=" + layout.version.toUtf8() + "\n");
    }
    if (layout.libraryVersion >= 0)
        root.write(bin + GetFormsAPIDllName(layout.libraryVersion), QByteArrayLiteral("library"));
    return root.file(name);
}

EnvironmentGuard::~EnvironmentGuard()
{
    // Goes backwards because a variable changed twice is saved twice, and the oldest entry must be
    // applied last.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
}

void EnvironmentGuard::remember(const char *name)
{
    m_saved.append({QByteArray(name), qgetenv(name), qEnvironmentVariableIsSet(name)});
}

void EnvironmentGuard::set(const char *name, const QByteArray &value)
{
    remember(name);
    qputenv(name, value);
}

void EnvironmentGuard::unset(const char *name)
{
    remember(name);
    qunsetenv(name);
}

void InstallTest::SetUp()
{
    m_env.set("QUELVAR_REGISTRY_DIR", m_registry.path().toLocal8Bit());
    m_env.set("PATH", QByteArray());
    for (const char *name : {"ORACLE_HOME", "NLS_LANG", "DE_PREFS_TABSIZE", "FORMS_PATH", "FORMS60_PATH",
                             "FORMS90_PATH", "FORMS50_PATH"})
        m_env.unset(name);
    DestroyCLIParser();
    ResetFormsAPIDetecter();
}

void InstallTest::TearDown()
{
    DestroyCLIParser();
    ResetFormsAPIDetecter();
}

void InstallTest::writeMachineValue(const QString &keyAndValue, const QString &value)
{
    RegWriteString(QStringLiteral("\\\\HKEY_LOCAL_MACHINE\\") + keyAndValue, value);
}

} // namespace homefixture
