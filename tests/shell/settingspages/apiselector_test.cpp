// The API selector: its entries, the choice of an installation, browsing and the detection log.
#include "settingspages_test_support.h"

#include "oracleapi/api/formsapishared.h"
#include "oracleapi/install/formsapidetecter.h"
#include "shell/apiselector/apiselector.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/htmlpanel.h"
#include "shell/resources/filedialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>

#include <gtest/gtest.h>

namespace apiselectortest {

using settingspagestest::processUntil;
using settingspagestest::ScopedEnvironmentVariable;
using settingspagestest::TempDir;

class APISelector : public settingspagestest::ShellPageFixture
{
protected:
    APISelector()
    {
        // Members are initialised before this body runs, so PATH and ORACLE_HOME already hold
        // their test values when the detecter is reset and first asked. Installations on the
        // developer's machine therefore do not appear in the lists expected below.
        ResetFormsAPIDetecter();
        FormsAPIDetecter().Count();
        // The home is recorded before the possible throw, so activated counts attempts, including
        // failed ones. activeName is set only when the activation succeeds.
        TAPISelectorApplicationModule::Installations().activateByHome = [this](const QString &home) {
            activated.append(home);
            if (home.contains(QLatin1String("broken")))
                throw QuelvarException(QStringLiteral("The library does not load"));
            activeName = QStringLiteral("Forms11g");
        };
        TAPISelectorApplicationModule::Installations().currentShortName = [this] { return activeName; };
        // An empty browsedFolder plays the part of a dialog that was cancelled.
        TAPISelectorApplicationModule::FolderChooser() = [this](QWidget *) { return browsedFolder; };
    }
    // The hooks are static and outlive the fixture, and their lambdas capture this, so they must
    // be put back before the object goes. The instance count is cleared because one test raises
    // it, which would block activation in later tests.
    ~APISelector() override
    {
        TAPISelectorApplicationModule::Installations() = TInstallationAccess::process();
        TAPISelectorApplicationModule::FolderChooser() = savedChooser;
        FormsAPIInstanceCount = 0;
        ResetFormsAPIDetecter();
    }

    // Creates a new module and page on each call. Once a choice has closed the module, both
    // pointers are stale, which is why tests that choose several times call start() again in each
    // round.
    TFrameAPISelector *start()
    {
        module = TApplicationModule::create<TAPISelectorApplicationModule>(&manager);
        page = dynamic_cast<TFrameAPISelector *>(module->Start());
        return page;
    }
    QStringList titles() const
    {
        QStringList result;
        // Disabled entries get the suffix " [grey]", so one list comparison checks order, title
        // and enabled state together.
        for (const TVistaButton *button : page->entries)
            result << button->CaptionTitle() + (button->isEnabled() ? QString() : QStringLiteral(" [grey]"));
        return result;
    }
    QStringList panelTitles() const
    {
        QStringList result;
        for (const TApplicationFrameMessage *panel : page->messagePanels())
            result << panel->Title();
        return result;
    }
    // A new object loads from the store, so this shows what was really saved. Reading
    // QvarSettings() instead would also show changes that exist only in memory.
    static TQvarSettings stored() { return TQvarSettings(); }

    ScopedEnvironmentVariable path{"PATH", QStringLiteral("/nonexistent")};
    ScopedEnvironmentVariable home{"ORACLE_HOME", QString()};
    // This initialiser runs before the constructor body installs its own chooser, so it captures
    // the original one for the destructor to restore.
    std::function<QString(QWidget *)> savedChooser = TAPISelectorApplicationModule::FolderChooser();
    QStringList activated;
    QString activeName;
    QString browsedFolder;
    TAPISelectorApplicationModule *module = nullptr;
    TFrameAPISelector *page = nullptr;
};

} // namespace apiselectortest

using namespace apiselectortest;

TEST_F(APISelector, WithoutInstallationsOnlyTheBrowseEntryIsListed)
{
    start();
    EXPECT_EQ(module->Title(), QStringLiteral("Forms/Reports API Selector"));
    EXPECT_TRUE(module->ReplaceWithNewFrameOnClose);
    EXPECT_EQ(page->TabTitle(), QStringLiteral("Forms API Selection"));
    EXPECT_EQ(page->SubTitle2(), QStringLiteral("Please select the Forms version you want to use to access your Forms Modules."));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Browse for API ... ")});
    EXPECT_EQ(page->lbTitle->text(), QStringLiteral("No Oracle installation detected"));
    EXPECT_TRUE(page->lbText->text().contains(QStringLiteral("could not detected any supported")));
    EXPECT_TRUE(panelTitles().isEmpty());
    // no installation button takes the focus when the page shows
    processUntil([this] { return page->isVisible(); });
    // The list includes the browse entry, so pressing Enter or Space right after the page appears
    // cannot trigger a choice through one of these buttons.
    for (const TVistaButton *button : page->entries)
        EXPECT_FALSE(button->hasFocus());
}

TEST_F(APISelector, TheDontAskBoxShowsItsWholeTextInTheWindowsFont)
{
    start();
    // Clipping depends on the widths the layout has given out, so the check waits until the page
    // is visible.
    processUntil([this] { return page->isVisible(); });
    EXPECT_EQ(clippedAfterLargerFont(page), "");
}

TEST_F(APISelector, EnabledInstallationsComeFirstAndDisabledOnesAreGreyed)
{
    // The unusable installation is added first and so has index 0, yet the page must list it after
    // the two enabled ones. AddAPI returns the index of the new entry, which makes the next one
    // first + 1.
    FormsAPIDetecter().AddWrongPlatformAPI(6, QStringLiteral("/oracle/fr10/bin"), QStringLiteral("10.1.2"));
    const int first = FormsAPIDetecter().AddAPI(7, QStringLiteral("/oracle/fr11/bin"), QStringLiteral("11.1.2"));
    FormsAPIDetecter().AddAPI(8, QStringLiteral("/oracle/fr12/bin"), QStringLiteral("12.2.1"));
    start();
    const QString mismatch = QStringLiteral("(disabled because of 32/64bit platform mismatch!)");
    const TFormsAPIDetecter &detecter = FormsAPIDetecter();
    Q_UNUSED(detecter);
    EXPECT_EQ(titles(), (QStringList{FormsAPIDetecter().API(first).Name(), FormsAPIDetecter().API(first + 1).Name(),
                                     FormsAPIDetecter().API(0).Name() + mismatch + QStringLiteral(" [grey]"),
                                     QStringLiteral("Browse for API ... ")}));
    EXPECT_EQ(page->entries.at(0)->Caption(),
              QStringLiteral("Version ") + FormsAPIDetecter().API(first).APIFileVersion() + QStringLiteral(" in /oracle/fr11/bin"));
    EXPECT_EQ(page->lbTitle->text(), QStringLiteral("Multiple Oracle installations detected"));
}

// The stored version goes back to -1 in both rounds. The location is kept only with the box
// checked: unchecked, /old becomes empty; checked, it becomes /oracle/fr11/bin.
TEST_F(APISelector, ChoosingAnInstallationStoresTheChoiceByTheDontAskBox)
{
    FormsAPIDetecter().AddAPI(7, QStringLiteral("/oracle/fr11/bin"), QStringLiteral("11.1.2"));
    for (const bool dontAsk : {false, true}) {
        activated.clear();
        // Each round first saves a version and location that differ from the expected ones, so the
        // values checked below must have been written by the click.
        QvarSettings().setFormsAPI_Version(7);
        QvarSettings().setFormsAPI_Location(QStringLiteral("/old"));
        QvarSettings().SaveSettings();
        start();
        EXPECT_EQ(page->lbTitle->text(), QStringLiteral("One single Oracle installation detected"));
        page->cbDontAsk->setChecked(dontAsk);
        page->entries.at(0)->Click();
        EXPECT_EQ(activated, QStringList{QStringLiteral("/oracle/fr11/bin")});
        const TQvarSettings now = stored();
        EXPECT_EQ(now.FormsAPI_VersionDontAsk(), dontAsk);
        EXPECT_EQ(now.FormsAPI_Version(), -1);
        EXPECT_EQ(now.FormsAPI_Location(), dontAsk ? QStringLiteral("/oracle/fr11/bin") : QString());
        EXPECT_TRUE(modulesGone());
        // takeLast also removes the entry, so the second round cannot pass on the record left by
        // the first.
        EXPECT_EQ(replacedByStartPage.takeLast(), QStringLiteral("TFrameAPISelector"));
    }
}

// The word "broken" in the path makes the fixture's activation throw. The page must then stay open
// with one error panel, and the location must remain /kept although the box is checked: settings
// are stored only after an activation succeeds.
TEST_F(APISelector, AFailingActivationShowsAnErrorAndChangesNoSetting)
{
    FormsAPIDetecter().AddAPI(7, QStringLiteral("/oracle/broken/bin"), QStringLiteral("11.1.2"));
    QvarSettings().setFormsAPI_Location(QStringLiteral("/kept"));
    QvarSettings().SaveSettings();
    start();
    page->cbDontAsk->setChecked(true);
    page->entries.at(0)->Click();
    EXPECT_EQ(panelTitles(), QStringList{QStringLiteral("No Oracle Forms Open C++ API found!")});
    EXPECT_EQ(stored().FormsAPI_Location(), QStringLiteral("/kept"));
    EXPECT_TRUE(replacedByStartPage.isEmpty());

    // with API objects alive nothing is activated at all
    FormsAPIInstanceCount = 1;
    page->entries.at(0)->Click();
    // The list holds just the new title, so the panel of the first failure has been replaced, not
    // added to.
    EXPECT_EQ(panelTitles(), QStringList{QStringLiteral("Oracle Open Forms C/C++ API instances running")});
    // The single entry comes from the first click. The second one stopped at the instance count
    // before it reached the activation.
    EXPECT_EQ(activated.size(), 1);
}

// A chosen folder gets /bin appended unless its last part is already bin in any letter case. A
// trailing slash is dropped and the spelling is kept, so home/BIN/ activates home/BIN and not
// home/BIN/bin.
TEST_F(APISelector, BrowsingActivatesTheHomesBinFolderAndStoresNothing)
{
    TempDir dir;
    dir.write(QStringLiteral("home/bin/frmbld"), "x");
    const QString home = QDir(dir.path()).filePath(QStringLiteral("home"));
    QvarSettings().setFormsAPI_Location(QStringLiteral("/kept"));
    QvarSettings().SaveSettings();
    const struct
    {
        QString chosen;
        QString activated;
    } cases[] = {
        {home, home + QStringLiteral("/bin")},
        {home + QLatin1Char('/'), home + QStringLiteral("/bin")},
        {home + QStringLiteral("/bin"), home + QStringLiteral("/bin")},
        {home + QStringLiteral("/BIN/"), home + QStringLiteral("/BIN")},
    };
    for (const auto &c : cases) {
        activated.clear();
        // Cleared so that each round starts with no active installation, as the first one does.
        activeName.clear();
        browsedFolder = c.chosen;
        start();
        page->entries.last()->Click();
        EXPECT_EQ(activated, QStringList{c.activated}) << c.chosen.toStdString();
        EXPECT_TRUE(modulesGone());
    }
    // The browsed folders were activated in all four rounds, yet the saved location is still the
    // old one: browsing selects for this session only.
    EXPECT_EQ(stored().FormsAPI_Location(), QStringLiteral("/kept"));

    // a folder dialog left without a choice does nothing
    browsedFolder.clear();
    activated.clear();
    start();
    page->entries.last()->Click();
    EXPECT_TRUE(activated.isEmpty());
}

TEST_F(APISelector, TheDetectionLogOpensOnceEscapedAndSaves)
{
    FormsAPIDetecter().AddPath(QStringLiteral("/nowhere/<b>forms"), poCLI);
    start();
    module->ShowDetectionLog();
    auto *log = module->ContainsFrameClass<TFrameAPISelectorLog>();
    ASSERT_NE(log, nullptr);
    module->ShowDetectionLog();
    // Counts the log frames because a second ShowDetectionLog must reuse the open one;
    // ContainsFrameClass alone would not reveal a duplicate.
    int logs = 0;
    for (TApplicationFrame *frame : module->Frames())
        logs += dynamic_cast<TFrameAPISelectorLog *>(frame) != nullptr;
    EXPECT_EQ(logs, 1);
    EXPECT_EQ(log->Title(), QStringLiteral("Forms/Reports API detection log"));

    const QString html = APIDetectionLogHTML();
    // The path holds a tag on purpose. Written unescaped, <b> would turn the rest of the log bold
    // and vanish from the displayed path.
    EXPECT_TRUE(html.contains(QStringLiteral("/nowhere/&lt;b&gt;forms ["))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>forms")));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html>\r\n<head>\r\n<style>\r\n")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("<br>\r\n<br>\r\n</body>\r\n</html>\r\n")));

    TempDir dir;
    const QString target = dir.file(QStringLiteral("log.htm"));
    QString title;
    QString filter;
    // The runner replaces the modal dialog: it notes the title and filter, picks the target file
    // and returns true as if the user had accepted.
    TFrameAPISelectorLog::SaveDialogRunner() = [&](QFileDialog &dialog) {
        title = dialog.windowTitle();
        filter = dialog.selectedNameFilter();
        dialog.selectFile(target);
        return true;
    };
    log->SaveAsHTML();
    // Must come before the end of the test, because the runner is static and the lambda refers to
    // local variables here.
    TFrameAPISelectorLog::SaveDialogRunner() = ExecuteFileDialog;
    EXPECT_EQ(title, QStringLiteral("Export to HTML"));
    EXPECT_EQ(filter, QStringLiteral("HTML Webpage(*.htm, *.html) (*.htm *.HTM *.html *.HTML)"));
    EXPECT_TRUE(QString::fromLatin1(testsupport::readAll(target)).contains(QStringLiteral("&lt;b&gt;forms")));
    ASSERT_FALSE(log->messagePanels().isEmpty());
    EXPECT_EQ(log->messagePanels().last()->Title(), QStringLiteral("Log exported to HTML"));
}

// The log explains where installations are looked for on this system (shared
// libraries, the HOMES= option as the command line takes it) and names each
// file the detection found by its whole path.
TEST_F(APISelector, TheDetectionLogIsWrittenForThisSystemAndNamesFoundFilesByPath)
{
    TempDir dir;
    dir.write(QStringLiteral("home/bin/oracle.key"), "");
    dir.write(QStringLiteral("home/bin/frmbld"), "x");
    const QString bin = dir.file(QStringLiteral("home/bin"));
    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    // The fixture has already made its first query, so the new path is examined explicitly:
    // AddPath gives the value that Log takes, and DetectPath fills that log entry. The HTML has to
    // be built after this to contain the file found.
    detecter.DetectPath(detecter.Log(detecter.AddPath(bin, poCLI)));
    const QString html = APIDetectionLogHTML();

    // Rows with false list wording that must not appear, such as Windows terms, backslash paths,
    // misspellings and a file name without its folder. "found /frmbld" would match only if the
    // folder were left out in front of the name.
    const struct
    {
        QString text;
        bool shown;
    } cases[] = {
        {QStringLiteral("the command line option HOMES="), true},
        {QStringLiteral("a shared library"), true},
        {QStringLiteral("the PATH environment variable"), true},
        {QStringLiteral("the ORACLE_HOME environment variable"), true},
        {QStringLiteral("{oraclehome}/bin"), true},
        {bin + QStringLiteral(" [found in the command line option HOMES=]"), true},
        {QStringLiteral("<li>found ") + bin + QStringLiteral("/frmbld - version:"), true},
        {QStringLiteral("found /frmbld"), false},
        {QStringLiteral("/HOMES="), false},
        {QStringLiteral("dll"), false},
        {QStringLiteral("Windows"), false},
        {QStringLiteral("bye default"), false},
        {QStringLiteral("you Oracle"), false},
        {QStringLiteral("{oraclehome}\\bin"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(html.contains(c.text), c.shown) << c.text.toStdString();
}
