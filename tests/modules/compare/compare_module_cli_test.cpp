/*
 * Runs the compare module from its options to its report: it checks the defaults, the choice of
 * mode, the validation of names, the engine built for each mode and the outcome of whole
 * command-line runs. The fixture supplies the module, a temporary folder and runFromCLI, which
 * passes arguments to the module and returns the lines of its debug log. Names and options are
 * stored in the module first, validation looks at them next, and the Init calls copy them into a
 * comparer. Failed items are kept in state outside the fixture, so the test that uses it resets it
 * before and after.
 */
#include "compare_module_test_support.h"

#include "core/system/systemexception.h"
#include "model/compare/comparehandler.h"
#include "shell/startup/exitcode.h"

#include <QDir>
#include <QFile>

namespace comparemoduletest {
namespace {

using testsupport::expectRaises;

// Fixes the state of a module nobody has configured yet; the command-line tests further down show
// which of these values a run changes.
TEST_F(CompareModuleTest, InitialValuesTitleAndSidebar)
{
    EXPECT_EQ(module->Title(), QStringLiteral("Compare"));
    EXPECT_EQ(module->AdjoiningLines(), 0);
    EXPECT_EQ(module->CompareMode(), mcmFiles2Way);
    EXPECT_EQ(module->FilterMode(), efmAll);
    EXPECT_TRUE(module->ShowHierarchical());
    // Three options share one check, so a failure here means that at least one of them is on.
    EXPECT_FALSE(module->CaseInsensitive() || module->IgnoreWhitespace() || module->ShowUnchangedObjAndProps());
    EXPECT_EQ(module->GetTemplateType(), ttCompare);
    QStringList items;
    // Caption and image number are joined into one text per item, so a single list comparison
    // covers both and their order.
    for (const auto &item : module->SidebarMenuItems())
        items << QStringLiteral("%1:%2").arg(item->Caption).arg(item->ImageIndex);
    EXPECT_EQ(items, (QStringList{QStringLiteral("File Compare:6"), QStringLiteral("3 Way File Compare:7"),
                                  QStringLiteral("Directory Compare:8")}));
}

TEST_F(CompareModuleTest, StartPageNeedsAKnownLastCompareMode)
{
    // The value 7 is no known mode. Start reads the stored mode, so it has to be set before the
    // call.
    QvarSettings().setDevCompareLastCompareMode(7);
    expectRaises<SystemException>([&] { module->Start(); }, QStringLiteral("last compare mode unknown"));
}

TEST_F(CompareModuleTest, EngineOfEachModeCarriesTheNamesAndOptions)
{
    // Names for files and for folders are set together, bases included, so each Init call below
    // has to pick those that belong to its mode.
    module->setFilenameOld(QStringLiteral("o.fmb"));
    module->setFilenameNew(QStringLiteral("n.fmb"));
    module->setFilenameBase(QStringLiteral("b.fmb"));
    module->setDirectoryOld(QStringLiteral("/o"));
    module->setDirectoryNew(QStringLiteral("/n"));
    module->setDirectoryBase(QStringLiteral("/b"));
    module->setDBConnection(QStringLiteral("scott/tiger@db"));
    module->setCaseInsensitive(true);
    module->setIgnoreComments(true);
    module->setAdjoiningLines(3);

    module->Init2WayCompare();
    // The cast tells which kind of comparer was built. ASSERT ends the test on a null pointer,
    // because the next lines use it.
    auto *files = dynamic_cast<TOracleModuleComparerFiles *>(module->ModuleComparer());
    ASSERT_NE(files, nullptr);
    // The base is empty although b.fmb was set above: a 2-way compare leaves the stored base out,
    // so that the engine does not take it for a 3-way one.
    EXPECT_EQ(files->FilenameBase(), QString());
    EXPECT_FALSE(files->Is3WayCompare());
    EXPECT_EQ(files->ConnectionString(), QStringLiteral("scott/tiger@db"));
    // IgnoreWhitespace was not set, so it must stay off; this shows that the options do not get
    // mixed up on their way into the engine.
    EXPECT_TRUE(files->CaseInsensitive() && files->IgnoreComments() && !files->IgnoreWhitespace());
    EXPECT_EQ(files->AdjoiningLines(), 3);

    module->Init3WayCompare();
    // The comparer is asked for again after each Init call, since a pointer from before the call
    // need not belong to the current engine.
    files = dynamic_cast<TOracleModuleComparerFiles *>(module->ModuleComparer());
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->FilenameBase(), QStringLiteral("b.fmb"));
    EXPECT_TRUE(files->Is3WayCompare());

    module->InitDirectory2WayCompare();
    auto *dirs = dynamic_cast<TOracleModuleComparerDirectories *>(module->ModuleComparer());
    ASSERT_NE(dirs, nullptr);
    // Joining the three names checks them in one go: "/o" and "/n" followed by an empty base give
    // "/o/n". A base passed on by mistake would make it "/o/n/b".
    EXPECT_EQ(dirs->DirectoryOld() + dirs->DirectoryNew() + dirs->DirectoryBase(), QStringLiteral("/o/n"));

    module->InitDirectory3WayCompare();
    dirs = dynamic_cast<TOracleModuleComparerDirectories *>(module->ModuleComparer());
    ASSERT_NE(dirs, nullptr);
    EXPECT_EQ(dirs->DirectoryBase(), QStringLiteral("/b"));
    EXPECT_TRUE(dirs->Is3WayCompare());
}

// One row of the validation table. The mode decides whether the three names are set as files or as
// folders.
struct ValidateCase
{
    // Printed when the row fails, as the loop runs through many rows.
    const char *name;
    TOracleModuleComparerMode mode;
    // Must hold three entries, because the loop reads the indexes 0 to 2 without looking at the
    // size.
    QStringList names; // old, new, base: "" missing, "=x" the name x as given
    QString db;
    // Compared as a whole list, so number and order count; an empty list means that the input is
    // accepted.
    QStringList problems;
};

TEST_F(CompareModuleTest, ValidateReportsEveryProblemInOrder)
{
    // a.fmb and A.fmb are two files; "sub/../a.fmb" and a link to a.fmb are a.fmb.
    const QString a = write(QStringLiteral("a.fmb"), QStringLiteral("form A\n"));
    // Needs a file system that tells upper and lower case apart, otherwise this would write a.fmb
    // again.
    const QString upperA = write(QStringLiteral("A.fmb"), QStringLiteral("form A\n"));
    const QString b = write(QStringLiteral("b.fmb"), QStringLiteral("form B\n"));
    // The folder has to exist for the path "/sub/../a.fmb" to lead anywhere.
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    // Creates d1 on the way to d1/x. The table uses d1 as a folder and also where a file is
    // expected, to show that a folder does not pass for a file.
    QDir(dir.path()).mkpath(QStringLiteral("d1/x"));
    QDir(dir.path()).mkpath(QStringLiteral("d2"));
    QDir(dir.path()).mkpath(QStringLiteral("d3"));
    QFile::link(a, dir.file(QStringLiteral("link.fmb")));
    // Builds a path without creating anything, so it serves for absent names such as "none.fmb"
    // too.
    const auto f = [&](const char *name) { return dir.file(QLatin1String(name)); };
    const QString dotted = dir.path() + QStringLiteral("/sub/../a.fmb");
    // Problems add up and do not stop at the first: a 3-way compare of a.fmb with itself gives
    // three lines, one per pair, with the two base pairs first. An absent name gives "is required"
    // or "does not exist" but no line about being the same.
    const ValidateCase cases[] = {
        {"2-way both missing", mcmFiles2Way, {QString(), QString(), QString()}, QString(),
         {QStringLiteral("Old file name is required"), QStringLiteral("New file name is required")}},
        {"2-way absent", mcmFiles2Way, {f("none.fmb"), f("d1"), QString()}, QString(),
         {QStringLiteral("Old file does not exist"), QStringLiteral("New file does not exist")}},
        {"2-way same through a link and a dotted path", mcmFiles2Way, {f("link.fmb"), dotted, QString()}, QString(),
         {QStringLiteral("Old and new file name is the same, can't compare to itself")}},
        {"2-way names differing in case are two files", mcmFiles2Way, {a, upperA, QString()}, QString(), {}},
        {"2-way password missing", mcmFiles2Way, {a, b, QString()}, QStringLiteral("scott@db"),
         {QStringLiteral("No database password specified!")}},
        {"3-way file #1 is the base", mcmFiles3Way, {a, b, a}, QString(),
         {QStringLiteral("File #1 and base file name is the same, can't compare to itself")}},
        {"3-way all the same", mcmFiles3Way, {a, a, a}, QString(),
         {QStringLiteral("File #1 and base file name is the same, can't compare to itself"),
          QStringLiteral("File #2 and base file name is the same, can't compare to itself"),
          QStringLiteral("File #1 and #2 is the same, can't compare to itself")}},
        {"3-way missing", mcmFiles3Way, {QString(), f("none"), QString()}, QString(),
         {QStringLiteral("file #1 name is required"), QStringLiteral("Base file name is required"),
          QStringLiteral("file #2 does not exist")}},
        {"folders missing, a file is no folder", mcmDirectory2Way, {QString(), a, QString()}, QString(),
         {QStringLiteral("Old directory name is required"), QStringLiteral("New directory does not exist")}},
        {"folders the same with a trailing slash", mcmDirectory2Way, {f("d1"), f("d1") + QLatin1Char('/'), QString()},
         QString(), {QStringLiteral("Old and new directory is the same, can't compare to itself")}},
        {"three folders, base missing", mcmDirectory3Way, {f("d1"), f("d2"), QString()}, QString(),
         {QStringLiteral("Base directory name is required")}},
        {"three folders, base absent", mcmDirectory3Way, {f("d1"), f("d2"), f("gone")}, QString(),
         {QStringLiteral("Base directory does not exist")}},
        {"three folders, all the same", mcmDirectory3Way, {f("d1"), f("d1"), f("d1")}, QString(),
         {QStringLiteral("Old and base directory is the same, can't compare to itself"),
          QStringLiteral("New and base directory is the same, can't compare to itself"),
          QStringLiteral("Old and new directory is the same, can't compare to itself")}},
        {"three folders fine", mcmDirectory3Way, {f("d1"), f("d2"), f("d3")}, QStringLiteral("scott/tiger@db"), {}},
    };
    for (const ValidateCase &c : cases) {
        const bool files = c.mode == mcmFiles2Way || c.mode == mcmFiles3Way;
        module->setCompareMode(c.mode);
        // The names of the other kind are cleared on each round, because one module serves the
        // whole table and would otherwise keep names from the row before.
        module->setFilenameOld(files ? c.names[0] : QString());
        module->setFilenameNew(files ? c.names[1] : QString());
        module->setFilenameBase(files ? c.names[2] : QString());
        module->setDirectoryOld(files ? QString() : c.names[0]);
        module->setDirectoryNew(files ? QString() : c.names[1]);
        module->setDirectoryBase(files ? QString() : c.names[2]);
        // An empty connect string is accepted and so is "scott/tiger@db"; "scott@db" names a user
        // without a password and is a problem.
        module->setDBConnection(c.db);
        EXPECT_EQ(module->ValidationProblems(), c.problems) << c.name;
    }
}

TEST_F(CompareModuleTest, ValidateWithoutPageRaisesTheProblemLines)
{
    // Without a page to show the problems on, Validate raises them in one exception, a marked line
    // for each, joined by a carriage return and line feed. The module has no names yet and starts
    // in 2-way file mode, hence these two.
    expectRaises<InvalidParameterException>(
        [&] { module->Validate(nullptr); },
        QStringLiteral("Invalid parameter: \u25B8 Old file name is required\r\n\u25B8 New file name is required"));
}

TEST_F(CompareModuleTest, OptionsAreReadInOrderAndLogged)
{
    const QString a = write(QStringLiteral("a.fmb"), QStringLiteral("form A\n"));
    const QString b = write(QStringLiteral("b.fmb"), QStringLiteral("form A\n"));
    bool exitAfter = true;
    // Without "OUT" the run takes the interactive road, which has no result page yet.
    QStringList log;
    // The exception comes before the assignment, so log stays empty here and is filled from the
    // file below.
    EXPECT_THROW(log = runFromCLI({QStringLiteral("MODULE1=") + a, QStringLiteral("MODULE2=") + b,
                                   QStringLiteral("USERID=scott/tiger@db"), QStringLiteral("FILTER=objects"),
                                   QStringLiteral("ADJOININGLINES=5"), QStringLiteral("CASESENSITIVE")},
                                  &exitAfter),
                 SystemException);
    log = logLines(dir.file(QStringLiteral("debug.log")));
    // The log shows the values as the run uses them, not as typed: "objects" appears in upper
    // case, the password is gone from the connect string, and CASESENSITIVE turns CaseInsensitive
    // to N. IgnoreWhitespace is Y although no argument here mentions it.
    EXPECT_EQ(log, (QStringList{
                       QStringLiteral("  => Template="),
                       QStringLiteral("  => AdjoiningLines=5"),
                       QStringLiteral("  => FilenameOld=") + a,
                       QStringLiteral("  => DirectoryOld="),
                       QStringLiteral("  => FilenameNew=") + b,
                       QStringLiteral("  => FilenameBase="),
                       QStringLiteral("  => ShowUnchangedObjAndProps=N"),
                       QStringLiteral("  => IgnoreWhitespace=Y"),
                       QStringLiteral("  => IgnorePropertyInheritance=N"),
                       QStringLiteral("  => IgnoreComments=N"),
                       QStringLiteral("  => CaseInsensitive=N"),
                       QStringLiteral("  => DBConnection=scott@db"),
                       QStringLiteral("  => FILTER=OBJECTS"),
                       QStringLiteral("  => OUT="),
                   }));
    // The options were stored before the run failed, so the module still holds them: 5 lines, the
    // objects filter, and the 2-way mode that follows from two files without a base.
    EXPECT_EQ(module->AdjoiningLines(), 5);
    EXPECT_EQ(module->FilterMode(), efmObjectsOnly);
    EXPECT_EQ(module->CompareMode(), mcmFiles2Way);
    EXPECT_TRUE(module->RunningFromCLI());
}

TEST_F(CompareModuleTest, DebugLogNeverShowsThePassword)
{
    const QString a = write(QStringLiteral("a.fmb"), QStringLiteral("form A\n"));
    const QString b = write(QStringLiteral("b.fmb"), QStringLiteral("form A\n"));
    // With a report file the run needs no result page, so it reaches its end and runFromCLI can
    // return the log.
    const QString out = QStringLiteral("OUT=") + dir.file(QStringLiteral("r.json"));
    // The password ends at the "@" in the first form and at the end of the text in the second. The
    // log must show "scott@db" and "scott".
    for (const char *userid : {"scott/tiger@db", "scott/tiger"}) {
        const QStringList log = runFromCLI({QStringLiteral("MODULE1=") + a, QStringLiteral("MODULE2=") + b,
                                            QStringLiteral("USERID=") + QLatin1String(userid), out});
        // Searches every logged line, so the password may not turn up under another option either.
        EXPECT_TRUE(log.filter(QStringLiteral("tiger")).isEmpty()) << userid;
        EXPECT_TRUE(log.contains(QStringLiteral("  => DBConnection=") + QString::fromLatin1(userid).remove(QStringLiteral("/tiger"))))
            << log.join(QLatin1Char('\n')).toStdString();
        // The engine still connects with the whole connect string.
        EXPECT_EQ(module->ModuleComparer()->ConnectionString(), QLatin1String(userid));
    }
}

// Arguments of a run and the mode they must lead to; no argument states the mode itself.
struct ModeCase
{
    QStringList arguments;
    TOracleModuleComparerMode mode;
};

TEST_F(CompareModuleTest, ModeFollowsTheGivenNames)
{
    const QString a = write(QStringLiteral("a.fmb"), QStringLiteral("form A\n"));
    const QString b = write(QStringLiteral("b.fmb"), QStringLiteral("form A\n"));
    const QString c = write(QStringLiteral("c.fmb"), QStringLiteral("form A\n"));
    // The folders stay empty. A compare of empty folders still writes its report, which the loop
    // checks.
    for (const char *folder : {"d1", "d2", "d3"})
        QDir(dir.path()).mkpath(QLatin1String(folder));
    const QString out = QStringLiteral("OUT=") + dir.file(QStringLiteral("r.json"));
    // Makes an argument such as DIRECTORY1= followed by the full path of a folder in the temporary
    // folder.
    const auto d = [&](const char *key, const char *folder) {
        return QLatin1String(key) + QLatin1Char('=') + dir.file(QLatin1String(folder));
    };
    // Two files or two folders give a 2-way mode, and a base of the same kind turns it into the
    // 3-way one.
    const ModeCase cases[] = {
        {{QStringLiteral("MODULE1=") + a, QStringLiteral("MODULE2=") + b, out}, mcmFiles2Way},
        {{QStringLiteral("MODULE1=") + a, QStringLiteral("MODULE2=") + b, QStringLiteral("MODULEBASE=") + c, out},
         mcmFiles3Way},
        {{d("DIRECTORY1", "d1"), d("DIRECTORY2", "d2"), out}, mcmDirectory2Way},
        {{d("DIRECTORY1", "d1"), d("DIRECTORY2", "d2"), d("DIRECTORYBASE", "d3"), out}, mcmDirectory3Way},
    };
    for (const ModeCase &c : cases) {
        runFromCLI(c.arguments);
        EXPECT_EQ(module->CompareMode(), c.mode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("r.json"))));
        // All cases write to the same report name, so a file left here would let the next case
        // pass without writing one.
        QFile::remove(dir.file(QStringLiteral("r.json")));
    }
}

// A command line that must be refused, with the full message expected for it.
struct RefusedCase
{
    const char *name;
    QStringList arguments;
    QString message;
};

TEST_F(CompareModuleTest, BadInputIsRefusedBeforeAnythingLoads)
{
    const QString a = write(QStringLiteral("a.fmb"), QStringLiteral("form A\n"));
    const QString b = write(QStringLiteral("b.fmb"), QStringLiteral("form A\n"));
    // The template can be read but has no CONTENTROW part, which is what the message reports.
    const QString noParts = write(QStringLiteral("t.htm"), QStringLiteral("===#HEADER#===\nx\n===#HEADER#===\n"));
    // A .txt name is valid for a report, so using this file as input and as OUT is refused for
    // being a compared file and not for its extension.
    const QString text = write(QStringLiteral("b.txt"), QStringLiteral("form A\n"));
    const QString m1 = QStringLiteral("MODULE1=") + a;
    const QString m2 = QStringLiteral("MODULE2=") + b;
    // The rows run from missing parameters through bad values to the report checks. Each row
    // breaks one rule, so its message shows which check spoke.
    const RefusedCase cases[] = {
        {"neither file nor folder", {}, QStringLiteral("Command line parameter MODULE1= or DIRECTORY1= is required but was not found")},
        {"no second file", {m1}, QStringLiteral("Command line parameter MODULE2= is required but was not found")},
        {"no second folder", {QStringLiteral("DIRECTORY1=") + dir.path()},
         QStringLiteral("Command line parameter DIRECTORY2= is required but was not found")},
        {"filter", {m1, m2, QStringLiteral("FILTER=none")}, QStringLiteral("Compare invalid parameter value <\"/FILTER=NONE\">")},
        {"same file", {m1, QStringLiteral("MODULE2=") + a},
         QStringLiteral("Invalid parameter: \u25B8 Old and new file name is the same, can't compare to itself")},
        {"extension", {m1, m2, QStringLiteral("OUT=") + dir.file(QStringLiteral("r.csv"))},
         QStringLiteral("Export failed, unhandled file extension <\".CSV\">")},
        {"template without rows", {m1, m2, QStringLiteral("TEMPLATE=") + noParts, QStringLiteral("OUT=") + dir.file(QStringLiteral("r.htm"))},
         QStringLiteral("The template \"%1\" has no part \"CONTENTROW\"").arg(noParts)},
        {"report over a compared file", {m1, QStringLiteral("MODULE2=") + text, QStringLiteral("OUT=") + text},
         QStringLiteral("The report file \"%1\" is one of the files to process").arg(text)},
    };
    for (const RefusedCase &c : cases) {
        expectRaises<InvalidParameterException>([&] { runFromCLI(c.arguments); }, c.message, c.name);
        // The services keep a list of the files loaded through them. An empty list shows that the
        // refusal came before a module was opened.
        EXPECT_TRUE(services->loadedFiles().isEmpty()) << c.name;
    }
    // The refused runs must not leave a report behind, not even an empty one.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("r.csv"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("r.htm"))));
}

TEST_F(CompareModuleTest, DamagedFileFailsAFileCompareAndIsAnErrorRowOfAFolderCompare)
{
    // Both files have the same name in different folders, so the folder compare further down pairs
    // them.
    const QString good = write(QStringLiteral("d1/a.fmb"), QStringLiteral("form A\nblock B\n"));
    const QString damaged = write(QStringLiteral("d2/a.fmb"), QStringLiteral("DAMAGED\n"));
    // Clears what earlier tests in the same process may have left, since ItemsFailed is checked
    // below.
    ResetExitCodes();
    // The kind of exception is left open here; what counts is that the run fails and writes no
    // report.
    EXPECT_ANY_THROW(runFromCLI({QStringLiteral("MODULE1=") + good, QStringLiteral("MODULE2=") + damaged,
                                 QStringLiteral("OUT=") + dir.file(QStringLiteral("f.txt"))}));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("f.txt"))));
    // A file compare reports its failure through the exception alone and does not mark items as
    // failed.
    EXPECT_FALSE(ItemsFailed());

    // The same pair compared through its folders does not raise. The damaged file becomes a row of
    // the report, and the failure is told by ItemsFailed instead.
    runFromCLI({QStringLiteral("DIRECTORY1=") + dir.file(QStringLiteral("d1")),
                QStringLiteral("DIRECTORY2=") + dir.file(QStringLiteral("d2")),
                QStringLiteral("OUT=") + dir.file(QStringLiteral("d.txt"))});
    EXPECT_TRUE(ItemsFailed());
    const QString report = QString::fromUtf8(testsupport::readAll(dir.file(QStringLiteral("d.txt"))));
    EXPECT_TRUE(report.contains(QStringLiteral("a.fmb"))) << report.toStdString();
    // Takes the failure mark back, so that later tests in this process do not start with it.
    ResetExitCodes();
}

} // namespace
} // namespace comparemoduletest
