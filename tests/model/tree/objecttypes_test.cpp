// Object kinds, vendor numbers, module kinds and images.

#include "fakemodulehost.h"
#include "model/tree/moduleobject.h"
#include "model/tree/objecttypes.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace treetest {

// Every kind that has a vendor number in a version maps back to itself.
class FormsVendorNumbers : public ::testing::TestWithParam<const char *>
{
protected:
    // Each parameter loads another version into the process-wide tables. The 11g tables are put
    // back once the suite has ended, so that later tests do not work on the last version loaded
    // here.
    static void TearDownTestSuite() { loadMetadata11g(true); }
};

TEST_P(FormsVendorNumbers, RoundTripEveryKind)
{
    MetadataLanguage = QStringLiteral("AMERICAN");
    LoadFormsMetadataFile(dataFile(GetParam()));
    int mapped = 0;
    for (int i = 0; i <= int(ootD2FFO_TEXT_SEG); ++i) {
        const auto ot = TOracleObjectType(i);
        const qint32 number = ObjectTypeToD2XXO(ot);
        // A kind that this version does not know has no number, so there is nothing to map back.
        if (number == -1)
            continue;
        ++mapped;
        EXPECT_EQ(D2FFOToObjectType(number), ot) << "kind " << i << " number " << number;
        // The tables are indexed by vendor number, not by object kind, which is why the number
        // found above is the subscript.
        EXPECT_EQ(GetObjectTypeConstName(nullptr, ot), FormsObjectTypeTable[size_t(number)].constname);
    }
    // Without this bound the test would also pass if every kind were skipped in the loop.
    EXPECT_GT(mapped, 20);
    EXPECT_EQ(D2FFOToObjectType(D2FFO_BLOCK), ootD2FFO_BLOCK);
    // This mapping goes one way: the vendor's list element becomes ootD2FFOEX_ITEM_LISTVAL, yet
    // that kind gives -1 when asked for its vendor number, as the loop below checks.
    EXPECT_EQ(D2FFOToObjectType(D2FFO_LIST_ELEMENT), ootD2FFOEX_ITEM_LISTVAL);
    // Numbers beyond the table and below zero must give the unknown kind instead of reading
    // outside the table.
    EXPECT_EQ(D2FFOToObjectType(FormsObjectTypeRows + 7), ootUNKNOWN);
    EXPECT_EQ(D2FFOToObjectType(-1), ootUNKNOWN);
    for (const TOracleObjectType extra : {ootD2FFOEX_RG_COLVAL, ootD2FFOEX_ITEM_LISTVAL, ootD2FFOEX_MNU_ROLE,
                                          ootD2FFOEX_OBJ_LIB_TAB_OBJ, ootD2FFOEX_OBG_CHILD_REALOBJ, ootUNKNOWN}) {
        EXPECT_EQ(ObjectTypeToD2XXO(extra), -1);
        EXPECT_EQ(GetObjectTypeConstName(nullptr, extra), QLatin1String("[]"));
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedFiles, FormsVendorNumbers,
                         ::testing::Values("forms50.xml", "forms52.xml", "forms60.xml", "forms6i.xml", "forms9i.xml",
                                           "forms10g.xml", "forms10gR2.xml", "forms11g.xml", "forms12c.xml"));

class ReportsVendorNumbers : public ::testing::TestWithParam<const char *>
{
protected:
    // As for Forms, the versions loaded here would otherwise stay in the shared tables for the
    // tests that follow.
    static void TearDownTestSuite() { loadMetadata11g(true); }
};

TEST_P(ReportsVendorNumbers, RoundTripEveryKind)
{
    MetadataLanguage = QStringLiteral("AMERICAN");
    LoadReportsMetadataFile(dataFile(GetParam()));
    for (int i = int(ootD2RRO_COMMENT); i <= int(ootD2RRO_DISTRIBUTION); ++i) {
        const auto ot = TOracleObjectType(i);
        const qint32 number = ObjectTypeToD2XXO(ot);
        // Only the distribution kind may lack a number; for the other kinds in the range -1 is a
        // failure.
        if (ot == ootD2RRO_DISTRIBUTION && number == -1)
            continue;  // versions before distributions
        // The number is a table subscript two lines further down, so a negative one must end the
        // test here.
        ASSERT_GE(number, 0) << "kind " << i;
        EXPECT_EQ(D2RROToObjectType(number), ot) << "kind " << i << " number " << number;
        EXPECT_EQ(GetObjectTypeConstName(nullptr, ot), ReportsObjectTypeTable[size_t(number)].constname);
    }
    // A version without distributions must not take the "any" kind for one.
    EXPECT_EQ(D2RROToObjectType(D2RRO_ANY), ootUNKNOWN);
    EXPECT_EQ(D2RROToObjectType(ReportsObjectTypeRows + 3), ootUNKNOWN);
}

INSTANTIATE_TEST_SUITE_P(ShippedFiles, ReportsVendorNumbers,
                         ::testing::Values("reports50.xml", "reports52.xml", "reports60.xml", "reports6i.xml",
                                           "reports9i.xml", "reports10g.xml", "reports10gR2.xml", "reports11g.xml",
                                           "reports12c.xml"));

TEST(ModuleKinds, KindAndImageByFileName)
{
    struct Case
    {
        const char *name;
        TOracleModuleType type;
        int image;
    };
    // Type and image are judged separately: x.f has an unknown type but still image 93, and
    // plain.xml is code with the report image 97. Case is ignored, and a folder name does not
    // count, as fmb_old/notes.txt shows. None of these paths has to exist.
    const Case cases[] = {
        {"/src/unit.pas", mtCode, 86},         {"/src/script.sql", mtSQL, 96},
        {"/src/PKG_BODY.PKB", mtSQL, 96},      {"/src/blob.bin", mtUnknown, 87},
        {"/src/noextension", mtUnknown, 87},   {"/f/emp.fmb", mtOracleForms, 93},
        {"/f/EMP.FMB", mtOracleForms, 93},     {"/f/main.mmb", mtOracleForms, 94},
        {"/f/objects.olb", mtOracleForms, 95}, {"/f/lib.pll", mtOracleForms, 88},
        {"/f/lib.pll.bak", mtOracleForms, 88}, {"/r/sales.rdf", mtOracleReports, 97},
        // Text forms are text files; their image comes from the extension lists.
        {"/f/emp.fmt", mtText, 93},            {"/f/lib.pld", mtText, 88},
        {"/f/x.f", mtUnknown, 93},             {"/f/notes.txt", mtText, 86},
        {"/r/sales.rex", mtText, 97},          {"/r/plain.xml", mtCode, 97},
        {"/f/page.HTML", mtCode, 86},          {"/f/run.cmd", mtText, 86},
        {"/f/fmb_old/notes.txt", mtText, 86},  {"/f/pllbackup.txt", mtOracleForms, 88},
    };
    for (const Case &c : cases) {
        const QString name = QLatin1String(c.name);
        EXPECT_EQ(GetModuleTypeByFilename(name), c.type) << c.name;
        EXPECT_EQ(GetFileImageIndex(name), c.image) << c.name;
    }
}

TEST(ModuleKinds, XmlFileIsAReportOnlyWithItsHeader)
{
    testsupport::TempDir dir;
    QByteArray header = "<?xml version=\"1.0\"?>\n<report name=\"SALES\" DTDVersion=\"9.0.2.0.10\">\n";
    // The padding makes the report file more than 200 bytes long. The second file has a report
    // element too, but neither the XML prolog nor the padding, and it stays plain code.
    header.append(QByteArray(200, ' '));
    const QString report = dir.write(QStringLiteral("sales.xml"), header);
    const QString shortFile = dir.write(QStringLiteral("short.xml"), "<report name=\"X\" DTDVersion=\"1\">");
    EXPECT_EQ(GetModuleTypeByFilename(report), mtOracleReports);
    EXPECT_EQ(GetModuleTypeByFilename(shortFile), mtCode);
}

TEST(ObjectTypeImages, FixedTableAndItemTypesByVersion)
{
    // The table gives -1 for a kind that has no image, which differs from image 0, the form
    // module's.
    EXPECT_EQ(GetObjectTypeImageIndex(ootD2FFO_FORM_MODULE), 0);
    EXPECT_EQ(GetObjectTypeImageIndex(ootD2FFO_BLOCK), 4);
    EXPECT_EQ(GetObjectTypeImageIndex(ootD2FFO_TEXT_SEG), 52);
    EXPECT_EQ(GetObjectTypeImageIndex(ootD2FFOEX_MNU_ROLE), -1);
    EXPECT_EQ(GetObjectTypeImageIndex(ootD2RRO_COMMENT), -1);
    EXPECT_EQ(GetObjectTypeImageIndex(ootD2RRO_DISTRIBUTION), 59);
    EXPECT_EQ(GetObjectTypeImageIndex(ootUNKNOWN), -1);
    // Adding or removing an object kind breaks the build here, a reminder that the image table and
    // the expectations above depend on the set of kinds.
    static_assert(OracleObjectTypeCount == 87);

    struct Case
    {
        int version;
        int itemType;
        int image;
    };
    // An item type number has a meaning only together with its version: 11 is image 63 in version
    // 7 but 74 in version 3. Item types outside a version's list, such as 15 in version 7, and
    // versions outside 0 to 8 give -1.
    const Case cases[] = {{7, 11, 63}, {8, 0, 77}, {3, 11, 74}, {0, 0, 63}, {5, 0, 77},
                          {6, 14, 75}, {7, 15, -1}, {7, -1, -1}, {-1, 3, -1}, {9, 3, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(GetItemTypeImageIndex(c.version, c.itemType), c.image) << c.version << " " << c.itemType;
}

// The root node keeps a pointer to the host, so host must be declared first: it is then built
// before the root and destroyed after it. Both members exist before SetUp loads the metadata.
class ChildListNames : public ::testing::Test
{
protected:
    void SetUp() override { loadMetadata11g(); }
    FakeModuleHost host;
    TOracleModuleFile root{&host, 1};
};

TEST_F(ChildListNames, NamesConstantsAndSortClasses)
{
    // Expected labels come from the loaded table, so the test checks how names are put together
    // and not the wording of the metadata file.
    const QString arguments = FormsObjectTypeTable[size_t(D2FFO_DAT_SRC_ARG)].labelnamePlural;
    const QString columns = FormsObjectTypeTable[size_t(D2FFO_DAT_SRC_COL)].labelnamePlural;
    // The second argument is the property under which the children hang. It separates two lists of
    // the same object kind, here the query and the update sources; 0 and d2fp_none leave the kind
    // to speak for itself.
    TOracleModuleNode *query = root.AddNode(ootD2FFO_DAT_SRC_ARG, D2FP_QRY_DAT_SRC_ARG);
    TOracleModuleNode *update = root.AddNode(ootD2FFO_DAT_SRC_COL, D2FP_UPD_DAT_SRC_COL);
    TOracleModuleNode *bare = root.AddNode(ootD2FFO_DAT_SRC_ARG, 0);
    TOracleModuleNode *blocks = root.AddNode(ootD2FFO_BLOCK, D2FP_BLOCK);
    TOracleModuleNode *roles = root.AddNode(ootD2FFOEX_MNU_ROLE, d2fp_none);

    EXPECT_EQ(query->DisplayName(), QLatin1String("Query ") + arguments);
    EXPECT_EQ(update->DisplayName(), QLatin1String("Update ") + columns);
    EXPECT_EQ(bare->DisplayName(), arguments);
    EXPECT_EQ(roles->DisplayName(), QLatin1String("Roles"));
    EXPECT_EQ(GetNodeTypeName(nullptr, ootUNKNOWN), QString());

    // For data source lists the property's constant wins over the kind's. Without a property the
    // kind's constant is used, and the block list shows it even though it has one.
    EXPECT_EQ(GetObjectTypeConstName(query, ootD2FFO_DAT_SRC_ARG), QLatin1String("D2FP_QRY_DAT_SRC_ARG"));
    EXPECT_EQ(GetObjectTypeConstName(bare, ootD2FFO_DAT_SRC_ARG), QLatin1String("D2FFO_DAT_SRC_ARG"));
    EXPECT_EQ(GetObjectTypeConstName(blocks, ootD2FFO_BLOCK), QLatin1String("D2FFO_BLOCK"));

    const int blockOrder = FormsObjectTypeTable[size_t(D2FFO_BLOCK)].sortorder;
    // A larger table order gives a smaller result: an order of 3 would give 399700. Kinds without
    // an entry, such as the menu roles, keep the full 400000.
    EXPECT_EQ(blocks->SortOrder(), 400000 - 100 * blockOrder);
    EXPECT_EQ(roles->SortOrder(), 400000);
    // A kind is looked up in the table of the module type that is passed, so a Forms block in a
    // report gets the default value.
    EXPECT_EQ(GetObjectTypeSortOrder(mtOracleReports, ootD2FFO_BLOCK), 400000);
    EXPECT_EQ(GetObjectTypeSortOrder(mtOracleReports, ootD2RRO_QUERY),
              400000 - 100 * ReportsObjectTypeTable[size_t(D2RRO_QUERY)].SortOrder);
    EXPECT_TRUE(GetObjectTypeSortByName(mtOracleForms, ootD2FFO_TRIGGER));
    EXPECT_FALSE(GetObjectTypeSortByName(mtOracleForms, ootD2FFO_BLOCK));
    // Sorting by name depends on the module type too: the same trigger kind that is sorted in a
    // form is not sorted in an SQL module.
    EXPECT_FALSE(GetObjectTypeSortByName(mtSQL, ootD2FFO_TRIGGER));
}

} // namespace treetest
