// The script module: run-log lines, compile messages, script files, saved
// parameters, listeners and the search for includes and units.
#include "runtime_test_support.h"

#include "core/cli/cliparser.h"
#include "core/system/regularfile.h"
#include "core/system/registry.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "shell/recentfiles/rcufilelist.h"
#include "shell/startup/exitcode.h"

#include <QDir>
#include <QFile>
#include <QTime>

#include <sys/stat.h>

using runtimetest::EventJournal;
using runtimetest::Blanks19;
using runtimetest::ScriptModuleTest;

TEST(RunLogLine, NormalisesBreaksTabsAndIndentsFurtherLines)
{
    // A fixed time keeps the expected texts exact. The time takes 8 columns and the kind, padded
    // to one width, takes 11; further lines are therefore indented by 19 blanks and line up with
    // the first line's text.
    const QTime time(12, 34, 56);
    // Tab stops lie two columns apart, counted from the start of the text and not of the log line:
    // a tab in column 1 becomes two blanks, one in column 2 a single blank. CR, LF, CR LF, LF CR
    // and U+2028 each make one break, so the last row gives four lines and not five. Blanks at the
    // end of the text are dropped.
    const struct
    {
        QString text;
        TLogType kind;
        QString expected;
    } cases[] = {
        {QStringLiteral("a\r\nb"), LogInfo, QStringLiteral("12:34:56 [Info]    a\r\n") + Blanks19 + QStringLiteral("b\r\n")},
        {QStringLiteral("plain"), LogNone, QStringLiteral("12:34:56") + QString(11, QLatin1Char(' ')) + QStringLiteral("plain\r\n")},
        {QStringLiteral("bad"), LogError, QStringLiteral("12:34:56 [Error]   bad\r\n")},
        {QStringLiteral("careful"), LogWarning, QStringLiteral("12:34:56 [Warning] careful\r\n")},
        // a line break at the end gives a last line of 19 blanks
        {QStringLiteral("x\n"), LogInfo, QStringLiteral("12:34:56 [Info]    x\r\n") + Blanks19 + QStringLiteral("\r\n")},
        // the tab in the second column reaches the stop at column 3
        {QStringLiteral("a\tb"), LogInfo, QStringLiteral("12:34:56 [Info]    a b\r\n")},
        {QStringLiteral("\tb"), LogInfo, QStringLiteral("12:34:56 [Info]      b\r\n")},
        {QStringLiteral("trailing   "), LogInfo, QStringLiteral("12:34:56 [Info]    trailing\r\n")},
        {QStringLiteral("a\rb\n\rc") + QChar(0x2028) + QStringLiteral("d"), LogInfo,
         QStringLiteral("12:34:56 [Info]    a\r\n") + Blanks19 + QStringLiteral("b\r\n") + Blanks19 + QStringLiteral("c\r\n")
             + Blanks19 + QStringLiteral("d\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FormatRunLogLine(time, c.text, c.kind).toStdString(), c.expected.toStdString());
    }
}

TEST_F(ScriptModuleTest, ANewModuleHasItsTitleSideBarTemplateAndDefaults)
{
    EXPECT_EQ(m_module->Title().toStdString(), "Script");
    QStringList captions;
    QList<int> images;
    // Captions and image indexes are gathered in the same pass, so both lists below also fix the
    // order of the items.
    for (const auto &item : m_module->SidebarMenuItems()) {
        captions.append(item->Caption);
        images.append(item->ImageIndex);
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Recent Scripts"), QStringLiteral("New Script Wizard"),
                                     QStringLiteral("Tutorial Scripts"), QStringLiteral("Getting Started ...")}));
    EXPECT_EQ(images, (QList<int>{10, 11, 12, 13}));
    EXPECT_TRUE(m_module->Script().contains(QStringLiteral("{*Main Program Block*}"))) << m_module->Script().toStdString();
    EXPECT_TRUE(m_module->ShowParameterScreens());
    EXPECT_TRUE(m_module->ShowScriptLog());
    EXPECT_FALSE(m_module->IsCommandLine());
    EXPECT_FALSE(m_module->IsExecuting());
    // The shipped template compiles.
    EXPECT_TRUE(m_module->Compile());
}

TEST_F(ScriptModuleTest, GetLogUpdateHandsOutEachPartOnce)
{
    // The position is the reader's own bookmark: GetLogUpdate returns the text from there to the
    // end and moves the bookmark to the end. After the first entry it stands at 24, which is 8 for
    // the time, 11 for the kind, 3 for "one" and 2 for CR LF.
    int position = 0;
    EXPECT_EQ(m_module->GetLogUpdate(position), QString());
    m_module->LogAdd(QStringLiteral("one"), LogInfo);
    const QString first = m_module->GetLogUpdate(position);
    EXPECT_TRUE(first.endsWith(QStringLiteral(" [Info]    one\r\n"))) << first.toStdString();
    EXPECT_EQ(position, first.size());
    EXPECT_EQ(m_module->GetLogUpdate(position), QString());
    EXPECT_EQ(position, first.size());
    m_module->LogAdd(QStringLiteral("two"), LogNone);
    EXPECT_TRUE(m_module->GetLogUpdate(position).endsWith(QStringLiteral("two\r\n")));
    // After a run cleared the log, an old position beyond its end gives nothing.
    ASSERT_TRUE(run(QStringLiteral("begin end;")));
    int beyond = int(m_module->LogText().size()) + 100;
    // A position beyond the end is left as it is and not pulled back to the end, so a reader that
    // keeps its old position after the log was cleared has to set it back itself.
    EXPECT_EQ(m_module->GetLogUpdate(beyond), QString());
    EXPECT_EQ(beyond, int(m_module->LogText().size()) + 100);
}

TEST_F(ScriptModuleTest, CompileMessagesCarryPositionSourceAndWordLength)
{
    m_module->SetScript(QStringLiteral("begin\r\n  counter := 1;\r\nend;"));
    EXPECT_FALSE(m_module->Compile());
    ASSERT_EQ(m_module->CompileErrors().size(), 1);
    const TCompileErrorEntry &entry = m_module->CompileErrors().first();
    EXPECT_EQ(entry.Line(), 2);
    EXPECT_EQ(entry.Column(), 3);
    EXPECT_EQ(entry.Module().toStdString(), "*MainModule*");
    EXPECT_EQ(entry.MessageType(), smError);
    EXPECT_EQ(entry.Length(), 7);
    EXPECT_TRUE(entry.Error().contains(QStringLiteral("counter"))) << entry.Error().toStdString();
}

TEST_F(ScriptModuleTest, AFailedCompileKeepsThePreviousRunsLog)
{
    ASSERT_TRUE(run(QStringLiteral("LogAdd('from the run');")));
    const QString log = m_module->LogText();
    // Execute compiles before it touches the log. With a script that does not compile it returns
    // false and starts no run; comparing the whole log text also shows that no start line was
    // added and nothing was cleared.
    m_module->SetScript(QStringLiteral("begin nonsense end;"));
    EXPECT_FALSE(m_module->Execute());
    EXPECT_EQ(m_module->LogText(), log);
    EXPECT_FALSE(m_module->CompileErrors().isEmpty());
}

TEST_F(ScriptModuleTest, IncludesAndUnitsAreFoundAndReportedWhenMissing)
{
    // No search folder is set in this test. The include and the unit lie beside main.p2s, so they
    // can be found only through the folder of the loaded script. The uses clause names the unit
    // without its extension, while the include directive gives the full file name.
    m_files.write(QStringLiteral("scripts/helper.inc"), "procedure Helper; begin LogAdd('helped'); end;");
    m_files.write(QStringLiteral("scripts/Tools.p2s"),
                  "unit Tools; interface procedure Tool; implementation procedure Tool; begin LogAdd('tooled'); end; end.");
    const QString main = m_files.write(QStringLiteral("scripts/main.p2s"),
                                       "uses Tools;\r\n{$I 'helper.inc'}\r\nHelper;\r\nTool;\r\n");
    m_module->Load(main);
    ASSERT_TRUE(m_module->Execute());
    m_module->WaitForRunEnd();
    // The order follows the calls in main.p2s, first Helper and then Tool, not the order in which
    // the unit and the include are named.
    EXPECT_EQ(scriptLines(), (QStringList{runtimetest::noneLine(QStringLiteral("helped")),
                                          runtimetest::noneLine(QStringLiteral("tooled"))}));

    // Missing files are compile errors, so Compile returns false instead of raising, and the
    // message quotes the name as the script wrote it.
    m_module->SetScript(QStringLiteral("{$I 'absent.inc'}\r\nbegin end;"));
    EXPECT_FALSE(m_module->Compile());
    ASSERT_FALSE(m_module->CompileErrors().isEmpty());
    EXPECT_TRUE(m_module->CompileErrors().first().Error().contains(QStringLiteral("Include file not found \"absent.inc\"")))
        << m_module->CompileErrors().first().Error().toStdString();
    m_module->SetScript(QStringLiteral("uses Missing;\r\nbegin end;"));
    EXPECT_FALSE(m_module->Compile());
    ASSERT_FALSE(m_module->CompileErrors().isEmpty());
    EXPECT_TRUE(m_module->CompileErrors().first().Error().contains(QStringLiteral("Unit file name not found \"Missing\"")))
        << m_module->CompileErrors().first().Error().toStdString();
}

TEST_F(ScriptModuleTest, LoadAndSaveFireTheirEventsOnceAndKeepTheRecentLists)
{
    // The journal is linked before the load so that it sees both events. The script's change is
    // announced before the file name's.
    EventJournal journal(m_module);
    const QString file = m_files.write(QStringLiteral("a/job.p2s"), "begin end;");
    m_module->LoadAndAddRecent(file);
    EXPECT_EQ(journal.events(), (QList<TScriptEvent>{sceScriptChanged, sceFilenameChanged}));
    journal.clear();
    // Setting the text and the file name to the values they already have must stay silent,
    // otherwise listeners would react to changes that did not happen.
    m_module->SetScript(m_module->Script());
    m_module->SetFilename(file);
    EXPECT_TRUE(journal.events().isEmpty());

    const QString copy = m_files.file(QStringLiteral("b/copy.p2s"));
    QDir().mkpath(m_files.file(QStringLiteral("b")));
    // Saving under a new name changes only the file name, so no script event is expected. The
    // target folder was made just before.
    m_module->SaveAs(copy);
    EXPECT_EQ(StringCollection->LoadStr(copy), QStringLiteral("begin end;"));
    EXPECT_EQ(journal.events(), (QList<TScriptEvent>{sceFilenameChanged}));

    // A new settings object reads back what the module has stored, which shows that the lists were
    // saved and not just held by the module.
    TQvarSettings stored;
    EXPECT_EQ(stored.Script_LastFilename(), copy);
    TRCUFileList files;
    files.SetText(stored.ScriptRCUFiles());
    // Loading and saving each add an entry, with the latest first: copy.p2s was saved after
    // job.p2s was loaded. The folder list follows the same order, so folder b stands before folder
    // a.
    ASSERT_EQ(files.FileCount(), 2);
    EXPECT_EQ(files.Files(0).FileName, copy);
    EXPECT_EQ(files.Files(1).FileName, file);
    TRCUFileList folders;
    folders.SetText(stored.ScriptRCUDirs());
    ASSERT_EQ(folders.FileCount(), 2);
    EXPECT_EQ(folders.Files(0).FileName, m_files.file(QStringLiteral("b")));
    EXPECT_EQ(folders.Files(0).FileType, ftDirectory);
}

TEST_F(ScriptModuleTest, SavedParametersLiveUnderTheScriptsFileName)
{
    QString value;
    // The last argument asks for the value to be stored as well. Without a file name there is no
    // place to store it, so the value reaches Parameters() but TryGetParameter, which reads the
    // stored values, finds nothing.
    m_module->SetParameter(QStringLiteral("Target"), QStringLiteral("x"), true);
    // Parameters() keeps its names in upper case, whatever case SetParameter was given, so a
    // lookup in the map itself has to use "TARGET".
    EXPECT_EQ(m_module->Parameters().value(QStringLiteral("TARGET")), QStringLiteral("x"));
    EXPECT_FALSE(m_module->TryGetParameter(QStringLiteral("Target"), value)) << "an unsaved script stores nothing";

    // From here on the script has a file name, and stored values go under a key made of that name
    // without its folder.
    m_module->SetFilename(m_files.file(QStringLiteral("job.p2s")));
    m_module->SetParameter(QStringLiteral("Target"), QStringLiteral("prod"), true);
    // With false as the last argument the value is not stored, so TryGetParameter must not find it
    // below.
    m_module->SetParameter(QStringLiteral("Hidden"), QStringLiteral("only here"), false);
    EXPECT_EQ(RegReadString(QStringLiteral("\\\\HKEY_CURRENT_USER\\Software\\Karvel\\Quelvar\\Scripts\\job.p2s\\Target"),
                            QString()),
              QStringLiteral("prod"));
    ASSERT_TRUE(m_module->TryGetParameter(QStringLiteral("Target"), value));
    EXPECT_EQ(value, QStringLiteral("prod"));
    EXPECT_FALSE(m_module->TryGetParameter(QStringLiteral("Hidden"), value));

    // Clearing removes the stored values along with those in memory; otherwise TryGetParameter
    // would bring "Target" back.
    m_module->ClearParameters();
    EXPECT_TRUE(m_module->Parameters().isEmpty());
    EXPECT_FALSE(m_module->TryGetParameter(QStringLiteral("Target"), value));
    EXPECT_FALSE(RegKeyExists(QStringLiteral("\\\\HKEY_CURRENT_USER\\Software\\Karvel\\Quelvar\\Scripts\\job.p2s\\Target")));
}

TEST_F(ScriptModuleTest, FreeingAListenerOrTheModuleUnlinksThem)
{
    auto journal = std::make_unique<EventJournal>(m_module);
    EventJournal stays(m_module);
    // The first journal is destroyed while still linked. Its listener has to unlink itself,
    // because the next event would otherwise call into a freed object; the second journal shows
    // that the other listeners still get the event.
    journal.reset();
    m_module->SetScript(QStringLiteral("changed"));
    EXPECT_EQ(stays.events(), (QList<TScriptEvent>{sceScriptChanged}));
    // Now the module goes first, and a listener that outlives it must end up with a null module
    // and not a dangling pointer. The fixture holds the module in a QPointer, so TearDown does not
    // dispose of it a second time.
    m_module->dispose();
    EXPECT_EQ(stays.listener().ScriptModule(), nullptr);
}

// The fixture's manager has no GUI frontend, so a request to show a page must raise a clear error
// and not go on without one.
TEST_F(ScriptModuleTest, ShowingTheScriptPageFailsWithoutTheWorkbench)
{
    runtimetest::expectRaises<SystemException>([&] { m_module->ShowScript(nullptr); },
                              QStringLiteral("Application manager has no GUI frontend for replacing frames"));
}

class FindScriptFileTest : public ::testing::Test
{
protected:
    // Google Test builds a new fixture object for each test, so each one searches a folder tree of
    // its own.
    testsupport::TempDir m_dir;
};

TEST_F(FindScriptFileTest, TheNameFirstThenTheListInOrderAndStarEntriesDepthFirst)
{
    // The tree under "deep" tells two search orders apart: y.inc lies two levels down in a/b and
    // one level down in c. Depth first finds a/b/y.inc, while a search level by level would find
    // c/y.inc.
    const QString root = m_dir.path();
    m_dir.write(QStringLiteral("plain/x.inc"), "plain");
    m_dir.write(QStringLiteral("tree/x.inc"), "tree top");
    m_dir.write(QStringLiteral("deep/a/b/y.inc"), "a/b");
    m_dir.write(QStringLiteral("deep/c/y.inc"), "c");
    // The list is split at semicolons. Blanks around an entry are ignored and empty entries
    // skipped, so " ; " adds nothing. A star at the end, with or without a slash before it,
    // includes the subfolders; without it only the folder itself is searched, which is why "/deep"
    // does not find y.inc. An empty result means that nothing was found.
    const struct
    {
        QString name;
        QString list;
        QString expected;
    } cases[] = {
        {QStringLiteral("x.inc"), root + QStringLiteral("/plain;") + root + QStringLiteral("/tree*"), root + QStringLiteral("/plain/x.inc")},
        {QStringLiteral("x.inc"), QStringLiteral(" ; ") + root + QStringLiteral("/tree/* ;") + root + QStringLiteral("/plain"),
         root + QStringLiteral("/tree/x.inc")},
        // the first subfolder's own subfolders come before the second subfolder
        {QStringLiteral("y.inc"), root + QStringLiteral("/deep*"), root + QStringLiteral("/deep/a/b/y.inc")},
        {QStringLiteral("y.inc"), root + QStringLiteral("/deep"), QString()},
        {QStringLiteral("z.inc"), root + QStringLiteral("/plain;;") + root + QStringLiteral("/deep*"), QString()},
        // a name that itself names a file wins over the list
        {root + QStringLiteral("/deep/c/y.inc"), root + QStringLiteral("/deep*"), root + QStringLiteral("/deep/c/y.inc")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.name + QStringLiteral(" in ") + c.list).toStdString());
        EXPECT_EQ(FindScriptFile(c.name, c.list).toStdString(), c.expected.toStdString());
    }
}

TEST_F(FindScriptFileTest, APipeOfTheNameIsNotARegularFile)
{
    // an include or unit that names a pipe is refused as such, not reported missing
    QDir().mkpath(m_dir.file(QStringLiteral("units")));
    const QString pipe = m_dir.file(QStringLiteral("units/Pipe.p2s"));
    // Opening a pipe for reading can block until something opens it for writing, so a search that
    // took it for a script file could hang the compile. The checks below mean nothing unless the
    // pipe exists, hence the ASSERT.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString list = m_dir.file(QStringLiteral("units"));
    EXPECT_THROW(FindScriptFile(QStringLiteral("Pipe.p2s"), list), NotRegularFileException);
    // The same refusal is expected when the name itself is the path of the pipe and there is no
    // list to search.
    EXPECT_THROW(FindScriptFile(pipe, QString()), NotRegularFileException);
    // EXPECT_THROW does not hand over the exception, so the call is made once more to read its
    // message.
    try {
        FindScriptFile(QStringLiteral("Pipe.p2s"), list);
    } catch (const NotRegularFileException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("not a regular file"))) << e.message().toStdString();
    }
    // a regular file of the name later in the list is found
    m_dir.write(QStringLiteral("more/Pipe.p2s"), "unit Pipe;");
    // The pipe in the first folder does not end the search. The exception is raised only when no
    // later entry holds a regular file of that name.
    EXPECT_EQ(FindScriptFile(QStringLiteral("Pipe.p2s"), list + QLatin1Char(';') + m_dir.file(QStringLiteral("more"))),
              m_dir.file(QStringLiteral("more/Pipe.p2s")));
}

TEST_F(FindScriptFileTest, AFolderCycleIsSearchedOnce)
{
    QDir().mkpath(m_dir.file(QStringLiteral("loop/inner")));
    // The link leads from loop/inner/back to loop itself. A search that followed it without noting
    // the folders already visited would go round through inner and back again and again.
    ASSERT_TRUE(QFile::link(m_dir.file(QStringLiteral("loop")), m_dir.file(QStringLiteral("loop/inner/back"))));
    // A name that does not exist forces the search through the whole tree, so this call shows that
    // the search ends.
    EXPECT_EQ(FindFileRecursive(QStringLiteral("none.inc"), m_dir.file(QStringLiteral("loop"))), QString());
    m_dir.write(QStringLiteral("loop/inner/found.inc"), "x");
    // The expected path is the direct one, not a longer one through the link.
    EXPECT_EQ(FindFileRecursive(QStringLiteral("found.inc"), m_dir.file(QStringLiteral("loop"))),
              m_dir.file(QStringLiteral("loop/inner/found.inc")));
}

TEST_F(ScriptModuleTest, ACommandLineRunCopiesEveryParameterAndWritesTheLog)
{
    const QString job = m_files.write(QStringLiteral("job.p2s"), "LogAdd('ran');");
    {
        // The command line object lives only in this block, around RunFromCLI. The checks after
        // the block read what the module has taken over from it.
        const shelltest::CommandLine commandLine({QStringLiteral("SCRIPT"), QStringLiteral("/RUN=") + job,
                                                  QStringLiteral("Target=prod"), QStringLiteral("QUIET")});
        bool exitAfter = true;
        m_module->RunFromCLI(CLIParser(), exitAfter);
        EXPECT_TRUE(exitAfter);
    }
    EXPECT_TRUE(m_module->IsCommandLine());
    EXPECT_TRUE(m_module->RunningFromCLI());
    // A run from the command line has nobody to answer, so parameter screens are off and the run
    // counts as unattended.
    EXPECT_FALSE(m_module->ShowParameterScreens());
    EXPECT_TRUE(m_module->Unattended());
    // Every argument becomes a parameter, even the command word itself. Names lose a leading slash
    // and go to upper case, and the value is what follows the equals sign: "/RUN=" with the path
    // gives RUN and the path, "Target=prod" gives TARGET and prod, and "QUIET" gives an empty
    // value.
    const QMap<QString, QString> expected{{QStringLiteral("SCRIPT"), QString()},
                                          {QStringLiteral("RUN"), job},
                                          {QStringLiteral("TARGET"), QStringLiteral("prod")},
                                          {QStringLiteral("QUIET"), QString()}};
    EXPECT_EQ(m_module->ScriptParameters(), expected);
    // The log is written beside the script under the same name with the extension .log. RunFromCLI
    // returns after the run, so the file can be read at once.
    const QString log = StringCollection->LoadStr(m_files.file(QStringLiteral("job.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("ran\r\n"))) << log.toStdString();
    EXPECT_FALSE(RunFailed());
}

TEST_F(ScriptModuleTest, ACommandLineLogGivesWarningsAndTheFileOfAnError)
{
    // a deprecated routine's warning opens the log of a run that goes ahead
    const QString job = m_files.write(QStringLiteral("old.p2s"), "var s := 'p(1)';\r\nLogAdd(PLSQL_Replace(s, 'p', 'q'));");
    {
        const shelltest::CommandLine commandLine({QStringLiteral("SCRIPT"), QStringLiteral("/RUN=") + job});
        bool exitAfter = true;
        m_module->RunFromCLI(CLIParser(), exitAfter);
    }
    const QString log = StringCollection->LoadStr(m_files.file(QStringLiteral("old.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("[Warning] ***SCRIPT COMPILE WARNING: old.p2s [L:2] \"PLSQL_Replace\" is deprecated: use Replace_PLSQL_Word()"))) << log.toStdString();
    // an error in an include names the include
    m_files.write(QStringLiteral("broken.inc"), "LogAdd(1);\r\nLogAdd(Missing);");
    const QString failing = m_files.write(QStringLiteral("failing.p2s"), "{$I 'broken.inc'}\r\nLogAdd('x');");
    {
        const shelltest::CommandLine commandLine({QStringLiteral("SCRIPT"), QStringLiteral("/RUN=") + failing});
        bool exitAfter = true;
        m_module->RunFromCLI(CLIParser(), exitAfter);
    }
    EXPECT_TRUE(RunFailed());
    // The failure state is global and the fixture does not reset it. Left set, it would break any
    // later test in the same process that expects RunFailed() to be false.
    ResetExitCodes();
    const QString failed = StringCollection->LoadStr(m_files.file(QStringLiteral("failing.log")));
    EXPECT_TRUE(failed.contains(QStringLiteral("***SCRIPT COMPILE ERROR: broken.inc [L:2] Unknown name \"Missing\""))) << failed.toStdString();
}

TEST_F(ScriptModuleTest, ACommandLineRunRefusesOtherCommands)
{
    // The module accepts only its own command word and must raise for another one, so that a
    // wrongly routed command does not pass without notice.
    const shelltest::CommandLine commandLine({QStringLiteral("SEARCH")});
    bool exitAfter = true;
    runtimetest::expectRaises<SystemException>([&] { m_module->RunFromCLI(CLIParser(), exitAfter); },
                              QStringLiteral("Called the ScriptApplicationModule with an unhandled command line command."));
}
