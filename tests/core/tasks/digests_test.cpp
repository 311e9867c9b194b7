/*
 * Checks the MD5 and CRC-32 digests of texts, byte strings and files, and the search for a text in
 * a file's bytes. MD5 results are held against published digests, against Qt's own MD5 and against
 * each other, so the text, byte and file entry points must agree. Texts become bytes through the
 * ANSI code page, which the tests set by an environment variable for one scope at a time. Files
 * that cannot be read must raise TextFileError from each function that takes a path.
 */
#include "core/tasks/digests.h"
#include "core/tasks/md5.h"
#include "core/text/texterror.h"

#include "test_support.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace digeststest {

// Upper-case hex, because the digests under test are written that way and are compared as text.
QString qtMd5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Sets QUELVAR_ANSI_CODEPAGE for one scope.
class AnsiCodePage
{
public:
    // Whether the variable existed is kept apart from its value, since qgetenv returns an empty
    // array both for an unset and for an empty variable.
    explicit AnsiCodePage(const QByteArray &name) : m_old(qgetenv("QUELVAR_ANSI_CODEPAGE")), m_had(qEnvironmentVariableIsSet("QUELVAR_ANSI_CODEPAGE"))
    {
        // An empty name removes the variable, which leaves the choice to the locale.
        if (name.isEmpty())
            qunsetenv("QUELVAR_ANSI_CODEPAGE");
        else
            qputenv("QUELVAR_ANSI_CODEPAGE", name);
    }
    ~AnsiCodePage()
    {
        // An unset variable is removed again rather than set to an empty value, so later tests see
        // the environment as it was.
        if (m_had)
            qputenv("QUELVAR_ANSI_CODEPAGE", m_old);
        else
            qunsetenv("QUELVAR_ANSI_CODEPAGE");
    }

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace digeststest

TEST(Md5, Rfc1321TestSuite)
{
    const struct
    {
        const char *text;
        const char *digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextMD5(QString::fromLatin1(c.text)), QString::fromLatin1(c.digest));
        EXPECT_EQ(StringMD5(c.text, qsizetype(strlen(c.text))), QString::fromLatin1(c.digest));
    }
}

// Feeding the context in chunks of any size gives the digest of the whole, also
// when the chunks straddle block boundaries and the padding needs a second block.
TEST(Md5, ChunkedUpdatesMatchOneShotDigest)
{
    QRandomGenerator random(1321);
    // The lengths sit around the padding limits of the 64-byte block. A tail of 55 bytes still
    // fits with the marker byte and the 8-byte length (55 + 1 + 8 = 64), while 56 needs another
    // block; 119 and 120 are the same pair one block later.
    for (int length : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 200, 1000}) {
        QByteArray data(length, Qt::Uninitialized);
        for (char &byte : data)
            byte = char(random.bounded(256));
        // A chunk of 1000 covers even the longest data in a single call. For length 0 the loop
        // below makes no Update call at all, so Init and Store alone must give the digest of
        // nothing.
        for (int chunk : {1, 3, 63, 64, 65, 1000}) {
            SCOPED_TRACE(QStringLiteral("length %1, chunk %2").arg(length).arg(chunk).toStdString());
            TMD5Context ctx;
            TMD5::Init(ctx);
            for (int pos = 0; pos < length; pos += chunk)
                TMD5::Update(ctx, data.constData() + pos, qMin(chunk, length - pos));
            TMD5::Store(ctx);
            const QString digest =
                QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(ctx.Digest), 16).toHex().toUpper());
            EXPECT_EQ(digest, digeststest::qtMd5(data));
        }
    }
}

TEST(Md5, ExtraIsAppendedToTheDigestedBytes)
{
    testsupport::TempDir dir;
    // The row of 70 and 70 characters makes the first text end 6 bytes into its second block, so
    // the extra has to continue a partly filled block.
    const struct
    {
        QString text;
        QString extra;
    } cases[] = {
        {"", ""}, {"", "salt"}, {"module", ""}, {"module", "salt"}, {QString(70, 'x'), QString(70, 'y')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.text + "|" + c.extra).toStdString());
        const QString joined = TextMD5(c.text + c.extra);
        EXPECT_EQ(TextMD5(c.text, c.extra), joined);
        // Each round overwrites the same f.bin. The texts are plain ASCII, so Latin-1 gives the
        // file the same bytes that TextMD5 digests.
        EXPECT_EQ(FileMD5(dir.write("f.bin", c.text.toLatin1()), c.extra), joined);
        const QByteArray bytes = c.text.toLatin1();
        EXPECT_EQ(StringMD5(bytes.constData(), bytes.size(), c.extra), joined);
    }
}

// Texts are digested as system-ANSI bytes (the locale's character set unless
// configured); characters the code page lacks become "?".
TEST(Md5, TextsAreDigestedAsAnsiBytes)
{
    const struct
    {
        QByteArray codePage;
        QString text;
        // Some literals are split, as in "\x80" "5", because a hex escape takes in all hex digits
        // that follow it; unsplit, the 5 would become part of the escape.
        QByteArray bytes;
    } cases[] = {
        {"windows-1252", QStringLiteral("caf\u00e9"), "caf\xe9"},
        {"windows-1252", QStringLiteral("\u20ac5"), "\x80" "5"},
        {"windows-1252", QStringLiteral("\u0141\u00f3d\u017a"), "?\xf3" "d?"},
        {"UTF-8", QStringLiteral("\u0141\u00f3d\u017a"), "\xc5\x81\xc3\xb3" "d\xc5\xba"},
        {"ISO-8859-2", QStringLiteral("\u0141\u00f3d\u017a"), "\xa3\xf3" "d\xbc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Must exist before the digests are taken, and restores the variable at the end of each
        // round.
        const digeststest::AnsiCodePage codePage(c.codePage);
        EXPECT_EQ(TextMD5(c.text), digeststest::qtMd5(c.bytes));
        // The extra text goes through the same code page as the main text.
        EXPECT_EQ(TextMD5(QStringLiteral("x"), c.text), digeststest::qtMd5("x" + c.bytes));
    }
}

TEST(Crc32, FilesAndUtf16Texts)
{
    testsupport::TempDir dir;
    // The usual check value of CRC-32 for these nine digits.
    EXPECT_EQ(FileCRC32(dir.write("check.txt", "123456789")), 0xCBF43926u);
    EXPECT_EQ(FileCRC32(dir.write("empty.txt", "")), 0u);
    // A file larger than one read chunk.
    const QString big = dir.write("big.bin", QByteArray(200000, 'q'));
    EXPECT_EQ(FileCRC32(big), 0xC6284F3Eu);
    // Both digests from one read; the MD5 only when asked for.
    EXPECT_EQ(FileDigests(big, true).crc32, 0xC6284F3Eu);
    EXPECT_EQ(FileDigests(big, true).md5, FileMD5(big));
    EXPECT_EQ(FileDigests(big, false).crc32, 0xC6284F3Eu);
    EXPECT_TRUE(FileDigests(big, false).md5.isEmpty());

    EXPECT_EQ(StringCRC32(QString()), 0u);
    EXPECT_EQ(StringCRC32(QStringLiteral("A")), 0xA8BB6CBBu); // bytes 41 00
    // Differs from the CRC of the file with the same digits, since each character counts as two
    // bytes, low byte first: 18 bytes instead of 9.
    EXPECT_EQ(StringCRC32(QStringLiteral("123456789")), 0xA290E877u);
    EXPECT_EQ(StringCRC32(QStringLiteral("\u0141\u20ac")), 0x3AF2595Eu); // bytes 41 01 AC 20
}

TEST(FileContainsAnsiText, FindsTheAnsiBytesAnywhere)
{
    testsupport::TempDir dir;
    QByteArray big(70000, '.');
    // The first 6 bytes, "BOUNDA", end at offset 65536 and "RY!!" follows in the next read, so a
    // search that looked at each read alone would miss it.
    big.replace(65530, 10, "BOUNDARY!!"); // straddles the first 64 KiB read
    const digeststest::AnsiCodePage codePage("windows-1252"); // where the euro sign is byte 0x80
    const QString bigFile = dir.write("big.bin", big);
    // The explicit length of 12 keeps the zero byte and the "tail" behind it; without it the array
    // would end at the zero.
    const QString small = dir.write("small.bin", QByteArray("abc\x80xyz\0tail", 12));

    const struct
    {
        QString file;
        QString text;
        bool found;
    } cases[] = {
        {small, "abc", true},
        {small, "tail", true},
        {small, QStringLiteral("\u20acxyz"), true}, // the euro sign is byte 0x80
        {small, "ABC", false},                      // bytes compare exactly
        {small, "tails", false},
        {small, "", false},
        {bigFile, "BOUNDARY!!", true},
        {bigFile, "BOUNDARY?", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FileContainsAnsiText(c.file, c.text), c.found);
    }
}

TEST(Digests, UnreadableFilesRaiseTheFileError)
{
    testsupport::TempDir dir;
    const QString missing = dir.file("missing.fmb");
    // The second path is the folder itself: it exists but cannot be read as a file, and must fail
    // the same way as a missing one.
    for (const QString &path : {missing, dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(FileMD5(path), TextFileError);
        EXPECT_THROW(FileCRC32(path), TextFileError);
        EXPECT_THROW(FileDigests(path, true), TextFileError);
        EXPECT_THROW(FileContainsAnsiText(path, "x"), TextFileError);
        // An empty text is never found, yet the file error still comes first: the answer is false
        // only for a file that can be read.
        EXPECT_THROW(FileContainsAnsiText(path, ""), TextFileError);
    }
    try {
        FileMD5(missing);
    } catch (const TextFileError &e) {
        EXPECT_TRUE(e.message().contains("missing.fmb")) << e.what();
    }
}
