// The metadata files shipped in data/ against the program's expectations and against
// the stand-in library's model generated from the same source.

#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include "../../../standin/metadata/generated/standin_metadata.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace shippedmetadatatest {

// QUELVAR_SOURCE_DIR has to expand to a plain string literal, because it is joined to "/data/"
// while compiling. dataFile("forms50.xml") then gives that directory followed by
// /data/forms50.xml.
QString dataFile(const char *name)
{
    return QStringLiteral(QUELVAR_SOURCE_DIR "/data/") + QLatin1String(name);
}

// Turns the first text of a label set into a QString, to be compared with what the loader put in
// its tables under the AMERICAN language. A null pointer gives a null QString, which Qt treats as
// equal to an empty one, so a label the model lacks matches an empty table field.
QString american(const standin_metadata::Labels &labels)
{
    return labels.text[0] ? QString::fromUtf8(reinterpret_cast<const char *>(labels.text[0])) : QString();
}

// Translates the model's type into the number the program keeps in a property row's datatype. Any
// type outside the four gives -100, so a property of such a type agrees only if its row holds -100
// as well.
int formsType(standin_metadata::DataType type)
{
    switch (type) {
    case standin_metadata::DataType::Boolean: return D2FP_TYP_BOOLEAN;
    case standin_metadata::DataType::Number: return D2FP_TYP_NUMBER;
    case standin_metadata::DataType::Text: return D2FP_TYP_TEXT;
    case standin_metadata::DataType::Object: return D2FP_TYP_OBJECT;
    default: return -100;
    }
}

// The parameter is an index into kFormsVersions, not a version code; tests that depend on the
// version read model().code. The tables and D2 constants are globals, so SetUp loads the version's
// own file again before each test.
class ShippedFormsMetadata : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Set ahead of the load, because the labels in the tables are compared with american().
        MetadataLanguage = QStringLiteral("AMERICAN");
        LoadFormsMetadataFile(dataFile(model().file));
    }
    const standin_metadata::FormsVersion &model() const { return standin_metadata::kFormsVersions[GetParam()]; }
};

TEST_P(ShippedFormsMetadata, AgreesWithTheStandInModel)
{
    const standin_metadata::FormsVersion &v = model();
    // The name derived from the version code must be that of the very file SetUp loaded.
    EXPECT_EQ(FormsMetadataFileName(v.code), QLatin1String(v.file));
    EXPECT_EQ(D2FP_MAX, v.maxProperty);
    EXPECT_EQ(D2FS_MAX, v.maxStatus);
    EXPECT_EQ(D2FFO_MAX, v.maxObjectType);

    // Each table is checked in both directions: the loop finds every model entry in the table, and
    // the count of named rows afterwards finds rows the model does not have. With 3 model entries
    // and 4 named rows the loop would pass and the count would fail.
    int named = 0;
    for (size_t i = 0; i < v.statusCount; ++i) {
        const standin_metadata::Status &s = v.statuses[i];
        // The status number is itself the row index, so the test stops here rather than read past
        // the table. A negative number becomes a huge size_t and is caught too.
        ASSERT_LT(static_cast<size_t>(s.number), FormsErrorTable.size());
        EXPECT_EQ(FormsErrorTable[static_cast<size_t>(s.number)].constname, QLatin1String(s.name));
        EXPECT_EQ(FormsErrorTable[static_cast<size_t>(s.number)].text, american(s.label));
    }
    // Numbers that no status uses leave rows with an empty constname, which are not counted.
    for (const tQVARd2fsE &row : FormsErrorTable)
        named += row.constname.isEmpty() ? 0 : 1;
    EXPECT_EQ(named, static_cast<int>(v.statusCount));

    // Groups and their values are compared by position, so their order in the file matters. The
    // sizes are asserted first because the loops index by the model's counts.
    ASSERT_EQ(FormsPropertyValueGroups.size(), v.groupCount);
    for (size_t g = 0; g < v.groupCount; ++g) {
        EXPECT_EQ(FormsPropertyValueGroups[g].groupname, QLatin1String(v.groups[g].name));
        ASSERT_EQ(FormsPropertyValueGroups[g].values.size(), v.groups[g].count);
        for (size_t i = 0; i < v.groups[g].count; ++i) {
            EXPECT_EQ(FormsPropertyValueGroups[g].values[i].constname, QLatin1String(v.groups[g].values[i].name));
            EXPECT_EQ(FormsPropertyValueGroups[g].values[i].value, v.groups[g].values[i].value);
        }
    }

    named = 0;
    for (size_t i = 0; i < v.propertyCount; ++i) {
        const standin_metadata::Property &p = v.properties[i];
        const TFORMSAPI_PROPNAMEEntry &row = FormsPropertyTable[static_cast<size_t>(p.number)];
        EXPECT_EQ(row.propname, QLatin1String(p.name));
        EXPECT_EQ(row.datatype, formsType(p.type)) << p.name;
        EXPECT_EQ(row.enumeration, p.group) << p.name;
        EXPECT_EQ(row.labelname, american(p.label));
    }
    for (const TFORMSAPI_PROPNAMEEntry &row : FormsPropertyTable)
        named += row.propname.isEmpty() ? 0 : 1;
    EXPECT_EQ(named, static_cast<int>(v.propertyCount));

    named = 0;
    for (size_t i = 0; i < v.objectTypeCount; ++i) {
        const standin_metadata::ObjectType &t = v.objectTypes[i];
        const tQVARd2ffol &row = FormsObjectTypeTable[static_cast<size_t>(t.number)];
        EXPECT_EQ(row.constname, QLatin1String(t.name));
        EXPECT_EQ(row.imageindex, t.image) << t.name;
        EXPECT_EQ(row.labelnamePlural, american(t.plural));
        // Asks only that each property listed for the object type has a named row, so that no type
        // refers to a gap in the numbering.
        for (size_t j = 0; j < t.propertyCount; ++j)
            EXPECT_FALSE(FormsPropertyTable[static_cast<size_t>(t.properties[j].property)].propname.isEmpty());
    }
    for (const tQVARd2ffol &row : FormsObjectTypeTable)
        named += row.constname.isEmpty() ? 0 : 1;
    EXPECT_EQ(named, static_cast<int>(v.objectTypeCount));
}

// The constants the program names: each exists from the version given on (code 0 when
// every version has it), and reads -1 before.
struct NamedConstant
{
    const char *name;
    // A pointer, because the array is built before any file is loaded: reading through it gives
    // the value that the latest load assigned.
    const qint32 *value;
};

// Takes the text and the address from one token, so a name cannot drift from its variable:
// D2FP_NAME becomes {"D2FP_NAME", &D2FP_NAME}. The trailing comma lets the lists follow one
// another.
#define QUELVAR_NAMED_ENTRY(name) {#name, &name},
const NamedConstant kNamedConstants[] = {
    QUELVAR_CACHED_D2FS_CONSTANTS(QUELVAR_NAMED_ENTRY)
    QUELVAR_CACHED_D2FFO_CONSTANTS(QUELVAR_NAMED_ENTRY)
    QUELVAR_CACHED_D2FP_CONSTANTS(QUELVAR_NAMED_ENTRY)
    QUELVAR_CACHED_D2FC_CONSTANTS(QUELVAR_NAMED_ENTRY)
};
#undef QUELVAR_NAMED_ENTRY

// Maps a name to the lowest version code that has it. D2FFO_REPORT, with 3, must read -1 for codes
// below 3 and a number of at least 0 from 3 on.
const std::map<std::string, int> kFirstVersion = {
    {"D2FFO_TAB_PAGE", 2}, {"D2FFO_ROLES", 2}, {"D2FFO_REPORT", 3}, {"D2FFO_EVENT", 4},
    {"D2FC_CNTY_TAB", 2}, {"D2FP_TAB_PAGE", 2}, {"D2FP_TAB_ACT_STY", 2}, {"D2FP_TAB_WID_STY", 2},
    {"D2FP_TAB_ATT_EDGE", 2}, {"D2FP_TBP_NAM", 2}, {"D2FP_TBP_OBJ", 2}, {"D2FP_SCRLBR_TBP_NAM", 2},
    {"D2FP_SCRLBR_TBP_OBJ", 2}, {"D2FP_ROLE_COUNT", 2}, {"D2FP_IMG_FMT", 2}, {"D2FP_NEWDEFER_REQ_ENF", 3},
    {"D2FP_CLIENT_INFO", 4}, {"D2FP_PERSIST_CLIENT_INFO", 4},
};

TEST_P(ShippedFormsMetadata, HasTheConstantsTheProgramNames)
{
    const int code = model().code;
    for (const NamedConstant &c : kNamedConstants) {
        const std::string name = c.name;
        int first = 0;
        if (const auto it = kFirstVersion.find(name); it != kFirstVersion.end())
            first = it->second;
        // Names with this ending start at code 4 as a family, and this overrides whatever the map
        // gave.
        if (name.ends_with("_STRID"))
            first = 4;
        if (code >= first)
            EXPECT_GE(*c.value, 0) << name;
        else
            EXPECT_EQ(*c.value, -1) << name;
    }
    // The loop asks only for a number that is not negative; this status must be exactly 0.
    EXPECT_EQ(D2FS_SUCCESS, 0);
}

TEST_P(ShippedFormsMetadata, ItemTypeNumbersFollowTheVersion)
{
    // The program classifies items by number with one table per group of versions.
    static const char *const oldest[] = {"CHART", "CHECKBOX", "DISPLAY", "IMAGE", "LIST", "OCX", "OLE", "PB",
                                         "RADIO", "SOUND", "TEXT", "USER_AREA", "VBX", "TREE", "BEAN"};
    static const char *const middle[] = {"BEAN", "CHART", "CHECKBOX", "DISPLAY", "TREE", "IMAGE", "LIST", "PB",
                                         "RADIO", "TEXT", "USER_AREA", "OCX", "OLE", "SOUND", "VBX"};
    static const char *const newest[] = {"BEAN", "CHECKBOX", "DISPLAY", "TREE", "IMAGE", "LIST", "PB", "RADIO",
                                         "TEXT", "USER_AREA", "OCX", "CHART", "OLE", "SOUND", "VBX"};
    const int code = model().code;
    // The position in the chosen array is the expected number. BEAN is 14 up to code 3 and 0
    // afterwards; CHART goes from 0 to 1 for codes 4 to 6, and then to 11.
    const char *const *table = code <= 3 ? oldest : code <= 6 ? middle : newest;
    for (int value = 0; value < 15; ++value) {
        const QString name = QStringLiteral("D2FC_ITTY_") + QLatin1String(table[value]);
        const qint32 number = TryGetConstantValue(name);
        if (number >= 0) {  // older versions lack some kinds
            EXPECT_EQ(number, value) << name.toStdString();
        }
    }
    // Checked outright, since the loop passes over names that are not found. PB is seventh from
    // zero in the first two tables and moves up to 6 once CHART is placed behind it.
    EXPECT_EQ(D2FC_ITTY_PB, code <= 6 ? 7 : 6);
}

// The upper bound is exclusive, so the indexes run from 0 to 8 and a further version needs a
// higher bound. The key becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Versions, ShippedFormsMetadata, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(standin_metadata::kFormsVersions[info.param].key);
                         });

TEST(ShippedFormsMetadataProbe, Property274TellsFiftyFromFiftyTwo)
{
    LoadFormsMetadataFile(dataFile("forms50.xml"));
    EXPECT_EQ(FormsPropertyTable[274].propname, "D2FP_NAME");
    LoadFormsMetadataFile(dataFile("forms52.xml"));
    EXPECT_NE(FormsPropertyTable[274].propname, "D2FP_NAME");
    // Without this an empty row would also satisfy the inequality above; the number has to be in
    // use in both versions, under different names.
    EXPECT_FALSE(FormsPropertyTable[274].propname.isEmpty());
}

class ShippedReportsMetadata : public ::testing::TestWithParam<int>
{
protected:
    // No language is set here, as the Reports checks compare no labels.
    void SetUp() override { LoadReportsMetadataFile(dataFile(model().file)); }
    const standin_metadata::ReportsVersion &model() const { return standin_metadata::kReportsVersions[GetParam()]; }
};

TEST_P(ShippedReportsMetadata, AgreesWithTheStandInModel)
{
    const standin_metadata::ReportsVersion &v = model();
    EXPECT_EQ(ReportsMetadataFileName(v.code), QLatin1String(v.file));
    // Reports numbers have no gaps: entry i of the model is row i of the table, so the highest
    // number is the count less one. The Forms tables are indexed by each entry's own number
    // instead.
    EXPECT_EQ(D2RP_MAX, static_cast<int>(v.propertyCount) - 1);
    EXPECT_EQ(D2RRO_MAX, static_cast<int>(v.kindCount) - 1);
    for (size_t i = 0; i < v.propertyCount; ++i) {
        EXPECT_EQ(ReportsPropertyTable[i].propname, QLatin1String(v.properties[i].name));
        // The model's type number is compared as it stands, without a translation like formsType.
        EXPECT_EQ(ReportsPropertyTable[i].datatype, static_cast<int>(v.properties[i].type)) << v.properties[i].name;
        EXPECT_EQ(ReportsPropertyTable[i].enumeration, v.properties[i].group);
    }
    for (size_t i = 0; i < v.kindCount; ++i) {
        const standin_metadata::Kind &k = v.kinds[i];
        const tRAPID2RRO_Object &row = ReportsObjectTypeTable[i];
        EXPECT_EQ(row.constname, QLatin1String(k.name));
        EXPECT_EQ(row.ROS_name, QLatin1String(k.blockName));
        EXPECT_EQ(row.ROS_CondField, k.condField ? QLatin1String(k.condField) : QLatin1String());
        EXPECT_EQ(row.ROS_CondValue, k.condValue);
        EXPECT_EQ(row.AutoCreate, k.autoCreated);
        EXPECT_EQ(row.Deletable, k.deletable);
        // The file's lines end as the reader joins them, with CR LF.
        const QString creation = k.creationString ? QString::fromUtf8(k.creationString) : QString();
        // replace changes a string in place, so it works on a copy of the constant: "A\nB" is
        // expected as "A\r\nB".
        EXPECT_EQ(row.CreationString, QString(creation).replace(QLatin1String("\n"), QLatin1String("\r\n")))
            << k.name;
        ASSERT_EQ(row.Properties.size(), k.propertyCount) << k.name;
        for (size_t j = 0; j < k.propertyCount; ++j) {
            const tRAPID2RRO_ObjectProps &entry = row.Properties[j];
            EXPECT_EQ(entry.PropPNum, k.properties[j].property);
            EXPECT_EQ(entry.RexName, QLatin1String(k.properties[j].rexName));
            EXPECT_EQ(entry.ros_datatype, QLatin1String(k.properties[j].rosType));
            EXPECT_EQ(entry.bitlow, k.properties[j].bitLow);
            EXPECT_EQ(entry.isHidden, k.properties[j].hidden);
            // Compares addresses, not contents: the lookup by kind and property number must return
            // this very entry. A number listed twice for one kind would fail here, as one lookup
            // cannot return both entries.
            EXPECT_EQ(&GetReportsTypeProperty(static_cast<qint32>(i), entry.PropPNum), &entry);
        }
    }
    // Distributions came with 6i.
    EXPECT_EQ(D2RRO_DISTRIBUTION > 0, v.code >= 3);
}

INSTANTIATE_TEST_SUITE_P(Versions, ShippedReportsMetadata, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(standin_metadata::kReportsVersions[info.param].key);
                         });

TEST(ShippedMetadata, MergedListHoldsFormsAndReportsNames)
{
    // Both files are loaded before the lookups, because one name search has to cover the constants
    // of both.
    LoadFormsMetadataFile(dataFile("forms11g.xml"));
    LoadReportsMetadataFile(dataFile("reports11g.xml"));
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2FP_NAME")), D2FP_NAME);
    // The lower-case spelling is deliberate: the search must ignore case.
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("d2rp_name")), D2RP_NAME);
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2RRO_FIELD")), D2RRO_FIELD);
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2RC_BOTY_LINE")), ReportsValueByName(QStringLiteral("D2RC_BOTY_LINE")));
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2RRO_UNDEFINED")), 255);
    EXPECT_EQ(TryGetConstantValue(QStringLiteral("D2RP_TYP_DATE")), 5);
}

} // namespace shippedmetadatatest
