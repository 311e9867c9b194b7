/*
 * Checks how a Reports metadata file becomes the global tables of properties, object kinds and
 * value groups, and how look-ups and loads fail. The test file is generated from the same name
 * lists that the product code uses, so it holds every constant a load insists on, plus a few
 * entries that show single rules. Kinds and properties carry no numbers in the file; they are
 * numbered by their order, which the generator therefore has to control. Later tests cover the
 * error log, the one-time load and the file names.
 */
#include "core/cli/cliparser.h"
#include "core/cli/logger.h"
#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

namespace reportsmetadatatest {

// Every kind and property the REX reader looks up, plus a few to show the rules.
QString smallFile()
{
    QString properties;
    // The list macro applies QUELVAR_NAME to each of its names, and # turns the name into a
    // string. A constant added to the list therefore enters the test file by itself. The helper
    // macro is undefined afterwards because the kinds below define it again.
    const char *const readerProperties[] = {
#define QUELVAR_NAME(name) #name,
        QUELVAR_REPORTS_PROPERTY_CONSTANTS(QUELVAR_NAME)
#undef QUELVAR_NAME
    };
    for (const char *name : readerProperties) {
        const QString n = QLatin1String(name);
        // D2RP_NAME alone among the listed names gets a German label, so the others show the
        // fallback to the default language.
        if (n == QLatin1String("D2RP_NAME"))
            properties += QStringLiteral("    <D2RP_NAME Type=\"TEXT\"><Labels AMERICAN=\"Name\" GERMAN=\"Bezeichnung\"/></D2RP_NAME>\n");
        else
            properties += QStringLiteral("    <%1 Type=\"NUMBER\"><Labels AMERICAN=\"%1 label\"/></%1>\n").arg(n);
    }
    // These three must stay at the end and in this order. D2RP_PAGE_COUNT is expected to have the
    // highest property number, D2RP_MAX, and a failure case reaches D2RP_BOILERPLATE_TYPE as
    // D2RP_MAX - 2.
    properties += QStringLiteral(
        "    <D2RP_BOILERPLATE_TYPE Type=\"boilerplate_type\"><Labels AMERICAN=\"Boilerplate Type\"/></D2RP_BOILERPLATE_TYPE>\n"
        "    <D2RP_VISIBLE Type=\"NBOOLEAN\"><Labels AMERICAN=\"Visible\"/></D2RP_VISIBLE>\n"
        "    <D2RP_PAGE_COUNT Type=\"NUMBER\"><Labels AMERICAN=\"Pages\"/></D2RP_PAGE_COUNT>\n");

    // Written first because the kind's number is its position and D2RRO_ANY must be 0. The loop
    // skips the name so that it does not appear twice.
    QString kinds = QStringLiteral("    <D2RRO_ANY ROS_String=\"\" Image=\"-1\"><Labels AMERICAN=\"Any\"/></D2RRO_ANY>\n");
    const char *const readerKinds[] = {
#define QUELVAR_NAME(name) #name,
        QUELVAR_REPORTS_OBJECT_CONSTANTS(QUELVAR_NAME)
#undef QUELVAR_NAME
    };
    for (const char *name : readerKinds) {
        const QString n = QLatin1String(name);
        if (n == QLatin1String("D2RRO_ANY"))
            continue;
        // This kind carries the special cases: a creation text with placeholders, a condition on a
        // field, a bit range, a property whose text is taken from another one, and a property name
        // that the properties section does not have.
        if (n == QLatin1String("D2RRO_BOILERPLATE"))
            kinds += QStringLiteral(
                "    <D2RRO_BOILERPLATE ROS_String=\"B_BLOCK\" Image=\"42\" Deletable=\"TRUE\"\n"
                "        CreationString=\"DEFINE  B_BLOCK\n   NAME = :*+:*+&quot;$$$:NAME$$$&quot;:*-:*-\nEND\n\"\n"
                "        ROS_CND_FIELD=\"KIND\" ROS_CND_VALUE=\"2\">\n"
                "      <Labels AMERICAN=\"Boilerplate\" GERMAN=\"Textbaustein\"/>\n"
                "      <LabelsPlural AMERICAN=\"Boilerplates\"/>\n"
                "      <Properties>\n"
                "        <D2RP_NAME ROS_String=\"NAME\" ROS_DataType=\"VARCHAR\"/>\n"
                "        <D2RP_VISIBLE ROS_String=\"FLAGS\" ROS_DataType=\"UB4\" BIT_LOW=\"3\" BIT_HIGH=\"5\"/>\n"
                "        <D2RP_TEXT ROS_String=\"D2RP_NAME\" Hidden=\"TRUE\" Default=\"x\"/>\n"
                "        <D2RP_FROM_A_LATER_VERSION ROS_String=\"LATER\"/>\n"
                "      </Properties>\n"
                "    </D2RRO_BOILERPLATE>\n");
        else
            kinds += QStringLiteral("    <%1 ROS_String=\"%1_BLOCK\" Image=\"1\"><Labels AMERICAN=\"%1 label\"/></%1>\n").arg(n);
    }

    // The properties and kinds are inserted in one pass, so the text of one is not searched for
    // the marker of the other. The maximum is the number of listed kinds minus one, because
    // numbering starts at 0.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<ReportsMetadata>\n"
               "  <Languages Default=\"AMERICAN\"/>\n"
               "  <PropertyValues>\n"
               "    <SUMMARY_FUNCTION><Constants>\n"
               "      <D2RC_SUFU_SUM Index=\"0\"><Labels AMERICAN=\"Sum\"/></D2RC_SUFU_SUM>\n"
               "      <D2RC_SUFU_FIRST Index=\"3\"><Labels AMERICAN=\"First\"/></D2RC_SUFU_FIRST>\n"
               "    </Constants></SUMMARY_FUNCTION>\n"
               "    <BOILERPLATE_TYPE><Constants>\n"
               "      <D2RC_BOTY_LINE Index=\"1\"><Labels AMERICAN=\"Line\" GERMAN=\"Linie\"/></D2RC_BOTY_LINE>\n"
               "      <D2RC_BOTY_FIRST Index=\"7\"><Labels AMERICAN=\"first\"/></D2RC_BOTY_FIRST>\n"
               "    </Constants></BOILERPLATE_TYPE>\n"
               "  </PropertyValues>\n"
               "  <Properties>\n%1  </Properties>\n"
               "  <Objects>\n%2  </Objects>\n"
               "  <Constants><D2RRO_MAX Value=\"%3\"/></Constants>\n"
               "</ReportsMetadata>\n")
        .arg(properties, kinds)
        .arg(static_cast<int>(std::size(readerKinds)) - 1);
}

class ReportsMetadataTest : public ::testing::Test
{
protected:
    // Labels are picked during the load, so the language must be in place before loadSmall runs.
    // It is a global and is set anew for each test.
    void SetUp() override { ReportsLabelLanguage = QStringLiteral("GERMAN"); }

    // Replaces every occurrence of the piece, or loads the file unchanged when no piece is given.
    // The assertion guards against a piece that no longer occurs, which would leave the file
    // intact.
    void loadSmall(const QString &from = {}, const QString &to = {})
    {
        QString text = smallFile();
        if (!from.isEmpty()) {
            ASSERT_TRUE(text.contains(from)) << from.toStdString();
            text.replace(from, to);
        }
        // Stored ahead of the load so that the path is known when the load throws.
        m_file = m_dir.write(QStringLiteral("reports_test.xml"), text.toUtf8());
        LoadReportsMetadataFile(m_file);
    }

    // Valid only after a load, since the number depends on the property's place in the file. An
    // unknown name throws.
    qint32 property(const char *name) { return ReportsPropertyNumber(QLatin1String(name)); }

    testsupport::TempDir m_dir;
    QString m_file;
};

TEST_F(ReportsMetadataTest, FillsTheTables)
{
    loadSmall();
    // D2RP_NAME is 2 by its place among the properties; the file gives it no number.
    EXPECT_EQ(D2RP_NAME, 2);
    EXPECT_EQ(ReportsPropertyTable[2].propname, "D2RP_NAME");
    EXPECT_TRUE(ReportsPropertyTable[2].multiobj);
    EXPECT_EQ(D2RRO_ANY, 0);
    EXPECT_EQ(D2RP_MAX, 50);
    EXPECT_EQ(D2RRO_UNDEFINED, 255);
    EXPECT_EQ(D2RRO_DISTRIBUTION, 0);

    // The row is found through the global constant, which the load has just set from the same
    // file.
    const tRAPID2RRO_Object &bp = ReportsObjectTypeTable[static_cast<size_t>(D2RRO_BOILERPLATE)];
    EXPECT_EQ(bp.ROS_name, "B_BLOCK");
    EXPECT_EQ(bp.ROS_CondField, "KIND");
    EXPECT_EQ(bp.ROS_CondValue, 2);
    // The file gives this kind no second condition, which reads as -1 and so differs from a
    // condition value of 0.
    EXPECT_EQ(bp.ROS_Cond2Value, -1);
    EXPECT_TRUE(bp.Deletable);
    EXPECT_FALSE(bp.AutoCreate);
    // The creation text is decoded on loading: each :*+ becomes < and each :*- becomes >, so
    // :*+:*+ turns into <<. Line feeds become carriage return and line feed, while the $$$
    // placeholder is left for later.
    EXPECT_EQ(bp.CreationString, "DEFINE  B_BLOCK\r\n   NAME = <<\"$$$:NAME$$$\">>\r\nEND\r\n");
    EXPECT_EQ(bp.SortOrder, 18);
    EXPECT_TRUE(ReportsObjectTypeTable[static_cast<size_t>(D2RRO_PROG_UNIT)].SortByName);
    EXPECT_EQ(ReportsObjectTypeNumber(QStringLiteral("d2rro_boilerplate")), D2RRO_BOILERPLATE);

    // A property of another version is skipped; the others keep their order.
    ASSERT_EQ(bp.Properties.size(), 3u);
    // The entry covers bits 3 to 5 of FLAGS. Its ROS_String is a plain name and not that of a
    // property, so namefrom is -1.
    const tRAPID2RRO_ObjectProps &visible = GetReportsTypeProperty(D2RRO_BOILERPLATE, property("D2RP_VISIBLE"));
    EXPECT_EQ(visible.RexName, "FLAGS");
    EXPECT_EQ(visible.bitlow, 3);
    EXPECT_EQ(visible.bithigh, 5);
    EXPECT_EQ(visible.namefrom, -1);
    const tRAPID2RRO_ObjectProps &text = GetReportsTypeProperty(D2RRO_BOILERPLATE, D2RP_TEXT);
    // Here ROS_String names a property, D2RP_NAME, so the entry refers to that property's number
    // instead of -1.
    EXPECT_EQ(text.namefrom, D2RP_NAME);
    EXPECT_TRUE(text.isHidden);
    EXPECT_EQ(text.DefValue, "x");
    EXPECT_TRUE(text.ros_datatype.isEmpty());
}

TEST_F(ReportsMetadataTest, Labels)
{
    loadSmall();
    // The label language's attribute, else the default language's; no plural gives
    // the singular.
    EXPECT_EQ(ReportsPropertyName(D2RP_NAME), "Bezeichnung");
    // D2RP_OWNER has only an AMERICAN label, so that one is shown although the language is GERMAN.
    EXPECT_EQ(ReportsPropertyName(D2RP_OWNER), "D2RP_OWNER label");
    const tRAPID2RRO_Object &field = ReportsObjectTypeTable[static_cast<size_t>(D2RRO_FIELD)];
    EXPECT_EQ(field.labelnamePlural, field.labelname);
    // The singular is available in German, but the plural only in the default language, and that
    // plural is used. The Forms tables differ: there the singular of the label language stands in.
    EXPECT_EQ(ReportsObjectTypeTable[static_cast<size_t>(D2RRO_BOILERPLATE)].labelnamePlural, "Boilerplates");
}

TEST_F(ReportsMetadataTest, ValueGroups)
{
    loadSmall();
    const qint32 type = property("D2RP_BOILERPLATE_TYPE");
    EXPECT_EQ(ReportsPropertyType(type), D2RP_TYP_NUMBER);
    // BOILERPLATE_TYPE is the second group in the file, hence index 1. The property spells its
    // type in lower case, so group names are matched without regard to case.
    EXPECT_EQ(ReportsPropertyTable[static_cast<size_t>(type)].enumeration, 1);
    // Values are the Index attributes and not positions: the first entry of this group has the
    // value 1.
    EXPECT_EQ(ReportsValueLabel(type, 1), "Linie");
    EXPECT_EQ(ReportsValueByLabel(QStringLiteral("LINIE"), type), 1);
    EXPECT_EQ(ReportsValueConstantName(type, 1), "D2RC_BOTY_LINE");
    // A number that the group lacks, or a property without a group, yields the number as text and
    // raises no error.
    EXPECT_EQ(ReportsValueConstantName(type, 9), "9");
    EXPECT_EQ(ReportsValueConstantName(D2RP_NAME, 4), "4");
    EXPECT_EQ(ReportsValueByName(QStringLiteral("d2rc_sufu_first")), 3);
    // Searching every group, a later group's match wins.
    EXPECT_EQ(ReportsValueByLabel(QStringLiteral("First"), -1), 7);
    // "Sum" exists, but in the other group. Naming a property limits the search to its own group,
    // and a property without a group has nothing to search.
    EXPECT_THROW(ReportsValueByLabel(QStringLiteral("Sum"), type), ReportsAPIException);
    EXPECT_THROW(ReportsValueByLabel(QStringLiteral("Sum"), D2RP_NAME), ReportsAPIException);
}

TEST_F(ReportsMetadataTest, InvertedBooleanReportsAsBoolean)
{
    loadSmall();
    const qint32 visible = property("D2RP_VISIBLE");
    // The table keeps the inverted type while ReportsPropertyType hides it, so code that has to
    // invert the value must read the table.
    EXPECT_EQ(ReportsPropertyTable[static_cast<size_t>(visible)].datatype, D2RP_TYP_NBOOLEAN);
    EXPECT_EQ(ReportsPropertyType(visible), D2RP_TYP_BOOLEAN);
}

TEST_F(ReportsMetadataTest, TitleLookUps)
{
    loadSmall();
    EXPECT_EQ(TryGetReportsPropertyByTitle(QStringLiteral("bezeichnung")), D2RP_NAME);
    // "Pages" labels the last property written to the file, so its number equals the maximum, 50.
    EXPECT_EQ(ReportsPropertyByTitle(QStringLiteral("Pages")), D2RP_MAX);
    EXPECT_EQ(TryGetReportsPropertyByTitle(QStringLiteral("Colour")), -1);
    // A title that is not found raises FormsAPIException with an error code, unlike the other
    // look-ups in this file, which raise ReportsAPIException.
    try {
        ReportsPropertyByTitle(QStringLiteral("Colour"));
        FAIL() << "no exception";
    } catch (const FormsAPIException &e) {
        EXPECT_EQ(e.message(), "Property by title \"Colour\" not found");
        EXPECT_EQ(e.ErrorCode, 1);
    }
}

// The call is kept as a function so that it runs inside the try block and not while the table of
// cases is built.
struct FailingLookUp
{
    const char *what;
    std::function<void()> call;
    const char *message;
};

TEST_F(ReportsMetadataTest, LookUpFailures)
{
    loadSmall();
    // The "3_2" in a message is the kind number, then the property number: D2RRO_FIELD is 3,
    // D2RP_NAME is 2, and the test file gives that kind no properties. D2RP_MAX - 2 is 48,
    // D2RP_BOILERPLATE_TYPE, whose group knows the values 1 and 7 but not 5.
    const FailingLookUp cases[] = {
        {"property name", [] { ReportsPropertyNumber(QStringLiteral("D2RP_NOSUCH")); },
         "REP-0002:Error locating property constant D2RP_NOSUCH!"},
        {"kind name", [] { ReportsObjectTypeNumber(QStringLiteral("D2RRO_NOSUCH")); },
         "REP-0002:Error locating object constant <D2RRO_NOSUCH>!"},
        {"kind property", [] { GetReportsTypeProperty(D2RRO_FIELD, D2RP_NAME); },
         "REP-0002:Error locating property constant 3_2!"},
        {"kind out of range", [] { GetReportsTypeProperty(500, D2RP_NAME); },
         "REP-0002:Error locating property constant 500_2!"},
        {"property beyond the last", [] { ReportsPropertyName(1001); },
         "REP-0007:Value <1001> is not a valid Property Constant Value!"},
        {"negative property", [] { ReportsPropertyType(-1); },
         "REP-0007:Value <-1> is not a valid Property Constant Value!"},
        {"value without a group", [] { ReportsValueLabel(D2RP_NAME, 1); },
         "REP-0004:Can not translate this property constant value!"},
        {"value not in the group", [] { ReportsValueLabel(D2RP_MAX - 2, 5); },
         "REP-0004:Can not translate this property constant value!"},
        {"label", [] { ReportsValueByLabel(QStringLiteral("Zigzag"), -1); },
         "REP-0025:PropertyValue with label <'Zigzag'> not found!"},
        {"value name", [] { ReportsValueByName(QStringLiteral("D2RC_NOSUCH")); },
         "REP-0025:PropertyValue with name <'D2RC_NOSUCH'> not found!"},
    };
    for (const FailingLookUp &c : cases) {
        try {
            c.call();
            // Does not end the test, so one look-up that fails to throw does not hide the results
            // of the rest.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const ReportsAPIException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.what;
        }
    }
}

// One replacement in the generated file and a part of the message it must cause.
struct DamagedCase
{
    const char *what;
    const char *from;
    const char *to;
    const char *message;
};

class DamagedReportsFileTest : public ReportsMetadataTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedReportsFileTest, FailsNamingFileAndElement)
{
    const DamagedCase &c = GetParam();
    try {
        loadSmall(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        FAIL() << "no exception";
    } catch (const ReportsAPIException &e) {
        // Two beginnings are allowed: errors wrapped with the file's path, and REP-0002 for a
        // constant or kind that the look-up cannot find, which carries no path.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("REP-0003:Error processing file ") + m_file + "=>")
                    || e.message().startsWith(QLatin1String("REP-0002:")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
    }
}

// Renaming D2RP_PAGE_COUNT to D2RP_NAME changes both of its tags, so the file stays well formed
// and holds the name twice. The maximum case puts a 9 before the existing digits: 30, for example,
// would become 930, beyond the limit of 200. BIT_HIGH 40 lies past the last bit of a 32 bit value.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedReportsFileTest,
    ::testing::Values(
        DamagedCase{"missing element", "Objects>", "Things>", "element \"Objects\" not found"},
        DamagedCase{"unknown type", "Type=\"NBOOLEAN\"", "Type=\"Colour\"",
                    "REP-0027:Reports property type  <Colour> is unknown!"},
        DamagedCase{"duplicate property", "D2RP_PAGE_COUNT", "D2RP_NAME",
                    "Duplicate name D2RP_NAME"},
        DamagedCase{"unknown entry name", "<D2RP_FROM_A_LATER_VERSION ", "<PAGES ",
                    "Objects/D2RRO_BOILERPLATE/Properties/PAGES is not a known property"},
        DamagedCase{"image that is no number", "Image=\"42\"", "Image=\"many\"",
                    "'many' is not a valid integer value (Image of Objects/D2RRO_BOILERPLATE)"},
        DamagedCase{"bit range beyond 32 bits", "BIT_HIGH=\"5\"", "BIT_HIGH=\"40\"", "bit range 3 to 40"},
        DamagedCase{"maximum beyond the table", "<D2RRO_MAX Value=\"", "<D2RRO_MAX Value=\"9", "outside 0 to 200"},
        DamagedCase{"missing maximum", "<Constants><D2RRO_MAX", "<Constants><D2RRO_LAST",
                    "constant \"D2RRO_MAX\" not found!"},
        DamagedCase{"missing reader constant", "D2RP_LOV_QRY", "D2RP_LOV_QUERY",
                    "REP-0002:Error locating property constant D2RP_LOV_QRY!"},
        DamagedCase{"missing reader kind", "D2RRO_HYPERLINK", "D2RRO_LINK",
                    "REP-0002:Error locating object constant <D2RRO_HYPERLINK>!"},
        DamagedCase{"truncated", "</ReportsMetadata>", "", "not well formed"},
        DamagedCase{"end tag of another element", "</Objects>", "</Things>", "not well formed"}),
    [](const ::testing::TestParamInfo<DamagedCase> &info) {
        // GoogleTest needs unique names of letters, digits and underscores, so "unknown type"
        // becomes unknown_type. The cast keeps isalnum defined for characters with a negative
        // value.
        std::string name = info.param.what;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(ReportsMetadataTest, RefusesMoreKindsThanTheTableHolds)
{
    // The kinds already in the file plus 200 more exceed the table's 201 rows, numbers 0 to 200.
    // The load has to refuse them and not write past the end.
    QString extra;
    for (int i = 0; i < 200; ++i)
        extra += QStringLiteral("    <D2RRO_EXTRA%1 ROS_String=\"X\" Image=\"1\"/>\n").arg(i);
    try {
        loadSmall(QStringLiteral("  </Objects>"), extra + QStringLiteral("  </Objects>"));
        FAIL() << "no exception";
    } catch (const ReportsAPIException &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("more than 201"))) << e.message().toStdString();
    }
}

TEST(ReportsAPIExceptionLog, EveryFailureIsLogged)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("reports.log"));
    // The parser comes first because it carries the DEBUGLOG setting that names the log file. The
    // log is closed before the file is read back, and the parser goes last.
    CreateCLIParser({QStringLiteral("DEBUGLOG=") + file});
    CreateDebugLog();
    EXPECT_THROW(ReportsObjectTypeNumber(QStringLiteral("D2RRO_NOSUCH")), ReportsAPIException);
    DestroyDebugLog();
    DestroyCLIParser();
    EXPECT_TRUE(QString::fromLatin1(testsupport::readAll(file))
                    .contains(QLatin1String(" ***Error: REP-0002:Error locating object constant <D2RRO_NOSUCH>!\r\n")));
}

TEST(ReportsMetadataOnce, LoadsOnlyAtTheFirstActivation)
{
    // The first activation tries the load (whether the files beside this test
    // program are found or not); later activations change the version only and
    // never retry, so they cannot fail.
    try {
        SetReportsVersion(7);
    } catch (const ReportsAPIException &) {
    }
    // Relies on the call above having been the first activation in this process, whether it
    // succeeded or threw.
    EXPECT_NO_THROW(SetReportsVersion(3));
    EXPECT_EQ(ReportsVersion, 3);
}

TEST(ReportsMetadataFileNames, ByVersionCode)
{
    EXPECT_EQ(ReportsMetadataFileName(0), "reports50.xml");
    EXPECT_EQ(ReportsMetadataFileName(7), "reports11g.xml");
    // An unknown code falls back to the 6i file, whereas the Forms counterpart returns an empty
    // name.
    EXPECT_EQ(ReportsMetadataFileName(42), "reports6i.xml");
}

} // namespace reportsmetadatatest
