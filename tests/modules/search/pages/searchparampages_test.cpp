/*
 * Drives the parameter pages of the search module through their widgets and checks what reaches
 * the module, the settings and the engine. The shared options are one frame per module, which
 * moves to the page being shown and loads its values from the settings with the first page. Tests
 * therefore store settings before opening that page and edit widgets after it. Where a test needs
 * a first page again, it disposes the module and creates another on the same manager. Page
 * deletions and engine reports arrive through the event loop, so the tests wait before checking
 * them.
 */
#include "searchpages_test_support.h"

#include "shell/controls/vistabutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace searchpagestest;

namespace {

// A module of the wrong type for the search pages, used to provoke their refusal. Q_OBJECT in a
// source file is why the generated moc file is included further down, after the class.
class OtherModule : public TApplicationModule
{
    Q_OBJECT
public:
    explicit OtherModule(TApplicationManager *owner) : TApplicationModule(owner) {}
};

// Sets the mode directly on the shared options, without a parameter page, and compares the enabled
// state of the widgets with a table. The text options go together as one group, while the binary
// scan has its own column: multi and advanced search keep the former and lose the latter.
TEST_F(SearchPagesTest, OptionsEnabledByMode)
{
    TFramePowerSearchCommonParams *c = common();
    // Checked once before the loop and not touched again, so each later check also covers the mode
    // changes before it.
    c->cbBinaryScan()->setChecked(true);
    const struct
    {
        TPowerSearchMode mode;
        bool textOptions;
        bool binaryScan;
    } cases[] = {
        {psSimpleSearch, true, true},
        {psMultiSearch, true, false},
        {psAdvancedSearch, true, false},
        {psSearchReplace, true, true},
        {psPropertySearch, false, false},
    };
    for (const auto &t : cases) {
        c->setSearchMode(t.mode);
        const std::string name = std::to_string(int(t.mode));
        EXPECT_EQ(c->SearchMode(), t.mode);
        for (QWidget *w : QList<QWidget *>{c->seAdjoiningLines(), c->lbAdjoiningLines(),
                 c->cbWholeWords(), c->cbIgnoreComments(), c->cbIgnoreStrings(), c->cbIgnoreSubclassed()})
            EXPECT_EQ(w->isEnabled(), t.textOptions) << name << " " << w->metaObject()->className();
        EXPECT_EQ(c->cbBinaryScan()->isEnabled(), t.binaryScan) << name;
        // The check survives being disabled.
        EXPECT_TRUE(c->cbBinaryScan()->isChecked()) << name;
        EXPECT_TRUE(c->cbCaseSensitive()->isEnabled()) << name;
        EXPECT_TRUE(c->DBEntry()->isEnabled()) << name;
        EXPECT_TRUE(c->FileSelection()->isEnabled()) << name;
        const QColor base = c->seAdjoiningLines()->palette().color(QPalette::Base);
        // The background has to follow the enabled state too: the spin box takes system colour 5
        // when the text options apply and 15 when they do not.
        EXPECT_EQ(base, QColor(SystemColorRgb(t.textOptions ? 5 : 15))) << name;
    }
}

TEST_F(SearchPagesTest, PagesTitlesHelpAndSharedOptionsFollowTheShownPage)
{
    auto *simple = showPage<TFramePowerSearchParamSimpleSearch>();
    EXPECT_EQ(simple->Title(), QStringLiteral("Search"));
    EXPECT_EQ(simple->SubTitle(),
        QStringLiteral("Please choose your Oracle Forms/Reports modules that you want to search."));
    EXPECT_TRUE(simple->ShowSidebar());
    EXPECT_EQ(simple->HelpContext, 76);
    EXPECT_EQ(common()->parentWidget(), simple->CommonPanel());
    EXPECT_EQ(simple->StartButton()->Caption(), QStringLiteral("Start Search"));
    EXPECT_EQ(simple->StartButton()->x(), 5);
    // With the left edge at 5, this width leaves 37 pixels free on the right. In a panel 242 wide
    // the button is 200 wide and ends at 205.
    EXPECT_EQ(simple->StartButton()->width(), simple->ButtonPanel()->width() - 42);

    // Changed on the widget and not in the settings, so that the value can reach the next page
    // only through the shared frame.
    common()->cbCaseSensitive()->setChecked(true);
    auto *multi = showPage<TFramePowerSearchParamMultiSearch>();
    EXPECT_EQ(multi->HelpContext, 75);
    EXPECT_EQ(common()->parentWidget(), multi->CommonPanel());
    EXPECT_FALSE(common()->cbBinaryScan()->isEnabled());
    // A second page does not reload the shared options from the settings.
    EXPECT_TRUE(common()->cbCaseSensitive()->isChecked());
    EXPECT_EQ(showPage<TFramePowerSearchParamAdvancedSearch>()->HelpContext, 73);
    auto *replace = showPage<TFramePowerSearchParamSearchReplace>();
    EXPECT_EQ(replace->HelpContext, 74);
    EXPECT_FALSE(replace->cbIgnoreWildcardSeparators()->isEnabled());
    // Multi search had disabled this box, so the frame must take on the mode of each page it moves
    // to, in both directions.
    EXPECT_TRUE(common()->cbBinaryScan()->isEnabled());

    // The shared page outlives the page that holds it.
    QPointer<TFramePowerSearchCommonParams> shared = common();
    // Qt deletes child widgets with their parent, so the shared frame has to leave the CommonPanel
    // before its page goes. The QPointer turns null if it is deleted along with the page.
    replace->free();
    EXPECT_FALSE(shared.isNull());
    EXPECT_EQ(module->SidebarMenuItems().size(), 5u);
}

// The first half switches pages within one module; the second half creates a module per stored
// mode and checks which page Start opens.
TEST_F(SearchPagesTest, PageSwitchingReusesPagesAndTheStartPageFollowsTheLastMode)
{
    auto *simple = showPage<TFramePowerSearchParamSimpleSearch>();
    QPointer<TFramePowerSearchParamSimpleSearch> alive = simple;
    // The page handed in is the one to be replaced. It is deleted later through the event loop, so
    // the QPointer and the wait below are needed, and simple must not be used after this call.
    auto *multi = module->ShowMultiSearchParam(simple);
    EXPECT_EQ(window->currentPage(), multi);
    processUntil([&] { return alive.isNull(); });
    EXPECT_TRUE(alive.isNull());
    // Asking for the page that is already shown must return that same page and not replace it with
    // a new one.
    EXPECT_EQ(module->ShowMultiSearchParam(multi), multi);
    auto *replace = module->ShowSearchReplaceParam(multi);
    processPending();
    // The start button spans the search and the replace edit.
    EXPECT_EQ(replace->StartButton()->y(), replace->edSearch()->y());
    EXPECT_EQ(replace->StartButton()->geometry().bottom(), replace->edReplace()->geometry().bottom());
    module->dispose();

    const struct
    {
        int stored;
        const char *pageClass;
    } cases[] = {
        {0, "TFramePowerSearchParamSimpleSearch"},
        {1, "TFramePowerSearchParamMultiSearch"},
        {2, "TFramePowerSearchParamAdvancedSearch"},
        {3, "TFramePowerSearchParamSearchReplace"},
    };
    for (const auto &t : cases) {
        module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
        module->setDestroyWhenLastFrameClosed(false);
        // Stored after the module exists but before Start, which is when the mode has to be read.
        QvarSettings().setPowerSearchLastSearchMode(t.stored);
        TApplicationFrame *start = module->Start();
        ASSERT_NE(start, nullptr) << t.stored;
        EXPECT_STREQ(start->metaObject()->className(), t.pageClass);
        module->dispose();
    }
    // This module is left to the fixture's destructor, which disposes whatever module points to.
    module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
    // No page belongs to mode 7, so Start must raise an exception instead of falling back to some
    // default page.
    QvarSettings().setPowerSearchLastSearchMode(7);
    testsupport::expectRaises<PowerSearchException>([&] { module->Start(); }, QStringLiteral("last search mode unknown"));
}

TEST_F(SearchPagesTest, PageOfAnotherModuleIsRefused)
{
    // Created on the same manager as the search module. The fixture disposes the search module
    // alone, so the test has to dispose this one itself.
    auto *other = TApplicationModule::create<OtherModule>(&manager);
    other->setDestroyWhenLastFrameClosed(false);
    testsupport::expectRaises<QuelvarException>(
        [&] { TApplicationFrame::create<TFramePowerSearchParamSimpleSearch>(other); },
        QStringLiteral("Application Module is not of the expected type TPowerSearchApplicationModule"));
    other->dispose();
}

// Starts a search with neither files nor text and checks three things: the message, that no result
// page opened, and that the settings were stored all the same.
TEST_F(SearchPagesTest, InvalidParametersAreStoredAndShown)
{
    // A stored text shows that the page loads it when opened, and makes the later empty value
    // distinguishable from one that was never written.
    QvarSettings().setPowerSearchSimpleSearch(QStringLiteral("old"));
    auto *simple = showPage<TFramePowerSearchParamSimpleSearch>();
    EXPECT_EQ(simple->edSearch()->text(), QStringLiteral("old"));
    simple->edSearch()->clear();
    simple->cbSmartWhitespace()->setChecked(false);
    common()->cbWholeWords()->setChecked(true);
    common()->seAdjoiningLines()->setValue(7);
    common()->FileSelection()->setFiles(QString());
    simple->StartSearch();

    // Both problems are expected in a single panel, files before text, separated by a line break.
    // The " | " between title and description comes from messageTexts.
    EXPECT_EQ(messageTexts(simple), QStringList{QStringLiteral("One or more invalid parameters: | "
                                                               "\u25B8 Select some files to search\r\n"
                                                               "\u25B8 Enter a search text")});
    EXPECT_EQ(module->MainFrame(), nullptr);
    // Stored before the check refused them: a fresh read of the store has them.
    TQvarSettings stored;
    EXPECT_EQ(stored.PowerSearchSimpleSearch(), QString());
    EXPECT_FALSE(stored.PowerSearchSmartWhitespace());
    EXPECT_TRUE(stored.PowerSearchWholeWords());
    EXPECT_EQ(stored.PowerSearchLinesBeforeAfter(), 7);
    // Listing files, even an empty list, selects the single file mode, and that mode is stored
    // too.
    EXPECT_TRUE(stored.PowerSearchSelMode());
}

// Follows the values from the store to the widgets of the shared options, then through
// ApplyCommonSettings into the module and back to the store.
TEST_F(SearchPagesTest, SettingsRoundTripThroughTheSharedOptions)
{
    // Everything is stored before the first page opens, because the shared options are not loaded
    // again for later pages.
    TQvarSettings &s = QvarSettings();
    s.setPowerSearchLinesBeforeAfter(4);
    s.setPowerSearchMatchCase(true);
    s.setPowerSearchIgnoreComments(true);
    s.setPowerSearchIgnoreStrings(true);
    s.setPowerSearchWholeWords(true);
    s.setPowerSearchIgnoreSubclassed(false);
    s.setPowerSearchBinaryScanEnabled(false);
    s.setPowerSearchSelMode(false);
    s.setPowerSearchDirectory(dir.path());
    s.setPowerSearchIncSubdir(false);
    s.setPowerSearchDirFileMask(QStringLiteral("*.sql"));
    showPage<TFramePowerSearchParamMultiSearch>();
    TFramePowerSearchCommonParams *c = common();
    EXPECT_EQ(c->seAdjoiningLines()->value(), 4);
    EXPECT_TRUE(c->cbCaseSensitive()->isChecked());
    EXPECT_TRUE(c->cbIgnoreComments()->isChecked());
    EXPECT_TRUE(c->cbIgnoreStrings()->isChecked());
    EXPECT_TRUE(c->cbWholeWords()->isChecked());
    EXPECT_FALSE(c->cbIgnoreSubclassed()->isChecked());
    EXPECT_FALSE(c->cbBinaryScan()->isChecked());
    EXPECT_FALSE(c->FileSelection()->FileSelectionMode());
    EXPECT_EQ(c->FileSelection()->DirectoryFileMask(), QStringLiteral("*.sql"));

    // Disabled options are read like enabled ones.
    c->setSearchMode(psPropertySearch);
    module->ApplyCommonSettings();
    // The setting and the module have opposite senses: match case stored as true becomes
    // IgnoreCase false.
    EXPECT_FALSE(module->IgnoreCase());
    EXPECT_TRUE(module->IgnoreComments());
    EXPECT_TRUE(module->IgnoreStrings());
    EXPECT_TRUE(module->WholeWordsOnly());
    EXPECT_FALSE(module->IgnoreSubclassed());
    EXPECT_FALSE(module->BinaryScanEnabled());
    EXPECT_EQ(module->AdjoiningLines(), 4);
    // The folder mode is resolved to file names here. Of the three test files the mask *.sql
    // admits orders.sql and pkg.sql but not notes.txt, which gives 2.
    EXPECT_EQ(module->Files().split(QStringLiteral("\r\n")).size(), 2);
    TQvarSettings stored;
    EXPECT_FALSE(stored.PowerSearchSelMode());
    EXPECT_EQ(stored.PowerSearchDirFileMask(), QStringLiteral("*.sql"));
    EXPECT_EQ(stored.PowerSearchLinesBeforeAfter(), 4);
}

// Files left from a run must not override the stored folder mode, while files set for refining
// switch the selection to single files.
TEST_F(SearchPagesTest, RefinedFilesPreselectSingleFilesButRunFilesDoNot)
{
    QvarSettings().setPowerSearchSelMode(false);
    QvarSettings().setPowerSearchDirectory(dir.path());
    module->SetFiles(files.join(QStringLiteral("\r\n")));
    showPage<TFramePowerSearchParamSimpleSearch>();
    EXPECT_FALSE(common()->FileSelection()->FileSelectionMode());
    // The shared options load once per module, so the second half needs a new module to see the
    // effect of the refine files.
    module->dispose();

    module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
    module->setDestroyWhenLastFrameClosed(false);
    module->SetRefineFiles(files[0] + QStringLiteral("\r\n") + files[2]);
    showPage<TFramePowerSearchParamSimpleSearch>();
    TFrameFileSelection *selection = common()->FileSelection();
    EXPECT_TRUE(selection->FileSelectionMode());
    EXPECT_EQ(selection->GetAllFilenames(), (QStringList{files[0], files[2]}));
    // The stored folder is still loaded in single file mode, so switching back to the folder loses
    // nothing.
    EXPECT_EQ(selection->Directory(), dir.path());
}

// Runs a complete search from four of the pages, each with a module of its own, and compares the
// hits in the three test files with a count worked out by hand.
TEST_F(SearchPagesTest, SearchStartsFromEachPage)
{
    const struct
    {
        TPowerSearchMode mode;
        std::function<TFramePowerSearchParamPage *()> open;
        int hits;
    } cases[] = {
        {psSimpleSearch,
            [this] {
                // Expects 2 hits: order_total in orders.sql and in pkg.sql.
                auto *p = showPage<TFramePowerSearchParamSimpleSearch>();
                // The star does not cross the blank of "order total".
                p->edSearch()->setText(QStringLiteral("order*total"));
                return p;
            },
            2},
        {psMultiSearch,
            [this] {
                auto *p = showPage<TFramePowerSearchParamMultiSearch>();
                // Each line is a search text of its own: "nothing" is found in notes.txt and
                // "update" in orders.sql, together 2 hits.
                p->meSearch()->setPlainText(QStringLiteral("nothing\nupdate"));
                return p;
            },
            2},
        {psAdvancedSearch,
            [this] {
                auto *p = showPage<TFramePowerSearchParamAdvancedSearch>();
                // Blanks in the pattern are ignored, so it means v, optional white space and := in
                // sequence. That occurs once, in pkg.sql.
                p->meSearch()->setPlainText(QStringLiteral("v \\s* :="));
                return p;
            },
            1},
        {psSearchReplace,
            [this] {
                auto *p = showPage<TFramePowerSearchParamSearchReplace>();
                p->edSearch()->setText(QStringLiteral("order_total"));
                p->edReplace()->setText(QStringLiteral("order_sum"));
                // The target lies inside the folder of the test files. This does not add files to
                // the search, because selectFiles lists the three files by name.
                p->edTargetFolder()->setText(dir.file(QStringLiteral("target")));
                return p;
            },
            2},
    };
    for (const auto &t : cases) {
        const std::string name = std::to_string(int(t.mode));
        if (module)
            module->dispose();
        module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
        module->setDestroyWhenLastFrameClosed(false);
        TFramePowerSearchParamPage *page = t.open();
        // Has to follow the opening of the page, which loads the stored file selection into the
        // new module's shared options.
        selectFiles();
        QPointer<TFramePowerSearchParamPage> alive = page;
        ASSERT_TRUE(startAndWait(page)) << name;
        EXPECT_EQ(module->SearchMode(), t.mode) << name;
        EXPECT_EQ(QvarSettings().PowerSearchLastSearchMode(), int(t.mode)) << name;
        EXPECT_EQ(module->Search()->GetFindHits(), t.hits) << name;
        // Files without a hit count as well: the advanced search finds something in one file but
        // still reports three modules.
        EXPECT_EQ(module->Search()->Modules().size(), 3) << name;
        // The parameter page gave its tab to the result page.
        processUntil([&] { return alive.isNull(); });
        EXPECT_TRUE(alive.isNull()) << name;
    }
    // The searched files stay as they were; the changed copies are in the target.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("target/orders.sql"))));
}

// Converts a wildcard text into a regular expression and tries the expression itself, rather than
// comparing its spelling, so the converter may change how it writes it.
TEST_F(SearchPagesTest, ConversionKeepsTheSimplePageAndAvoidsSeparators)
{
    auto *simple = showPage<TFramePowerSearchParamSimpleSearch>();
    simple->edSearch()->setText(QStringLiteral("a*b"));
    simple->cbIgnoreWildcardSeparators()->setChecked(true);
    simple->ConvertButton()->click();
    auto *advanced = module->ContainsFrameClass<TFramePowerSearchParamAdvancedSearch>();
    ASSERT_NE(advanced, nullptr);
    processPending();
    // Unlike switching between parameter pages, converting leaves the simple page open behind the
    // new one.
    EXPECT_EQ(module->ContainsFrameClass<TFramePowerSearchParamSimpleSearch>(), simple);
    EXPECT_EQ(window->currentPage(), advanced);
    const QString expression = advanced->meSearch()->toPlainText();
    EXPECT_FALSE(expression.isEmpty());
    // Extended syntax ignores blanks in the pattern, as the advanced search does, so the converted
    // text is tested under the rules it will run with.
    const QRegularExpression re(expression, QRegularExpression::ExtendedPatternSyntaxOption);
    ASSERT_TRUE(re.isValid());
    EXPECT_TRUE(re.match(QStringLiteral("axxb")).hasMatch());
    // The semicolon is a separator, which the star may not stand for while the box is checked;
    // "axxb" has none and matches.
    EXPECT_FALSE(re.match(QStringLiteral("a;b")).hasMatch());
    // Nothing is stored until the expression page starts a search.
    EXPECT_EQ(QvarSettings().PowerSearchAdvancedSearch(), QString());
}

TEST_F(SearchPagesTest, ValidateAndTestExpression)
{
    auto *page = showPage<TFramePowerSearchParamAdvancedSearch>();
    // A case without a sample goes through the Validate button, one with a sample through the Test
    // button. Offset 16 is the end of the 16-character pattern, where the parenthesis is still
    // open. Positions of matches count from 1: in "x order_total y order_sum" the first match
    // follows two characters, so it is at 3, and the second is at 17.
    const struct
    {
        const char *pattern;
        const char *sample;
        const char *shown;
    } cases[] = {
        {"order_(total|sum", nullptr, "Validate Expression | missing closing parenthesis at offset 16"},
        {"order_\\w+", nullptr, "Validate Expression | The regular expression is valid."},
        {"order_\\w+", "x order_total y order_sum",
            "Test Expression: 2 match(es) | \u25B8 order_total (at 3)\r\n\u25B8 order_sum (at 17)"},
        {"zzz", "x order_total", "Test Expression | The expression does not match the sample text."},
    };
    for (const auto &t : cases) {
        page->meSearch()->setPlainText(QString::fromUtf8(t.pattern));
        if (t.sample) {
            // Answers the request for a sample text in place of a dialog, which would stop the
            // test; returning true accepts the sample.
            page->setSampleAsker([&](QString &sample) {
                sample = QString::fromUtf8(t.sample);
                return true;
            });
            page->TestButton()->Click();
        } else {
            page->ValidateButton()->Click();
        }
        // The list must have exactly one entry, so each click also has to remove the message of
        // the case before.
        EXPECT_EQ(messageTexts(page), QStringList{QString::fromUtf8(t.shown)}) << t.pattern;
    }
}

} // namespace

#include "searchparampages_test.moc"

// Each text page, shown, has the keys in its first box; Return in a single-line
// box starts the search (with nothing to search in, the page shows the
// problems), while in a multi-line box it breaks the line.
TEST_F(SearchPagesTest, FirstBoxTakesTheKeysAndReturnStartsTheSearch)
{
    // The pages name their first box differently and the boxes differ in class, so each entry
    // brings its own functions. The casts in them hold only while show, first and text of an entry
    // belong to the same page and box type.
    struct Kind
    {
        const char *name;
        std::function<TFramePowerSearchParamPage *()> show;
        std::function<QWidget *(TFramePowerSearchParamPage *)> first;
        std::function<QString(QWidget *)> text;
        bool multiLine;
    };
    const auto lineText = [](QWidget *box) { return static_cast<QLineEdit *>(box)->text(); };
    const auto plainText = [](QWidget *box) { return static_cast<QPlainTextEdit *>(box)->toPlainText(); };
    const Kind kinds[] = {
        {"simple", [this] { return showPage<TFramePowerSearchParamSimpleSearch>(); },
         [](TFramePowerSearchParamPage *p) -> QWidget * {
             return static_cast<TFramePowerSearchParamSimpleSearch *>(p)->edSearch();
         },
         lineText, false},
        {"replace", [this] { return showPage<TFramePowerSearchParamSearchReplace>(); },
         [](TFramePowerSearchParamPage *p) -> QWidget * {
             return static_cast<TFramePowerSearchParamSearchReplace *>(p)->edSearch();
         },
         lineText, false},
        {"multi", [this] { return showPage<TFramePowerSearchParamMultiSearch>(); },
         [](TFramePowerSearchParamPage *p) -> QWidget * {
             return static_cast<TFramePowerSearchParamMultiSearch *>(p)->meSearch();
         },
         plainText, true},
        {"advanced", [this] { return showPage<TFramePowerSearchParamAdvancedSearch>(); },
         [](TFramePowerSearchParamPage *p) -> QWidget * {
             return static_cast<TFramePowerSearchParamAdvancedSearch *>(p)->meSearch();
         },
         plainText, true},
    };
    window->activateWindow();
    // Without an active window no widget has the keyboard focus, and the checks of focusWidget
    // below would fail for a reason unrelated to the pages.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        TFramePowerSearchParamPage *page = kind.show();
        processPending();
        // With no files a started search stops at the parameter check, so Return leaves a message
        // to look for and no engine run to wait for.
        common()->FileSelection()->setFiles(QString());
        QWidget *first = kind.first(page);
        ASSERT_EQ(QApplication::focusWidget(), first);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        // Compares the end of the text only, since the box may already hold a text loaded from the
        // settings.
        EXPECT_TRUE(kind.text(first).endsWith(QStringLiteral("typed"))) << kind.text(first).toStdString();
        EXPECT_EQ(page->DefaultButton(), page->StartButton());
        EXPECT_TRUE(page->StartButton()->Default());
        // Removes earlier messages, so that whatever is found after Return was caused by Return.
        page->ClearMessages();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        processPending();
        if (kind.multiLine) {
            // The box must take the key itself, although the start button is the default button: a
            // line break is added, and neither a message nor a result page appears.
            EXPECT_TRUE(kind.text(first).endsWith(QStringLiteral("typed\n")));
            EXPECT_TRUE(page->messagePanels().isEmpty());
            EXPECT_EQ(module->MainFrame(), nullptr);
        } else {
            EXPECT_EQ(QStringList(messageTexts(page)).filter(QStringLiteral("Select some files to search")).size(), 1)
                << messageTexts(page).join(QLatin1Char('\n')).toStdString();
        }
        page->ClearMessages();
    }
}

// Return in the folder box of the shared options starts the search too.
TEST_F(SearchPagesTest, ReturnInTheFolderBoxStartsTheSearch)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *simple = showPage<TFramePowerSearchParamSimpleSearch>();
    processPending();
    // The folder box belongs to the folder mode and has to be visible before it can take the
    // focus.
    common()->FileSelection()->setFileSelectionMode(false);
    // Names a folder that was not created, so the attempted start ends in a message.
    common()->FileSelection()->setDirectory(dir.path() + QStringLiteral("/missing"));
    processPending();
    QLineEdit *folder = common()->FileSelection()->DirectoryEdit();
    ASSERT_TRUE(folder->isVisible());
    folder->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), folder);
    simple->ClearMessages();
    QTest::keyClick(folder, Qt::Key_Return);
    processPending();
    // Any message will do as proof that Return reached the start of the search, because the panels
    // were cleared just before the key.
    EXPECT_FALSE(simple->messagePanels().isEmpty());
}
