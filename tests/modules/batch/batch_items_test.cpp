// The item kinds on the simulated 12c installation: compiles through the
// library, the Forms compiler and the Reports converter, conversions,
// attached-library operations, and the rules that keep the user's files:
// old outputs survive a failure, read-only files stay, two items never
// write one file.

#include "batch_test_support.h"

#include "core/tasks/tasklist.h"
#include "model/tree/propertytypes.h"
#include "modules/batch/batchadminitems.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/formsconstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace batchtest {
namespace {

// Adds the two runs that most tests here need. Both write into the engine's parameters with
// insert, so keys set by a test, such as SOURCEDIR or COMPILEALL, survive the call and also carry
// over to the next run in the same test.
class BatchItems : public BatchTest
{
protected:
    void compile(const QStringList &files, const QString &targetDir)
    {
        engine->setDBConnection(QStringLiteral("scott/tiger@orcl"));
        // The key is set even when the folder is empty: an empty value means beside the source,
        // while a missing key is an error of its own.
        engine->Parameters().insert(QStringLiteral("TARGETDIR"), targetDir);
        runBatch(baCompile, files);
    }
    void convert(int mode, const QStringList &files, const QString &targetDir = QString())
    {
        // The mode travels as text, like every batch parameter, so a test can also pass a number
        // that is no conversion mode.
        engine->Parameters().insert(QStringLiteral("CONVERTMODE"), QString::number(mode));
        engine->Parameters().insert(QStringLiteral("TARGETDIR"), targetDir);
        runBatch(baConvert, files);
    }
};

TEST_F(BatchItems, CompileEveryKindIntoTheTargetFolder)
{
    const QStringList files{copySample(QStringLiteral("orders.fmb")), copySample(QStringLiteral("orders_menu.mmb")),
                            copySample(QStringLiteral("orders_lib.pll")), copySample(QStringLiteral("emp_report.rdf")),
                            copySample(QStringLiteral("standard.olb")), work.write(QStringLiteral("notes.txt"), "x")};
    // The folder is only named here and not created; the compile has to make it.
    const QString target = work.file(QStringLiteral("bin"));
    compile(files, target);
    // Libraries first, then the rest ignoring case.
    QStringList outcomes;
    // outcomeOf joins the state, the text and the grey text, which leaves a blank at the end when
    // the grey text is empty. Trimming keeps the expected list readable.
    for (const TOracleBatchAdminItemBase *itm : engine->BatchItems())
        outcomes << QFileInfo(itm->Filename()).fileName() + QStringLiteral(" ") + outcomeOf(itm).trimmed();
    EXPECT_EQ(outcomes, (QStringList{
                            "orders_lib.pll success: Success",
                            "emp_report.rdf success: Success",
                            "notes.txt error: Error (Batch compile only works for Oracle Forms and Reports modules)",
                            "orders.fmb success: Success",
                            "orders_menu.mmb success: Success",
                            "standard.olb error: Error (Object Libraries can not be compiled!)",
                        }));
    for (const char *name : {"orders_lib.plx", "emp_report.rep", "orders.fmx", "orders_menu.mmx"}) {
        EXPECT_TRUE(QFileInfo(target + QLatin1Char('/') + QLatin1String(name)).isFile()) << name;
        // The output must not appear beside the source, not even in addition to the one in the
        // target folder.
        EXPECT_FALSE(QFileInfo::exists(work.file(QLatin1String(name)))) << name;
    }
    // Error files and the Reports log are working files of the tools and have to be gone after the
    // run.
    EXPECT_TRUE(QDir(work.path()).entryList({QStringLiteral("*.err"), QStringLiteral("reports.log")}).isEmpty());
}

TEST_F(BatchItems, CompileWithoutTargetFolderKeyIsRefusedForEveryCompiledItem)
{
    const QString form = copySample(QStringLiteral("orders.fmb"));
    engine->setDBConnection(QStringLiteral("scott/tiger@orcl"));
    // Calls runBatch directly because compile() would put the TARGETDIR key in.
    runBatch(baCompile, {form});
    EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("error: Error (TARGETDIR parameter is missing!)"));
    EXPECT_FALSE(QFileInfo::exists(work.file(QStringLiteral("orders.fmx"))));
}

TEST_F(BatchItems, AFailedCompileKeepsTheLastGoodExecutable)
{
    const QString form = copySample(QStringLiteral("orders.fmb"));
    const QString library = copySample(QStringLiteral("orders_lib.pll"));
    // Old executables with recognisable text are laid beside the modules, so that both a deletion
    // and an overwrite would show up in the comparison at the end.
    const QString fmx = work.write(QStringLiteral("orders.fmx"), "last good form");
    const QString plx = work.write(QStringLiteral("orders_lib.plx"), "last good library");
    // Two separate faults are switched on, one for the library call and one for the compiler
    // program, so that the form and the library both fail. Both variables are restored when the
    // test ends.
    const testsupport::ScopedEnvironmentVariable failGenerate("STANDIN_FAIL", QStringLiteral("d2ffmdcf_CompileFile"));
    const testsupport::ScopedEnvironmentVariable noOutput("STANDIN_NO_OUTPUT", QStringLiteral("frmcmp"));
    compile({form, library}, QString());
    // Item 0 is the library although the form was passed first, because a compile moves libraries
    // to the front.
    EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("error: Error "));
    EXPECT_EQ(outcomeOf(item(1)), QStringLiteral("error: Error "));
    EXPECT_EQ(linesOf(item(1)), QStringList{"-1 Compilation failed, executable has not been generated!"});
    EXPECT_EQ(linesOf(item(0)).size(), 1);
    EXPECT_EQ(contentOf(fmx), QByteArray("last good form"));
    EXPECT_EQ(contentOf(plx), QByteArray("last good library"));
    // Nothing of the run stays beside the modules.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_F(BatchItems, TheCompilersErrorFileBecomesALineAndGoes)
{
    // A library whose unit does not compile, made from its plain text form.
    const QString text = work.write(QStringLiteral("broken.pld"), R"(DEFINE  F50MODULE
   FORMAT_REVISION = 1
   SAVED_BY = 122010400
END

DEFINE  D2FFO_LIBRARY_MODULE
   LEVEL = 0
   D2FP_NAME = <<"BROKEN">>
END

DEFINE  D2FFO_LIB_PROG_UNIT
   LEVEL = 1
   CHAIN = D2FP_LIB_PROG_UNIT
   D2FP_NAME = <<"BROKEN">>
   D2FP_PGU_TYP = <<"D2FC_PGTY_PROCEDURE">>
   D2FP_PGU_TXT = <<"PROCEDURE broken IS
BEGIN
  IF x THEN
    NULL;
END broken;">>
END
)");
    // The unit's IF has no END IF. The conversion stores the text without compiling it and
    // therefore succeeds; the mistake comes to light only in the compile that follows.
    convert(bacTextToBinary, {text});
    ASSERT_EQ(item(0)->ItemState(), bisSuccess) << outcomeOf(item(0)).toStdString();
    compile({work.file(QStringLiteral("broken.pll"))}, QString());
    EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("error: Error "));
    const QStringList lines = linesOf(item(0));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("-1 "))) << lines.front().toStdString();
    // The general message is for a compile that gives no reason. Here the error file had one, and
    // that text must take its place.
    EXPECT_NE(lines.front(), QStringLiteral("-1 Compilation failed, executable has not been generated!"));
    // The error file is removed once its text has become the item's line, and a failed compile
    // leaves no executable.
    EXPECT_FALSE(QFileInfo::exists(work.file(QStringLiteral("broken.err"))));
    EXPECT_FALSE(QFileInfo::exists(work.file(QStringLiteral("broken.plx"))));
}

// A module open elsewhere in the process (another page) is read by the
// library through a copy; its compile still writes under the module's own
// name, reports the compiler's reason, and leaves no copy beside the source.
TEST_F(BatchItems, CompileOfAModuleThatIsOpenElsewhere)
{
    // Each case has its own file name, so the result of the good module cannot be mistaken for one
    // of the broken module.
    struct Case
    {
        const char *name;
        bool broken;
    };
    for (const Case &c : {Case{"good", false}, Case{"broken", true}}) {
        SCOPED_TRACE(c.name);
        const QString form = copySample(QStringLiteral("orders.fmb"), QStringLiteral("12c"),
                                        QLatin1String(c.name) + QStringLiteral(".fmb"));
        // This session keeps the module loaded during the whole compile below, which is the
        // situation under test.
        TFormsAPI open;
        const d2fob module = open.API_LoadModule(form, false, true);
        if (c.broken) {
            // Fetches the first program unit of the form; 0 means that there is none, and the text
            // could then not be set.
            const d2fob unit = open.Generic_GetObjProp(module, D2FP_PROG_UNIT);
            ASSERT_NE(unit, 0u);
            open.Generic_SetTextProp(unit, D2FP_PGU_TXT,
                                     QStringLiteral("PROCEDURE broken IS\nBEGIN\n  IF x THEN\n    NULL;\nEND broken;"));
            // The broken text must be in the file, since the compile works from what is on disk
            // and not from this session's memory. The module stays loaded after saving.
            open.API_SaveModule(module, form, false);
        }
        compile({form}, QString());
        if (c.broken) {
            EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("error: Error "));
            // The compiler's reason is the last line.
            const QStringList lines = linesOf(item(0));
            // back() on an empty list is undefined, so the test has to stop here when no line was
            // written.
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_TRUE(lines.back().startsWith(QStringLiteral("-1 "))) << lines.back().toStdString();
            EXPECT_FALSE(lines.contains(QStringLiteral("-1 Compilation failed, executable has not been generated!")));
            // The executable is looked for under the module's own name, which would also reveal
            // one made from the temporary copy and renamed.
            EXPECT_FALSE(QFileInfo::exists(work.file(QLatin1String(c.name) + QStringLiteral(".fmx"))));
        } else {
            EXPECT_EQ(outcomeOf(item(0)).trimmed(), QStringLiteral("success: Success"));
            EXPECT_TRUE(QFileInfo(work.file(QLatin1String(c.name) + QStringLiteral(".fmx"))).isFile());
        }
        // Looks for the temporary copies by their name prefix and for the compiler's error file;
        // neither may remain after a good or a failed compile.
        EXPECT_EQ(QDir(work.path()).entryList({QStringLiteral("QVRtmp*"), QStringLiteral("*.err")}, QDir::Files),
                  QStringList());
        // The module is released only now, after the compile and its checks, and before the
        // session object of this round ends.
        open.API_DestroyModule(module);
    }
}

// A program unit that does not compile is told once, by the compiler's own
// message, whether every object is compiled first or not.
TEST_F(BatchItems, ACompileErrorIsShownOnce)
{
    for (const char *compileAll : {"Y", "N"}) {
        SCOPED_TRACE(compileAll);
        // Each round starts from a fresh sample, as the round before left the broken unit in the
        // file.
        const QString form = copySample(QStringLiteral("orders.fmb"));
        {
            // The inner block ends the session before the compile, and the module is destroyed in
            // it. Otherwise this would become the case of a module that is open elsewhere.
            TFormsAPI api;
            const d2fob module = api.API_LoadModule(form, false, true);
            const d2fob unit = api.Generic_GetObjProp(module, D2FP_PROG_UNIT);
            ASSERT_NE(unit, 0u);
            api.Generic_SetTextProp(unit, D2FP_PGU_TXT,
                                    QStringLiteral("PROCEDURE check_order IS\nBEGIN\n  IF x THEN\n    NULL;\nEND;"));
            api.API_SaveModule(module, form, false);
            api.API_DestroyModule(module);
        }
        // compile() does not touch this key, so the value set here is the one the run sees.
        engine->Parameters().insert(QStringLiteral("COMPILEALL"), QLatin1String(compileAll));
        compile({form}, QString());
        EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("error: Error "));
        const QStringList lines = linesOf(item(0));
        // One line exactly: a message from compiling all objects and another from the compiler
        // itself would make two.
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        // The line names module and unit as ORDERS.CHECK_ORDER, followed by the line number, so
        // the user can find the place.
        EXPECT_TRUE(lines.front().contains(QStringLiteral("ORDERS.CHECK_ORDER: line 2: "))) << lines.front().toStdString();
        // In the user's terms: no constant of the library names the object.
        EXPECT_FALSE(lines.front().contains(QStringLiteral("D2FFO_"))) << lines.front().toStdString();
        EXPECT_FALSE(lines.front().contains(QStringLiteral("failed to compile"))) << lines.front().toStdString();
    }
}

TEST_F(BatchItems, ReadOnlyExecutablesAreNeitherDeletedNorReplaced)
{
    const QString form = copySample(QStringLiteral("orders.fmb"));
    const QString fmx = work.write(QStringLiteral("orders.fmx"), "protected");
    // Taking away the write permission is what marks the old executable as protected; the file
    // itself stays readable for the comparison below.
    QFile::setPermissions(fmx, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    compile({form}, QString());
    // The refusal comes from the item's own check, and the old content proves that nothing was
    // removed before it.
    EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("error: Error (File is read only!)"));
    EXPECT_EQ(contentOf(fmx), QByteArray("protected"));
}

TEST_F(BatchItems, AHungCompilerIsOneItemsTimeOut)
{
    const QString library = copySample(QStringLiteral("orders_lib.pll"));
    const QString form = copySample(QStringLiteral("orders.fmb"));
    // The limit is a process-wide value. It is shortened so that the test does not wait for the
    // normal time and is restored at the end of the scope.
    const testsupport::ScopedValue<int> shortLimit(BatchToolTimeoutMs, 300);
    const testsupport::ScopedEnvironmentVariable hang("STANDIN_HANG_MS", QStringLiteral("-1:frmcmp"));
    compile({library, form}, QString());
    // The library comes first and runs into the limit, but the form after it still compiles, so a
    // tool that hangs costs its own item and not the run.
    EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("error: Error (Operation timed out)"));
    EXPECT_EQ(item(1)->ItemState(), bisSuccess) << outcomeOf(item(1)).toStdString();
}

TEST_F(BatchItems, SameNamedFilesOfTwoFoldersNeverOverwriteEachOther)
{
    const QString a = copySample(QStringLiteral("orders.fmb"), QStringLiteral("12c"), QStringLiteral("a/orders.fmb"));
    const QString b = copySample(QStringLiteral("orders.fmb"), QStringLiteral("12c"), QStringLiteral("b/orders.fmb"));
    const QString target = work.file(QStringLiteral("out"));
    // The conversion tests create the target folder themselves before the run.
    QDir().mkpath(target);
    // Without a source folder both files map to out/orders.fmt. The first item gets the name and
    // the second is refused, with a message that names both sources so the user can tell them
    // apart.
    convert(bacBinaryToText, {a, b}, target);
    EXPECT_EQ(item(0)->ItemState(), bisSuccess);
    EXPECT_EQ(item(0)->DisplayText(), target + QStringLiteral("/orders.fmt"));
    EXPECT_EQ(item(1)->ItemState(), bisError);
    EXPECT_TRUE(item(1)->DisplayGrayText().contains(a) && item(1)->DisplayGrayText().contains(b))
        << item(1)->DisplayGrayText().toStdString();

    // With the source folder the sub-folders are repeated below the target.
    engine->Parameters().insert(QStringLiteral("SOURCEDIR"), work.path());
    compile({a, b}, target);
    EXPECT_EQ(item(0)->ItemState(), bisSuccess);
    EXPECT_EQ(item(1)->ItemState(), bisSuccess);
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/a/orders.fmx")).isFile());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/b/orders.fmx")).isFile());
}

TEST_F(BatchItems, ConversionModesAndTheirRefusals)
{
    const QString form = copySample(QStringLiteral("orders.fmb"));
    const QString text = work.write(QStringLiteral("notes.txt"), "x");
    struct Case
    {
        int mode;
        QString file;
        QString outcome;
    };
    const QString refused = QStringLiteral("error: Error (Exception: invalid file extension for conversion, only %1 allowed)");
    // Each direction has its own list of extensions, and 7 is no mode at all. The two conversions
    // that succeed stand last; the text file they leave is the input of the way back further down.
    const Case cases[] = {
        {bacBinaryToText, text, refused.arg(QStringLiteral("*.fmb/mmb/olb/pll/rdf/jsp"))},
        {bacTextToBinary, form, refused.arg(QStringLiteral("*.fmt/mmt/olt/pld/rex"))},
        {bacBinaryToXML, text, refused.arg(QStringLiteral("*.fmb/mmb/olb/rdf/jsp"))},
        {bacXMLToBinary, form, refused.arg(QStringLiteral("*.xml"))},
        {7, form, QStringLiteral("error: Error (Exception: unhandled conversion mode!)")},
        {bacBinaryToText, form, QStringLiteral("success: ") + work.file(QStringLiteral("orders.fmt")) + QLatin1Char(' ')},
        {bacBinaryToXML, form, QStringLiteral("success: ") + work.file(QStringLiteral("orders.xml")) + QLatin1Char(' ')},
    };
    for (const Case &c : cases) {
        // No target folder is given, so the outputs appear beside the sources, as the expected
        // paths show.
        convert(c.mode, {c.file});
        EXPECT_EQ(outcomeOf(item(0)), c.outcome) << c.mode;
    }
    // And back from both forms.
    QFile::remove(form);
    convert(bacTextToBinary, {work.file(QStringLiteral("orders.fmt"))});
    EXPECT_EQ(item(0)->ItemState(), bisSuccess) << outcomeOf(item(0)).toStdString();
    EXPECT_TRUE(QFileInfo(form).isFile());

    // A library has no XML form: the message names the file and says so.
    const QString library = copySample(QStringLiteral("orders_lib.pll"));
    // A .pll is no form or report, but it gets a message of its own that names the file in the
    // platform's path style, instead of the general refusal by extension.
    convert(bacBinaryToXML, {library});
    EXPECT_EQ(item(0)->ItemState(), bisError);
    EXPECT_TRUE(outcomeOf(item(0)).contains(QStringLiteral("The file \"%1\" cannot be converted to XML: only forms")
                                                .arg(QDir::toNativeSeparators(library))))
        << outcomeOf(item(0)).toStdString();
    EXPECT_FALSE(outcomeOf(item(0)).contains(QStringLiteral("General failure"))) << outcomeOf(item(0)).toStdString();
}

TEST_F(BatchItems, ConversionToATargetFolderLeavesTheCounterpartBesideTheSource)
{
    const QString form = copySample(QStringLiteral("orders.fmb"));
    // The user already has a file under the name that the conversion would use beside the source.
    // Its text must survive a conversion whose output belongs elsewhere.
    const QString beside = work.write(QStringLiteral("orders.fmt"), "my own text form");
    const QString target = work.file(QStringLiteral("text"));
    QDir().mkpath(target);
    convert(bacBinaryToText, {form}, target);
    EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("success: ") + target + QStringLiteral("/orders.fmt "));
    EXPECT_EQ(contentOf(beside), QByteArray("my own text form"));
    // The file in the target folder must be a real conversion and not the user's file moved there.
    EXPECT_NE(contentOf(target + QStringLiteral("/orders.fmt")), QByteArray("my own text form"));

    // A read-only target is refused before anything is written.
    QFile::setPermissions(target + QStringLiteral("/orders.fmt"), QFileDevice::ReadOwner);
    convert(bacBinaryToText, {form}, target);
    EXPECT_EQ(outcomeOf(item(0)),
              QStringLiteral("error: Error (Exception: target file could not be removed (no access/read only?))"));

    // The target folder being the source's own folder needs no move.
    convert(bacBinaryToText, {form}, work.path());
    EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("success: ") + beside + QLatin1Char(' '));
}

TEST_F(BatchItems, LibraryOperations)
{
    struct Case
    {
        int operation;
        QString library;
        QString existing;
        QStringList lines;
    };
    // Each line starts with its image index: 90 for success, 91 for a warning and -1 for none. The
    // sample form already has orders_lib attached and not db_lib, which is why adding the first
    // gives a warning and adding the second succeeds.
    const Case cases[] = {
        {balmAdd, QStringLiteral("orders_lib.pll"), QString(), {"91 Library to attach already exists"}},
        {balmAdd, QStringLiteral("db_lib.pll"), QString(), {"90 Library attached"}},
        {balmAddIfExists, QStringLiteral("db_lib.pll"), QStringLiteral("nothere"), {"-1 Existing library not found"}},
        {balmRemove, QStringLiteral("db_lib"), QString(), {"-1 Library not found"}},
        {balmRemove, QStringLiteral("orders_lib"), QString(), {"90 Library removed"}},
        {balmRemoveIfExists, QStringLiteral("db_lib"), QStringLiteral("orders_lib"), {"91 Library to remove not found"}},
        {balmReplace, QStringLiteral("db_lib.pll"), QStringLiteral("orders_lib.pll"), {"90 Library has been replaced"}},
        {balmReplace, QStringLiteral("orders_lib.pll"), QStringLiteral("orders_lib.pll"),
         {"-1 Old library removed", "91 New library already exists"}},
        {balmReplace, QStringLiteral("db_lib.pll"), QStringLiteral("nothere.pll"),
         {"-1 Library to replace with not found in this module"}},
    };
    const QString targetDir = work.file(QStringLiteral("saved"));
    for (const Case &c : cases) {
        // Both libraries lie beside the form in each round, so the operations are judged by what
        // is attached and not by which files exist.
        copySample(QStringLiteral("orders_lib.pll"));
        copySample(QStringLiteral("db_lib.pll"));
        const QString form = copySample(QStringLiteral("orders.fmb"));
        // Removing the saved form of the round before makes the check at the end of the loop prove
        // that this round has written one.
        QFile::remove(targetDir + QStringLiteral("/orders.fmb"));
        // The whole set of parameters is replaced, so no key of the previous case stays in force.
        engine->Parameters() = {{QStringLiteral("LIBRARY"), c.library},
                                {QStringLiteral("EXISTINGLIBRARY"), c.existing},
                                {QStringLiteral("OPERATIONMODE"), QString::number(c.operation)},
                                {QStringLiteral("TARGETDIR"), targetDir}};
        runBatch(baLibraryManager, {form});
        // The item counts as a success even when the operation found nothing to do; such findings
        // appear only in its lines. Text and grey text are both empty, which leaves the two
        // blanks.
        EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("success:  ")) << c.operation << " " << c.library.toStdString();
        EXPECT_EQ(linesOf(item(0)), c.lines) << c.operation << " " << c.library.toStdString();
        // Saved in every case.
        EXPECT_TRUE(QFileInfo(targetDir + QStringLiteral("/orders.fmb")).isFile()) << c.operation;
    }
}

TEST_F(BatchItems, PropertyExtractionWritesOneReportPerModule)
{
    const QString orders = copySample(QStringLiteral("orders.fmb"));
    const QString menu = copySample(QStringLiteral("orders_menu.mmb"));
    // This copy has the same file name as the first form, so both want to write orders.htm in the
    // common target folder.
    const QString again = copySample(QStringLiteral("orders.fmb"), QStringLiteral("12c"), QStringLiteral("b/orders.fmb"));
    const QString target = work.file(QStringLiteral("reports"));
    QDir().mkpath(target);
    engine->Parameters() = {{QStringLiteral("TARGETDIR"), target}};
    runBatch(baExtractProperty, {orders, menu, again});
    // Sorted: b/orders.fmb, orders.fmb, orders_menu.mmb; the second orders.htm is refused.
    EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("success: Successfully completed "));
    // The refused item names the module that took the file before it, which is the one in folder
    // b, as that path sorts first.
    EXPECT_EQ(item(1)->ItemState(), bisError);
    EXPECT_TRUE(item(1)->DisplayGrayText().contains(again)) << item(1)->DisplayGrayText().toStdString();
    EXPECT_EQ(outcomeOf(item(2)), QStringLiteral("success: Successfully completed "));
    EXPECT_TRUE(contentOf(target + QStringLiteral("/orders.htm")).contains("ORDERS"));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/orders_menu.htm")).isFile());

    // Beside the module, in the format asked for, with the explorer's filter.
    engine->Parameters() = {{QStringLiteral("FORMAT"), QStringLiteral("JSON")},
                            {QStringLiteral("FILTERMODE"), QString::number(efmObjectsOnly)}};
    runBatch(baExtractProperty, {orders});
    EXPECT_EQ(item(0)->ItemState(), bisSuccess) << outcomeOf(item(0)).toStdString();
    // A JSON report starts with an opening brace, which is enough to tell it from the HTML
    // default.
    EXPECT_TRUE(contentOf(work.file(QStringLiteral("orders.json"))).startsWith("{"));

    // A file beside the module with the report's name (the user's, or an
    // earlier run's) stays: the report takes a free name, which the row names.
    engine->Parameters() = {};
    // Two items of one run may not share a name and the second is refused, but a file that was
    // there before the run makes the report move on to orders_2.htm.
    work.write(QStringLiteral("orders.htm"), "my notes\n");
    runBatch(baExtractProperty, {orders});
    EXPECT_EQ(item(0)->ItemState(), bisSuccess) << outcomeOf(item(0)).toStdString();
    EXPECT_EQ(contentOf(work.file(QStringLiteral("orders.htm"))), QByteArray("my notes\n"));
    EXPECT_TRUE(contentOf(work.file(QStringLiteral("orders_2.htm"))).contains("ORDERS"));
    EXPECT_TRUE(item(0)->DisplayGrayText().contains(QStringLiteral("orders_2.htm")))
        << item(0)->DisplayGrayText().toStdString();
}

// The page passes the template field as it is; left empty (as its hint
// says) every format keeps its default template.
TEST_F(BatchItems, PropertyExtractionWithAnEmptyTemplateUsesTheDefault)
{
    const QString orders = copySample(QStringLiteral("orders.fmb"));
    for (const char *format : {"XLSX", "HTM", "TXT"}) {
        SCOPED_TRACE(format);
        // A field holding only blanks must count as empty too, and not as the name of a file that
        // is missing.
        for (const QString &name : {QString(), QStringLiteral("  ")}) {
            engine->Parameters() = {{QStringLiteral("FORMAT"), QLatin1String(format)},
                                    {QStringLiteral("TEMPLATE"), name}};
            runBatch(baExtractProperty, {orders});
            EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("success: Successfully completed "));
            // The file extension is the format in lower case, so XLSX gives orders.xlsx.
            const QString report = work.file(QStringLiteral("orders.") + QString::fromLatin1(format).toLower());
            EXPECT_GT(QFileInfo(report).size(), 0);
            // A report left in place would push the next one to another name, and the size check
            // would then look at the old file.
            QFile::remove(report);
        }
    }
}

// The page's template field names a file, as the explorer's command takes it:
// a text template shapes the HTML and text reports, a workbook the workbook
// report; a template that cannot be read fails the file, never passes unseen.
TEST_F(BatchItems, PropertyExtractionUsesTheTemplateFileItIsGiven)
{
    const QString orders = copySample(QStringLiteral("orders.fmb"));
    // Each section stands between two equal marker lines. The fixed words in the header and the
    // footer do not come from the module, so finding them in a report proves that this template
    // was used.
    const QString text = work.write(QStringLiteral("mine.tpl"),
                                    "===#HEADER#===\nMY OWN REPORT {#FILENAME}\n===#HEADER#===\n"
                                    "===#CONTENTROW#===\n{#OBJECTNAME}\n===#CONTENTROW#===\n"
                                    "===#FOOTER#===\nMY OWN END\n===#FOOTER#===\n");
    const QString workbook = work.file(QStringLiteral("mine.xlsx"));
    // The workbook is copied from the default template in the program's folder; without it the
    // XLSX case could not be tried, so a failed copy ends the test.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath()
                                + QStringLiteral("/Templates/DefaultTemplates/Explorer/Default/template.xlsx"),
                            workbook));
    // The mark is a piece of text that the finished report must contain. A workbook is a ZIP
    // archive, which begins with the letters PK. The failing cases have no mark because their
    // report is not read.
    const struct
    {
        const char *format;
        QString templateFile;
        bool succeeds;
        const char *mark;
    } cases[] = {
        {"HTM", text, true, "MY OWN REPORT"},
        {"TXT", text, true, "MY OWN END"},
        {"XLSX", workbook, true, "PK"},
        {"HTM", work.file(QStringLiteral("missing.tpl")), false, ""},
        {"XLSX", work.file(QStringLiteral("missing.xlsx")), false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.templateFile.toStdString());
        engine->Parameters() = {{QStringLiteral("FORMAT"), QLatin1String(c.format)},
                                {QStringLiteral("TEMPLATE"), c.templateFile}};
        runBatch(baExtractProperty, {orders});
        const QString report = work.file(QStringLiteral("orders.") + QString::fromLatin1(c.format).toLower());
        if (c.succeeds) {
            EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("success: Successfully completed "));
            EXPECT_TRUE(contentOf(report).contains(c.mark));
        } else {
            // A missing template makes the item fail; falling back to the default would hide the
            // mistake from the user.
            EXPECT_EQ(item(0)->ItemState(), bisError) << outcomeOf(item(0)).toStdString();
        }
        // Clears the way for the next case, which may use the same format and file name. When no
        // report was written the call just returns false.
        QFile::remove(report);
    }
}

TEST_F(BatchItems, PropertyExtractionOnTheWorker)
{
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << copySample(QStringLiteral("orders.fmb"), QStringLiteral("12c"), QStringLiteral("f%1.fmb").arg(i));
    RecordedEvents recorded(*engine);
    engine->setBatchType(baExtractProperty);
    engine->SetFilesToProcess(files.join(QLatin1Char('\n')));
    // The other tests use runBatch; this one starts the engine itself, so that the items are
    // processed away from the main thread.
    engine->RunAsync();
    // The items may be read only after the run has ended, as the worker writes their states and
    // reports until then.
    engine->Tasklist()->WaitForFinish(true);
    EXPECT_EQ(recorded.ended, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(outcomeOf(item(i)), QStringLiteral("success: Successfully completed "));
        // Every module has its own name here, so each item must leave a separate report beside its
        // source.
        EXPECT_TRUE(QFileInfo(work.file(QStringLiteral("f%1.htm").arg(i))).isFile());
    }
}

} // namespace
} // namespace batchtest
