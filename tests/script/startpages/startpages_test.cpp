// The script module's start pages on real widgets offscreen, with the real
// module and editor page: side bar and first page, the recent scripts, the
// wizard, the tutorial list with its filter and links, getting started.
#include "startpages_test_support.h"

#include "core/system/applicationbasedir.h"
#include "core/text/stringcollection.h"
#include "script/startpages/frmscriptgettingstarted.h"
#include "script/startpages/frmscriptparamrcu.h"
#include "script/startpages/frmscriptparamtemplates.h"
#include "script/startpages/frmscripttutorials.h"
#include "script/page/editorpage.h"
#include "script/page/frmscript.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/htmlpanel.h"
#include "shell/pages/framebars.h"
#include "shell/recentfiles/rcufilelist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <functional>

using startpagestest::StartPagesTest;
using startpagestest::waitUntil;

namespace {

// The text of a recent list with the entries, most recent first.
QString recentText(const QStringList &files)
{
    // Adding a file puts it at the top, so the entries go in from last to first. For {a, b} the
    // list receives b, then a, and a ends up at index 0.
    TRCUFileList list;
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        list.AddFile(*it);
    return list.Text();
}

// Clicks the entry's button in its row, as the user opens a recent file or folder.
void clickEntry(TRCUFileList &list, int index)
{
    // The assertions here leave just this helper, not the calling test. A caller therefore still
    // checks that the expected page came to the front.
    QWidget *row = list.EntryRow(list.Entry(index));
    ASSERT_NE(row, nullptr);
    const QList<TVistaButton *> buttons = row->findChildren<TVistaButton *>();
    ASSERT_FALSE(buttons.isEmpty());
    buttons.first()->Click();
}

void clickLink(THTMLPanel *panel, const QString &link)
{
    // The signal is emitted directly, so no mouse position in the laid out text is needed. The
    // link passes through QUrl first, as it would for a real click.
    emit panel->anchorClicked(QUrl(link));
}

} // namespace

TEST_F(StartPagesTest, TheSideBarOffersTheFourStartPagesAndTheModuleStartsOnOne)
{
    // The order of the rows is the expected order in the side bar, since both are compared by
    // index.
    const struct
    {
        const char *caption;
        const QMetaObject *page;
        int image;
    } items[] = {
        {"Recent Scripts", &TFrameScriptParamRCU::staticMetaObject, 10},
        {"New Script Wizard", &TFrameScriptParamTemplates::staticMetaObject, 11},
        {"Tutorial Scripts", &TFrameScriptTutorials::staticMetaObject, 12},
        {"Getting Started ...", &TFrameScriptGettingStarted::staticMetaObject, 13},
    };
    const auto &sidebar = m_module->SidebarMenuItems();
    // A differing size ends the test here, before the loop could index past the end of either
    // list.
    ASSERT_EQ(sidebar.size(), std::size(items));
    for (std::size_t i = 0; i < sidebar.size(); ++i) {
        EXPECT_EQ(sidebar[i]->Caption, QLatin1String(items[i].caption));
        EXPECT_EQ(sidebar[i]->FrameClass.metaObject, items[i].page) << items[i].caption;
        EXPECT_EQ(sidebar[i]->ImageIndex, items[i].image);
    }

    // Without recent scripts the module starts with getting started, with one
    // on the recent scripts.
    EXPECT_NE(qobject_cast<TFrameScriptGettingStarted *>(m_module->Start()), nullptr);
    // The stored list alone changes the choice: the same module is asked to start again and now
    // answers with another page.
    QvarSettings().setScriptRCUFiles(recentText({writeScript(QStringLiteral("a.p2s"), QStringLiteral("LogAdd(1);"))}));
    EXPECT_NE(qobject_cast<TFrameScriptParamRCU *>(m_module->Start()), nullptr);
    EXPECT_NE(qobject_cast<TFrameScriptParamRCU *>(m_module->ShowParam(nullptr)), nullptr);
}

TEST_F(StartPagesTest, EveryStartPageHasItsTitlesAndLooks)
{
    // Each page is made by a function, so it is created when its turn comes and not while the
    // table is being built.
    const struct
    {
        std::function<TApplicationFrame *()> make;
        const char *title;
        const char *subtitle;
        bool white;
        int minimumWidth;
    } pages[] = {
        {[this] { return showPage<TFrameScriptParamRCU>(); }, "Recently used scripts",
         "Here you can find and open scripts that you have recently used.", true, 700},
        {[this] { return showPage<TFrameScriptParamTemplates>(); }, "New Script Wizard",
         "The Script Wizard helps you to quickly configure and build the frame of a new script.", true, 700},
        // The two text pages wrap their text to the tab's width instead.
        {[this] { return showPage<TFrameScriptTutorials>(); }, "Tutorial Scripts",
         "Learn from the demo and tutorial scripts listed here.", false, 0},
        {[this] { return showPage<TFrameScriptGettingStarted>(); }, "Getting started with scripting",
         "Find out how to learn scripting and open yourself to a world of amazing possibilities!", false, 0},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.title);
        TApplicationFrame *page = p.make();
        EXPECT_EQ(page->Title(), QLatin1String(p.title));
        EXPECT_EQ(page->SubTitle(), QLatin1String(p.subtitle));
        EXPECT_EQ(page->IsWhite(), p.white);
        EXPECT_TRUE(page->ShowSidebar());
        // For the two text pages the bound is 0, which any width meets; the minimum height below
        // applies to all four pages.
        EXPECT_GE(page->ClientWidget()->minimumWidth(), p.minimumWidth);
        EXPECT_GE(page->ClientWidget()->minimumHeight(), 320);
        // Merely showing a page must not put a message on it. The texts are printed on failure, so
        // that the unexpected message can be read.
        EXPECT_TRUE(panelTexts(page).isEmpty()) << panelTexts(page).join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(StartPagesTest, TheRecentPagesButtonsKeepTheirSpacing)
{
    auto *page = showPage<TFrameScriptParamRCU>();
    const struct
    {
        int width;
        // The three 180 pixel buttons are centred as a group, and the gap shrinks with the width.
        // At 940 the gap is 50: 3*180 + 2*50 = 640, and (940 - 640) / 2 = 150 is the first x. At
        // 700 the gap is 20 and the margin 60, and at 548 they are 1 and 3.
        int x[3];
    } cases[] = {{940, {150, 380, 610}}, {700, {60, 260, 460}}, {548, {3, 184, 365}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        page->TopPanel()->resize(c.width, 75);
        // Called by hand so that the buttons are placed at once, whether or not Qt has delivered
        // the resize event yet.
        page->Panel5Resize();
        const TVistaButton *buttons[] = {page->btnEmpty, page->btnLoad, page->btnNew};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(buttons[i]->x(), c.x[i]) << i;
            EXPECT_EQ(buttons[i]->y(), (75 - 35) / 2);
            EXPECT_EQ(buttons[i]->size(), QSize(180, 35));
        }
    }
    // The painted buttons show their captions without the access key's "&";
    // the key clicks the button.
    EXPECT_EQ(page->btnEmpty->Caption(), QStringLiteral("New Empty Script"));
    EXPECT_EQ(page->btnLoad->Caption(), QStringLiteral("Open Script"));
    EXPECT_EQ(page->btnNew->Caption(), QStringLiteral("New Script Wizard"));
    // An access key works as a shortcut, and shortcuts need an active window, so the window is
    // shown and activated before the key is sent.
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::AltModifier);
    // One file dialog was asked for, with no starting folder, the same result as a click on the
    // Open Script button.
    EXPECT_EQ(m_dialogFolders, QStringList{QString()});
}

TEST_F(StartPagesTest, ARecentFileOpensInTheEditorPageAndBecomesTheMostRecent)
{
    const QString first = writeScript(QStringLiteral("first.p2s"), QStringLiteral("LogAdd('first');\r\n"));
    const QString second = writeScript(QStringLiteral("second.p2s"), QStringLiteral("LogAdd('second');\r\n"));
    // The list is stored before the page is made, so that the page finds both entries when it
    // fills itself.
    QvarSettings().setScriptRCUFiles(recentText({first, second}));
    auto *page = showPage<TFrameScriptParamRCU>();
    ASSERT_EQ(page->Files().FileCount(), 2);
    // Index 1 is the older entry, so its move to the top can be told from a list that was left
    // alone.
    clickEntry(page->Files(), 1);

    auto *editor = frontPage<TFrameScript>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(m_module->Filename(), second);
    EXPECT_EQ(editor->MainEditor()->Text(), QStringLiteral("LogAdd('second');\r\n"));
    TRCUFileList stored;
    stored.SetText(TQvarSettings().ScriptRCUFiles());
    // Still two entries: opening a listed file moves its entry and adds no second one.
    ASSERT_EQ(stored.FileCount(), 2);
    EXPECT_EQ(stored.Files(0).FileName, second);
    TRCUFileList folders;
    folders.SetText(TQvarSettings().ScriptRCUDirs());
    EXPECT_EQ(folders.Contains(m_files.path()), 0);
}

// Recent Scripts in a second script tab opens a script that the first tab holds
// already: the first tab comes to the front and the second tab goes, so that two
// tabs never save over each other's text.
TEST_F(StartPagesTest, ARecentScriptOpenInATabAlreadyIsShownThereNotOpenedTwice)
{
    const QString script = writeScript(QStringLiteral("s.p2s"), QStringLiteral("LogAdd('s');\r\n"));
    // The first tab gets its script through the recent list as well, so the module and its editor
    // page are in the state that a user's click leaves.
    QvarSettings().setScriptRCUFiles(recentText({script}));
    clickEntry(showPage<TFrameScriptParamRCU>()->Files(), 0);
    auto *editor = frontPage<TFrameScript>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(m_window->tabs()->count(), 1);

    // A second module under the same manager stands for the second script tab. It is held in a
    // QPointer because opening the script may destroy it, and the pointer then turns null by
    // itself.
    QPointer<TScriptApplicationModule> second = TApplicationModule::create<TScriptApplicationModule>(&m_manager);
    auto *recent = TApplicationFrame::create<TFrameScriptParamRCU>(second.data());
    second->ShowFrame(recent);
    // Both tabs must be there first, or the single tab checked after the click would prove
    // nothing.
    ASSERT_EQ(m_window->tabs()->count(), 2);
    ASSERT_EQ(recent->Files().FileCount(), 1);
    clickEntry(recent->Files(), 0);
    // The very same editor page has to be in front, not a new one that shows the same file.
    EXPECT_EQ(frontPage<TFrameScript>(), editor);
    EXPECT_EQ(m_window->tabs()->count(), 1);
    // The remaining tab could also be a left over start page, so the script pages are counted by
    // their class.
    int scriptPages = 0;
    for (int i = 0; i < m_window->tabs()->count(); ++i)
        if (qobject_cast<TFrameScript *>(m_window->tabs()->widget(i)))
            ++scriptPages;
    EXPECT_EQ(scriptPages, 1);
    // The module is disposed of here just in case it outlived its tab; if it went with the tab,
    // the pointer is null.
    if (second)
        second->dispose();
}

TEST_F(StartPagesTest, AFolderOrTheOpenButtonAsksForTheFileFirst)
{
    const QString script = writeScript(QStringLiteral("job.p2s"), QStringLiteral("LogAdd('job');\r\n"));
    TRCUFileList folders;
    folders.AddDirectory(m_files.path());
    QvarSettings().setScriptRCUDirs(folders.Text());
    auto *page = showPage<TFrameScriptParamRCU>();

    // Cancelled, the page stays.
    page->btnLoad->Click();
    // No answer is prepared yet, so the dialog counts as cancelled, but its starting folder is
    // recorded all the same.
    EXPECT_EQ(m_dialogFolders, QStringList{QString()});
    EXPECT_EQ(currentPage(), page);

    // From here on the dialog returns the script. The entry clicked next is a folder, which is
    // passed on as the dialog's starting folder and not opened itself.
    m_dialogAnswers = {script};
    clickEntry(page->Directories(), 0);
    // The second dialog is at index 1, after the cancelled one. QList::value gives an empty string
    // if no second dialog came, so the comparison fails instead of reading past the end.
    EXPECT_EQ(m_dialogFolders.value(1), m_files.path());
    ASSERT_NE(frontPage<TFrameScript>(), nullptr);
    EXPECT_EQ(m_module->Filename(), script);
}

TEST_F(StartPagesTest, AMissingRecentFileLeavesThePageWithAnError)
{
    // This path is never written, so the load has to fail on the missing file.
    const QString missing = m_files.file(QStringLiteral("gone.p2s"));
    QvarSettings().setScriptRCUFiles(recentText({missing}));
    auto *page = showPage<TFrameScriptParamRCU>();
    page->LoadScript(missing);
    EXPECT_EQ(currentPage(), page);
    // The failure shows as exactly one message on the page, and the module must not take over the
    // name of a file it could not load.
    EXPECT_EQ(panelTexts(page).size(), 1);
    EXPECT_TRUE(m_module->Filename().isEmpty());
}

TEST_F(StartPagesTest, ChangingARecentListStoresItAtOnce)
{
    const QString a = writeScript(QStringLiteral("a.p2s"), QString());
    const QString b = writeScript(QStringLiteral("b.p2s"), QString());
    QvarSettings().setScriptRCUFiles(recentText({a, b}));
    auto *page = showPage<TFrameScriptParamRCU>();
    // Entry 0 is a, so b remains and moves up to index 0, which is the entry pinned further down.
    page->Files().RemoveEntry(page->Files().Entry(0));
    TRCUFileList stored;
    // The list is read back from the settings while the page is still open, which shows that
    // storing does not wait for the page to close.
    stored.SetText(TQvarSettings().ScriptRCUFiles());
    ASSERT_EQ(stored.FileCount(), 1);
    EXPECT_EQ(stored.Files(0).FileName, b);
    page->Files().PinEntry(page->Files().Entry(0), true);
    // Emptied before it is filled again, so that the pinned state can come from the settings
    // alone.
    stored.Clear();
    stored.SetText(TQvarSettings().ScriptRCUFiles());
    EXPECT_TRUE(stored.Files(0).Pinned);
}

TEST_F(StartPagesTest, TheWizardButtonReplacesTheRecentPageInItsTab)
{
    auto *page = showPage<TFrameScriptParamRCU>();
    page->btnNew->Click();
    ASSERT_NE(frontPage<TFrameScriptParamTemplates>(), nullptr);
    EXPECT_EQ(m_window->tabs()->count(), 1);
    // The replaced page leaves the module some turns of the event loop later, so its going is
    // waited for and not checked at once.
    EXPECT_TRUE(waitUntil([&] { return m_module->Frames().size() == 1; }));
}

TEST_F(StartPagesTest, TheWizardsBoxesSelectTheirTemplateBlocks)
{
    auto *wizard = showPage<TFrameScriptParamTemplates>();
    // Each row names a box, its caption and the group it sits in; the group is checked through the
    // box's direct parent.
    const struct
    {
        QCheckBox *box;
        const char *caption;
        const char *group;
    } boxes[] = {
        {wizard->cbFunction, "Function", "Basic Structures"},
        {wizard->cbProcedure, "Procedure", "Basic Structures"},
        {wizard->cbVariables, "Variables", "Basic Structures"},
        {wizard->cbUnit, "Unit", "External Source"},
        {wizard->cbInclude, "Include", "External Source"},
        {wizard->cbParamFile, "Single File", "Script Parameters"},
        {wizard->cbParamFiles, "Multiple Files", "Script Parameters"},
        {wizard->cbDirectory, "Directory", "Script Parameters"},
        {wizard->cbParamDB, "Database", "Script Parameters"},
        {wizard->cbParamBoolean, "Checkbox", "Script Parameters"},
        {wizard->cbParamNumber, "Simple Number", "Script Parameters"},
        {wizard->cbParamString, "Simple String", "Script Parameters"},
        {wizard->cbParamDropDown, "Dropdown", "Script Parameters"},
        {wizard->cbParamCombo, "Combobox", "Script Parameters"},
        {wizard->cbParamMemo, "Multiline Text", "Script Parameters"},
        {wizard->cbParamRadio, "Radiobuttons", "Script Parameters"},
    };
    // A box added to the wizard without a row here makes the test stop at this point.
    ASSERT_EQ(wizard->CheckBoxes().size(), qsizetype(std::size(boxes)));
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.box->text(), QLatin1String(b.caption));
        EXPECT_EQ(qobject_cast<QGroupBox *>(b.box->parentWidget())->title(), QLatin1String(b.group));
        // The wizard opens with Variables ticked and no other box; Unit and Include are visible
        // but cannot be used.
        EXPECT_EQ(b.box->isChecked(), b.box == wizard->cbVariables);
        EXPECT_EQ(b.box->isEnabled(), b.box != wizard->cbUnit && b.box != wizard->cbInclude);
    }
    EXPECT_EQ(wizard->SubTitle2(), QStringLiteral("Tick all the options you intend on using and save some time developing a new script!"));
    EXPECT_EQ(wizard->OpenButton()->geometry(), QRect(504, 16, 200, 51));
    EXPECT_TRUE(wizard->Preview()->isReadOnly());
    int gutter = 0;
    // The editor control numbers its margins from 0, and the widths of the first five are added
    // up, so the check holds for the whole strip left of the text however it is divided.
    for (int margin = 0; margin < 5; ++margin)
        gutter += wizard->Preview()->marginWidth(margin);
    EXPECT_EQ(gutter, 50);

    // Only the variables at first; "Single File" adds its field and the screen.
    const QString variablesOnly = wizard->Preview()->text();
    EXPECT_TRUE(variablesOnly.contains(QStringLiteral("s       : varchar2;")));
    EXPECT_FALSE(variablesOnly.contains(QStringLiteral("TParamScreen")));
    EXPECT_FALSE(variablesOnly.contains(QStringLiteral("{#CURSORMARKER}")));
    EXPECT_FALSE(variablesOnly.contains(QStringLiteral("{<")));
    // The click goes near the left edge, at half the height, where the box's mark is. By default
    // it would go to the middle of the widget, which can lie to the right of the caption, where a
    // check box does not react.
    QTest::mouseClick(wizard->cbParamFile, Qt::LeftButton, {}, QPoint(5, wizard->cbParamFile->height() / 2));
    ASSERT_TRUE(wizard->cbParamFile->isChecked());
    // A single parameter box brings two tags: its own block lies inside the parameter screen's
    // block and would be dropped without PSCREEN. VARS is there because Variables is still ticked.
    EXPECT_EQ(wizard->SelectedTags(), (QStringList{QStringLiteral("PFILE"), QStringLiteral("PSCREEN"), QStringLiteral("VARS")}));
    const QString withFile = wizard->Preview()->text();
    EXPECT_TRUE(withFile.contains(QStringLiteral("parFilename")));
    EXPECT_TRUE(withFile.contains(QStringLiteral("TParamScreen.Create")));
    // The field of the Directory box must stay out, although it belongs to the same parameter
    // screen.
    EXPECT_FALSE(withFile.contains(QStringLiteral("parPathname")));
    // Cleared and ticked again, the blocks go and come back from the template as loaded.
    QTest::mouseClick(wizard->cbParamFile, Qt::LeftButton, {}, QPoint(5, wizard->cbParamFile->height() / 2));
    // The whole text is compared, so a leftover blank or line break from the removed blocks would
    // show too.
    EXPECT_EQ(wizard->Preview()->text(), variablesOnly);
    QTest::mouseClick(wizard->cbParamFile, Qt::LeftButton, {}, QPoint(5, wizard->cbParamFile->height() / 2));
    EXPECT_EQ(wizard->Preview()->text(), withFile);
}

TEST_F(StartPagesTest, TheWizardsTextCompilesForEachBoxAloneAndAllTogether)
{
    auto *wizard = showPage<TFrameScriptParamTemplates>();
    const auto compiles = [&](const QString &what) {
        // setChecked does not emit clicked, so the handler is called by hand; without it the
        // preview would still hold the text of the previous selection.
        wizard->cbClicked();
        m_module->SetScript(wizard->Preview()->text());
        const bool ok = m_module->Compile();
        QStringList errors;
        // The compile errors are collected with their line numbers, so that a failure can be
        // matched with the generated script printed below them.
        for (const TCompileErrorEntry &e : m_module->CompileErrors())
            errors.append(QString::number(e.Line()) + QStringLiteral(": ") + e.Error());
        EXPECT_TRUE(ok) << what.toStdString() << "\n" << errors.join(QLatin1Char('\n')).toStdString() << "\n"
                        << m_module->Script().toStdString();
    };
    // Unit and Include take part although they are disabled, since setChecked works on a disabled
    // box too. Their blocks are thus compiled as well.
    for (QCheckBox *box : wizard->CheckBoxes()) {
        for (QCheckBox *other : wizard->CheckBoxes())
            other->setChecked(other == box);
        compiles(box->text());
    }
    for (QCheckBox *box : wizard->CheckBoxes())
        box->setChecked(true);
    compiles(QStringLiteral("all boxes"));
    // With no box ticked, even Variables is off, and the bare frame of the template has to compile
    // by itself.
    for (QCheckBox *box : wizard->CheckBoxes())
        box->setChecked(false);
    compiles(QStringLiteral("no box"));
}

TEST_F(StartPagesTest, OpenScriptHandsThePreviewToTheEditorPage)
{
    auto *wizard = showPage<TFrameScriptParamTemplates>();
    wizard->cbFunction->setChecked(true);
    wizard->cbClicked();
    // Taken before the click, because the wizard page may be gone once the editor page has
    // replaced it.
    const QString preview = wizard->Preview()->text();
    wizard->OpenButton()->Click();
    auto *editor = frontPage<TFrameScript>();
    ASSERT_NE(editor, nullptr);
    // Both the module's script and the editor's text are compared, as either could be left behind
    // when the text is handed over.
    EXPECT_EQ(m_module->Script(), preview);
    EXPECT_EQ(editor->MainEditor()->Text(), preview);
}

TEST_F(StartPagesTest, TheTutorialListIsFilteredThroughTheFindBar)
{
    auto *page = showPage<TFrameScriptTutorials>();
    // A lower bound, so that adding further tutorial scripts does not break the test.
    EXPECT_GE(page->DemoScripts().Scripts.size(), 8u);
    EXPECT_TRUE(page->HTMLPanel()->toPlainText().contains(QStringLiteral("ListBlocks.p2s")));
    // The style sheet is no text of the page, and the list shows from its top.
    EXPECT_FALSE(page->HTMLPanel()->toPlainText().contains(QStringLiteral("funkyheader")));
    EXPECT_EQ(page->HTMLPanel()->verticalScrollBar()->value(), 0);

    TFrameFindDialog *bar = OpenFrameFindDialog(page);
    ASSERT_NE(bar, nullptr);
    // The bar opens in filter mode: typing narrows the list at once, with no button to press.
    EXPECT_EQ(bar->Mode(), fdFilter);
    EXPECT_EQ(page->FindDialog(), bar);
    bar->cbFind->setEditText(QStringLiteral("xml"));
    EXPECT_EQ(page->FilterText(), QStringLiteral("xml"));
    QString html = page->ListHTML();
    // The filter ignores case, and the match is marked in the spelling of the list: "xml"
    // highlights "XML".
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"hl\">XML</span>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("ListBlocks.p2s")));
    EXPECT_FALSE(page->HTMLPanel()->toPlainText().contains(QStringLiteral("ListBlocks.p2s")));

    // A second Find focuses the bar already there.
    EXPECT_EQ(OpenFrameFindDialog(page), nullptr);
    // Closing the bar keeps the list as it is.
    bar->Close();
    // The page must let go of its bar on closing, or it would keep pointing to one that is no
    // longer in use.
    EXPECT_EQ(page->FindDialog(), nullptr);
    EXPECT_EQ(page->ListHTML(), html);
}

TEST_F(StartPagesTest, AScriptLinkOpensTheFileAsWrittenInTheEditorPage)
{
    // The name holds capitals, a space, a percent sign and a hash. In a URL the percent sign
    // starts an escape and the hash starts the fragment, so a path taken carelessly from the link
    // would be changed or cut off.
    const QString script = writeScript(QStringLiteral("Mixed Case/100% #1.p2s"), QStringLiteral("LogAdd('mixed');\r\n"));
    auto *page = showPage<TFrameScriptTutorials>();
    // The scheme is written in capitals here, while the other tests use "script:"; QUrl turns a
    // scheme into lower case.
    clickLink(page->HTMLPanel(), QStringLiteral("SCRIPT:") + script);
    auto *editor = frontPage<TFrameScript>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(m_module->Filename(), script);
    EXPECT_EQ(editor->MainEditor()->Text(), QStringLiteral("LogAdd('mixed');\r\n"));
    // The start pages went with the editor page's arrival.
    EXPECT_TRUE(waitUntil([&] { return m_module->Frames().size() == 1; }));
}

TEST_F(StartPagesTest, AMissingScriptOrARunningScriptLeavesThePageWithAnError)
{
    auto *page = showPage<TFrameScriptTutorials>();
    // The first of two failures: the file does not exist, and the message has to name it.
    clickLink(page->HTMLPanel(), QStringLiteral("script:") + m_files.file(QStringLiteral("absent.p2s")));
    ASSERT_EQ(panelTexts(page).size(), 1);
    EXPECT_TRUE(panelTexts(page).first().contains(QStringLiteral("absent.p2s")));
    EXPECT_EQ(currentPage(), page);

    const QString script = writeScript(QStringLiteral("other.p2s"), QStringLiteral("LogAdd(1);"));
    // The endless loop keeps the module busy for as long as the link is being tried. The file in
    // that link does exist, so the refusal can come from the running script alone.
    m_module->SetScript(QStringLiteral("while True do Sleep(5);"));
    ASSERT_TRUE(m_module->Execute());
    // Execute returning true is not relied on as proof that the script is running already, so the
    // state is waited for.
    ASSERT_TRUE(waitUntil([&] { return m_module->IsExecuting(); }));
    clickLink(page->HTMLPanel(), QStringLiteral("script:") + script);
    // The second message joins the first one, which is still on the page.
    EXPECT_EQ(panelTexts(page).size(), 2);
    EXPECT_TRUE(m_module->Filename().isEmpty());
    EXPECT_EQ(currentPage(), page);
}

TEST_F(StartPagesTest, UnsavedEditsAreAskedAboutBeforeALinkLoadsAScript)
{
    const QString script = writeScript(QStringLiteral("tutorial.p2s"), QStringLiteral("LogAdd('tutorial');\r\n"));
    auto *editor = static_cast<TFrameScript *>(m_module->ShowScript(nullptr));
    editor->MainEditor()->SetText(QStringLiteral("LogAdd('my edit');"));
    // The modified mark is set explicitly, since the question about unsaved edits depends on it
    // and not on the text.
    editor->MainEditor()->Editor()->setModified(true);
    // The side bar shows a start page in the editor page's tab and keeps the editor page.
    auto *tutorials = TApplicationFrame::create<TFrameScriptTutorials>(m_module.data());
    editor->ReplaceWith(tutorials, false);

    // Cancel asks once and leaves both the file name and the edited text untouched.
    m_questionAnswer = TQuestionAnswer::Cancel;
    clickLink(tutorials->HTMLPanel(), QStringLiteral("script:") + script);
    EXPECT_EQ(m_questions.size(), 1);
    EXPECT_TRUE(m_module->Filename().isEmpty());
    EXPECT_EQ(editor->MainEditor()->Text(), QStringLiteral("LogAdd('my edit');"));

    // No gives up the edits: the same link now loads the file. The count of 2 shows that the
    // question came again and the earlier answer was not remembered.
    m_questionAnswer = TQuestionAnswer::No;
    clickLink(tutorials->HTMLPanel(), QStringLiteral("script:") + script);
    EXPECT_EQ(m_questions.size(), 2);
    EXPECT_EQ(m_module->Filename(), script);
    // The editor page is looked up anew, as the load may have brought another one to the front.
    auto *shown = frontPage<TFrameScript>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->MainEditor()->Text(), QStringLiteral("LogAdd('tutorial');\r\n"));
}

TEST_F(StartPagesTest, OtherLinksGoToThePagesLinkHandler)
{
    QStringList opened;
    // The opener replaces the call to the system's browser and notes the address, so that the test
    // opens nothing outside.
    SetFrameUrlOpener([&opened](const QUrl &url) {
        opened.append(url.toString());
        return true;
    });
    auto *page = showPage<TFrameScriptGettingStarted>();
    clickLink(page->HTMLPanel(), QStringLiteral("https://forum.example.com/quelvar"));
    // The opener is taken out again before the test ends, because it holds a reference to the
    // local list.
    SetFrameUrlOpener({});
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://forum.example.com/quelvar")});
    // A link that the opener accepted leaves no message on the page.
    EXPECT_TRUE(panelTexts(page).isEmpty());
}

// In a window narrower than the pages' minimum width the text pages wrap their
// text to the tab: the panel with its scroll bar stays in sight and nothing
// scrolls sideways.
TEST_F(StartPagesTest, TheTextPagesWrapToANarrowTab)
{
    const std::function<TApplicationFrame *()> pages[] = {
        [this] { return showPage<TFrameScriptGettingStarted>(); },
        [this] { return showPage<TFrameScriptTutorials>(); },
    };
    m_window->resize(640, 600);
    m_window->show();
    for (const auto &make : pages) {
        TApplicationFrame *page = make();
        SCOPED_TRACE(page->Title().toStdString());
        // The condition never holds, so the event loop runs until the limit given, which lets the
        // pending layout and resize events take effect.
        shelltest::processUntil([] { return false; }, 3);
        auto *panel = page->findChild<THTMLPanel *>();
        ASSERT_NE(panel, nullptr);
        // A page as wide as the 700 pixels that the other start pages ask for would make the
        // checks below meaningless.
        ASSERT_LT(page->width(), 700);
        // The panel's rectangle is converted to the page's coordinates, since the panel may sit
        // inside other widgets.
        const QRect shown = panel->rect().translated(panel->mapTo(page, QPoint(0, 0)));
        EXPECT_LE(shown.right(), page->rect().right());
        // The document's width is a floating point number, so one pixel is allowed for rounding.
        EXPECT_LE(panel->document()->size().width(), panel->viewport()->width() + 1);
        for (const QScrollBar *bar : page->findChildren<QScrollBar *>())
            if (bar->orientation() == Qt::Horizontal) {
                EXPECT_FALSE(bar->isVisible());
            }
    }
}

TEST_F(StartPagesTest, GettingStartedOpensTheShippedFirstTutorial)
{
    auto *page = showPage<TFrameScriptGettingStarted>();
    // The base folder is joined without a separator, so it has to end with one.
    const QString target = GetApplicationBaseDir() + QStringLiteral("Scripts/Simple_QVAR.p2s");
    ASSERT_TRUE(page->HTMLPanel()->toHtml().contains(QStringLiteral("script:") + target.toHtmlEscaped()))
        << page->HTMLPanel()->toHtml().toStdString();
    clickLink(page->HTMLPanel(), QStringLiteral("script:") + target);
    ASSERT_NE(frontPage<TFrameScript>(), nullptr);
    // Two spellings of one path become equal in canonical form, with links and dot segments
    // resolved. The form is empty for a file that does not exist.
    EXPECT_EQ(QFileInfo(m_module->Filename()).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
    // The module must hold the file's text unchanged, as read directly from disk.
    EXPECT_EQ(m_module->Script(), StringCollection->LoadStr(target));
}
