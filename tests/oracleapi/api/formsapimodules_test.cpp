/*
 * Takes modules through loading, version checks, saving and database sessions with a simulated
 * Forms library. A test activates a home, copies sample modules into its work folder, creates a
 * TFormsAPI object and calls it; raisedBy runs a call that must fail and hands back the exception
 * to inspect. Since a failing call must leave no trace, many checks look beyond the return value
 * at the log, the target file and temporary copies left in the folders. Failures inside the
 * library are forced through environment variables, which are set after loading what the test
 * needs and cleared before the next step that must succeed.
 */
#include "core/system/environment.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/api/moduleversion.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using standinfixture::StandinTest;

namespace modulestest {

// Files whose name starts with "QVR" in a folder.
QStringList shadowCopies(const QString &folder)
{
    // A missing folder also gives an empty list, so comparing with an empty list tells that no
    // copy was left in either case.
    return QDir(folder).entryList({QStringLiteral("QVR*")}, QDir::Files);
}

// The status line as it appears in messages. It is meant for numbers that have a row in the table,
// since at() throws for others.
QString statusLine(int status)
{
    return QStringLiteral("API-00%1 : %2").arg(status).arg(FormsErrorTable.at(size_t(status)).text);
}

} // namespace modulestest

using modulestest::statusLine;

TEST_F(StandinTest, LoadingAFormTwiceReadsACopy)
{
    // Gives the test a temporary folder of its own, so that copies from other programs or tests
    // can't show up in the check of GetTempDirectory().
    useOwnTemporaryFolder();
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    const QString form = m_work.file(QStringLiteral("customers.fmb"));
    TFormsAPI api;
    const d2fob first = api.API_LoadModule(form, false, false);
    const d2fob second = api.API_LoadModule(form, false, false);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    // The second module was read from a copy, yet both handles must report the file the caller
    // named, because that path is what a user sees.
    EXPECT_EQ(api.API_GetModuleFilename(first), form);
    EXPECT_EQ(api.API_GetModuleFilename(second), form);
    EXPECT_TRUE(FormsAPILog().contains(QStringLiteral(" => created a temporary copy due to multiple loads of this module: ")));
    // The copy is needed during the load alone and must be gone from both places once the call
    // returns.
    EXPECT_EQ(modulestest::shadowCopies(m_work.path()), QStringList());
    EXPECT_EQ(modulestest::shadowCopies(GetTempDirectory()), QStringList());

    api.API_DestroyModule(second);
    // Destroying a module also forgets its file name, while the other handle for the same file
    // keeps its own.
    EXPECT_EQ(api.API_GetModuleFilename(second), QString());
    EXPECT_EQ(api.API_GetModuleFilename(first), form);
    // A freed handle is refused by the library, not crashed on.
    EXPECT_GT(raisedBy([&] { api.API_DestroyModule(second); }).ErrorCode, 0);
}

TEST_F(StandinTest, ReferencesBesideTheModuleAreFoundOnEveryLoad)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    const QString form = m_work.file(QStringLiteral("orders.fmb"));
    TFormsAPI api;
    api.API_LoadModule(form, false, false);
    // The second load reads a temporary copy, but the attached library must still be found beside
    // the original. The success status below shows that nothing was missing.
    api.API_LoadModule(form, false, false);
    EXPECT_EQ(api.LastErrorCode(), D2FS_SUCCESS);
    EXPECT_EQ(modulestest::shadowCopies(m_work.path()), QStringList());
}

TEST_F(StandinTest, MissingAttachedLibraryFailsUnlessIgnored)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    // The form attaches this library, so removing it creates the missing reference.
    ASSERT_TRUE(QFile::remove(m_work.file(QStringLiteral("orders_lib.pll"))));
    const QString form = m_work.file(QStringLiteral("orders.fmb"));
    TFormsAPI api;
    // The refusal names the library the form attaches and the Forms path it was
    // looked for along, after the status line.
    const QString elsewhere = m_work.file(QStringLiteral("elsewhere"));
    const struct
    {
        QString formsPath;
        QString told;
    } paths[] = {
        {elsewhere + QStringLiteral(":/no/such/folder"),
         QStringLiteral(": \"orders_lib.pll\" (FORMS_PATH=%1:/no/such/folder)").arg(elsewhere)},
        {QString(), QStringLiteral(": \"orders_lib.pll\" (FORMS_PATH is not set)")},
    };
    for (const auto &p : paths) {
        SCOPED_TRACE(p.formsPath.toStdString());
        // Lasts for one turn of the loop. The second entry passes a null string, for which the
        // message has to say that the variable isn't set.
        const testsupport::ScopedEnvironmentVariable formsPath("FORMS_PATH", p.formsPath);
        const FormsAPIException e = raisedBy([&] { api.API_LoadModule(form, false, false); });
        EXPECT_EQ(e.ErrorCode, D2FS_MISSINGLIBMOD);
        EXPECT_EQ(e.message(), QStringLiteral("failed to load ") + form + QStringLiteral("\r\n")
                                   + statusLine(D2FS_MISSINGLIBMOD) + p.told);
    }
    // Loading had already given a form when the missing library was noticed, so the form must be
    // freed before the exception leaves, or it would stay in the library without an owner.
    EXPECT_TRUE(FormsAPILog().contains(QStringLiteral(" => form has missing references/subclasses!\r\n")));
    EXPECT_TRUE(FormsAPILog().contains(QStringLiteral(" => form freed from memory\r\n")));

    // The third argument accepts missing references for this one call. The handle is valid, but
    // the last error code still tells the caller that something was missing.
    const d2fob byCall = api.API_LoadModule(form, false, true);
    EXPECT_NE(byCall, 0u);
    EXPECT_EQ(api.LastErrorCode(), D2FS_MISSINGLIBMOD);
    EXPECT_TRUE(FormsAPILog().contains(QStringLiteral(" => missing references/subclasses surpressed!\r\n")));

    // Does the same for the whole object, so a later call that passes false succeeds too.
    api.SetIgnoreMissingReferences(true);
    EXPECT_NE(api.API_LoadModule(form, false, false), 0u);
    EXPECT_EQ(api.LastErrorCode(), D2FS_MISSINGLIBMOD);
}

TEST_F(StandinTest, ModulesOfANewerVersionAreRefused)
{
    activate(QStringLiteral("11g"));
    copySamples(QStringLiteral("12c"));
    const QString form = m_work.file(QStringLiteral("customers.fmb"));
    TFormsAPI api;
    const FormsAPIException e = raisedBy([&] { api.API_LoadModule(form, false, false); });
    EXPECT_EQ(e.ErrorCode, D2FS_NEWVERSIONMOD);
    // This refusal consists of the status line alone, without the "failed to load" text that a
    // missing library gets.
    EXPECT_EQ(e.message(), statusLine(D2FS_NEWVERSIONMOD));
    // The check returns the status instead of raising it, so a caller can ask before loading.
    EXPECT_EQ(api.API_ModuleVersionCompatibility(form, false), D2FS_NEWVERSIONMOD);

    // Replaces the 12c samples in the same folder. An older module is reported as such, but that
    // status is a notice and the load still goes through.
    copySamples(QStringLiteral("10gR2"));
    const QString older = m_work.file(QStringLiteral("customers.fmb"));
    EXPECT_EQ(api.API_ModuleVersionCompatibility(older, false), D2FS_OLDVERSIONMOD);
    EXPECT_NE(api.API_LoadModule(older, false, false), 0u);
}

TEST_F(StandinTest, KindsThatAreNotFormsModules)
{
    activate(QStringLiteral("12c"));
    TFormsAPI api;
    for (const char *name : {"report.rdf", "notes.txt"}) {
        const QString file = m_work.write(QString::fromLatin1(name), "x");
        // Takes the text after the last dot and puts the dot back, since the message shows the
        // extension with it: ".rdf".
        const QString extension = QStringLiteral(".") + QString::fromLatin1(name).section('.', -1);
        FormsAPIException e = raisedBy([&] { api.API_LoadModule(file, false, false); });
        // The code is -1 because the refusal comes from the object's own check of the name and not
        // from a status of the library. For the same reason the content "x" is never a matter.
        EXPECT_EQ(e.ErrorCode, -1);
        EXPECT_EQ(e.message(), QStringLiteral("Unknown file extension \"%1\", failed to load the module").arg(extension));
        e = raisedBy([&] { api.API_ModuleVersion(file, false); });
        EXPECT_EQ(e.message(), QStringLiteral("Unknown file extension \"%1\", failed to get module version").arg(extension));
    }
}

TEST_F(StandinTest, PLSQLLibraries)
{
    activate(QStringLiteral("60"));
    {
        TFormsAPI api;
        const QString library = copySample(QStringLiteral("60"), QStringLiteral("orders_lib.pll"));
        const FormsAPIException e = raisedBy([&] { api.API_LoadModule(library, false, false); });
        EXPECT_EQ(e.ErrorCode, -1);
        EXPECT_EQ(e.message(), QStringLiteral("PLSQL Library are only supported from Forms version 6i and onwards"));
    }

    activate(QStringLiteral("12c"));
    TFormsAPI api;
    // Copied under another name on purpose: the module is called after its file, in upper case, so
    // Renamed_Lib.pll becomes RENAMED_LIB whatever the library was called before.
    const QString library = copySample(QStringLiteral("12c"), QStringLiteral("orders_lib.pll"), QStringLiteral("Renamed_Lib.pll"));
    const d2fob module = api.API_LoadModule(library, false, false);
    EXPECT_EQ(api.Generic_GetTextProp(module, D2FP_NAME), QStringLiteral("RENAMED_LIB"));
    EXPECT_EQ(api.API_GetModuleFilename(module), library);
    EXPECT_EQ(modulestest::shadowCopies(m_work.path()), QStringList());

    const QString needsDatabase = m_work.file(QStringLiteral("db_lib.pll"));
    copySample(QStringLiteral("12c"), QStringLiteral("db_lib.pll"));
    // This library loads with a database session alone. Without one the message advises connecting
    // first.
    FormsAPIException e = raisedBy([&] { api.API_LoadModule(needsDatabase, false, false); });
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("failed to load PL/SQL Library <try again connected to a database!>\r\n")));

    // A forced failure without a session gives the same advice, so the hint depends on the missing
    // connection and not on the cause. After API_Connect the same failure comes without it.
    m_env.set("STANDIN_FAIL", "d2flibld_Load");
    e = raisedBy([&] { api.API_LoadModule(library, false, false); });
    EXPECT_EQ(e.message(), QStringLiteral("failed to load PL/SQL Library <try again connected to a database!>\r\n")
                               + statusLine(D2FS_FAIL));
    m_env.unset("STANDIN_FAIL");
    api.API_Connect(QStringLiteral("scott/tiger@orcl"));
    m_env.set("STANDIN_FAIL", "d2flibld_Load");
    e = raisedBy([&] { api.API_LoadModule(library, false, false); });
    EXPECT_EQ(e.message(), QStringLiteral("failed to load PL/SQL Library\r\n") + statusLine(D2FS_FAIL));
    m_env.unset("STANDIN_FAIL");
    EXPECT_NE(api.API_LoadModule(needsDatabase, false, false), 0u);
}

TEST_F(StandinTest, PLSQLLibraryVersionFromItsFirstBytes)
{
    activate(QStringLiteral("6i"));
    TFormsAPI api;
    const int builder = api.API_Version();
    // The mark at the start of the file is enough: the rest is no real library, and the answer is
    // the version of the active Forms installation.
    EXPECT_EQ(api.API_ModuleVersion(m_work.write(QStringLiteral("old.pll"), "ROS.6005 and more"), false), builder);
    // Without the older libraries' mark nothing tells the version.
    EXPECT_EQ(api.API_ModuleVersion(m_work.write(QStringLiteral("new.pll"), "something else"), false),
              UnknownModuleVersion);
    // Six bytes that break off within the mark raise an error, whereas a longer file without the
    // mark is answered with UnknownModuleVersion.
    const FormsAPIException e = raisedBy([&] { api.API_ModuleVersion(m_work.write(QStringLiteral("cut.pll"), "ROS.60"), false); });
    EXPECT_EQ(e.ErrorCode, D2FS_FAIL);
    EXPECT_EQ(e.message(), statusLine(D2FS_FAIL));
}

TEST_F(StandinTest, SavesFollowTheModuleAndFailuresKeepTheTarget)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TFormsAPI api;
    for (const char *name : {"customers.fmb", "orders_menu.mmb", "standard.olb"}) {
        SCOPED_TRACE(name);
        const QString file = m_work.file(QString::fromLatin1(name));
        const d2fob module = api.API_LoadModule(file, false, false);
        const QString target = m_work.file(QStringLiteral("saved_") + QString::fromLatin1(name));
        api.API_SaveModule(module, target, false);
        // After a save the module belongs to the new file, so a later question for its name gives
        // the target and not the file it was loaded from.
        EXPECT_EQ(api.API_GetModuleFilename(module), target);
        // Read back from the saved file. In number form this is 122010400, split into 12, 2, 01,
        // 04 and 00.
        EXPECT_EQ(api.API_ModuleVersionString(target, false), QStringLiteral("12.2.1.4.0"));
        EXPECT_NE(api.API_LoadModule(target, false, false), 0u);
    }

    const QString form = m_work.file(QStringLiteral("customers.fmb"));
    // The module is saved over its own file, so the bytes are kept to prove that a failed save
    // leaves the target as it was.
    const QByteArray before = testsupport::readAll(form);
    const d2fob module = api.API_LoadModule(form, false, false);
    m_env.set("STANDIN_FAIL", "d2ffmdsv_Save");
    const FormsAPIException e = raisedBy([&] { api.API_SaveModule(module, form, false); });
    EXPECT_EQ(e.message(), QStringLiteral("failed to save to ") + form + QStringLiteral("\r\n") + statusLine(D2FS_FAIL));
    EXPECT_EQ(testsupport::readAll(form), before);
}

TEST_F(StandinTest, ConnectionIsKeptAndItsPasswordNeverLogged)
{
    activate(QStringLiteral("12c"));
    TFormsAPI api;
    FormsAPIException e = raisedBy([&] { api.API_Connect(QStringLiteral("scott/wrong@orcl")); });
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("failed to connect to database\r\nAPI-00")));
    // A refused connection isn't remembered, so later loads don't try it again.
    EXPECT_EQ(api.connection(), QString());

    api.setConnection(QStringLiteral("scott/tiger@orcl"));
    EXPECT_EQ(api.connection(), QStringLiteral("scott/tiger@orcl"));
    // The log names the user and the database but leaves out the password between them. Both the
    // accepted and the refused password are looked for below.
    EXPECT_TRUE(FormsAPILog().contains(QStringLiteral(" => trying to connect to scott@orcl\r\n")));
    EXPECT_FALSE(FormsAPILog().contains(QStringLiteral("tiger")));
    EXPECT_FALSE(FormsAPILog().contains(QStringLiteral("wrong")));

    const QString logBefore = FormsAPILog();
    api.API_Connect(QStringLiteral("scott/tiger@orcl"));
    // Connecting with the string already in use does nothing, which the unchanged log shows.
    EXPECT_EQ(FormsAPILog(), logBefore);

    // An empty string ends the connection.
    api.API_Connect(QString());
    EXPECT_EQ(api.connection(), QString());
}

// Objects share the library's one context but not its session: an object without
// a connection loads as it would alone in the process, whatever another object
// connected, and the other's session comes back for its own next load.
TEST_F(StandinTest, EachObjectLoadsOnItsOwnConnection)
{
    activate(QStringLiteral("12c"));
    const QString needsDatabase = copySample(QStringLiteral("12c"), QStringLiteral("db_lib.pll"));
    const QString needsNothing = copySample(QStringLiteral("12c"), QStringLiteral("orders_lib.pll"));
    const QString refused = QStringLiteral("failed to load PL/SQL Library <try again connected to a database!>\r\n");
    // Held by a pointer because the test destroys this object halfway, while the other one lives
    // on.
    auto connected = std::make_unique<TFormsAPI>();
    connected->API_Connect(QStringLiteral("scott/tiger@orcl"));
    TFormsAPI alone;
    EXPECT_EQ(alone.connection(), QString());
    EXPECT_TRUE(raisedBy([&] { alone.API_LoadModule(needsDatabase, false, false); }).message().startsWith(refused));
    EXPECT_NE(connected->API_LoadModule(needsDatabase, false, false), 0u);
    EXPECT_TRUE(raisedBy([&] { alone.API_LoadModule(needsDatabase, false, false); }).message().startsWith(refused));
    EXPECT_NE(alone.API_LoadModule(needsNothing, false, false), 0u);

    // Disconnecting an object leaves another object's session alone; the session
    // goes with the object that opened it.
    EXPECT_NE(connected->API_LoadModule(needsDatabase, false, false), 0u);
    alone.API_Disconnect();
    // connection() tells what an object wants, this function tells which session the shared
    // context holds at the moment. The two can differ until the object's next load.
    EXPECT_EQ(FormsAPIContextConnection(), QStringLiteral("scott/tiger@orcl"));
    connected.reset();
    EXPECT_EQ(FormsAPIContextConnection(), QString());
    EXPECT_TRUE(raisedBy([&] { alone.API_LoadModule(needsDatabase, false, false); }).message().startsWith(refused));

    // A script's own connect and disconnect act on its object at once.
    alone.API_Connect(QStringLiteral("scott/tiger@orcl"));
    EXPECT_EQ(FormsAPIContextConnection(), QStringLiteral("scott/tiger@orcl"));
    EXPECT_NE(alone.API_LoadModule(needsDatabase, false, false), 0u);
    alone.API_Disconnect();
    EXPECT_EQ(FormsAPIContextConnection(), QString());
    EXPECT_EQ(alone.connection(), QString());
}

TEST_F(StandinTest, ObjectsOnSeveralThreadsLoadTheSameForm)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    const QString form = m_work.file(QStringLiteral("customers.fmb"));
    std::atomic<int> failures{0};
    // Each thread creates its own object and destroys it at the end of the try block. Exceptions
    // are counted here, since one that left a std::thread would end the whole program.
    auto work = [&] {
        try {
            TFormsAPI api;
            for (int i = 0; i < 5; ++i) {
                const d2fob module = api.API_LoadModule(form, false, false);
                // With three threads on one file, loads overlap and read copies, so a wrong name
                // here would mean that the path of a copy came through.
                if (api.API_GetModuleFilename(module) != form)
                    ++failures;
                api.API_DestroyModule(module);
            }
        } catch (const std::exception &) {
            ++failures;
        }
    };
    std::thread first(work);
    std::thread second(work);
    // The main thread takes part as the third worker, before it waits for the other two.
    work();
    // Both threads use local variables of this test, so they must have ended before the count is
    // read and the test returns.
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(FormsAPIInstanceCount.load(), 0);
    EXPECT_EQ(modulestest::shadowCopies(m_work.path()), QStringList());
}

TEST_F(StandinTest, PLSQLLibrarySaveReplacesTheTargetOnlyWhenConverted)
{
    useOwnTemporaryFolder();
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TFormsAPI api;
    const d2fob library = api.API_LoadModule(m_work.file(QStringLiteral("orders_lib.pll")), false, false);
    // The user's own text form beside the target is never touched.
    const QString userText = m_work.write(QStringLiteral("saved.pld"), "-- kept by the user\n");
    const QString target = m_work.file(QStringLiteral("saved.pll"));
    d2fob attachment = 0;
    // Calls the library directly to attach a second library, which gives the save something
    // besides program text to carry over. The attachment is looked up again in the reloaded file
    // below.
    ASSERT_EQ(api.EntryAs<d2falbat_Attach_t>(FormsEntry::d2falbat_Attach9)(TFormsAPI::Context(), library, &attachment,
                                                                            "db_lib"),
              D2FS_SUCCESS);

    api.API_SaveModule(library, target, false);
    EXPECT_EQ(api.API_GetModuleFilename(library), target);
    EXPECT_EQ(testsupport::readAll(userText), QByteArray("-- kept by the user\n"));
    const d2fob reloaded = api.API_LoadModule(target, false, false);
    // The name comes from the new file, saved.pll, and not from the library it was loaded from.
    EXPECT_EQ(api.Generic_GetTextProp(reloaded, D2FP_NAME), QStringLiteral("SAVED"));
    EXPECT_EQ(api.Generic_GetTextProp(api.Generic_GetObjProp(reloaded, D2FP_ATT_LIB), D2FP_LIB_LOC), QStringLiteral("db_lib"));
    const d2fob unit = api.Generic_GetObjProp(reloaded, D2FP_LIB_PROG_UNIT);
    // Without a program unit the comparison of the texts below would have nothing to stand on.
    ASSERT_NE(unit, 0u);
    EXPECT_EQ(api.Generic_GetTextProp(unit, D2FP_PGU_TXT),
              api.Generic_GetTextProp(api.Generic_GetObjProp(library, D2FP_LIB_PROG_UNIT), D2FP_PGU_TXT));

    // Taken after the good save, so it holds a complete library that the failed attempt must not
    // damage.
    const QByteArray before = testsupport::readAll(target);
    // The converter process fails on every road: in process, through the
    // compiler and through the Reports converter.
    m_env.set("STANDIN_FAIL", "d2fctxcf_ConvertFile");
    m_env.set("STANDIN_NO_OUTPUT", "frmcmp,rwconverter");
    const FormsAPIException e = raisedBy([&] { api.API_SaveModule(library, target, false); });
    EXPECT_EQ(e.message(), QStringLiteral("Conversion failed!\r\n") + statusLine(D2FS_FAIL));
    EXPECT_EQ(testsupport::readAll(target), before);
    EXPECT_EQ(testsupport::readAll(userText), QByteArray("-- kept by the user\n"));
    // Text forms made on the way must be cleared from the temporary folder even when the
    // conversion fails.
    EXPECT_EQ(modulestest::shadowCopies(GetTempDirectory()), QStringList());
}
