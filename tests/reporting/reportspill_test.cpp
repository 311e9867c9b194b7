// Reports written in pieces: the spill that keeps a report's middle while its
// run goes on, and the report made of head, spill and foot, which must come
// out byte for byte as the same text written whole.
#include "reporting/templates/reportspill.h"
#include "reporting/templates/templatemanager.h"

#include "core/system/fileopening.h"
#include "test_support.h"

#include "core/text/texterror.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace reportspilltest {

// A middle of many pieces, larger than the spill's memory.
QString middleText(const QString &line, int count)
{
    // The number replaces %1 in each line, so no two lines are alike and a lost or swapped piece
    // shows up in the comparison.
    QString text;
    for (int i = 0; i < count; ++i)
        text += line.arg(i);
    return text;
}

// The line is kept as UTF-8 bytes and decoded in the test, which then works on QString pieces.
struct Case
{
    const char *name;
    TSaveEncodingMode encoding;
    const char *line;            // one piece of the middle, %1 its number
    QByteArray existing;         // the file replaced; empty: none
};

// The files with a mark give their length explicitly. The UTF-16 one ends in a zero byte, which a
// plain C string would lose: FF FE, then 6F 00 for the letter o.
const Case Cases[] = {
    {"unicode, ascii", emUnicode, "row %1\r\n", {}},
    {"unicode, accents", emUnicode, "r\u00e9sultat %1 \u20ac\r\n", {}},
    {"autodetect, ascii, new file", emAutodetect, "row %1\r\n", {}},
    {"autodetect, ascii over a file with a mark", emAutodetect, "row %1\r\n", QByteArray("\xEF\xBB\xBFold", 6)},
    {"autodetect, ascii over a plain file", emAutodetect, "row %1\r\n", QByteArray("old")},
    {"autodetect, ascii over UTF-16", emAutodetect, "row %1\r\n", QByteArray("\xFF\xFEo\0", 4)},
    {"autodetect, euro sign", emAutodetect, "\u20ac %1\r\n", {}},
};

// The spill's pieces are of a megabyte.
constexpr qsizetype pieceSize = 1 << 20;

QByteArray utf8(const char16_t *text)
{
    return QStringView(text).toUtf8();
}

// count ASCII letters followed by the text: the text starts that far into the middle.
QByteArray after(qsizetype count, const char16_t *text)
{
    // One letter is one byte, so the count is also the byte offset of the text. With pieceSize - 1
    // the three bytes of a euro sign start on the last byte of the first piece and the other two
    // fall into the next; with pieceSize - 2 a four-byte character is split in half.
    return QByteArray(count, 'a') + utf8(text);
}

// Head and foot are QString while the middle is bytes, as the spill takes them. That lets a row
// hold a middle that is not valid text.
struct TextCase
{
    const char *name;
    const char *codePage;
    QString head;
    QByteArray middle;   // UTF-8, or bytes that are no UTF-8
    QString foot;
    QByteArray existing; // the file replaced; empty: none
};

// Texts whose encoding depends on all of them: every character in the code
// page or not, bytes that would read back as something else, and the file
// replaced.
std::vector<TextCase> textCases()
{
    const QString head = QStringLiteral("Head\r\n");
    const QString foot = QStringLiteral("Foot\r\n");
    // Both middles exceed the small memory limit of 1000 used below: this one has 3002 bytes, and
    // the next has 200 lines of 20 bytes.
    const QByteArray ascii = after(3000, u"\r\n");
    const QByteArray latin = utf8(u"Gr\u00fc\u00dfe, caf\u00e9 \u20ac\r\n").repeated(200);
    // U+0141 is not in code page 1252, so one such letter anywhere rules the code page out, even
    // if it comes last, after everything else has been seen. Other rows fit the code page but
    // would read back wrongly: U+00C3 U+00A9 is saved as C3 A9, which is valid UTF-8 for another
    // letter, and U+00FF U+00FE gives the bytes of a UTF-16 mark. Several of these patterns run
    // across the border between head, middle and foot, so looking at the parts one by one is not
    // enough.
    return {
        {"ascii", "1252", head, ascii, foot, {}},
        {"letters the code page holds", "1252", head, latin, foot, {}},
        {"letters the code page holds, only at the end", "1252", head, ascii + utf8(u"\u00e9"), foot, {}},
        {"a letter beyond the code page at the end", "1252", head, latin + utf8(u"\u0141"), foot, {}},
        {"a letter beyond the code page in the foot", "1252", head, latin, QStringLiteral("\u4e2d"), {}},
        {"a letter beyond the code page in the head", "1252", QStringLiteral("\u0141"), ascii, foot, {}},
        {"code page bytes that are valid UTF-8", "1252", {}, utf8(u"\u00c3\u00a9 \u00c3\u00bc").repeated(100), {}, {}},
        {"code page bytes that are valid UTF-8 but for the last", "1252", {}, utf8(u"\u00c3\u00a9").repeated(100),
         QStringLiteral("\u00e9"), {}},
        {"code page bytes that would be valid UTF-8 but for the plain middle between them", "1252",
         QStringLiteral("\u00c3"), ascii, QStringLiteral("\u00a9"), {}},
        {"code page bytes like a UTF-16 mark", "1252", {}, utf8(u"\u00ff\u00fe text \u00e9"), {}, {}},
        {"code page bytes like a UTF-8 mark, from the head into the middle", "1252", QStringLiteral("\u00ef"),
         utf8(u"\u00bb text"), {}, {}},
        {"a mark character at the start of the middle", "1252", {}, utf8(u"\ufeffabc \u00e9"), {}, {}},
        {"two mark characters at the start of the middle", "1252", {}, utf8(u"\ufeff\ufeffabc"), {}, {}},
        {"a mark character at the start of the head", "1252", QStringLiteral("\ufeffHead"), latin, foot, {}},
        {"a mark character behind an empty head", "UTF-8", {}, utf8(u"\ufeff\ufeffabc"), {}, {}},
        {"a character cut by the end of a piece", "1252", head, after(pieceSize - 1, u"\u20ac \u00e9"), foot, {}},
        {"a character beyond the code page cut by the end of a piece", "1252", head,
         after(pieceSize - 2, u"\U0001F600 \u00e9"), foot, {}},
        {"a character cut by the end of a piece, UTF-8 code page", "UTF-8", head, after(pieceSize - 1, u"\u20ac"),
         foot, {}},
        {"bytes that are no UTF-8, one at the end of a piece", "1252", head,
         QByteArray(pieceSize - 1, 'a') + "\xE2\x82 \xC3(\xF0\x9F\x98", foot, {}},
        {"no text at all", "1252", {}, {}, {}, {}},
        {"over a file with a UTF-8 mark", "1252", head, latin, foot, QByteArray("\xEF\xBB\xBFold", 6)},
        {"over a file with a UTF-16 mark", "1252", head, latin + utf8(u"\u0141"), foot,
         QByteArray("\xFF\xFEo\0", 4)},
        {"over a big-endian UTF-16 file", "1252", head, latin, foot, QByteArray("\xFE\xFF\0o", 4)},
        {"over a file in the code page", "1252", head, latin, foot, QByteArray("caf\xE9")},
        {"over a file in the code page, with a letter beyond it", "1252", head, latin + utf8(u"\u0141"), foot,
         QByteArray("caf\xE9")},
        {"over a UTF-8 file without a mark", "1252", head, latin, foot, utf8(u"caf\u00e9")},
        {"over a UTF-8 file without a mark, a mark character first", "1252", QStringLiteral("\ufeff"), latin, foot,
         utf8(u"caf\u00e9")},
        {"over an ANSI file, UTF-8 code page", "UTF-8", head, latin, foot, QByteArray("caf\xE9")},
        {"over an ANSI file, UTF-8 code page, a letter beyond it", "UTF-8", head, latin + utf8(u"\u0141"), foot,
         QByteArray("caf\xE9")},
        {"a new file, UTF-8 code page", "UTF-8", head, latin, foot, {}},
    };
}

// The exception a write raised, by kind.
std::optional<QString> failureOf(const std::function<void()> &write)
{
    // Only a TextError becomes a result. Any other exception passes through and fails the test.
    // The message is part of the result, so two failures are equal only if their words are, and
    // two successes compare equal as empty values.
    try {
        write();
    } catch (const TextError &e) {
        return QStringLiteral("text error: ") + e.message();
    }
    return std::nullopt;
}

} // namespace reportspilltest

TEST(ReportSpill, AReportOfHeadSpillAndFootIsTheTextWrittenWhole)
{
    using namespace reportspilltest;
    const testsupport::TempDir dir;
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.name);
        const QString head = QStringLiteral("Head\r\n");
        const QString foot = QStringLiteral("Foot\r\n");
        // The shortest of these middles, the "row" lines, has 28890 bytes, far more than the 1000
        // the spill may keep in memory.
        const QString middle = middleText(QString::fromUtf8(c.line), 3000);
        // A small memory: the pieces go to the spill's file.
        TReportSpill spill(1000);
        // Splitting removes the line ends and the loop puts them back. Skipping the empty part
        // behind the last line end keeps the joined pieces equal to the middle, without an extra
        // blank line.
        for (const QString &piece : middle.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            spill.Append(QStringView(piece + QStringLiteral("\r\n")));
        // Had the pieces stayed in memory, the comparison would say nothing about reading them
        // back from the file.
        ASSERT_TRUE(spill.OnDisk());
        const QString whole = dir.file(QStringLiteral("whole.txt"));
        const QString pieces = dir.file(QStringLiteral("pieces.txt"));
        // Both targets get the same old content, because in autodetect mode the file being
        // replaced has a say in the encoding.
        if (!c.existing.isEmpty()) {
            dir.write(QStringLiteral("whole.txt"), c.existing);
            dir.write(QStringLiteral("pieces.txt"), c.existing);
        }
        // The text saved in one go is the reference, so the test needs no expected bytes of its
        // own and follows whatever SaveReportText decides.
        SaveReportText(head + middle + foot, whole, c.encoding);
        SaveSpilledReportText(pieces, c.encoding, head, spill, foot);
        EXPECT_EQ(ReadFileChecked(pieces), ReadFileChecked(whole));
    }
}

TEST(ReportSpill, KeepsItsPiecesInMemoryUntilTheyOutgrowItThenInAFile)
{
    // The limit is inclusive: 5 + 5 bytes fill the memory of 10 exactly and stay there, and the
    // eleventh byte moves the spill to its file.
    TReportSpill spill(10);
    spill.Append(QByteArrayView("abcde"));
    EXPECT_FALSE(spill.OnDisk());
    spill.Append(QByteArrayView("fghij"));
    EXPECT_FALSE(spill.OnDisk());
    spill.Append(QByteArrayView("k"));
    EXPECT_TRUE(spill.OnDisk());
    // Text is stored as UTF-8, so this one letter adds two bytes and makes 13. It also ends the
    // all-ASCII state, and ReadAll has to return what came before the move as well as after it.
    spill.Append(QStringView(u"\u00e9"));
    EXPECT_FALSE(spill.IsAscii());
    EXPECT_EQ(spill.ReadAll(), QByteArray("abcdefghijk\xC3\xA9"));
    EXPECT_EQ(spill.Size(), 13);
}

TEST(ReportSpill, ABytesReportIsHeadSpillAndFoot)
{
    const testsupport::TempDir dir;
    // Seven bytes against a limit of 4 put the middle on disk. Only the three parts together are
    // valid JSON, so a lost or added byte between them would show.
    TReportSpill spill(4);
    spill.Append(QByteArrayView("[1,2,3]"));
    const QString fn = dir.file(QStringLiteral("r.json"));
    WriteSpilledReportFile(fn, QByteArrayView("{\"a\":"), spill, QByteArrayView("}"));
    EXPECT_EQ(ReadFileChecked(fn), QByteArray("{\"a\":[1,2,3]}"));
}

TEST(ReportSpill, AnyTextInEitherModeComesOutAsTheTextWrittenWholeFromMemoryAndFromDisk)
{
    using namespace reportspilltest;
    const testsupport::TempDir dir;
    int written = 0;
    for (const TextCase &c : textCases()) {
        // The code page is set for one case at a time and has to be in place before either file is
        // saved, since both saves must work under the same one.
        const testsupport::ScopedEnvironmentVariable codePage("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(c.codePage));
        // Decoding replaces bytes that are not valid UTF-8 with replacement characters, so the
        // reference text holds those, and the spilled report has to arrive at the same ones from
        // the raw bytes.
        const QString text = c.head + QString::fromUtf8(c.middle) + c.foot;
        for (const TSaveEncodingMode mode : {emAutodetect, emUnicode}) {
            // A spill in memory, and one whose pieces went to its file.
            for (const qsizetype memoryLimit : {qsizetype(4) << 20, qsizetype(1000)}) {
                SCOPED_TRACE(testing::Message() << c.name << (mode == emUnicode ? ", unicode" : ", autodetect")
                                                << (memoryLimit < 4096 ? ", on disk" : ", in memory"));
                // Steps of 777 bytes do cut characters: in the 20-byte latin line the first cut
                // falls at offset 17, behind two of the euro sign's three bytes.
                TReportSpill spill(memoryLimit);
                // Pieces appended that cut characters, as a writer of UTF-8 bytes may.
                for (qsizetype at = 0; at < c.middle.size(); at += 777)
                    spill.Append(QByteArrayView(c.middle).sliced(at, std::min<qsizetype>(777, c.middle.size() - at)));
                // The larger limit of 4 MB exceeds every middle in the table. Middles of up to
                // 1000 bytes stay in memory under the smaller limit too, so the expected state is
                // worked out from the size.
                ASSERT_EQ(spill.OnDisk(), c.middle.size() > memoryLimit);
                // Files of their own, new or over a copy of the file replaced.
                ++written;
                const QString whole = dir.file(QStringLiteral("whole%1.txt").arg(written));
                const QString pieces = dir.file(QStringLiteral("pieces%1.txt").arg(written));
                if (!c.existing.isEmpty()) {
                    dir.write(QStringLiteral("whole%1.txt").arg(written), c.existing);
                    dir.write(QStringLiteral("pieces%1.txt").arg(written), c.existing);
                }
                // Some rows may make the save raise an error. Catching it on both sides lets the
                // test require the same outcome, be it a failure or a file.
                const std::optional<QString> wholeFailure = failureOf([&] { SaveReportText(text, whole, mode); });
                const std::optional<QString> piecesFailure =
                    failureOf([&] { SaveSpilledReportText(pieces, mode, c.head, spill, c.foot); });
                EXPECT_EQ(piecesFailure, wholeFailure);
                // The files are compared after a failure too, so a refused save must leave the
                // same content behind on both ways.
                EXPECT_EQ(ReadFileChecked(pieces), ReadFileChecked(whole));
            }
        }
    }
}

TEST(ReportSpill, AnUnpairedSurrogateIsRefusedAsInTheWholeTextAndLeavesTheFile)
{
    using namespace reportspilltest;
    const testsupport::TempDir dir;
    const testsupport::ScopedEnvironmentVariable codePage("QUELVAR_ANSI_CODEPAGE", QStringLiteral("1252"));
    struct Surrogates
    {
        const char *name;
        QString head;
        QByteArray middle;
        QString foot;
    };
    // Together these two halves make U+1F600; alone, neither is a character that can be encoded.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    // In the first two rows a half stands alone in the whole text. In the third the halves meet
    // across the empty middle and form a valid pair, and in the last they meet as well, because
    // QString::fromUtf8 drops a leading mark. A writer that converts head, middle and foot
    // separately would see a lone half in all four.
    const Surrogates cases[] = {
        {"a high surrogate ends the head", QStringLiteral("Head") + high, "middle", {}},
        {"a low surrogate starts the foot", {}, "middle", QString(low) + QStringLiteral("Foot")},
        {"a pair split by an empty middle", QStringLiteral("Head") + high, {}, QString(low) + QStringLiteral("Foot")},
        {"a pair split by a middle of a mark alone", QString(high), "\xEF\xBB\xBF", QString(low)},
    };
    for (const Surrogates &c : cases) {
        for (const TSaveEncodingMode mode : {emAutodetect, emUnicode}) {
            SCOPED_TRACE(testing::Message() << c.name << (mode == emUnicode ? ", unicode" : ", autodetect"));
            // Both files are set back to "old" before every run, so a refused save can be seen to
            // have left them alone, and no result carries over from the run before.
            const QString whole = dir.write(QStringLiteral("whole.txt"), "old");
            const QString pieces = dir.write(QStringLiteral("pieces.txt"), "old");
            // With a limit of 4, "middle" goes to disk, while the empty middle and the three-byte
            // mark stay in memory.
            TReportSpill spill(4);
            spill.Append(QByteArrayView(c.middle));
            const std::optional<QString> wholeFailure =
                failureOf([&] { SaveReportText(c.head + QString::fromUtf8(c.middle) + c.foot, whole, mode); });
            const std::optional<QString> piecesFailure =
                failureOf([&] { SaveSpilledReportText(pieces, mode, c.head, spill, c.foot); });
            // The test demands agreement rather than an error: where the whole text is refused the
            // pieces must be refused with the same message, and where it is accepted they must be
            // accepted.
            EXPECT_EQ(piecesFailure, wholeFailure);
            EXPECT_EQ(ReadFileChecked(pieces), ReadFileChecked(whole));
        }
    }
}
