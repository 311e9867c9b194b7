/*
 * Drives the difference viewer on small text files, from placing two or three sides to merging,
 * saving, reverting, exporting and searching. The fixture loads each text into a property, opens a
 * page on the properties and waits until its comparisons are current, because these run on worker
 * threads and the change lists are meaningful only then. Prompts take their replies from answers
 * and record their wording in questions, so a test sets the answer before the call that asks.
 * Where a test opens several pages in turn, it frees the page, waits for the workers and only then
 * clears the loaders that own the properties.
 */
#include "modules/viewers/diffpropertyshow.h"
#include "modules/viewers/propertyshow.h"
#include "modules/viewers/viewerroutes.h"

#include "model/compare/compareloader.h"
#include "modules/compare/devcomparemodule.h"
#include "oracleapi/api/formsapi.h"
#include "modules/viewers/diffeditor.h"
#include "shell/controls/vistabutton.h"

#include "modules/viewers/editorviewerframe.h"
#include "shell/controls/zemusynedit.h"
#include "shell/pages/framebars.h"

#include "viewerpages_test_support.h"
#include "../../../shell/pages/findbar_test_support.h"

#include <QAction>
#include <QFrame>
#include <QTest>

#include <functional>

namespace {

using viewerpagestest::panelTitles;
using viewerpagestest::waitUntil;

QString numbered(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << QStringLiteral("line ") + QString::number(i);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

class DiffPropertyShowTest : public viewerpagestest::ViewerPagesTest
{
protected:
    // Shows the sides in a new page and returns once their comparison is done. The order of the
    // parameters is old, new, base, although the base is shown in the centre. A wait that runs out
    // fails the test but still returns the page.
    TFrameDiffPropertyShow *open(TOracleModuleProperty *oldProp, TOracleModuleProperty *newProp,
                                 TOracleModuleProperty *baseProp = nullptr)
    {
        auto *page = TApplicationFrame::create<TFrameDiffPropertyShow>(module);
        page->ShowProperties(oldProp, newProp, baseProp, false, false, false);
        module->ShowFrame(page);
        // A fixed size gives the editors a known extent for clicks and scrolling.
        page->resize(1000, 500);
        EXPECT_TRUE(waitUntil([page] { return page->ComparisonsCurrent(); }));
        return page;
    }
    // The old text is loaded first, so its loader stands first in loaders; the test that frees one
    // side depends on this order.
    TFrameDiffPropertyShow *openTexts(const QString &oldText, const QString &newText)
    {
        TOracleModuleProperty *oldProp = loadText(QStringLiteral("old.sql"), oldText);
        TOracleModuleProperty *newProp = loadText(QStringLiteral("new.sql"), newText);
        return open(oldProp, newProp);
    }
    // A click into a change's quick-merge button of the editor.
    static QPoint buttonPoint(TMyMemo &memo, int line)
    {
        return {memo.viewport()->width() - 8, (line - memo.TopLine()) * memo.LineHeight() + memo.LineHeight() / 2};
    }
};

TEST_F(DiffPropertyShowTest, TooFewSidesRaise)
{
    TOracleModuleProperty *one = loadText(QStringLiteral("a.sql"), QStringLiteral("x\n"));
    auto *page = TApplicationFrame::create<TFrameDiffPropertyShow>(module);
    // One side alone is refused before there is an editor, so LastEditor() below has nothing to
    // return and raises as well.
    testsupport::expectRaises<QuelvarException>([&] { page->ShowProperties(one, nullptr, nullptr, false, false, false); },
                                                QStringLiteral("Internal error - not enough properties for a 2way/3way diff view!"));
    testsupport::expectRaises<QuelvarException>([&] { page->LastEditor(); },
                                                QStringLiteral("internal error - no active memo selected!"));
    page->free();
}

TEST_F(DiffPropertyShowTest, SidesTakeTheirPlacesByTheTable)
{
    struct Case
    {
        const char *name;
        bool old, base, news;
        std::vector<TDiffMemoPosition> positions;
        std::vector<const char *> files;
    };
    // The base fills the place of the absent side: right next to an old text, left next to a new
    // one. Only with all three does it stand in the centre.
    const std::vector<Case> cases{
        {"old and new", true, false, true, {dmLeft, dmRight}, {"o.sql", "n.sql"}},
        {"old and base", true, true, false, {dmLeft, dmRight}, {"o.sql", "b.sql"}},
        {"new and base", false, true, true, {dmLeft, dmRight}, {"b.sql", "n.sql"}},
        {"all three", true, true, true, {dmLeft, dmCenter, dmRight}, {"o.sql", "b.sql", "n.sql"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A side left out is passed as null. The texts differ, but the check goes by file name,
        // which shows which property landed in which editor.
        TOracleModuleProperty *o = c.old ? loadText(QStringLiteral("o.sql"), QStringLiteral("a\nb\n")) : nullptr;
        TOracleModuleProperty *b = c.base ? loadText(QStringLiteral("b.sql"), QStringLiteral("a\n")) : nullptr;
        TOracleModuleProperty *n = c.news ? loadText(QStringLiteral("n.sql"), QStringLiteral("a\nc\n")) : nullptr;
        TFrameDiffPropertyShow *page = open(o, n, b);
        ASSERT_EQ(page->EditorCount(), int(c.positions.size()));
        for (int i = 0; i < page->EditorCount(); ++i) {
            EXPECT_EQ(page->Memo(i)->MemoPosition(), c.positions[std::size_t(i)]);
            EXPECT_TRUE(page->SideProperty(i)->ModuleLoader()->Filename().endsWith(QLatin1String(c.files[std::size_t(i)])));
        }
        // Neighbouring editors are compared, so two editors make one pair and three make two.
        EXPECT_EQ(page->PairCount(), page->EditorCount() - 1);
        EXPECT_EQ(page->acSaveCenter->isVisible(), page->EditorCount() == 3);
        EXPECT_EQ(page->ApplyButton(0)->Caption(), QStringLiteral("Save"));
        page->free();
        TSilentCompare::waitForAllWorkers();
        // The loaders own the properties, so they go only after the page is freed and its workers
        // have ended.
        loaders.clear();
    }
}

TEST_F(DiffPropertyShowTest, IdenticalTextsHaveNoChangesAndNavigationFollowsChanges)
{
    TFrameDiffPropertyShow *same = openTexts(numbered(1, 5), numbered(1, 5));
    EXPECT_EQ(same->Memo(0)->Changes().Count(), 0);
    EXPECT_EQ(same->Memo(1)->Changes().Count(), 0);
    EXPECT_FALSE(same->acNextChange->isEnabled());
    same->free();
    TSilentCompare::waitForAllWorkers();
    loaders.clear();

    QString changed = numbered(1, 40);
    changed.replace(QStringLiteral("line 10\n"), QStringLiteral("line ten\n"));
    changed.replace(QStringLiteral("line 30\n"), QStringLiteral("line thirty\n"));
    TFrameDiffPropertyShow *page = openTexts(numbered(1, 40), changed);
    TMyMemo *left = page->Memo(0);
    // The keys are sent to the editor, and navigation starts from its caret, so both focus and
    // position are set first.
    left->setFocus();
    left->setCursorPosition(0, 0);
    // The action's state is refreshed a little after the caret moves, so the test waits for it
    // before pressing the key.
    ASSERT_TRUE(waitUntil([page] { return page->acNextChange->isEnabled(); }));
    QTest::keyClick(left, Qt::Key_F8);
    EXPECT_EQ(left->CaretLine(), 10);
    QTest::keyClick(left, Qt::Key_F8);
    EXPECT_EQ(left->CaretLine(), 30);
    // No change after the last: nothing moves.
    page->acNextChange->trigger();
    EXPECT_EQ(left->CaretLine(), 30);
    QTest::keyClick(left, Qt::Key_F7);
    EXPECT_EQ(left->CaretLine(), 10);
}

TEST_F(DiffPropertyShowTest, AddedLinesAtTheEndMergeBackWithAClick)
{
    TFrameDiffPropertyShow *page = openTexts(numbered(1, 3), numbered(1, 5));
    TMyMemo *left = page->Memo(0);
    TMyMemo *right = page->Memo(1);
    ASSERT_EQ(right->Changes().Count(), 1);
    EXPECT_EQ(right->Changes().Items(0)->FromLine, 4);
    EXPECT_EQ(left->Changes().Items(0)->Range(), 0);

    // A press released elsewhere merges nothing and pops the button up.
    const QPoint button = buttonPoint(*right, 4);
    QTest::mousePress(right->viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(right->ButtonPainted());
    // The release is at x = 5 in the same row, off the button at the right edge, which cancels the
    // click.
    QTest::mouseRelease(right->viewport(), Qt::LeftButton, {}, QPoint(5, button.y()));
    EXPECT_FALSE(right->ButtonPainted());
    EXPECT_EQ(left->text(), numbered(1, 3));

    QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, button);
    EXPECT_EQ(left->text(), numbered(1, 5));
    EXPECT_FALSE(page->ChangePanel(0)->isHidden());
    EXPECT_TRUE(page->IsChanged(0));
    // The merge alters the text and starts a new comparison; the change list is read only once
    // that has finished.
    ASSERT_TRUE(waitUntil([page] { return page->ComparisonsCurrent(); }));
    EXPECT_EQ(left->Changes().Count(), 0);
}

TEST_F(DiffPropertyShowTest, ApplySavesAfterItsQuestionAndRevertRestores)
{
    TFrameDiffPropertyShow *page = openTexts(QStringLiteral("a\n"), QStringLiteral("b\n"));
    page->Memo(0)->setText(QStringLiteral("c\n"));
    ASSERT_TRUE(page->IsChanged(0));
    EXPECT_FALSE(page->acCloseUnchanged->isEnabled());

    // With No the file keeps its old content and the side remains changed, so nothing typed is
    // lost.
    answers = {TPromptAnswer::No};
    page->ApplySide(0);
    EXPECT_EQ(questions.last(),
              QStringLiteral("Are you sure you want to save the changes? This will overwrite the originial file."));
    EXPECT_EQ(fileText(QStringLiteral("old.sql")), QStringLiteral("a\n"));
    EXPECT_TRUE(page->IsChanged(0));

    answers = {TPromptAnswer::Yes};
    page->ApplySide(0);
    EXPECT_EQ(fileText(QStringLiteral("old.sql")), QStringLiteral("c\n"));
    // Saving makes the written text the new reference: the side is unchanged again and the page
    // may be closed by the action that needs no unsaved edits.
    EXPECT_FALSE(page->IsChanged(0));
    EXPECT_TRUE(page->acCloseUnchanged->isEnabled());

    page->Memo(1)->setText(QStringLiteral("d\n"));
    answers = {TPromptAnswer::Yes};
    // The right side was never saved, so reverting brings back "b" as it was loaded.
    page->RevertSide(1);
    EXPECT_EQ(questions.last(), QStringLiteral("Are you sure you want to revert all changes?"));
    EXPECT_EQ(page->Memo(1)->text(), QStringLiteral("b\n"));
    EXPECT_FALSE(page->IsChanged(1));
}

TEST_F(DiffPropertyShowTest, CanCloseYesSavesTheEditedFiles)
{
    struct Case
    {
        const char *name;
        TPromptAnswer answer;
        bool closes;
        const char *fileAfter;
    };
    // Cancel keeps the page open, No closes it and drops the edit, and Yes writes the file before
    // closing.
    const Case cases[] = {
        {"cancel", TPromptAnswer::Cancel, false, "a\n"},
        {"no", TPromptAnswer::No, true, "a\n"},
        {"yes", TPromptAnswer::Yes, true, "edited\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round writes both files anew, so the result of one case does not reach the next.
        TFrameDiffPropertyShow *page = openTexts(QStringLiteral("a\n"), QStringLiteral("b\n"));
        // Without an edit the page closes straight away; no answer has been set for this call.
        EXPECT_TRUE(page->CanClose());
        page->Memo(0)->setText(QStringLiteral("edited\n"));
        answers = {c.answer};
        EXPECT_EQ(page->CanClose(), c.closes);
        EXPECT_EQ(fileText(QStringLiteral("old.sql")), QString::fromLatin1(c.fileAfter));
        page->free();
        TSilentCompare::waitForAllWorkers();
        loaders.clear();
    }
}

TEST_F(DiffPropertyShowTest, ThreeEditorsScrollInStepFromTheRight)
{
    // The base lacks the old side's lines 5-7; the new side lacks ten lines of the base.
    const QString base = numbered(1, 4) + numbered(8, 200);
    const QString news = numbered(1, 4) + numbered(8, 20) + numbered(31, 200);
    TFrameDiffPropertyShow *page = open(loadText(QStringLiteral("o.sql"), numbered(1, 200)),
                                        loadText(QStringLiteral("n.sql"), news), loadText(QStringLiteral("b.sql"), base));
    TMyMemo *left = page->Memo(0);
    TMyMemo *centre = page->Memo(1);
    TMyMemo *right = page->Memo(2);
    right->setFirstVisibleLine(49);
    ASSERT_TRUE(waitUntil([&] { return centre->TopLine() != 1 && left->TopLine() != 1; }));
    // Right line 50 is line 60 of the base text (ten lines fewer), which is line 63 on the left.
    EXPECT_EQ(right->TopLine(), 50);
    EXPECT_EQ(centre->TopLine(), 60);
    EXPECT_EQ(left->TopLine(), 63);
}

// Text files need no Forms API.
class TextFilesOnly : public TOracleModuleCompareServices
{
public:
    // Returns null on purpose: comparing plain SQL files gets by without an API object.
    std::unique_ptr<TFormsAPI> CreateAPI() override { return nullptr; }
    void ConnectAPI(TFormsAPI *, const QString &) override {}
};

TEST_F(DiffPropertyShowTest, ACompareOfTwoSQLFilesOpensTheViewerAsTheMainPage)
{
    auto *compare = TApplicationModule::create<TDevCompareApplicationModule>(&manager);
    // Services, file names and mode are set before RunCompare(), which uses them to open the page.
    compare->setCompareServices(std::make_shared<TextFilesOnly>());
    compare->setFilenameOld(dir.write(QStringLiteral("a.sql"), "select 1 from dual;\n"));
    compare->setFilenameNew(dir.write(QStringLiteral("b.sql"), "select 2 from dual;\n"));
    compare->setCompareMode(mcmFiles2Way);
    auto *page = dynamic_cast<TFrameDiffPropertyShow *>(compare->RunCompare(nullptr));
    ASSERT_NE(page, nullptr);
    // Here the page is not opened beside others but becomes the module's main frame, unlike the
    // pages made by open().
    EXPECT_EQ(compare->GetMainFrame(), page);
    EXPECT_EQ(page->EditorCount(), 2);
    EXPECT_TRUE(page->TabTitle().startsWith(QStringLiteral("Difference Viewer")));
    ASSERT_TRUE(waitUntil([page] { return page->ComparisonsCurrent(); }));
    EXPECT_EQ(page->Memo(0)->Changes().Count(), 1);
    // The main page: Esc never closes it.
    EXPECT_FALSE(page->acCloseUnchanged->isEnabled());
    compare->dispose();
}

TEST_F(DiffPropertyShowTest, OptionsRecompareAndTheHeaderOpensTheTextViewer)
{
    TFrameDiffPropertyShow *page = openTexts(QStringLiteral("Select 1\n"), QStringLiteral("select 1\n"));
    EXPECT_EQ(page->Memo(0)->Changes().Count(), 1);
    // Ignore Case: the next comparison finds the texts equal.
    EXPECT_EQ(page->acIgnoreCase->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    // trigger() switches the checkable option on, which starts a new comparison.
    page->acIgnoreCase->trigger();
    EXPECT_TRUE(page->acIgnoreCase->isChecked());
    // Waits for the empty change list as well as for current comparisons, so the result from
    // before the switch cannot end the wait early.
    ASSERT_TRUE(waitUntil([page] { return page->ComparisonsCurrent() && page->Memo(0)->Changes().Count() == 0; }));

    // The display toggles are stored at once.
    page->acShowQuickMerge->setChecked(false);
    EXPECT_FALSE(page->Memo(1)->QuickMergeVisible());
    EXPECT_FALSE(QvarSettings().DevCompareQuickMerge());

    // Clicking a header opens the text viewer on that side's property. The second click below
    // finds the open viewer, so the module still has two frames: this page and the viewer.
    QTest::mouseClick(page->Header(1), Qt::LeftButton, {}, QPoint(20, 10));
    auto *viewer = module->ContainsFrameClass<TFramePropertyShow>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->ModuleProperty(), page->SideProperty(1));
    QTest::mouseClick(page->Header(1), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(module->Frames().size(), 2);
}

TEST_F(DiffPropertyShowTest, ASideFreedMeanwhileTurnsReadOnly)
{
    TFrameDiffPropertyShow *page = openTexts(QStringLiteral("a\n"), QStringLiteral("b\n"));
    page->Memo(0)->setText(QStringLiteral("edited\n"));
    // Frees the loader of the old side, and its property with it, while the page is still showing
    // it and holds an edit. The page has to notice this and let go of its pointer.
    loaders.erase(loaders.begin());
    EXPECT_EQ(page->PropOld(), nullptr);
    EXPECT_EQ(page->SideProperty(0), nullptr);
    EXPECT_TRUE(page->Memo(0)->isReadOnly());
    // The typed text has no property to go to, so it no longer counts as a change.
    EXPECT_FALSE(page->IsChanged(0));
    EXPECT_EQ(panelTitles(*page), QStringList{QStringLiteral("Property no longer exists")});
    // Nothing is left to write: the page closes without a question.
    EXPECT_TRUE(page->CanClose());
    EXPECT_TRUE(questions.isEmpty());
    // The other side still saves.
    page->Memo(1)->setText(QStringLiteral("c\n"));
    answers = {TPromptAnswer::Yes};
    page->ApplySide(1);
    EXPECT_EQ(fileText(QStringLiteral("new.sql")), QStringLiteral("c\n"));
}

TEST_F(DiffPropertyShowTest, ExportsWriteTheCurrentTexts)
{
    TFrameDiffPropertyShow *page = openTexts(QStringLiteral("a\n"), QStringLiteral("b\n"));
    // The edit is not applied, so finding it in the exports proves that they read the editors and
    // not the files. Its angle brackets must be escaped in HTML and stay as they are in plain
    // text.
    page->Memo(1)->setText(QStringLiteral("unsaved <edit>\n"));
    const QString html = dir.file(QStringLiteral("d.htm"));
    const QString text = dir.file(QStringLiteral("d.txt"));
    ASSERT_TRUE(page->ExportHTML(html));
    ASSERT_TRUE(page->ExportText(text));
    EXPECT_TRUE(QString::fromUtf8(testsupport::readAll(html)).contains(QStringLiteral("unsaved &lt;edit&gt;")));
    EXPECT_TRUE(QString::fromUtf8(testsupport::readAll(text)).contains(QStringLiteral("unsaved <edit>")));
    // One panel for each of the two exports.
    EXPECT_EQ(panelTitles(*page).count(QStringLiteral("Export successfully completed")), 2);
}

TEST_F(DiffPropertyShowTest, APageClosedDuringALongComparisonEndsWithoutWaitingForIt)
{
    // 200000 lines make the comparison long enough to be still running when the page is freed.
    const QString big = numbered(1, 200000);
    QString other = big;
    other.replace(QStringLiteral("line 100000\n"), QStringLiteral("changed\n"));
    // Builds the page by hand, since open() would wait for the comparison to finish.
    auto *page = TApplicationFrame::create<TFrameDiffPropertyShow>(module);
    page->ShowProperties(loadText(QStringLiteral("o.sql"), big), loadText(QStringLiteral("n.sql"), other), nullptr, false,
                         false, false);
    module->ShowFrame(page);
    page->free();
    // The worker finishes after its page is gone and must not touch it any more. There is no value
    // to check: reaching the end without a crash is the result.
    TSilentCompare::waitForAllWorkers();
    SUCCEED();
}

// Both text viewers wrap a backward find once from the end, through their find
// bar and through Shift+F3 without one, which tells the wrap in a panel; F3
// that finds nothing anywhere says so.
TEST_F(DiffPropertyShowTest, BothViewersWrapFindsOnceAndTellAMiss)
{
    const QString text = QStringLiteral("alpha beta\ngamma alpha\n");
    struct Opened
    {
        TEditorViewerFrame *page;
        TZEMUSynEdit *editor;
    };
    struct Case
    {
        const char *name;
        // Opening is put off until the case runs, because the loaders are cleared after each case
        // and properties loaded up front would be gone by the second.
        std::function<Opened()> open;
    };
    const Case cases[] = {
        {"property viewer",
         [&] {
             TFramePropertyShow *page = ShowPropertyViewer(module, loadText(QStringLiteral("p.sql"), text), 0);
             return Opened{page, page->Editor()};
         }},
        {"difference viewer",
         [&] {
             TFrameDiffPropertyShow *page = openTexts(text, text);
             return Opened{page, page->LastEditor()};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened = c.open();
        TEditorViewerFrame *page = opened.page;
        TZEMUSynEdit *editor = opened.editor;
        ASSERT_NE(editor, nullptr);
        // Gives the caret as line:index, both counted from 0, so the second line reads as "1:".
        const auto caret = [editor] {
            int line = 0;
            int index = 0;
            editor->getCursorPosition(&line, &index);
            return QString::number(line) + QLatin1Char(':') + QString::number(index);
        };
        findbartest::expectBackwardFindWrapsToTheLastHit(page, QStringLiteral("alpha"), false, caret);
        // The find bar has to be closed by now, because the next part covers searching without it.
        ASSERT_EQ(page->FindDialog(), nullptr);

        // Nothing stands before the start of the text, so a backward search must wrap and hits the
        // last "alpha", in "gamma alpha" on the second line.
        editor->setCursorPosition(0, 0);
        // Clears earlier panels, so that the list compared below holds only what this search
        // reports.
        page->ClearMessages();
        page->FindPrevious();
        // Only the line is checked; the selected text below tells which word was hit.
        EXPECT_TRUE(caret().startsWith(QStringLiteral("1:"))) << caret().toStdString();
        EXPECT_EQ(editor->selectedText(), QStringLiteral("alpha"));
        EXPECT_EQ(panelTitles(*page), QStringList{QStringLiteral("Continued from the end")});

        // Makes "zeta", which is nowhere in the text, the search text that FindNext() repeats. Its
        // own report is cleared, so that the panel below is the one from FindNext().
        page->FindNextText(QStringLiteral("zeta"), false, false, nullptr);
        page->ClearMessages();
        // The count runs on across cases, so the test compares it with the value just before the
        // search.
        const int beeps = ViewerBeepCount();
        page->FindNext();
        EXPECT_EQ(ViewerBeepCount(), beeps + 1);
        EXPECT_EQ(panelTitles(*page), QStringList{QStringLiteral("Not found")});
        page->free();
        TSilentCompare::waitForAllWorkers();
        loaders.clear();
    }
}

} // namespace
