/*
 * Drives the property text viewer through its public methods and actions, on a real loader reading
 * a small SQL file. A test loads the file with open(), changes the editor text, then applies,
 * reverts, closes, searches or exports, and checks the result in the page state, its message
 * panels and the file on disk. Questions and file names come from the fixture's scripted prompts,
 * so no dialog waits for input. The property belongs to a loader in the fixture's list, and
 * clearing that list is how a test makes the property vanish under an open page.
 */
#include "modules/viewers/propertyshow.h"
#include "modules/viewers/viewerroutes.h"

#include "shell/controls/vistabutton.h"
#include "shell/controls/zemusynedit.h"
#include "shell/pages/framebars.h"

#include "viewerpages_test_support.h"

#include <QComboBox>
#include <QFrame>
#include <QSignalSpy>

namespace {

using viewerpagestest::panelTitles;

class PropertyShowTest : public viewerpagestest::ViewerPagesTest
{
protected:
    // Rewrites q.sql with the given text on each call, so a test can start again from known
    // contents. The member prop is borrowed from the newest loader and dangles once the loaders
    // are cleared.
    TFramePropertyShow *open(const QString &text = QStringLiteral("select 1\nfrom dual;\n"), int line = 0)
    {
        prop = loadText(QStringLiteral("q.sql"), text);
        return ShowPropertyViewer(module, prop, line);
    }
    void edit(TFramePropertyShow *page, const QString &text) { page->Editor()->setText(text); }

    TOracleModuleProperty *prop = nullptr;
};

TEST_F(PropertyShowTest, OpensOnceAPropertyWithItsTitlesAndSaveForAFile)
{
    TFramePropertyShow *page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Editor()->text(), prop->EditValue());
    EXPECT_EQ(page->Title(), QStringLiteral("Property Viewer"));
    EXPECT_TRUE(page->TabTitle().startsWith(QStringLiteral("Property Viewer - ")));
    EXPECT_EQ(page->SubTitle2(), prop->ModuleLoader()->Filename());
    EXPECT_EQ(page->OkButton()->Caption(), QStringLiteral("Save"));
    EXPECT_TRUE(page->ChangedPanel()->isHidden());
    EXPECT_FALSE(page->PropertyChanged());
    // The same property again: the page comes to the front, no second one.
    EXPECT_EQ(ShowPropertyViewer(module, prop, 2), page);
    EXPECT_EQ(module->Frames().size(), 1);
    // Entries without a handler are disabled.
    EXPECT_FALSE(page->acTestCompile->isEnabled());
    EXPECT_FALSE(page->acExportText->isEnabled());
}

TEST_F(PropertyShowTest, EditApplySavesTheFileAndRevertRestores)
{
    TFramePropertyShow *page = open();
    edit(page, QStringLiteral("select 2 from dual;"));
    EXPECT_FALSE(page->ChangedPanel()->isHidden());
    EXPECT_TRUE(page->PropertyChanged());
    EXPECT_TRUE(page->acRevertProperty->isEnabled());
    // A disabled QAction ignores trigger(), so this state is what keeps the page open in the next
    // step.
    EXPECT_FALSE(page->acCloseUnchanged->isEnabled());
    // Esc with local changes does nothing.
    page->acCloseUnchanged->trigger();
    EXPECT_FALSE(page->Closing());
    page->acRevertProperty->trigger();
    EXPECT_EQ(page->Editor()->text(), QStringLiteral("select 1\nfrom dual;\n"));
    EXPECT_FALSE(page->PropertyChanged());

    edit(page, QStringLiteral("select 3 from dual;"));
    ASSERT_TRUE(page->Apply());
    EXPECT_FALSE(page->PropertyChanged());
    // The file holds exactly the editor text; no line end is added.
    EXPECT_EQ(fileText(QStringLiteral("q.sql")), QStringLiteral("select 3 from dual;"));
}

TEST_F(PropertyShowTest, CanCloseAsksOnlyWithChangesAndFollowsTheAnswer)
{
    struct Case
    {
        const char *name;
        TPromptAnswer answer;
        bool closes;
        const char *fileAfter;
    };
    // The file starts as "a" with a line end and the edit is "b" without one, so the last column
    // tells whether the edit reached the disk.
    const Case cases[] = {
        {"cancel keeps the page", TPromptAnswer::Cancel, false, "a\n"},
        {"no drops the edit", TPromptAnswer::No, true, "a\n"},
        {"yes writes it", TPromptAnswer::Yes, true, "b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFramePropertyShow *page = open(QStringLiteral("a\n"));
        // Without changes the page may close and no question is recorded.
        EXPECT_TRUE(page->CanClose());
        EXPECT_TRUE(questions.isEmpty());
        edit(page, QStringLiteral("b"));
        // Queues a single answer. A second question would also show up in the recorded list and
        // fail the comparison below.
        answers = {c.answer};
        EXPECT_EQ(page->CanClose(), c.closes);
        EXPECT_EQ(questions, QStringList{QStringLiteral("There are unsaved changes. Do you want to save/apply the changes?")});
        EXPECT_EQ(fileText(QStringLiteral("q.sql")), QString::fromLatin1(c.fileAfter));
        questions.clear();
        // The page goes before the loader that owns its property; in the cancel case it still
        // holds an unsaved edit. The next round then starts with a new page, loader and file.
        page->free();
        loaders.clear();
    }
}

TEST_F(PropertyShowTest, TwoViewersOnOnePropertyReloadOrWarn)
{
    TFramePropertyShow *first = open(QStringLiteral("one\n"));
    // ShowPropertyViewer would hand back the first page for the same property, so the second
    // viewer is created and shown by hand.
    auto *second = TApplicationFrame::create<TFramePropertyShow>(module);
    second->ShowProperty(prop);
    module->ShowFrame(second);

    // The unchanged viewer reloads; the one that applied does not warn itself.
    edit(first, QStringLiteral("two"));
    ASSERT_TRUE(first->Apply());
    EXPECT_EQ(second->Editor()->text(), QStringLiteral("two"));
    EXPECT_TRUE(panelTitles(*first).isEmpty());
    EXPECT_TRUE(panelTitles(*second).isEmpty());

    // A viewer with local changes keeps its text and warns.
    edit(second, QStringLiteral("mine"));
    edit(first, QStringLiteral("three"));
    ASSERT_TRUE(first->Apply());
    EXPECT_EQ(second->Editor()->text(), QStringLiteral("mine"));
    EXPECT_EQ(panelTitles(*second), QStringList{QStringLiteral("Warning, this property value has changed")});
}

TEST_F(PropertyShowTest, ADeletedPropertyWarnsOnceAndCanNoLongerApply)
{
    TFramePropertyShow *page = open();
    edit(page, QStringLiteral("x"));
    // Destroys the loader and its property while the page is open with an unsaved edit. From here
    // prop must not be used; the page has reset its own pointer to null.
    loaders.clear();
    EXPECT_EQ(page->ModuleProperty(), nullptr);
    EXPECT_EQ(panelTitles(*page), QStringList{QStringLiteral("Property no longer exists")});
    EXPECT_FALSE(page->ApplyButton()->isEnabled());
    EXPECT_FALSE(page->Apply());
    // The edit to "x" no longer counts as a change, since there is nothing left to apply it to.
    EXPECT_FALSE(page->PropertyChanged());
}

TEST_F(PropertyShowTest, FindReplaceAndGoto)
{
    TFramePropertyShow *page = open(QStringLiteral("alpha\nbeta\nalpha beta\n"));
    // FindNext before any search opens the find bar.
    page->FindNext();
    ASSERT_NE(page->FindDialog(), nullptr);
    page->FindFromStart(QStringLiteral("beta"), false, false, page->FindDialog());
    EXPECT_EQ(page->Editor()->selectedText(), QStringLiteral("beta"));
    int line = 0;
    int index = 0;
    page->Editor()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    page->FindNext();
    page->Editor()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    // The beep counter keeps running, so the failed search is measured as a difference of one.
    const int beeps = ViewerBeepCount();
    page->FindNextText(QStringLiteral("gamma"), false, false, page->FindDialog());
    EXPECT_EQ(ViewerBeepCount(), beeps + 1);

    auto *bar = new TFrameReplaceDialog(page);
    ASSERT_TRUE(page->ShowReplaceDialog(bar));
    // Showing the replace bar takes the find bar away.
    EXPECT_EQ(page->FindDialog(), nullptr);
    page->ReplaceAll(QStringLiteral("alpha"), QStringLiteral("omega"), false, false, bar);
    EXPECT_EQ(page->Editor()->text(), QStringLiteral("omega\nbeta\nomega beta\n"));
    EXPECT_EQ(panelTitles(*page), QStringList{QStringLiteral("Replaced 2 occurences")});
    page->ReplaceAll(QStringLiteral("zeta"), QStringLiteral("x"), false, false, nullptr);
    EXPECT_TRUE(panelTitles(*page).contains(QStringLiteral("Search and Replace")));

    // Esc with a go-to bar closes only the bar.
    auto *gotoBar = new TFrameGotoDialog(page);
    ASSERT_TRUE(page->ShowGotoDialog(gotoBar));
    // ReplaceAll left the text changed, which would disable acCloseUnchanged. Resetting first
    // makes sure the trigger really arrives and that the open bar is what takes it.
    page->ResetProperty();
    page->acCloseUnchanged->trigger();
    EXPECT_EQ(page->GotoDialog(), nullptr);
    EXPECT_FALSE(page->Closing());
    page->GoLine(3);
    page->Editor()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
}

TEST_F(PropertyShowTest, ExportsEscapedHTMLAndSavesTheEditorAs)
{
    TFramePropertyShow *page = open(QStringLiteral("select '<b>' from dual;\n"));
    const QString html = dir.file(QStringLiteral("out.htm"));
    ASSERT_TRUE(page->ExportHTML(html));
    const QString written = QString::fromUtf8(testsupport::readAll(html));
    // The markup in the SQL must appear as entities, while the line end becomes a real br tag.
    EXPECT_FALSE(written.contains(QStringLiteral("'<b>'")));
    EXPECT_TRUE(written.contains(QStringLiteral("&lt;b&gt;")));
    EXPECT_TRUE(written.contains(QStringLiteral("<br/>")));
    EXPECT_TRUE(panelTitles(*page).contains(QStringLiteral("Export successfully completed")));

    // The scripted file prompt returns this path. Unlike the HTML export, the saved copy holds the
    // editor text unchanged.
    saveName = dir.file(QStringLiteral("copy.txt"));
    page->acSaveAs->trigger();
    EXPECT_EQ(saveRequests, QStringList{QStringLiteral("Export editor contents ... ")});
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(saveName)), QStringLiteral("select '<b>' from dual;\n"));

    // A folder that is not there: the task panel shows the failure.
    EXPECT_FALSE(page->ExportHTML(dir.file(QStringLiteral("missing/out.htm"))));
    EXPECT_TRUE(panelTitles(*page).contains(QStringLiteral("Export to HTML failed.")));
}

} // namespace
