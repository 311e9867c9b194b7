/*
 * Checks how a Forms metadata file becomes the global tables, constants and look-up lists, and how
 * damaged files are refused. Most tests load a small built-in file, often with one piece of text
 * replaced, and then read the globals that the load has filled. Those globals outlive a test, so
 * each test loads what it needs before it looks anything up, and the fixture clears the label
 * language first. Failures are compared by exception type and message, because the message must
 * lead a user to the file and element at fault.
 */
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

namespace formsmetadatatest {

QString shippedFile(const QString &name)
{
    // The folder macro must expand to a string literal, because it is joined with the next literal
    // at compile time.
    return QStringLiteral(QUELVAR_SOURCE_DIR "/data/") + name;
}

// A failed look-up in the metadata raises FormsAPIException with ErrorCode 1.
void expectMissing(const std::function<void()> &lookUp, const char *message)
{
    // Only FormsAPIException is caught here, so an exception of an unrelated type escapes and
    // fails the whole test. A missing exception is recorded without ending the test, which lets
    // callers go on with their next look-up.
    try {
        lookUp();
        ADD_FAILURE() << "no exception for " << message;
    } catch (const FormsAPIException &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(message));
        EXPECT_EQ(e.ErrorCode, 1);
    }
}

// A small but complete file; tests change pieces of it to show one behaviour.
const char *const kSmallFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<FormsMetadata>
  <Languages Default="AMERICAN"/>
  <Constants>
    <BINTOTEXT Value="1"/>
    <TEXTTOBIN Value="2"/>
    <D2FP_MAX Value="20"/>
    <D2FS_MAX Value="5"/>
    <D2FFO_MAX Value="40"/>
    <D2FFO_UNDEFINED Value="255"/>
    <D2FP_UNDEFINED Value="0"/>
    <D2FP_TYP_UNKNOWN Value="0"/>
    <D2FP_TYP_BOOLEAN Value="1"/>
    <D2FP_TYP_NUMBER Value="2"/>
    <D2FP_TYP_TEXT Value="3"/>
    <D2FP_TYP_OBJECT Value="4"/>
    <D2FP_ALL_PROPERTIES Value="999"><Labels AMERICAN="All"/></D2FP_ALL_PROPERTIES>
    <D2FC_TRUE Value="1"><Labels AMERICAN="Yes" GERMAN="Ja"/></D2FC_TRUE>
    <D2FC_FALSE Value="0"><Labels AMERICAN="No" GERMAN="Nein"/></D2FC_FALSE>
  </Constants>
  <Errors>
    <D2FS_SUCCESS Value="0"><Labels AMERICAN="Success"/></D2FS_SUCCESS>
    <D2FS_FAIL Value="1"><Labels AMERICAN="Failure"/></D2FS_FAIL>
    <D2FS_OBJNOTFOUND Value="5"><Labels AMERICAN="Not found" GERMAN="Nicht gefunden"/></D2FS_OBJNOTFOUND>
  </Errors>
  <PropertyValues>
    <CANVAS_TYPE>
      <Constants>
        <D2FC_CNTY_CONTENT Value="0"><Labels AMERICAN="Content"/></D2FC_CNTY_CONTENT>
        <D2FC_CNTY_TAB Value="4"><Labels AMERICAN="Tab" GERMAN="Register"/></D2FC_CNTY_TAB>
      </Constants>
    </CANVAS_TYPE>
  </PropertyValues>
  <Properties>
    <D2FP_NAME Value="3" Type="TEXT"><Labels AMERICAN="Name" GERMAN="Bezeichnung"/></D2FP_NAME>
    <D2FP_ITEM Value="5" Type="OBJECT"><Labels AMERICAN="Items"/></D2FP_ITEM>
    <D2FP_CNV_OBJ Value="6" Type="object"><Labels AMERICAN="Canvas Object"/></D2FP_CNV_OBJ>
    <D2FP_CNV_TYP Value="7" Type="canvas_type"><Labels AMERICAN="Canvas Type"/></D2FP_CNV_TYP>
    <D2FP_VISIBLE Value="20" Type="BOOLEAN"><Labels AMERICAN="Visible"/></D2FP_VISIBLE>
  </Properties>
  <Objects>
    <D2FFO_FORM_MODULE Value="1" Image="0"><Labels AMERICAN="Form"/><LabelsPlural AMERICAN="Forms"/></D2FFO_FORM_MODULE>
    <D2FFO_BLOCK Value="7" Image="4"><Labels AMERICAN="Block" GERMAN="Block"/><LabelsPlural AMERICAN="Blocks"/></D2FFO_BLOCK>
    <D2FFO_OBJ_LIB Value="4"><Labels AMERICAN="Object Library"/><LabelsPlural AMERICAN="Object Libraries"/></D2FFO_OBJ_LIB>
    <D2FFO_PROG_UNIT Value="26"><Labels AMERICAN="Program Unit"/><LabelsPlural AMERICAN="Program Units"/></D2FFO_PROG_UNIT>
  </Objects>
</FormsMetadata>
)";

class FormsMetadataTest : public ::testing::Test
{
protected:
    // A load keeps a language that is already set, so one left over from an earlier test would
    // change the labels expected here.
    void SetUp() override { MetadataLanguage.clear(); }

    // Loads the small file after replacing `from` by `to` in it.
    void loadSmall(const QString &from = {}, const QString &to = {})
    {
        // Every occurrence of the text is replaced, so a piece found in both the start and the end
        // tag changes both.
        QString text = QString::fromUtf8(kSmallFile);
        if (!from.isEmpty()) {
            // Stops a test from passing by accident on an unchanged file once the small file is
            // edited and the piece no longer occurs. The assertion leaves only this helper, so no
            // load takes place and the caller runs on.
            ASSERT_TRUE(text.contains(from)) << from.toStdString();
            text.replace(from, to);
        }
        // The path is stored before the load, because tests compare it with the message after the
        // load has thrown.
        m_file = m_dir.write(QStringLiteral("forms_test.xml"), text.toUtf8());
        LoadFormsMetadataFile(m_file);
    }

    testsupport::TempDir m_dir;
    QString m_file;
};

TEST_F(FormsMetadataTest, FillsTheTablesFromTheFile)
{
    loadSmall();
    // A row's index is the number in the file's Value attribute, so D2FP_NAME with Value 3 is row
    // 3. The file has no property 4, and that row stays in the table with an empty name and no
    // value group.
    const TFORMSAPI_PROPNAMEEntry &name = FormsPropertyTable[3];
    EXPECT_EQ(name.propname, "D2FP_NAME");
    EXPECT_EQ(name.val, 3);
    EXPECT_EQ(name.labelname, "Name");
    EXPECT_EQ(name.datatype, D2FP_TYP_TEXT);
    EXPECT_EQ(name.enumeration, -1);
    EXPECT_TRUE(FormsPropertyTable[4].propname.isEmpty());
    EXPECT_EQ(FormsPropertyTable[4].enumeration, -1);

    EXPECT_EQ(FormsObjectTypeTable[7].constname, "D2FFO_BLOCK");
    EXPECT_EQ(FormsObjectTypeTable[7].imageindex, 4);
    // D2FFO_OBJ_LIB has no Image attribute, which reads as -1 and not as image 0, a valid index
    // used by the form module.
    EXPECT_EQ(FormsObjectTypeTable[4].imageindex, -1);
    // The two boolean labels are taken from the constants D2FC_TRUE and D2FC_FALSE.
    EXPECT_EQ(BooleanTrueLabel, "Yes");
    EXPECT_EQ(BooleanFalseLabel, "No");
    // Besides the tables, the load sets one global variable per known constant, whichever section
    // of the file it stands in.
    EXPECT_EQ(BINTOTEXT, 1);
    EXPECT_EQ(D2FP_MAX, 20);
    EXPECT_EQ(D2FFO_BLOCK, 7);
    EXPECT_EQ(D2FS_OBJNOTFOUND, 5);
    EXPECT_EQ(D2FC_CNTY_TAB, 4);
    EXPECT_EQ(D2FP_CNV_TYP, 7);
}

TEST_F(FormsMetadataTest, PropertyTypes)
{
    loadSmall();
    // A name ending in _OBJ (or _WIN, _CNV, _MNU) refers to one object; the type is
    // compared in upper case.
    EXPECT_EQ(FormsPropertyTable[6].datatype, D2FP_TYP_OBJECT);
    EXPECT_FALSE(FormsPropertyTable[6].multiobj);
    EXPECT_EQ(FormsPropertyTable[5].datatype, D2FP_TYP_OBJECT);
    EXPECT_TRUE(FormsPropertyTable[5].multiobj);
    // A type naming a value group makes a number property of that group.
    EXPECT_EQ(FormsPropertyTable[7].datatype, D2FP_TYP_NUMBER);
    // The enumeration is an index into the value groups, 0 for the first one, so "no group" has to
    // be -1.
    EXPECT_EQ(FormsPropertyTable[7].enumeration, 0);
    EXPECT_EQ(FormsPropertyValueGroups[0].groupname, "CANVAS_TYPE");
    ASSERT_EQ(FormsPropertyValueGroups[0].values.size(), 2u);
    EXPECT_EQ(FormsPropertyValueGroups[0].values[1].constname, "D2FC_CNTY_TAB");
    EXPECT_EQ(FormsPropertyValueGroups[0].values[1].value, 4);
}

TEST_F(FormsMetadataTest, UnknownPropertyTypeFailsWithItsText)
{
    // The type error is a ReportsAPIException even though a Forms file is loaded. Its text shows
    // the type as the file spells it, not in the upper case used for comparing.
    try {
        loadSmall(QStringLiteral("Type=\"BOOLEAN\""), QStringLiteral("Type=\"Colour\""));
        FAIL() << "no exception";
    } catch (const ReportsAPIException &e) {
        EXPECT_EQ(e.message(), "Forms property type  <Colour> is unknown!");
    }
}

TEST_F(FormsMetadataTest, StatusTableHasARowPerNumberUpToTheLargest)
{
    loadSmall();
    // The largest status number is 5, which makes six rows, 0 to 5. The file defines 0, 1 and 5,
    // so rows 2 to 4 are blank fillers that keep the number usable as an index.
    ASSERT_EQ(FormsErrorTable.size(), 6u);
    EXPECT_EQ(FormsErrorTable[5].constname, "D2FS_OBJNOTFOUND");
    EXPECT_EQ(FormsErrorTable[5].text, "Not found");
    for (int i = 2; i <= 4; ++i)
        EXPECT_TRUE(FormsErrorTable[static_cast<size_t>(i)].constname.isEmpty()) << i;
}

TEST_F(FormsMetadataTest, LabelLanguage)
{
    // The label language's attribute, else the default language's.
    MetadataLanguage = QStringLiteral("GERMAN");
    // Labels are chosen while the file is read, so the language has to be set before the load; a
    // later change needs another load.
    loadSmall();
    EXPECT_EQ(FormsPropertyTable[3].labelname, "Bezeichnung");
    // D2FP_ITEM has no German label and falls back to the default language.
    EXPECT_EQ(FormsPropertyTable[5].labelname, "Items");
    EXPECT_EQ(BooleanTrueLabel, "Ja");
    // A plural in the label language only; without one the singular stands in, even
    // when the default language has a plural.
    EXPECT_EQ(FormsObjectTypeTable[7].labelnamePlural, "Block");

    // Without a Default attribute the default language is AMERICAN.
    MetadataLanguage = QStringLiteral("FRENCH");
    loadSmall(QStringLiteral("<Languages Default=\"AMERICAN\"/>"), QStringLiteral("<Languages/>"));
    // No element has a FRENCH label, so the name can only come from AMERICAN.
    EXPECT_EQ(FormsPropertyTable[3].labelname, "Name");
    EXPECT_EQ(FormsObjectTypeTable[7].labelnamePlural, "Block");
}

TEST_F(FormsMetadataTest, LabelLanguageComesFromTheHomeWhenUnset)
{
    m_file = m_dir.write(QStringLiteral("f.xml"), kSmallFile);
    // The language is the part of the NLS setting before the underscore, in upper case:
    // german_germany.we8iso8859p1 gives GERMAN.
    LoadFormsMetadataFile(m_file, QStringLiteral("german_germany.we8iso8859p1"));
    EXPECT_EQ(MetadataLanguage, "GERMAN");
    EXPECT_EQ(FormsPropertyTable[3].labelname, "Bezeichnung");

    // Once set, it stays.
    LoadFormsMetadataFile(m_file, QStringLiteral("AMERICAN_AMERICA.WE8MSWIN1252"));
    EXPECT_EQ(MetadataLanguage, "GERMAN");
}

TEST_F(FormsMetadataTest, ConstantLookUps)
{
    loadSmall();
    // Names are found in any case, and one look-up covers properties, object types, status codes
    // and the constants of value groups.
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("d2fp_name")), 3);
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2FP_NAME")), 3);
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2FFO_BLOCK")), 7);
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2FS_OBJNOTFOUND")), 5);
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2FC_CNTY_TAB")), 4);
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2FP_ALL_PROPERTIES")), 999);
    // The small file has no D2FP_MIN, yet the look-up knows it as 0. An unknown name gives -1
    // instead, so callers must not treat 0 as a failure.
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2FP_MIN")), 0);
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2FP_NOSUCH")), -1);
    // Numbers a file skips are no names.
    EXPECT_EQ(TryGetConstantValue(QString()), -1);
    EXPECT_EQ(FindConstantValue(QStringLiteral("d2ffo_block")), 7);
    EXPECT_EQ(TFormsAPI::API_GetConstantValue(QStringLiteral("d2ffo_block")), 7);
    EXPECT_EQ(TFormsAPI::API_GetConstantValue(QStringLiteral("D2FS_OBJNOTFOUND")), 5);
    // The internal function and its API counterpart must fail alike, with the name quoted as the
    // caller typed it.
    for (const auto &find : {FindConstantValue, TFormsAPI::API_GetConstantValue})
        expectMissing([&] { find(QStringLiteral("d2fp_nosuch")); }, "constant \"d2fp_nosuch\" not found");
}

TEST_F(FormsMetadataTest, TitleLookUps)
{
    loadSmall();
    // Titles are the labels of the loaded language, compared without regard to case.
    EXPECT_EQ(TryGetFormsPropertyByTitle(QStringLiteral("canvas type")), 7);
    EXPECT_EQ(FindFormsPropertyByTitle(QStringLiteral("Visible")), 20);
    EXPECT_EQ(TFormsAPI::API_GetTitleValue(QStringLiteral("canvas type")), 7);
    EXPECT_EQ(TFormsAPI::API_GetTitleValue(QStringLiteral("Visible")), 20);
    EXPECT_EQ(TryGetFormsPropertyByTitle(QStringLiteral("Colour")), -1);
    // Unlike the Try form, which returns -1, both of these raise an exception for an unknown
    // title.
    for (const auto &find : {FindFormsPropertyByTitle, TFormsAPI::API_GetTitleValue})
        expectMissing([&] { find(QStringLiteral("Colour")); }, "Property by title \"Colour\" not found");
}

TEST_F(FormsMetadataTest, DisplayOrderSkipsMissingTypes)
{
    // The small file has no D2FFO_ROLES: it reads -1 and the other types keep their
    // positions.
    loadSmall();
    EXPECT_EQ(D2FFO_ROLES, -1);
    // The position is separate from the type's number: type 4 is shown at 37. No row may have
    // position 36, which shows that the gap of a missing type is left open and not closed by
    // moving later types up.
    EXPECT_EQ(FormsObjectTypeTable[1].sortorder, 1);
    EXPECT_EQ(FormsObjectTypeTable[7].sortorder, 7);
    EXPECT_EQ(FormsObjectTypeTable[4].sortorder, 37);
    EXPECT_TRUE(FormsObjectTypeTable[26].sortbyname);
    EXPECT_FALSE(FormsObjectTypeTable[7].sortbyname);
    for (const tQVARd2ffol &row : FormsObjectTypeTable)
        EXPECT_NE(row.sortorder, 36) << row.constname.toStdString();
}

TEST_F(FormsMetadataTest, ALoadReplacesThePreviousVersion)
{
    // Loaded first so that row 7 and the title list hold values that the second load has to
    // remove.
    loadSmall();
    LoadFormsMetadataFile(shippedFile(QStringLiteral("forms11g.xml")));
    EXPECT_NE(FormsPropertyTable[7].propname, "D2FP_CNV_TYP");
    // The global is read after the second load, so it must already hold the new file's number for
    // the row to match.
    EXPECT_EQ(FormsPropertyTable[static_cast<size_t>(D2FP_CNV_TYP)].propname, "D2FP_CNV_TYP");
    EXPECT_NE(TryGetFormsPropertyByTitle(QStringLiteral("Canvas Type")), 7);
}

// One replacement in the small file and the error it must cause. The text to replace has to match
// the small file exactly, including line breaks and indentation.
struct DamagedCase
{
    const char *what;
    const char *from;
    const char *to;
    const char *message;  // expected within the error, besides the file name
};

class DamagedFormsFileTest : public FormsMetadataTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedFormsFileTest, FailsNamingFileAndElement)
{
    const DamagedCase &c = GetParam();
    try {
        // Only MetadataError is accepted below; another exception type fails the case.
        loadSmall(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        FAIL() << "no exception";
    } catch (const MetadataError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(m_file)) << e.message().toStdString();
    }
}

// Replacing "Errors>" renames both tags and leaves a well formed file without the element, whereas
// "</Errors>" renames the end tag alone and breaks the XML. The numeric cases step outside a
// table's range: 1200 is above the property limit of 1000, and -7 is below 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFormsFileTest,
    ::testing::Values(
        DamagedCase{"missing element", "Errors>", "Mistakes>", "element \"Errors\" not found"},
        DamagedCase{"end tag of another element", "</Errors>", "</Mistakes>", "not well formed"},
        DamagedCase{"missing constant", "<BINTOTEXT Value=\"1\"/>", "", "constant \"BINTOTEXT\" not found!"},
        DamagedCase{"missing labels", "<Labels AMERICAN=\"Yes\" GERMAN=\"Ja\"/>", "",
                    "Labels for \"D2FC_TRUE\" not found!"},
        DamagedCase{"property number too large", "<D2FP_ITEM Value=\"5\"", "<D2FP_ITEM Value=\"1200\"",
                    "Properties/D2FP_ITEM has the number 1200 outside 0 to 1000"},
        DamagedCase{"negative object number", "<D2FFO_BLOCK Value=\"7\"", "<D2FFO_BLOCK Value=\"-7\"",
                    "Objects/D2FFO_BLOCK has the number -7 outside 0 to 255"},
        DamagedCase{"huge status number", "<D2FS_FAIL Value=\"1\"", "<D2FS_FAIL Value=\"2000000000\"",
                    "Errors/D2FS_FAIL has the number 2000000000"},
        DamagedCase{"number that is no number", "<D2FP_NAME Value=\"3\"", "<D2FP_NAME Value=\"three\"",
                    "'three' is not a valid integer value (Value of Properties/D2FP_NAME)"},
        DamagedCase{"value group without constants",
                    "<CANVAS_TYPE>\n      <Constants>\n"
                    "        <D2FC_CNTY_CONTENT Value=\"0\"><Labels AMERICAN=\"Content\"/></D2FC_CNTY_CONTENT>\n"
                    "        <D2FC_CNTY_TAB Value=\"4\"><Labels AMERICAN=\"Tab\" GERMAN=\"Register\"/></D2FC_CNTY_TAB>\n"
                    "      </Constants>",
                    "<CANVAS_TYPE>\n      <Values/>", "element \"Constants\" not found in PropertyValues/CANVAS_TYPE"},
        DamagedCase{"maximum beyond the table", "<D2FP_MAX Value=\"20\"/>", "<D2FP_MAX Value=\"5000\"/>",
                    "D2FP_MAX 5000 is outside 0 to 1000"}),
    [](const ::testing::TestParamInfo<DamagedCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique. "missing element" becomes missing_element, so two descriptions must not differ
        // in punctuation alone.
        std::string name = info.param.what;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(FormsMetadataTest, TruncatedFileFailsCleanly)
{
    // Every cut of a real file either loads or fails with a message; none crashes.
    const QByteArray whole = testsupport::readAll(shippedFile(QStringLiteral("forms6i.xml")));
    // All four lengths, rounded down to whole bytes, have to raise MetadataError, even the one
    // that loses just a thousandth of the file.
    for (const double share : {0.1, 0.5, 0.9, 0.999}) {
        const QString file = m_dir.write(QStringLiteral("cut.xml"), whole.left(static_cast<int>(whole.size() * share)));
        EXPECT_THROW(LoadFormsMetadataFile(file), MetadataError) << share;
    }
}

TEST_F(FormsMetadataTest, MissingFileFailsNamingIt)
{
    // Nothing is written to this path, so the load fails on opening it.
    const QString file = m_dir.file(QStringLiteral("absent.xml"));
    try {
        LoadFormsMetadataFile(file);
        FAIL() << "no exception";
    } catch (const MetadataError &e) {
        EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
    }
}

TEST(FormsMetadataFileNames, ByVersionCode)
{
    // A code outside the known versions gives an empty name, and loading by such a code raises an
    // error.
    EXPECT_EQ(FormsMetadataFileName(0), "forms50.xml");
    EXPECT_EQ(FormsMetadataFileName(6), "forms10gR2.xml");
    EXPECT_EQ(FormsMetadataFileName(8), "forms12c.xml");
    EXPECT_EQ(FormsMetadataFileName(9), "");
    EXPECT_EQ(FormsMetadataFileName(-1), "");
    EXPECT_THROW(LoadFormsMetadata(9), MetadataError);
}

} // namespace formsmetadatatest
