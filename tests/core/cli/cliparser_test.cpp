/*
 * Checks how a list of command-line words becomes a command plus a dictionary of options with
 * upper-cased keys. Apart from one test, each builds a TCLIParser straight from a QStringList and
 * queries it; the exception goes through the process-wide parser, which CreateCLIParser replaces
 * and DestroyCLIParser resets. Parsing happens in the constructor, so bad input raises there and
 * not at a later lookup. Tests that need an existing file make it in a temporary folder, because a
 * word that names a file on disk selects cmdFile.
 */
#include "core/cli/cliparser.h"
#include "test_support.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

TEST(CLIParser, CommandWordsAndOptions)
{
    // The quotes and the blanks just inside them are cut from the value, while the blank in the
    // middle of the path stays.
    const TCLIParser p({"/compare", "MODULE1=\" c:\\a b\\x.fmb \"", "module2=y.fmb"});
    EXPECT_EQ(p.Command(), cmdDevCompare);
    EXPECT_EQ(p.Parameters().value("MODULE1"), "c:\\a b\\x.fmb");
    EXPECT_EQ(p.Parameters().value("MODULE2"), "y.fmb");
    // The command word is itself stored as a key with an empty value, so the lookup gives "" and
    // not the fallback.
    EXPECT_EQ(p.Parameters().value("COMPARE", "absent"), "");
    // -1 means that no API option was given; 0 could not say so, because it is the code of "50".
    EXPECT_EQ(p.APIVersion(), -1);
}

TEST(CLIParser, FirstBareWordDecidesTheCommand)
{
    struct Case
    {
        QStringList args;
        TCLICommand command;
    };
    // Words with "=" are passed over in the search for the command, so "OUT=r.htm" does not hide
    // "SEARCH". The first bare word then settles it, even an unknown one: "nonsense", "compare"
    // gives cmdUnknown. A "--type=" option with a value, or "--renderer", selects cmdChromium if
    // no command word stands before it; "batch" ahead of it wins.
    const Case cases[] = {
        {{}, cmdNone},
        {{"OUT=r.htm", "SEARCH"}, cmdPowerSearch},
        {{"explore"}, cmdModExplorer},
        {{"Report"}, cmdAnalyzer},
        {{"script"}, cmdScriptRun},
        {{"/batch"}, cmdBatch},
        {{"help"}, cmdHelp},
        {{"/h"}, cmdHelp},
        {{"?"}, cmdHelp},
        {{"1", "2"}, cmdUnknown}, // the console program's own two arguments
        {{"nonsense", "compare"}, cmdUnknown},
        {{"compare", "search"}, cmdDevCompare},
        {{"--type=renderer", "compare"}, cmdChromium},
        {{" --RENDERER = x"}, cmdChromium},
        {{"--type="}, cmdUnknown},
        {{"other=value", "--type=gpu"}, cmdChromium},
        {{"batch", "--type=renderer"}, cmdBatch},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(TCLIParser(c.args).Command(), c.command);
    }
}

TEST(CLIParser, AnExistingFileIsTheFileCommand)
{
    testsupport::TempDir dir;
    const QString first = dir.write("Order.fmb", "x");
    const QString second = dir.write("second.fmb", "x");
    // The blanks around the first path must be trimmed before the file is looked up, or the word
    // would not name an existing file.
    const TCLIParser p({"  " + first + " ", second, "/x=1"});
    EXPECT_EQ(p.Command(), cmdFile);
    // The path comes back with its own upper and lower case, which matters where file names are
    // case-sensitive.
    EXPECT_EQ(p.GetAndRemoveParameter("file", ""), first);
    // A later file is only stored, under its upper-cased name without the leading "/".
    EXPECT_TRUE(p.GetAndRemoveSwitchParameter(second.mid(1).toUpper()));
    // The three entries are FILE, the second path and X.
    EXPECT_EQ(p.Parameters().size(), 3);

    // A folder is no file.
    EXPECT_EQ(TCLIParser({dir.path()}).Command(), cmdUnknown);
}

TEST(CLIParser, GlobalOptionsAndApiVersions)
{
    // Keys come in mixed case, with and without the leading "/", and one value is quoted, so each
    // accessor below also depends on the normalising of its key.
    const TCLIParser p({"HOMES=/opt/a;/opt/b", "apilocation=/opt/a", "/DebugLog=\"/tmp/q.log\"",
                        "BASEDIR=img", "forms_path=/f", "/API=10gr2"});
    EXPECT_EQ(p.OracleHomes(), "/opt/a;/opt/b");
    EXPECT_EQ(p.APILocation(), "/opt/a");
    EXPECT_EQ(p.ConsoleFile(), "/tmp/q.log");
    EXPECT_EQ(p.BaseDir(), "img");
    EXPECT_EQ(p.FormsPath(), "/f");
    EXPECT_EQ(p.APIVersion(), 6);
    EXPECT_EQ(p.Parameters().value("DEBUGLOG"), "/tmp/q.log"); // options stay in the dictionary

    // Upper and lower case are equal here: "6i" and "9I" both match. An empty value counts as no
    // version and gives -1 instead of raising.
    const std::pair<const char *, int> versions[] = {{"50", 0}, {"60", 2}, {"6i", 3}, {"9I", 4}, {"10g", 5},
                                                     {"10GR2", 6}, {"11g", 7}, {"12c", 8}, {"", -1}};
    for (const auto &[value, code] : versions)
        EXPECT_EQ(TCLIParser({QStringLiteral("API=") + value}).APIVersion(), code) << value;
}

TEST(CLIParser, UnknownApiVersionRaisesWithTheExactText)
{
    // The message shows the option in its normalised form, not as typed: "api=11gr2" is reported
    // as "/API=11GR2".
    const std::pair<const char *, const char *> cases[] = {
        {"/API=13", "Invalid/Unknown Forms API version specified in <\"/API=13\">!"},
        {"api=11gr2", "Invalid/Unknown Forms API version specified in <\"/API=11GR2\">!"},
    };
    for (const auto &[arg, message] : cases) {
        // The text of the exception is compared, which EXPECT_THROW alone cannot do. ADD_FAILURE
        // catches the case where the constructor returns normally.
        try {
            TCLIParser p({QString::fromLatin1(arg)});
            ADD_FAILURE() << "no error for " << arg;
        } catch (const InvalidCLIException &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(message));
        }
    }
}

TEST(CLIParser, ParameterLookups)
{
    const TCLIParser p({"search", "NAME", "name=x", "Flag", "Empty="});
    EXPECT_EQ(p.GetAndRemoveParameter("Name", "d"), "x"); // the later value wins
    EXPECT_EQ(p.GetAndRemoveParameter("missing", "d"), "d");
    // A bare word is present with an empty value, so the default "d" applies to absent names and
    // not to this one.
    EXPECT_EQ(p.GetAndRemoveParameter("flag", "d"), "");
    EXPECT_TRUE(p.GetAndRemoveSwitchParameter("FLAG"));
    EXPECT_TRUE(p.GetAndRemoveSwitchParameter("empty"));
    EXPECT_FALSE(p.GetAndRemoveSwitchParameter("missing"));
    EXPECT_EQ(p.GetAndRemoveRequiredParameter("name"), "x");
    EXPECT_TRUE(p.GetAndRemoveSwitchParameter("name")); // nothing is removed
    // Being present is what counts, not having a value: "files" is absent, "Empty" is present, so
    // its "" is returned and "name" is not reached.
    EXPECT_EQ(p.GetAndRemoveRequiredParameter(QStringList{"files", "Empty", "name"}), ""); // the first given
    EXPECT_EQ(p.GetAndRemoveRequiredParameter(QStringList{"files", "NAME"}), "x");
}

// A missing required option is named as it is typed: upper-cased, with "=", no
// leading "/" and no quotes; alternatives are each named.
TEST(CLIParser, MissingRequiredOptionsAreNamedAsTyped)
{
    const TCLIParser p({"search", "name=x"});
    const struct
    {
        QStringList names;
        const char *message;
    } cases[] = {
        {{"Out"}, "Command line parameter OUT= is required but was not found"},
        {{"/module"}, "Command line parameter MODULE= is required but was not found"},
        {{"FILES", "DIRECTORY"}, "Command line parameter FILES= or DIRECTORY= is required but was not found"},
        {{"FILES", "DIRECTORY", "FILELIST"},
         "Command line parameter FILES=, DIRECTORY= or FILELIST= is required but was not found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            // A single name goes through the overload for one QString, several names through the
            // one for a list, so both ways of building the message are covered.
            if (c.names.size() == 1)
                p.GetAndRemoveRequiredParameter(c.names.first());
            else
                p.GetAndRemoveRequiredParameter(c.names);
            ADD_FAILURE() << "no error";
        } catch (const InvalidParameterException &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
}

TEST(CLIParser, ProcessWideParser)
{
    CreateCLIParser({"compare", "DEBUGLOG=x.log"});
    EXPECT_EQ(CLIParser().Command(), cmdDevCompare);
    // A replacement that raises leaves the earlier parser in place, as the next line shows by
    // still finding x.log.
    EXPECT_THROW(CreateCLIParser({"API=13"}), InvalidCLIException);
    EXPECT_EQ(CLIParser().ConsoleFile(), "x.log");
    // The first element is the program's own name and is skipped, which leaves two entries: SEARCH
    // and OUT.
    const char *const argv[] = {"quelvar", "search", "OUT=r.htm"};
    CreateCLIParser(3, argv);
    EXPECT_EQ(CLIParser().Command(), cmdPowerSearch);
    EXPECT_EQ(CLIParser().Parameters().size(), 2);
    // CLIParser() can still be called after this and answers like a parser that was given no
    // arguments.
    DestroyCLIParser();
    EXPECT_EQ(CLIParser().Command(), cmdNone);
}

TEST(CLIParser, TheGivenNamesAreKeptAsTyped)
{
    testsupport::TempDir dir;
    const QString form = dir.write("Order.fmb", "x");
    struct Case
    {
        QStringList args;
        const char *commandWord;
        QStringList optionNames;
    };
    // Names are trimmed but keep their case, so " /filtr = x" is listed as "filtr". An option
    // loses its "/", the command word keeps it: "/explore". A bare word after the command, such as
    // INCSUBDIR, counts as an option name, while a path that selects cmdFile does not.
    const Case cases[] = {
        {{"Search", "FileMaks=*.fmb", " /filtr = x", "Out=r.htm"}, "Search", {"FileMaks", "filtr", "Out"}},
        {{"foo=1", "/explore", "INCSUBDIR"}, "/explore", {"foo", "INCSUBDIR"}},
        {{" Nonexist.p2s ", "x=1"}, "Nonexist.p2s", {"x"}},
        {{form, "/y=2"}, "", {"y"}},
        {{}, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TCLIParser p(c.args);
        // For an existing file the command word is left unchecked; the empty string in that row is
        // only a filler.
        if (p.Command() != cmdFile) {
            EXPECT_EQ(p.GivenCommandWord(), QString::fromUtf8(c.commandWord));
        }
        EXPECT_EQ(p.GivenOptionNames(), c.optionNames);
    }
}
