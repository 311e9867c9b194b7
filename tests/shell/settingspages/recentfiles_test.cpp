// The recently used files list: its stored text and its rows in a scroll box.
#include "settingspages_test_support.h"

#include "shell/controls/popupmenux.h"
#include "shell/controls/vistabutton.h"
#include "shell/recentfiles/rcufilelist.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QDir>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace recentfilestest {

using settingspagestest::processUntil;
using settingspagestest::TempDir;

// Sets the default locale for the scope.
class ScopedLocale
{
public:
    // The member m_saved is initialised before this body runs, so it still holds the previous
    // default when setDefault replaces it.
    explicit ScopedLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale takes the current default locale, so this needs no
    // initialiser, and the destructor can put that locale back.
    QLocale m_saved;
};

// Returns the names in list order, index 0 first. The tests compare this stored order separately
// from the order of the rows on screen.
QStringList names(const TRCUFileList &list)
{
    QStringList result;
    for (int i = 0; i < list.FileCount(); ++i)
        result << list.Files(i).FileName;
    return result;
}

// A list shown in a scroll box of a visible window, with its change count.
class RecentRows : public ::testing::Test
{
protected:
    // Leaves the list empty and not yet shown. A test fills it through show(), or by adding
    // entries and calling ShowEntries itself.
    void SetUp() override
    {
        m_window.resize(500, 600);
        auto *layout = new QVBoxLayout(&m_window);
        m_box = new QScrollArea(&m_window);
        layout->addWidget(m_box);
        // Counts the notifications, so a test can check that one action reports exactly one
        // change.
        m_list.OnFilesChange = [this] { ++changes; };
        m_window.show();
    }

    // Ends with index 0 holding the first name passed in, the change count at zero and the rows on
    // screen.
    void show(const QStringList &files)
    {
        // A newly added file goes to the top, so adding from the back keeps the given order: for
        // a, b, c it adds c, b, a and the list reads a, b, c.
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            m_list.AddFile(*it);
        // Filling the list may notify as well. Starting again from zero leaves just the changes
        // the test itself causes.
        changes = 0;
        m_list.ShowEntries(m_box);
        processUntil([this] { return m_box->widget() && m_box->widget()->isVisible(); });
    }

    // The rows from the top as their entries' names, the separator as "---".
    QStringList shownOrder()
    {
        // Pairs compare by their first member, so sorting by y gives the order on screen, whatever
        // order the entries have in the list. Rows that are missing or hidden are left out.
        QList<std::pair<int, QString>> rows;
        for (int i = 0; i < m_list.FileCount(); ++i) {
            QWidget *row = m_list.EntryRow(m_list.Entry(i));
            if (row && row->isVisible())
                rows.append({row->y(), m_list.Files(i).FileName});
        }
        // The separator takes part in the sort with its own y, so its marker lands between the
        // rows it divides.
        if (m_list.Separator() && m_list.Separator()->isVisible())
            rows.append({m_list.Separator()->y(), QStringLiteral("---")});
        std::sort(rows.begin(), rows.end());
        QStringList result;
        for (const auto &row : rows)
            result << row.second;
        return result;
    }

    // Needs a list that has been shown, because it uses the widget in the scroll box. Row
    // positions read before this may still be those from before a move.
    void settle()
    {
        // Activating the layout makes it place the rows now instead of at a later event.
        m_box->widget()->layout()->activate();
        // The condition is never true, so this keeps processing events until the limit is reached.
        processUntil([] { return false; }, 5);
    }

    // Finds one of the buttons in an entry's row: the pin button if pin is true, otherwise the one
    // that carries the caption. The row must exist, so the entries have to be shown first.
    TVistaButton *button(int index, bool pin)
    {
        QWidget *row = m_list.EntryRow(m_list.Entry(index));
        const auto buttons = row->findChildren<TVistaButton *>();
        for (TVistaButton *b : buttons) {
            // The pin button is recognised by its width of 32. Comparing that result with pin lets
            // one test serve both kinds; changing the width in the list breaks this lookup.
            if ((b->width() == 32) == pin)
                return b;
        }
        return nullptr;
    }

    // Members are destroyed in reverse order, so m_list goes while the window and its scroll box
    // still exist.
    QWidget m_window;
    // Owned by m_window as its child, so it is not deleted here.
    QScrollArea *m_box = nullptr;
    TRCUFileList m_list;
    int changes = 0;
};

} // namespace recentfilestest

using namespace recentfilestest;

// The file is added last and so has index 0, the folder index 1. One trailing slash or backslash
// is ignored, but with two, one remains and the name is not found.
TEST(RecentFilesText, AddingFindsListedNamesWithTheirCaseIgnoringATrailingSeparator)
{
    TRCUFileList list;
    ASSERT_NE(list.AddDirectory(QStringLiteral("/data/Forms")), nullptr);
    ASSERT_NE(list.AddFile(QStringLiteral("/data/Forms/Orders.fmb")), nullptr);
    const struct
    {
        const char *name;
        int index;
    } cases[] = {
        {"/data/Forms/", 1},   {"/data/Forms\\", 1}, {"/data/Forms", 1}, {"/data/Forms/Orders.fmb", 0},
        {"/DATA/FORMS/", -1},  {"/data/forms/orders.FMB", -1},   {"/data/Forms//", -1}, {"/data/Form", -1},
        {"", -1},
    };
    for (const auto &c : cases) {
        // Starts at a value that no case expects, so a miss passes only if Contains itself writes
        // -1.
        int index = 7;
        EXPECT_EQ(list.Contains(QString::fromUtf8(c.name), index), c.index >= 0) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    // the listed entry moves up; a name in another letter case is another file
    EXPECT_EQ(list.AddDirectory(QStringLiteral("/data/Forms/")), nullptr);
    // The folder has moved from index 1 to 0, and the count is still two. Adding a listed name
    // returns null and makes no second entry.
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("/data/Forms"), QStringLiteral("/data/Forms/Orders.fmb")}));
    EXPECT_NE(list.AddFile(QStringLiteral("/data/Forms/orders.fmb")), nullptr);
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("/data/Forms/orders.fmb"), QStringLiteral("/data/Forms"),
                                        QStringLiteral("/data/Forms/Orders.fmb")}));
}

TEST(RecentFilesText, OnlyExistingFilesAndFoldersAreAddedAsUsed)
{
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("Orders.fmb"), "x");
    TRCUFileList list;
    // Differs from the written file in letter case alone, so this expects a file system that tells
    // the two names apart.
    EXPECT_EQ(list.AddExistingFile(dir.file(QStringLiteral("orders.fmb"))), nullptr);
    // A folder is refused as a file here, and a file as a folder two lines on: the kind must
    // match, not just the existence.
    EXPECT_EQ(list.AddExistingFile(dir.path()), nullptr);
    EXPECT_EQ(list.AddExistingDirectory(file), nullptr);
    EXPECT_EQ(list.AddExistingDirectory(dir.file(QStringLiteral("missing"))), nullptr);
    EXPECT_EQ(list.FileCount(), 0);
    EXPECT_NE(list.AddExistingFile(file), nullptr);
    EXPECT_NE(list.AddExistingDirectory(dir.path()), nullptr);
    // The folder was added last, so it comes first.
    EXPECT_EQ(names(list), (QStringList{dir.path(), file}));
}

TEST(RecentFilesText, ReadingKeepsWellFormedLinesOfEitherDecimalSeparator)
{
    const ScopedLocale c(QLocale::c());
    TRCUFileList list;
    // A line holds name, pin state, date and type, parted by stars. The cases mix line ends, blank
    // lines, a line with one field too few and a bad value in each of the last three fields. Bad
    // lines are dropped without stopping the rest.
    list.SetText(QStringLiteral("/a*0*45000.5*1\r\n"
                                "\r\n"
                                "   \r\n"
                                "/three*0*45000.5\r\n"
                                "/nodate*0*yesterday*1\r\n"
                                "/comma*-1*45000,25*0\n"
                                "/star*name.fmb*True*45001*1\r"
                                "/badpin*maybe*45000*1\r\n"
                                "/badtype*0*45000*2\r\n"
                                "  /trimmed*false*45002*1  \r\n"));
    // The name "/star*name.fmb" contains a star itself, so the last three fields have to be split
    // off from the right. Blanks around a line are removed.
    ASSERT_EQ(names(list), (QStringList{QStringLiteral("/a"), QStringLiteral("/comma"),
                                        QStringLiteral("/star*name.fmb"), QStringLiteral("/trimmed")}));
    // Dates are days since 30 December 1899 with the time as a fraction: 45000 is 15 March 2023,
    // and .5 is noon. The comma form 45000,25 below gives 06:00.
    EXPECT_EQ(list.Files(0).LastUsed, QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    EXPECT_TRUE(list.Files(1).Pinned);
    EXPECT_EQ(list.Files(1).FileType, ftDirectory);
    EXPECT_EQ(list.Files(1).LastUsed, QDateTime(QDate(2023, 3, 15), QTime(6, 0)));
    EXPECT_TRUE(list.Files(2).Pinned);
    EXPECT_FALSE(list.Files(3).Pinned);

    // the text is appended to what the list holds
    list.SetText(QStringLiteral("/more*0*45000*1\r\n"));
    // The four entries kept above plus this one; reading does not clear the list first.
    EXPECT_EQ(list.FileCount(), 5);
}

TEST(RecentFilesText, TheTextRoundTripsUnderACommaLocaleAndReadsElsewhere)
{
    QString text;
    {
        // Lives in its own block, so the previous default locale is back before the English one is
        // set.
        const ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        TRCUFileList written;
        // 2 January 2024 is day 45293 and 18:00 is three quarters of a day, which the German
        // locale writes as 45293,75.
        written.AddFile(QStringLiteral("/x/b*c.pll"))->LastUsed = QDateTime(QDate(2024, 1, 2), QTime(18, 0));
        written.AddDirectory(QStringLiteral("/x"))->Pinned = true;
        text = written.Text();
        EXPECT_TRUE(text.contains(QStringLiteral("45293,75"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("45.293"))) << "no thousands grouping: " << text.toStdString();
        TRCUFileList read;
        read.SetText(text);
        // Reading keeps the order of the lines. If it put each line on top, as adding a file does,
        // the list would come back reversed.
        ASSERT_EQ(names(read), (QStringList{QStringLiteral("/x"), QStringLiteral("/x/b*c.pll")}));
        EXPECT_EQ(read.Files(1).LastUsed, QDateTime(QDate(2024, 1, 2), QTime(18, 0)));
    }
    const ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TRCUFileList read;
    read.SetText(text);
    ASSERT_EQ(read.FileCount(), 2);
    EXPECT_TRUE(read.Files(0).Pinned);
    // In this locale the comma groups thousands, yet 45293,75 must still read as a day and a
    // fraction, not as 4529375.
    EXPECT_EQ(read.Files(1).LastUsed, QDateTime(QDate(2024, 1, 2), QTime(18, 0)));
    // and back: written with the dot, no thousands grouping
    const QString english_text = read.Text();
    // Neither path contains a comma, so one found here could come only from the date.
    EXPECT_FALSE(english_text.contains(QLatin1Char(','))) << english_text.toStdString();
}

TEST(RecentFilesText, AFullListDropsTheOldestUnpinnedEntry)
{
    TRCUFileList list;
    // The four adds fill the list exactly, with "/new" on top and "/oldest-pinned" at the bottom,
    // so the next new name must push one out.
    list.MaxElements = 4;
    for (const char *name : {"/oldest-pinned", "/old", "/mid", "/new"})
        list.AddFile(QString::fromUtf8(name));
    list.PinEntry(list.Entry(list.Contains(QStringLiteral("/oldest-pinned"))), true);
    // pinning moved it to the top; the oldest unpinned is now "/old"
    list.PinEntry(list.Entry(0), false);
    // Unpinning and pinning again both move the entry to the top, so it stays at index 0 and ends
    // up pinned.
    list.PinEntry(list.Entry(0), true);
    ASSERT_NE(list.AddFile(QStringLiteral("/fifth")), nullptr);
    // The new entry takes the top and "/old" is gone, while the pinned entry stays although it was
    // added first.
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("/fifth"), QStringLiteral("/oldest-pinned"),
                                        QStringLiteral("/new"), QStringLiteral("/mid")}));

    // every other entry pinned: the oldest pinned goes, never the new one
    TRCUFileList pinned;
    // After the two adds the list reads p2, p1. Pinning index 1 gives p1, p2, and pinning index 1
    // again gives p2, p1 with both pinned. The new entry then pushes out p1, the last one.
    pinned.MaxElements = 2;
    pinned.AddFile(QStringLiteral("/p1"));
    pinned.AddFile(QStringLiteral("/p2"));
    pinned.PinEntry(pinned.Entry(1), true);
    pinned.PinEntry(pinned.Entry(1), true);
    ASSERT_NE(pinned.AddFile(QStringLiteral("/n")), nullptr);
    EXPECT_EQ(names(pinned), (QStringList{QStringLiteral("/n"), QStringLiteral("/p2")}));
}

TEST_F(RecentRows, PinnedEntriesStandAboveTheSeparatorAndMoveToTheTop)
{
    show({QStringLiteral("/a.fmb"), QStringLiteral("/b.fmb"), QStringLiteral("/c.fmb")});
    settle();
    EXPECT_EQ(shownOrder(), (QStringList{QStringLiteral("/a.fmb"), QStringLiteral("/b.fmb"), QStringLiteral("/c.fmb")}));

    button(1, true)->Click();  // pin "/b.fmb"
    settle();
    EXPECT_EQ(changes, 1);
    // Pinning changes the stored order too, not just the rows on screen.
    EXPECT_EQ(names(m_list), (QStringList{QStringLiteral("/b.fmb"), QStringLiteral("/a.fmb"), QStringLiteral("/c.fmb")}));
    EXPECT_EQ(shownOrder(), (QStringList{QStringLiteral("/b.fmb"), QStringLiteral("---"), QStringLiteral("/a.fmb"),
                                         QStringLiteral("/c.fmb")}));
    EXPECT_EQ(button(0, true)->ImageIndex(), 70); // the pinned pin
    EXPECT_EQ(button(1, true)->ImageIndex(), 71); // the unpinned pin

    // unpinning "/b.fmb" moves it to the top as well and hides the separator
    m_list.PreparePopup(button(0, false));
    // The popup was prepared on the caption button of a pinned row, so pinning is not on offer.
    EXPECT_FALSE(m_list.PinAction()->isEnabled());
    m_list.UnpinAction()->trigger();
    settle();
    EXPECT_EQ(shownOrder(), (QStringList{QStringLiteral("/b.fmb"), QStringLiteral("/a.fmb"), QStringLiteral("/c.fmb")}));
    EXPECT_EQ(changes, 2);

    // a rebuild from the stored text shows the same order
    TRCUFileList copy;
    copy.SetText(m_list.Text());
    // Compares the stored order, which shows that the text alone is enough to restore it.
    EXPECT_EQ(names(copy), names(m_list));
}

TEST_F(RecentRows, TheMenuFollowsTheEntryItWasOpenedOn)
{
    show({QStringLiteral("/a.fmb"), QStringLiteral("/b.fmb")});
    // The states come in the order pin, unpin, remove, browse, clear, and are read anew at each
    // call.
    const auto enabled = [this] {
        return QList<bool>{m_list.PinAction()->isEnabled(), m_list.UnpinAction()->isEnabled(),
                           m_list.RemoveAction()->isEnabled(), m_list.BrowseAction()->isEnabled(),
                           m_list.ClearAction()->isEnabled()};
    };
    QStringList captions;
    for (QAction *item : m_list.PopupMenu()->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Pin item"), QStringLiteral("&Unpin item"),
                                     QStringLiteral("&Remove item from list"), QStringLiteral("-"),
                                     QStringLiteral("&Browse file location"), QStringLiteral("-"),
                                     QStringLiteral("&Clear all recent items")}));

    // A button inside a row is enough to find the entry that the row belongs to.
    EXPECT_EQ(m_list.PreparePopup(button(1, true)), m_list.Entry(1));
    EXPECT_EQ(enabled(), (QList<bool>{true, false, true, true, true}));
    // The widget holding the rows belongs to no entry, so null comes back and clearing the whole
    // list is all that stays enabled.
    EXPECT_EQ(m_list.PreparePopup(m_box->widget()), nullptr);
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false, true}));

    // The row itself works as well as a button in it. The actions apply to the entry prepared
    // last, so this call must come before the trigger.
    m_list.PreparePopup(m_list.EntryRow(m_list.Entry(0)));
    m_list.RemoveAction()->trigger();
    EXPECT_EQ(names(m_list), QStringList{QStringLiteral("/b.fmb")});
    EXPECT_EQ(changes, 1);
    // The row may leave the screen later than the entry leaves the list. The check after the wait
    // repeats the comparison so that a failure prints the actual order.
    processUntil([this] { return shownOrder() == QStringList{QStringLiteral("/b.fmb")}; });
    EXPECT_EQ(shownOrder(), QStringList{QStringLiteral("/b.fmb")});

    m_list.ClearAction()->trigger();
    EXPECT_EQ(m_list.FileCount(), 0);
    EXPECT_EQ(changes, 2);
    // Clearing counts as one change, and the buttons may be deleted only once events are
    // processed, hence the wait.
    EXPECT_TRUE(processUntil([this] { return m_box->widget()->findChildren<TVistaButton *>().isEmpty(); }));
}

TEST_F(RecentRows, ClickingAnEntryReportsItAndBrowsingOpensItsFolder)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("forms/orders.fmb"), "x");
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("forms"));
    m_list.AddFile(file);
    // The trailing slash must be gone from the entry, because the caption below is compared with
    // the plain folder path.
    m_list.AddDirectory(folder + QLatin1Char('/'));
    changes = 0;
    // Called directly because show() adds files and could not enter a folder. The folder was added
    // last and has index 0, the file index 1.
    m_list.ShowEntries(m_box);

    TRCUFileEntry *clicked = nullptr;
    m_list.OnFileClick = [&](TRCUFileList *sender, TRCUFileEntry *entry) {
        EXPECT_EQ(sender, &m_list);
        clicked = entry;
    };
    TVistaButton *folderButton = button(0, false);
    EXPECT_EQ(folderButton->Caption(), folder);
    EXPECT_EQ(folderButton->CaptionTitle(), QStringLiteral("forms"));
    EXPECT_EQ(folderButton->ImageIndex(), 5);
    EXPECT_EQ(button(1, false)->CaptionTitle(), QStringLiteral("orders.fmb"));
    button(1, false)->Click();
    // Still at index 1: clicking reports the entry and leaves the order alone.
    EXPECT_EQ(clicked, m_list.Entry(1));

    QList<std::pair<QString, QString>> opened;
    // Replaces the opener for this scope, so browsing records its two arguments instead of opening
    // a folder on the desktop.
    const testsupport::ScopedValue opener(TRCUFileList::LocationOpener(),
                                          std::function<void(const QString &, const QString &)>(
                                              [&](const QString &f, const QString &s) { opened.append({f, s}); }));
    for (int i = 0; i < 2; ++i) {
        m_list.PreparePopup(button(i, false));
        m_list.BrowseAction()->trigger();
    }
    ASSERT_EQ(opened.size(), 2);
    // A folder entry opens itself with an empty second argument. A file entry opens the folder it
    // lies in and passes its own path second.
    EXPECT_EQ(opened.at(0).first.toStdString(), folder.toStdString());
    EXPECT_EQ(opened.at(0).second.toStdString(), "");
    EXPECT_EQ(opened.at(1).first.toStdString(), folder.toStdString());
    EXPECT_EQ(opened.at(1).second.toStdString(), file.toStdString());
    // Clicking and browsing are not changes to the list, so nothing was reported.
    EXPECT_EQ(changes, 0);
}
