// The stand-in Forms API library as the program binds it: exports per version,
// the context, handles, properties and their states, module files and the
// failures that tests of the program inject.
#include "standin_test_support.h"

#include "store/convert.h"
#include "store/formats.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <set>
#include <thread>
#include <gtest/gtest.h>

using namespace standin_test;

namespace {

// The key names the home folder of a version, and the code is the number that the ranges in the
// entry-point file are compared with.
const struct {
    const char *key;
    int code;
} kVersions[] = {{"50", 0}, {"52", 1}, {"60", 2}, {"6i", 3}, {"9i", 4}, {"10g", 5}, {"10gR2", 6}, {"11g", 7}, {"12c", 8}};

// Reads the names a version should export from the entry-point file. A line is a name with an
// optional range: "name 5-" counts from code 5 on, "name -4" up to code 4, and a bare name for
// every version.
std::set<std::string> expectedExports(int code)
{
    std::set<std::string> names;
    QFile f(entryPointsFile());
    // gtest allows ASSERT in void functions only, so a file that cannot be opened is noted here
    // and the function goes on to return an empty set.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpression line(QStringLiteral("^([a-z0-9_A-Z]+)(?: +(\\d*)-(\\d*))?$"));
    for (const QByteArray &raw : f.readAll().split('\n')) {
        // Trimming keeps spaces and carriage returns at the ends from spoiling the match. Lines of
        // another shape, such as blank ones, are skipped.
        auto m = line.match(QString::fromLatin1(raw).trimmed());
        if (!m.hasMatch())
            continue;
        // The capture is empty both when the range is absent and when its lower end is left open,
        // so one test covers the two; the same holds for the upper end below.
        int from = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        int to = m.captured(3).isEmpty() ? 99 : m.captured(3).toInt();
        if (code >= from && code <= to)
            names.insert(m.captured(1).toStdString());
    }
    return names;
}

// Asks the nm tool for the dynamic symbols that the library itself defines, so the result is what
// a program could bind at run time.
std::set<std::string> exportsOf(const QString &library)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), library});
    EXPECT_TRUE(nm.waitForFinished());
    std::set<std::string> names;
    for (const QByteArray &l : nm.readAllStandardOutput().split('\n')) {
        // A defined symbol is printed as address, type and name. Type T is a global function in
        // the code section, so exported data and weak symbols do not count.
        const QList<QByteArray> parts = l.split(' ');
        if (parts.size() == 3 && parts[1] == "T")
            names.insert(parts[2].toStdString());
    }
    return names;
}

}  // namespace

TEST(StandinLibrary, EachLibraryExportsExactlyItsVersionsEntryPoints)
{
    for (const auto &v : kVersions) {
        SCOPED_TRACE(v.key);
        QDir bin(homeDir(QLatin1String(v.key)) + QStringLiteral("/bin"));
        const QStringList libs = bin.entryList({QStringLiteral("lib*.so")}, QDir::Files);
        // Must stop the test on failure, because libs.front() below needs an entry.
        ASSERT_EQ(libs.size(), 1);
        EXPECT_EQ(exportsOf(bin.filePath(libs.front())), expectedExports(v.code));
    }
    // The home whose library lacks both record-group row inserts.
    std::set<std::string> broken = expectedExports(8);
    // The broken home is compared as a whole set as well: apart from this name it has to export
    // exactly what version code 8 does.
    broken.erase("d2frcsir_InsertRow_Int");
    EXPECT_EQ(exportsOf(homeDir(QStringLiteral("12c-missing-entry")) + QStringLiteral("/bin/libfrmd2f.so")), broken);
    // Spot checks of the version gates the program relies on.
    EXPECT_FALSE(expectedExports(6).count("d2fobus_UnSubClass"));
    // The two lines around this pin the edge of the range: UnSubClass is absent at code 6 and
    // present at code 7.
    EXPECT_TRUE(expectedExports(7).count("d2fobus_UnSubClass"));
    EXPECT_TRUE(expectedExports(5).count("d2frcsir_InsertRow"));
    EXPECT_TRUE(expectedExports(6).count("d2frcsir_InsertRow_Int"));
    EXPECT_FALSE(expectedExports(2).count("d2flibld_Load"));
}

TEST(StandinLibrary, ContextNeedsTheMaskOfItsVersion)
{
    for (const char *version : {"9i", "10g"}) {
        SCOPED_TRACE(version);
        Library lib{QLatin1String(version)};
        auto create = lib.fn<d2fctxcr_Create_t>("d2fctxcr_Create");
        d2fctxa attributes{};
        // The mask is the wrong one on purpose. From code 5 on the V10 flag is left out, and below
        // it the flag is added, so 10g (5) and 9i (4) must both refuse it.
        attributes.mask_d2fctxa = lib.code() >= 5 ? D2FCTXAMMEM : D2FCTXAMMEM | D2FCTXAV10;
        // The context takes its memory functions from the caller. They are filled in here so that
        // the mask is what is left to object to.
        attributes.d2fmalc_d2fctxa = [](void *, size_t n) { return std::malloc(n); };
        attributes.d2fmfre_d2fctxa = [](void *, void *p) { std::free(p); };
        attributes.d2fmrlc_d2fctxa = [](void *, void *p, size_t n) { return std::realloc(p, n); };
        d2fctx *ctx = nullptr;
        EXPECT_EQ(create(&ctx, &attributes), lib.status("D2FS_BADCONTEXT"));
        int32_t version_ = 0;
        // ctx is passed on as the failed creation left it, and the next call must answer with the
        // same status instead of using it.
        EXPECT_EQ(lib.fn<d2fctxbv_BuilderVersion_t>("d2fctxbv_BuilderVersion")(ctx, &version_),
                  lib.status("D2FS_BADCONTEXT"));
    }
}

TEST(StandinLibrary, ReadsTheSampleFormThroughProperties)
{
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    // The form refers to the object library and the PL/SQL library, so they are copied beside it;
    // a load without them reports a missing module.
    for (const char *f : {"orders.fmb", "standard.olb", "orders_lib.pll"})
        copySample(dir, QStringLiteral("12c"), QLatin1String(f));
    const d2fob form = lib.load(dir.file(QStringLiteral("orders.fmb")));
    // The lookups below start from this handle, so there is no point in going on without it.
    ASSERT_NE(form, 0u);
    EXPECT_EQ(lib.text(form, "D2FP_NAME"), "ORDERS");
    // Asked for in lower case although the block is ORDERS: the lookup does not depend on case.
    const d2fob block = lib.find(form, "orders", "D2FFO_BLOCK");
    const d2fob item = lib.find(block, "STATUS", "D2FFO_ITEM");
    // Expected numbers are looked up by constant name through lib.value, so the test does not
    // repeat their values.
    EXPECT_EQ(lib.number(item, "D2FP_ITM_TYP"), lib.value("D2FC_ITTY_LIST"));
    EXPECT_EQ(lib.number(item, "D2FP_LST_ELEMENT_COUNT"), 3);
    // The owner is the object one level up, while the module property goes straight to the form,
    // past the block.
    EXPECT_EQ(lib.object(item, "D2FP_OWNER"), block);
    EXPECT_EQ(lib.object(item, "D2FP_MODULE"), form);
    // A reference resolves by the name property beside it.
    EXPECT_EQ(lib.object(item, "D2FP_CNV_OBJ"), lib.find(form, "MAIN_CANVAS", "D2FFO_CANVAS"));
    const d2fob notes = lib.find(block, "NOTES", "D2FFO_ITEM");
    const d2fob tabs = lib.find(form, "DETAIL_TABS", "D2FFO_CANVAS");
    // A tab page belongs to its canvas, so the expected handle is searched for below DETAIL_TABS
    // and not below the form.
    EXPECT_EQ(lib.object(notes, "D2FP_TBP_OBJ"), lib.find(tabs, "PAGE_NOTES", "D2FFO_TAB_PAGE"));
    // Images export to files.
    const QString picture = dir.file(QStringLiteral("logo.bmp"));
    const d2fob logo = lib.find(lib.find(form, "MAIN_CANVAS", "D2FFO_CANVAS"), "LOGO", "D2FFO_GRAPHIC");
    // Stops on failure, because the next check reads the file that this call writes.
    ASSERT_EQ(lib.fn<d2fgraex_exportImage_t>("d2fgraex_exportImage")(lib.ctx(), logo, str(picture).c_str()), 0);
    // A bitmap file starts with the letters BM, so the export is judged by its content and not by
    // its extension.
    EXPECT_TRUE(testsupport::readAll(picture).startsWith("BM"));
    EXPECT_EQ(lib.number(logo, "D2FP_IMG_FMT"), lib.value("D2FC_IMFM_BMP"));
    // An object-group child stands for the object of its name.
    const d2fob child = lib.object(lib.find(form, "OG_ORDER_OBJECTS", "D2FFO_OBJ_GROUP"), "D2FP_OG_CHILD");
    EXPECT_EQ(lib.object(child, "D2FP_OBJ_GRP_CHILD_REAL_OBJ"), lib.find(form, "LOV_CUSTOMERS", "D2FFO_LOV"));
    // List elements are parts of their item.
    d2fotyp type = 0;
    ASSERT_EQ(lib.fn<d2fobqt_QueryType_t>("d2fobqt_QueryType")(lib.ctx(), lib.object(item, "D2FP_LIST_ELEM"), &type), 0);
    EXPECT_EQ(type, 255);
    char *label = nullptr, *value = nullptr;
    // Positions count from 1, so 2 is the second of the three elements.
    ASSERT_EQ(lib.fn<d2fitmgle_GetListElem_t>("d2fitmgle_GetListElem")(lib.ctx(), item, 2, &label, &value), 0);
    EXPECT_STREQ(label, "Shipped");
    EXPECT_STREQ(value, "S");
    // The strings come from the library's allocator and belong to the caller, who has to free
    // both.
    std::free(label);
    std::free(value);
    // Defaults come from the metadata; a property the type lacks is refused.
    const d2fob id = lib.find(block, "ID", "D2FFO_ITEM");
    EXPECT_EQ(lib.number(id, "D2FP_MAX_LEN"), 30);
    int32_t n = 0;
    // Three different refusals follow. Reading a property the item type lacks is BADPROPERTY,
    // asking whether it has that property is a plain NO, and reading the text property NAME as a
    // number is WRONGTYPE.
    EXPECT_EQ(lib.fn<d2fobgn_GetNumProp_t>("d2fobgn_GetNumProp")(lib.ctx(), id, lib.property("D2FP_REC_GRP_TYP"), &n),
              lib.status("D2FS_BADPROPERTY"));
    EXPECT_EQ(lib.fn<d2fobhp_HasProp_t>("d2fobhp_HasProp")(lib.ctx(), id, lib.property("D2FP_REC_GRP_TYP")),
              lib.status("D2FS_NO"));
    EXPECT_EQ(lib.fn<d2fobgn_GetNumProp_t>("d2fobgn_GetNumProp")(lib.ctx(), id, lib.property("D2FP_NAME"), &n),
              lib.status("D2FS_WRONGTYPE"));
}

TEST(StandinLibrary, PropertyStatesFollowInheritance)
{
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    for (const char *f : {"orders.fmb", "standard.olb", "orders_lib.pll"})
        copySample(dir, QStringLiteral("12c"), QLatin1String(f));
    const d2fob form = lib.load(dir.file(QStringLiteral("orders.fmb")));
    const d2fob button = lib.find(lib.find(form, "ORDERS", "D2FFO_BLOCK"), "BTN_SAVE", "D2FFO_ITEM");
    // The entries used with this helper share one argument list, so one function type serves for
    // them. d2fobip_InheritProp changes the property instead of asking, and its success is 0, not
    // YES.
    auto ask = [&](const char *entry, const char *property) {
        return lib.fn<d2fobid_IspropDefault_t>(entry)(lib.ctx(), button, lib.property(property));
    };
    // Yes and no are status codes of the library, so the answers are compared with these and not
    // with 0 and 1.
    const int yes = lib.status("D2FS_YES"), no = lib.status("D2FS_NO");
    EXPECT_EQ(lib.fn<d2fobis_IsSubclassed_t>("d2fobis_IsSubclassed")(lib.ctx(), button), yes);
    // Inherited: default and inherited; changed: neither; never set: default only.
    EXPECT_EQ(ask("d2fobid_IspropDefault", "D2FP_WIDTH"), yes);
    EXPECT_EQ(ask("d2fobii_IspropInherited", "D2FP_WIDTH"), yes);
    // The label was set on the button itself, over what its source gives, so it is neither default
    // nor inherited.
    EXPECT_EQ(ask("d2fobid_IspropDefault", "D2FP_LABEL"), no);
    EXPECT_EQ(ask("d2fobii_IspropInherited", "D2FP_LABEL"), no);
    EXPECT_EQ(ask("d2fobid_IspropDefault", "D2FP_HINT_STRID"), yes);
    EXPECT_EQ(ask("d2fobii_IspropInherited", "D2FP_HINT_STRID"), no);
    // Changing an inherited value, then inheriting it again, as the program's probe does.
    EXPECT_EQ(lib.fn<d2fobsn_SetNumProp_t>("d2fobsn_SetNumProp")(lib.ctx(), button, lib.property("D2FP_WIDTH"), 99), 0);
    // The 99 set above is a value of the button's own and ends both states at once.
    EXPECT_EQ(ask("d2fobid_IspropDefault", "D2FP_WIDTH"), no);
    EXPECT_EQ(ask("d2fobii_IspropInherited", "D2FP_WIDTH"), no);
    // Inheriting drops the button's own 99, and the source's value counts again.
    EXPECT_EQ(ask("d2fobip_InheritProp", "D2FP_WIDTH"), 0);
    EXPECT_EQ(ask("d2fobii_IspropInherited", "D2FP_WIDTH"), yes);
    // A property its source does not give goes back to its default instead.
    EXPECT_EQ(ask("d2fobip_InheritProp", "D2FP_LABEL"), 0);
    // The source gives no label, so after the same call the property is default but not inherited,
    // unlike the width above.
    EXPECT_EQ(ask("d2fobii_IspropInherited", "D2FP_LABEL"), no);
    EXPECT_EQ(ask("d2fobid_IspropDefault", "D2FP_LABEL"), yes);
    // Within one module the property class is the source.
    const d2fob id = lib.find(lib.find(form, "ORDERS", "D2FFO_BLOCK"), "ID", "D2FFO_ITEM");
    // The entry bound here is the one for inheritance; it is called through the default query's
    // type because the arguments are the same.
    EXPECT_EQ(lib.fn<d2fobid_IspropDefault_t>("d2fobii_IspropInherited")(lib.ctx(), id, lib.property("D2FP_COM_TXT")), yes);
    EXPECT_EQ(lib.text(id, "D2FP_COM_TXT"), "Common look of text items");
    // A value is set and then given up again. The property class gives no prompt, so the text must
    // end empty and not as Nr.
    EXPECT_EQ(lib.fn<d2fobst_SetTextProp_t>("d2fobst_SetTextProp")(lib.ctx(), id, lib.property("D2FP_PRMPT"), "Nr"), 0);
    EXPECT_EQ(lib.fn<d2fobip_InheritProp_t>("d2fobip_InheritProp")(lib.ctx(), id, lib.property("D2FP_PRMPT")), 0);
    EXPECT_EQ(lib.text(id, "D2FP_PRMPT"), "");
    // A reference cannot be cleared by handle 0: its name property is cleared instead.
    EXPECT_EQ(lib.fn<d2fobso_SetObjProp_t>("d2fobso_SetObjProp")(lib.ctx(), button, lib.property("D2FP_CNV_OBJ"), 0),
              lib.status("D2FS_NULLPROP"));
}

// Follows one property through its life in a class: set there, inherited by an item, overridden,
// inherited again and at last removed. The item's text goes from gray to red, back to gray and
// then to empty.
TEST(StandinLibrary, APropertyClassAnswersForThePropertiesSetInItAndItsObjectsInheritThem)
{
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    for (const char *f : {"orders.fmb", "standard.olb", "orders_lib.pll"})
        copySample(dir, QStringLiteral("12c"), QLatin1String(f));
    const d2fob form = lib.load(dir.file(QStringLiteral("orders.fmb")));
    const d2fob pc = lib.find(form, "PC_TEXT_ITEM", "D2FFO_PROP_CLASS");
    const d2fob block = lib.find(form, "ORDERS", "D2FFO_BLOCK");
    const d2fob id = lib.find(block, "ID", "D2FFO_ITEM");
    // STATUS does not take its look from the class, so it serves as the comparison: what changes
    // in the class must not reach it.
    const d2fob status = lib.find(block, "STATUS", "D2FFO_ITEM");
    const int yes = lib.status("D2FS_YES"), no = lib.status("D2FS_NO");
    const int back = lib.property("D2FP_BACK_COLOR");
    const auto has = [&](d2fob o) { return lib.fn<d2fobhp_HasProp_t>("d2fobhp_HasProp")(lib.ctx(), o, back); };
    const auto inherited = [&](d2fob o) {
        return lib.fn<d2fobii_IspropInherited_t>("d2fobii_IspropInherited")(lib.ctx(), o, back);
    };
    const auto isDefault = [&](d2fob o) {
        return lib.fn<d2fobid_IspropDefault_t>("d2fobid_IspropDefault")(lib.ctx(), o, back);
    };
    // The class has the property once it is set in it; another class has not.
    EXPECT_EQ(has(pc), no);
    // Setting the property is what adds it to the class; before this call the class answered NO.
    ASSERT_EQ(lib.fn<d2fobst_SetTextProp_t>("d2fobst_SetTextProp")(lib.ctx(), pc, back, "gray"), 0);
    EXPECT_EQ(has(pc), yes);
    EXPECT_EQ(lib.text(pc, "D2FP_BACK_COLOR"), "gray");
    // Its items take the value over; an item outside the class keeps its default.
    EXPECT_EQ(inherited(id), yes);
    // An inherited value counts as default too, because the item has no value of its own.
    EXPECT_EQ(isDefault(id), yes);
    EXPECT_EQ(lib.text(id, "D2FP_BACK_COLOR"), "gray");
    EXPECT_EQ(inherited(status), no);
    EXPECT_EQ(lib.text(status, "D2FP_BACK_COLOR"), "");
    // A value of the item's own stays, marked as changed over the inherited one.
    ASSERT_EQ(lib.fn<d2fobst_SetTextProp_t>("d2fobst_SetTextProp")(lib.ctx(), id, back, "red"), 0);
    EXPECT_EQ(lib.text(id, "D2FP_BACK_COLOR"), "red");
    EXPECT_EQ(inherited(id), no);
    EXPECT_EQ(isDefault(id), no);
    // Takes back the item's own red, so the value of the class shows through again.
    ASSERT_EQ(lib.fn<d2fobip_InheritProp_t>("d2fobip_InheritProp")(lib.ctx(), id, back), 0);
    EXPECT_EQ(lib.text(id, "D2FP_BACK_COLOR"), "gray");
    // Removed from the class, the property leaves it and its items return to the default.
    ASSERT_EQ(lib.fn<d2fppcrp_RemoveProp_t>("d2fppcrp_RemoveProp")(lib.ctx(), pc, back), 0);
    // The class must stop having the property, not just lose its value. The item then has nothing
    // to inherit and counts as default but no longer as inherited.
    EXPECT_EQ(has(pc), no);
    EXPECT_EQ(inherited(id), no);
    EXPECT_EQ(isDefault(id), yes);
    EXPECT_EQ(lib.text(id, "D2FP_BACK_COLOR"), "");
}

// A handle kept after its object is gone must fail with BADHANDLE. If numbers were used again,
// such a handle could quietly reach an unrelated object.
TEST(StandinLibrary, HandlesAreNeverReusedAndStaleOnesFail)
{
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    const QString file = copySample(dir, QStringLiteral("12c"), QStringLiteral("customers.fmb"));
    copySample(dir, QStringLiteral("12c"), QStringLiteral("orders_lib.pll"));
    const d2fob first = lib.load(file);
    const d2fob block = lib.find(first, "CUSTOMERS", "D2FFO_BLOCK");
    const d2fob item = lib.find(block, "NAME", "D2FFO_ITEM");
    EXPECT_LT(item, 1u << 28);
    // Destroying the form takes its content along; the block and item handles fetched before are
    // stale from here on.
    ASSERT_EQ(lib.fn<d2fmodde_Destroy_t>("d2ffmdde_Destroy")(lib.ctx(), first), 0);
    const int bad = lib.status("D2FS_BADHANDLE");
    char *name = nullptr;
    EXPECT_EQ(lib.fn<d2fobgt_GetTextProp_t>("d2fobgt_GetTextProp")(lib.ctx(), item, lib.property("D2FP_NAME"), &name), bad);
    EXPECT_EQ(lib.fn<d2fobde_Destroy_t>("d2fobde_Destroy")(lib.ctx(), block), bad);
    // 0x0FFFFFFF is the highest number below the limit 1u << 28 and was not handed out here, so an
    // unknown handle gets the same answer as a stale one.
    EXPECT_EQ(lib.fn<d2fobgt_GetTextProp_t>("d2fobgt_GetTextProp")(lib.ctx(), 0x0FFFFFFF, lib.property("D2FP_NAME"), &name), bad);
    const d2fob second = lib.load(file);
    // The same file is loaded again, and its handles must be higher than the last one seen, which
    // shows that numbering goes on after a destroy.
    EXPECT_GT(second, item);
    EXPECT_GT(lib.find(lib.find(second, "CUSTOMERS", "D2FFO_BLOCK"), "NAME", "D2FFO_ITEM"), item);
    // Destroying one object leaves its siblings alone.
    const d2fob block2 = lib.find(second, "CUSTOMERS", "D2FFO_BLOCK");
    const d2fob city = lib.find(block2, "CITY", "D2FFO_ITEM");
    // NAME stands between ID and CITY. With it gone, the next object after ID has to be CITY, so
    // the chain is closed over the gap.
    ASSERT_EQ(lib.fn<d2fobde_Destroy_t>("d2fobde_Destroy")(lib.ctx(), lib.find(block2, "NAME", "D2FFO_ITEM")), 0);
    EXPECT_EQ(lib.text(city, "D2FP_NAME"), "CITY");
    EXPECT_EQ(lib.object(lib.find(block2, "ID", "D2FFO_ITEM"), "D2FP_NEXT"), city);
}

// Synthetic sample forms carry the version they are generated as saved by: made
// for a home's own version, the library reads that version back from each of them,
// so a program on that home finds them saved in its own version.
TEST(StandinLibrary, SyntheticSamplesReadBackTheVersionTheyWereSavedBy)
{
    const QString generator = QStringLiteral(QUELVAR_BINARY_DIR "/standin/bin/standin_samples");
    for (const char *key : {"11g", "12c"}) {
        SCOPED_TRACE(key);
        Library lib{QLatin1String(key)};
        // The version is asked of the library and handed to the generator, so no version number is
        // written into the test.
        int32_t builder = 0;
        ASSERT_EQ(lib.fn<d2fctxbv_BuilderVersion_t>("d2fctxbv_BuilderVersion")(lib.ctx(), &builder), 0);
        ASSERT_GT(builder, 0);
        testsupport::TempDir dir;
        // Runs the generator as its own process. It must succeed before the folder is read, and it
        // is asked for two synthetic files, the number checked below.
        ASSERT_EQ(run(generator, {QStringLiteral("--out"), dir.file(QStringLiteral("pool")), QStringLiteral("--saved-by"),
                                  QString::number(builder), QStringLiteral("--synthetic"), QStringLiteral("2"),
                                  QStringLiteral("30")}),
                  0);
        const QStringList files = QDir(dir.file(QStringLiteral("pool"))).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 2);
        for (const QString &f : files) {
            SCOPED_TRACE(str(f));
            const QString file = dir.file(QStringLiteral("pool/") + f);
            int32_t version = 0;
            // Reads the version from the file on disk, before the form is loaded at all.
            ASSERT_EQ(lib.fn<d2fmodfv_FileVersion_t>("d2ffmdfv_FileVersion")(lib.ctx(), str(file).c_str(), &version), 0);
            EXPECT_EQ(version, builder);
            EXPECT_NE(lib.load(file), 0u);
        }
    }
}

TEST(StandinLibrary, LoadReportsVersionsAndMissingReferences)
{
    testsupport::TempDir dir;
    // A module of a newer version fails in an older library, which then reads the file's version.
    {
        // The 6i library is bound for this block alone; the cases further down use a library of
        // version 10g.
        Library lib(QStringLiteral("6i"));
        const QString newer = copySample(dir, QStringLiteral("12c"), QStringLiteral("customers.fmb"));
        int status = 0;
        EXPECT_EQ(lib.load(newer, &status), 0u);
        EXPECT_EQ(status, lib.status("D2FS_FAIL"));
        int32_t version = 0;
        // Before 9i the call takes an extra argument ahead of the result, hence the separate
        // function type and the 0.
        EXPECT_EQ(lib.fn<d2fmodfv_FileVersion_pre9_t>("d2ffmdfv_FileVersion")(lib.ctx(), str(newer).c_str(), 0, &version), 0);
        EXPECT_EQ(version, 122010400);
    }
    struct Case {
        const char *what;
        std::vector<const char *> files;
        const char *module;
        const char *status;
    };
    const Case cases[] = {
        {"all references present", {"orders.fmb", "standard.olb", "orders_lib.pll"}, "orders.fmb", "D2FS_SUCCESS"},
        {"attached library missing", {"customers.fmb"}, "customers.fmb", "D2FS_MISSINGLIBMOD"},
        {"subclass source missing", {"orders.fmb", "orders_lib.pll"}, "orders.fmb", "D2FS_MISSINGSUBCLMOD"},
    };
    Library lib(QStringLiteral("10g"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that a library copied for an earlier one cannot satisfy a
        // reference that should be missing.
        testsupport::TempDir d;
        for (const char *f : c.files)
            copySample(d, QStringLiteral("10g"), QLatin1String(f));
        // Starts at -1, so a load that left the status alone would not pass for a success.
        int status = -1;
        const d2fob module = lib.load(d.file(QLatin1String(c.module)), &status);
        EXPECT_EQ(status, lib.status(c.status));
        EXPECT_NE(module, 0u);  // kept, so that the caller may decide
    }
    int status = -1;
    // Content that is no module gives handle 0 and BADFILE, in contrast to the missing references
    // above, where the module is still returned.
    EXPECT_EQ(lib.load(dir.write(QStringLiteral("junk.fmb"), QByteArray("not a module")), &status), 0u);
    EXPECT_EQ(status, lib.status("D2FS_BADFILE"));
}

TEST(StandinLibrary, InjectedFailuresAnswerTheirStatus)
{
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    const QString file = copySample(dir, QStringLiteral("12c"), QStringLiteral("customers.fmb"));
    copySample(dir, QStringLiteral("12c"), QStringLiteral("orders_lib.pll"));
    const d2fob form = lib.load(file);
    int32_t n = 0;
    auto getNum = lib.fn<d2fobgn_GetNumProp_t>("d2fobgn_GetNumProp");
    {
        // The setting is a list separated by commas. An entry is a function name, with an optional
        // status after a colon, and the function tested here stands second to show that later
        // entries count.
        ScopedEnv fail("STANDIN_FAIL", "d2fobgt_GetTextProp,d2fobgn_GetNumProp:D2FS_READONLY");
        EXPECT_EQ(getNum(lib.ctx(), form, lib.property("D2FP_OBJ_COUNT"), &n), lib.status("D2FS_READONLY"));
    }
    {
        // The status may also be a plain number, which comes back as it stands.
        ScopedEnv fail("STANDIN_FAIL", "d2fobgn_GetNumProp:123");
        EXPECT_EQ(getNum(lib.ctx(), form, lib.property("D2FP_OBJ_COUNT"), &n), 123);
    }
    // With the variable gone the same call on the same form works again, so an injected failure
    // leaves nothing behind.
    EXPECT_EQ(getNum(lib.ctx(), form, lib.property("D2FP_OBJ_COUNT"), &n), 0);
}

TEST(StandinLibrary, InjectedFailuresFollowEveryChangeOfTheEnvironment)
{
    // The library reads the setting once and again only when the environment moved:
    // a value replaced in place and entries shifted by an earlier removal must count.
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    const QString file = copySample(dir, QStringLiteral("12c"), QStringLiteral("customers.fmb"));
    copySample(dir, QStringLiteral("12c"), QStringLiteral("orders_lib.pll"));
    const d2fob form = lib.load(file);
    int32_t n = 0;
    auto getNum = lib.fn<d2fobgn_GetNumProp_t>("d2fobgn_GetNumProp");
    // Repeats one identical call, so a changed answer can only come from the changed environment.
    const auto status = [&] { return getNum(lib.ctx(), form, lib.property("D2FP_OBJ_COUNT"), &n); };
    {
        // Set before STANDIN_FAIL, so that removing it later can move the entries that follow it
        // in the environment.
        ScopedEnv before("STANDIN_TEST_EARLIER_VARIABLE", "1");
        ScopedEnv fail("STANDIN_FAIL", "d2fobgn_GetNumProp:123");
        EXPECT_EQ(status(), 123);
        // The new value is as long as the old one, so it may be written over it in the same place;
        // a check by address alone would miss that.
        qputenv("STANDIN_FAIL", "d2fobgn_GetNumProp:124");
        EXPECT_EQ(status(), 124);
        qunsetenv("STANDIN_TEST_EARLIER_VARIABLE");
        // Removing the other variable must not lose the failure: 124 still applies, and the next
        // change to 125 has to be seen as well.
        EXPECT_EQ(status(), 124);
        qputenv("STANDIN_FAIL", "d2fobgn_GetNumProp:125");
        EXPECT_EQ(status(), 125);
        // The setting now names another function, so this one answers normally although the
        // variable is still there.
        qputenv("STANDIN_FAIL", "d2fobgt_GetTextProp");
        EXPECT_EQ(status(), 0);
    }
    EXPECT_EQ(status(), 0);
}

TEST(StandinLibrary, InjectedSaveFailureLeavesTheTargetUnchanged)
{
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    const QString file = copySample(dir, QStringLiteral("12c"), QStringLiteral("customers.fmb"));
    copySample(dir, QStringLiteral("12c"), QStringLiteral("orders_lib.pll"));
    const QByteArray before = testsupport::readAll(file);
    const d2fob form = lib.load(file);
    // Changes the form in memory, so that a save which did go through would alter the file.
    ASSERT_EQ(lib.fn<d2fobst_SetTextProp_t>("d2fobst_SetTextProp")(lib.ctx(), form, lib.property("D2FP_TITLE"), "Changed"), 0);
    auto save = lib.fn<d2fmodsv_Save_t>("d2ffmdsv_Save");
    // Taken after loading and before saving, so that a temporary file left by the failed save
    // would show up as a difference.
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
    {
        ScopedEnv fail("STANDIN_FAIL", "d2ffmdsv_Save");
        // The entry gives no status, and the call then answers with the general D2FS_FAIL.
        EXPECT_EQ(save(lib.ctx(), form, str(file).c_str()), lib.status("D2FS_FAIL"));
    }
    EXPECT_EQ(testsupport::readAll(file), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore);
    // The same save without the injected failure works, so the form in memory was not harmed by
    // the failed one.
    ASSERT_EQ(save(lib.ctx(), form, str(file).c_str()), 0);
    // Loaded from disk as a second module: the title must come from the file, not from the form
    // still open.
    const d2fob again = lib.load(file);
    EXPECT_EQ(lib.text(again, "D2FP_TITLE"), "Changed");
}

TEST(StandinLibrary, ConnectsThroughTheHomesAliases)
{
    Library lib(QStringLiteral("11g"));
    auto connect = lib.fn<d2fctxcn_Connect_t>("d2fctxcn_Connect");
    const int failed = lib.status("D2FS_CONNECTFAILED");
    // Three refusals with one status: a wrong password, an unknown alias and no alias at all. The
    // accepted line after them has the alias in upper case, so its case does not matter.
    EXPECT_EQ(connect(lib.ctx(), "scott/wrong@orcl", nullptr), failed);
    EXPECT_EQ(connect(lib.ctx(), "scott/tiger@nosuchalias", nullptr), failed);
    EXPECT_EQ(connect(lib.ctx(), "scott/tiger", nullptr), failed);
    EXPECT_EQ(connect(lib.ctx(), "scott/tiger@ORCL", nullptr), 0);
    EXPECT_EQ(lib.fn<d2fctxdc_Disconnect_t>("d2fctxdc_Disconnect")(lib.ctx()), 0);
}

TEST(StandinLibrary, ConvertsModulesAndPlainLibraryTexts)
{
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    const QString file = copySample(dir, QStringLiteral("12c"), QStringLiteral("orders_menu.mmb"));
    auto convert = lib.fn<d2fctxcf_ConvertFile_t>("d2fctxcf_ConvertFile");
    const int menu = lib.objectType("D2FFO_MENU_MODULE");
    // The last argument is the direction: 1 writes the text file beside the binary and 2 goes back
    // from text to binary.
    ASSERT_EQ(convert(lib.ctx(), str(file).c_str(), menu, 1), 0);  // BINTOTEXT
    const QByteArray original = testsupport::readAll(file);
    // Removed so that the comparison below can only see a file written by the second conversion.
    QFile::remove(file);
    ASSERT_EQ(convert(lib.ctx(), str(dir.file(QStringLiteral("orders_menu.mmt"))).c_str(), menu, 2), 0);
    EXPECT_EQ(testsupport::readAll(file), original);

    // The plain text a program writes when it saves a PL/SQL library.
    const QString pld = dir.write(QStringLiteral("util.pld"),
                                  ".attach LIBRARY /libs/base.pll END NOCONFIRM\r\n\r\n"
                                  "PROCEDURE p1 IS\r\nBEGIN\r\n  NULL;\r\n\r\nEND;\r\n\r\n"
                                  "PACKAGE pk IS\r\n  c CONSTANT NUMBER := 1;\r\nEND;\r\n\r\n"
                                  "PACKAGE BODY pk IS\r\n  PROCEDURE x IS BEGIN NULL; END;\r\nEND pk;\r\n"
                                  "-- the last words\r\n");
    // Kept as read from disk, line ends included, for the comparison after the way back.
    const QByteArray plainText = testsupport::readAll(pld);
    ASSERT_EQ(convert(lib.ctx(), str(pld).c_str(), lib.objectType("D2FFO_LIBRARY_MODULE"), 2), 0);
    standin::Module m;
    standin::ModuleForm form;
    std::string error;
    // Read through the store's own loader and not through the library, so that the stored fields
    // can be looked at directly.
    ASSERT_TRUE(standin::load_module_file(str(dir.file(QStringLiteral("util.pll"))), m, form, error)) << error;
    // The text holds no module name, so it comes from the file name, in upper case.
    EXPECT_EQ(m.root->name(), "UTIL");
    ASSERT_EQ(m.root->chain("D2FP_ATT_LIB")->objects.size(), 1u);
    EXPECT_EQ(m.root->chain("D2FP_ATT_LIB")->objects[0]->find("D2FP_LIB_LOC")->value.text, "/libs/base.pll");
    const auto &units = m.root->chain("D2FP_LIB_PROG_UNIT")->objects;
    // The procedure, the package and its body are three units, although the last two share the
    // name PK.
    ASSERT_EQ(units.size(), 3u);
    // Line ends are stored as a bare newline. The blank line inside the procedure stays, while the
    // one that separates it from the next unit does not belong to its text.
    EXPECT_EQ(units[0]->find("D2FP_PGU_TXT")->value.text, "PROCEDURE p1 IS\nBEGIN\n  NULL;\n\nEND;");
    EXPECT_EQ(units[2]->name(), "PK");
    EXPECT_EQ(units[2]->find("D2FP_PGU_TYP")->value.text, "D2FC_PGTY_PACKAGEBODY");
    // What follows a unit's last END is the unit's, and the text converts back unchanged.
    EXPECT_EQ(units[2]->find("D2FP_PGU_TXT")->value.text,
              "PACKAGE BODY pk IS\n  PROCEDURE x IS BEGIN NULL; END;\nEND pk;\n-- the last words");
    // With the text file gone, the conversion back has to write it anew, and it must equal the
    // first text byte for byte, carriage returns included.
    QFile::remove(pld);
    ASSERT_EQ(convert(lib.ctx(), str(dir.file(QStringLiteral("util.pll"))).c_str(),
                      lib.objectType("D2FFO_LIBRARY_MODULE"), 1), 0);
    EXPECT_EQ(testsupport::readAll(pld), plainText);
}

TEST(StandinLibrary, CompilationWritesTheExecutableOrTheErrorLog)
{
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    const QString file = copySample(dir, QStringLiteral("12c"), QStringLiteral("customers.fmb"));
    copySample(dir, QStringLiteral("12c"), QStringLiteral("orders_lib.pll"));
    const d2fob form = lib.load(file);
    auto compile = lib.fn<d2fmodcf_CompileFile_t>("d2ffmdcf_CompileFile");
    // The untouched form compiles first, which shows that the failure further down comes from the
    // changed trigger.
    ASSERT_EQ(compile(lib.ctx(), form), 0);
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("customers.fmx"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("customers.err"))));

    const d2fob trigger = lib.find(lib.find(lib.find(form, "CUSTOMERS", "D2FFO_BLOCK"), "NAME", "D2FFO_ITEM"),
                                   "WHEN-VALIDATE-ITEM", "D2FFO_TRIGGER");
    // The new trigger text opens an IF without closing it, which is the error that the compiler
    // has to find.
    ASSERT_EQ(lib.fn<d2fobst_SetTextProp_t>("d2fobst_SetTextProp")(lib.ctx(), trigger, lib.property("D2FP_TRG_TXT"),
                                                                   "BEGIN\n  IF x THEN\n    NULL;\nEND;"),
              0);
    // Compiling the trigger alone gives FAIL, while the whole form gives GENFAILED. It is the
    // form's compilation that has to leave the log read below.
    EXPECT_EQ(lib.fn<d2fxxxco_CompileObj_t>("d2ftrgco_CompileObj")(lib.ctx(), trigger), lib.status("D2FS_FAIL"));
    EXPECT_EQ(compile(lib.ctx(), form), lib.status("D2FS_GENFAILED"));
    const QByteArray log = testsupport::readAll(dir.file(QStringLiteral("customers.err")));
    // The log has to name the faulty object and a line, so that a person can find the error.
    EXPECT_TRUE(log.contains("WHEN-VALIDATE-ITEM")) << log.constData();
    EXPECT_TRUE(log.contains("line 1")) << log.constData();
}

TEST(StandinLibrary, LibrariesThatNeedTheDatabaseLoadOnlyWhenConnected)
{
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    const QString file = copySample(dir, QStringLiteral("12c"), QStringLiteral("db_lib.pll"));
    auto load = lib.fn<d2fmodld_Load_t>("d2flibld_Load");
    d2fob library = 0;
    // A refused load must leave the caller's handle at 0, not at a half-loaded library.
    EXPECT_EQ(load(lib.ctx(), &library, str(file).c_str()), lib.status("D2FS_NOTCONNECTED"));
    EXPECT_EQ(library, 0u);
    // Connects the same context, after which the identical load call succeeds.
    ASSERT_EQ(lib.fn<d2fctxcn_Connect_t>("d2fctxcn_Connect")(lib.ctx(), "orders/orders@orcl", nullptr), 0);
    ASSERT_EQ(load(lib.ctx(), &library, str(file).c_str()), 0);
    // Reading a list property gives the first object of the list, here the first program unit.
    const d2fob unit = lib.object(library, "D2FP_LIB_PROG_UNIT");
    EXPECT_EQ(lib.text(unit, "D2FP_NAME"), "EMP_COUNT");
    EXPECT_EQ(lib.number(unit, "D2FP_PGU_TYP"), lib.value("D2FC_PGTY_FUNCTION"));
}

TEST(StandinLibrary, BuildsAndChangesObjectsOfEveryKind)
{
    Library lib(QStringLiteral("12c"));
    d2fctx *ctx = lib.ctx();
    d2fob form = 0, block = 0, item = 0, copy = 0, rg = 0, column = 0;
    ASSERT_EQ(lib.fn<d2ffmdcr_Create_t>("d2ffmdcr_Create")(ctx, &form, "new_form"), 0);
    auto create = lib.fn<d2fobcr_Create_t>("d2fobcr_Create");
    ASSERT_EQ(create(ctx, form, &block, "emp", lib.objectType("D2FFO_BLOCK")), 0);
    // The block was created as emp; names are kept in upper case, so EMP is a duplicate.
    EXPECT_EQ(create(ctx, form, &copy, "EMP", lib.objectType("D2FFO_BLOCK")), lib.status("D2FS_DUPLICATENAME"));
    // A radio button cannot stand directly below a form, so the kind of owner is checked as well
    // as the name.
    EXPECT_EQ(create(ctx, form, &copy, "X", lib.objectType("D2FFO_RADIO_BUTTON")), lib.status("D2FS_BADARGUMENT"));
    ASSERT_EQ(create(ctx, block, &item, "ename", lib.objectType("D2FFO_ITEM")), 0);
    EXPECT_EQ(lib.text(item, "D2FP_NAME"), "ENAME");
    // Copies ENAME within its block under a new name; the copy starts out behind the original.
    ASSERT_EQ(lib.fn<d2fobdu_Duplicate_t>("d2fobdu_Duplicate")(ctx, block, item, &copy, "SAL"), 0);
    // Moving SAL in front of ENAME reverses the list.
    ASSERT_EQ(lib.fn<d2fobmv_Move_t>("d2fobmv_Move")(ctx, copy, item), 0);
    // The first item of the block and the links in both directions are checked, since a move has
    // to keep the three consistent.
    EXPECT_EQ(lib.object(block, "D2FP_ITEM"), copy);
    EXPECT_EQ(lib.object(copy, "D2FP_NEXT"), item);
    EXPECT_EQ(lib.object(item, "D2FP_PREVIOUS"), copy);

    // List elements and record-group rows count from 1.
    auto insert = lib.fn<d2fitmile_InsertListElem_t>("d2fitmile_InsertListElem");
    EXPECT_EQ(insert(ctx, item, 1, "Second", "2"), 0);
    // Inserting at 1 again pushes the earlier element to 2. Position 4 would leave a gap in a list
    // of two, so the next call is refused and the count stays 2.
    EXPECT_EQ(insert(ctx, item, 1, "First", "1"), 0);
    EXPECT_EQ(insert(ctx, item, 4, "Gap", "4"), lib.status("D2FS_BADARGUMENT"));
    EXPECT_EQ(lib.number(item, "D2FP_LST_ELEMENT_COUNT"), 2);
    EXPECT_EQ(lib.fn<d2fitmdle_DeleteListElem_t>("d2fitmdle_DeleteListElem")(ctx, item, 1), 0);
    char *label = nullptr, *value = nullptr;
    // After the first element is deleted, the second moves up to position 1.
    ASSERT_EQ(lib.fn<d2fitmgle_GetListElem_t>("d2fitmgle_GetListElem")(ctx, item, 1, &label, &value), 0);
    EXPECT_STREQ(label, "Second");
    std::free(label);
    std::free(value);
    ASSERT_EQ(create(ctx, form, &rg, "RG", lib.objectType("D2FFO_REC_GROUP")), 0);
    ASSERT_EQ(create(ctx, rg, &column, "CODE", lib.objectType("D2FFO_RG_COLSPEC")), 0);
    // In 12c the row insert is exported under the name ending in _Int, so that name is bound with
    // the ordinary insert type.
    ASSERT_EQ(lib.fn<d2frcsir_InsertRow_t>("d2frcsir_InsertRow_Int")(ctx, column, 1, "A", nullptr), 0);
    char *row = nullptr;
    ASSERT_EQ(lib.fn<d2frcsgr_GetRow_t>("d2frcsgr_GetRow")(ctx, column, 1, &row), 0);
    EXPECT_STREQ(row, "A");
    std::free(row);
    // The query is incomplete on purpose; this entry stores the text without checking it.
    EXPECT_EQ(lib.fn<d2frcgs_qry_noparse_t>("d2frcgs_qry_noparse")(ctx, rg, "SELECT 1 FROM"), 0);
    EXPECT_EQ(lib.text(rg, "D2FP_REC_GRP_QRY"), "SELECT 1 FROM");

    // Fonts: an object without font properties gives none.
    d2fob font = 0, coord = 0;
    ASSERT_EQ(lib.fn<d2fnocr_Create_t>("d2ffntcr_Create")(ctx, &font), 0);
    auto extract = lib.fn<d2ffntex_Extract_t>("d2ffntex_Extract");
    // The font is filled from an item, which has font properties; the block on the next line has
    // none and is refused.
    EXPECT_EQ(extract(ctx, font, item, lib.value("D2FC_VATY_COMMON")), 0);
    EXPECT_EQ(extract(ctx, font, block, lib.value("D2FC_VATY_COMMON")), lib.status("D2FS_BADPROPERTY"));
    ASSERT_EQ(lib.fn<d2fnocr_Create_t>("d2fcrdcr_Create")(ctx, &coord), 0);
    ASSERT_EQ(lib.fn<d2fcrdex_Extract_t>("d2fcrdex_Extract")(ctx, coord, form), 0);
    int32_t width = 0, height = 0;
    // The size needs both a font and the coordinate system taken from the form. Four letters side
    // by side must come out wider than high.
    ASSERT_EQ(lib.fn<d2fobss_StringSize_t>("d2fobss_StringSize")(ctx, "ABCD", font, coord, &width, &height), 0);
    EXPECT_GT(width, height);
    EXPECT_EQ(lib.fn<d2fobde_Destroy_t>("d2fobde_Destroy")(ctx, font), 0);

    // The new form saves and loads like any other.
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("new_form.fmb"));
    ASSERT_EQ(lib.fn<d2fmodsv_Save_t>("d2ffmdsv_Save")(ctx, form, str(file).c_str()), 0);
    const d2fob loaded = lib.load(file);
    // SAL is the first item after the reload, so the order made by the move was saved with the
    // form.
    EXPECT_EQ(lib.text(lib.object(lib.object(loaded, "D2FP_BLOCK"), "D2FP_ITEM"), "D2FP_NAME"), "SAL");
}

TEST(StandinLibrary, ObjectLibrariesMenusAndOlderArgumentLists)
{
    Library lib(QStringLiteral("6i"));
    d2fctx *ctx = lib.ctx();
    testsupport::TempDir dir;
    d2fob olb = 0, menu = 0, entry = 0;
    // The 6i loader takes a fourth argument, so it is bound with the type for versions before 9i.
    ASSERT_EQ(lib.fn<d2fmodld_Load_pre9_t>("d2folbld_Load")(ctx, &olb, str(copySample(dir, QStringLiteral("6i"), QStringLiteral("standard.olb"))).c_str(), 0), 0);
    EXPECT_EQ(lib.number(olb, "D2FP_OBJ_COUNT"), 3);
    // Positions count from 1 and the library holds 3 objects, so 2 is valid, while the request for
    // 4 further down finds nothing.
    ASSERT_EQ(lib.fn<d2folbf2_Findobjbypos_t>("d2folbf2_Findobjbypos")(ctx, olb, 2, &entry), 0);
    EXPECT_EQ(lib.text(entry, "D2FP_NAME"), "STD_EXIT");
    char *tab = nullptr;
    ASSERT_EQ(lib.fn<d2folbot_ObjTabname_t>("d2folbot_ObjTabname")(ctx, olb, entry, &tab), 0);
    EXPECT_STREQ(tab, "BUTTONS");
    std::free(tab);
    d2fob first = 0;
    ASSERT_EQ(lib.fn<d2folbf2_Findobjbypos_t>("d2folbf2_Findobjbypos")(ctx, olb, 1, &first), 0);
    auto smart = lib.fn<d2folbis_IsSmartclassed_t>("d2folbis_IsSmartclassed");
    // The first object is a SmartClass and the second is not, so both answers of the call are
    // seen.
    EXPECT_EQ(smart(ctx, olb, first), lib.status("D2FS_YES"));
    EXPECT_EQ(smart(ctx, olb, entry), lib.status("D2FS_NO"));
    EXPECT_EQ(lib.fn<d2folbf2_Findobjbypos_t>("d2folbf2_Findobjbypos")(ctx, olb, 4, &entry), lib.status("D2FS_OBJNOTFOUND"));

    ASSERT_EQ(lib.fn<d2fmodld_Load_pre9_t>("d2fmmdld_Load")(ctx, &menu, str(copySample(dir, QStringLiteral("6i"), QStringLiteral("orders_menu.mmb"))).c_str(), 0), 0);
    EXPECT_EQ(lib.number(menu, "D2FP_ROLE_COUNT"), 2);
    char *role = nullptr;
    ASSERT_EQ(lib.fn<d2fxxxgr_GetRole_t>("d2fmmdgr_GetRole")(ctx, menu, 2, &role), 0);
    EXPECT_STREQ(role, "MANAGER");
    std::free(role);
    // The menu has two roles and counts them from 1, so removing the third is refused.
    EXPECT_EQ(lib.fn<d2fxxxrr_RemoveRole_t>("d2fmmdrr_RemoveRole")(ctx, menu, 3), lib.status("D2FS_BADARGUMENT"));
    // Saves of menus take three arguments in every version, forms a database flag before 9i.
    const QString saved = dir.file(QStringLiteral("saved.mmb"));
    ASSERT_EQ(lib.fn<d2fmodsv_Save_t>("d2fmmdsv_Save")(ctx, menu, str(saved).c_str()), 0);
    int32_t version = 0;
    // The version is read from the file just saved, with the argument list that 6i uses.
    ASSERT_EQ(lib.fn<d2fmodfv_FileVersion_pre9_t>("d2fmmdfv_FileVersion")(ctx, str(saved).c_str(), 0, &version), 0);
    EXPECT_EQ(version, 60082700);
}

// The library takes its own lock, so threads that share it do not race.
TEST(StandinLibrary, ServesSeveralThreadsAtOnce)
{
    Library lib(QStringLiteral("12c"));
    testsupport::TempDir dir;
    const QString file = copySample(dir, QStringLiteral("12c"), QStringLiteral("customers.fmb"));
    copySample(dir, QStringLiteral("12c"), QStringLiteral("orders_lib.pll"));
    // The entries and property numbers are looked up before the threads start, so the threads
    // share nothing but finished values and the one context.
    auto load = lib.fn<d2fmodld_Load_t>("d2ffmdld_Load");
    auto getObj = lib.fn<d2fobgo_GetObjProp_t>("d2fobgo_GetObjProp");
    auto setText = lib.fn<d2fobst_SetTextProp_t>("d2fobst_SetTextProp");
    auto destroy = lib.fn<d2fmodde_Destroy_t>("d2ffmdde_Destroy");
    const int blockList = lib.property("D2FP_BLOCK"), itemList = lib.property("D2FP_ITEM"),
              next = lib.property("D2FP_NEXT"), title = lib.property("D2FP_TITLE");
    // Counted in an atomic and checked once at the end, because several threads may fail at the
    // same time.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                // Every round loads its own copy of the form, 4 times 20 in all, so the threads
                // compete for the library's tables and not for one object.
                d2fob form = 0, block = 0, item = 0;
                if (load(lib.ctx(), &form, str(file).c_str()) != 0 || getObj(lib.ctx(), form, blockList, &block) != 0
                    || getObj(lib.ctx(), block, itemList, &item) != 0)
                    ++failures;
                // Walks along the items by overwriting the handle with the next one, and stops at
                // handle 0 or at a status other than 0.
                while (item && getObj(lib.ctx(), item, next, &item) == 0) {
                }
                if (setText(lib.ctx(), form, title, "T") != 0 || destroy(lib.ctx(), form) != 0)
                    ++failures;
            }
        });
    // The threads use the locals above by reference, so they must be joined before the count is
    // read and before the function returns.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}
