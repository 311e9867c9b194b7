// The start page: its tiles and their layout, the update banner, the
// install-folder warning, dropped files and the tiles opening their modules.
#include "mainwindow_test_support.h"

#include "model/compare/comparetypes.h"
#include "shell/controls/menuband.h"
#include "shell/startpage/zemubuttonpanel.h"
#include "test_support.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace mainwindowtest;

namespace {

// Lets the tables below write coordinates as plain nested braces.
QList<QPoint> points(std::initializer_list<std::pair<int, int>> list)
{
    QList<QPoint> result;
    for (const auto &[x, y] : list)
        result.append(QPoint(x, y));
    return result;
}

// The window's start page.
TFrameNew *startPageOf(TFormMain *window)
{
    // Gives null when the current frame is of another type, so a test that is not sure of the page
    // asserts the result first.
    return qobject_cast<TFrameNew *>(window->GetCurrentFrame());
}

// Records the dropped files the command table's openers receive.
class DropFixture : public WindowFixture
{
protected:
    // SetUp() reaches this through start(), when the fixture is fully constructed, so this
    // override is the one that runs. It keeps the factories of the base table and replaces only
    // the openers for dropped files.
    TCommandTable commandTable() override
    {
        TCommandTable table = WindowFixture::commandTable();
        for (TCLICommand command : {cmdScriptRun, cmdModExplorer, cmdDevCompare}) {
            // The command is captured by value because the opener runs long after the loop
            // variable is gone.
            table.find(command)->openDropped = [this, command](TApplicationManager *, const QStringList &files,
                                                               TApplicationFrame *frame) {
                // An entry reads command:files:flag, with the files joined by commas and the flag
                // 1 when a frame was passed. A call with no files but with a frame therefore ends
                // in "::1".
                opened.append(QStringLiteral("%1:%2:%3").arg(int(command)).arg(files.join(QLatin1Char(','))).arg(frame != nullptr));
            };
        }
        return table;
    }
    QStringList opened;
};

} // namespace

// The expected points follow one grid: cells of 340 by 138, at least one column, each row centred
// by its own number of tiles, and 7 added to x. For the fifth tile in 1000 pixels that gives (1000
// - 340) / 2 + 7 = 337. Its three rows take 414 of the 600 pixels, so the first y is (600 - 414) /
// 2 = 93.
TEST(StartPageLayout, TilesFillColumnsAndCentreTheLastRow)
{
    const struct
    {
        const char *name;
        int width;
        int height;
        int count;
        // Spare room never counts as negative: an area of 300 by 100 still starts at (7, 0), and
        // the second tile runs past the bottom. With 1400 pixels four columns would fit, but two
        // tiles are centred as a row of two: (1400 - 680) / 2 + 7 = 367.
        QList<QPoint> expected;
    } cases[] = {
        // 1000 div 340 = 2 columns: rows 2, 2 and 1 (the rule, not "two rows"), the last tile centred.
        {"five tiles in 1000 pixels", 1000, 600, 5, points({{167, 93}, {507, 93}, {167, 231}, {507, 231}, {337, 369}})},
        {"under 340 pixels: one column", 300, 100, 2, points({{7, 0}, {7, 138}})},
        {"six tiles in three columns", 1062, 400, 6, points({{28, 62}, {368, 62}, {708, 62}, {28, 200}, {368, 200}, {708, 200}})},
        {"fewer tiles than columns", 1400, 138, 2, points({{367, 0}, {707, 0}})},
        {"no tiles", 800, 600, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartPageTileLayout(c.width, c.height, c.count), c.expected);
    }
}

// In the first case the second word starts at 12 + 100 + 5 = 117. A third word on that line would
// end at 100 + 5 + 100 + 5 + 100 = 310, over the limit of 245, so it starts the next line, where
// the fourth still fits within 325.
TEST(StartPageTiles, DescriptionsBreakAtTheirLineLimits)
{
    // First line up to 245, the others up to 325; words 5 apart, drawn 5 further in.
    EXPECT_EQ(TZEMUButtonPanel::DescriptionWordPositions({100, 100, 100, 100}, 10),
              points({{12, 62}, {117, 62}, {12, 76}, {117, 76}}));
    // A first word wider than the limit stays on the first line instead of leaving it empty; only
    // the word after it moves down. The line step grows with the second argument: 14 for 10, 18
    // for 13.
    EXPECT_EQ(TZEMUButtonPanel::DescriptionWordPositions({300, 20}, 13), points({{12, 62}, {12, 80}}));
}

TEST(StartPageTiles, InstallPathWarningRule)
{
    EXPECT_TRUE(InstallPathNeedsWarning(QStringLiteral("/opt/Program Files (x86)/quelvar")));
    // A lone closing parenthesis is enough for the warning; the pair need not be complete.
    EXPECT_TRUE(InstallPathNeedsWarning(QStringLiteral("/opt/a)b/quelvar")));
    EXPECT_FALSE(InstallPathNeedsWarning(QStringLiteral("/opt/quelvar/bin/quelvar")));
}

using StartPage = WindowFixture;

TEST_F(StartPage, FiveTilesTitlesAndTheOptionsButton)
{
    TFrameNew *page = startPageOf(firstWindow());
    ASSERT_NE(page, nullptr);
    QStringList titles;
    for (TZEMUButtonPanel *tile : page->Tiles()) {
        titles.append(tile->Title());
        // With the 340 by 138 cells of the layout, this size leaves 15 pixels between neighbouring
        // tiles in both directions.
        EXPECT_EQ(tile->size(), QSize(325, 123));
        EXPECT_EQ(tile->focusPolicy(), Qt::StrongFocus);
    }
    // Without the partner suite there are five tiles.
    EXPECT_EQ(titles, QStringList({QStringLiteral("Script"), QStringLiteral("Compare"), QStringLiteral("Search"),
                                   QStringLiteral("Explore"), QStringLiteral("Batch")}));
    EXPECT_EQ(page->Tiles().at(1)->Description(), QStringLiteral("Compare and merge changes in Forms & Reports modules."));
    EXPECT_EQ(page->Tiles().at(4)->IconBarResourceName(), QStringLiteral("ZEMUICONBARBATCH"));
    EXPECT_EQ(page->TabTitle(), QStringLiteral("New Tab"));
    EXPECT_EQ(page->SubTitle(), QStringLiteral("Pick and launch a new application from the list of tools below."));
    EXPECT_EQ(page->SubTitle2(),
              QStringLiteral("You can launch multiple applications by pressing the \"+\" button in the tab above."));
    EXPECT_FALSE(page->ShowSidebar());
    EXPECT_FALSE(page->IsWhite());
    EXPECT_EQ(page->Module()->Title(), QStringLiteral("New Tab"));
    EXPECT_TRUE(page->Module()->SidebarMenuItems().empty());

    ASSERT_EQ(page->MenuButtons().size(), 1u);
    const TMenuButtonItem &options = *page->MenuButtons().front();
    EXPECT_EQ(options.Action->text(), QStringLiteral("Options"));
    EXPECT_EQ(options.Action->shortcut(), QKeySequence(QStringLiteral("Alt+O")));
    EXPECT_TRUE(options.ShowCheckMark);
    QStringList entries;
    // A null entry stands for a separator, so it has to be tested before its text is read.
    for (QAction *entry : options.MenuItems)
        entries.append(entry ? entry->text() : QStringLiteral("-"));
    EXPECT_EQ(entries.join(QLatin1Char('|')),
              QStringLiteral("Options && Settings|-|Select Forms/Reports API|-|Check for Update|-|About..."));
    EXPECT_EQ(page->acAbout->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    // The small modules are not part of this build: their entries are disabled.
    EXPECT_FALSE(page->acOptionsSettings->isEnabled());
    EXPECT_FALSE(page->acAbout->isEnabled());
    // The band shows the page's button.
    EXPECT_EQ(firstWindow()->MenuBand()->MenuButtons().size(), 1);

    // The owner must be a start page module.
    auto *other = TApplicationModule::create<TestModule>(manager());
    // Constructing the page with a foreign module succeeds; the type is checked when
    // NewApplicationModule() is called, so only that call is expected to raise.
    TFrameNew wrong(other);
    testsupport::expectRaises<QuelvarException>([&] { wrong.NewApplicationModule(); },
                                                QStringLiteral("Application Module is not of the expected type TNewApplicationModule"));
}

TEST_F(StartPage, TilesAreLaidOutForThePageAndFollowItsSize)
{
    TFormMain *window = firstWindow();
    window->resize(1000, 700);
    TFrameNew *page = startPageOf(window);
    // The resize reaches the scroll area through events, so the test waits for the new viewport
    // width before it reads the size and the tile positions.
    ASSERT_TRUE(processUntil([&] { return page->ScrollBox()->viewport()->width() == 1000; }));
    const QSize area = page->ScrollBox()->viewport()->size();
    // The height is taken from the viewport, not from the 700 of the window, because other parts
    // of the window use some of it.
    const QList<QPoint> expected = StartPageTileLayout(area.width(), area.height(), 5);
    for (qsizetype i = 0; i < page->Tiles().size(); ++i)
        EXPECT_EQ(page->Tiles().at(i)->pos(), expected.at(i)) << i;
    // The fixed number guards against a mistake in StartPageTileLayout() that the page and the
    // expected list would share. The x of the centred fifth tile depends on the width alone, so it
    // holds for whatever height the viewport has.
    EXPECT_EQ(page->Tiles().at(4)->x(), 337);
}

TEST_F(StartPage, TheBannerShowsANewerBuildAndNeverHides)
{
    TFrameNew *page = startPageOf(firstWindow());
    // isVisibleTo() asks whether the banner would show if the page did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(page->Banner()->isVisibleTo(page));
    // The fixture starts the program as 4.1.0.1234, so this is the running build itself, and an
    // equal build is not a newer one.
    QvarSettings().setOnlineCheckLatestBuild(1234);
    page->ShowNewVersionAvailable();
    EXPECT_FALSE(page->Banner()->isVisibleTo(page));
    QvarSettings().setOnlineCheckLatestBuild(1300);
    page->ShowNewVersionAvailable();
    EXPECT_TRUE(page->Banner()->isVisibleTo(page));
    EXPECT_EQ(page->Banner()->NewBuildText(), QStringLiteral(" See whats new in build 1300"));
    EXPECT_EQ(page->MoreInformationButton()->width(), 160);
    EXPECT_EQ(page->MoreInformationButton()->y(), 34);
    // A later check with the running build does not hide it.
    QvarSettings().setOnlineCheckLatestBuild(1234);
    page->ShowNewVersionAvailable();
    EXPECT_TRUE(page->Banner()->isVisibleTo(page));
}

TEST_F(StartPage, AFolderWithParenthesesShowsTheWarningUnlessSwitchedOff)
{
    SetStartPageProgramPath(QStringLiteral("/opt/Program Files (x86)/quelvar"));
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        QvarSettings().setIgnoreInstallPathWarning(ignore);
        // Each pass opens a new tab after the path and the setting are in place; the page from
        // SetUp() was made before both.
        firstWindow()->acNewTab->trigger();
        auto *page = startPageOf(firstWindow());
        ASSERT_NE(page, nullptr);
        const QList<TApplicationFrameMessage *> panels = page->messagePanels();
        if (ignore) {
            EXPECT_TRUE(panels.isEmpty());
            continue;
        }
        ASSERT_EQ(panels.size(), 1);
        EXPECT_EQ(panels.first()->MessageType(), fmtWarning);
        EXPECT_EQ(panels.first()->Title(),
                  QStringLiteral("Quelvar V4.1(1234 using Forms12c) is installed in a folder with parentheses."));
        EXPECT_TRUE(panels.first()->Description().contains(QStringLiteral("<a href=\"help:100\">")));
    }
    SetStartPageProgramPath(QString());
}

TEST_F(StartPage, ATileOpensItsModuleInTheStartPagesTab)
{
    TFormMain *window = firstWindow();
    // The page is destroyed during this test, and the QPointer turns null at that moment, where a
    // plain pointer would dangle.
    QPointer<TFrameNew> page = startPageOf(window);
    // Search has a start page: it takes the tab and the start page goes.
    QTest::keyClick(page->Tiles().at(2), Qt::Key_Space);
    EXPECT_EQ(tabNames(window), QStringList{QStringLiteral("Started")});
    // The tab has changed as soon as the key is handled, but the old page may be deleted later, so
    // its end is waited for.
    ASSERT_TRUE(processUntil([&] { return page.isNull(); }));
    EXPECT_TRUE(window->GetCurrentFrame()->Module()->CanReturnToNewTab());
}

TEST_F(StartPage, ATileWhoseModuleHasNoPageShowsAnErrorAndThePageStays)
{
    TFormMain *window = firstWindow();
    TFrameNew *page = startPageOf(window);
    // Counted before the clicks so that the later comparison shows a failed launch leaves no
    // module behind.
    const qsizetype modules = manager()->Modules().size();
    // The fixture's compare factory makes a TestModule whose GetStartFrame() returns null.
    QTest::mouseClick(page->Tiles().at(1), Qt::LeftButton); // compare: no page
    QTest::keyClick(page->Tiles().at(0), Qt::Key_Return);   // script: not in this build
    processPending();
    EXPECT_EQ(window->GetCurrentFrame(), page);
    EXPECT_EQ(manager()->Modules().size(), modules);
    const QList<TApplicationFrameMessage *> panels = page->messagePanels();
    // Each failed launch adds a panel of its own in the order of the clicks, compare first and
    // script second.
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels.at(0)->MessageType(), fmtError);
    EXPECT_TRUE(panels.at(1)->Description().contains(QStringLiteral("SCRIPT is not available in this build")));
}

namespace {

using StartPageDrops = DropFixture;

TEST_F(StartPageDrops, DroppedNamesGoToTheirModulesWithTheSettingsInMemory)
{
    TFrameNew *page = startPageOf(firstWindow());
    testsupport::TempDir oldDir;
    testsupport::TempDir newDir;
    // Saving first puts the current settings in the store file, so the bytes read next are a
    // baseline that any later save of the dropped folders would change.
    QvarSettings().SaveSettings();
    const QByteArray store = testsupport::readAll(m_registry.storeFile());

    // Four names open nothing.
    page->HandleDroppedFiles({QStringLiteral("1.fmb"), QStringLiteral("2.fmb"), QStringLiteral("3.fmb"), QStringLiteral("4.fmb")});
    EXPECT_TRUE(opened.isEmpty());
    // Two folders preselect the directory compare in the start page's tab.
    page->HandleDroppedFiles({oldDir.path(), newDir.path()});
    // The folders are not handed to the opener as files; they travel through the settings checked
    // below, while the flag shows that the page's frame was passed along.
    EXPECT_EQ(opened, QStringList{QStringLiteral("%1::1").arg(int(cmdDevCompare))});
    EXPECT_EQ(QvarSettings().DevCompareDirectoryOld(), oldDir.path());
    EXPECT_EQ(QvarSettings().DevCompareDirectoryNew(), newDir.path());
    EXPECT_EQ(QvarSettings().DevCompareLastCompareMode(), int(mcmDirectory2Way));
    // Nothing of it was saved.
    EXPECT_EQ(testsupport::readAll(m_registry.storeFile()), store);

    // The whole window takes drops while the start page shows; other pages leave them to the header and band.
    TFormMain *window = firstWindow();
    EXPECT_FALSE(window->DropTargetsAttached());
    addPage(window, QStringLiteral("Other"));
    EXPECT_TRUE(window->DropTargetsAttached());
}

} // namespace
