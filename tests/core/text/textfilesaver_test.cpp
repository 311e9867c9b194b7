// A text file saved from pieces of its text: the bytes SaveStr writes for the
// whole text, however the pieces cut its characters, in every code page and
// over every kind of file it may replace.
#include "core/text/textfilesaver.h"
#include "core/text/texterror.h"
#include "text_test_support.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

using texttests::sc;

namespace textfilesavertests {

// Gives the pieces to Scan (scan) or to Write.
using Pieces = std::function<void(TTextFileSaver &saver, bool scan)>;

void saveInPieces(const QString &fn, TSaveEncodingMode mode, const Pieces &pieces)
{
    TTextFileSaver saver(fn, mode);
    if (saver.NeedsScan())
        pieces(saver, true);
    pieces(saver, false);
    saver.Commit();
}

// A UTF-8 run cut into the pieces, between a text head and foot.
Pieces runOf(const QString &head, const QList<QByteArray> &run, const QString &foot)
{
    return [=](TTextFileSaver &saver, bool scan) {
        scan ? saver.Scan(head) : saver.Write(head);
        for (const QByteArray &piece : run)
            scan ? saver.ScanUtf8(piece) : saver.WriteUtf8(piece);
        scan ? saver.Scan(foot) : saver.Write(foot);
    };
}

// UTF-16 text cut into the pieces.
Pieces textOf(const QStringList &texts)
{
    return [=](TTextFileSaver &saver, bool scan) {
        for (const QString &text : texts)
            scan ? saver.Scan(text) : saver.Write(text);
    };
}

// The cuts of bytes tried: at every place in two, and in pieces of one byte.
QList<QList<QByteArray>> cutsOf(const QByteArray &bytes)
{
    QList<QList<QByteArray>> cuts;
    for (qsizetype at = 0; at <= bytes.size(); ++at)
        cuts.append({bytes.first(at), bytes.sliced(at)});
    QList<QByteArray> single;
    for (const char c : bytes)
        single.append(QByteArray(1, c));
    cuts.append(single);
    return cuts;
}

// What a save raised, if anything.
std::optional<QString> failureOf(const std::function<void()> &save)
{
    try {
        save();
    } catch (const TextError &e) {
        return e.message();
    }
    return std::nullopt;
}

QByteArray utf8(const char16_t *text)
{
    return QStringView(text).toUtf8();
}

// Code pages of each kind: single-byte, UTF-8, multi-byte, and one that does
// not hold ASCII as it is.
const char *const saverCodePages[] = {"1252", "UTF-8", "windows-936", "ibm-037"};

// The files replaced: none, plain ASCII, in the code page, UTF-8 with and
// without a mark, UTF-16.
const QByteArray saverExistingFiles[] = {
    {}, "old", "caf\xE9", QByteArray("\xEF\xBB\xBFold", 6), "caf\xC3\xA9", QByteArray("\xFF\xFEo\0", 4),
};

class Saves
{
public:
    // Saves the pieces and the whole text over a copy of existing each, and
    // tells whether both wrote the same bytes or refused alike.
    void expectAlike(const QString &whole, const QByteArray &existing, TSaveEncodingMode mode, const Pieces &pieces)
    {
        ++m_count;
        const QString wholeName = QStringLiteral("whole%1.txt").arg(m_count);
        const QString piecesName = QStringLiteral("pieces%1.txt").arg(m_count);
        if (!existing.isEmpty()) {
            m_dir.write(wholeName, existing);
            m_dir.write(piecesName, existing);
        }
        const std::optional<QString> wholeFailure =
            failureOf([&] { sc().SaveStr(whole, m_dir.file(wholeName), mode); });
        const std::optional<QString> piecesFailure =
            failureOf([&] { saveInPieces(m_dir.file(piecesName), mode, pieces); });
        EXPECT_EQ(piecesFailure, wholeFailure);
        EXPECT_EQ(testsupport::readAll(m_dir.file(piecesName)), testsupport::readAll(m_dir.file(wholeName)));
    }

private:
    testsupport::TempDir m_dir;
    int m_count = 0;
};

} // namespace textfilesavertests

TEST(TextFileSaver, AUtf8RunCutAnywhereGivesTheBytesOfTheWholeText)
{
    using namespace textfilesavertests;
    const QByteArray runs[] = {
        "abc",
        utf8(u"caf\u00e9 \u20ac"),
        utf8(u"\u0141\u4e2d"),
        utf8(u"\u00c3\u00a9"),      // its Windows-1252 bytes are valid UTF-8
        utf8(u"\u00ff\u00fex"),     // its Windows-1252 bytes are a UTF-16 mark
        utf8(u"\ufeffa\u00e9"),     // a mark at the start of a run is no character
        utf8(u"\ufeff\ufeffa"),
        utf8(u"\U0001F600 \u00e9"),
        "\xE2\x82 \xC3( \xF0\x9F\x98", // no UTF-8
        "\xEF\xBB",
        {},
    };
    Saves saves;
    for (const char *codePage : {"1252", "UTF-8"}) {
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(codePage));
        for (const QByteArray &run : runs) {
            for (const QList<QByteArray> &cut : cutsOf(run)) {
                SCOPED_TRACE(testing::Message() << codePage << ", run " << run.toHex().constData() << " cut in "
                                                << cut.size() << " at " << (cut.isEmpty() ? 0 : cut.front().size()));
                saves.expectAlike(QString::fromUtf8(run), {}, emAutodetect, runOf({}, cut, {}));
            }
            // Behind a head whose bytes may join the run's into a mark or into UTF-8.
            SCOPED_TRACE(testing::Message() << codePage << ", run " << run.toHex().constData() << " behind a head");
            saves.expectAlike(QStringLiteral("\u00ef") + QString::fromUtf8(run), {}, emAutodetect,
                              runOf(QStringLiteral("\u00ef"), cutsOf(run).back(), {}));
        }
    }
}

TEST(TextFileSaver, TheEncodingIsTheWholeTextsInEveryCodePageOverEveryFile)
{
    using namespace textfilesavertests;
    const QByteArray runs[] = {
        "abc",
        utf8(u"caf\u00e9 \u20ac"),
        utf8(u"\u0141\u4e2d"),
        utf8(u"\u00c3\u00a9"),
        utf8(u"\u00ff\u00fex"),
        utf8(u"\ufeffa\u00e9"),
        utf8(u"\U0001F600 \u00e9"),
    };
    Saves saves;
    for (const char *codePage : saverCodePages) {
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(codePage));
        for (const QByteArray &existing : saverExistingFiles) {
            for (const QByteArray &run : runs) {
                SCOPED_TRACE(testing::Message() << codePage << ", over " << existing.toHex().constData() << ", run "
                                                << run.toHex().constData());
                saves.expectAlike(QString::fromUtf8(run), existing, emAutodetect, runOf({}, cutsOf(run).back(), {}));
            }
        }
    }
}

TEST(TextFileSaver, ACodePageWithAShiftStateKeepsItAcrossPieces)
{
    using namespace textfilesavertests;
    // ISO-2022-JP shifts into its double-byte set and back by escapes, UTF-7
    // into base64 and back: a piece must not close what the next continues.
    const QByteArray runs[] = {utf8(u"ab\u65e5\u672c\u8a9ecd\u65e5"), utf8(u"\u00e9\u00e8 x \u20ac")};
    Saves saves;
    for (const char *codePage : {"ISO-2022-JP", "UTF-7"}) {
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(codePage));
        for (const QByteArray &run : runs) {
            for (const QList<QByteArray> &cut : cutsOf(run)) {
                SCOPED_TRACE(testing::Message() << codePage << ", run " << run.toHex().constData() << " cut in "
                                                << cut.size() << " at " << (cut.isEmpty() ? 0 : cut.front().size()));
                saves.expectAlike(QStringLiteral("\u65e5") + QString::fromUtf8(run), {}, emAutodetect,
                                  runOf(QStringLiteral("\u65e5"), cut, {}));
            }
        }
    }
}

TEST(TextFileSaver, TextCutAnywhereGivesTheBytesOfTheWholeText)
{
    using namespace textfilesavertests;
    const QString texts[] = {
        QStringLiteral("a\U0001F600b"),
        QStringLiteral("\ufeff\u00e9"),
        QString(QChar(0xD83D)) + QStringLiteral("ab"), // an unpaired surrogate
        QStringLiteral("ab") + QChar(0xDE00),
    };
    Saves saves;
    for (const char *codePage : {"1252", "UTF-8"}) {
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(codePage));
        for (const QByteArray &existing : {QByteArray(), QByteArray("\xFF\xFEo\0", 4)}) {
            for (const TSaveEncodingMode mode : {emAutodetect, emUnicode}) {
                for (const QString &text : texts) {
                    for (qsizetype at = 0; at <= text.size(); ++at) {
                        SCOPED_TRACE(testing::Message() << codePage << ", over " << existing.toHex().constData()
                                                        << ", mode " << mode << ", cut at " << at);
                        saves.expectAlike(text, existing, mode, textOf({text.first(at), text.sliced(at)}));
                    }
                }
            }
        }
    }
}

TEST(TextFileSaver, ScansPlainAsciiUnreadOnlyWhereTheCodePageHoldsItAsItIs)
{
    using namespace textfilesavertests;
    const testsupport::TempDir dir;
    struct Case
    {
        const char *codePage;
        bool unread;
    };
    for (const Case c : {Case{"1252", true}, Case{"windows-936", true}, Case{"ibm-037", false}}) {
        SCOPED_TRACE(c.codePage);
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(c.codePage));
        const QString whole = dir.file(QStringLiteral("whole.txt"));
        const QString pieces = dir.file(QStringLiteral("pieces.txt"));
        sc().SaveStr(QStringLiteral("\u00e9ascii"), whole, emAutodetect);
        TTextFileSaver saver(pieces, emAutodetect);
        ASSERT_TRUE(saver.NeedsScan());
        saver.Scan(QStringLiteral("\u00e9"));
        EXPECT_EQ(saver.ScanAscii(5), c.unread);
        if (!c.unread)
            saver.ScanUtf8("ascii");
        saver.Write(QStringLiteral("\u00e9"));
        saver.WriteUtf8("ascii");
        saver.Commit();
        EXPECT_EQ(testsupport::readAll(pieces), testsupport::readAll(whole));
    }
}

TEST(TextFileSaver, NeedsNoScanWhereTheEncodingDoesNotDependOnTheText)
{
    using namespace textfilesavertests;
    const testsupport::TempDir dir;
    const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QStringLiteral("UTF-8"));
    EXPECT_FALSE(TTextFileSaver(dir.file(QStringLiteral("new.txt")), emAutodetect).NeedsScan());
    EXPECT_FALSE(TTextFileSaver(dir.file(QStringLiteral("new.txt")), emUnicode).NeedsScan());
    const QString ansi = dir.write(QStringLiteral("ansi.txt"), "caf\xE9");
    EXPECT_TRUE(TTextFileSaver(ansi, emAutodetect).NeedsScan());
}

TEST(TextFileSaver, LeavesTheFileAsItWasWithoutCommit)
{
    using namespace textfilesavertests;
    const testsupport::TempDir dir;
    const QString fn = dir.write(QStringLiteral("old.txt"), "old");
    {
        TTextFileSaver saver(fn, emUnicode);
        saver.Write(QStringLiteral("new text"));
    }
    EXPECT_EQ(testsupport::readAll(fn), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.txt")});
}
