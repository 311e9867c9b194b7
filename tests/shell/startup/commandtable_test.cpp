// What the command table says of the option names of a command line, and the one
// line a run tells a person.
#include "shell/startup/commandtable.h"
#include "shell/startup/consoleoutput.h"

#include "core/cli/cliparser.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

TEST(CommandTable, UnknownOptionsAreThoseNeitherTheCommandNorEveryCommandTakes)
{
    TCommandTable table = TCommandTable::standard();
    table.addOptions(cmdPowerSearch, {{QStringLiteral("SEARCHTERM=text"), QString()},
                                      {QStringLiteral("FILEMASK=*.fmb;*.pll"), QString()},
                                      {QStringLiteral("INCSUBDIR"), QString()}});
    table.addOptions(cmdScriptRun, {{QStringLiteral("RUN=file"), QString()}});
    table.find(cmdScriptRun)->anyOptionName = true;
    const struct
    {
        QStringList args;
        QStringList unknown;
    } cases[] = {
        {{"SEARCH", "searchterm=x", "/FileMask=*.fmb", "incsubdir", "API=12c", "DEBUGLOG=d.log"}, {}},
        {{"SEARCH", "SEARCHTERM=x", "FILEMAKS=*.fmb", "filtr=x", "FILEMAKS=*.pll"}, {"FILEMAKS", "filtr"}},
        // Another command's option is unknown here.
        {{"EXPLORE", "SEARCHTERM=x", "HOMES=/h"}, {"SEARCHTERM"}},
        // A start without a command and a file take the options of every command only.
        {{"FOO=1", "APILOCATION=/h"}, {"FOO"}},
        // Any name is a field of a script.
        {{"SCRIPT", "RUN=a.p2s", "OUTDIR=out", "FOO=1"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(table.unknownOptions(TCLIParser(c.args)), c.unknown);
    }
}

TEST(ConsoleOutput, AUserErrorIsOneLineAfterTheProgramsName)
{
    const struct
    {
        const char *message;
        const char *line;
    } cases[] = {
        {"File not found", "quelvar: File not found\n"},
        {"Invalid parameter: \n\u25B8 Select some files\n\u25B8 Enter a search text",
         "quelvar: Invalid parameter: Select some files; Enter a search text\n"},
        {"Invalid parameter: \u25B8 Old file name is required\r\n\u25B8 New file name is required",
         "quelvar: Invalid parameter: Old file name is required; New file name is required\n"},
        {"failed to load\r\n  API-0018 :  File cannot be read  \n\n", "quelvar: failed to load; API-0018 : File cannot be read\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UserErrorLine(QString::fromUtf8(c.message)).toStdString(), c.line);
}
