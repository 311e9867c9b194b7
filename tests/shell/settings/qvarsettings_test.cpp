// The settings store: defaults, the encoding of the values, connect strings
// and their passwords, editor flags, the languages list and the base location
// of HTML pictures.
#include "../shell_test_support.h"

#include "core/system/connectstringscrambler.h"
#include "core/system/registry.h"
#include "core/system/systemexception.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "shell/settings/qvarsettings.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using shelltest::expectRaises;

namespace {

// The literal ends in one backslash once the C++ escapes are resolved, so a test can append a
// value name directly, as in Key followed by DevCompareDB.
const QString Key = QStringLiteral("\\\\HKEY_CURRENT_USER\\Software\\Karvel\\Quelvar\\");

// The values stored under the settings key, by name.
nlohmann::json storedValues(const QString &storeFile)
{
    // Parsing throws when the file is empty or malformed, so call this after a successful
    // SaveSettings.
    const QByteArray bytes = testsupport::readAll(storeFile);
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end());
    // doc is const, so operator[] cannot create a missing level and has no defined result for one.
    // The path down to Quelvar must already have been written.
    return doc["keys"]["Software"]["keys"]["Karvel"]["keys"]["Quelvar"]["values"];
}

} // namespace

// GoogleTest builds a new fixture for each test, so values written in one test do not reach the
// next through m_registry. Within a test, the TQvarSettings objects share the store: one saves,
// and another built afterwards reads the result.
class Settings : public ::testing::Test
{
protected:
    shelltest::TemporaryRegistry m_registry;
};

// Checks the defaults against a store with no file behind it, then saves once and looks at the raw
// JSON. The order matters: after the save, the same getters would no longer prove where their
// values came from.
TEST_F(Settings, FreshStoreGivesTheDefaultsAndTheFirstSaveWritesEveryValue)
{
    TQvarSettings settings;
    EXPECT_EQ(settings.RegistryKey(), Key);
    EXPECT_TRUE(settings.SaveDatabasePasswords());
    EXPECT_EQ(settings.FormsAPI_Version(), -1);
    EXPECT_EQ(settings.AnalyzerPropertySet(), QStringLiteral("All Properties"));
    EXPECT_EQ(settings.DevCompareChangeColor(), 0xFF000018u);
    // The editor's default font is one this machine has: its fixed-pitch face.
    EXPECT_EQ(settings.EditorDefaultFont(), SystemFixedFontFamily());
    EXPECT_TRUE(QFontDatabase::families().contains(settings.EditorDefaultFont())) << settings.EditorDefaultFont().toStdString();
    const QFontMetrics metrics{QFont(settings.EditorDefaultFont())};
    // A narrow and a wide letter advance equally far only in a fixed-pitch face, so this checks
    // the font itself and not just its family name.
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')))
        << settings.EditorDefaultFont().toStdString();
    EXPECT_EQ(settings.BatchAdminLastBatchMode(), 2);
    EXPECT_TRUE(settings.BatchAdminModuleVersionIncSubdir());
    EXPECT_EQ(settings.OnlineLastCheckDate(), 0.0);
    EXPECT_TRUE(settings.GetEditorSetting(QStringLiteral("UseOracleTabbing")));
    EXPECT_FALSE(settings.GetEditorSetting(QStringLiteral("ScrollPastEOF")));
    // Splitting at CR LF into 10 pieces means nine line breaks. The empty last piece shows that
    // the text ends with one of them.
    const QStringList script = settings.Script_DefaultSource().split(QStringLiteral("\r\n"));
    EXPECT_EQ(script.size(), 10);
    EXPECT_EQ(script.first(), QStringLiteral("{*Global Variable Declaration*}"));
    EXPECT_EQ(script.at(7), QStringLiteral("  {_put your source here}"));
    EXPECT_EQ(script.last(), QString());

    // Constructing and reading the settings must not create the file. This has to be checked
    // before SaveSettings, and it also makes sure the count below covers what this one save wrote.
    ASSERT_FALSE(QFile::exists(m_registry.storeFile()));
    settings.SaveSettings();
    const nlohmann::json values = storedValues(m_registry.storeFile());
    EXPECT_EQ(TQvarSettings::valueCount(), 169);
    EXPECT_EQ(TQvarSettings::editorFlagCount(), 28);
    // 169 values and 28 editor flags make 197 entries. JSON object keys are unique, so two
    // settings sharing one stored name would make this sum too small; a new setting changes the
    // counts above as well.
    EXPECT_EQ(values.size(), 169u + 28u);
    // Values whose names differ from their properties, and the batch groups.
    for (const char *name : {"Language_GUI", "Language_API", "Script_IncludePath", "Script_DfltSource", "ScriptAutosave",
                             "ScriptAutosaveLog", "BatchAdminConverterDBConnection", "BatchAdminModuleVersionDirFileMask",
                             "EditorUseOracleTabbing", "EditorGutterStartAtZero"})
        EXPECT_TRUE(values.contains(name)) << name;
    EXPECT_EQ(values["FormsAPI_VersionDontAsk"]["type"], "dword");
    EXPECT_EQ(values["OnlineLastCheckDate"]["type"], "binary");
    EXPECT_EQ(values["Script_DfltSource"]["data"], settings.Script_DefaultSource().toStdString());
    // A system colour: $FF000000 plus its index, as a double word.
    EXPECT_EQ(values["EditorEdgeColor"]["data"].get<qint64>() & 0xFFFFFFFF, 0xFF00000F);
}

// One object saves and a second one, built after the save, reads the store again. The values
// differ from the defaults where the first test states them, so a getter falling back to its
// default would be noticed.
TEST_F(Settings, SavedValuesComeBackWithTheirTypes)
{
    TQvarSettings settings;
    settings.setFormsAPI_Version(8);
    settings.setFormsAPI_Location(QStringLiteral("/opt/oracle/12c"));
    settings.setScript_UnitFolderList(QStringLiteral("/units"));
    // The top bit is set, so this value lies above the signed 32-bit range and shows that a colour
    // survives being stored as a double word.
    settings.setDevCompareInsertColor(0xFF000005u);
    // 45000.75 has an exact binary form, which is why the loaded value can be compared with plain
    // equality.
    settings.setOnlineLastCheckDate(45000.75);
    settings.setPowerSearchLastSearchMode(3);
    // The flag is set in lower case here and read back as TabsToSpaces below, so looking up a flag
    // must ignore letter case.
    settings.SetEditorSetting(QStringLiteral("tabstospaces"), false);
    settings.SaveSettings();
    // The property Script_UnitFolderList is stored under the name Script_IncludePath. Renaming the
    // stored value would lose the folders users have already saved.
    EXPECT_EQ(RegReadString(Key + QStringLiteral("Script_IncludePath"), QString()), QStringLiteral("/units"));

    const TQvarSettings loaded;
    EXPECT_EQ(loaded.FormsAPI_Version(), 8);
    EXPECT_EQ(loaded.FormsAPI_Location(), QStringLiteral("/opt/oracle/12c"));
    EXPECT_EQ(loaded.Script_UnitFolderList(), QStringLiteral("/units"));
    EXPECT_EQ(loaded.DevCompareInsertColor(), 0xFF000005u);
    EXPECT_EQ(loaded.OnlineLastCheckDate(), 45000.75);
    EXPECT_EQ(loaded.PowerSearchLastSearchMode(), 3);
    EXPECT_FALSE(loaded.GetEditorSetting(QStringLiteral("TabsToSpaces")));
}

TEST_F(Settings, ValuesOfAnotherTypeGiveTheDefaultAndMissingFlagsKeepTheirValue)
{
    // A text stands where a number is expected, and below a float where a text is expected. Both
    // must be in the store before the settings object is built, because its constructor loads
    // them.
    RegWriteString(Key + QStringLiteral("FormsAPI_Version"), QStringLiteral("not a number"));
    RegWriteFloat(Key + QStringLiteral("EditorDefaultFont"), 1.5);
    TQvarSettings settings;
    EXPECT_EQ(settings.FormsAPI_Version(), -1);
    EXPECT_EQ(settings.EditorDefaultFont(), SystemFixedFontFamily());

    // The flag is changed in memory and not saved, so the store has no entry for it when
    // ReLoadSettings runs. Its default is false, so reading true afterwards proves that a missing
    // flag is left alone and not reset.
    settings.SetEditorSetting(QStringLiteral("ScrollPastEOF"), true);
    settings.ReLoadSettings();
    EXPECT_TRUE(settings.GetEditorSetting(QStringLiteral("ScrollPastEOF")));
}

// Reading and writing an unknown flag raise different messages, so a caller's mistake can be told
// apart by its text.
TEST_F(Settings, UnknownEditorSwitchesRaise)
{
    TQvarSettings settings;
    expectRaises<SystemException>([&] { settings.GetEditorSetting(QStringLiteral("NoSuchSwitch")); },
                                  QStringLiteral("invalid default editor setting asked!"));
    expectRaises<SystemException>([&] { settings.SetEditorSetting(QStringLiteral("NoSuchSwitch"), true); },
                                  QStringLiteral("invalid default editor setting to write!"));
}

TEST_F(Settings, SaveIntoADamagedStoreChangesNothing)
{
    const QByteArray damaged("{ not json");
    QFile file(m_registry.storeFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    // Closing flushes the bytes to disk; without it the settings might find an empty file instead
    // of the damaged one.
    file.close();
    TQvarSettings settings;
    // Building the settings on a damaged store does not throw; saving does. The byte comparison
    // below shows that the save gives up before it truncates or rewrites the file.
    EXPECT_THROW(settings.SaveSettings(), RegistryException);
    EXPECT_EQ(testsupport::readAll(m_registry.storeFile()), damaged);
}

// Each row saves one connect string and compares the decrypted stored text and a freshly loaded
// object with the third column. Without passwords, the part from the first slash up to the last @
// is dropped: scott/p@ss@orcl becomes scott plus @orcl, and scott/pa/ss@orcl gives the same.
TEST_F(Settings, ConnectStringsKeepTheirPasswordOnlyWhenAsked)
{
    const struct
    {
        const char *plain;
        bool savePasswords;
        const char *stored;
    } cases[] = {
        {"scott/tiger@orcl", true, "scott/tiger@orcl"},
        {"scott/tiger@orcl", false, "scott@orcl"},
        {"scott/p@ss@orcl", false, "scott@orcl"},
        {"scott/pa/ss@orcl", false, "scott@orcl"},
        {"scott/tiger", false, "scott"},
        {"scott@orcl", false, "scott@orcl"},
        {"", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plain);
        {
            TQvarSettings settings;
            settings.setSaveDatabasePasswords(c.savePasswords);
            settings.setDevCompareDB(QString::fromUtf8(c.plain));
            settings.SaveSettings();
        }
        const QString stored = RegReadString(Key + QStringLiteral("DevCompareDB"), QString());
        EXPECT_EQ(ConnectStringScrambler::decrypt(stored), QString::fromUtf8(c.stored));
        // Scrambling leaves an empty connect string empty, so an unset connection can still be
        // recognised in the store without decrypting it.
        EXPECT_EQ(stored.isEmpty(), QString::fromUtf8(c.plain).isEmpty());
        EXPECT_EQ(TQvarSettings().DevCompareDB(), QString::fromUtf8(c.stored));
    }
}

// The values are written straight to the store, bypassing SaveSettings, so that the load itself
// has to drop the password. hr@xe is written unscrambled and must come through decryption
// unchanged.
TEST_F(Settings, StoredPasswordsAreDroppedOnLoadWhenNotSavedAndPlainValuesLoadAsTheyStand)
{
    RegWriteBool(Key + QStringLiteral("SaveDatabasePasswords"), false);
    RegWriteString(Key + QStringLiteral("PowerSearchDB"), ConnectStringScrambler::encrypt(QStringLiteral("scott/tiger@orcl")));
    RegWriteString(Key + QStringLiteral("PropExplorerDB"), QStringLiteral("hr@xe"));
    const TQvarSettings settings;
    EXPECT_EQ(settings.PowerSearchDB(), QStringLiteral("scott@orcl"));
    EXPECT_EQ(settings.PropExplorerDB(), QStringLiteral("hr@xe"));
}

// The slash decides, not the password after it: "scott/" is valid although its password is empty,
// while "scott" is not. An empty string counts as no connection and is valid too. On success err
// stays empty.
TEST(SettingsRoutines, ValidateDBConnection)
{
    const struct
    {
        const char *db;
        bool valid;
    } cases[] = {{"", true}, {"scott/tiger@orcl", true}, {"scott/", true}, {"scott@orcl", false}, {"scott", false}};
    for (const auto &c : cases) {
        QString err;
        EXPECT_EQ(ValidateDBConnection(QString::fromUtf8(c.db), err), c.valid) << c.db;
        EXPECT_EQ(err, c.valid ? QString() : QStringLiteral("No database password specified!")) << c.db;
    }
}

TEST(SettingsRoutines, LanguageListFollowsTheFileAndSurvivesDamage)
{
    testsupport::TempDir dir;
    const QString good = dir.write(QStringLiteral("good.xml"),
                                   "<Languages><AMERICAN Language=\"American\" Native=\"American\" Forms=\"Y\" "
                                   "Reports=\"Y\" GUI=\"Y\"/><GERMAN Language=\"German\" Forms=\"y\" Reports=\"Y\"/>"
                                   "</Languages>");
    // OracleCode comes from the element name and the rest from its attributes. A missing attribute
    // gives an empty text, and a flag is set by a capital Y, so Forms="y" counts as false.
    const QList<tLanguageElement> languages = ReadLanguageList(good);
    ASSERT_EQ(languages.size(), 2);
    EXPECT_EQ(languages.at(0).OracleCode, QStringLiteral("AMERICAN"));
    EXPECT_TRUE(languages.at(0).GUI);
    EXPECT_EQ(languages.at(1).Native, QString());
    EXPECT_FALSE(languages.at(1).Forms);
    EXPECT_TRUE(languages.at(1).Reports);

    const QString damaged = dir.write(QStringLiteral("damaged.xml"), "<Languages><AMERICAN Forms=\"Y\"/><GERMAN <");
    // Reading stops at the broken tag and keeps the elements completed before it, here AMERICAN. A
    // missing file gives an empty list, not an exception.
    EXPECT_EQ(ReadLanguageList(damaged).size(), 1);
    EXPECT_TRUE(ReadLanguageList(dir.file(QStringLiteral("missing.xml"))).isEmpty());
}

TEST_F(Settings, ShippedLanguagesMatchTheMetadataLabels)
{
    const TQvarSettings settings;
    // An empty list would let the loop below pass without checking anything, so it ends the test
    // here.
    ASSERT_FALSE(settings.LanguageList().isEmpty());
    for (const tLanguageElement &language : settings.LanguageList()) {
        SCOPED_TRACE(language.OracleCode.toStdString());
        // The leading space and the trailing =" make this match a whole attribute name, so a code
        // that is part of a longer one is not found by accident.
        const QByteArray attribute = " " + language.OracleCode.toUtf8() + "=\"";
        const QByteArray forms = testsupport::readAll(QStringLiteral(QUELVAR_SOURCE_DIR "/data/forms12c.xml"));
        const QByteArray reports = testsupport::readAll(QStringLiteral(QUELVAR_SOURCE_DIR "/data/reports12c.xml"));
        EXPECT_EQ(language.Forms, forms.contains(attribute));
        EXPECT_EQ(language.Reports, reports.contains(attribute));
    }
}

// The order of preference is BASEDIR= on the command line, then the setting, then the HTMLPictures
// folder beside the metadata. Each step adds a stronger source while the weaker ones stay in
// place, so the result shows which one wins.
TEST_F(Settings, HTMLPictureLocationPrefersTheCommandLineThenTheSetting)
{
    // QvarSettings() below works on the shared object created here, and DestroyQvarSettings at the
    // end removes it while the temporary registry still exists.
    CreateQvarSettings();
    const QString pictures = QStringLiteral("file://") + GetMetadataDirectory() + QStringLiteral("HTMLPictures/");
    EXPECT_EQ(GetExportHTMLBaseLocation(), pictures);
    QvarSettings().setExport_HTMLImageLocation(QStringLiteral("http://host/pictures/"));
    EXPECT_EQ(GetExportHTMLBaseLocation(), QStringLiteral("http://host/pictures/"));
    {
        const shelltest::CommandLine commandLine({QStringLiteral("BASEDIR=/base/")});
        EXPECT_EQ(GetExportHTMLBaseLocation(), QStringLiteral("/base/"));
    }
    DestroyQvarSettings();
}
