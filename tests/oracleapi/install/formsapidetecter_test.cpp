/*
 * Lays out small Oracle homes in a temporary folder and checks how the detecter finds, logs and
 * lists the installations in them. AddPath files a folder and gives the index of its log;
 * DetectPath then looks for signs of an Oracle home, for a builder of a known version and for the
 * matching library, and logs each step it reaches. Logs and installations are separate lists, so a
 * rejected folder has a log but no installation. The detecter is shared and fills itself from the
 * environment, the command line and the registry, so a test prepares these sources before it first
 * asks for it.
 */
#include "core/cli/cliparser.h"
#include "core/system/systemexception.h"
#include "home_fixture.h"
#include "oracleapi/install/formsapidetecter.h"
#include "oracleapi/install/formsapiversion.h"

#include <QDir>

#include <gtest/gtest.h>

using homefixture::HomeLayout;
using homefixture::InstallTest;
using homefixture::makeHome;

namespace detectertest {

const QString OpeningLines = QStringLiteral(
    "found an Oracle Directory, checking to see if we can find Oracle Forms-Builder.\r\n");

// Splits a log at CR LF. The piece after the last line end is taken off and must be empty:
// "a\r\nb\r\n" gives the lines a and b, while a missing final line end fails the check.
QStringList logLines(const TFormsAPIDetectionPath &path)
{
    QStringList lines = path.Log().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString()) << "every line ends in CR LF";
    return lines;
}

} // namespace detectertest

using detectertest::logLines;

TEST(FormsAPIVersionNames, LibraryAndProductNamesByCode)
{
    EXPECT_EQ(GetFormsAPIDllName(0), QStringLiteral("libF50D2F32.so"));
    // Codes 0 and 1 share one library name, so a code cannot be worked out from the library alone.
    EXPECT_EQ(GetFormsAPIDllName(1), QStringLiteral("libF50D2F32.so"));
    EXPECT_EQ(GetFormsAPIDllName(3), QStringLiteral("libifd2f60.so"));
    EXPECT_EQ(GetFormsAPIDllName(5), QStringLiteral("libifd2f90.so"));
    EXPECT_EQ(GetFormsAPIDllName(8), QStringLiteral("libfrmd2f.so"));
    EXPECT_EQ(FormsAPIShortName(6), QStringLiteral("Forms10gR2"));
    EXPECT_EQ(FormsAPIProductName(7), QStringLiteral("Oracle Fusion Middleware 11g"));
    EXPECT_EQ(FormsPathVariableName(3), QStringLiteral("FORMS60_PATH"));
    // Unlike the library and short names, the variable name accepts an unknown code and falls back
    // to FORMS_PATH.
    EXPECT_EQ(FormsPathVariableName(-1), QStringLiteral("FORMS_PATH"));

    // The two values just outside the valid codes 0 to 8.
    for (int code : {-1, 9}) {
        try {
            GetFormsAPIDllName(code);
            FAIL() << "code " << code << " accepted";
        } catch (const SystemException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid Forms version constant specified (ver=%1)").arg(code));
        }
        try {
            FormsAPIShortName(code);
            FAIL() << "code " << code << " named";
        } catch (const SystemException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unknown API Version"));
        }
    }
}

TEST_F(InstallTest, DetectsEachBuilderAndLogsWhatItFound)
{
    struct Case
    {
        const char *builder;
        const char *version;
        // The code whose library file is put into the made home, or -1 for a home without one.
        int library;
        int expectedCode;  // -1: no entry
        const char *lastLine;
    };
    // The builder's file name alone does not settle the version: ifbld90 stands for code 4 with
    // 9.0.2.9.0 and for code 5 with 9.0.4.0.19, and ifbld60 for 2 or 3 in the same way. Rows that
    // share a builder therefore differ in version and library.
    const Case cases[] = {
        {"frmbld", "10.1.2.0.2", 6, 6, "detected Forms version 10gR2!"},
        {"frmbld", "11.1.2.2.0", 7, 7, "detected Forms version 11g!"},
        {"frmbld", "12.2.1.4.0", 8, 8, "detected Forms version 12c!"},
        {"ifbld90", "9.0.2.9.0", 4, 4, "found version 9i!"},
        {"ifbld90", "9.0.4.0.19", 5, 5, "found version 10g!"},
        {"ifbld60", "6.0.5.35.3", 2, 2, "found version 6.0!"},
        {"ifbld60", "6.0.8.11.3", 3, 3, "found version 6i!"},
        {"f50des32", "5.0.6.8.0", 0, 0, "found version 5.0!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // Drops the entries of the round before, so that Count starts at 0 and API(0) is the
        // installation of this case.
        ResetFormsAPIDetecter();
        HomeLayout layout;
        layout.builder = QString::fromLatin1(c.builder);
        layout.version = QString::fromLatin1(c.version);
        layout.libraryVersion = c.library;
        // The expected code is part of the folder name, which keeps homes with the same builder
        // apart, such as h_ifbld90_4 and h_ifbld90_5.
        const QString home = makeHome(m_root, QStringLiteral("h_%1_%2").arg(c.builder).arg(c.expectedCode), layout);

        TFormsAPIDetecter &detecter = FormsAPIDetecter();
        ASSERT_EQ(detecter.Count(), 0);
        TFormsAPIDetectionPath &path = detecter.Log(detecter.AddPath(home, poPATH));
        // The home was given without its bin folder; AddPath files the bin folder inside it.
        EXPECT_EQ(path.Directory(), home + QStringLiteral("/bin"));
        EXPECT_EQ(detecter.DetectPath(path), c.expectedCode);

        const QStringList lines = logLines(path);
        // A full detection logs four lines in this order: Oracle home found, builder, library,
        // verdict.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0] + QStringLiteral("\r\n"), detectertest::OpeningLines);
        // Found files are named by their whole path.
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("found %1/bin/%2 - version:%3 filesize:17bytes date:")
                                            .arg(home, c.builder, c.version)))
            << lines[1].toStdString();
        // The version is empty because the made library file carries none; that alone does not
        // stop the detection.
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("found ") + home + QStringLiteral("/bin/")
                                        + GetFormsAPIDllName(c.library)
                                        + QStringLiteral(" - version: filesize:7bytes date:")))
            << lines[2].toStdString();
        EXPECT_EQ(lines[3], QString::fromLatin1(c.lastLine));

        ASSERT_EQ(detecter.Count(), 1);
        const TFormsAPIVersion &api = detecter.API(0);
        EXPECT_EQ(api.APIVersion(), c.expectedCode);
        EXPECT_TRUE(api.Enabled());
        EXPECT_FALSE(api.OSPlatform());
        EXPECT_EQ(api.OracleHome(), home + QStringLiteral("/bin"));
        // The builder's version is followed by its bitness, for example "12.2.1.4.0(64bit)" in a
        // 64-bit program.
        EXPECT_EQ(api.APIFileVersion(), QStringLiteral("%1(%2bit)").arg(c.version).arg(ProgramBitness()));
        // Codes 4 and above get image 3, codes up to 3 get image 2.
        EXPECT_EQ(api.ImageIndex(), c.expectedCode > 3 ? 3 : 2);
    }
}

TEST_F(InstallTest, FoldersThatHoldNoUsableInstallation)
{
    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    ASSERT_EQ(detecter.Count(), 0);

    HomeLayout noKey;
    // Without the key file, and with neither of the client libraries named in the message, the
    // folder is given up before any builder is looked for.
    noKey.oracleKey = false;
    TFormsAPIDetectionPath &plain = detecter.Log(detecter.AddPath(makeHome(m_root, QStringLiteral("nokey"), noKey), poPATH));
    EXPECT_EQ(detecter.DetectPath(plain), -1);
    EXPECT_EQ(logLines(plain), QStringList{QStringLiteral(
        "Not an Oracle Directory, no \"oracle.key\", \"liboci.so\" or \"libociw32.so\" found.")});

    // A folder that does not exist is still filed and logged, with the same wording as one that is
    // not an Oracle home.
    TFormsAPIDetectionPath &missing = detecter.Log(detecter.AddPath(m_root.file(QStringLiteral("absent")), poPATH));
    EXPECT_EQ(detecter.DetectPath(missing), -1);
    EXPECT_TRUE(missing.Log().startsWith(QStringLiteral("Not an Oracle Directory")));

    HomeLayout noBuilder;
    // An Oracle home without a builder is no error: the log ends after the opening line and
    // nothing is listed.
    noBuilder.builder.clear();
    TFormsAPIDetectionPath &client = detecter.Log(detecter.AddPath(makeHome(m_root, QStringLiteral("client"), noBuilder), poPATH));
    EXPECT_EQ(detecter.DetectPath(client), -1);
    EXPECT_EQ(client.Log(), detectertest::OpeningLines);

    HomeLayout noLibrary;
    noLibrary.libraryVersion = -1;
    const QString noLibraryHome = makeHome(m_root, QStringLiteral("nolib"), noLibrary);
    TFormsAPIDetectionPath &withoutLibrary = detecter.Log(detecter.AddPath(noLibraryHome, poPATH));
    EXPECT_EQ(detecter.DetectPath(withoutLibrary), -1);
    const QStringList lines = logLines(withoutLibrary);
    ASSERT_EQ(lines.size(), 3);
    // The message names the place in the bin folder, although a library in the lib folder is
    // accepted too.
    EXPECT_EQ(lines[2], QStringLiteral("Open Forms C/C++ API not found, should be in ") + noLibraryHome
                            + QStringLiteral("/bin/libfrmd2f.so"));

    // A version the builder rule does not know: nothing more is logged.
    HomeLayout unknown;
    unknown.version = QStringLiteral("9.0.4");
    TFormsAPIDetectionPath &odd = detecter.Log(detecter.AddPath(makeHome(m_root, QStringLiteral("odd"), unknown), poPATH));
    EXPECT_EQ(detecter.DetectPath(odd), -1);
    // The two lines are the opening and the builder that was found; the library is not reached, as
    // its name depends on the version code.
    EXPECT_EQ(logLines(odd).size(), 2);

    // Five folders were filed and logged, yet none became an installation.
    EXPECT_EQ(detecter.Count(), 0);
    EXPECT_EQ(detecter.GetFirstEnabledEntry(), nullptr);
}

TEST_F(InstallTest, LibraryInTheHomesLibFolderCounts)
{
    HomeLayout layout;
    // Keeps the fixture from putting a library into the bin folder, so the file written to lib
    // below is the only one to find.
    layout.libraryVersion = -1;
    const QString home = makeHome(m_root, QStringLiteral("split"), layout);
    m_root.write(QStringLiteral("split/lib/libfrmd2f.so"), "x");
    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    ASSERT_EQ(detecter.Count(), 0);
    TFormsAPIDetectionPath &path = detecter.Log(detecter.AddPath(home, poPATH));
    EXPECT_EQ(detecter.DetectPath(path), 8);
    EXPECT_TRUE(path.Log().contains(QStringLiteral("found ") + home + QStringLiteral("/lib/libfrmd2f.so - version:")))
        << path.Log().toStdString();
    // Given the bin folder, the lookup also tries the lib folder beside it and returns the path
    // where the file really is.
    EXPECT_EQ(FormsAPILibraryPath(home + QStringLiteral("/bin"), 8), home + QStringLiteral("/lib/libfrmd2f.so"));
}

TEST_F(InstallTest, BuilderOfTheOtherBitnessIsListedDisabled)
{
    const int other = ProgramBitness() == 64 ? 32 : 64;
    HomeLayout layout;
    layout.bitness = other;
    layout.libraryVersion = -1;  // not looked for
    const QString home = makeHome(m_root, QStringLiteral("wide"), layout);

    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    ASSERT_EQ(detecter.Count(), 0);
    TFormsAPIDetectionPath &path = detecter.Log(detecter.AddPath(home, poPATH));
    // The result is -1 although an entry is added below, so -1 means "not usable" and not "nothing
    // listed".
    EXPECT_EQ(detecter.DetectPath(path), -1);
    const QStringList lines = logLines(path);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], QStringLiteral("32bit/64bit version mismatch, Quelvar is %1bit but the detected Forms version is %2bit!")
                            .arg(ProgramBitness())
                            .arg(other));
    EXPECT_EQ(lines[3], QStringLiteral("detected Forms version 12c, added as disabled!"));

    ASSERT_EQ(detecter.Count(), 1);
    EXPECT_FALSE(detecter.API(0).Enabled());
    // OSPlatform is true for an entry of the other bitness and false for one that matches the
    // program.
    EXPECT_TRUE(detecter.API(0).OSPlatform());
    EXPECT_EQ(detecter.API(0).APIFileVersion(), QStringLiteral("12.2.1.4.0(%1bit)").arg(other));
    EXPECT_EQ(detecter.EnabledCount(), 0);
    // Contains counts enabled entries only, whereas IndexOf finds disabled ones as well. A caller
    // that wants a usable version cannot rely on IndexOf alone.
    EXPECT_FALSE(detecter.Contains(8));
    EXPECT_EQ(detecter.IndexOf(8), 0);
    // The home is known but disabled, so it is not a valid location.
    EXPECT_FALSE(detecter.ValidLocation(home));

    // A builder of this program's own bitness is used.
    HomeLayout own;
    own.bitness = ProgramBitness();
    TFormsAPIDetectionPath &same = detecter.Log(detecter.AddPath(makeHome(m_root, QStringLiteral("own"), own), poPATH));
    EXPECT_EQ(detecter.DetectPath(same), 8);
}

TEST_F(InstallTest, ScanReadsItsSourcesInOrderAndKeepsTheFirstOrigin)
{
    // This home holds a different version from the others, which makes its place in the list
    // visible by its code.
    HomeLayout forms6i;
    forms6i.builder = QStringLiteral("ifbld60");
    forms6i.version = QStringLiteral("6.0.8.11.3");
    forms6i.libraryVersion = 3;
    const QString env = makeHome(m_root, QStringLiteral("env"), forms6i);
    const QString cliA = makeHome(m_root, QStringLiteral("clia"));
    const QString pathHome = makeHome(m_root, QStringLiteral("pathhome"));
    const QString reg0 = makeHome(m_root, QStringLiteral("reg0"));
    const QString regSub = makeHome(m_root, QStringLiteral("regsub"));

    // The sources are filled before the detecter is first asked for. They are read in the order
    // ORACLE_HOME, command line, PATH, registry.
    m_env.set("ORACLE_HOME", env.toLocal8Bit());
    // Written the Windows way, with a trailing separator and the bin folder.
    CreateCLIParser(QStringList{QStringLiteral("HOMES=%1;;%2").arg(cliA, m_root.file(QStringLiteral("nothing")))});
    // PATH names the first home again. It is already known from ORACLE_HOME, so it gets no second
    // entry and keeps its first origin.
    m_env.set("PATH", (pathHome + QStringLiteral("/bin/:") + env + QStringLiteral("/bin")).toLocal8Bit());
    // Backslashes and the trailing separator must be evened out for the folder to match its usual
    // spelling.
    writeMachineValue(QStringLiteral("SOFTWARE\\ORACLE\\HOME0\\ORACLE_HOME"), QString(reg0).replace('/', '\\') + '\\');
    // Another repeat of the first home, this time from the registry, which again must add nothing.
    writeMachineValue(QStringLiteral("SOFTWARE\\ORACLE\\HOME7\\ORACLE_HOME"), env);
    writeMachineValue(QStringLiteral("SOFTWARE\\ORACLE\\KEY_DevSuite\\ORACLE_HOME"), regSub);
    // An empty registry value names no folder and must not leave an entry in the log.
    writeMachineValue(QStringLiteral("SOFTWARE\\ORACLE\\KEY_Empty\\ORACLE_HOME"), QString());

    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    // Six folders are logged but only five installations are found, because the folder "nothing"
    // does not exist.
    ASSERT_EQ(detecter.Count(), 5);

    struct Expected
    {
        QString folder;
        TFormsAPIDetectionPathOrigin origin;
    };
    const QList<Expected> expected = {
        {env, poOracleHome},
        {cliA, poCLI},
        {m_root.file(QStringLiteral("nothing")), poCLI},
        {pathHome, poPATH},
        {reg0, poRegistry},
        {regSub, poRegistry},
    };
    ASSERT_EQ(detecter.LogCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // The bin folder is added only where it exists, so the missing folder is logged just as it
        // was given.
        const bool hasBin = QDir(expected[i].folder + QStringLiteral("/bin")).exists();
        EXPECT_EQ(detecter.Log(i).Directory(), expected[i].folder + (hasBin ? QStringLiteral("/bin") : QString()));
        EXPECT_EQ(detecter.Log(i).DirectoryOrigin(), expected[i].origin);
    }
    EXPECT_EQ(detecter.Log(0).DirectoryOriginName(), QStringLiteral("found in your ORACLE_HOME"));
    EXPECT_EQ(detecter.Log(1).DirectoryOriginName(), QStringLiteral("found in the command line option HOMES="));
    EXPECT_EQ(detecter.Log(3).DirectoryOriginName(), QStringLiteral("found in your PATH"));
    EXPECT_EQ(detecter.Log(4).DirectoryOriginName(), QStringLiteral("found in the registered Oracle homes"));

    // Installations follow the order of their folders.
    EXPECT_EQ(detecter.API(0).APIVersion(), 3);
    EXPECT_EQ(detecter.API(1).OracleHome(), cliA + QStringLiteral("/bin"));
    // The missing folder has a log but no installation, so the indexes of the two lists drift
    // apart after it: API(4) belongs to Log(5).
    EXPECT_EQ(detecter.API(4).OracleHome(), regSub + QStringLiteral("/bin"));
    EXPECT_EQ(detecter.EnabledCount(), 5);
    EXPECT_EQ(detecter.GetFirstEnabledEntry(), &detecter.API(0));
    EXPECT_TRUE(detecter.Contains(3));
    EXPECT_FALSE(detecter.Contains(7));
    // Four homes hold version 8; the index is that of the first, directly after the Forms 6i home
    // at 0.
    EXPECT_EQ(detecter.IndexOf(8), 1);
    // A version that is not listed gives -1.
    EXPECT_EQ(detecter.IndexOf(5), -1);
}

TEST_F(InstallTest, FindsAHomeHoweverItIsWritten)
{
    const QString home = makeHome(m_root, QStringLiteral("Dev6i"));
    m_env.set("ORACLE_HOME", home.toLocal8Bit());
    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    ASSERT_EQ(detecter.Count(), 1);

    // Five spellings of one folder: with and without the bin folder, with and without a trailing
    // separator, and with backslashes.
    for (const QString &written : {home, home + '/', home + QStringLiteral("/bin"), home + QStringLiteral("/bin/"),
                                   QString(home).replace('/', '\\') + QStringLiteral("\\bin\\")}) {
        SCOPED_TRACE(written.toStdString());
        EXPECT_EQ(detecter.IndexOfHome(written), 0);
        // Adding a known folder returns the index of its existing log and files nothing new,
        // whatever origin is passed.
        EXPECT_EQ(detecter.AddPath(written, poRegistry), 0);
    }
    // Folders differing in case are different folders on this file system.
    EXPECT_EQ(detecter.IndexOfHome(m_root.file(QStringLiteral("dev6i"))), -1);
    // Neither the lookups nor the repeated AddPath calls may have added a log.
    EXPECT_EQ(detecter.LogCount(), 1);
}

TEST_F(InstallTest, ValidLocationScansANewFolderOnce)
{
    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    ASSERT_EQ(detecter.Count(), 0);
    const QString home = makeHome(m_root, QStringLiteral("later"));
    // The folder is unknown so far, so asking about it scans it and adds it to the list; the
    // question changes the detecter.
    EXPECT_TRUE(detecter.ValidLocation(home));
    EXPECT_EQ(detecter.Count(), 1);
    EXPECT_EQ(detecter.Log(0).DirectoryOrigin(), poPATH);
    // The spelling with the bin folder leads to the entry just made, so the count stays at 1.
    EXPECT_TRUE(detecter.ValidLocation(home + QStringLiteral("/bin")));
    EXPECT_EQ(detecter.Count(), 1);
    EXPECT_FALSE(detecter.ValidLocation(m_root.file(QStringLiteral("none"))));
}

TEST_F(InstallTest, EntriesCarryTheHomesSettings)
{
    HomeLayout layout;
    // Ties the made home to a registry key; the settings written under that key below belong to
    // this home.
    layout.registryKey = QStringLiteral("SOFTWARE\\ORACLE\\KEY_Dev");
    const QString home = makeHome(m_root, QStringLiteral("dev"), layout);
    writeMachineValue(QStringLiteral("SOFTWARE\\ORACLE\\KEY_Dev\\NLS_LANG"), QStringLiteral("german_germany.al32utf8"));
    writeMachineValue(QStringLiteral("SOFTWARE\\ORACLE\\KEY_Dev\\FORMS_PATH"), QStringLiteral("/srv/forms"));
    // Set after the registry values, because the detecter reads a home's settings while it scans.
    m_env.set("ORACLE_HOME", home.toLocal8Bit());

    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    ASSERT_EQ(detecter.Count(), 1);
    // The key is reported with its root in front, although the layout gives it without one.
    EXPECT_EQ(detecter.API(0).RegistryKey(), QStringLiteral("\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\KEY_Dev"));
    // The language setting is turned to upper case: it was written as "german_germany.al32utf8".
    EXPECT_EQ(detecter.API(0).NLS(), QStringLiteral("GERMAN_GERMANY.AL32UTF8"));
    EXPECT_EQ(detecter.API(0).FormsPath(), QStringLiteral("/srv/forms"));
    EXPECT_EQ(detecter.API(0).Name(), QStringLiteral("Oracle Fusion Middleware 12c"));
    EXPECT_EQ(detecter.API(0).ShortName(), QStringLiteral("Forms12c"));
}
