// The RTF reader: text, formatting, code pages, Unicode, links, skipped
// destinations, and texts that are not RTF or are broken.
#include "script/suite/rtfreader.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The format of the first character of the first place that shows the text.
QTextCharFormat formatOf(QTextDocument &document, const QString &text)
{
    // toPlainText swaps no-break spaces and line separators for blanks and line feeds one for one,
    // so an index into it is also a cursor position. The first match counts: a text looked for
    // here must not occur earlier in the document.
    const int position = int(document.toPlainText().indexOf(text));
    if (position < 0) {
        // A missing text fails the test and gives back an empty format, so the caller's own checks
        // still run.
        ADD_FAILURE() << "no text " << text.toStdString();
        return {};
    }
    QTextCursor cursor(&document);
    // charFormat tells the format of the character before the cursor, hence the step past the
    // first character. With "bold" at position 6 the cursor goes to 7 and reads the "b"; at 6 it
    // would read the blank before it.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// The blocks' texts joined by line feeds, with line separators and
// no-break spaces as they are.
QString blockText(const QTextDocument &document)
{
    // toPlainText would turn the U+2028 of \line into a line feed and the U+00A0 of \~ into a
    // blank, and the cases below could no longer tell them from \par and a typed blank.
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks.append(block.text());
    return blocks.join(QLatin1Char('\n'));
}

// Each call loads into a document of its own, so no text or format of one case reaches the next.
QString readText(const QString &rtf)
{
    QTextDocument document;
    LoadRtfDocument(document, rtf);
    return blockText(document);
}

} // namespace

TEST(RtfReader, ReadsTheTextOfEachConstruct)
{
    struct Case
    {
        const char *name;
        QString rtf;
        QString text;
    };
    const QList<Case> cases{
        {"paragraphs and breaks", QStringLiteral("{\\rtf1\\ansi One\\par Two\\line Three\\tab Four}"),
         QStringLiteral("One\nTwo\u2028Three\tFour")},
        {"escaped characters", QStringLiteral("{\\rtf1 a\\{b\\}c\\\\d\\~e\\-f\\_g}"), QStringLiteral("a{b}c\\d\u00A0ef\u2011g")},
        {"line ends in the source are no text", QStringLiteral("{\\rtf1 one\r\ntwo\r\n\\\r\nthree}"),
         QStringLiteral("onetwo\nthree")},
        {"windows-1252 bytes", QStringLiteral("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80}"), QStringLiteral("caf\u00e9 \u20ac")},
        {"the document's code page", QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 \\'c4\\'e0}"), QStringLiteral("\u0414\u0430")},
        {"a font's character set",
         QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}}\\f1 \\'e1\\f0 \\'e1}"),
         QStringLiteral("\u03b1\u00e1")},
        {"two-byte code page", QStringLiteral("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa}"), QStringLiteral("\u65e5")},
        {"unicode with its fallback skipped", QStringLiteral("{\\rtf1 \\u8364?x\\uc2\\u-3913\\'81\\'82y}"),
         QStringLiteral("\u20acx\uf0b7y")},
        {"surrogate pair", QStringLiteral("{\\rtf1\\uc0\\u-10179\\u-8704 }"), QStringLiteral("\U0001F600")},
        {"a lone surrogate", QStringLiteral("{\\rtf1\\uc0\\u-10179 x}"), QStringLiteral("\ufffdx")},
        {"named characters", QStringLiteral("{\\rtf1 \\lquote a\\rquote  \\ldblquote b\\rdblquote  \\bullet \\emdash}"),
         QStringLiteral("\u2018a\u2019 \u201cb\u201d \u2022\u2014")},
        {"tables and information skipped",
         QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{Normal;}}"
                        "{\\info{\\title T}{\\author A}}{\\*\\generator G;}text}"),
         QStringLiteral("text")},
        {"unknown destinations skipped, unknown words ignored",
         QStringLiteral("{\\rtf1 a{\\*\\foo b{c}}d\\unknownword42 e{\\pict\\pngblip 89504e47}f}"), QStringLiteral("adef")},
        {"binary data skipped", QStringLiteral("{\\rtf1 a{\\*\\blob\\bin5 }{}}b}c}"), QStringLiteral("ac")},
        {"field results shown, instructions not", QStringLiteral("{\\rtf1{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}"),
         QStringLiteral("7")},
        {"table cells and rows", QStringLiteral("{\\rtf1 a\\cell b\\cell\\row c}"), QStringLiteral("a\tb\t\nc")},
        {"plain text without RTF", QStringLiteral("just words"), QStringLiteral("just words")},
        {"unbalanced braces", QStringLiteral("}}{\\rtf1 {{x}"), QStringLiteral("x")},
        {"truncated escapes", QStringLiteral("{\\rtf1 a\\'4"), QStringLiteral("a")},
        {"a lone backslash", QStringLiteral("{\\rtf1 a\\"), QStringLiteral("a")},
        {"control characters and frame markers", QStringLiteral("{\\rtf1\\uc0 a\\u0 b\\u-560 c\\u65532 d}"),
         QStringLiteral("ab\ufffdc\ufffdd")},
        {"huge numbers", QStringLiteral("{\\rtf1\\fs99999999999999\\cf-99999999999\\uc99999999999 a\\u99999999999 b}"),
         QStringLiteral("a\ufffd")},
    };
    for (const Case &c : cases) {
        // A failure's message carries the name, and EXPECT_EQ lets the remaining cases run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readText(c.rtf), c.text);
    }
}

TEST(RtfReader, KeepsCharacterFormattingPerGroup)
{
    QTextDocument document;
    LoadRtfDocument(document,
                    QStringLiteral("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
                                   "plain {\\b bold {\\i both}} {\\ul under\\ulnone  over} {\\fs36 big} "
                                   "{\\cf1 red}{\\cf2\\b green\\plain  reset} {\\cf9 nine}}"));
    EXPECT_EQ(formatOf(document, QStringLiteral("plain ")).fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(document, QStringLiteral("bold ")).fontWeight(), QFont::Bold);
    // The inner group adds italics to the bold it takes over from the group around it.
    const QTextCharFormat both = formatOf(document, QStringLiteral("both"));
    EXPECT_EQ(both.fontWeight(), QFont::Bold);
    EXPECT_TRUE(both.fontItalic());
    EXPECT_TRUE(formatOf(document, QStringLiteral("under")).fontUnderline());
    EXPECT_FALSE(formatOf(document, QStringLiteral("over")).fontUnderline());
    // \fs counts half points: 36 / 2 = 18.
    EXPECT_EQ(formatOf(document, QStringLiteral("big")).fontPointSize(), 18.0);
    EXPECT_EQ(formatOf(document, QStringLiteral("red")).foreground().color(), QColor(255, 0, 0));
    const QTextCharFormat green = formatOf(document, QStringLiteral("green"));
    EXPECT_EQ(green.foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(green.fontWeight(), QFont::Bold);
    // \plain drops weight and colour while its group is still open. hasProperty tells a colour
    // that is not set from one set to black.
    const QTextCharFormat reset = formatOf(document, QStringLiteral("reset"));
    EXPECT_FALSE(reset.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(reset.fontWeight(), QFont::Normal);
    // A colour the table does not have is the automatic colour.
    EXPECT_FALSE(formatOf(document, QStringLiteral("nine")).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RtfReader, MakesLinksOfHyperlinkFields)
{
    struct Case
    {
        QString instruction;
        QString href;
    };
    // Backslashes shrink twice, in the C++ literal and in the RTF: eight here are four in the RTF,
    // two in the instruction and one in the address. The keyword counts in either case and the
    // quotes may be missing. The \l part goes after a "#", alone or behind an address; the \o text
    // stays out of the link.
    const QList<Case> cases{
        {QStringLiteral("HYPERLINK \"https://example.com/a b\""), QStringLiteral("https://example.com/a b")},
        {QStringLiteral(" hyperlink mailto:x@example.com "), QStringLiteral("mailto:x@example.com")},
        {QStringLiteral("HYPERLINK \\\\l \"top\""), QStringLiteral("#top")},
        {QStringLiteral("HYPERLINK \"http://h/p\" \\\\o \"tip\" \\\\l \"part\""), QStringLiteral("http://h/p#part")},
        {QStringLiteral("HYPERLINK \"C:\\\\\\\\dir\\\\\\\\f.txt\""), QStringLiteral("C:\\dir\\f.txt")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.instruction.toStdString());
        QTextDocument document;
        // The shown text sits in a group of its own inside the result, so the link has to carry
        // over into nested groups, and it has to end with the field, before "after".
        LoadRtfDocument(document, QStringLiteral("{\\rtf1 see {\\field{\\*\\fldinst{") + c.instruction
                                      + QStringLiteral("}}{\\fldrslt{\\ul the link}}} after}"));
        EXPECT_EQ(blockText(document), QStringLiteral("see the link after"));
        const QTextCharFormat link = formatOf(document, QStringLiteral("the link"));
        EXPECT_TRUE(link.isAnchor());
        EXPECT_EQ(link.anchorHref(), c.href);
        EXPECT_FALSE(formatOf(document, QStringLiteral("after")).isAnchor());
    }
    // Any other field gives plain text.
    QTextDocument document;
    LoadRtfDocument(document, QStringLiteral("{\\rtf1{\\field{\\*\\fldinst DATE}{\\fldrslt today}}}"));
    EXPECT_FALSE(formatOf(document, QStringLiteral("today")).isAnchor());
}

TEST(RtfReader, ReplacesWhatTheDocumentHeldAndSurvivesDeepNesting)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("old"));
    // The 5000 groups stay open at once until the "x" is read, so a reader that called itself for
    // each group would be as many calls deep.
    QString deep = QStringLiteral("{\\rtf1 ");
    for (int i = 0; i < 5000; ++i)
        deep += QStringLiteral("{\\b ");
    deep += QStringLiteral("x");
    for (int i = 0; i < 5000; ++i)
        deep += QLatin1Char('}');
    // The loop closed just the inner groups. The "y" still belongs to the outermost one and is
    // lost if the reader miscounts the braces.
    LoadRtfDocument(document, deep + QStringLiteral("y}"));
    EXPECT_EQ(blockText(document), QStringLiteral("xy"));
    // setPlainText leaves no undo history itself, so an undo step found here could only come from
    // the load.
    EXPECT_FALSE(document.isUndoAvailable());
}
