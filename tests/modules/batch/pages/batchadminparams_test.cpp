// The parameter pages of the batch modes: their texts and places, the options
// they keep, and what "Start Batch" hands the module.

#include "batch_pages_test_support.h"

#include "modules/batch/batchadminmodule.h"
#include "modules/batch/pages/batchadminpages.h"
#include "modules/batch/pages/batchadminparams.h"
#include "modules/common/fileselection/fileselectionframe.h"
#include "shell/controls/vistabutton.h"
#include "shell/dbconnect/dbconnection.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/settings/qvarsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace batchtest {
namespace {

// Opens the parameter page of a mode on the fixture's module. Tests fill in the page, press its
// start button and read back what the module received, or which message panels the page shows.
class BatchParamPageTest : public BatchPageFixture
{
protected:
    template <class Page>
    Page *open(int mode)
    {
        // ShowParam returns a general frame. The cast gives null for a page of another class, so
        // naming the expected class in the call is already a check.
        auto *page = dynamic_cast<Page *>(module->ShowParam(mode, nullptr));
        EXPECT_TRUE(page);
        // Lets queued layout and focus changes happen before a test looks at the page.
        processPending();
        return page;
    }

    // The titles of the message panels on a page, which is how the tests see that the module
    // refused a run.
    static QStringList panelTitles(const TApplicationFrame *page)
    {
        QStringList titles;
        for (TApplicationFrameMessage *panel : page->messagePanels())
            titles << panel->Title();
        return titles;
    }
};

TEST_F(BatchParamPageTest, EachModeHasItsPageTextsMaskAndButton)
{
    // One row per mode. A null mask marks a page that has neither a file selection nor a
    // connection entry.
    struct Case
    {
        int mode;
        const char *className;
        const char *title;
        const char *subtitle;
        const char *mask;
        int help;
    };
    const Case cases[] = {
        {baCompile, "TFrameBatchAdminParamCompiler", "Batch Compiler",
         "Compiles a batch of Oracle Forms/Reports modules and generates executables.", "*.fmb;*.mmb;*.pll;*.rdf;", 61},
        {baConvert, "TFrameBatchAdminParamConverter", "Batch Convert",
         "Converts a batch of Oracle Forms/Reports modules between Text, Binary and XML.",
         "*.fmb;*.mmb;*.olb;*.pll;*.rdf;*.fmt;*.mmt;*.olt;*.pld;*.rex;", 65},
        {baVersionChecker, "TFrameBatchAdminParamModuleVersion", "Batch Version Checker",
         "Use this to quickly see and check the version of Oracle Forms that a module has been last saved with.",
         "*.fmb;*.mmb;*.olb;*.pll;", 66},
        {baUpgrade, "TFrameBatchAdminParamUpgrader", "Batch Admin",
         "Please choose your Oracle Forms/Reports modules that you want to process.", "*.fmb;*.mmb;*.pll;*.rdf;", 62},
        {baExtractProperty, "TFrameBatchAdminParamPropExtractor", "Batch Property Extractor",
         "Runs a batch of Oracle Forms/Reports modules through the Property Explorer tool.",
         "*.fmb;*.mmb;*.pll;*.olb;*.rdf;*.xml", 63},
        {baLibraryManager, "TFrameBatchAdminParamLibraryManager", "Batch Library Manager",
         "Adds or removes attached PL/SQL Libraries from a batch of Forms or Reports Modules.", "*.fmb;*.mmb;*.pll;",
         61},
        {baChangeColor, "TFrameBatchAdminParamColorUpdater", "Batch Admin",
         "Please choose your Oracle Forms/Reports modules that you want to process.", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        // Opened through the common base class, which would accept the page of another mode as
        // well, so the real class name is compared below.
        auto *page = open<TFrameBatchAdminParamBase>(c.mode);
        ASSERT_TRUE(page);
        EXPECT_STREQ(page->metaObject()->className(), c.className);
        EXPECT_EQ(page->Title(), QLatin1String(c.title));
        EXPECT_EQ(page->SubTitle(), QLatin1String(c.subtitle));
        EXPECT_EQ(page->HelpContext, c.help);
        EXPECT_TRUE(page->ShowSidebar());
        EXPECT_EQ(page->StartButton()->Caption(), QStringLiteral("Start Batch"));
        EXPECT_EQ(page->StartButton()->size(), QSize(180, 45));
        if (c.mask) {
            ASSERT_TRUE(page->FileSelection());
            EXPECT_EQ(page->FileSelection()->DefaultFileMask(), QLatin1String(c.mask));
            // Only the compiler needs a connection.
            EXPECT_EQ(page->DBConnection()->Optional(), c.mode != baCompile);
        } else {
            // The colour page has no mask in the table and must offer neither entry, so nothing on
            // it can be dereferenced here.
            EXPECT_FALSE(page->FileSelection());
            EXPECT_FALSE(page->DBConnection());
        }
        // Closed before the next mode opens, so that each round looks at a page of its own.
        page->CloseForced();
        processPending();
    }
    // Modes without a page of their own.
    for (int mode : {int(baDetectComments), int(baBeautifier), int(baAnalyzer)})
        testsupport::expectRaises<BatchAdminError>([&] { module->ShowParam(mode, nullptr); }, QStringLiteral("Not Yet Implemented!"));
    // 12 belongs to no mode. It gets another message than the three modes above, which are known
    // but have no page.
    testsupport::expectRaises<BatchAdminError>([&] { module->ShowParam(12, nullptr); }, QStringLiteral("Unhandled batchmode"));
}

TEST_F(BatchParamPageTest, StartButtonSitsBesideItsField)
{
    // The rectangle of a widget in the coordinates of the options panel. The field may sit deeper
    // in the layout, so its own position could not be compared with the button's.
    const auto inOptions = [](TFrameBatchAdminParamBase *page, const QWidget *w) {
        return QRect(w->mapTo(page->OptionsPanel(), QPoint(0, 0)), w->size());
    };
    {
        auto *page = open<TFrameBatchAdminParamCompiler>(baCompile);
        // The button is moved when the layout is done, so its place is awaited and not read once.
        ASSERT_TRUE(waitFor([&] { return page->StartButton()->y() == inOptions(page, page->DBConnection()).top(); }));
        EXPECT_EQ(page->StartButton()->x(), 600);
    }
    {
        // Centred on the connection entry's height.
        auto *page = open<TFrameBatchAdminParamModuleVersion>(baVersionChecker);
        // Compares the centres, not the tops: a 45 pixel high button beside an entry of another
        // height would have a different top.
        ASSERT_TRUE(waitFor([&] {
            return page->StartButton()->geometry().center().y() == inOptions(page, page->DBConnection()).center().y();
        }));
        EXPECT_EQ(page->StartButton()->x(), 600);
    }
    {
        auto *page = open<TFrameBatchAdminParamPropExtractor>(baExtractProperty);
        ASSERT_TRUE(waitFor([&] { return page->StartButton()->y() == inOptions(page, page->cbFilter).top(); }));
        const QRect list = inOptions(page, page->cbFilter);
        // The button starts 15 percent of the list's width beyond its right edge: a list at 100
        // with a width of 200 puts it at 100 + 230 = 330.
        EXPECT_EQ(page->StartButton()->x(), list.left() + qRound(1.15 * list.width()));
    }
    {
        auto *page = open<TFrameBatchAdminParamLibraryManager>(baLibraryManager);
        ASSERT_TRUE(waitFor([&] { return page->StartButton()->y() == inOptions(page, page->cbOperation).top(); }));
        EXPECT_EQ(page->StartButton()->x(), 600);
    }
}

TEST_F(BatchParamPageTest, StartFillsTheParametersOfEachPage)
{
    // No file is chosen, so the module refuses the run and the page stays with
    // what it handed over.
    struct Case
    {
        // The setUp function fills in the page that the mode opens, and parameters is the complete
        // map that must then arrive in the module.
        int mode;
        std::function<void(TFrameBatchAdminParamBase *)> setUp;
        QMap<QString, QString> parameters;
    };
    const QString target = work.path() + QStringLiteral("/out");
    const std::vector<Case> cases{
        {baCompile,
         [&](TFrameBatchAdminParamBase *p) {
             // The page comes in as the base class. The cast is sound because the mode in the same
             // case decides which page is opened.
             auto *page = static_cast<TFrameBatchAdminParamCompiler *>(p);
             page->edTargetDir->setText(target);
             page->cbCompileAll->setChecked(false);
         },
         {{"COMPILEALL", "N"}, {"TARGETDIR", target}, {"SOURCEDIR", ""}}},
        {baConvert,
         [&](TFrameBatchAdminParamBase *p) {
             auto *page = static_cast<TFrameBatchAdminParamConverter *>(p);
             page->edTargetDir->setText(target);
             // Chosen in place of another button so that the mode has a definite number, "3", in
             // the expected map.
             page->rbXMLToBinary->setChecked(true);
         },
         {{"TARGETDIR", target}, {"CONVERTMODE", "3"}}},
        {baVersionChecker, [](TFrameBatchAdminParamBase *) {}, {}},
        {baUpgrade, [&](TFrameBatchAdminParamBase *p) { static_cast<TFrameBatchAdminParamUpgrader *>(p)->edTargetDir->setText(target); },
         {{"TARGETDIR", target}}},
        {baExtractProperty,
         [&](TFrameBatchAdminParamBase *p) {
             auto *page = static_cast<TFrameBatchAdminParamPropExtractor *>(p);
             page->edTargetDir->setText(target);
             // Entry 4 of the list HTM, HTML, TXT, XML, XLSX counted from 0, which gives "XLSX" in
             // the map.
             page->cbFormat->setCurrentIndex(4);
             page->cbFilter->setCurrentIndex(2);
             page->edTemplate->setText(QStringLiteral("/t/mine.htm"));
         },
         {{"TARGETDIR", target}, {"FORMAT", "XLSX"}, {"FILTERMODE", "2"}, {"TEMPLATE", "/t/mine.htm"}}},
        // An empty template field hands over no name: the default template stays.
        {baExtractProperty,
         [&](TFrameBatchAdminParamBase *p) {
             auto *page = static_cast<TFrameBatchAdminParamPropExtractor *>(p);
             page->edTargetDir->setText(target);
             page->cbFormat->setCurrentIndex(4);
             page->cbFilter->setCurrentIndex(2);
             // A single blank counts as empty, so the expected map has no TEMPLATE key at all, not
             // one with an empty value.
             page->edTemplate->setText(QStringLiteral(" "));
         },
         {{"TARGETDIR", target}, {"FORMAT", "XLSX"}, {"FILTERMODE", "2"}}},
        {baLibraryManager,
         [&](TFrameBatchAdminParamBase *p) {
             auto *page = static_cast<TFrameBatchAdminParamLibraryManager *>(p);
             page->setOperationMode(balmReplace);
             page->cbWithPath->setChecked(true);
             // Applies the operation and "With Path" before the library is set, because these two
             // decide which of the two library edits counts. Replace with a path reads the file
             // edit.
             page->UpdateVisibility();
             page->edExistingLibrary->setText(QStringLiteral("OLDLIB"));
             page->setLibraryName(QStringLiteral("/libs/newlib.pll"));
             page->edTargetDir->setText(target);
         },
         {{"WITHPATH", "Y"},
          {"TARGETDIR", target},
          {"OPERATIONMODE", "4"},
          {"EXISTINGLIBRARY", "OLDLIB"},
          {"LIBRARY", "/libs/newlib.pll"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        auto *page = open<TFrameBatchAdminParamBase>(c.mode);
        ASSERT_TRUE(page);
        c.setUp(page);
        // The connection is not part of the parameter map. It reaches the module through its own
        // property and is checked separately.
        page->DBConnection()->setConnection(QStringLiteral("scott/tiger@orcl"));
        // Left over on purpose: the start must replace the map. If it merged its values in, STALE
        // would survive and the comparison of the whole map would fail.
        module->Parameters().insert(QStringLiteral("STALE"), QStringLiteral("x"));
        page->StartButton()->Click();
        EXPECT_EQ(module->Parameters(), c.parameters);
        EXPECT_EQ(module->DBConnection(), QStringLiteral("scott/tiger@orcl"));
        // The batch type is handed over even though the run is refused.
        EXPECT_EQ(module->BatchType(), c.mode);
        EXPECT_TRUE(panelTitles(page).contains(QStringLiteral("One or more invalid parameters:")));
        page->CloseForced();
        processPending();
    }
}

// Each page with a file selection, shown, has the keys in its first entry box;
// Return there starts the batch (no file is chosen, so the module refuses it).
TEST_F(BatchParamPageTest, FirstBoxTakesTheKeysAndReturnStartsTheBatch)
{
    // Keyboard focus is given to widgets of the active window, so the test cannot go on until the
    // front end is active.
    m_front->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_front.get()));
    for (int mode : {int(baCompile), int(baConvert), int(baVersionChecker), int(baUpgrade), int(baExtractProperty),
                     int(baLibraryManager)}) {
        SCOPED_TRACE(mode);
        auto *page = open<TFrameBatchAdminParamBase>(mode);
        ASSERT_TRUE(page);
        // The first control must be a line edit. The cast gives null for another kind of widget,
        // and the assertion stops there.
        auto *first = qobject_cast<QLineEdit *>(page->FirstFocusControl());
        ASSERT_TRUE(first);
        if (mode == baCompile) {
            EXPECT_EQ(first, static_cast<TFrameBatchAdminParamCompiler *>(page)->edTargetDir);
        }
        EXPECT_EQ(QApplication::focusWidget(), first);
        first->clear();
        // Typed into whatever has the focus, not into the expected box, so the text arriving there
        // proves that the focus is right.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        // Library names are upper case as typed.
        EXPECT_EQ(first->text().toLower(), QStringLiteral("typed"));
        EXPECT_EQ(page->DefaultButton(), page->StartButton());
        EXPECT_TRUE(page->StartButton()->Default());
        // Set to a value outside the modes of this loop, so that the check below can pass only if
        // Return really started the batch.
        module->setBatchType(-1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(module->BatchType(), mode);
        EXPECT_TRUE(panelTitles(page).contains(QStringLiteral("One or more invalid parameters:")));
        page->CloseForced();
        processPending();
    }
}

// Chooses a folder in place of single files. The compiler then gets the folder as SOURCEDIR, which
// stays empty when files are chosen, and the files found in it as its list.
TEST_F(BatchParamPageTest, TheDirectoryTabIsTheCompilersSourceFolder)
{
    auto *page = open<TFrameBatchAdminParamCompiler>(baCompile);
    const QString folder = QDir(work.path()).filePath(QStringLiteral("forms"));
    // Created before the sample is placed in it and before the page is told about it.
    QDir().mkpath(folder);
    copySample(QStringLiteral("orders.fmb"), QStringLiteral("12c"), QStringLiteral("forms/orders.fmb"));
    // Switches the file selection from the list of files to the directory.
    page->FileSelection()->setFileSelectionMode(false);
    page->FileSelection()->setDirectory(folder);
    page->StartButton()->Click();
    EXPECT_EQ(module->Parameters().value(QStringLiteral("SOURCEDIR")), folder);
    // The module's list ends with a line break, which trimmed() removes, so that one entry
    // compares equal to one path.
    EXPECT_EQ(module->Files().trimmed(), QDir(folder).filePath(QStringLiteral("orders.fmb")));
    // Refused for the missing connection, which the compiler needs.
    EXPECT_TRUE(panelTitles(page).contains(QStringLiteral("One or more invalid parameters:")));
}

// A valid start has to write the choices to the settings and the module. A page opened afterwards
// must show them without being told.
TEST_F(BatchParamPageTest, StartStoresTheChoicesThatANewPageShowsAgain)
{
    const QString orders = copySample(QStringLiteral("orders.fmb"));
    const QString customers = copySample(QStringLiteral("customers.fmb"));
    {
        auto *page = open<TFrameBatchAdminParamConverter>(baConvert);
        // Two names with a CRLF between them and none at the end.
        page->FileSelection()->setFiles(orders + QStringLiteral("\r\n") + customers);
        page->rbBinaryToXML->setChecked(true);
        page->edTargetDir->setText(work.path());
        page->DBConnection()->setConnection(QStringLiteral("scott/tiger@orcl"));
        page->StartButton()->Click();
        // Valid: the result page takes the tab and the run starts.
        ASSERT_TRUE(waitFor([&] { return module->ContainsFrameClass<TFrameBatchAdmin>() != nullptr; }));
        // The run has to be over before the settings are read and another page is opened. The page
        // pointer ends with this block because the result page has taken its place.
        module->WaitForFinished();
    }
    EXPECT_EQ(QvarSettings().BatchAdminLastBatchMode(), int(baConvert));
    EXPECT_EQ(QvarSettings().BatchAdminConverterMode(), int(bacBinaryToXML));
    // The stored list ends with a CRLF, which would give an empty last part, so empty parts are
    // skipped. The extra parentheses keep the macro from splitting its argument at the comma in
    // the braces.
    EXPECT_EQ(module->Files().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), (QStringList{orders, customers}));

    auto *again = open<TFrameBatchAdminParamConverter>(baConvert);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->rbBinaryToXML->isChecked());
    EXPECT_EQ(again->ConversionMode(), bacBinaryToXML);
    EXPECT_EQ(again->edTargetDir->text(), work.path());
    // Each name now ends with a CRLF, the last one included, although the list was set without a
    // final one.
    EXPECT_EQ(again->FileSelection()->Files(), orders + QStringLiteral("\r\n") + customers + QStringLiteral("\r\n"));
    EXPECT_EQ(again->DBConnection()->Connection(), QStringLiteral("scott/tiger@orcl"));
}

// The start itself succeeds and the failure comes later, during the run. The result page then has
// to give way to the parameter page, with the entries kept for another try.
TEST_F(BatchParamPageTest, AFailedRunReturnsToItsPageWithTheError)
{
    auto *page = open<TFrameBatchAdminParamCompiler>(baCompile);
    page->FileSelection()->setFiles(copySample(QStringLiteral("orders.fmb")));
    // The simulated database refuses the password: the connect step fails the run.
    page->DBConnection()->setConnection(QStringLiteral("scott/wrong@orcl"));
    page->StartButton()->Click();
    // Waits for the result page to be gone, which marks the end of the failed run.
    ASSERT_TRUE(waitFor([&] { return module->ContainsFrameClass<TFrameBatchAdmin>() == nullptr; }));
    // Looked up again through the module, because the page shown after the failure need not be the
    // object that was opened at first.
    auto *back = module->ContainsFrameClass<TFrameBatchAdminParamCompiler>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(panelTitles(back).contains(QStringLiteral("Error executing batch ...")));
    // The refused connection stays in its entry, so that it can be corrected there.
    EXPECT_EQ(back->DBConnection()->Connection(), QStringLiteral("scott/wrong@orcl"));
}

TEST_F(BatchParamPageTest, ConversionModeReadsTheFirstCheckedButton)
{
    auto *page = open<TFrameBatchAdminParamConverter>(baConvert);
    QRadioButton *const buttons[] = {page->rbBinaryToText, page->rbTextToBinary, page->rbBinaryToXML,
                                     page->rbXMLToBinary};
    // Without the group's exclusivity any set of buttons can be checked.
    for (QRadioButton *button : buttons) {
        // Must come before setChecked(false): a checked button in an exclusive group cannot be
        // unchecked that way.
        button->setAutoExclusive(false);
        button->setChecked(false);
    }
    // With no button checked, reading the mode gives the first one and also checks its button, so
    // this getter changes the page.
    EXPECT_EQ(page->ConversionMode(), bacBinaryToText);
    EXPECT_TRUE(page->rbBinaryToText->isChecked());
    // Takes back the check that the call above has set. Left on, it would decide the following
    // reads.
    page->rbBinaryToText->setChecked(false);
    // "XML to Binary" is read before "Binary to XML".
    page->rbBinaryToXML->setChecked(true);
    page->rbXMLToBinary->setChecked(true);
    EXPECT_EQ(page->ConversionMode(), bacXMLToBinary);
    // Three buttons are checked now and "Text to Binary" wins, so it is read before both XML
    // directions.
    page->rbTextToBinary->setChecked(true);
    EXPECT_EQ(page->ConversionMode(), bacTextToBinary);
}

TEST_F(BatchParamPageTest, ReportFormatsMapToTheirEntries)
{
    auto *page = open<TFrameBatchAdminParamPropExtractor>(baExtractProperty);
    const QStringList formats{"HTM", "HTML", "TXT", "XML", "XLSX"};
    // The loop pairs entry i with formats[i], so a different number of entries has to stop the
    // test here.
    ASSERT_EQ(page->cbFormat->count(), formats.size());
    for (int i = 0; i < formats.size(); ++i) {
        page->cbFormat->setCurrentIndex(i);
        EXPECT_EQ(page->Format(), formats[i]);
        // An empty format selects the first entry. For the later formats this also moves the
        // selection away, so that the next setFormat has to bring it back itself.
        page->setFormat(QString());
        EXPECT_EQ(page->cbFormat->currentIndex(), 0);
        page->setFormat(formats[i]);
        EXPECT_EQ(page->cbFormat->currentIndex(), i);
    }
    // "XLS" is no entry any more: its stored choice falls back to the first.
    page->setFormat(QStringLiteral("XLS"));
    EXPECT_EQ(page->cbFormat->currentIndex(), 0);
    // Unlike "XLS", a format that is not known at all raises an error and does not fall back.
    testsupport::expectRaises<BatchAdminError>([&] { page->setFormat(QStringLiteral("PDF")); }, QStringLiteral("unhandled output format !!"));

    // An entry of no known format stops the start with its error.
    page->cbFormat->addItem(QStringLiteral("Portable (*.pdf)"));
    // The added entry is the last one: with the five known formats before it, its index is 6 - 1 =
    // 5.
    page->cbFormat->setCurrentIndex(page->cbFormat->count() - 1);
    testsupport::expectRaises<BatchAdminError>([&] { (void)page->Format(); }, QStringLiteral("unhandled output format selected !!"));
    // The same error that Format() raises when called directly is caught on the way from the
    // button and becomes a message panel, and no result page opens.
    page->StartButton()->Click();
    ASSERT_FALSE(page->messagePanels().isEmpty());
    EXPECT_EQ(page->messagePanels().last()->Description(), QStringLiteral("unhandled output format selected !!"));
    EXPECT_EQ(module->ContainsFrameClass<TFrameBatchAdmin>(), nullptr);

    // Puts the retired format into the settings, as an earlier choice could have left it. The page
    // is closed and opened again because the new page reads its choice from there.
    QvarSettings().setBatchAdminPropExtractFormat(QStringLiteral("XLS"));
    page->CloseForced();
    processPending();
    auto *again = open<TFrameBatchAdminParamPropExtractor>(baExtractProperty);
    EXPECT_EQ(again->cbFormat->currentIndex(), 0);
}

TEST_F(BatchParamPageTest, LibraryOperationsShowTheirEdits)
{
    auto *page = open<TFrameBatchAdminParamLibraryManager>(baLibraryManager);
    // The rows follow three rules: the existing library is shown for replace and the two "if
    // exists" operations, "With Path" is enabled unless the operation removes, and the file edit
    // appears when the box is both enabled and checked. Remove with the box checked therefore
    // still uses the name edit.
    struct Case
    {
        int operation;
        bool withPath;
        bool existingShown;
        bool withPathEnabled;
        bool fileShown;
    };
    // Each case changes the operation, so that its change applies the rules.
    const Case cases[] = {
        {balmAdd, false, false, true, false},           {balmAddIfExists, true, true, true, true},
        {balmAdd, true, false, true, true},             {balmRemove, true, false, false, false},
        {balmRemoveIfExists, true, true, false, false}, {balmReplace, false, true, true, false},
        {balmAddIfExists, false, true, true, false},    {balmReplace, true, true, true, true},
    };
    // The two edits get different texts, so that LibraryName() shows which of them it has read.
    page->edLibraryName->setText(QStringLiteral("BYNAME"));
    page->edLibraryFile->setText(QStringLiteral("/libs/byfile.pll"));
    for (const Case &c : cases) {
        // Operation and path flag in one number: replace, which is 4, with a path is traced as 41.
        SCOPED_TRACE(c.operation * 10 + c.withPath);
        // Set before the operation, because it is the change of operation that applies the rules
        // to both values.
        page->cbWithPath->setChecked(c.withPath);
        page->cbOperation->setCurrentIndex(c.operation);
        EXPECT_EQ(page->OperationMode(), c.operation);
        // isVisibleTo() asks whether the widget would show if the page did, so the answer does not
        // depend on the window being on screen.
        EXPECT_EQ(page->edExistingLibrary->isVisibleTo(page), c.existingShown);
        EXPECT_EQ(page->lbExistingLibrary->isVisibleTo(page), c.existingShown);
        EXPECT_EQ(page->cbWithPath->isEnabled(), c.withPathEnabled);
        EXPECT_EQ(page->pnLibraryFile->isVisibleTo(page), c.fileShown);
        EXPECT_EQ(page->edLibraryName->isVisibleTo(page), !c.fileShown);
        EXPECT_EQ(page->LibraryName(), c.fileShown ? QStringLiteral("/libs/byfile.pll") : QStringLiteral("BYNAME"));
    }
    // A click on "With Path" applies the rules again.
    page->cbOperation->setCurrentIndex(balmAdd);
    // Brings the box into a known state without a click. The rules are applied by hand here, so
    // the panel appearing afterwards is due to the click alone.
    page->cbWithPath->setChecked(false);
    page->UpdateVisibility();
    page->cbWithPath->click();
    EXPECT_TRUE(page->pnLibraryFile->isVisibleTo(page));
}

TEST_F(BatchParamPageTest, TheLastModeChoosesTheStartPage)
{
    // Stored before Start() is called, which picks its page from this setting.
    QvarSettings().setBatchAdminLastBatchMode(baLibraryManager);
    EXPECT_TRUE(dynamic_cast<TFrameBatchAdminParamLibraryManager *>(module->Start()));
    // The side bar opens the pages of the five main modes.
    const auto &items = module->SidebarMenuItems();
    ASSERT_EQ(items.size(), 5u);
    // The entries hold the class of their page, not a page, so the name is read from its meta
    // object without opening one.
    EXPECT_STREQ(items[0]->FrameClass.metaObject->className(), "TFrameBatchAdminParamCompiler");
    EXPECT_STREQ(items[4]->FrameClass.metaObject->className(), "TFrameBatchAdminParamLibraryManager");
}

} // namespace
} // namespace batchtest
