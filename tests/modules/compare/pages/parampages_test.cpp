// The parameter pages of the compare: their values from the settings, the start
// with its checks, and the recent lists.

#include "comparepages_test_support.h"

#include "modules/compare/pages/devcompareparams.h"
#include "shell/controls/vistabutton.h"
#include "shell/dbconnect/dbconnection.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/recentfiles/rcufilelist.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace comparepagestest {
namespace {

// Drives the compare parameter pages through their own widgets and checks what arrives in the
// page, the module and the settings. A test shows a page with open() or the page factory, fills
// the edits of sides(), clicks the start button and lets pending events run before it looks for
// message panels. The order of sides() matters: index 0 is the old file on the two-way file page
// but the base file on the three-way one. Pages opened within one test share the fixture's module
// and settings, so a later page sees the names an earlier start stored.
class ParameterPages : public ComparePageTest
{
protected:
    // The button of a recent list's row that names the entry (the other one pins it).
    static TVistaButton *entryButton(const TRCUFileList &list, int index)
    {
        QWidget *row = list.EntryRow(list.Entry(index));
        if (!row)
            return nullptr;
        // The buttons are told apart by caption, not by their order among the children. Without a
        // match the result is nullptr, so callers assert on it before they click.
        for (TVistaButton *button : row->findChildren<TVistaButton *>())
            if (button->Caption() == list.Files(index).FileName)
                return button;
        return nullptr;
    }

    // The page class is the template argument, so the caller gets the concrete type. Events raised
    // by showing the page are handled before it is returned.
    template <class Page>
    Page *open()
    {
        auto *page = TApplicationFrame::create<Page>(module);
        module->ShowFrame(page);
        pagestest::processPending();
        return page;
    }
};

TEST_F(ParameterPages, EachPageKindHasItsSidesAndTexts)
{
    struct Case
    {
        TOracleModuleComparerMode mode;
        QStringList labels;
        QStringList headers;
        QString subtitle;
        QString start;
    };
    // The blanks at the start of a header are part of the expected text, because the strings are
    // compared whole.
    const std::vector<Case> cases{
        {mcmFiles2Way,
         {"Old Filename", "New Filename"},
         {"      Recent Old Files ...", " Recent New Files ..."},
         "Please choose your Oracle Forms/Reports modules that you want to compare.",
         "Start File Compare"},
        {mcmFiles3Way,
         {"Base Filename", "Filename #1", "Filename #2"},
         {"      Base Files ...", " Recent Files #1 ...", " Recent Files #2 ..."},
         "Please choose your three Oracle Forms/Reports modules that you want to compare.",
         "Start 3Way Compare"},
        {mcmDirectory2Way,
         {"Directory #1", "Directory #2"},
         {"      Recent Directories #1 ...", " Recent Directories #2 ..."},
         "Please choose the directories that you want to compare.",
         "Start File Compare"},
    };
    for (const Case &c : cases) {
        // The page is only created here, not shown, so its texts must be in place from creation
        // on.
        auto *page = dynamic_cast<TFrameDevCompareParamBase *>(CreateDevCompareParameterPage(module, c.mode));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Title(), QStringLiteral("Compare"));
        EXPECT_EQ(page->SubTitle(), c.subtitle);
        EXPECT_EQ(page->startButton()->Caption(), c.start);
        EXPECT_EQ(page->HelpContext, 5);
        EXPECT_TRUE(page->IsWhite());
        EXPECT_TRUE(page->ShowSidebar());
        // Fatal on a mismatch, because the loop below counts by the labels and would index past
        // the end of a shorter sides().
        ASSERT_EQ(int(page->sides().size()), c.labels.size());
        for (int i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(page->sides()[size_t(i)].label, c.labels[i]);
            EXPECT_EQ(page->sides()[size_t(i)].recentHeader, c.headers[i]);
        }
        // Each page is closed before the next kind is created. The module outlives its last page
        // because the fixture turned off setDestroyWhenLastFrameClosed.
        page->CloseForced();
        pagestest::processPending();
    }
}

TEST_F(ParameterPages, StartWithoutNamesStoresTheOptionsAndShowsTheProblems)
{
    auto *page = open<TFrameDevCompareParamFile>();
    page->cbIgnoreComments->setChecked(true);
    page->cbCaseInsensitive->setChecked(true);
    page->edLines->setValue(4);
    page->startButton()->Click();
    pagestest::processPending();
    ASSERT_FALSE(page->messagePanels().isEmpty());
    const TApplicationFrameMessage *panel = page->messagePanels().last();
    EXPECT_EQ(panel->Title(), QStringLiteral("One or more invalid parameters:"));
    EXPECT_EQ(panel->MessageType(), fmtInvParam);
    EXPECT_TRUE(panel->Description().contains(QStringLiteral("Old file name is required")));
    EXPECT_TRUE(panel->Description().contains(QStringLiteral("New file name is required")));
    // The refused start has still stored the options: the 4 entered in edLines arrives in the
    // settings and in the module's AdjoiningLines(), and the page's mode is kept as well.
    EXPECT_TRUE(QvarSettings().DevCompareIgnoreComments());
    EXPECT_TRUE(QvarSettings().DevCompareIgnoreCase());
    EXPECT_EQ(QvarSettings().DevCompareLinesBeforeAfter(), 4);
    EXPECT_EQ(module->AdjoiningLines(), 4);
    // Empty names never join the recent lists.
    EXPECT_EQ(page->sides()[0].recent->FileCount(), 0);
    EXPECT_EQ(QvarSettings().DevCompareLastCompareMode(), int(mcmFiles2Way));
}

TEST_F(ParameterPages, StartRunsTheCompareInThePagesTabAndRemembersTheNames)
{
    auto *page = open<TFrameDevCompareParam3WayFile>();
    // All three files are called emp.fmb, so only the folder in the full path tells the sides
    // apart in the checks below.
    const QString base = dir.write(QStringLiteral("base/emp.fmb"), comparetest::kOldForm);
    const QString one = dir.write(QStringLiteral("one/emp.fmb"), comparetest::kOldSide);
    const QString two = dir.write(QStringLiteral("two/emp.fmb"), comparetest::kNewForm);
    page->sides()[0].edit->setText(base);
    page->sides()[1].edit->setText(one);
    page->sides()[2].edit->setText(two);
    page->startButton()->Click();
    // Sides 0, 1 and 2 arrive as base, old and new. DevCompareFilename1 therefore holds side 1,
    // not the base file.
    EXPECT_EQ(module->FilenameBase(), base);
    EXPECT_EQ(module->FilenameOld(), one);
    EXPECT_EQ(module->FilenameNew(), two);
    EXPECT_EQ(module->CompareMode(), mcmFiles3Way);
    EXPECT_EQ(QvarSettings().DevCompareFilename1(), one);
    EXPECT_EQ(QvarSettings().DevCompareLastCompareMode(), int(mcmFiles3Way));
    EXPECT_TRUE(QvarSettings().DevCompareRCUFiles2().contains(two));
    // The result page has to be in front as soon as Click() returns, while the compare may still
    // be running. Hence waitForRun() comes before the look at the columns.
    auto *result = dynamic_cast<TFrameDevCompare *>(frontEnd->currentPage());
    ASSERT_NE(result, nullptr);
    waitForRun(result);
    EXPECT_FALSE(result->vt()->isColumnHidden(dccValueBase));

    // A new page of the kind shows the names of the last start; a click on an
    // entry of the recent list of file #2 fills that edit.
    auto *again = open<TFrameDevCompareParam3WayFile>();
    EXPECT_EQ(again->sides()[1].edit->text(), one);
    // Emptied first, so that the text found at the end can only come from the click on the entry.
    again->sides()[2].edit->clear();
    const TRCUFileList &recent = *again->sides()[2].recent;
    ASSERT_GE(recent.FileCount(), 1);
    TVistaButton *entry = entryButton(recent, 0);
    ASSERT_NE(entry, nullptr);
    entry->Click();
    EXPECT_EQ(again->sides()[2].edit->text(), two);
}

TEST_F(ParameterPages, RecentListsAndTheConnectionReachTheStoreAtOnce)
{
    auto *page = open<TFrameDevCompareParamDirectory>();
    // Only folders that exist join a recent list: "one" does, "two" does not.
    const QString one = QFileInfo(dir.write(QStringLiteral("one/readme.txt"), "x")).absolutePath();
    // This merely builds a path. The folder "one" exists because a file was written into it;
    // nothing creates "two".
    const QString two = dir.path() + QStringLiteral("/two");
    page->sides()[0].edit->setText(one);
    page->sides()[1].edit->setText(two);
    page->edDBConnection()->setConnection(QStringLiteral("scott/tiger@orcl"));
    page->startButton()->Click();
    pagestest::processPending();
    // Refused (the new folder does not exist): the page stays and the old side's list shows its name.
    ASSERT_FALSE(page->messagePanels().isEmpty());
    // The connection reaches the module even though the start was refused.
    EXPECT_EQ(module->DBConnection(), QStringLiteral("scott/tiger@orcl"));
    TRCUFileList &old = *page->sides()[0].recent;
    ASSERT_EQ(old.FileCount(), 1);
    ASSERT_NE(entryButton(old, 0), nullptr);

    // A pin is stored in that list's own setting without any other save.
    old.PinEntry(old.Entry(0), true);
    // A settings object of its own, built after the pin, so it has to find the pin in what was
    // stored.
    const TQvarSettings stored;
    // The pinned folder leads the text with the mark right behind it. The new side's setting must
    // not contain that mark, as only an entry of the old side was pinned.
    EXPECT_TRUE(stored.DevCompareRCUDirectoriesOld().startsWith(one + QStringLiteral("*-1*")))
        << stored.DevCompareRCUDirectoriesOld().toStdString();
    EXPECT_FALSE(stored.DevCompareRCUDirectoriesNew().contains(QStringLiteral("*-1*")));
    EXPECT_EQ(stored.DevCompareDB(), QStringLiteral("scott/tiger@orcl"));
}

TEST_F(ParameterPages, StartButtonAndConnectionEntryFollowTheEdits)
{
    // Positions are mapped into one common ancestor, since y() alone is relative to each widget's
    // own parent. mapTo() requires that "in" is an ancestor of the widget.
    const auto topIn = [](const QWidget *w, const QWidget *in) { return w->mapTo(in, QPoint(0, 0)).y(); };
    {
        auto *page = open<TFrameDevCompareParamFile>();
        QWidget *top = page->edDBConnection()->parentWidget();
        const QLineEdit *old = page->sides()[0].edit;
        const QLineEdit *neu = page->sides()[1].edit;
        // From the top of the first edit to the bottom of the second.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // With the old edit at 40 and the new one at 70, 22 high, the button starts at 40 and
            // is 70 + 22 - 40 = 52 high. The wait gives the layout time to settle.
            return topIn(page->startButton(), top) == topIn(old, top)
                   && page->startButton()->height() == topIn(neu, top) + neu->height() - topIn(old, top);
        }, 5000));
        EXPECT_EQ(page->startButton()->width(), 283 - 42);
        const int right = page->cbIgnorePropertyInheritance->mapTo(top, QPoint(page->cbIgnorePropertyInheritance->width(), 0)).x();
        // The connection entry is as wide as the edit, or reaches from the edit's left side to the
        // check box's right side if that is wider. An edit at 120, 300 wide, with the check box
        // ending at 460 gives max(300, 340) = 340.
        EXPECT_EQ(page->edDBConnection()->width(), std::max(neu->width(), right - neu->mapTo(top, QPoint(0, 0)).x()));
    }
    {
        auto *page = open<TFrameDevCompareParam3WayFile>();
        QWidget *top = page->edDBConnection()->parentWidget();
        const QLineEdit *base = page->sides()[0].edit;
        const QLineEdit *two = page->sides()[2].edit;
        // Halfway down the base edit, as high as from the base edit to file #2's.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // With the base edit at 40, 22 high, and the edit of file #2 at 100, the button starts
            // at 51, is 60 high and ends at 111, halfway down an equally high last edit. An odd
            // height is halved downwards.
            return topIn(page->startButton(), top) == topIn(base, top) + base->height() / 2
                   && page->startButton()->height() == topIn(two, top) - topIn(base, top);
        }, 5000));
    }
}

// At the pages' minimum width (narrower than in the main window) no check box
// text is cut and every one stays inside the grey panel.
TEST_F(ParameterPages, CheckBoxesKeepTheirTextsAtTheMinimumWidth)
{
    for (TOracleModuleComparerMode mode : {mcmFiles2Way, mcmFiles3Way, mcmDirectory2Way, mcmDirectory3Way}) {
        SCOPED_TRACE(int(mode));
        auto *page = dynamic_cast<TFrameDevCompareParamBase *>(CreateDevCompareParameterPage(module, mode));
        ASSERT_NE(page, nullptr);
        module->ShowFrame(page);
        pagestest::processPending();
        // The page's minimum size is its client area's, which scrolls in a smaller tab.
        const int minimum = page->ClientWidget()->minimumWidth();
        // A lower bound only; the resize below uses whatever minimum the page reports.
        ASSERT_GE(minimum, 715);
        // The window is wider than the page by a margin that must be added. If the page takes 980
        // of 1000, a minimum of 715 needs a window of 735. The margin is measured anew on each
        // pass, so starting from an already narrowed window does no harm.
        frontEnd->resize(minimum + frontEnd->width() - page->width(), frontEnd->height());
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->ClientWidget()->width() == minimum; }, 5000));
        QWidget *top = page->edDBConnection()->parentWidget();
        for (const QCheckBox *box : top->findChildren<QCheckBox *>()) {
            SCOPED_TRACE(box->text().toStdString());
            // The size hint is the width the box needs for its full text; anything less would cut
            // it.
            EXPECT_GE(box->width(), box->sizeHint().width());
            // The right edge counts, not the width: a box at 500 that is 200 wide ends at 700,
            // which must lie within the panel.
            EXPECT_LE(box->mapTo(top, QPoint(box->width(), 0)).x(), top->width());
        }
        page->CloseForced();
        pagestest::processPending();
    }
}

TEST_F(ParameterPages, DroppedFoldersOpenTheThreeWayDirectoryPage)
{
    // Stored before Start(), which takes the page to open from the last compare mode.
    QvarSettings().setDevCompareLastCompareMode(mcmDirectory3Way);
    TApplicationFrame *page = module->Start();
    auto *directories = dynamic_cast<TFrameDevCompareParamDirectory3Way *>(page);
    ASSERT_NE(directories, nullptr);
    EXPECT_EQ(directories->sides().size(), 3u);
    EXPECT_EQ(directories->startButton()->Caption(), QStringLiteral("Start 3Way Compare"));
    directories->startButton()->Click();
    pagestest::processPending();
    ASSERT_FALSE(directories->messagePanels().isEmpty());
    EXPECT_TRUE(directories->messagePanels().last()->Description().contains(QStringLiteral("Base directory name is required")));
    EXPECT_EQ(module->CompareMode(), mcmDirectory3Way);
}


// Each page kind, shown, has the keys in its first name box; Return there starts
// the compare (without names it shows the problems), and the start button is
// the page's default button.
TEST_F(ParameterPages, FirstBoxTakesTheKeysAndReturnStartsTheCompare)
{
    struct Kind
    {
        const char *name;
        // open() is a template, so its page type is fixed at compile time. Wrapping each call in a
        // function lets one loop run over all four kinds.
        std::function<TFrameDevCompareParamBase *()> open;
    };
    const Kind kinds[] = {
        {"files", [this] { return open<TFrameDevCompareParamFile>(); }},
        {"three-way files", [this] { return open<TFrameDevCompareParam3WayFile>(); }},
        {"directories", [this] { return open<TFrameDevCompareParamDirectory>(); }},
        {"three-way directories", [this] { return open<TFrameDevCompareParamDirectory3Way>(); }},
    };
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus and key checks need an active window first.
    frontEnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frontEnd.get()));
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        TFrameDevCompareParamBase *page = kind.open();
        QLineEdit *first = page->sides().front().edit;
        // The box may have been filled with a stored name, which would mix with the typed text.
        first->clear();
        EXPECT_EQ(QApplication::focusWidget(), first);
        // The keys go to whichever widget has the focus, not directly to the box, so the text
        // shows that typing lands there without a click.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        EXPECT_EQ(first->text(), QStringLiteral("typed"));
        EXPECT_EQ(page->DefaultButton(), page->startButton());
        EXPECT_TRUE(page->startButton()->Default());
        // Emptied again so that Return meets missing names and is answered with the problems
        // instead of starting a compare of "typed". No panel may be there beforehand, or the one
        // found afterwards would prove nothing about the key.
        first->clear();
        EXPECT_TRUE(page->messagePanels().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        pagestest::processPending();
        ASSERT_FALSE(page->messagePanels().isEmpty());
        EXPECT_EQ(page->messagePanels().last()->Title(), QStringLiteral("One or more invalid parameters:"));
        page->ClearMessages();
        page->Release();
        pagestest::processPending();
    }
}

} // namespace
} // namespace comparepagestest
