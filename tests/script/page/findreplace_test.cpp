// Find, replace and go to line on the editor tabs and the run log.

#include "scriptpage_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QPointer>
#include <QTest>

using namespace scriptpagetest;

namespace {

// Tests searching, replacing and going to a line on the main editor and, for searching, on the run
// log. Requests reach the page either by direct calls such as FindFromStart and ReplaceAll or
// through a bar's fields, buttons and keys; the page keeps the last search, which FindNext and
// FindPrevious repeat. A find tells its outcome in the open bar, or in a message panel when there
// is none. A hit is selected with the caret at its end in both directions, so "alpha" at column 1
// leaves the caret at column 6. Closed bars are deleted, so tests that outlast one watch it with a
// QPointer.
class FindReplaceTest : public ScriptPageTest
{
protected:
    TFrameReplaceDialog *openReplace()
    {
        TFrameReplaceDialog *bar = OpenFrameReplaceDialog(page());
        // A failed EXPECT does not stop the test, so the caller can still be handed null.
        EXPECT_NE(bar, nullptr);
        return bar;
    }
};


TEST_F(FindReplaceTest, FindNextBeforeAnyRequestOpensTheFindBar)
{
    page();
    EXPECT_TRUE(page()->CanFind());
    EXPECT_EQ(mainEditor()->FindDialog(), nullptr);
    // With no earlier request there is nothing to repeat, so the bar is opened to ask for a text.
    page()->FindNext();
    EXPECT_NE(mainEditor()->FindDialog(), nullptr);
}

TEST_F(FindReplaceTest, FindWalksTheMatchesAndTheBarTakesTheWordAtTheCaret)
{
    page();
    mainEditor()->SetText(QStringLiteral("alpha beta\r\nAlpha alphabet alpha"));
    // The caret is inside the first "alpha", and the bar takes the whole word from there.
    setEditorCaret(*mainEditor()->Editor(), EditorPos{2, 1});
    TFrameFindDialog *bar = OpenFrameFindDialog(page());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->cbFind->currentText(), QStringLiteral("alpha"));
    // A second request focuses the bar already there.
    EXPECT_EQ(OpenFrameFindDialog(page()), nullptr);

    page()->FindFromStart(QStringLiteral("alpha"), false, true, bar);
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{6, 1}));
    page()->FindNext();
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{6, 2}));
    page()->FindNext();
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{21, 2}));
    page()->FindPrevious();
    EXPECT_EQ(mainEditor()->Editor()->selectedText(), QStringLiteral("Alpha"));
    // Now case counts and parts of words are allowed. Starting behind "Alpha" at column 6, the
    // next hit is the beginning of "alphabet" in columns 7 to 11, so the caret ends at 12.
    page()->FindNextText(QStringLiteral("alpha"), true, false, bar);
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{12, 2}));

    bar->Close();
    EXPECT_EQ(mainEditor()->FindDialog(), nullptr);
}

TEST_F(FindReplaceTest, ReturnInTheFindBarWalksTheHitsAndNeverReachesTheText)
{
    page();
    m_window->show();
    // Seven hits for five Returns, so the walk never has to wrap.
    const QString text = QStringLiteral("hit 1\r\nhit 2\r\nhit 3\r\nhit 4\r\nhit 5\r\nhit 6\r\nhit 7");
    mainEditor()->SetText(text);
    setEditorCaret(*mainEditor()->Editor(), EditorPos{1, 1});
    TFrameFindDialog *bar = OpenFrameFindDialog(page());
    ASSERT_NE(bar, nullptr);
    bar->cbFind->setEditText(QStringLiteral("hit"));
    bar->SetFocus();
    // The keys below go to whatever widget has the focus, so the test cannot go on until the field
    // has it.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == bar->cbFind; }));
    for (int hit = 1; hit <= 5; ++hit) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The focus stays in the bar, so the next Return searches on.
        ASSERT_EQ(QApplication::focusWidget(), bar->cbFind) << hit;
    }
    EXPECT_EQ(mainEditor()->Text(), text);
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{4, 5}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()).line, 4);
    EXPECT_EQ(mainEditor()->Text(), text);
    // Escape closes the bar and gives the text the focus back.
    QPointer<TFrameFindDialog> watched(bar);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The bar is deleted some time after the key, so its end is awaited and not checked at once.
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(mainEditor()->FindDialog(), nullptr);
    EXPECT_EQ(mainEditor()->Text(), text);
}

TEST_F(FindReplaceTest, FindWorksOnTheRunLogTab)
{
    page();
    page()->ExecLog()->AddLog(QStringLiteral("10:00:00           one\r\n10:00:01           two\r\n"));
    page()->Tabs()->setCurrentIndex(1);
    // The log can be searched but not changed, and it has no go to line.
    EXPECT_TRUE(page()->CanFind());
    EXPECT_FALSE(page()->CanReplace());
    EXPECT_FALSE(page()->CanGoto());
    TFrameFindDialog *bar = OpenFrameFindDialog(page());
    ASSERT_NE(bar, nullptr);
    // The bar belongs to the log pane here, not to the editor, as each tab has its own.
    EXPECT_EQ(page()->ExecLog()->FindDialog(), bar);
    page()->FindFromStart(QStringLiteral("two"), false, false, bar);
    EXPECT_EQ(page()->ExecLog()->LogView()->selectedText(), QStringLiteral("two"));
}

// Find next from the bar: past the last hit it goes on once from the start;
// a text that is nowhere says so in the bar. The same on the run log.
TEST_F(FindReplaceTest, FindNextFromTheBarWrapsOnceAndSaysWhenNothingIsFound)
{
    page();
    mainEditor()->SetText(QStringLiteral("alpha beta\r\ngamma alpha"));
    setEditorCaret(*mainEditor()->Editor(), EditorPos{12, 2});
    TFrameFindDialog *bar = OpenFrameFindDialog(page());
    ASSERT_NE(bar, nullptr);
    bar->cbFind->setEditText(QStringLiteral("alpha"));
    bar->btnFindNext->click();
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{6, 1}));
    EXPECT_EQ(bar->lblStatus->text(), QStringLiteral("Continued from the start"));
    EXPECT_FALSE(bar->NotFound());
    // The next hit lies ahead, so no wrap is needed and the earlier notice must be gone.
    bar->btnFindNext->click();
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{12, 2}));
    EXPECT_TRUE(bar->lblStatus->text().isEmpty());

    bar->cbFind->setEditText(QStringLiteral("zeta"));
    bar->btnFindNext->click();
    EXPECT_EQ(bar->lblStatus->text(), QStringLiteral("Not found"));
    EXPECT_TRUE(bar->NotFound());
    // A miss leaves the caret where the last hit put it.
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{12, 2}));
    bar->Close();

    page()->ExecLog()->AddLog(QStringLiteral("10:00:00           one\r\n10:00:01           two\r\n"));
    page()->Tabs()->setCurrentIndex(1);
    TFrameFindDialog *logBar = OpenFrameFindDialog(page());
    ASSERT_NE(logBar, nullptr);
    logBar->cbFind->setEditText(QStringLiteral("one"));
    logBar->btnFindNext->click();
    // "one" occurs once in the log. Whatever the first click did, this one starts behind that hit,
    // wraps and selects the same hit again.
    logBar->btnFindNext->click();
    EXPECT_EQ(page()->ExecLog()->LogView()->selectedText(), QStringLiteral("one"));
    EXPECT_EQ(logBar->lblStatus->text(), QStringLiteral("Continued from the start"));
    logBar->cbFind->setEditText(QStringLiteral("three"));
    logBar->btnFindNext->click();
    EXPECT_TRUE(logBar->NotFound());
    EXPECT_EQ(logBar->lblStatus->text(), QStringLiteral("Not found"));
}

TEST_F(FindReplaceTest, ReplaceAllReportsWhatItDid)
{
    struct Case
    {
        QString find;
        bool readOnly;
        QString text;
        // The title of the one panel the page shows afterwards. A text that is not found and a
        // read-only editor both leave the text alone and share the same title.
        QString title;
    };
    const Case cases[] = {
        {"old", false, "new a new b", "Replaced 2 occurences"},
        {"gone", false, "old a old b", "Search and Replace"},
        {"old", true, "old a old b", "Search and Replace"},
    };
    for (const Case &c : cases) {
        // Panels stay until they are cleared, so without this the titles of earlier cases would be
        // compared too.
        page()->ClearMessages();
        // Unlocked before the text is set and locked again afterwards as the case asks, so the
        // cases do not depend on their order.
        mainEditor()->SetReadOnly(false);
        mainEditor()->SetText(QStringLiteral("old a old b"));
        mainEditor()->SetReadOnly(c.readOnly);
        // ReplaceAll closes the bar it is given, even when nothing was replaced. The QPointer
        // turns null once the bar is deleted.
        QPointer<TFrameReplaceDialog> bar = openReplace();
        page()->ReplaceAll(c.find, QStringLiteral("new"), false, false, bar);
        EXPECT_EQ(mainEditor()->Text(), c.text) << c.find.toStdString();
        EXPECT_EQ(panelTitles(), QStringList{c.title}) << c.find.toStdString();
        // The bar goes in every case.
        EXPECT_TRUE(waitUntil([&] { return bar.isNull(); }));
    }
    const QList<TApplicationFrameMessage *> panels = page()->messagePanels();
    ASSERT_EQ(panels.size(), 1);
    page()->ClearMessages();
    mainEditor()->SetReadOnly(false);
    mainEditor()->SetText(QStringLiteral("old a old b"));
    // Works without a bar as well; the panel then reports the count and both texts.
    page()->ReplaceAll(QStringLiteral("old"), QStringLiteral("new"), false, false, nullptr);
    EXPECT_EQ(page()->messagePanels().value(0)->Description(),
              QStringLiteral("Search and replace found 2 of 'old' with 'new'"));
    page()->ClearMessages();
    page()->ReplaceAll(QStringLiteral("zzz"), QStringLiteral("new"), false, false, nullptr);
    EXPECT_EQ(page()->messagePanels().value(0)->Description(), QStringLiteral("'zzz' not found, nothing got replaced!"));
}

// Find previous from the bar: before the first hit it goes on once from the
// end; the same on the run log.
TEST_F(FindReplaceTest, FindPreviousFromTheBarWrapsOnceFromTheEnd)
{
    page();
    mainEditor()->SetText(QStringLiteral("alpha beta\r\ngamma alpha"));
    setEditorCaret(*mainEditor()->Editor(), EditorPos{1, 1});
    TFrameFindDialog *bar = OpenFrameFindDialog(page());
    ASSERT_NE(bar, nullptr);
    bar->cbFind->setEditText(QStringLiteral("alpha"));
    bar->btnFindPrevious->click();
    // A match is selected with the caret at its end.
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{12, 2}));
    EXPECT_EQ(mainEditor()->Editor()->selectedText(), QStringLiteral("alpha"));
    EXPECT_EQ(bar->lblStatus->text(), QStringLiteral("Continued from the end"));
    bar->btnFindPrevious->click();
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{6, 1}));
    EXPECT_TRUE(bar->lblStatus->text().isEmpty());
    bar->Close();

    page()->ExecLog()->AddLog(QStringLiteral("10:00:00           one\r\n10:00:01           two\r\n"));
    page()->Tabs()->setCurrentIndex(1);
    // A log that has grown leaves its caret at the end. Back at the start, the search for "two"
    // has to wrap.
    page()->ExecLog()->LogView()->setCursorPosition(0, 0);
    TFrameFindDialog *logBar = OpenFrameFindDialog(page());
    ASSERT_NE(logBar, nullptr);
    logBar->cbFind->setEditText(QStringLiteral("two"));
    logBar->btnFindPrevious->click();
    EXPECT_EQ(page()->ExecLog()->LogView()->selectedText(), QStringLiteral("two"));
    EXPECT_EQ(logBar->lblStatus->text(), QStringLiteral("Continued from the end"));
}

// F3 and Shift+F3 with no bar open search the last request, wrap once and say
// so in a panel; a text that is nowhere is reported too.
TEST_F(FindReplaceTest, FindAgainWithoutTheBarWrapsAndTellsAMiss)
{
    page();
    mainEditor()->SetText(QStringLiteral("alpha beta\r\ngamma alpha"));
    setEditorCaret(*mainEditor()->Editor(), EditorPos{12, 2});
    // Sets the request that the cases below repeat. Its own result does not matter, since each
    // case places the caret anew.
    page()->FindNextText(QStringLiteral("alpha"), false, false, nullptr);
    struct Case
    {
        bool backwards;
        EditorPos caret;
        EditorPos expected;
        QString title;
    };
    // Forward from behind the last hit and backward from the start both wrap and are announced.
    // Forward from the start finds the first hit directly, so an empty title stands for no panel
    // at all.
    const Case cases[] = {
        {false, {12, 2}, {6, 1}, QStringLiteral("Continued from the start")},
        {true, {1, 1}, {12, 2}, QStringLiteral("Continued from the end")},
        {false, {1, 1}, {6, 1}, QString()},
    };
    for (const Case &c : cases) {
        page()->ClearMessages();
        setEditorCaret(*mainEditor()->Editor(), c.caret);
        if (c.backwards)
            page()->FindPrevious();
        else
            page()->FindNext();
        EXPECT_EQ(editorCaret(*mainEditor()->Editor()), c.expected) << c.title.toStdString();
        EXPECT_EQ(panelTitles(), c.title.isEmpty() ? QStringList() : QStringList{c.title});
    }

    page()->FindNextText(QStringLiteral("zeta"), false, false, nullptr);
    // Removes what the first search reported, so the panel checked next is the one from FindNext.
    page()->ClearMessages();
    page()->FindNext();
    EXPECT_EQ(panelTitles(), QStringList{QStringLiteral("Not found")});
    EXPECT_EQ(page()->messagePanels().value(0)->Description(), QStringLiteral("'zeta' was not found"));

    // With the bar open, the bar tells it.
    TFrameFindDialog *bar = OpenFrameFindDialog(page());
    ASSERT_NE(bar, nullptr);
    // The last request was still "zeta". This makes "alpha" the text to repeat, and the panels are
    // cleared afterwards so that only the next FindNext counts.
    page()->FindNextText(QStringLiteral("alpha"), false, false, nullptr);
    page()->ClearMessages();
    setEditorCaret(*mainEditor()->Editor(), EditorPos{12, 2});
    page()->FindNext();
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{6, 1}));
    EXPECT_EQ(bar->lblStatus->text(), QStringLiteral("Continued from the start"));
    // The notice goes to one place only: with the bar showing it, no panel appears.
    EXPECT_TRUE(panelTitles().isEmpty());
}

TEST_F(FindReplaceTest, EscapeClosesTheReplaceBarWhereverTheFocusIsInIt)
{
    page();
    m_window->show();
    for (int control = 0; control < 5; ++control) {
        QPointer<TFrameReplaceDialog> bar = openReplace();
        ASSERT_FALSE(bar.isNull());
        // Filled anew in each pass, because the controls belong to the bar just opened and go with
        // it.
        QWidget *const controls[] = {bar->cbFind, bar->cbReplace, bar->btnReplaceAll, bar->cbCaseSensitive,
                                     bar->cbWholeWords};
        QWidget *target = controls[control];
        target->setFocus();
        // The focus may be on the control itself or on a widget inside it, as can happen with an
        // editable combo box. Either will do.
        ASSERT_TRUE(waitUntil([&] { return target->hasFocus() || QApplication::focusWidget() == target
                                           || target->isAncestorOf(QApplication::focusWidget()); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return bar.isNull(); })) << control;
        // Should Escape have failed, the bar is closed here so that it does not disturb the pass
        // for the next control.
        if (bar)
            bar->Close();
    }
}

TEST_F(FindReplaceTest, ReplaceAllKeepsTheCaretInItsPlace)
{
    page();
    struct Case
    {
        EditorPos caret;
        EditorPos expected;
    };
    // Longer replacements before the caret move it along with its text; after the
    // last match it stays where it was.
    const Case cases[] = {{{1, 2}, {1, 2}}, {{2, 3}, {2, 3}}, {{12, 1}, {16, 1}}};
    for (const Case &c : cases) {
        mainEditor()->SetText(QStringLiteral("old a old b\r\nkeep old\r\nlast line"));
        setEditorCaret(*mainEditor()->Editor(), c.caret);
        // The new text contains the old one. Replaced text must not be searched again, or "older"
        // would grow further.
        page()->ReplaceAll(QStringLiteral("old"), QStringLiteral("older"), false, false, nullptr);
        EXPECT_EQ(mainEditor()->Text(), QStringLiteral("older a older b\r\nkeep older\r\nlast line"));
        EXPECT_EQ(editorCaret(*mainEditor()->Editor()), c.expected) << c.caret.column << ',' << c.caret.line;
    }
    // One step takes it all back.
    mainEditor()->Editor()->undo();
    EXPECT_EQ(mainEditor()->Text(), QStringLiteral("old a old b\r\nkeep old\r\nlast line"));
}

TEST_F(FindReplaceTest, TheReplaceAndFindBarsKeepTheirSwitches)
{
    page();
    // The two words differ only in case, so the result shows that the switch reached the search:
    // with it on, just the second word is replaced.
    mainEditor()->SetText(QStringLiteral("Old old"));
    QPointer<TFrameReplaceDialog> bar = openReplace();
    EXPECT_FALSE(bar->cbCaseSensitive->isChecked());
    bar->cbCaseSensitive->setChecked(true);
    bar->cbWholeWords->setChecked(true);
    bar->cbFind->setEditText(QStringLiteral("old"));
    bar->cbReplace->setEditText(QStringLiteral("new"));
    bar->btnReplaceAll->click();
    EXPECT_EQ(mainEditor()->Text(), QStringLiteral("Old new"));
    ASSERT_TRUE(waitUntil([&] { return bar.isNull(); }));
    // The first bar was deleted after Replace all, so the switches of this one must have been kept
    // outside it.
    bar = openReplace();
    EXPECT_TRUE(bar->cbCaseSensitive->isChecked());
    EXPECT_TRUE(bar->cbWholeWords->isChecked());
    bar->cbWholeWords->setChecked(false);
    // Closing is enough to keep a changed switch; no search or replace has to run first.
    bar->Close();
    bar = openReplace();
    EXPECT_TRUE(bar->cbCaseSensitive->isChecked());
    EXPECT_FALSE(bar->cbWholeWords->isChecked());
    bar->Close();

    TFrameFindDialog *find = OpenFrameFindDialog(page());
    ASSERT_NE(find, nullptr);
    find->cbWholeWords->setChecked(true);
    find->cbFind->setEditText(QStringLiteral("old"));
    find->btnFindNext->click();
    find->Close();
    find = OpenFrameFindDialog(page());
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->cbWholeWords->isChecked());
    // The replace bar still has its case switch on. The find bar does not take it over, so the two
    // keep their switches apart.
    EXPECT_FALSE(find->cbCaseSensitive->isChecked());
}

TEST_F(FindReplaceTest, GotoLineMovesTheCaretAndReleasesTheBar)
{
    page();
    QString text;
    for (int i = 1; i <= 50; ++i)
        text += QStringLiteral("line\r\n");
    mainEditor()->SetText(text);
    QPointer<TFrameGotoDialog> bar = OpenFrameGotoDialog(page());
    ASSERT_FALSE(bar.isNull());
    EXPECT_EQ(mainEditor()->GotoDialog(), bar.data());
    // Lines are counted from 1. The call moves the caret and also closes the bar it is given,
    // which is deleted later, hence the wait.
    page()->GotoLine(30, bar);
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()).line, 30);
    EXPECT_TRUE(waitUntil([&] { return bar.isNull(); }));
    EXPECT_EQ(mainEditor()->GotoDialog(), nullptr);
}

} // namespace
