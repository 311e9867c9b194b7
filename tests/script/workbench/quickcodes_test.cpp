/*
 * Checks that a short code left of the caret is replaced by its longer text. The first test calls
 * expandQuickCode on plain strings, the others run ExpandQuickCode on a QsciScintilla and compare
 * text and caret. The last one takes its codes from a shipped XML file, read through
 * TCodeCompletionTree and quickCodesOf.
 */
#include "workbench_test_support.h"

#include "script/workbench/editorroutines.h"
#include "script/workbench/quickcodes.h"
#include "script/workbench/simpletreeview.h"
#include "script/workbench/synhighlighterp2s.h"

#include <Qsci/qsciscintilla.h>

#include <QRegularExpression>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The first two tokens differ only in case, which makes the order of the list matter. The value of
// "two" mixes "\r\n" and "\r", so both must come out as the requested line end.
const QList<QuickCode> codes = {
    {QStringLiteral("beg"), QStringLiteral("begin\n  x;\nend;"), {}},
    {QStringLiteral("Beg"), QStringLiteral("second"), {}},
    {QStringLiteral("cat"), QStringLiteral("a || b"), {}},
    {QStringLiteral("two"), QStringLiteral("one\r\ntwo\rthree"), {}},
};

TEST(QuickCodeExpansion, Table)
{
    struct Case
    {
        const char *line;
        int caret;
        const char *lineEnd;
        std::optional<int> start;
        const char *text;
    };
    const Case cases[] = {
        {"beg", 3, "\n", 0, "begin\n  x;\nend;"},
        {"    BEG", 7, "\r\n", 4, "begin\r\n      x;\r\n    end;"},  // first match ignoring case wins
        {"x:=cat", 6, "\n", 3, "a || b"},                            // "|" stays plain text
        {"  two", 5, "\n", 2, "one\n  two\n  three"},
        {"begin", 5, "\n", std::nullopt, ""},                          // not a code
        {"beg ", 4, "\n", std::nullopt, ""},                           // no word left of the caret
        {"abeg", 4, "\n", std::nullopt, ""},                           // the whole word must match
        {"beg;", 3, "\n", 0, "begin\n  x;\nend;"},                     // caret inside the line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto result = expandQuickCode(QString::fromLatin1(c.line), c.caret, codes, QString::fromLatin1(c.lineEnd));
        ASSERT_EQ(result.has_value(), c.start.has_value());
        if (result) {
            EXPECT_EQ(result->wordStart, *c.start);
            EXPECT_EQ(result->text, QString::fromLatin1(c.text));
        }
    }
}

TEST(QuickCodeEditor, ExpandsInPlaceAndPutsTheCaretAfter)
{
    QsciScintilla editor;
    editor.setEolMode(QsciScintilla::EolWindows);
    editor.setText(QStringLiteral("x\r\n    beg rest"));
    // Editor positions are column first, then line, both counted from 1: "    beg" has seven
    // characters, so column 8 is just after the word.
    setEditorCaret(editor, {8, 2});
    ASSERT_TRUE(ExpandQuickCode(editor, codes));
    EXPECT_EQ(editor.text(), QStringLiteral("x\r\n    begin\r\n      x;\r\n    end; rest"));
    EXPECT_EQ(editorCaret(editor), (EditorPos{9, 4}));
    // No match: nothing changes.
    const QString before = editor.text();
    EXPECT_FALSE(ExpandQuickCode(editor, codes));
    EXPECT_EQ(editor.text(), before);
}

TEST(QuickCodeEditor, EveryShippedCodeExpandsAtColumnFive)
{
    QTreeView view;
    TCodeCompletionTree tree(&view);
    tree.LoadXML(workbenchtest::shippedFile(QStringLiteral("p2complete.xml")));
    const QList<QuickCode> shipped = quickCodesOf(tree);
    // Keeps the loop below from passing on an empty or badly loaded list.
    ASSERT_GE(shipped.size(), 25);
    QsciScintilla editor;
    editor.setEolMode(QsciScintilla::EolUnix);
    for (const QuickCode &code : shipped) {
        SCOPED_TRACE(code.token.toStdString());
        editor.setText(QStringLiteral("    ") + code.token);
        setEditorCaret(editor, {5 + int(code.token.size()), 1});
        ASSERT_TRUE(ExpandQuickCode(editor, shipped));
        QStringList expected = code.value.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        // Starts at 1 because the first line already stands behind the four blanks of the editor
        // text.
        for (int i = 1; i < expected.size(); ++i)
            expected[i].prepend(QStringLiteral("    "));
        EXPECT_EQ(editor.text(), QStringLiteral("    ") + expected.join(QLatin1Char('\n')));
        // The column is one past the last line's length. Later lines had their four blanks added
        // above, but a single-line value did not, so those four are added here.
        EXPECT_EQ(editorCaret(editor), (EditorPos{int(expected.last().size()) + 1 + (expected.size() == 1 ? 4 : 0),
                                                  int(expected.size())}));
    }
}

} // namespace
