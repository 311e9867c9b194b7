// The module store's file forms: lossless conversions, and readers that refuse
// damaged or hostile input without crashing or allocating without bound.
#include "standin_test_support.h"

#include "store/formats.h"

#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace standin;
using standin_test::fixtureModule;

namespace {

// A failed read is reported with the reader's message, yet the module is still returned, so the
// caller's own comparisons run on whatever was read.
Module decode(const std::string &bytes, ReadResult (*reader)(std::string_view, Module &))
{
    Module m;
    ReadResult r = reader(bytes, m);
    EXPECT_TRUE(r.ok) << r.message;
    return m;
}

}  // namespace

TEST(StandinStoreFormats, EveryFormKeepsEveryDetail)
{
    const Module original = fixtureModule();
    const std::string binary = write_binary(original);
    struct Form {
        const char *name;
        std::string (*write)(const Module &);
        ReadResult (*read)(std::string_view, Module &);
    };
    for (const Form &f : {Form{"binary", write_binary, read_binary}, Form{"text", write_text, read_text},
                          Form{"xml", write_xml, read_xml}}) {
        SCOPED_TRACE(f.name);
        Module back = decode(f.write(original), f.read);
        EXPECT_TRUE(back.same_content(original));
        // Writing the module again must give the same bytes as the original, which also catches a
        // stored detail that same_content might not compare.
        EXPECT_EQ(write_binary(back), binary);
    }
}

TEST(StandinStoreFormats, XmlFormShowsWhatIdentifiesAFormsXmlFile)
{
    // Only the first 400 characters are searched, so the markers must stand near the start of the
    // file and not just somewhere in it.
    const std::string head = write_xml(fixtureModule()).substr(0, 400);
    EXPECT_NE(head.find("Module version="), std::string::npos);
    EXPECT_NE(head.find(D2F_XML_NAMESPACE_DOMAIN), std::string::npos);
    EXPECT_NE(head.find("<FormModule "), std::string::npos);
}

TEST(StandinStoreFormats, BinaryReaderRefusesEveryTruncationAndEveryChangedByte)
{
    const std::string binary = write_binary(fixtureModule());
    Module m;
    // The lengths run from 0, the empty file, to one byte short of the whole; the complete file is
    // left out because it must be accepted.
    for (std::size_t n = 0; n < binary.size(); ++n)
        ASSERT_FALSE(read_binary(binary.substr(0, n), m).ok) << "prefix of " << n << " bytes";
    for (std::size_t i = 0; i < binary.size(); ++i) {
        std::string damaged = binary;
        // XOR with a nonzero value changes whatever byte is there, for example 0x00 to 0x5A, so no
        // pass tests an undamaged file.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        ASSERT_FALSE(read_binary(damaged, m).ok) << "byte " << i;
    }
}

// A file whose checksum is right but whose counts and lengths are hostile.
TEST(StandinStoreFormats, BinaryReaderChecksCountsBeforeAllocating)
{
    const std::string valid = write_binary(fixtureModule());
    // Builds a file from the first 16 bytes of a valid one, the payload size in four bytes with
    // the lowest first, the payload and its checksum. A 4-byte payload gets the size bytes 04 00
    // 00 00 and makes a file of 28 bytes.
    auto withPayload = [&](const std::string &payload) {
        std::string file = valid.substr(0, 16);
        for (int i = 0; i < 4; ++i)
            file += static_cast<char>((payload.size() >> (8 * i)) & 0xFF);
        file += payload;
        // The checksum covers the leading bytes and the size as well as the payload, so it has to
        // be taken before its own bytes are appended.
        std::uint32_t crc = crc32(file);
        for (int i = 0; i < 4; ++i)
            file += static_cast<char>((crc >> (8 * i)) & 0xFF);
        return file;
    };
    // Lowest byte first, this is 2147483647, the largest signed 32-bit value. The explicit lengths
    // here matter for the strings below: without them, construction would stop at the first zero
    // byte and shorten the field.
    const std::string huge("\xff\xff\xff\x7f", 4);
    const std::string zero("\0\0\0\0", 4);
    const std::string one("\x01\0\0\0", 4);
    struct Case {
        const char *what;
        std::string payload;
    };
    // Each payload is well formed up to the field its label names. In "name length", one name
    // claims 2147483647 bytes and a single "x" follows; "property count" first supplies the name
    // "T", an empty palette and an object, so that the reader gets as far as the count.
    const Case cases[] = {
        {"name count", huge},
        {"name length", one + huge + "x"},
        {"palette count", zero + huge},
        {"object without names", zero + zero + std::string("\x01", 1) + zero},
        {"property count", one + one + "T" + zero + std::string("\x01", 1) + zero + huge},
        {"no module", zero + zero + std::string("\x00", 1)},
    };
    for (const Case &c : cases) {
        Module m;
        ReadResult r = read_binary(withPayload(c.payload), m);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.message.empty()) << c.what;
    }
}

TEST(StandinStoreFormats, BinaryReaderRefusesDeepNesting)
{
    Module m = fixtureModule();
    Object *o = m.root.get();
    // Each new object becomes the parent of the next, giving a single chain that goes past
    // kMaxDepth however deep the fixture itself is.
    for (int i = 0; i < kMaxDepth + 5; ++i)
        o = &o->add("D2FP_ITEM", "D2FFO_ITEM", std::string("I").append(std::to_string(i)));
    Module back;
    EXPECT_FALSE(read_binary(write_binary(m), back).ok);
    EXPECT_FALSE(read_text(write_text(m), back).ok);
}

TEST(StandinStoreFormats, TextReaderNamesTheLineOfAFault)
{
    const std::string good = write_text(fixtureModule());
    // Changes the first match only, in a copy of the good text. A pattern that is not found fails
    // the test, so a change in the writer's layout cannot quietly turn a case into undamaged
    // input.
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string t = good;
        std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    struct Case {
        const char *what;
        std::string text;
    };
    // Each entry carries one fault. The number is one below the smallest signed 32-bit value, the
    // colour name drops from eight hex digits to seven, and the unterminated text is cut straight
    // after the six letters of "Quotes", before its closing quote.
    const Case cases[] = {
        {"empty", ""},
        {"no header", good.substr(good.find("DEFINE  VG_COLOR"))},
        {"unterminated text", good.substr(0, good.find("Quotes") + 6)},
        {"stray carriage return", replaced("Quotes", "Quo\rtes")},
        {"bad escape", replaced("Quotes \\\"", "Quotes \\q")},
        {"skipped level", replaced("LEVEL = 2", "LEVEL = 4")},
        {"unknown state", replaced("[inherited]", "[borrowed]")},
        {"number out of range", replaced("-2147483648", "-2147483649")},
        {"odd colour digits", replaced("424C5545", "424C554")},
        {"block without END", good.substr(0, good.rfind("END"))},
        {"second module", good + "DEFINE  D2FFO_FORM_MODULE\r\n   LEVEL = 0\r\nEND\r\n"},
    };
    for (const Case &c : cases) {
        Module m;
        ReadResult r = read_text(c.text, m);
        EXPECT_FALSE(r.ok) << c.what;
        // A refused read must not hand back a partly built module.
        EXPECT_FALSE(m.root) << c.what;
    }
    Module m;
    ReadResult r = read_text(replaced("LEVEL = 2", "LEVEL = 4"), m);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message begins with "line ".
    EXPECT_EQ(r.message.rfind("line ", 0), 0u) << r.message;
}

// The palette editor rewrites a cell by dropping its name and colour lines and
// inserting new ones before END, after which an empty line stands there.
TEST(StandinStoreFormats, PaletteBlocksRewrittenByThePaletteEditorReadBack)
{
    std::string text = write_text(fixtureModule());
    const std::string before = "   CELLID = 1\r\n   NAME_LENGTH = 4\r\n   COLOR_NAME = (BINARY)\r\n<<\"\r\n424C5545 \r\n\">>\r\n"
                               "   RED = 0\r\n   GREEN = 0\r\n   BLUE = 65535\r\nEND";
    // NAME_LENGTH decides how much of the hex data is the name: four bytes are given but the
    // length is 3, so the cell reads as "RED" without the trailing zero byte.
    const std::string after = "   CELLID = 1\r\n   NAME_LENGTH = 3\r\n   COLOR_NAME = (BINARY)\r\n<<\"\r\n52454400\r\n\">>\r\n"
                              "   RED = 65535\r\n   GREEN = 0\r\n   BLUE = 0\r\n\r\nEND";
    std::size_t at = text.find(before);
    // Replacing at a position that was not found would throw, so the test stops here if the
    // writer's layout differs.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, before.size(), after);
    Module m;
    ReadResult r = read_text(text, m);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(m.palette.size(), 3u);
    EXPECT_EQ(m.palette[1], (PaletteCell{1, "RED", 65535, 0, 0}));
    // The cell after the edited one must still read whole, which shows that the empty line before
    // END does not upset the next block.
    EXPECT_EQ(m.palette[2].name, std::string(33, 'x'));
}

TEST(StandinStoreFormats, RefusedSaveLeavesTheTargetAndNoTemporaryFile)
{
    // Files written without waiting for the disk are replaced in one step all the same.
    for (Durability durability : {Durability::Synced, Durability::Unsynced}) {
        SCOPED_TRACE(durability == Durability::Synced ? "synced" : "unsynced");
        // Each durability mode gets its own directory, so the second pass does not start from the
        // file the first one replaced.
        testsupport::TempDir dir;
        const QString target = dir.write(QStringLiteral("m.fmb"), QByteArray("old contents"));
        std::string error;
        // Stands for a check that turns the save down; its text must reach the caller as the
        // error.
        const auto refuse = [](std::string &why) {
            why = "refused";
            return false;
        };
        bool saved = write_file_atomic(target.toStdString(), "new contents", error, refuse, durability);
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, "refused");
        EXPECT_EQ(testsupport::readAll(target), QByteArray("old contents"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("m.fmb")});
        // With an empty check the same target can be replaced, so the earlier refusal does not
        // block a later save.
        EXPECT_TRUE(write_file_atomic(target.toStdString(), "new contents", error, {}, durability)) << error;
        EXPECT_EQ(testsupport::readAll(target), QByteArray("new contents"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("m.fmb")});
    }
}
