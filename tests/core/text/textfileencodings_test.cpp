// Text files without a byte-order mark under a UTF-8 and under a Latin-1 code
// page: what each reader finds in them, and what each writer puts back.
#include "core/text/ansicodepage.h"
#include "core/text/inidocument.h"
#include "core/text/textfileencoding.h"
#include "text_test_support.h"
#include "test_support.h"

#include <QFile>

using texttests::sc;

namespace textencodingtests {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray r;
    for (int v : values)
        r.append(char(v));
    return r;
}

// A sample file as another program wrote it, the text it holds and the
// encoding a reader should find, under the UTF-8 and under the Latin-1 code page.
struct Sample
{
    const char *name;
    QByteArray content;
    QString text;
    TTextFileEncoding underUtf8;
    TTextFileEncoding underLatin1;
};

const QString cologne = QStringLiteral("K\u00F6ln");
const QString greeting = QStringLiteral("Gr\u00FC\u00DFe \u00E9t\u00E9");

const Sample samples[] = {
    {"UTF-8 without a mark", bytes({'K', 0xC3, 0xB6, 'l', 'n'}), cologne, TTextFileEncoding::Utf8,
     TTextFileEncoding::Utf8},
    {"UTF-8 with a mark", bytes({0xEF, 0xBB, 0xBF, 'K', 0xC3, 0xB6, 'l', 'n'}), cologne, TTextFileEncoding::Utf8Bom,
     TTextFileEncoding::Utf8Bom},
    {"UTF-16 LE", bytes({0xFF, 0xFE, 'K', 0, 0xF6, 0, 'l', 0, 'n', 0}), cologne, TTextFileEncoding::Utf16Le,
     TTextFileEncoding::Utf16Le},
    {"UTF-16 BE", bytes({0xFE, 0xFF, 0, 'K', 0, 0xF6, 0, 'l', 0, 'n'}), cologne, TTextFileEncoding::Utf16Be,
     TTextFileEncoding::Utf16Be},
    {"Windows-1252 with accented letters", bytes({'G', 'r', 0xFC, 0xDF, 'e', ' ', 0xE9, 't', 0xE9}), greeting,
     TTextFileEncoding::Legacy, TTextFileEncoding::Ansi},
    {"plain ASCII", "plain\r\ntext", QStringLiteral("plain\r\ntext"), TTextFileEncoding::Ansi,
     TTextFileEncoding::Ansi},
};

// The two code pages a run may have: the one of current systems, and an older one.
struct CodePage
{
    const char *setting;
    bool utf8;
};
const CodePage codePages[] = {{"UTF-8", true}, {"ISO-8859-1", false}};

} // namespace textencodingtests

using textencodingtests::codePages;
using textencodingtests::cologne;
using textencodingtests::CodePage;
using textencodingtests::Sample;
using textencodingtests::samples;

TEST(TextFileEncodings, ReadersFindTheTextAndTheEncoding)
{
    testsupport::TempDir dir;
    for (const CodePage &cp : codePages) {
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(cp.setting));
        ASSERT_EQ(AnsiCodePageIsUtf8(), cp.utf8) << cp.setting;
        for (const Sample &s : samples) {
            const TTextFileEncoding expected = cp.utf8 ? s.underUtf8 : s.underLatin1;
            const QString fn = dir.write("sample.txt", s.content);
            TTextFileEncoding found = TTextFileEncoding::Utf16Be;
            EXPECT_EQ(LoadTextFile(fn, found), s.text) << cp.setting << ": " << s.name;
            EXPECT_EQ(found, expected) << cp.setting << ": " << s.name;
            found = TTextFileEncoding::Utf16Be;
            EXPECT_EQ(DecodeTextFile(s.content, found), s.text) << cp.setting << ": " << s.name;
            EXPECT_EQ(found, expected) << cp.setting << ": " << s.name;
        }
    }
}

TEST(TextFileEncodings, WritingBackInTheFoundEncodingKeepsTheBytes)
{
    testsupport::TempDir dir;
    for (const CodePage &cp : codePages) {
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(cp.setting));
        for (const Sample &s : samples) {
            const QString fn = dir.write("round.txt", s.content);
            TTextFileEncoding found = TTextFileEncoding::Ansi;
            const QString text = LoadTextFile(fn, found);
            SaveTextFile(text, fn, found);
            EXPECT_EQ(testsupport::readAll(fn), s.content) << cp.setting << ": " << s.name;
            // An INI file changed in one line keeps its encoding and mark too.
            const QString ini = dir.write("round.ini", s.content);
            IniDocument doc = IniDocument::read(ini);
            doc.setValue("Added", "key", "v");
            ASSERT_TRUE(doc.write(ini));
            TTextFileEncoding iniFound = TTextFileEncoding::Ansi;
            const QString changed = LoadTextFile(ini, iniFound);
            EXPECT_TRUE(changed.startsWith(s.text) && changed.contains("[Added]") && changed.contains("key=v"))
                << cp.setting << ": " << s.name << ": " << changed.toStdString();
            EXPECT_EQ(iniFound, found) << cp.setting << ": " << s.name;
            EXPECT_TRUE(testsupport::readAll(ini).startsWith(s.content)) << cp.setting << ": " << s.name;
        }
    }
}

TEST(TextFileEncodings, AppendingKeepsTheEncodingTheFileHas)
{
    const QString added = QStringLiteral(" \u00E4");
    testsupport::TempDir dir;
    for (const CodePage &cp : codePages) {
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(cp.setting));
        for (const Sample &s : samples) {
            const QString fn = dir.write("append.txt", s.content);
            TTextFileEncoding before = TTextFileEncoding::Ansi;
            LoadTextFile(fn, before);
            sc().SaveAppendStr(added, fn);
            TTextFileEncoding after = TTextFileEncoding::Ansi;
            EXPECT_EQ(LoadTextFile(fn, after), s.text + added) << cp.setting << ": " << s.name;
            // Plain ASCII became the code page's own text.
            if (before != TTextFileEncoding::Ansi) {
                EXPECT_EQ(after, before) << cp.setting << ": " << s.name;
            }
        }
    }
}

// Which bytes "ANSI" and automatic writes give under each code page.
TEST(TextFileEncodings, AnsiWritesFollowTheCodePage)
{
    struct Case
    {
        const char *setting;
        QString text;
        TSaveEncodingMode mode;
        QByteArray expected;
    };
    using textencodingtests::bytes;
    const QByteArray cologneUtf8 = bytes({'K', 0xC3, 0xB6, 'l', 'n'});
    const QByteArray mark = bytes({0xEF, 0xBB, 0xBF});
    const Case cases[] = {
        {"UTF-8", cologne, emAnsi, cologneUtf8},
        {"UTF-8", cologne, emAutodetect, cologneUtf8},
        {"UTF-8", cologne, emUnicode, mark + cologneUtf8},
        {"UTF-8", QStringLiteral("\u0141"), emAutodetect, bytes({0xC5, 0x81})},
        // A text that starts with U+FEFF keeps it only behind a mark.
        {"UTF-8", QStringLiteral("\uFEFFa"), emAnsi, mark + mark + "a"},
        {"UTF-8", QString("a") + QChar(0xD800), emAnsi, "a?"},
        {"ISO-8859-1", cologne, emAnsi, bytes({'K', 0xF6, 'l', 'n'})},
        {"ISO-8859-1", cologne, emAutodetect, bytes({'K', 0xF6, 'l', 'n'})},
        {"ISO-8859-1", QStringLiteral("\u0141"), emAutodetect, mark + bytes({0xC5, 0x81})},
        // Latin-1 bytes that are valid UTF-8 would be read back as UTF-8.
        {"ISO-8859-1", QStringLiteral("\u00C3\u00B6"), emAutodetect, mark + bytes({0xC3, 0x83, 0xC2, 0xB6})},
        {"ISO-8859-1", QStringLiteral("\u00C3\u00B6"), emAnsi, mark + bytes({0xC3, 0x83, 0xC2, 0xB6})},
    };
    testsupport::TempDir dir;
    for (const Case &c : cases) {
        // A new file each time: a file written over keeps its own encoding.
        const QString fn = dir.file(QStringLiteral("ansi%1.txt").arg(int(&c - cases)));
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(c.setting));
        sc().SaveStr(c.text, fn, c.mode);
        EXPECT_EQ(testsupport::readAll(fn), c.expected) << c.setting << " " << int(c.mode);
        if (QStringView(c.text).isValidUtf16()) {
            EXPECT_EQ(sc().LoadStr(fn), c.text) << c.setting << " " << int(c.mode);
        }
    }
}

// One encoding for a file written run after run, whatever it holds.
TEST(TextFileEncodings, UnicodeSaveModeWritesEveryTextAlike)
{
    testsupport::TempDir dir;
    const QString fn = dir.file("run.log");
    for (const CodePage &cp : codePages) {
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(cp.setting));
        for (const QString &text : {QStringLiteral("plain"), cologne, QStringLiteral("\u0141")}) {
            sc().SaveStr(text, fn, UnicodeSaveMode());
            TTextFileEncoding found = TTextFileEncoding::Ansi;
            EXPECT_EQ(LoadTextFile(fn, found), text);
            EXPECT_EQ(testsupport::readAll(fn).startsWith("\xEF\xBB\xBF"), !cp.utf8) << cp.setting;
            EXPECT_EQ(testsupport::readAll(fn).endsWith(text.toUtf8()), true) << cp.setting;
        }
    }
}

// Where the code page is UTF-8, a log written on Windows gets Windows-1252 appended,
// judged by the start and the end of the file.
TEST(TextFileEncodings, AppendingToALongWindowsLogStaysWindows1252)
{
    const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QStringLiteral("UTF-8"));
    testsupport::TempDir dir;
    struct Case
    {
        const char *name;
        QByteArray content;
        QByteArray appended;
    };
    const QByteArray middle(200 * 1024, 'x');
    const Case cases[] = {
        {"accent at the start", "\xE9" + middle, "\xE4"},
        {"accent at the end", middle + "\xE9", "\xE4"},
        {"UTF-8 at the end", middle + "\xC3\xA9", "\xC3\xA4"},
        // A UTF-8 sequence cut by the window is not taken for Windows-1252.
        {"UTF-8 across the window", QByteArray(64 * 1024 - 1, 'y') + "\xC3\xA9" + middle, "\xC3\xA4"},
    };
    for (const Case &c : cases) {
        const QString fn = dir.write("long.log", c.content);
        sc().SaveAppendStr(QStringLiteral("\u00E4"), fn);
        EXPECT_EQ(testsupport::readAll(fn), c.content + c.appended) << c.name;
    }
}
