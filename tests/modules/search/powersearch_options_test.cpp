// The search module's command-line options, its parameter checks and its result filter.

#include "powersearch_module_test_support.h"

#include "core/system/systemexception.h"
#include "../../model/tree/fakemodulehost.h"
#include "model/search/powersearchmodule.h"
#include "model/tree/moduleobject.h"
#include "shell/settings/qvarsettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace searchmoduletest {

using testsupport::expectRaises;

// What a run reads into the module, as one comparable text.
QString optionState(const TPowerSearchApplicationModule &m)
{
    // Gives fifteen key=value words with one space between them; flags print as 0 or 1. Keys,
    // order and spacing must match Defaults, because the test compares whole texts and finds its
    // words by the spaces. The markers start again at %1 in the second half, which is filled
    // separately before the two are joined.
    return QStringLiteral("mode=%1 text=%2 replace=%3 target=%4 db=%5 template=%6 lines=%7 case=%8 words=%9 ")
               .arg(int(m.SearchMode()))
               .arg(m.SearchText(), m.ReplaceWith(), m.TargetDirectory(), m.DBConnection(), m.TemplateFilename())
               .arg(m.AdjoiningLines())
               .arg(m.IgnoreCase() ? QStringLiteral("ignore") : QStringLiteral("match"))
               .arg(m.WholeWordsOnly())
           + QStringLiteral("comments=%1 strings=%2 subclassed=%3 sepwild=%4 smart=%5 binary=%6")
                 .arg(m.IgnoreComments())
                 .arg(m.IgnoreStrings())
                 .arg(m.IgnoreSubclassed())
                 .arg(m.IgnoreWildcardSeparators())
                 .arg(m.SmartWhitespace())
                 .arg(m.BinaryScanEnabled());
}

// The state after only FILES=a.fmb and SEARCHTERM=x have been read, hence text=x. A new word in
// optionState() needs its counterpart here at the same place.
const QString Defaults = QStringLiteral("mode=0 text=x replace= target= db= template= lines=2 case=ignore words=0 "
                                        "comments=0 strings=0 subclassed=0 sepwild=0 smart=1 binary=1");

TEST_F(SearchModuleTest, EveryOptionReachesItsProperty)
{
    // Giving a switch is what counts, not its value: IGNORESTRINGS=0 still yields strings=1 and
    // CASESENSITIVE=N still yields case=match. The REPLACE row shows options left unread: smart
    // stays 1 despite NOSMARTWHITESPACE, and sepwild is 1 without ALLOWSEPWILDCARD.
    const struct
    {
        QStringList arguments;
        const char *expected; // Defaults with these words replaced
    } cases[] = {
        // Options a mode does not read keep the engine's defaults.
        {{}, ""},
        {{"/WHOLEWORDS"}, "words=1"},
        {{"CASESENSITIVE=N"}, "case=match"},
        {{"casesensitive"}, "case=match"},
        {{"IGNORECOMMENTS", "IGNORESTRINGS=0"}, "comments=1 strings=1"},
        {{"IGNOREINHERITEDPROPS"}, "subclassed=1"},
        {{"ADJOININGLINES=5"}, "lines=5"},
        {{"ALLOWSEPWILDCARD", "NOSMARTWHITESPACE"}, "sepwild=1 smart=0"},
        {{"MODE=multi", "ALLOWSEPWILDCARD"}, "mode=1 sepwild=1"},
        {{"MODE=RegExpression", "ALLOWSEPWILDCARD", "NOSMARTWHITESPACE"}, "mode=2 sepwild=1"},
        {{"MODE=REPLACE", "REPLACEWITH=y", "TARGETDIR=/t", "NOSMARTWHITESPACE"}, "mode=3 replace=y target=/t sepwild=1"},
        {{"USERID=scott/tiger@db", "TEMPLATE=/t/r.htm"}, "db=scott/tiger@db template=/t/r.htm"},
    };
    for (const auto &c : cases) {
        const QString trace = c.arguments.join(QLatin1Char(' '));
        // Each row gets a new module, so an option read for one row cannot linger into the next.
        // The fixture's destructor disposes of the last one.
        module->dispose();
        module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
        // FILES and SEARCHTERM come with every row because reading is refused without them.
        readOptions(QStringList{QStringLiteral("FILES=a.fmb"), QStringLiteral("SEARCHTERM=x")} + c.arguments);
        QString expected = Defaults;
        for (const QString &word : QString::fromLatin1(c.expected).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = word.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
            // The leading space makes the key match at the start of a word only, and + 1 steps
            // over it. "mode=" opens the text with no space before it, so indexOf gives -1 and at
            // becomes 0, which is where it stands. A misspelt key would land there too and
            // overwrite the mode.
            const qsizetype at = expected.indexOf(QLatin1Char(' ') + key) + 1;
            const qsizetype end = expected.indexOf(QLatin1Char(' '), at);
            // Swaps the whole old word for the new one: "lines=5" takes the place of "lines=2".
            // The last word, "binary=", has no space after it, so there the end of the text is
            // used.
            expected.replace(at, (end < 0 ? expected.size() : end) - at, word);
        }
        EXPECT_EQ(optionState(*module), expected) << trace.toStdString();
        EXPECT_TRUE(module->RunningFromCLI());
    }
}

TEST_F(SearchModuleTest, OutMultiTermsAndTheFilesOfTheFirstSourceGiven)
{
    for (const char *name : {"a.fmb", "b.pll", "c.txt"})
        dir.write(QLatin1String(name), "x");
    // The list names c.txt, which the mask below leaves out, so the result shows which source was
    // used.
    const QString list = dir.write(QStringLiteral("list.txt"), (dir.file(QStringLiteral("c.txt")) + QStringLiteral("\n")).toUtf8());
    // All three sources are given at once and DIRECTORY wins over FILELIST and FILES. The mask
    // names fmb in both cases, yet a.fmb must be listed once only.
    EXPECT_EQ(readOptions({QStringLiteral("DIRECTORY=") + dir.path(), QStringLiteral("FILEMASK=*.fmb;*.FMB;*.pll"),
                           QStringLiteral("FILELIST=") + list, QStringLiteral("FILES=c.txt"),
                           QStringLiteral("SEARCHTERM=one\ntwo"), QStringLiteral("MODE=MULTI"),
                           QStringLiteral("OUT=r.json")}),
              QStringLiteral("r.json"));
    EXPECT_EQ(module->Files(), dir.file(QStringLiteral("a.fmb")) + QStringLiteral("\r\n") + dir.file(QStringLiteral("b.pll")));
    ASSERT_EQ(module->Search()->Modules().size(), 2);
    EXPECT_EQ(module->Search()->GetDisplaySearchText(), QStringLiteral("one,two"));

    // The same module reads again, and the new files replace the old ones. FILELIST now wins over
    // FILES, and the line break ending the list adds no empty entry.
    readOptions({QStringLiteral("FILELIST=") + list, QStringLiteral("FILES=a,b"), QStringLiteral("SEARCHTERM=x")});
    EXPECT_EQ(module->Files(), dir.file(QStringLiteral("c.txt")));
    // With FILES alone the commas become line breaks and the names stay as given, with no folder
    // put before them.
    readOptions({QStringLiteral("FILES=a.fmb,b.fmb"), QStringLiteral("SEARCHTERM=x")});
    EXPECT_EQ(module->Files(), QStringLiteral("a.fmb\r\nb.fmb"));
}

TEST_F(SearchModuleTest, MissingAndInvalidOptionsAreRefused)
{
    const struct
    {
        QStringList arguments;
        // The message shows the option with a slash even though none was typed. The mode is shown
        // in upper case, the number as it was typed.
        const char *message;
    } cases[] = {
        {{"SEARCHTERM=x"}, "Command line parameter FILES=, DIRECTORY= or FILELIST= is required but was not found"},
        {{"FILES=a"}, "Command line parameter SEARCHTERM= is required but was not found"},
        {{"FILES=a", "SEARCHTERM=x", "MODE=property"}, "Search invalid parameter value <\"/MODE=PROPERTY\">"},
        {{"FILES=a", "SEARCHTERM=x", "MODE=REPLACE"},
         "Command line parameter REPLACEWITH= is required but was not found"},
        {{"FILES=a", "SEARCHTERM=x", "ADJOININGLINES=two"}, "Invalid whole number <\"/ADJOININGLINES=two\">"},
    };
    for (const auto &c : cases)
        expectRaises<InvalidParameterException>([&] { readOptions(c.arguments); }, QString::fromUtf8(c.message),
                                                c.arguments.join(QLatin1Char(' ')).toStdString());
}

TEST_F(SearchModuleTest, ValidateCollectsEveryProblemInOrder)
{
    // Problems come in a fixed order: files before search text, and search text before replace
    // text or password. The property mode asks for a condition instead of a text.
    const struct
    {
        QString files;
        TPowerSearchMode mode;
        QString text;
        QString replace;
        // An empty connection is accepted; "scott@db" is refused for its lack of a password, while
        // "scott/tiger@db" passes.
        QString db;
        QStringList problems;
    } cases[] = {
        {"a.fmb", psSimpleSearch, "x", "", "", {}},
        {"", psSimpleSearch, "", "", "", {"Select some files to search", "Enter a search text"}},
        {"a.fmb", psMultiSearch, "", "", "scott@db", {"Enter a search text", "No database password specified!"}},
        {"a.fmb", psAdvancedSearch, "", "", "scott/tiger@db", {"Enter a search text"}},
        {"a.fmb", psSearchReplace, "x", "", "", {"Enter a replace text"}},
        {"a.fmb", psSearchReplace, "", "", "", {"Enter a search text", "Enter a replace text"}},
        {"a.fmb", psPropertySearch, "", "", "", {"Enter at least 1 search condition"}},
    };
    for (const auto &c : cases) {
        // All five values are set for every row, since the module is shared and would otherwise
        // keep those of the row before.
        module->SetFiles(c.files);
        module->SetSearchMode(c.mode);
        module->SetSearchText(c.text);
        module->SetReplaceWith(c.replace);
        module->SetDBConnection(c.db);
        const std::string trace = c.problems.join(QLatin1Char('|')).toStdString();
        if (c.problems.isEmpty()) {
            EXPECT_TRUE(module->Validate(nullptr)) << trace;
            continue;
        }
        // One exception carries all the problems of a row. The expected message is built by the
        // same fromProblems(), so the test fixes the problems and their order, not how they are
        // joined.
        expectRaises<InvalidParameterException>([&] { module->Validate(nullptr); },
                                                InvalidParameterException::fromProblems(c.problems).message(), trace);
    }
    module->SetFiles(QStringLiteral("a.fmb"));
    // 9 is outside the handled modes and raises a different exception type from the one used for
    // wrong input.
    module->SetSearchMode(TPowerSearchMode(9));
    expectRaises<PowerSearchException>([&] { module->Validate(nullptr); }, QStringLiteral("unknown searchmode"));
}

TEST_F(SearchModuleTest, PropertyConditionsMixOnlyWithTheirOwnProductOrBoth)
{
    // Replaces the whole set on each call. Only the name is set, which is enough for Validate() to
    // accept a condition here; the module's list takes over ownership.
    const auto criteria = [&](const QStringList &names) {
        module->SearchProperties()->Clear();
        for (const QString &name : names) {
            auto criterion = std::make_unique<TOraclePowerSearchProperty>();
            criterion->SetPropertyName(name);
            module->SearchProperties()->Add(std::move(criterion));
        }
    };
    treetest::loadMetadata11g();
    module->SetFiles(QStringLiteral("a.fmb"));
    module->SetSearchMode(psPropertySearch);
    criteria({QStringLiteral("Where Clause"), QStringLiteral("*ObjectName")});
    EXPECT_TRUE(module->Validate(nullptr));
    // The first name is Forms only and the third Reports only, so the set is refused as a whole,
    // although the first one passed above beside "*ObjectName".
    criteria({QStringLiteral("Where Clause"), QStringLiteral("Name"), QStringLiteral("After Report Trigger")});
    EXPECT_TRUE(module->SearchProperties()->SearchProperty(0)->IsFormsProperty());
    EXPECT_FALSE(module->SearchProperties()->SearchProperty(0)->IsReportsProperty());
    EXPECT_TRUE(module->SearchProperties()->SearchProperty(2)->IsReportsProperty());
    EXPECT_FALSE(module->SearchProperties()->SearchProperty(2)->IsFormsProperty());
    expectRaises<InvalidParameterException>(
        [&] { module->Validate(nullptr); },
        InvalidParameterException::fromProblems({"Search condition contains Forms only and Reports only properties"})
            .message());
}

TEST_F(SearchModuleTest, TheFilterPassesFilesByHitsAndStateAndHitsOnlyUnderAllAndFound)
{
    // Five names give five files in this order: a succeeds with one hit, b succeeds without, c has
    // a warning, d an error, and e keeps its initial state.
    module->Search()->SetFilesToProcess(QStringLiteral("a\nb\nc\nd\ne"));
    const auto &items = module->Search()->Modules();
    items[0]->SetItemState(pisSuccess);
    items[0]->IncFindHit();
    items[1]->SetItemState(pisSuccess);
    items[2]->SetItemState(pisWarning);
    items[3]->SetItemState(pisError);
    // items[4] is still waiting.
    const TOracleModuleFile resultItem(QStringLiteral("a"));
    // FilterModule() judges the file itself when its second argument is null, and a result item
    // inside that file otherwise.
    const TOracleModuleBase *anyItem = &resultItem;
    const struct
    {
        TPowerSearchFilterMode mode;
        // Letter n stands for items[n]. "NNYNY" under psfWarning passes c and also e: a waiting
        // file shows under warnings and errors alike. psfNotFound goes by hits alone and so passes
        // c, d and e as well as b.
        const char *files; // one letter per file: passes or not
        bool itemOfFirst;
    } cases[] = {
        {psfAll, "YYYYY", true},
        {psfFound, "YNNNN", true},
        {psfNotFound, "NYYYY", false},
        {psfWarning, "NNYNY", false},
        {psfError, "NNNYY", false},
    };
    for (const auto &c : cases) {
        module->SetFilterMode(c.mode);
        QString passes;
        for (const TOraclePowerSearchModule *file : items)
            passes += module->FilterModule(file, nullptr) ? QLatin1Char('Y') : QLatin1Char('N');
        EXPECT_EQ(passes, QLatin1String(c.files)) << int(c.mode);
        EXPECT_EQ(module->FilterModule(items[0], anyItem), c.itemOfFirst) << int(c.mode);
    }
    module->SetFilterMode(TPowerSearchFilterMode(7));
    expectRaises<PowerSearchException>([&] { module->FilterModule(items[0], nullptr); },
                                       QStringLiteral("unknown filtermode"));
}

TEST_F(SearchModuleTest, TitleSideBarAndStartPage)
{
    EXPECT_EQ(module->Title(), QStringLiteral("Search"));
    QStringList captions;
    // Joins caption and image index, so one comparison covers both and the order of the entries.
    // The doubled ampersand is Qt's way to show a single one in a caption.
    for (const auto &item : module->SidebarMenuItems())
        captions << item->Caption + QLatin1Char('/') + QString::number(item->ImageIndex);
    EXPECT_EQ(captions, (QStringList{"Simple Search/1", "Multi Search/2", "Search && Replace/3",
                                     "Regular Expression Search/4", "Property Search/5"}));
    EXPECT_EQ(module->FilterMode(), psfAll);
    EXPECT_TRUE(module->ShowHierarchical());
    EXPECT_EQ(module->GetTemplateType(), ttSearch);
    const int saved = QvarSettings().PowerSearchLastSearchMode();
    // Start() works from the stored mode and must raise on 7, which is no known mode. The earlier
    // value is put back afterwards.
    QvarSettings().setPowerSearchLastSearchMode(7);
    expectRaises<PowerSearchException>([&] { module->Start(); }, QStringLiteral("last search mode unknown"));
    QvarSettings().setPowerSearchLastSearchMode(saved);
}

} // namespace searchmoduletest
