// The sample modules of every version: complete, and lossless in every file form.
#include "standin_test_support.h"

#include "store/convert.h"
#include "store/formats.h"
#include "store/report_file.h"
#include "store/services.h"

#include "metadata/generated/standin_metadata.h"

#include "test_support.h"

#include <QDir>
#include <set>
#include <gtest/gtest.h>

using namespace standin_test;

// Each module is read from binary, encoded as text and as XML, read back and written as binary
// again. The result must equal the original file byte for byte, so whatever the binary form stores
// has to survive both other forms.
TEST(StandinSamples, EveryModuleRoundTripsThroughTextAndXml)
{
    const QStringList versions = QDir(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // With no versions found, the loops would do nothing and the final count would compare 0 with
    // 0, so an empty samples folder has to be caught here.
    ASSERT_GE(versions.size(), 4);
    int modules = 0;
    for (const QString &version : versions) {
        QDir dir(samplesDir(version));
        for (const QString &name : dir.entryList({QStringLiteral("*.fmb"), QStringLiteral("*.mmb"),
                                                  QStringLiteral("*.olb"), QStringLiteral("*.pll")},
                                                 QDir::Files)) {
            SCOPED_TRACE(str(version + QLatin1Char('/') + name));
            const QByteArray bytes = testsupport::readAll(dir.filePath(name));
            standin::Module m;
            // The length is passed explicitly because binary data may hold zero bytes, at which a
            // plain C string would end.
            standin::ReadResult r = standin::read_binary(std::string_view(bytes.constData(), bytes.size()), m);
            ASSERT_TRUE(r.ok) << r.message;
            // A fresh module is filled for each form, so nothing left from the text pass can hide
            // a loss in the XML pass.
            for (auto form : {standin::ModuleForm::Text, standin::ModuleForm::Xml}) {
                standin::Module back;
                const std::string encoded = standin::encode(m, form);
                r = form == standin::ModuleForm::Text ? standin::read_text(encoded, back) : standin::read_xml(encoded, back);
                ASSERT_TRUE(r.ok) << r.message;
                EXPECT_EQ(QByteArray::fromStdString(standin::write_binary(back)), bytes);
            }
            ++modules;
        }
    }
    // Six modules are expected per version, counted over the four extensions above; with four
    // versions that makes 24. Adding a module to the samples means changing this factor.
    EXPECT_EQ(modules, 6 * versions.size());
}

// Walks the whole object tree of one form and collects what it meets, then checks the collection.
// Removing an object kind or item type from the sample form therefore fails here.
TEST(StandinSamples, ApplicationHasEveryKindOfObject)
{
    standin::Module form;
    standin::ModuleForm kind;
    std::string error;
    ASSERT_TRUE(standin::load_module_file(str(samplesDir(QStringLiteral("12c")) + QStringLiteral("/orders.fmb")), form,
                                          kind, error))
        << error;
    std::set<std::string> types, itemTypes;
    bool inherited = false;
    // A std::function is used because the lambda has to call itself by name for the children. It
    // captures by reference, so all levels of the recursion fill the same sets.
    std::function<void(const standin::Object &)> walk = [&](const standin::Object &o) {
        types.insert(o.type);
        // The item type is looked up on every object, and find returns null where the property is
        // absent, so only objects that carry it contribute.
        if (const standin::Property *t = o.find("D2FP_ITM_TYP"))
            itemTypes.insert(t->value.text);
        // One inherited property anywhere in the form is enough to set the flag, and it is never
        // cleared again.
        for (const standin::Property &p : o.properties)
            inherited = inherited || p.state == standin::PropState::Inherited;
        for (const standin::Chain &c : o.chains)
            for (const auto &child : c.objects)
                walk(*child);
    };
    walk(*form.root);
    for (const char *t : {"D2FFO_BLOCK", "D2FFO_ITEM", "D2FFO_TRIGGER", "D2FFO_PROG_UNIT", "D2FFO_CANVAS",
                          "D2FFO_TAB_PAGE", "D2FFO_LOV", "D2FFO_REC_GROUP", "D2FFO_VIS_ATTR", "D2FFO_PROP_CLASS",
                          "D2FFO_ATT_LIB", "D2FFO_WINDOW", "D2FFO_RELATION", "D2FFO_LIST_ELEMENT", "D2FFO_GRAPHIC"})
        EXPECT_TRUE(types.count(t)) << t;
    // The set keeps distinct values, so this demands 15 different item types however many items
    // share one.
    EXPECT_EQ(itemTypes.size(), 15u);
    EXPECT_TRUE(inherited);
    EXPECT_FALSE(form.palette.empty());

    const QByteArray rdf = testsupport::readAll(samplesDir(QStringLiteral("12c")) + QStringLiteral("/emp_report.rdf"));
    std::string rex;
    std::uint32_t savedBy = 0;
    ASSERT_TRUE(standin::read_report_binary(std::string_view(rdf.constData(), rdf.size()), rex, savedBy, error)) << error;
    EXPECT_EQ(savedBy, 122010400u);
    // The leading line break requires the block to start on a line of its own, and the two blanks
    // after DEFINE are part of the format.
    EXPECT_NE(rex.find("\r\nDEFINE  SRW2_QUERY\r\n"), std::string::npos);
}

// Runs the generator twice with the same seed and sizes and compares the folders, so the output
// may depend on nothing but the arguments. A time stamp or an unordered container leaking into a
// module would show up as a difference.
TEST(StandinSamples, SyntheticSetsAreLargeAndRepeatable)
{
    testsupport::TempDir dir;
    const QString generator = QStringLiteral(QUELVAR_BINARY_DIR "/standin/bin/standin_samples");
    for (const char *out : {"a", "b"})
        ASSERT_EQ(run(generator, {QStringLiteral("--out"), dir.file(QLatin1String(out)), QStringLiteral("--saved-by"),
                                  QStringLiteral("111020200"), QStringLiteral("--synthetic"), QStringLiteral("3"),
                                  QStringLiteral("400"), QStringLiteral("--seed"), QStringLiteral("7")}),
                  0);
    const QStringList files = QDir(dir.file(QStringLiteral("a"))).entryList(QDir::Files);
    // Matches the first number after --synthetic; the second, 400, is the least number of objects
    // each module must hold.
    ASSERT_EQ(files.size(), 3);
    for (const QString &f : files) {
        const QByteArray bytes = testsupport::readAll(dir.file(QStringLiteral("a/") + f));
        EXPECT_EQ(bytes, testsupport::readAll(dir.file(QStringLiteral("b/") + f)));
        standin::Module m;
        ASSERT_TRUE(standin::read_binary(std::string_view(bytes.constData(), bytes.size()), m).ok);
        // Each module is saved by the version the set was made for.
        EXPECT_EQ(m.savedBy, 111020200u);
        std::size_t objects = 0;
        std::function<void(const standin::Object &)> count = [&](const standin::Object &o) {
            ++objects;
            for (const standin::Chain &c : o.chains)
                for (const auto &child : c.objects)
                    count(*child);
        };
        // The root counts as an object as well, so 400 is reached with the root and 399
        // descendants.
        count(*m.root);
        EXPECT_GE(objects, 400u);
        EXPECT_TRUE(standin::compile_errors(*m.root).empty());
    }
}

// The sample report's REX text keeps the rules a reader of REX relies on: blocks
// of known kinds, unique item ids below the report's counter, display tags where
// layout objects need them.
TEST(StandinSamples, ReportTextFollowsTheRexRules)
{
    const QByteArray rdf = testsupport::readAll(samplesDir(QStringLiteral("12c")) + QStringLiteral("/emp_report.rdf"));
    std::string rex, error;
    std::uint32_t savedBy = 0;
    ASSERT_TRUE(standin::read_report_binary(std::string_view(rdf.constData(), rdf.size()), rex, savedBy, error)) << error;
    // The last entry of the version table supplies the block kinds for this 12c report, so the
    // table's order matters here.
    const auto &kinds = standin_metadata::kReportsVersions[std::size(standin_metadata::kReportsVersions) - 1];
    // Text segments are accepted in addition to the kinds that the table lists.
    std::set<std::string> blockNames{"SRW2_TEXT_SEGMENT"};
    // Kinds with an empty block name are skipped; otherwise a block without a name would pass as
    // known.
    for (std::size_t i = 0; i < kinds.kindCount; ++i)
        if (*kinds.kinds[i].blockName)
            blockNames.insert(kinds.kinds[i].blockName);
    const std::set<std::string> tagged{"SRW2_FIELD", "SRW2_BOILERPLATE", "SRW2_FRAME", "SRW2_PARAM_FIELD"};
    std::set<long> ids;
    // Stays -1 until the report block is met, so a text without one fails the last comparison.
    long nextId = -1;
    std::size_t pos = 0;
    int blocks = 0;
    // Takes one block per turn. If a block starts at 0 and its END marker is found at 100, the
    // marker's 7 characters move the position to 107 and the blank line's 2 to 109, where the next
    // DEFINE must begin. These steps are asserted, since after a mismatch the position would mean
    // nothing.
    while (pos < rex.size()) {
        ASSERT_EQ(rex.compare(pos, 8, "DEFINE  "), 0) << "at " << pos;
        const std::size_t end = rex.find("\r\nEND\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string block = rex.substr(pos, end - pos);
        // The name starts after the 8 characters of DEFINE and its two blanks and runs to the end
        // of that line.
        const std::string name = block.substr(8, block.find("\r\n") - 8);
        EXPECT_TRUE(blockNames.count(name)) << name;
        // Returns the number after a property's name, or -1 when the block lacks the line. The
        // offset covers the line break, three blanks of indent and the " = ", 8 characters besides
        // the name: for TAG the digits start 11 after the match.
        auto number = [&](const std::string &line) -> long {
            const std::size_t at = block.find("\r\n   " + line + " = ");
            return at == std::string::npos ? -1 : std::stol(block.substr(at + line.size() + 8));
        };
        if (name == "SRW2_REPORT") {
            nextId = number("NEXT_ITEMID");
        } else if (name != "SRW2_TEXT_SEGMENT" && number("ITEMID") > 0) {
            EXPECT_TRUE(ids.insert(number("ITEMID")).second) << "item id " << number("ITEMID") << " twice";
        }
        if (tagged.count(name)) {
            // Since a missing line reads as -1, this requires the tag to be present as well as not
            // negative.
            EXPECT_GE(number("TAG"), 0) << name;
        }
        if (name == "SRW2_PARAMETER") {
            EXPECT_GE(number("PLOV_SLISTID"), 0);
        }
        ++blocks;
        pos = end + 7;
        ASSERT_EQ(rex.compare(pos, 2, "\r\n"), 0) << "blank line after END";  // also after the last
        pos += 2;
    }
    EXPECT_GT(blocks, 20);
    // Reading the last element of an empty set is undefined, so the test has to stop here if no
    // ids were found.
    ASSERT_FALSE(ids.empty());
    // The set is ordered, so its last element is the highest id in use, and the report's counter
    // must lie above it.
    EXPECT_GT(nextId, *ids.rbegin());
}
