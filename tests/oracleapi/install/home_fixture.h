#pragma once

#include "test_support.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace homefixture {

// How one simulated Oracle home is laid out.
struct HomeLayout
{
    QString builder = QStringLiteral("frmbld");  // empty: no builder executable
    QString version = QStringLiteral("12.2.1.4.0");
    int bitness = 0;              // ELF class of the builder: 32, 64, or 0 for a script
    int libraryVersion = 8;       // version code whose library is placed in bin; -1: none
    QString registryKey;          // text of bin/oracle.key; empty: SOFTWARE\ORACLE\<folder name>
    bool oracleKey = true;
};

// Writes a home below root/<name> and returns the home folder (without "/bin").
QString makeHome(const testsupport::TempDir &root, const QString &name, const HomeLayout &layout = {});

// Sets environment variables for one test and restores them afterwards.
class EnvironmentGuard
{
public:
    ~EnvironmentGuard();
    void set(const char *name, const QByteArray &value);
    void unset(const char *name);

private:
    struct Saved
    {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    void remember(const char *name);
    QList<Saved> m_saved;
};

// A clean machine: an empty registry store in a temporary folder, no ORACLE_HOME,
// an empty PATH, no NLS_LANG, DE_PREFS_TABSIZE or path variables, no command
// line, and a detector that has not scanned yet.
class InstallTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a string value below \\HKEY_LOCAL_MACHINE\.
    static void writeMachineValue(const QString &keyAndValue, const QString &value);

    testsupport::TempDir m_registry;
    testsupport::TempDir m_root;
    EnvironmentGuard m_env;
};

} // namespace homefixture
