// The property search page and the criteria editor page on a search module:
// stored criteria, editing rows, files, and the start of a search.

#include "propertysearch_test_support.h"
#include "searchpages_test_support.h"

#include "modules/search/pages/propertysearcheditor.h"
#include "modules/search/pages/propertysearchpages.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/htmlpanel.h"
#include "shell/settingspages/settingsmodule.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QRectF>
#include <QScrollBar>
#include <QSpinBox>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextBrowser>
#include <QToolButton>

using namespace searchpagestest;
using namespace propertysearchtest;

namespace {

// Drives the property search through a search module, from the page with the summary to the page
// that edits the criteria and back. The module's criteria are the shared state: the search page
// displays them, the editor page works on its own list, OK hands that list over and Cancel drops
// it, while a file loaded in the editor reaches the module at once. File dialogs are answered by a
// hook that logs each request and returns the path in answer. Page changes are followed by
// processPending() before the result is read.
class PropertySearchPagesTest : public SearchPagesTest
{
protected:
    PropertySearchPagesTest()
    {
        loadMetadata();
        // The hook is shared by the whole program and the replacement captures this fixture, so
        // the old one is kept here and put back in the destructor. Otherwise later tests would
        // call into a destroyed object.
        savedDialog = PowerSearchPageDialogs().runFileDialog;
        PowerSearchPageDialogs().runFileDialog = [this](QFileDialog &dialog) {
            // Logged before the answer is looked at, so a cancelled dialog is recorded as well. An
            // empty answer means cancel, any other text is selected as the file and accepted.
            dialogs << dialog.windowTitle() + QStringLiteral(" | ") + dialog.labelText(QFileDialog::Accept);
            if (answer.isEmpty())
                return false;
            dialog.selectFile(answer);
            return true;
        };
    }
    ~PropertySearchPagesTest() override { PowerSearchPageDialogs().runFileDialog = savedDialog; }

    TFramePowerSearchParamPropertySearch *showSearchPage()
    {
        auto *page = module->ShowPropertySearchParam(nullptr);
        processPending();
        return page;
    }

    // The criteria editor opened by the page's "Edit".
    TFramePowerSearchParamPropertySearchEdit *edit(TFramePowerSearchParamPropertySearch *page)
    {
        page->EditButton()->Click();
        processPending();
        auto *editor = module->ContainsFrameClass<TFramePowerSearchParamPropertySearchEdit>();
        // A fatal check cannot be used in a function that returns a value, so a null editor can
        // reach the caller, and the test that needs it checks again.
        EXPECT_NE(editor, nullptr);
        EXPECT_EQ(window->currentPage(), editor);
        return editor;
    }

    static QStringList rowProperties(const TFramePowerSearchParamPropertySearchEdit *editor)
    {
        QStringList names;
        for (const TPropertyRowPanel *row : editor->Rows())
            names << row->fFrame->PropertyName();
        return names;
    }
    static QStringList criteriaNames(const TOraclePowerSearchProperties &props)
    {
        QStringList names;
        for (int i = 0; i < props.Count(); ++i)
            names << props.SearchProperty(i)->GetPropertyName();
        return names;
    }
    void addCriteria(TOraclePowerSearchProperties &props, const QStringList &names)
    {
        for (const QString &name : names)
            props.Add(criterion(name, QStringLiteral("="), {QStringLiteral("1")}));
    }
    // Writes the file from a list of its own, so the module's criteria and remembered file name
    // stay as they were until a test loads the path.
    QString psxFile(const QString &name, const QStringList &names)
    {
        TOraclePowerSearchProperties props;
        addCriteria(props, names);
        const QString path = dir.file(name);
        props.Save(path);
        return path;
    }

    std::function<bool(QFileDialog &)> savedDialog;
    QStringList dialogs;
    QString answer;
};

TEST_F(PropertySearchPagesTest, SearchPageTakesStoredCriteriaOnlyWhenTheModuleHasNone)
{
    TOraclePowerSearchProperties stored;
    stored.Add(criterion(QStringLiteral("*ObjectType"), QStringLiteral("="), {QStringLiteral("Item")}));
    QvarSettings().setPowerSearchPropertySearch(stored.GetDataAsString());
    QvarSettings().setPowerSearchLastSearchMode(psPropertySearch);

    module->ShowFrame(module->CreateFindFrameClass<TFramePowerSearchParamPropertySearch>());
    processPending();
    auto *page = module->ContainsFrameClass<TFramePowerSearchParamPropertySearch>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), QStringLiteral("Search"));
    EXPECT_EQ(page->HelpContext, 71);
    EXPECT_TRUE(page->ShowSidebar());
    EXPECT_EQ(common()->parentWidget(), page->CommonPanel());
    EXPECT_EQ(common()->SearchMode(), psPropertySearch);
    EXPECT_EQ(criteriaNames(*module->SearchProperties()), QStringList{"*ObjectType"});
    // The summary's markup has two spaces after the name, but HTML folds them into one, so the
    // plain text has a single space before "=".
    EXPECT_EQ(page->SummaryPanel()->toPlainText(), QStringLiteral("where *ObjectType = \"Item\""));

    // Buttons: start at the summary's top, load at the bottom, edit between.
    const int summaryTop = page->SummaryPanel()->y();
    const int summaryHeight = page->SummaryPanel()->height();
    const QRect start = page->StartButton()->geometry();
    const QRect load = page->LoadButton()->geometry();
    const QRect editButton = page->EditButton()->geometry();
    EXPECT_EQ(start.top(), summaryTop + 5);
    EXPECT_EQ(start.height(), summaryHeight * 40 / 100);
    EXPECT_EQ(load.height(), summaryHeight * 28 / 100);
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the edge below the
    // button. That edge lies 5 pixels plus the summary's top offset above the end of the panel.
    EXPECT_EQ(load.bottom() + 1, page->ButtonPanel()->height() - 5 - summaryTop);
    EXPECT_GT(editButton.top(), start.bottom());
    EXPECT_LT(editButton.bottom(), load.top());

    // A module that has criteria keeps them.
    module->dispose();
    // A new module starts without criteria, while the settings still hold the *ObjectType
    // condition stored above. The Name condition is added before the page opens, so the page finds
    // the module filled.
    module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
    module->setDestroyWhenLastFrameClosed(false);
    module->SearchProperties()->Add(criterion(QStringLiteral("Name"), QStringLiteral("="), {QStringLiteral("EMP")}));
    auto *again = showSearchPage();
    EXPECT_EQ(criteriaNames(*module->SearchProperties()), QStringList{"Name"});
    EXPECT_TRUE(again->SummaryPanel()->toPlainText().contains(QStringLiteral("EMP")));
}

TEST_F(PropertySearchPagesTest, SummaryScrollsOnlyWhenTallerThanItsPanel)
{
    addCriteria(*module->SearchProperties(), {QStringLiteral("Width")});
    auto *page = showSearchPage();
    EXPECT_FALSE(page->SummaryPanel()->verticalScrollBar()->isVisible());
    for (int i = 0; i < 20; ++i)
        addCriteria(*module->SearchProperties(), {QStringLiteral("Height")});
    // The conditions were added straight to the module's list, so the page is told to rebuild its
    // summary; there are 21 of them now.
    page->UpdateSummary();
    processPending();
    QScrollBar *bar = page->SummaryPanel()->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    // The last line can be reached.
    bar->setValue(bar->maximum());
    const QTextBlock last = page->SummaryPanel()->document()->lastBlock();
    // This rectangle is in document coordinates. Taking off the scroll position gives the place in
    // the viewport: a bottom at 500 with the bar at 300 lies at 200. One pixel is allowed for
    // rounding.
    const QRectF lastRect = page->SummaryPanel()->document()->documentLayout()->blockBoundingRect(last);
    EXPECT_LE(lastRect.bottom() - bar->value(), page->SummaryPanel()->viewport()->height() + 1);
}

TEST_F(PropertySearchPagesTest, EditAddMoveDeleteAndOK)
{
    addCriteria(*module->SearchProperties(), {QStringLiteral("Width")});
    auto *page = showSearchPage();
    // Turns null if the page is destroyed, so the check after OK proves that the same page came
    // back and not a new one.
    QPointer<TFramePowerSearchParamPropertySearch> kept(page);
    auto *editor = edit(page);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->SubTitle(), QStringLiteral("Edit property search criterias"));
    EXPECT_EQ(editor->HelpContext, 72);
    EXPECT_FALSE(editor->ShowSidebar());
    EXPECT_FALSE(editor->acExportHTML->isEnabled());
    EXPECT_EQ(editor->MenuButtons().size(), 2u);
    ASSERT_EQ(editor->Rows().size(), 1);
    // A single condition draws neither arrow.
    EXPECT_TRUE(editor->Rows()[0]->IsFirst());
    EXPECT_TRUE(editor->Rows()[0]->IsLast());

    editor->fAddPanel->AddButton()->Click();
    editor->fAddPanel->AddButton()->Click();
    EXPECT_EQ(rowProperties(editor), QStringList({"Width", "*ObjectType", "*ObjectType"}));
    // The editor's list grows together with the rows; both have to keep the same length and order,
    // since the later checks compare them by position.
    EXPECT_EQ(editor->Properties()->Count(), 3);
    TPropertyRowPanel *last = editor->Rows()[2];
    last->fFrame->setPropertyName(QStringLiteral("Name"));
    EXPECT_FALSE(last->IsFirst());
    EXPECT_TRUE(last->IsLast());
    EXPECT_TRUE(editor->Rows()[0]->IsFirst());
    EXPECT_FALSE(editor->Rows()[0]->IsLast());
    // Rows are stacked in their order, the add panel after them.
    processPending();
    EXPECT_LT(editor->Rows()[0]->y(), editor->Rows()[1]->y());
    EXPECT_LT(editor->Rows()[2]->y(), editor->fAddPanel->y());
    EXPECT_EQ(editor->fAddPanel->AddButton()->geometry(), QRect(30, 20, 140, editor->fAddPanel->height() - 40));
    // Each row: its editor's value area plus margins of 6 and 3 and 6 more.
    for (const TPropertyRowPanel *row : editor->Rows()) {
        // The frame leaves 45 pixels on the left and 20 on the right, 6 above and 8 below, so a
        // row 100 pixels high holds a frame of 86.
        EXPECT_EQ(row->fFrame->geometry(), QRect(45, 6, row->width() - 65, row->height() - 14));
        EXPECT_EQ(row->fFrame->height(), row->fFrame->pnValues()->height() + 1);
    }

    // The up arrow of the last row: pressed and released over it moves it.
    const QPoint up(TPropertyRowPanel::MarginLeft - 15, 8);
    QTest::mouseMove(last, up);
    QTest::mouseMove(last, up + QPoint(1, 0));
    EXPECT_TRUE(last->fupover);
    QTest::mousePress(last, Qt::LeftButton, {}, up);
    EXPECT_TRUE(last->fupclick);
    QTest::mouseRelease(last, Qt::LeftButton, {}, up);
    processPending();
    // The move is checked in the rows and in the criteria, since a change to just one of them
    // would save an order other than the one displayed.
    EXPECT_EQ(rowProperties(editor), QStringList({"Width", "Name", "*ObjectType"}));
    EXPECT_EQ(criteriaNames(*editor->Properties()), QStringList({"Width", "Name", "*ObjectType"}));
    processPending();
    EXPECT_LT(editor->Rows()[1]->y(), editor->Rows()[2]->y());
    // Released away from the arrow: no move.
    QTest::mouseMove(last, up);
    QTest::mousePress(last, Qt::LeftButton, {}, up);
    QTest::mouseMove(last, QPoint(200, 8));
    QTest::mouseRelease(last, Qt::LeftButton, {}, QPoint(200, 8));
    processPending();
    EXPECT_EQ(rowProperties(editor), QStringList({"Width", "Name", "*ObjectType"}));
    // The edges do not move.
    editor->MoveCondition(editor->Rows()[0]->fFrame, true);
    editor->MoveCondition(editor->Rows()[2]->fFrame, false);
    EXPECT_EQ(rowProperties(editor), QStringList({"Width", "Name", "*ObjectType"}));

    // Two quick clicks on one delete button remove one condition.
    QToolButton *remove = editor->Rows()[2]->fFrame->btnDelete();
    // The second click goes to the same button through the same pointer, so the row has to outlive
    // the first click. Three conditions become two, not one, once the pending work is done.
    remove->click();
    remove->click();
    processPending();
    EXPECT_EQ(rowProperties(editor), QStringList({"Width", "Name"}));
    EXPECT_EQ(editor->Properties()->Count(), 2);

    // These values are set in the controls alone. Pressing OK has to apply each row's editor
    // before the criteria are handed to the module.
    editor->Rows()[0]->fFrame->seNumber()->setValue(120);
    editor->Rows()[1]->fFrame->edText()->setText(QStringLiteral("EMP"));
    editor->ButtonPanel()->fokbutton->click();
    processPending();
    EXPECT_EQ(criteriaNames(*module->SearchProperties()), QStringList({"Width", "Name"}));
    EXPECT_EQ(module->SearchProperties()->SearchProperty(0)->GetValue(), QStringLiteral("120"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(window->currentPage(), page);
    EXPECT_EQ(module->ContainsFrameClass<TFramePowerSearchParamPropertySearchEdit>(), nullptr);
    EXPECT_EQ(page->SummaryPanel()->toPlainText(), QStringLiteral("where Width = \"120\"\nwhere Name = \"EMP\""));
}

TEST_F(PropertySearchPagesTest, CancelDropsEditsButNotALoadedFile)
{
    addCriteria(*module->SearchProperties(), {QStringLiteral("Width")});
    auto *page = showSearchPage();
    auto *editor = edit(page);
    editor->fAddPanel->AddButton()->Click();
    editor->Rows()[0]->fFrame->seNumber()->setValue(99);
    editor->ButtonPanel()->fcancelbutton->click();
    processPending();
    EXPECT_EQ(window->currentPage(), page);
    EXPECT_EQ(criteriaNames(*module->SearchProperties()), QStringList{"Width"});
    // The "1" comes from addCriteria(). The 99 typed above went with the editor page, and so did
    // the added row.
    EXPECT_EQ(module->SearchProperties()->SearchProperty(0)->GetValue(), QStringLiteral("1"));

    editor = edit(page);
    answer = psxFile(QStringLiteral("loaded.psx"), {QStringLiteral("Name"), QStringLiteral("Height")});
    editor->acLoad->trigger();
    EXPECT_EQ(dialogs, QStringList{"Load Property Search | Load"});
    EXPECT_EQ(rowProperties(editor), QStringList({"Name", "Height"}));
    editor->ButtonPanel()->fcancelbutton->click();
    processPending();
    // Loading replaced the module's own criteria and not just the editor's rows, so Cancel has
    // nothing to go back to and both loaded conditions stay.
    EXPECT_EQ(criteriaNames(*module->SearchProperties()), QStringList({"Name", "Height"}));
    EXPECT_EQ(module->SearchProperties()->Filename(), answer);
}

TEST_F(PropertySearchPagesTest, SaveAsThenSaveWritesWhatTheEngineReadsBack)
{
    auto *page = showSearchPage();
    auto *editor = edit(page);
    editor->fAddPanel->AddButton()->Click();
    // Without a file, Save asks for one; cancelled, nothing is written.
    editor->acSave->trigger();
    // The window title itself ends in a space, which together with the separator gives two spaces
    // before the bar. The answer is still empty here, so the dialog counts as cancelled.
    EXPECT_EQ(dialogs, QStringList{"Save Property Search  | Save"});
    EXPECT_TRUE(module->SearchProperties()->Filename().isEmpty());

    answer = dir.file(QStringLiteral("saved.psx"));
    editor->acSaveAs->trigger();
    EXPECT_EQ(module->SearchProperties()->Filename(), answer);
    TFramePropertySearchEditor *condition = editor->Rows()[0]->fFrame;
    condition->setPropertyName(QStringLiteral("Name"));
    condition->setCondition(QStringLiteral("in"));
    // The second value contains angle brackets, so it comes back intact just when they are escaped
    // in the XML file.
    for (const char *value : {"EMP", "<DEPT>"}) {
        condition->edMultiText()->setText(QLatin1String(value));
        condition->btnMultiTextAdd()->click();
    }
    dialogs.clear();
    editor->acSave->trigger();
    EXPECT_TRUE(dialogs.isEmpty());

    TOraclePowerSearchProperties read;
    read.Load(answer);
    ASSERT_EQ(read.Count(), 1);
    // Compares the complete serialized criteria, so a difference in a part not checked singly
    // below would show up too.
    EXPECT_EQ(read.GetDataAsString(), editor->Properties()->GetDataAsString());
    EXPECT_EQ(read.SearchProperty(0)->GetConditionText(), QStringLiteral("in"));
    EXPECT_EQ(read.SearchProperty(0)->GetValueCount(), 2);
    EXPECT_EQ(read.SearchProperty(0)->GetValues(1).toString(), QStringLiteral("<DEPT>"));

    // Revert reads the remembered file again.
    condition->setPropertyName(QStringLiteral("Width"));
    // The change to Width was not saved, so reading the file again brings back Name.
    editor->acRevert->trigger();
    EXPECT_EQ(rowProperties(editor), QStringList{"Name"});
}

TEST_F(PropertySearchPagesTest, DamagedFileChangesNothing)
{
    addCriteria(*module->SearchProperties(), {QStringLiteral("Width")});
    auto *page = showSearchPage();
    // The XML ends in the middle of a tag, so parsing fails after a valid start. The criteria must
    // not be cleared before the file has been read.
    answer = dir.write(QStringLiteral("damaged.psx"), "<?xml version=\"1.0\"?><PropertySearch><Prop");
    page->LoadButton()->Click();
    EXPECT_EQ(criteriaNames(*module->SearchProperties()), QStringList{"Width"});
    EXPECT_EQ(page->messagePanels().size(), 1);

    auto *editor = edit(page);
    // Adds a row that is not in the module yet, so the check after the failed load covers unsaved
    // edits as well.
    editor->fAddPanel->AddButton()->Click();
    editor->acLoad->trigger();
    EXPECT_EQ(rowProperties(editor), QStringList({"Width", "*ObjectType"}));
    EXPECT_EQ(criteriaNames(*module->SearchProperties()), QStringList{"Width"});
    EXPECT_EQ(editor->messagePanels().size(), 1);
    // The name is remembered after a successful load alone; otherwise a later Save would overwrite
    // the damaged file.
    EXPECT_TRUE(module->SearchProperties()->Filename().isEmpty());
}

TEST_F(PropertySearchPagesTest, FormsOnlyWithReportsOnlyIsRefused)
{
    // Enabled exists for Forms alone and SQL Query Statement for Reports alone, so no object could
    // have both. Either condition by itself would not give this message.
    module->SearchProperties()->Add(criterion(QStringLiteral("Enabled"), QStringLiteral("="), {QStringLiteral("-1")}));
    module->SearchProperties()->Add(
        criterion(QStringLiteral("SQL Query Statement"), QStringLiteral("contains"), {QStringLiteral("EMP")}));
    auto *page = showSearchPage();
    selectFiles();
    page->StartButton()->Click();
    // The whole list is compared, so this has to be the one complaint. Files are selected first
    // for that reason.
    EXPECT_EQ(messageTexts(page),
              QStringList{"One or more invalid parameters: | \u25B8 Search condition contains Forms only and Reports "
                          "only properties"});
    // Stored before the check, as the other modes do.
    EXPECT_EQ(TQvarSettings().PowerSearchPropertySearch(), module->SearchProperties()->GetDataAsString());
}

} // namespace
