// The editor tabs: status bar, bracket marks, reading files, drops from the
// page's trees, quick codes, Escape and the help keyword.

#include "scriptpage_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QFile>
#include <QDropEvent>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

using namespace scriptpagetest;

// Drives the script page's editor tabs through direct calls and through key, drag and drop events,
// then reads the result back from the text, the caret, the bracket marks and the error list. The
// tests share the ScriptPageTest fixture: page() is asked for before mainEditor() is touched, text
// goes in with SetText, and setEditorCaret puts the caret in place. Positions are written as
// EditorPos{column, line}, both counted from 1. Tests that send keys show m_window first, and
// results that may come through the event loop are awaited with waitUntil.
TEST_F(ScriptPageTest, TheStatusBarShowsCaretModifiedAndMode)
{
    page();
    mainEditor()->SetText(QStringLiteral("abc\r\ndef"));
    setEditorCaret(*mainEditor()->Editor(), EditorPos{2, 2});
    EXPECT_EQ(mainEditor()->StatusText(0), QStringLiteral("      2:  2 "));
    // Text set from code counts as a change: nothing was typed, yet the editor reports Modified. A
    // page that reads its text from a file starts unmodified instead, as the file test below
    // checks.
    EXPECT_EQ(mainEditor()->StatusText(1), QStringLiteral("Modified"));
    EXPECT_EQ(mainEditor()->StatusText(2), QStringLiteral("Insert"));
    mainEditor()->Editor()->setOverwriteMode(true);
    // Overwrite mode is switched on the inner editor directly, so the status is refreshed by hand
    // before it is read. SetReadOnly below needs no such call here, and Read Only then stands in
    // the place of Overwrite although overwrite mode is still on.
    mainEditor()->UpdateStatus();
    EXPECT_EQ(mainEditor()->StatusText(2), QStringLiteral("Overwrite"));
    mainEditor()->SetReadOnly(true);
    EXPECT_EQ(mainEditor()->StatusText(2), QStringLiteral("Read Only"));
}

TEST_F(ScriptPageTest, BracketsAtTheCaretAreMarkedWithTheirPartner)
{
    page();
    struct Case
    {
        QString text;
        EditorPos caret;
        EditorPos cursor;
        // An unset position means no mark. A bracket without a partner still has its cursor mark,
        // as in the unclosed call and the comment; on plain text, as in "abc", both stay unset.
        EditorPos match;
    };
    // In "f(a, (b));" the bracket at column 2 skips the inner pair at 6 and 8 and ends at 9. In
    // "f(')'); x" the quoted bracket at 4 is passed over and the one at 6 is taken.
    const Case cases[] = {
        // The first of nested brackets finds the last.
        {"f(a, (b));", {2, 1}, {2, 1}, {9, 1}},
        // An unclosed call stops at the semicolon.
        {"f(a, b; g(c);", {2, 1}, {2, 1}, {}},
        // A bracket in a string is not a partner of code brackets.
        {"f(')'); x", {2, 1}, {2, 1}, {6, 1}},
        {"a[(x)] := 1;", {2, 1}, {2, 1}, {6, 1}},
        // Braces are comments: nothing in them is matched.
        {"{ (x) }", {3, 1}, {3, 1}, {}},
        {"abc", {2, 1}, {}, {}},
    };
    for (const Case &c : cases) {
        mainEditor()->SetText(c.text);
        // Five of the six cases put the caret at column 2. Going to column 1 first makes the next
        // call a real move, so no marks are carried over from the case before.
        setEditorCaret(*mainEditor()->Editor(), EditorPos{1, 1});
        setEditorCaret(*mainEditor()->Editor(), c.caret);
        mainEditor()->UpdateStatus();
        EXPECT_EQ(mainEditor()->ParanthesisCursor(), c.cursor) << c.text.toStdString();
        EXPECT_EQ(mainEditor()->ParanthesisMatch(), c.match) << c.text.toStdString();
    }
}

TEST_F(ScriptPageTest, AnEditorPageReadsItsFileByByteOrderMarkAndReadOnlyState)
{
    // The three leading bytes are the UTF-8 byte order mark, and C3 A4 is one character in UTF-8.
    // The text must come out without the mark and with U+00E4 as a single character.
    const QString file = m_files.write(QStringLiteral("unit.p2s"), QByteArray("\xEF\xBB\xBF") + "x := '\xC3\xA4';");
    // Leaves the file without write permission before the editor page is made from it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    TEditorPage unit(page(), file, true);
    EXPECT_EQ(unit.Text(), QStringLiteral("x := '\u00E4';"));
    EXPECT_TRUE(unit.IsReadOnly());
    EXPECT_FALSE(unit.Editor()->isModified());
    EXPECT_EQ(unit.UnitName(), QStringLiteral("unit"));
    EXPECT_FALSE(unit.IsMain());
    // No file was written under this name. The page is still built and is just empty.
    TEditorPage missing(page(), m_files.file(QStringLiteral("none.p2s")), true);
    EXPECT_TRUE(missing.Text().isEmpty());
    TEditorPage *found = nullptr;
    // The main editor answers to two names, "<main>" and "*MainModule*", though neither is a file.
    EXPECT_TRUE(page()->FindEditor(QStringLiteral("<main>"), found));
    EXPECT_EQ(found, mainEditor());
    EXPECT_TRUE(page()->FindEditor(QStringLiteral("*MainModule*"), found));
    // Another folder means another unit, even where the file name differs from unit.p2s in letter
    // case only.
    EXPECT_FALSE(page()->FindEditor(QStringLiteral("/elsewhere/UNIT.P2S"), found));
}

TEST_F(ScriptPageTest, DragsAreTakenFromThePagesOwnTreesOnly)
{
    page();
    mainEditor()->SetText(QStringLiteral("line one\r\nline two"));
    QWidget *viewport = mainEditor()->Editor()->viewport();
    // Sends one drag move with the given payload to a point two pixels below the top of the second
    // line and near its left edge, and tells whether the page took it.
    const auto dragMove = [&](const QByteArray &payload) {
        QMimeData mime;
        mime.setData(QLatin1String(ScriptPageDragMimeType), payload);
        QDragMoveEvent move(QPoint(2, mainEditor()->Editor()->LineHeight() + 2), Qt::CopyAction, &mime,
                            Qt::LeftButton, Qt::NoModifier);
        // Starts from a refused event, so an accepted one can only come from the filter.
        move.ignore();
        // Without a drag in progress the application drops drag events on
        // their way; the page's filter is asked directly.
        static_cast<QObject *>(mainEditor())->eventFilter(viewport, &move);
        return move.isAccepted();
    };
    setEditorCaret(*mainEditor()->Editor(), EditorPos{5, 1});
    // The payload names the snippets tree but was not made by this page's DragPayload, so the
    // tree's name alone is not enough.
    EXPECT_FALSE(dragMove("elsewhere|snippets"));
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{5, 1}));
    EXPECT_TRUE(dragMove(page()->DragPayload(QStringLiteral("snippets")).toUtf8()));
    // The caret follows the mouse: the start of the second line.
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{1, 2}));

    // A drop from the snippets tree inserts the text of the preview, not the payload. "S;"
    // therefore lands at the start of line two.
    page()->SnippetPreview()->setText(QStringLiteral("S;"));
    QMimeData mime;
    mime.setData(QLatin1String(ScriptPageDragMimeType), page()->DragPayload(QStringLiteral("snippets")).toUtf8());
    QDropEvent drop(QPointF(2, mainEditor()->Editor()->LineHeight() + 2), Qt::CopyAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    static_cast<QObject *>(mainEditor())->eventFilter(viewport, &drop);
    EXPECT_EQ(mainEditor()->Text(), QStringLiteral("line one\r\nS;line two"));
}

TEST_F(ScriptPageTest, QuickCodesAreListedSortedAndExpandInTheEditor)
{
    // The codes are stored as zz, then aa, so finding aa in the first row shows the sorting. Data
    // holds the text a code expands to and Data2 its description.
    m_files.write(QStringLiteral("res/p2complete.xml"),
                  "<Nodes><Node Text=\"zz\" Data=\"last\" Data2=\"z\"/><Node Text=\"aa\" Data=\"first\" "
                  "Data2=\"a\"/></Nodes>");
    // The setting names the folder, not the XML file, and is in place before this test first asks
    // for the page.
    QvarSettings().setScript_SnippetPath(m_files.file(QStringLiteral("res")));
    page();
    QAbstractItemModel *model = page()->QuickCodeTree()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("aa"));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("a"));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Code"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
    // A description the column cuts off is shown whole as the row's hint.
    EXPECT_EQ(model->index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("a"));

    m_window->show();
    mainEditor()->SetText(QStringLiteral("zz"));
    // Column 3 is just behind "zz". Ctrl+Space there replaces the code with its Data text, "last".
    setEditorCaret(*mainEditor()->Editor(), EditorPos{3, 1});
    mainEditor()->Editor()->setFocus();
    QTest::keyClick(mainEditor()->Editor(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return mainEditor()->Text() == QStringLiteral("last"); }))
        << mainEditor()->Text().toStdString();
}

TEST_F(ScriptPageTest, EscapeInTheEditorHidesAndClearsTheErrors)
{
    page();
    // The assignment has no value, so starting the script fails and fills the error list that
    // Escape must clear.
    mainEditor()->SetText(QStringLiteral("begin x := ; end."));
    page()->acRunPause->trigger();
    ASSERT_TRUE(page()->ErrorsShown());
    ASSERT_GT(page()->ErrorList()->topLevelItemCount(), 0);
    m_window->show();
    QTest::keyClick(mainEditor()->Editor(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !page()->ErrorsShown(); }));
    EXPECT_EQ(page()->ErrorList()->topLevelItemCount(), 0);
}

TEST_F(ScriptPageTest, EscapeInTheEditorClosesTheOpenBarBeforeItHidesTheErrors)
{
    page();
    mainEditor()->SetText(QStringLiteral("begin x := ; end."));
    page()->acRunPause->trigger();
    ASSERT_TRUE(page()->ErrorsShown());
    m_window->show();
    // Each lambda has a type of its own, while a braced list needs one element type; std::function
    // supplies it.
    for (const auto &open : {std::function<bool()>([this] { return OpenFrameFindDialog(page()) != nullptr; }),
                             std::function<bool()>([this] { return OpenFrameReplaceDialog(page()) != nullptr; }),
                             std::function<bool()>([this] { return OpenFrameGotoDialog(page()) != nullptr; })}) {
        ASSERT_TRUE(open());
        // Escape is to be pressed in the text, not in the bar, so the focus is put there after the
        // bar has opened.
        mainEditor()->Editor()->setFocus();
        QTest::keyClick(mainEditor()->Editor(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] {
            return !mainEditor()->FindDialog() && !mainEditor()->ReplaceDialog() && !mainEditor()->GotoDialog();
        }));
        // One Escape does one thing: with a bar open it closes the bar and leaves the errors. Only
        // the further Escape after the loop, with no bar left, hides them.
        EXPECT_TRUE(page()->ErrorsShown());
    }
    QTest::keyClick(mainEditor()->Editor(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !page()->ErrorsShown(); }));
}

TEST_F(ScriptPageTest, OpeningAnotherScriptClearsTheErrorsOfTheOldOne)
{
    page();
    mainEditor()->SetText(QStringLiteral("begin x := ; end."));
    page()->acRunPause->trigger();
    ASSERT_TRUE(page()->ErrorsShown());
    // Loading clears the old errors before it returns, so the checks below need no waiting.
    m_module->Load(writeScript(QStringLiteral("other.p2s"), QStringLiteral("LogAdd('fine');")));
    EXPECT_FALSE(page()->ErrorsShown());
    EXPECT_EQ(page()->ErrorList()->topLevelItemCount(), 0);
}

TEST_F(ScriptPageTest, HelpTakesTheWordAtTheCaretUpperCased)
{
    page();
    m_window->show();
    mainEditor()->SetText(QStringLiteral("LogAdd('x');"));
    // Column 3 lies inside LogAdd, so the whole word is taken and not just the part before the
    // caret.
    setEditorCaret(*mainEditor()->Editor(), EditorPos{3, 1});
    mainEditor()->Editor()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return mainEditor()->Editor()->hasFocus(); }));
    EXPECT_EQ(page()->HelpKeyword(), QStringLiteral("LOGADD"));
}

// Keys as a person presses them: End, Return, a typed line, Return again. The
// script's own line breaks are written every time, and a line left empty by
// two Returns after an indented line keeps no blanks.
TEST_F(ScriptPageTest, ReturnAndTypingWriteTheScriptsOwnLineBreaks)
{
    page();
    m_window->show();
    struct Case
    {
        QString lineEnd;
    };
    const Case cases[] = {{QStringLiteral("\r\n")}, {QStringLiteral("\n")}};
    for (const Case &c : cases) {
        const QString eol = c.lineEnd;
        mainEditor()->SetText(QStringLiteral("begin") + eol + QStringLiteral("  LogAdd('old');") + eol
                              + QStringLiteral("end;"));
        TZEMUSynEdit *editor = mainEditor()->Editor();
        editor->setFocus();
        setEditorCaret(*editor, EditorPos{1, 2});
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Return);
        // No letters: the proposal list stays shut and takes no Return.
        QTest::keyClicks(editor, QStringLiteral("(1 + 2);"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("3;"));
        // A pasted text takes the script's line breaks as well.
        QApplication::clipboard()->setText(QStringLiteral("\ny;\r\nz;"));
        editor->paste();
        const QString expected = QStringLiteral("begin") + eol + QStringLiteral("  LogAdd('old');") + eol
                                 + QStringLiteral("  (1 + 2);") + eol + eol + QStringLiteral("  3;") + eol
                                 + QStringLiteral("y;") + eol + QStringLiteral("z;") + eol + QStringLiteral("end;");
        EXPECT_EQ(mainEditor()->Text(), expected) << mainEditor()->Text().toStdString();
    }
}
