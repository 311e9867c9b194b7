/*
 * Exercises the registry functions against their JSON store files, one for each root key. The path
 * tests only split strings, while the RegistryTest fixture points QUELVAR_REGISTRY_DIR at a
 * temporary folder, so that what a test writes stays out of any other store. Values are written
 * and read back within one thread, from several threads and from several processes. The child
 * processes are this same test program, started with a filter for one disabled test and told
 * through the environment which store to use and what to write.
 */
#include "core/system/registry.h"
#include "core/system/registrypath.h"
#include "core/system/registrystore.h"
#include "core/system/systemexception.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace registrytest {

// Ends with the separator, so that Key + "Dword" is a complete value path.
const QString Key = QStringLiteral("\\\\HKEY_CURRENT_USER\\Software\\Karvel\\Quelvar\\");

// Points the registry store at a temporary folder for one test.
class RegistryTest : public ::testing::Test
{
protected:
    QString storeFile(const QString &root = QStringLiteral("HKEY_CURRENT_USER")) const
    {
        return m_dir.file(root + QStringLiteral(".json"));
    }

    // Must stay declared before m_store, which takes its path: members are initialised in order of
    // declaration, and m_store is destroyed while the folder object still exists.
    testsupport::TempDir m_dir;

private:
    const testsupport::ScopedEnvironmentVariable m_store{"QUELVAR_REGISTRY_DIR", m_dir.path()};
};

} // namespace registrytest

using registrytest::Key;
using registrytest::RegistryTest;

TEST(RegistryPath, SplitsRootKeyAndValueName)
{
    struct Case
    {
        const char *path;
        RegistryRoot root;
        const char *key;
        const char *value;
    };
    // The expected key keeps its leading backslash and loses the one before the value name. The
    // HKEY_USERS\ab case sits on the limit: its backslash is third from the end, so it still
    // separates and leaves an empty key.
    const Case cases[] = {
        {"\\\\HKEY_CURRENT_USER\\Software\\A\\Value", RegistryRoot::CurrentUser, "\\Software\\A", "Value"},
        // The last two characters never hold the separator.
        {"\\\\HKEY_CURRENT_USER\\Software\\A\\x", RegistryRoot::CurrentUser, "\\Software", "A\\x"},
        {"\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\HOME0", RegistryRoot::LocalMachine, "\\SOFTWARE\\ORACLE", "HOME0"},
        {"\\\\HKEY_USERS\\ab", RegistryRoot::Users, "", "ab"},
        {"\\\\HKEY_CLASSES_ROOT\\k\\Name", RegistryRoot::ClassesRoot, "\\k", "Name"},
        {"\\\\HKEY_CURRENT_CONFIG\\k\\Name", RegistryRoot::CurrentConfig, "\\k", "Name"},
        {"\\\\HKEY_DYN_DATA\\k\\Name", RegistryRoot::DynData, "\\k", "Name"},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromLatin1(c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RegPathRootKey(path), c.root);
        EXPECT_EQ(RegPathKey(path), QString::fromLatin1(c.key));
        EXPECT_EQ(RegPathValueName(path), QString::fromLatin1(c.value));
    }
}

TEST(RegistryPath, RejectsUnknownRootsWithThePathInTheMessage)
{
    const char *const invalid[] = {
        "\\\\hkey_current_user\\Software\\A\\Value", // root names compare case-sensitively
        "HKEY_CURRENT_USER\\Software\\A\\Value",     // no leading backslashes
        "\\\\HKEY_CURRENT_USERS\\Software\\Value",   // root name followed by more letters
        "\\\\HKEY_CURRENT_USER",                     // nothing after the root
        "\\\\HKEY_CURRENT_USER\\a",                  // no addressable value
        "",
    };
    for (const char *raw : invalid) {
        const QString path = QString::fromLatin1(raw);
        SCOPED_TRACE(raw);
        try {
            RegPathKey(path);
            // Reached only when nothing was thrown, so a path that is accepted by mistake fails
            // here.
            ADD_FAILURE() << "no error";
        } catch (const RegistryException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid Registry Key Specified : ") + path);
        }
    }
}

TEST_F(RegistryTest, ValuesKeepTheirTypes)
{
    RegWriteInteger(Key + "Dword", 42);
    RegWriteString(Key + "Text", QStringLiteral("yes"));
    RegWriteString(Key + "Number", QStringLiteral("17"));
    RegWriteString(Key + "Hex", QStringLiteral("$1F"));
    RegWriteFloat(Key + "Float", 2.25);
    RegWriteBool(Key + "Flag", true);
    RegWriteString(Key + "Empty", QString());

    // A stored integer reads as text and, being nonzero, as true, but not as a float: that read
    // gives the default.
    EXPECT_EQ(RegReadString(Key + "Dword", "d"), "42");
    EXPECT_EQ(RegReadInteger(Key + "Dword", -1), 42);
    EXPECT_TRUE(RegReadBool(Key + "Dword", false));
    EXPECT_EQ(RegReadFloat(Key + "Dword", -1.0), -1.0);

    // The text "yes" counts as true even though the default is false, while the integer read falls
    // back to -1.
    EXPECT_EQ(RegReadString(Key + "Text", "d"), "yes");
    EXPECT_TRUE(RegReadBool(Key + "Text", false));
    EXPECT_EQ(RegReadInteger(Key + "Text", -1), -1);

    // Text holding a number converts on reading: "17" to 17 and 17.0, and "$1F", with the dollar
    // sign marking hexadecimal, to 1 * 16 + 15 = 31.
    EXPECT_EQ(RegReadInteger(Key + "Number", -1), 17);
    EXPECT_EQ(RegReadFloat(Key + "Number", -1.0), 17.0);
    EXPECT_EQ(RegReadInteger(Key + "Hex", -1), 31);

    // A stored float is strict: an integer read gives the default, but a string read raises
    // instead of falling back.
    EXPECT_EQ(RegReadFloat(Key + "Float", -1.0), 2.25);
    EXPECT_EQ(RegReadInteger(Key + "Float", -1), -1);
    EXPECT_THROW(RegReadString(Key + "Float", "d"), RegistryException);

    EXPECT_EQ(RegReadString(Key + "Flag", "d"), "1");
    RegWriteBool(Key + "Flag", false);
    // The default is the opposite of what is stored, so a read that fell back to it would show.
    EXPECT_FALSE(RegReadBool(Key + "Flag", true));

    // An empty text exists, but converts to nothing.
    EXPECT_EQ(RegReadString(Key + "Empty", "d"), "");
    EXPECT_TRUE(RegReadBool(Key + "Empty", true));
    EXPECT_EQ(RegReadInteger(Key + "Empty", 5), 5);
}

TEST_F(RegistryTest, MissingValuesAndInvalidPathsGiveTheDefaultOrRaise)
{
    const QString invalid = QStringLiteral("\\\\hkey_current_user\\Software\\A\\Value");
    EXPECT_EQ(RegReadString(Key + "Missing", "dflt"), "dflt");
    EXPECT_EQ(RegReadString("\\\\HKEY_CURRENT_USER\\No\\Such\\Key", "dflt"), "dflt");
    // The integer, float and bool reads answer an invalid path with the default. The string read,
    // the writes, the deletion and the key queries raise for the same path.
    EXPECT_EQ(RegReadInteger(invalid, 7), 7);
    EXPECT_EQ(RegReadFloat(invalid, 1.5), 1.5);
    EXPECT_TRUE(RegReadBool(invalid, true));
    EXPECT_THROW(RegReadString(invalid, "d"), RegistryException);
    EXPECT_THROW(RegWriteString(invalid, "x"), RegistryException);
    EXPECT_THROW(RegWriteInteger(invalid, 1), RegistryException);
    EXPECT_THROW(RegDeleteValue(invalid), RegistryException);
    EXPECT_THROW(RegKeyExists(invalid), RegistryException);
    EXPECT_THROW(RegGetSubKeyNames(invalid), RegistryException);
    // Deleting what is not there is no error, whether the value or the whole key is missing.
    EXPECT_NO_THROW(RegDeleteValue(Key + "Missing"));
    EXPECT_NO_THROW(RegDeleteValue("\\\\HKEY_USERS\\No\\Such\\Key"));
    // Nothing of the above created a store file.
    EXPECT_FALSE(QFile::exists(storeFile()));
    EXPECT_FALSE(QFile::exists(storeFile("HKEY_USERS")));
}

TEST_F(RegistryTest, NamesCompareIgnoringCaseAndKeepTheirSpelling)
{
    RegWriteString(Key + "TabSize", "2");
    // The same value as above with every key name in another case: it must replace the "2" rather
    // than add a second entry.
    RegWriteString("\\\\HKEY_CURRENT_USER\\SOFTWARE\\karvel\\QUELVAR\\tabsize", "4");
    EXPECT_EQ(RegReadString(Key + "TABSIZE", ""), "4");
    EXPECT_EQ(RegGetSubKeyNames("\\\\HKEY_CURRENT_USER\\software\\KARVEL"), QStringList{"Quelvar"});

    // Looks into the file itself, because reads that ignore case cannot tell which spelling was
    // kept.
    const QString json = QString::fromUtf8(testsupport::readAll(storeFile()));
    EXPECT_TRUE(json.contains("\"TabSize\"")) << json.toStdString();
    EXPECT_FALSE(json.contains("tabsize")) << json.toStdString();
}

TEST_F(RegistryTest, KeysSubkeysAndDeletion)
{
    const QString vendor = QStringLiteral("\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\");
    // The last part of a path is taken as a value name, so this asks about the root itself, which
    // exists before anything is written. The next line asks about SOFTWARE\ORACLE, which does not
    // exist yet.
    EXPECT_TRUE(RegKeyExists("\\\\HKEY_LOCAL_MACHINE\\Value"));
    EXPECT_FALSE(RegKeyExists(vendor + "HOME0"));
    EXPECT_TRUE(RegGetSubKeyNames("\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE").isEmpty());

    // KEY_b is written before KEY_A, yet the lists below put KEY_A first, so they do not follow
    // the order of writing. HOME0 is a value and must not show up among the subkeys.
    RegWriteString(vendor + "KEY_b\\ORACLE_HOME", "/opt/b");
    RegWriteString(vendor + "KEY_A\\ORACLE_HOME", "/opt/a");
    RegWriteString(vendor + "HOME0", "/opt/h");

    EXPECT_TRUE(RegKeyExists(vendor + "HOME0"));
    // No value has this name; only the key in front of it counts.
    EXPECT_TRUE(RegKeyExists(vendor + "AnyName"));
    EXPECT_EQ(RegGetSubKeyNames("\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE"), (QStringList{"KEY_A", "KEY_b"}));
    EXPECT_EQ(RegGetSubKeyNames("\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\"), (QStringList{"KEY_A", "KEY_b"}));
    EXPECT_EQ(RegGetSubKeyNames("\\\\HKEY_LOCAL_MACHINE\\SOFTWARE"), QStringList{"ORACLE"});

    RegDeleteValue(vendor + "home0");
    EXPECT_EQ(RegReadString(vendor + "HOME0", "gone"), "gone");
    EXPECT_EQ(RegReadString(vendor + "KEY_A\\ORACLE_HOME", ""), "/opt/a");
    // The key outlives the deletion of its own value; it still holds two subkeys.
    EXPECT_TRUE(RegKeyExists(vendor + "HOME0"));
}

TEST_F(RegistryTest, StoreFilesArePerRootAndPrivate)
{
    RegWriteInteger(Key + "A", 1);
    RegWriteInteger("\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\B", 2);
    ASSERT_TRUE(QFile::exists(storeFile()));
    ASSERT_TRUE(QFile::exists(storeFile("HKEY_LOCAL_MACHINE")));
    EXPECT_EQ(RegReadInteger("\\\\HKEY_USERS\\SOFTWARE\\B", -1), -1);
    for (const QString &file : {storeFile(), storeFile("HKEY_LOCAL_MACHINE")}) {
        // The mask keeps Qt's user, group and other bits and drops the separate owner bits, so any
        // access for group or others breaks the equality.
        EXPECT_EQ(QFile::permissions(file) & 0x0777,
                  QFileDevice::ReadUser | QFileDevice::WriteUser) << file.toStdString();
    }
}

TEST_F(RegistryTest, DamagedStoreReadsAsEmptyAndIsNeverOverwritten)
{
    // JSON cut off in the middle of an object, as an interrupted write could leave it.
    const QByteArray damaged("{\"keys\": {\"Software\": ");
    m_dir.write("HKEY_CURRENT_USER.json", damaged);
    EXPECT_EQ(RegReadString(Key + "A", "dflt"), "dflt");
    // A write that took the damaged store for an empty one would replace everything in it with
    // this single value, so it has to raise, and so does a deletion.
    EXPECT_THROW(RegWriteString(Key + "A", "x"), RegistryException);
    EXPECT_THROW(RegDeleteValue(Key + "A"), RegistryException);
    EXPECT_EQ(testsupport::readAll(storeFile()), damaged);
}

TEST_F(RegistryTest, ConcurrentWritersInOneProcessLoseNoValue)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t] {
            // Each name and number belongs to one thread and step: thread 2 at step 7 writes 2007
            // to T2_7. A value lost or mixed up between threads therefore shows in the reads
            // below.
            for (int i = 0; i < PerThread; ++i)
                RegWriteInteger(Key + QStringLiteral("T%1_%2").arg(t).arg(i), t * 1000 + i);
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t) {
        for (int i = 0; i < PerThread; ++i)
            EXPECT_EQ(RegReadInteger(Key + QStringLiteral("T%1_%2").arg(t).arg(i), -1), t * 1000 + i);
    }
}

// Run as a child process by the tests below: writes the values its environment
// asks for (QUELVAR_TEST_WRITES of them, each named by the prefix and its number).
TEST(RegistryChildProcess, DISABLED_WritesValues)
{
    // Does not use the RegistryTest fixture, which would point the store at a new folder instead
    // of the one the parent passed in.
    const QString prefix = qEnvironmentVariable("QUELVAR_TEST_WRITER");
    // Run without its environment, the test fails here instead of writing under a name without a
    // prefix.
    ASSERT_FALSE(prefix.isEmpty());
    const int writes = qEnvironmentVariableIntValue("QUELVAR_TEST_WRITES");
    ASSERT_GT(writes, 0);
    for (int i = 0; i < writes; ++i)
        RegWriteInteger(Key + prefix + QString::number(i), i);
}

namespace registrytest {

// Starts one child process per prefix, all at once, each writing `writes`
// values into this test's store; checks that every child succeeded and that
// every value is there afterwards.
void writeFromChildProcesses(const QString &storeDir, const QStringList &prefixes, int writes)
{
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString &prefix : prefixes) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUELVAR_REGISTRY_DIR", storeDir);
        env.insert("QUELVAR_TEST_WRITER", prefix);
        env.insert("QUELVAR_TEST_WRITES", QString::number(writes));
        process->setProcessEnvironment(env);
        // The disabled test needs both arguments: one lets it run at all, the other keeps the
        // child from running the rest of the tests.
        process->start(QCoreApplication::applicationFilePath(),
                       {"--gtest_also_run_disabled_tests", "--gtest_filter=RegistryChildProcess.DISABLED_WritesValues"});
        writers.push_back(std::move(process));
    }
    // Waits only after every child has been started; waiting in the loop above would run them one
    // after another, with no contention for the store.
    for (std::size_t w = 0; w < writers.size(); ++w) {
        QProcess &process = *writers[w];
        // Up to five minutes for each child. On a timeout the function returns here, and
        // destroying the QProcess objects kills the children still running.
        ASSERT_TRUE(process.waitForFinished(300000)) << prefixes[int(w)].toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << prefixes[int(w)].toStdString();
        EXPECT_EQ(process.exitCode(), 0) << prefixes[int(w)].toStdString() << ": "
                                         << process.readAllStandardOutput().toStdString()
                                         << process.readAllStandardError().toStdString();
    }
    // These reads use this process's own store folder, so storeDir has to be the one the fixture
    // has set.
    for (const QString &prefix : prefixes) {
        for (int i = 0; i < writes; ++i)
            EXPECT_EQ(RegReadInteger(Key + prefix + QString::number(i), -1), i) << prefix.toStdString() << i;
    }
}

} // namespace registrytest

TEST_F(RegistryTest, TwoProcessesWritingTheSameStoreLoseNoValue)
{
    registrytest::writeFromChildProcesses(m_dir.path(), {"P", "Q"}, 30);
}

// Under contention every writer waits its turn: none gives up, none loses a value.
// Four writers, twice as many as the test machine's cores, keep the lock busy all
// the time; more only make every write read and replace a larger file.
TEST_F(RegistryTest, FourProcessesWritingAHundredValuesEachAllSucceed)
{
    QStringList prefixes;
    for (int w = 0; w < 4; ++w)
        prefixes << QStringLiteral("W%1_").arg(w);
    // 400 writes to one store file, 100 from each child.
    registrytest::writeFromChildProcesses(m_dir.path(), prefixes, 100);
}
