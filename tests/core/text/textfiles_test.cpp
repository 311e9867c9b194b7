#include "core/text/ansicodepage.h"
#include "core/text/textfileencoding.h"
#include "core/text/utf8filewriter.h"
#include "text_test_support.h"
#include "../system/unprivileged_run.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

#include <langinfo.h>
#include <locale.h>

using texttests::sc;

namespace textfiletests {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray r;
    for (int v : values)
        r.append(char(v));
    return r;
}

using unprivilegedrun::runWithoutPrivileges;

// Whether the locale the environment names has UTF-8 as its character set.
bool localeIsUtf8()
{
    locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    if (!locale)
        return false;
    const bool utf8 = QByteArray(nl_langinfo_l(CODESET, locale)) == "UTF-8";
    freelocale(locale);
    return utf8;
}

} // namespace textfiletests

using textfiletests::bytes;

TEST(TextFiles, SaveWritesTheChosenEncoding)
{
    // The code page of files written on Windows; a UTF-8 one has tests of its own.
    const testsupport::ScopedEnvironmentVariable codePage("QUELVAR_ANSI_CODEPAGE", QStringLiteral("1252"));
    struct Case
    {
        const char *name;
        QString text;
        TSaveEncodingMode mode;
        QByteArray expected;
    };
    const Case cases[] = {
        {"autodetect plain", "abc", emAutodetect, "abc"},
        {"autodetect beyond the code page", QString("\u0141"), emAutodetect, bytes({0xEF, 0xBB, 0xBF, 0xC5, 0x81})},
        {"autodetect within the code page", QString("\u20AC\u00E9"), emAutodetect, bytes({0x80, 0xE9})},
        {"autodetect empty", "", emAutodetect, ""},
        {"unicode", "abc", emUnicode, bytes({0xEF, 0xBB, 0xBF, 'a', 'b', 'c'})},
        {"unicode empty has no mark", "", emUnicode, ""},
        {"ansi", QString("\u00E9"), emAnsi, bytes({0xE9})},
        {"ansi replaces what it lacks", QString("a\u0141"), emAnsi, "a?"},
    };
    testsupport::TempDir dir;
    for (const auto &c : cases) {
        // A new file each time: a file written over keeps its own encoding.
        const QString fn = dir.file(QStringLiteral("out%1.txt").arg(int(&c - cases)));
        EXPECT_EQ(sc().SaveStr(c.text, fn, c.mode), "");
        EXPECT_EQ(testsupport::readAll(fn), c.expected) << c.name;
    }
}

TEST(TextFiles, LoadReadsBackWhatSaveWrote)
{
    testsupport::TempDir dir;
    const QString fn = dir.file("round.txt");
    const QString texts[] = {"", "plain", QString("caf\u00E9 \u20AC"), QString::fromUcs4(U"\u0141\U0001F600\r\nx"),
                             QString("\uFEFFstarts with a mark")};
    for (const QString &text : texts) {
        for (TSaveEncodingMode mode : {emAnsi, emUnicode, emAutodetect}) {
            sc().SaveStr(text, fn, mode);
            if (mode != emAnsi || AnsiCodePage().decode(AnsiCodePage().encode(text)) == text) {
                EXPECT_EQ(sc().LoadStr(fn), text) << int(mode);
            }
        }
    }
}

TEST(TextFiles, TextsThatWouldNotReadBackAsWrittenAreKeptOrRefused)
{
    struct Case
    {
        const char *name;
        QString text;
        TSaveEncodingMode mode;
        bool refused;
    };
    const QString loneSurrogate = QString("a") + QChar(0xD800) + QString("b");
    const Case cases[] = {
        // In Windows-1252 these characters are the bytes of a byte-order mark.
        {"UTF-16 LE mark as ANSI", QString("\u00FF\u00FEab"), emAnsi, false},
        {"UTF-16 LE mark, autodetect", QString("\u00FF\u00FEab"), emAutodetect, false},
        {"UTF-16 BE mark as ANSI", QString("\u00FE\u00FFab"), emAnsi, false},
        {"UTF-16 BE mark, autodetect", QString("\u00FE\u00FFab"), emAutodetect, false},
        {"UTF-8 mark as ANSI", QString("\u00EF\u00BB\u00BFab"), emAnsi, false},
        {"UTF-8 mark, autodetect", QString("\u00EF\u00BB\u00BFab"), emAutodetect, false},
        {"half a UTF-8 mark, autodetect", QString("\u00EF\u00BBab"), emAutodetect, false},
        {"mark after the start", QString("a\u00FF\u00FE"), emAutodetect, false},
        {"unpaired surrogate, unicode", loneSurrogate, emUnicode, true},
        {"unpaired surrogate, autodetect", loneSurrogate, emAutodetect, true},
        {"lone low surrogate at the end", QString("a") + QChar(0xDC00), emUnicode, true},
        {"paired surrogates", QString::fromUcs4(U"\U0001F600"), emUnicode, false},
    };
    testsupport::TempDir dir;
    const QByteArray old("old content");
    for (const auto &c : cases) {
        const QString fn = dir.write("case.txt", old);
        if (c.refused) {
            EXPECT_THROW(sc().SaveStr(c.text, fn, c.mode), TextError) << c.name;
            EXPECT_EQ(testsupport::readAll(fn), old) << c.name;
        } else {
            sc().SaveStr(c.text, fn, c.mode);
            EXPECT_EQ(sc().LoadStr(fn), c.text) << c.name;
            // Appending goes by the same marks, so it keeps the file readable too.
            sc().SaveAppendStr("z", fn);
            EXPECT_EQ(sc().LoadStr(fn), c.text + "z") << c.name;
        }
    }
    // ANSI still replaces what the code page lacks; it changes no mark-free text.
    const QString fn = dir.file("ansi.txt");
    sc().SaveStr(loneSurrogate, fn, emAnsi);
    EXPECT_EQ(testsupport::readAll(fn), "a?b");
    // An append of an unpaired surrogate to a UTF-8 file is refused as well.
    const QString utf8 = dir.write("utf8.txt", bytes({0xEF, 0xBB, 0xBF, 'x'}));
    EXPECT_THROW(sc().SaveAppendStr(loneSurrogate, utf8), TextError);
    EXPECT_EQ(testsupport::readAll(utf8), bytes({0xEF, 0xBB, 0xBF, 'x'}));
}

TEST(TextFiles, WriterInPiecesWritesWhatSaveWritesAsUnicode)
{
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString texts[] = {"", "abc", QString("caf\u00E9 ") + pair + "\r\nx" + pair,
                             QString("a") + QChar(0xD800) + "b", QString("a") + QChar(0xD800),
                             QString(QChar(0xDC00)) + "a"};
    testsupport::TempDir dir;
    const QString expectedFile = dir.file("whole.txt");
    const QByteArray old("old content");
    for (const QString &text : texts) {
        bool refused = false;
        try {
            sc().SaveStr(text, expectedFile, emUnicode);
        } catch (const TextError &) {
            refused = true;
        }
        // Every cut into two pieces, a surrogate pair's halves apart among them.
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            const QString fn = dir.write("pieces.txt", old);
            const auto writeInPieces = [&] {
                TUtf8FileWriter writer(fn);
                writer.Write(QStringView(text).left(cut));
                writer.Write(QStringView(text).mid(cut));
                writer.Commit();
            };
            if (refused) {
                EXPECT_THROW(writeInPieces(), TextError) << cut;
                EXPECT_EQ(testsupport::readAll(fn), old) << cut;
            } else {
                writeInPieces();
                EXPECT_EQ(testsupport::readAll(fn), testsupport::readAll(expectedFile)) << cut;
            }
        }
    }
}

TEST(TextFiles, LoadDecodesByByteOrderMark)
{
    const testsupport::ScopedEnvironmentVariable codePage("QUELVAR_ANSI_CODEPAGE", QStringLiteral("1252"));
    struct Case
    {
        const char *name;
        QByteArray content;
        QString expected;
    };
    const Case cases[] = {
        {"UTF-16 LE", bytes({0xFF, 0xFE, 'a', 0, 0x41, 0x01, 0x3D, 0xD8, 0x00, 0xDE}),
         QString::fromUcs4(U"a\u0141\U0001F600")},
        {"UTF-16 BE", bytes({0xFE, 0xFF, 0, 'a', 0x01, 0x41}), QString("a\u0141")},
        {"UTF-8", bytes({0xEF, 0xBB, 0xBF, 0xC5, 0x81}), QString("\u0141")},
        {"UTF-8 mark only", bytes({0xEF, 0xBB, 0xBF}), ""},
        {"ANSI", bytes({'a', 0x80, 0xE9}), QString("a\u20AC\u00E9")},
        {"valid UTF-8 without a mark", bytes({0xC5, 0x81}), QString("\u0141")},
        {"empty", "", ""},
    };
    testsupport::TempDir dir;
    for (const auto &c : cases)
        EXPECT_EQ(sc().LoadStr(dir.write("in.txt", c.content)), c.expected) << c.name;
}

TEST(TextFiles, AnsiFilesSurviveLoadAndSaveByteForByte)
{
    const testsupport::ScopedEnvironmentVariable codePage("QUELVAR_ANSI_CODEPAGE", QStringLiteral("1252"));
    // Every byte value, also those the code page leaves undefined.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    testsupport::TempDir dir;
    const QString fn = dir.write("all.txt", all);
    sc().SaveStr(sc().LoadStr(fn), fn, emAnsi);
    EXPECT_EQ(testsupport::readAll(fn), all);
}

TEST(TextFiles, AppendKeepsTheFilesEncoding)
{
    const testsupport::ScopedEnvironmentVariable codePage("QUELVAR_ANSI_CODEPAGE", QStringLiteral("1252"));
    struct Case
    {
        const char *name;
        QByteArray existing;
        QByteArray expected;
    };
    const QString added = QString("\u00E9\u0141");
    const Case cases[] = {
        {"UTF-16 LE", bytes({0xFF, 0xFE, 'a', 0}), bytes({0xFF, 0xFE, 'a', 0, 0xE9, 0, 0x41, 0x01})},
        {"UTF-16 BE", bytes({0xFE, 0xFF, 0, 'a'}), bytes({0xFE, 0xFF, 0, 'a', 0, 0xE9, 0x01, 0x41})},
        {"UTF-8", bytes({0xEF, 0xBB, 0xBF, 'a'}), bytes({0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9, 0xC5, 0x81})},
        // Windows-1252 has no "Ł": the append is refused, never written as "?".
        {"ANSI", "ab", "ab"},
        {"one byte", "a", "a"},
        {"empty file is encoded as a new one", "", bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 0xC5, 0x81})},
    };
    testsupport::TempDir dir;
    for (const auto &c : cases) {
        const QString fn = dir.write("log.txt", c.existing);
        if (c.expected == c.existing) {
            try {
                sc().SaveAppendStr(added, fn);
                ADD_FAILURE() << c.name << ": appended";
            } catch (const TextFileError &e) {
                EXPECT_EQ(e.fileName(), fn);
                EXPECT_TRUE(e.message().contains(QStringLiteral("windows-1252"))) << e.message().toStdString();
            }
        } else {
            EXPECT_EQ(sc().SaveAppendStr(added, fn), "");
        }
        EXPECT_EQ(testsupport::readAll(fn), c.expected) << c.name;
    }
    // Within the code page the append goes in it.
    const QString ansi = dir.write("ansi.log", "ab");
    sc().SaveAppendStr(QString("\u00E9"), ansi);
    EXPECT_EQ(testsupport::readAll(ansi), bytes({'a', 'b', 0xE9}));
    // A missing file is created as with emAutodetect, and no line break is added.
    const QString fresh = dir.file("fresh.log");
    sc().SaveAppendStr("ab", fresh);
    sc().SaveAppendStr("c", fresh);
    EXPECT_EQ(testsupport::readAll(fresh), "abc");
    // UTF-16 files read back whole after appends.
    const QString wide = dir.write("wide.log", bytes({0xFE, 0xFF, 0, 'a'}));
    sc().SaveAppendStr(added, wide);
    EXPECT_EQ(sc().LoadStr(wide), "a" + added);
}

// A Windows-1252 file under a UTF-8 code page, whose only byte beyond ASCII
// lies far from both ends: an append, a detected save over it and a string
// collection's save all go back in Windows-1252, judged on the whole file.
TEST(TextFiles, AWindows1252FileIsJudgedOnTheWholeFile)
{
    const testsupport::ScopedEnvironmentVariable codePage("QUELVAR_ANSI_CODEPAGE", QStringLiteral("UTF-8"));
    ASSERT_TRUE(AnsiCodePageIsUtf8());
    const QByteArray filler = QByteArray("line of plain text\r\n").repeated(5000);
    const QByteArray content = filler + "caf\xE9\r\n" + filler;
    const QString greeting = QString("Gr\u00FC\u00DFe");
    const QByteArray greetingBytes("Gr\xFC\xDF" "e");
    testsupport::TempDir dir;

    const QString appended = dir.write("append.txt", content);
    sc().SaveAppendStr(greeting, appended);
    EXPECT_TRUE(testsupport::readAll(appended) == content + greetingBytes);

    const QString saved = dir.write("save.txt", content);
    sc().SaveStr(sc().LoadStr(saved) + greeting, saved, emAutodetect);
    EXPECT_TRUE(testsupport::readAll(saved) == content + greetingBytes);
    EXPECT_EQ(TextFileEncodingOf(saved), TTextFileEncoding::Legacy);

    // What the code page cannot hold turns the file into UTF-8 as a whole, never a mix.
    sc().SaveStr(sc().LoadStr(saved) + QString("\u0141"), saved, emAutodetect);
    EXPECT_EQ(sc().LoadStr(saved), QString::fromLatin1(content + greetingBytes) + QString("\u0141"));
}

TEST(TextFiles, FailedSaveLeavesTheOldFile)
{
    using P = QFile::Permission;
    const QFile::Permissions everyoneReads = P::ReadOwner | P::ReadGroup | P::ReadOther;
    const QFile::Permissions everyoneEnters = P::ExeOwner | P::ExeGroup | P::ExeOther;
    const QFile::Permissions everyoneWrites = P::WriteOwner | P::WriteGroup | P::WriteOther;
    testsupport::TempDir dir;
    QFile::setPermissions(dir.path(), everyoneReads | everyoneEnters | P::WriteOwner);
    const QByteArray old("old content");

    // The file may be written, but its folder cannot take a new one: the file
    // is written in place rather than refused.
    const QString fn = dir.write("locked/keep.txt", old);
    QFile::setPermissions(fn, everyoneReads | everyoneWrites);
    QFile::setPermissions(dir.file("locked"), everyoneReads | everyoneEnters);
    const int result = textfiletests::runWithoutPrivileges([&fn] {
        try {
            StringCollection->SaveStr(QString("new \u0141"), fn, emAutodetect);
            return 0;
        } catch (const TextFileError &) {
            return 1;
        } catch (...) {
            return 3;
        }
    });
    QFile::setPermissions(dir.file("locked"), everyoneReads | everyoneEnters | P::WriteOwner);
    EXPECT_EQ(result, 0) << "0: written; 1: refused; 3: wrong error";
    EXPECT_EQ(sc().LoadStr(fn), QString("new \u0141"));
    EXPECT_EQ(QDir(dir.file("locked")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep.txt")});

    // A read-only file in a writable folder is not replaced either.
    const QString readOnly = dir.write("open/ro.txt", old);
    QFile::setPermissions(dir.file("open"), everyoneReads | everyoneEnters | everyoneWrites);
    QFile::setPermissions(readOnly, everyoneReads);
    const int roResult = textfiletests::runWithoutPrivileges([&readOnly] {
        try {
            StringCollection->SaveStr("new", readOnly, emAnsi);
            return 1;
        } catch (const TextFileError &) {
            return 0;
        }
    });
    EXPECT_EQ(roResult, 0);
    EXPECT_EQ(testsupport::readAll(readOnly), old);
}

TEST(TextFiles, SaveKeepsTheFilesPermissions)
{
    testsupport::TempDir dir;
    const QString fn = dir.write("private.txt", "secret");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner;
    QFile::setPermissions(fn, mode);
    sc().SaveStr("changed", fn, emAnsi);
    EXPECT_EQ(QFile::permissions(fn) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), mode);
}

TEST(TextFiles, Errors)
{
    testsupport::TempDir dir;
    const QString fn = dir.file("never.txt");
    try {
        sc().SaveStr("x", fn, static_cast<TSaveEncodingMode>(7));
        FAIL() << "no error for an unknown encoding";
    } catch (const TextError &e) {
        EXPECT_EQ(e.message(), "Unknown encoding ... ");
    }
    EXPECT_FALSE(QFile::exists(fn));
    EXPECT_THROW(sc().LoadStr(fn), TextFileError);
    EXPECT_THROW(sc().SaveStr("x", dir.file("no/such/folder/x.txt"), emAnsi), TextFileError);
}

TEST(TextFiles, AnsiCodePageFollowsTheEnvironment)
{
    struct Case
    {
        const char *setting;
        QString text;
        QByteArray expected;
    };
    const QString barredL("\u0141"); // in Windows-1250 (as A3), not in Windows-1252
    const QByteArray barredLUtf8 = bytes({0xEF, 0xBB, 0xBF, 0xC5, 0x81});
    const bool localeIsUtf8 = textfiletests::localeIsUtf8();
    const Case cases[] = {
        {"1250", barredL, bytes({0xA3})},
        {"windows-1250", barredL, bytes({0xA3})},
        {"no-such-code-page", barredL, barredLUtf8},
        // Unset: the locale's character set, which holds the letter when it is UTF-8.
        {"", barredL, localeIsUtf8 ? barredLUtf8.mid(3) : barredLUtf8},
        {"932", QString("\u65E5\u672C"), bytes({0x93, 0xFA, 0x96, 0x7B})},
    };
    testsupport::TempDir dir;
    for (const auto &c : cases) {
        // A new file each time: a file written over keeps its own encoding.
        const QString fn = dir.file(QStringLiteral("cp%1.txt").arg(int(&c - cases)));
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(c.setting));
        sc().SaveStr(c.text, fn, emAutodetect);
        EXPECT_EQ(testsupport::readAll(fn), c.expected) << c.setting;
        EXPECT_EQ(sc().LoadStr(fn), c.text) << c.setting;
    }
}

// Plain ASCII bytes decode as themselves only where the code page says so: not in a
// code page that gives 0x5C another character, nor in a stateful one.
TEST(TextFiles, AsciiBytesDecodeByTheCodePage)
{
    struct Case
    {
        const char *codePage;
        QByteArray bytes;
        QString expected;
    };
    const Case cases[] = {
        {"windows-1252", "a\\b ~", QString("a\\b ~")},
        // Sixteen bytes are widened at a time: a byte that is not ASCII in a block or in
        // the tail after the blocks still goes to the code page.
        {"windows-1252", QByteArray(35, 'a'), QString(35, u'a')},
        {"windows-1252", QByteArray(20, 'a') + "\xE9" + QByteArray(14, 'b'),
         QString(20, u'a') + QChar(0xE9) + QString(14, u'b')},
        {"windows-1252", QByteArray(34, 'a') + "\x80", QString(34, u'a') + QChar(0x20AC)},
        {"windows-932", "x\\y", QString("x\\y")},
        {"ibm-943_P130-1999", "x\\y", QString("x\u00A5y")},
        {"ibm-1047", "ABC", QString("\u00A0\u00E2\u00E4")},
        {"UTF-7", "+AGE-", QString("a")},
        {"ISO-2022-JP", "\x1B$B$\"\x1B(B", QString("\u3042")},
    };
    for (const Case &c : cases) {
        const CodePageConverter converter(c.codePage);
        if (!converter.isValid())
            continue; // the ICU data at hand lacks this code page
        EXPECT_EQ(converter.decode(c.bytes), c.expected) << c.codePage;
    }
}

TEST(TextFiles, UniformLineBreakNamesTheOneKindOfBreakOrNone)
{
    const struct
    {
        const char *text;
        const char *lineBreak;
    } cases[] = {
        {"", ""},
        {"one line", ""},
        {"one\ntwo\n", "\n"},
        {"one\r\ntwo\r\n", "\r\n"},
        {"one\rtwo", "\r"},
        {"\r\n", "\r\n"},
        {"\n\r", ""},                // an LF, then a lone CR
        {"one\r\ntwo\nthree", ""},   // CRLF, then LF
        {"one\ntwo\r\n", ""},        // LF, then CRLF
        {"one\r\r\ntwo", ""},        // a lone CR before a CRLF
        {"one\rtwo\r", "\r"},        // a final CR has no LF after it
        {"one\r\ntwo\r", ""},        // CRLF, then a final lone CR
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QByteArray(c.text).toHex().toStdString());
        EXPECT_EQ(UniformLineBreak(QString::fromLatin1(c.text)), QString::fromLatin1(c.lineBreak));
    }
}
