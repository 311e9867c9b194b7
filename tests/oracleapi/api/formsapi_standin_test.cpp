/*
 * Runs TFormsAPI against simulated Oracle homes whose libraries really load, and checks binding,
 * activation, text conversion, error reports and detection. A test activates a home by its key and
 * then creates an object; the first object loads the library and its context, later ones share
 * them, and the last one to go unloads them. The order matters, because another home can't be
 * activated while an object lives. Library handle, context, instance count and log are
 * process-wide, so the tests read them directly to see what an object did.
 */
#include "core/system/registry.h"
#include "core/system/systemexception.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/install/formsapiactivation.h"
#include "oracleapi/install/formsapidetecter.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/install/homesettings.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "standin_fixture.h"

#include <QFile>
#include <QProcess>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

using standinfixture::homeOf;
using standinfixture::StandinTest;

namespace standinbindingtest {

// The status is the index of its row. at() throws for a number outside the table, so a wrong
// constant ends the test instead of reading past the end.
QString statusText(int status)
{
    return FormsErrorTable.at(size_t(status)).text;
}

} // namespace standinbindingtest

TEST_F(StandinTest, ObjectsShareOneLibraryAndContext)
{
    activate(QStringLiteral("12c"));
    // Held by pointers so that the test can destroy the two objects in an order of its choice.
    auto first = std::make_unique<TFormsAPI>();
    EXPECT_EQ(FormsAPIInstanceCount.load(), 1);
    EXPECT_NE(FormsAPILibraryHandle, nullptr);
    EXPECT_NE(FormsAPIContext, nullptr);
    QString log = FormsAPILog();
    EXPECT_TRUE(log.contains(QStringLiteral(" => loaded library : %1/bin/libfrmd2f.so - Handle: ").arg(homeOf("12c"))));
    EXPECT_TRUE(log.endsWith(QStringLiteral(" => API context successfully created!\r\n")));

    auto second = std::make_unique<TFormsAPI>();
    log = FormsAPILog();
    // The first object's load line is gone, so creating the second object began a new log, and the
    // library wasn't loaded a second time.
    EXPECT_FALSE(log.contains(QStringLiteral("loaded library")));
    EXPECT_TRUE(log.contains(QStringLiteral(" => creating TFormsAPI object\r\n")));
    EXPECT_TRUE(log.endsWith(QStringLiteral(" => Reusing old API context!\r\n")));
    EXPECT_EQ(FormsAPIInstanceCount.load(), 2);

    // The count falls from 2 to 1, so library and context must stay for the second object although
    // the one that loaded them is gone.
    first.reset();
    EXPECT_NE(FormsAPILibraryHandle, nullptr);
    EXPECT_NE(FormsAPIContext, nullptr);
    second.reset();
    EXPECT_EQ(FormsAPIInstanceCount.load(), 0);
    EXPECT_EQ(FormsAPILibraryHandle, nullptr);
    EXPECT_EQ(FormsAPIContext, nullptr);
}

TEST_F(StandinTest, EveryVersionsLibraryBinds)
{
    struct Case
    {
        const char *key;
        int code;
        const char *insertRow;  // the export bound for the record-group row insert
        bool valueNames;        // whether the optional value-name entry exists
    };
    // The row insert is bound to the plain export up to 10g and to the one ending in _Int from
    // 10gR2 (code 6) on. The same slot is used for both, so callers needn't know which one they
    // got.
    const Case cases[] = {
        {"50", 0, "d2frcsir_InsertRow", false},   {"52", 1, "d2frcsir_InsertRow", false},
        {"60", 2, "d2frcsir_InsertRow", false},   {"6i", 3, "d2frcsir_InsertRow", false},
        {"9i", 4, "d2frcsir_InsertRow", true},    {"10g", 5, "d2frcsir_InsertRow", true},
        {"10gR2", 6, "d2frcsir_InsertRow_Int", true}, {"11g", 7, "d2frcsir_InsertRow_Int", true},
        {"12c", 8, "d2frcsir_InsertRow_Int", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        activate(QString::fromLatin1(c.key));
        EXPECT_EQ(CurrentFormsAPIVersion, c.code);
        // Lives for one turn of the loop. It has to be gone before the next activate(), which
        // refuses to switch homes while an object exists.
        TFormsAPI api;
        EXPECT_EQ(api.APIVersion(), c.code);
        // Comparing addresses shows which of the two names filled the slot, which a check for null
        // couldn't tell.
        EXPECT_EQ(api.Entry(FormsEntry::d2frcsir_InsertRow), dlsym(FormsAPILibraryHandle, c.insertRow));
        EXPECT_EQ(api.Entry(FormsEntry::d2fprgvn_GetValueName) != nullptr, c.valueNames);
        // Later-version slots stay empty for older libraries.
        EXPECT_EQ(api.Entry(FormsEntry::d2ffmdld_Load9) != nullptr, c.code >= 4);
        EXPECT_EQ(api.Entry(FormsEntry::d2fobus_UnSubClass) != nullptr, c.code >= 7);
    }
}

TEST_F(StandinTest, ActivationByVersionTellsForms50From52)
{
    const QString forms50 = homeOf(QStringLiteral("50"));
    const QString forms52 = homeOf(QStringLiteral("52"));
    for (const auto &[path, expected] : {std::pair{forms52, 1}, std::pair{forms50, 0}}) {
        SCOPED_TRACE(path.toStdString());
        // Drops what was found for the previous home, so that the search runs again with the PATH
        // set below.
        ResetFormsAPIDetecter();
        m_env.unset("ORACLE_HOME");  // set by the previous activation
        m_env.set("PATH", (path + QStringLiteral("/bin")).toLocal8Bit());
        // Goes in as the wanted version and comes back as the one found. Both turns ask for 1, and
        // the 50 home has to correct it to 0.
        int code = 1;
        ActivateFormsAPIByVersion(code);
        EXPECT_EQ(code, expected);
        EXPECT_EQ(CurrentFormsAPIVersion, expected);
        EXPECT_EQ(CurrentOracleHome, path);
    }
}

TEST_F(StandinTest, TextsFollowTheHomesCharacterSet)
{
    activate(QStringLiteral("12c"));
    // The registry key of a home is looked up by its bin folder, not by its root.
    const QString nlsValue = GetOracleHomeRegistryKey(homeOf(QStringLiteral("12c")) + QStringLiteral("/bin"))
                             + QStringLiteral("\\NLS_LANG");
    // Mixes Western letters with Japanese ones, so that no single-language code page can hold the
    // whole text and the losses show in the bytes.
    const QString text = QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c");
    struct Case
    {
        const char *nls;
        const char *language;
        const char *territory;
        const char *characterset;
        unsigned codePage;
        QByteArray bytes;  // text as the library gets it
    };
    // Each character that a code page lacks becomes one question mark: 1252 keeps the two Western
    // letters and loses both Japanese ones, 932 does the reverse. The literal is split after \xdf
    // because the hex escape would otherwise take the following e as a further digit.
    const Case cases[] = {
        {"american_america.we8mswin1252", "AMERICAN", "AMERICA", "WE8MSWIN1252", 1252, "Gr\xfc\xdf" "e ??"},
        {"german_germany.al32utf8", "GERMAN", "GERMANY", "AL32UTF8", 65001, text.toUtf8()},
        {"japanese_japan.ja16sjis", "JAPANESE", "JAPAN", "JA16SJIS", 932, "Gr??e \x93\xfa\x96\x7b"},
        // A set outside the table: the system ANSI code page (Windows-1252 here).
        {"klingon_qonos.tlh8", "KLINGON", "QONOS", "TLH8", 0, "Gr\xfc\xdf" "e ??"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nls);
        // Written before the object is created, since the object takes its language settings from
        // here. A new object in each turn therefore sees the new value.
        RegWriteString(nlsValue, QString::fromLatin1(c.nls));
        TFormsAPI api;
        // The value is put into upper case and then cut at the underscore and the dot:
        // german_germany.al32utf8 gives GERMAN, GERMANY and AL32UTF8.
        EXPECT_EQ(api.NLS(), QString::fromLatin1(c.nls).toUpper());
        EXPECT_EQ(api.Language(), QString::fromLatin1(c.language));
        EXPECT_EQ(api.Territory(), QString::fromLatin1(c.territory));
        EXPECT_EQ(api.Characterset(), QString::fromLatin1(c.characterset));
        EXPECT_EQ(api.CodePage(), c.codePage);
        EXPECT_EQ(api.W2A(text), c.bytes);
        // The way back is checked for UTF-8 alone, because the other code pages have already
        // turned some letters into question marks.
        if (c.codePage == 65001) {
            EXPECT_EQ(api.A2W(c.bytes), text);
        }
        EXPECT_EQ(api.W2A(QString()), QByteArray());
        EXPECT_EQ(api.A2W(QByteArray()), QString());
    }
}

TEST_F(StandinTest, ErrorMessagesNameTextStatusAndLabel)
{
    activate(QStringLiteral("12c"));
    TFormsAPI api;
    const QString missing = standinbindingtest::statusText(D2FS_MISSINGLIBMOD);
    ASSERT_FALSE(missing.isEmpty());
    int gap = -1;
    // Looks for the first row without a constant name, which marks an unused number. The result
    // stays -1 if there is none, and the check below stops the test in that case.
    for (size_t i = 0; i < FormsErrorTable.size() && gap < 0; ++i) {
        if (FormsErrorTable[i].constname.isEmpty())
            gap = int(i);
    }
    ASSERT_GT(gap, 0) << "the status table has no gap";
    struct Case
    {
        QString text;
        int status;
        QString message;
    };
    // The message joins the caller's text and a status line with a line break; an empty text
    // leaves the status line alone, and status -1 leaves the text alone. "API-00" is a fixed
    // prefix and no padding, so 123 gives API-00123 and -7 gives API-00-7.
    const Case cases[] = {
        {QStringLiteral("failed to load x"), D2FS_MISSINGLIBMOD,
         QStringLiteral("failed to load x\r\nAPI-00%1 : %2").arg(D2FS_MISSINGLIBMOD).arg(missing)},
        {QString(), D2FS_MISSINGLIBMOD, QStringLiteral("API-00%1 : %2").arg(D2FS_MISSINGLIBMOD).arg(missing)},
        {QStringLiteral("own check"), -1, QStringLiteral("own check")},
        {QStringLiteral("odd"), 123, QStringLiteral("odd\r\nAPI-00123 : <unknown errorcode!>")},
        // A number in a gap of the status table has a row, with an empty text.
        {QStringLiteral("gap"), gap, QStringLiteral("gap\r\nAPI-00%1 : ").arg(gap)},
        {QStringLiteral("odd"), -7, QStringLiteral("odd\r\nAPI-00-7 : <unknown errorcode!>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        try {
            api.RaiseFormsAPIError(c.text, c.status);
        } catch (const FormsAPIException &e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.ErrorCode, c.status);
        }
        // The object remembers the caller's text and status apart, not the joined message that the
        // exception carries.
        EXPECT_EQ(api.LastErrorCode(), c.status);
        EXPECT_EQ(api.LastErrorText(), c.text);
        EXPECT_TRUE(FormsAPILog().endsWith(
            QStringLiteral(" => *** exception : %1, code: %2\r\n").arg(c.message).arg(c.status)));
    }
    try {
        // Throws again from the remembered values of the last case, so the message is the bare
        // "odd" without a status line.
        api.ReRaiseException();
    } catch (const FormsAPIException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("odd"));
        EXPECT_EQ(e.ErrorCode, -7);
    }
}

// A registered simulated home carries NLS_LANG under its key, as an installation does;
// activation takes the metadata language from it.
TEST_F(StandinTest, ActivationTakesTheMetadataLanguageFromTheRegisteredHome)
{
    QProcess mkhome;
    // A separate program writes the registration of the home into this test's own registry folder.
    // It has to finish before activate() reads the registry.
    mkhome.start(QStringLiteral(QUELVAR_BINARY_DIR "/standin/bin/mkhome"),
                 {QStringLiteral("--register-only"), QStringLiteral("--version"), QStringLiteral("12c"),
                  QStringLiteral("--home"), standinfixture::homeOf(QStringLiteral("12c")),
                  QStringLiteral("--registry-dir"), m_registry.path()});
    ASSERT_TRUE(mkhome.waitForFinished(30000));
    ASSERT_EQ(mkhome.exitCode(), 0) << mkhome.readAllStandardError().toStdString();
    // Emptied first, so that the language checked below can have come from nowhere but the
    // activation.
    MetadataLanguage.clear();
    activate(QStringLiteral("12c"));
    EXPECT_EQ(MetadataLanguage, QStringLiteral("AMERICAN"));
    TFormsAPI api;
    EXPECT_EQ(api.NLS(), QStringLiteral("AMERICAN_AMERICA.WE8MSWIN1252"));
}

TEST_F(StandinTest, RefusedContextUnloadsTheLibrary)
{
    activate(QStringLiteral("12c"));
    // Names the library function that is to fail. The library itself loads and binds, so creation
    // gets as far as the context and must then take everything back.
    m_env.set("STANDIN_FAIL", "d2fctxcr_Create");
    try {
        TFormsAPI api;
        FAIL() << "created";
    } catch (const FormsAPIException &e) {
        // Here the library has returned a status, so the exception carries it, unlike the failures
        // before any call, whose code is 0.
        EXPECT_EQ(e.ErrorCode, D2FS_FAIL);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("failed to create connection to the OracleForms API\r\nAPI-00")));
    }
    EXPECT_TRUE(FormsAPILog().contains(
        QStringLiteral(" => creation of FormsAPI context failed with errorcode : %1\r\n").arg(D2FS_FAIL)));
    EXPECT_EQ(FormsAPIInstanceCount.load(), 0);
    EXPECT_EQ(FormsAPILibraryHandle, nullptr);
    EXPECT_EQ(FormsAPIContext, nullptr);
}

TEST_F(StandinTest, NoSwitchWhileAnObjectLives)
{
    activate(QStringLiteral("12c"));
    {
        // The inner block ends this object's life, after which the same switch to 11g succeeds.
        TFormsAPI api;
        try {
            activate(QStringLiteral("11g"));
            FAIL() << "switched";
        } catch (const SystemException &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be switched")));
        }
        // The refusal comes before anything is changed: version 8 and the 12c home are still in
        // place, matching the library that the object uses.
        EXPECT_EQ(CurrentFormsAPIVersion, 8);
        EXPECT_EQ(CurrentOracleHome, homeOf(QStringLiteral("12c")));
    }
    activate(QStringLiteral("11g"));
    EXPECT_EQ(CurrentFormsAPIVersion, 7);
}

TEST_F(StandinTest, LibraryWithoutARequiredEntryPoint)
{
    activate(QStringLiteral("12c-missing-entry"));
    try {
        TFormsAPI api;
        FAIL() << "created";
    } catch (const SystemException &e) {
        // The message lists the names tried for the slot, so both the newer and the older export
        // were looked for before giving up.
        EXPECT_EQ(e.message(), QStringLiteral("Failed to locate \"d2frcsir_InsertRow_Int,d2frcsir_InsertRow\" in Oracle "
                                              "Forms Open API library!"));
    }
    // The log ends with the group of functions being bound, which tells where the binding stopped.
    EXPECT_TRUE(FormsAPILog().endsWith(QStringLiteral(" => getting library functions entry addresses [recordgroup functions]\r\n")));
    EXPECT_EQ(FormsAPIInstanceCount.load(), 0);
    EXPECT_EQ(FormsAPILibraryHandle, nullptr);
}

TEST_F(StandinTest, DetectsTheRegisteredHomes)
{
    // The registry file has to be in this test's folder before the detecter is first asked for, as
    // the homes are read from it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVAR_BINARY_DIR "/standin/registry/HKEY_LOCAL_MACHINE.json"),
                            m_registry.file(QStringLiteral("HKEY_LOCAL_MACHINE.json"))));
    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    // In the order in which the homes are registered, which the loop relies on when it compares by
    // index. Detection gives 0 for the 52 home as well; telling it from 50 is left to the
    // activation.
    const std::pair<const char *, int> homes[] = {{"50", 0}, {"52", 0},    {"60", 2},    {"6i", 3}, {"9i", 4},
                                                  {"10g", 5}, {"10gR2", 6}, {"11g", 7}, {"12c", 8}};
    ASSERT_EQ(detecter.Count(), int(std::size(homes)));
    EXPECT_EQ(detecter.EnabledCount(), int(std::size(homes)));
    for (int i = 0; i < detecter.Count(); ++i) {
        SCOPED_TRACE(homes[i].first);
        EXPECT_EQ(detecter.API(i).APIVersion(), homes[i].second);
        // The detecter reports the bin folder of a home. Both paths are made canonical so that
        // links or a different spelling of the same folder don't count as a difference.
        EXPECT_EQ(QFileInfo(detecter.API(i).OracleHome()).canonicalFilePath().toStdString(),
                  QFileInfo(homeOf(QString::fromLatin1(homes[i].first)) + QStringLiteral("/bin")).canonicalFilePath().toStdString());
        EXPECT_EQ(detecter.Log(i).DirectoryOrigin(), poRegistry);
        EXPECT_EQ(detecter.API(i).NLS(), QStringLiteral("AMERICAN_AMERICA.WE8MSWIN1252"));
    }
    // The indexes follow the table above: 8 is 12c and 3 is 6i. The two logs end in different
    // wordings, so each is checked with its own.
    EXPECT_TRUE(detecter.Log(8).Log().endsWith(QStringLiteral("detected Forms version 12c!\r\n")));
    EXPECT_TRUE(detecter.Log(3).Log().endsWith(QStringLiteral("found version 6i!\r\n")));
}
