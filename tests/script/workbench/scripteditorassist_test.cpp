/*
 * Drives completion, parameter hints and quick codes through real key and mouse events in a live
 * QsciScintilla. The fixture builds the editor first and then a ScriptEditorAssist on it, which
 * gets its suggestions from a script module and the editor's current text. Tests write the text
 * with "^" for the caret, send keys one at a time and run the event loop after them, so that
 * queued work is done before anything is checked. The table tests reuse one editor for all their
 * rows and therefore call CloseDialogs before each, or a window left by one row would affect the
 * next.
 */
#include "../runtime/runtime_test_support.h"

#include "script/workbench/scripteditorassist.h"
#include "script/workbench/synhighlighterp2s.h"

#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QIcon>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using runtimetest::processUntil;

// Declarations that most tests put in front of their own "begin" block. The names are chosen for
// their prefixes: "T" fits TFoo, Three and Twice, "Thr" leaves Three, and the one and three
// parameters of the two functions give hints of different length.
const QString ScriptHead = QStringLiteral(
    "type TFoo = class\n"
    "  procedure Add(s: String);\n"
    "end;\n"
    "procedure TFoo.Add(s: String);\n"
    "begin\n"
    "end;\n"
    "function Twice(x: Integer): Integer;\n"
    "begin\n"
    "  return x * 2;\n"
    "end;\n"
    "function Three(a: Integer; b: String; c: Boolean): Integer;\n"
    "begin\n"
    "  return a;\n"
    "end;\n"
    "var f: TFoo;\n");

// A real editor on a script module's engine, with the controller under test.
class EditorAssistTest : public runtimetest::ScriptModuleTest
{
protected:
    void SetUp() override
    {
        // Comes first, since the suggestion source set further down takes the module from the base
        // fixture.
        ScriptModuleTest::SetUp();
        editor = std::make_unique<QsciScintilla>();
        // Fixes the line end at "\n", which the expected texts below are written with.
        editor->setEolMode(QsciScintilla::EolUnix);
        editor->setLexer(new TSynP2SSyn(editor.get()));
        editor->resize(600, 400);
        editor->show();
        editor->setFocus();
        assist = std::make_unique<ScriptEditorAssist>(editor.get());
        // The editor's text is read through a callback at the time of each request, so suggestions
        // follow what has been typed. The callback uses the fixture's editor, which must therefore
        // outlive the assist.
        assist->setSuggestionSource(
            ScriptEditorAssist::moduleSuggestions(m_module, [this] { return editor->text(); }));
        assist->setHideErrors([this] { ++errorsHidden; });
    }

    void TearDown() override
    {
        // Reverse order of SetUp: the assist works on the editor and on callbacks into this
        // fixture and the module, so it has to go before them.
        assist.reset();
        editor.reset();
        ScriptModuleTest::TearDown();
    }

    // The text with the caret at "^" (removed).
    void setText(const QString &text)
    {
        // The text must contain the mark. The first one gives the position, and all of them are
        // removed, so "^" cannot be used as ordinary text in a test.
        const int caret = int(text.indexOf(QLatin1Char('^')));
        editor->setText(QString(text).remove(QLatin1Char('^')));
        const QString before = text.left(caret);
        const int line = int(before.count(QLatin1Char('\n'))) + 1;
        // Columns count from 1. For "x\n  f" the size is 5 and the last break is at 1, giving
        // column 4, just after the f. On the first line lastIndexOf returns -1, which makes the
        // column the size plus one.
        const int column = int(before.size() - before.lastIndexOf(QLatin1Char('\n')));
        setEditorCaret(*editor, {column, line});
    }

    // Types the keys one by one, letting the queued requests of each run as
    // they do between a person's key strokes.
    void type(const QString &keys)
    {
        for (QChar c : keys) {
            QTest::keyClicks(editor.get(), QString(c));
            // Without this the next key would arrive before the list has reacted to the last one,
            // a case that has a test of its own further down.
            settle();
        }
    }
    void key(Qt::Key k)
    {
        QTest::keyClick(editor.get(), k);
        settle();
    }
    static void settle()
    {
        // Several passes, so that work queued by a handler during one pass still gets its turn in
        // the next.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QString currentLine() const { return editorLineText(*editor, editorCaret(*editor).line); }

    // Ctrl+Space: the person picks the row of the word at the caret.
    void choose()
    {
        // The same key also expands a quick code if one is set for the word. With none set, it
        // opens the list or marks a row in it.
        QTest::keyClick(editor.get(), Qt::Key_Space, Qt::ControlModifier);
        settle();
    }

    // The editor is declared before the assist, so the destructors also run in the safe order,
    // assist first.
    std::unique_ptr<QsciScintilla> editor;
    std::unique_ptr<ScriptEditorAssist> assist;
    int errorsHidden = 0;
};

TEST_F(EditorAssistTest, WhenTheProposalOpens)
{
    struct Case
    {
        const char *name;
        QString text;
        QString keys;
        bool opens;
    };
    // A letter opens the list only where it begins a word, after a blank or a bracket, and not in
    // the middle of one. Inside a string or a comment it opens nothing, even after a blank.
    const Case cases[] = {
        {"dotAfterName", ScriptHead + QStringLiteral("begin\n  f^\nend."), QStringLiteral("."), true},
        {"letterAfterBlank", ScriptHead + QStringLiteral("begin\n  ^\nend."), QStringLiteral("T"), true},
        {"letterAfterBracket", ScriptHead + QStringLiteral("begin\n  Twice(^\nend."), QStringLiteral("x"), true},
        {"letterInsideWord", ScriptHead + QStringLiteral("begin\n  Tw^\nend."), QStringLiteral("i"), false},
        {"letterInString", ScriptHead + QStringLiteral("begin\n  s := 'a ^\nend."), QStringLiteral("b"), false},
        {"letterInComment", ScriptHead + QStringLiteral("begin\n  { a ^\nend."), QStringLiteral("b"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        assist->CloseDialogs();
        setText(c.text);
        type(c.keys);
        EXPECT_EQ(assist->proposalShowing(), c.opens);
    }
}

TEST_F(EditorAssistTest, DotAfterAnObjectProposesItsMethods)
{
    setText(ScriptHead + QStringLiteral("begin\n  f^\nend."));
    type(QStringLiteral("."));
    ASSERT_TRUE(assist->proposalShowing());
    EXPECT_TRUE(assist->proposal().shownTexts().contains(QStringLiteral("Add")));
    // Directly after the dot no letter narrows the list, so no row is marked. That is what lets
    // the Return below act as a plain line break.
    EXPECT_TRUE(assist->proposal().focusedText().isEmpty());
    // Return with nothing chosen closes the list, inserts no entry and ends the line.
    key(Qt::Key_Return);
    EXPECT_FALSE(assist->proposalShowing());
    EXPECT_EQ(editorLineText(*editor, editorCaret(*editor).line - 1), QStringLiteral("  f."));
    EXPECT_EQ(currentLine(), QString());
}

TEST_F(EditorAssistTest, DotAfterAStringListProposesItsLibraryMethods)
{
    // Does without ScriptHead, so the proposed Add must come from the library's TStringList and
    // not from TFoo.
    setText(QStringLiteral("var sl: TStringList;\nbegin\n  sl^\nend."));
    type(QStringLiteral("."));
    ASSERT_TRUE(assist->proposalShowing());
    EXPECT_TRUE(assist->proposal().shownTexts().contains(QStringLiteral("Add")));
}

TEST_F(EditorAssistTest, TypingNarrowsAndFocusesTheExactEntry)
{
    setText(ScriptHead + QStringLiteral("begin\n  ^\nend."));
    type(QStringLiteral("Tw"));
    ASSERT_TRUE(assist->proposalShowing());
    for (const QString &text : assist->proposal().shownTexts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("tw"), Qt::CaseInsensitive)) << text.toStdString();
    type(QStringLiteral("ICE"));
    // The typed word is now "TwICE". It equals the entry when case is ignored, and the focused
    // text is the entry's own spelling.
    EXPECT_EQ(assist->proposal().focusedText(), QStringLiteral("Twice"));
    // Backspace shortens the word; with no word left it closes the list.
    key(Qt::Key_Backspace);
    EXPECT_EQ(assist->proposal().searchString(), QStringLiteral("TwIC"));
    // The first Backspace left "TwIC". Four more empty the word but keep the list open, and only
    // the next one, which deletes a blank before it, closes it.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Backspace);
    EXPECT_TRUE(assist->proposalShowing());
    key(Qt::Key_Backspace);
    EXPECT_FALSE(assist->proposalShowing());
}

TEST_F(EditorAssistTest, ChoosingInserts)
{
    struct Case
    {
        const char *name;
        QString text;
        QString keys;
        bool choose; // the person picks the row (Ctrl+Space) rather than only typing it
        Qt::Key accept;
        QString line;  // the caret's line afterwards, "^" at the caret
        bool hintOpens;
    };
    const QString begin = ScriptHead + QStringLiteral("begin\n");
    // In the first row the caret ends on the template's middle line, indented by the line's two
    // blanks plus two of its own. Text after the caret suppresses the begin template, and a
    // bracket that follows suppresses the "()", and with it the hint.
    const Case cases[] = {
        {"beginAtLineEnd", begin + QStringLiteral("  ^\nend."), QStringLiteral("begin"), true, Qt::Key_Return,
         QStringLiteral("    ^"), false},
        {"beginBeforeText", begin + QStringLiteral("  ^x\nend."), QStringLiteral("begin"), true, Qt::Key_Return,
         QStringLiteral("  begin^x"), false},
        {"functionGetsBrackets", begin + QStringLiteral("  ^\nend."), QStringLiteral("Twice"), true, Qt::Key_Return,
         QStringLiteral("  Twice(^)"), true},
        {"functionBeforeBracket", begin + QStringLiteral("  ^(1)\nend."), QStringLiteral("Twice"), true,
         Qt::Key_Return, QStringLiteral("  Twice^(1)"), false},
        // Typing "if " is ordinary code: a blank takes only a row the person chose.
        {"ifTypedThenBlank", begin + QStringLiteral("  ^\nend."), QStringLiteral("if"), false, Qt::Key_Space,
         QStringLiteral("  if ^"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        assist->CloseDialogs();
        setText(c.text);
        type(c.keys);
        ASSERT_TRUE(assist->proposalShowing());
        if (c.choose)
            choose();
        key(c.accept);
        const EditorPos caret = editorCaret(*editor);
        // Puts the mark back at the caret so that text and position are compared at once. Columns
        // count from 1 and insert() from 0, hence the minus one.
        EXPECT_EQ(currentLine().insert(caret.column - 1, QLatin1Char('^')), c.line);
        EXPECT_EQ(assist->hintOpen(), c.hintOpens);
    }
    // The begin template spans three lines with the caret on the middle one.
    assist->CloseDialogs();
    // Done a second time because the table looks at the caret's line only, while this checks the
    // lines above and below it.
    setText(begin + QStringLiteral("  ^\nend."));
    type(QStringLiteral("begin"));
    choose();
    key(Qt::Key_Return);
    const int line = editorCaret(*editor).line;
    EXPECT_EQ(editorLineText(*editor, line - 1), QStringLiteral("  begin"));
    EXPECT_EQ(editorLineText(*editor, line + 1), QStringLiteral("  end;"));
}

TEST_F(EditorAssistTest, ReturnAfterATypedWordAlwaysEndsTheLine)
{
    // Code typed as a person types it, line by line with Return: a list that
    // opened on the way never swallows the Return nor adds to the line.
    struct Case
    {
        const char *name;
        QString first;
        bool listOpen; // the list shows when Return is pressed
    };
    // These words are typed and never picked, so even a row that equals the word, such as begin or
    // Twice, must not add its template. In the last two rows the list is already closed when
    // Return comes.
    const Case cases[] = {
        {"then", QStringLiteral("if x > 1 then"), true},
        {"do", QStringLiteral("for x := 1 to 3 do"), true},
        {"else", QStringLiteral("else"), true},
        {"try", QStringLiteral("try"), true},
        {"finally", QStringLiteral("finally"), true},
        {"beginUpperCase", QStringLiteral("BEGIN"), true},
        {"beginAddsNoEnd", QStringLiteral("begin"), true},
        {"declare", QStringLiteral("declare"), true},
        {"declareUpperCase", QStringLiteral("DECLARE"), true},
        {"var", QStringLiteral("var"), true},
        {"is", QStringLiteral("procedure Go is"), true},
        {"ownRoutine", QStringLiteral("Twice"), true},
        {"call", QStringLiteral("LogAdd('a');"), false},
        {"nothingMatches", QStringLiteral("x := Zzq"), false},
    };
    const QString head = ScriptHead + QStringLiteral("var x: Integer;\nbegin\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        assist->CloseDialogs();
        setText(head + QStringLiteral("^\nend."));
        // Taken before typing, so that the check at the end can tell that exactly one line break
        // was added.
        const int line = editorCaret(*editor).line;
        type(c.first);
        EXPECT_EQ(assist->proposalShowing(), c.listOpen);
        key(Qt::Key_Return);
        type(QStringLiteral("x := 2;"));
        EXPECT_FALSE(assist->proposalShowing());
        // Compares the whole text, so an "end;", a bracket or an indentation added on the way
        // would show up wherever it landed.
        EXPECT_EQ(editor->text(), head + c.first + QStringLiteral("\nx := 2;\nend."));
        EXPECT_EQ(editorCaret(*editor).line, line + 1);
    }
}

TEST_F(EditorAssistTest, AListWithNoRowsIsNeverShown)
{
    const QString begin = ScriptHead + QStringLiteral("begin\n");
    // Ctrl+Space on a word nothing matches opens no empty box.
    setText(begin + QStringLiteral("  Zzq^\nend."));
    // An explicit request follows the same rule as typing: no match, no list. The next two checks
    // cover both the controller's state and the window itself.
    choose();
    EXPECT_FALSE(assist->proposalShowing());
    EXPECT_FALSE(assist->proposal().isVisible());
    // Typing on until nothing matches closes the list.
    setText(begin + QStringLiteral("  ^\nend."));
    type(QStringLiteral("Tw"));
    ASSERT_TRUE(assist->proposalShowing());
    // The word becomes "Twz", which fits no entry. The list has to close by itself, so that the
    // Return below reaches the editor.
    type(QStringLiteral("z"));
    EXPECT_FALSE(assist->proposalShowing());
    key(Qt::Key_Return);
    EXPECT_EQ(editorLineText(*editor, editorCaret(*editor).line - 1), QStringLiteral("  Twz"));
}

TEST_F(EditorAssistTest, AClosingBracketStepsOverTheOneATemplateInserted)
{
    const QString begin = ScriptHead + QStringLiteral("begin\n");
    // Choosing Twice for "Tw" leaves "  Twice()" with the caret between the brackets.
    setText(begin + QStringLiteral("  Tw^\nend."));
    choose();
    key(Qt::Key_Return);
    ASSERT_EQ(currentLine(), QStringLiteral("  Twice()"));
    // Typing the arguments and closing the call leaves one pair of brackets.
    type(QStringLiteral("Twice(2));"));
    // The "(" typed after the inner Twice is an ordinary one, so the first ")" is inserted to
    // close it. The second meets the template's bracket and only moves the caret past it, and the
    // semicolon lands after that.
    EXPECT_EQ(currentLine(), QStringLiteral("  Twice(Twice(2));"));
    EXPECT_EQ(editorCaret(*editor).column, int(currentLine().size()) + 1);
    EXPECT_FALSE(assist->hintOpen());
    // A bracket the person typed is no template's: a ")" before it is typed.
    setText(begin + QStringLiteral("  Twice(2^)\nend."));
    type(QStringLiteral(")"));
    // The text held one ")" right of the caret and now holds two, since no template put the first
    // one there.
    EXPECT_EQ(currentLine(), QStringLiteral("  Twice(2))"));
}

TEST_F(EditorAssistTest, TheEnginesOwnRoutinesGetBracketsAndTheirParameterNames)
{
    setText(ScriptHead + QStringLiteral("begin\n  IntToS^\nend."));
    choose();
    ASSERT_TRUE(assist->proposalShowing());
    EXPECT_EQ(assist->proposal().focusedText(), QStringLiteral("IntToStr"));
    key(Qt::Key_Return);
    const EditorPos caret = editorCaret(*editor);
    EXPECT_EQ(currentLine().insert(caret.column - 1, QLatin1Char('^')), QStringLiteral("  IntToStr(^)"));
    // Waits for the hint instead of checking at once, as it need not be open yet when settle
    // returns.
    ASSERT_TRUE(processUntil([&] { return assist->hintOpen(); }));
    EXPECT_EQ(assist->paramHint().Parameters(), QStringList({"val in number"}));
}

TEST_F(EditorAssistTest, ParameterHint)
{
    struct Case
    {
        const char *name;
        QString text;
        QString keys;
        bool opens;
        // Counted from 0. The placeholder for a routine without parameters is itself one entry,
        // which is why that row expects 0.
        int bold; // the parameter shown bold, -1 none
    };
    const QString begin = ScriptHead + QStringLiteral("begin\n");
    // A semicolon ends the search for an open call, so a comma after "Three(1);" opens nothing,
    // and neither does a bracket typed inside a string.
    const Case cases[] = {
        {"commaInCall", begin + QStringLiteral("  Three(1^\nend."), QStringLiteral(","), true, 1},
        {"nestedCallComma", begin + QStringLiteral("  Three(1, Twice(2^\nend."), QStringLiteral(","), true, 2},
        {"afterSemicolon", begin + QStringLiteral("  Three(1); ^\nend."), QStringLiteral(","), false, -1},
        {"noParameters", ScriptHead + QStringLiteral("procedure Go;\nbegin\nend;\nbegin\n  Go^\nend."),
         QStringLiteral("("), true, 0},
        {"bracketInString", begin + QStringLiteral("  s := 'Three^\nend."), QStringLiteral("("), false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        assist->CloseDialogs();
        setText(c.text);
        type(c.keys);
        ASSERT_EQ(assist->hintOpen(), c.opens);
        if (!c.opens)
            continue;
        // Both sides are wrapped so that the characters are compared. Comparing the two const char
        // pointers would not do that.
        if (QLatin1String(c.name) == QLatin1String("noParameters")) {
            EXPECT_EQ(assist->paramHint().Parameters(), QStringList({"(*no parameters expected*)"}));
        }
        // Parts are found by cutting at ", ", which works as long as no single parameter contains
        // that sequence. Exactly the part with the expected index may start with the bold switch.
        const QStringList parts = assist->paramHint().currentText().split(QStringLiteral(", "));
        for (int i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i].startsWith(QChar(HintBoldSwitch)), i == c.bold) << parts[i].toStdString();
    }
    // ")" closes it; so does moving before the opening bracket.
    setText(begin + QStringLiteral("  Twice(^\nend."));
    type(QStringLiteral("("));
    ASSERT_TRUE(assist->hintOpen());
    type(QStringLiteral(")"));
    EXPECT_FALSE(assist->hintOpen());
    // The comma makes the second parameter current although Twice has just one. The hint opens all
    // the same and lists x.
    setText(begin + QStringLiteral("  Twice(^\nend."));
    type(QStringLiteral(","));
    ASSERT_TRUE(assist->hintOpen());
    EXPECT_EQ(assist->paramHint().Parameters(), QStringList({"x in number"}));
    // Home moves the caret left of the opening bracket, so it is no longer in the call. The
    // closing follows with a delay and is waited for.
    key(Qt::Key_Home);
    ASSERT_TRUE(processUntil([&] { return !assist->hintOpen(); }));
}

TEST_F(EditorAssistTest, ClicksDeactivationAndEscape)
{
    setText(ScriptHead + QStringLiteral("begin\n  f^\nend."));
    type(QStringLiteral("."));
    ASSERT_TRUE(assist->proposalShowing());
    // A click in the list itself must not close it, while the click in the editor below does.
    QTest::mouseClick(assist->proposal().list()->viewport(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(assist->proposalShowing());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(assist->proposalShowing());

    setText(ScriptHead + QStringLiteral("begin\n  Twice(^\nend."));
    type(QStringLiteral("x"));
    ASSERT_TRUE(assist->proposalShowing());
    // Opened by a direct call so that the list and the hint are open together, and one
    // deactivation can be seen to close both.
    assist->openParamHint();
    ASSERT_TRUE(assist->hintOpen());
    // Sent by hand, since a test cannot rely on the platform to switch to another application.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    settle();
    EXPECT_FALSE(assist->proposalShowing());
    EXPECT_FALSE(assist->hintOpen());

    // Escape closes an open window only; with none open it hides the errors.
    setText(ScriptHead + QStringLiteral("begin\n  ^\nend."));
    type(QStringLiteral("x"));
    ASSERT_TRUE(assist->proposalShowing());
    key(Qt::Key_Escape);
    EXPECT_FALSE(assist->proposalShowing());
    // The first Escape was used up by the list, so the callback for hiding errors has not run. The
    // second finds nothing open and runs it once.
    EXPECT_EQ(errorsHidden, 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(errorsHidden, 1);
}

TEST_F(EditorAssistTest, TypingDuringARunOpensTheProposalAndTheRunGoesOn)
{
    // Loops for ever, so the list can be shown to open during a run, and the run can end only by
    // being halted.
    m_module->SetScript(QStringLiteral("while true do Sleep(5);"));
    ASSERT_TRUE(m_module->Execute());
    ASSERT_TRUE(processUntil([&] { return m_module->IsExecuting(); }));
    setText(ScriptHead + QStringLiteral("begin\n  f^\nend."));
    type(QStringLiteral("."));
    EXPECT_TRUE(assist->proposalShowing());
    EXPECT_TRUE(m_module->IsExecuting());
    // Halting only asks the run to stop. Waiting for its end keeps it from still being active
    // while TearDown takes the fixture apart.
    m_module->Halt();
    m_module->WaitForRunEnd();
}

TEST_F(EditorAssistTest, CtrlSpaceExpandsAQuickCode)
{
    assist->setQuickCodes({{QStringLiteral("wh"), QStringLiteral("while x do\n  y;"), {}}});
    setText(QStringLiteral("    wh^"));
    QTest::keyClick(editor.get(), Qt::Key_Space, Qt::ControlModifier);
    // Checked without settle, so the expansion has to happen within the key press itself. The
    // second line gets the four blanks of the first in front of its own two.
    EXPECT_EQ(editor->text(), QStringLiteral("    while x do\n      y;"));
}

TEST_F(EditorAssistTest, CtrlSpaceAfterTypingLeavesNoStaleList)
{
    // Typing the code opens the list at its first letter; the expansion
    // closes it, and the next Return is an ordinary line break.
    assist->setQuickCodes({{QStringLiteral("wh"), QStringLiteral("while x do"), {}}});
    setText(ScriptHead + QStringLiteral("begin\n  ^\nend."));
    type(QStringLiteral("wh"));
    ASSERT_TRUE(assist->proposalShowing());
    // The list opened at the "w" and is still there, so the same key has to expand the code and
    // close that list instead of marking a row in it.
    QTest::keyClick(editor.get(), Qt::Key_Space, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(assist->proposalShowing());
    EXPECT_EQ(currentLine(), QStringLiteral("  while x do"));
    key(Qt::Key_Return);
    EXPECT_EQ(editorLineText(*editor, editorCaret(*editor).line - 1), QStringLiteral("  while x do"));
}

TEST_F(EditorAssistTest, CtrlSpaceThenReturnInsertsTheEntryForTheWordAtTheCaret)
{
    struct Case
    {
        const char *name;
        QString text;
        Qt::Key accept;
        QString line; // the caret's line afterwards, "^" at the caret
    };
    const QString begin = ScriptHead + QStringLiteral("begin\n");
    // The word is replaced as a whole, which turns "twice" into the entry's spelling. In the last
    // row the blank accepts the marked row and is not inserted as well: the two blanks around the
    // caret both come from the template " | then".
    const Case cases[] = {
        {"prefixTakesFirstMatch", begin + QStringLiteral("  Thr^\nend."), Qt::Key_Return, QStringLiteral("  Three(^)")},
        {"exactWordIsChosen", begin + QStringLiteral("  twice^\nend."), Qt::Key_Return, QStringLiteral("  Twice(^)")},
        {"chosenTemplateOnBlank", begin + QStringLiteral("  if^\nend."), Qt::Key_Space, QStringLiteral("  if ^ then")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        assist->CloseDialogs();
        setText(c.text);
        QTest::keyClick(editor.get(), Qt::Key_Space, Qt::ControlModifier);
        settle();
        ASSERT_TRUE(assist->proposalShowing());
        for (const QString &text : assist->proposal().shownTexts())
            EXPECT_TRUE(text.startsWith(assist->proposal().searchString(), Qt::CaseInsensitive)) << text.toStdString();
        key(c.accept);
        const EditorPos caret = editorCaret(*editor);
        EXPECT_EQ(currentLine().insert(caret.column - 1, QLatin1Char('^')), c.line);
    }
    // A list open from earlier typing is replaced by one for the word now at the caret.
    assist->CloseDialogs();
    setText(begin + QStringLiteral("  ^\nend."));
    type(QStringLiteral("T"));
    ASSERT_TRUE(assist->proposalShowing());
    // Inserting directly sends no key event, so the open list still stands for "T" while the text
    // already reads "Thr". Column 6 is the place just after it.
    editor->insert(QStringLiteral("hr"));
    setEditorCaret(*editor, {6, editorCaret(*editor).line});
    QTest::keyClick(editor.get(), Qt::Key_Space, Qt::ControlModifier);
    settle();
    EXPECT_EQ(assist->proposal().shownTexts(), QStringList({"Three"}));
}

TEST_F(EditorAssistTest, TheScriptsOwnNamesComeFirstWithTheirPictures)
{
    setText(ScriptHead + QStringLiteral("begin\n  ^\nend."));
    QTest::keyClick(editor.get(), Qt::Key_Space, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(assist->proposalShowing());
    // With no word at the caret the list holds everything, and the script's own names lead it,
    // sorted without regard to case.
    EXPECT_EQ(assist->proposal().shownTexts().mid(0, 4), QStringList({"f", "TFoo", "Three", "Twice"}));
    // Every row of a category with a picture shows it; the others none.
    const QList<ProposalEntry> &entries = assist->proposal().entries();
    const QAbstractItemModel *model = assist->proposal().list()->model();
    bool sawFunction = false;
    // Relies on row n of the model being entry n, which holds for the full list.
    for (int row = 0; row < entries.size(); ++row) {
        const bool hasIcon = !model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull();
        EXPECT_EQ(hasIcon, proposalCategoryImage(entries.at(row).category) >= 0) << entries.at(row).text.toStdString();
        // Without this the loop could pass on a list that holds no function at all and so never
        // tests a row of that category.
        sawFunction = sawFunction || entries.at(row).category == 7;
    }
    EXPECT_TRUE(sawFunction);
}

} // namespace

// Completion typed key by key gives the intended line byte for byte. Steps in
// angle brackets are keys ("<C-Space>" is Ctrl+Space); the others are typed.
TEST_F(EditorAssistTest, CompletionTypedKeyByKeyGivesTheIntendedLine)
{
    struct Case
    {
        const char *name;
        QString lines; // "^" at the caret
        QStringList steps;
        QString after; // the lines afterwards, "^" at the caret
    };
    // After a dot and some letters the best row counts as chosen, so Return accepts it, unlike for
    // a plain word typed elsewhere. Tab accepts it in both places. One Backspace right after an
    // insertion removes both brackets, and a request inside a word replaces the whole word, here
    // keeping the "(s)" that follows.
    const Case cases[] = {
        {"memberGetsBracketsOnRequest", QStringLiteral("  names^"), {".Ad", "<C-Space>", "<Return>"},
         QStringLiteral("  names.Add(^)")},
        {"memberListMarksItsBestRowForReturn", QStringLiteral("  names^"), {".Ad", "<Return>"},
         QStringLiteral("  names.Add(^)")},
        {"memberTypedOnAfterTheBrackets", QStringLiteral("  names^"), {".Ad", "<Return>", "'y');"},
         QStringLiteral("  names.Add('y');^")},
        {"tabAcceptsTheBestRow", QStringLiteral("  names^"), {".Cle", "<Tab>", ";"}, QStringLiteral("  names.Clear;^")},
        {"tabAfterALetterAcceptsTheBestRow", QStringLiteral("  x := ^"), {"StrToIn", "<Tab>"},
         QStringLiteral("  x := StrToInt(^)")},
        {"requestInsideAWordReplacesIt", QStringLiteral("  x := Upp^erCase(s);"), {"<C-Space>", "<Return>"},
         QStringLiteral("  x := UpperCase^(s);")},
        {"backspaceTakesBackTheBrackets", QStringLiteral("  s := UpperC^"), {"<C-Space>", "<Return>", "<BackSpace>"},
         QStringLiteral("  s := UpperCase^")},
        {"endAfterACompleteWordGoesToTheEditor", QStringLiteral("  s := ^(n)"), {"IntToStr", "<End>", ";"},
         QStringLiteral("  s := IntToStr(n);^")},
        {"downAfterACompleteWordGoesToTheEditor", QStringLiteral("  s := IntToStr(^\n  x := 1;"), {"n", "<Down>", ")"},
         QStringLiteral("  s := IntToStr(n\n  x := 1;)^")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        assist->CloseDialogs();
        const QString head = QStringLiteral("var names: TStringList;\nvar s: String;\nvar x, n: Integer;\nbegin\n");
        setText(head + c.lines + QStringLiteral("\nend."));
        for (const QString &step : c.steps) {
            // A step that is none of these names is typed letter by letter, so a new key in angle
            // brackets needs its own branch here.
            if (step == QLatin1String("<C-Space>"))
                choose();
            else if (step == QLatin1String("<Return>"))
                key(Qt::Key_Return);
            else if (step == QLatin1String("<Tab>"))
                key(Qt::Key_Tab);
            else if (step == QLatin1String("<BackSpace>"))
                key(Qt::Key_Backspace);
            else if (step == QLatin1String("<End>"))
                key(Qt::Key_End);
            else if (step == QLatin1String("<Down>"))
                key(Qt::Key_Down);
            else
                type(step);
        }
        // This is a byte offset, while insert() counts characters. The two agree because the texts
        // in this test are plain ASCII, and a row with other characters would put the mark in the
        // wrong place.
        const int caret = int(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
        EXPECT_EQ(editor->text().insert(caret, QLatin1Char('^')).toStdString(), (head + c.after + QStringLiteral("\nend.")).toStdString());
    }
}

// A fast typist: a sign that closes the list and the Return after it come
// before the editor carried out the close. The Return ends the line; the list
// that was asked to close accepts nothing.
TEST_F(EditorAssistTest, KeysBeforeTheListsCloseIsCarriedOutGoToTheEditor)
{
    setText(QStringLiteral("var names: TStringList;\nbegin\n  names.Free;\n  ^\nend."));
    type(QStringLiteral("end"));
    ASSERT_TRUE(assist->proposalShowing());
    // Uses QTest directly and not key(), which would run the event loop in between. The Return
    // thus arrives while the list is still waiting to be closed.
    for (const Qt::Key k : {Qt::Key_Semicolon, Qt::Key_Return})
        QTest::keyClick(editor.get(), k);
    settle();
    type(QStringLiteral("x"));
    // The semicolon ended the word as typed, the Return gave one line break, and the x went to the
    // new line, so no entry was inserted.
    EXPECT_EQ(editor->text().toStdString(), "var names: TStringList;\nbegin\n  names.Free;\n  end;\nx\nend.");
}

TEST_F(EditorAssistTest, HintsOfTheEnginesOwnRoutinesNameTheirParameters)
{
    const std::pair<const char *, const char *> routines[] = {{"Copy", "S in varchar2"},
                                                              {"Pos", "SubStr in varchar2"},
                                                              {"Length", "S in variant"}};
    for (const auto &[name, first] : routines) {
        SCOPED_TRACE(name);
        assist->CloseDialogs();
        setText(QStringLiteral("var s: String;\nbegin\n  s := ^\nend."));
        type(QString::fromLatin1(name) + QLatin1Char('('));
        ASSERT_TRUE(processUntil([&] { return assist->hintOpen(); }));
        ASSERT_FALSE(assist->paramHint().Parameters().isEmpty());
        // Compares the first parameter only, so the table need not be changed when later ones are
        // worded differently.
        EXPECT_EQ(assist->paramHint().Parameters().first(), QString::fromLatin1(first));
    }
}

TEST_F(EditorAssistTest, TheHintStaysWhileAStringArgumentIsTyped)
{
    setText(QStringLiteral("var s: String;\nbegin\n  s := ^\nend."));
    type(QStringLiteral("Copy("));
    ASSERT_TRUE(processUntil([&] { return assist->hintOpen(); }));
    // The string holds a comma, brackets and a dot that would mean something in code, and the hint
    // has to survive each of them. Of the two commas only the one after the closing quote counts,
    // so the current parameter ends up as the second and not the third.
    for (QChar c : QStringLiteral("'Hello, world. (x) [y] #1 & 50%', ")) {
        type(QString(c));
        ASSERT_TRUE(assist->hintOpen()) << "after " << QString(c).toStdString();
    }
    // Past the string the second parameter is the current one.
    EXPECT_TRUE(assist->paramHint().currentText().split(QStringLiteral(", ")).value(1).startsWith(QChar(HintBoldSwitch)));
}
