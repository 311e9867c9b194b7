/*
 * Does the work of a batch run on a single file: compile it, convert it, check its version,
 * extract its properties or change its attached libraries. CreateBatchAdminItem picks the class
 * for the batch mode, and the engine's parameters, kept as text, steer its DoProcessItem. The
 * kinds that write a file share one order: settle the target path, let the engine check it, do the
 * work, and record the output last. The compiler, version checker and library manager turn
 * exceptions into an error state themselves, while the converter and the property extraction let
 * them pass to their caller.
 */
#include "modules/batch/batchadminitems.h"

#include "core/process/childprocess.h"
#include "core/system/conversions.h"
#include "modules/batch/batchfiles.h"
#include "modules/explore/propexplorerexporter.h"
#include "model/tree/propertytypes.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/convert/formscompiler.h"
#include "oracleapi/convert/toolrunfolder.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsconstants.h"
#include "oracleapi/reports/reportsapi.h"
#include "oracleapi/reports/reportsconverter.h"
#include "oracleapi/api/moduleversion.h"
#include "shared_resources/formsharedcomponents.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <optional>
#include <utility>

// 20,000 ms are 20 seconds for one tool run. The value is read anew at each start, so a change
// holds from the next run on.
int BatchToolTimeoutMs = 20000;

namespace batchitems {

const QString compileFailedText = QStringLiteral("Compilation failed, executable has not been generated!");

// Destroys a loaded module however the item's work ends.
class LoadedModule
{
public:
    // If the load throws, the constructor does not finish and the destructor never runs, so no
    // destroy is tried for a module that was not loaded.
    LoadedModule(TFormsAPI &api, const QString &file) : m_api(api), m_module(api.API_LoadModule(file, false, false)) {}
    ~LoadedModule()
    {
        // A destructor must not let an exception out: it is noexcept by default, and the program
        // would end.
        try {
            m_api.API_DestroyModule(m_module);
        } catch (const std::exception &) {
            // The module is gone either way; its item already has its outcome.
        }
    }
    // A copy would destroy the same module a second time.
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;
    d2fob module() const { return m_module; }

private:
    TFormsAPI &m_api;
    d2fob m_module;
};

// Turns a null API pointer into an exception, so that the callers can work with a reference and
// need no check of their own.
TFormsAPI &requireAPI(const TOracleBatchAdminItemBase &item)
{
    TFormsAPI *api = item.API();
    if (!api)
        throw BatchAdminError(QStringLiteral("No Forms API context"));
    return *api;
}

// The failed compilation as a line: the tool's log when it wrote one (then
// removed), else the standard text.
void addCompileFailure(TOracleBatchAdminItemBase &item, const QString &logFile)
{
    QString text = compileFailedText;
    // The log is read before it is deleted, so its text outlives the file. On a failure nothing of
    // the log remains beside the source, and a later run can't mistake it for its own.
    if (QFileInfo::exists(logFile)) {
        text = BatchReadLogFile(logFile);
        BatchDeleteToolFile(logFile);
    }
    item.AddLine(text, QString(), -1);
}

} // namespace batchitems


TOracleBatchAdminItemBase *CreateBatchAdminItem(int batchType, TOracleBatchAdmin *owner)
{
    // A new mode needs its case here, and in the application module also an entry in both name
    // tables, wider range checks beside them and a case in paramPage.
    switch (batchType) {
    case baCompile:
        return new TOracleBatchAdminItemCompiler(owner);
    case baConvert:
        return new TOracleBatchAdminItemConverter(owner);
    case baVersionChecker:
        return new TOracleBatchAdminItemVersionChecker(owner);
    case baUpgrade:
        return new TOracleBatchAdminItemUpgrader(owner);
    case baExtractProperty:
        return new TOracleBatchAdminItemExtractProperty(owner);
    case baLibraryManager:
        return new TOracleBatchAdminItemLibraryManager(owner);
    case baDetectComments:
        return new TOracleBatchAdminItemDetectComment(owner);
    case baBeautifier:
        return new TOracleBatchAdminItemBeautifier(owner);
    case baAnalyzer:
        return new TOracleBatchAdminItemAnalyzer(owner);
    case baChangeColor:
        return new TOracleBatchAdminItemChangeColor(owner);
    default:
        throw BatchAdminError(QStringLiteral("unhandled BatchAdminType"));
    }
}

// ---------------------------------------------------------------- compile

QString TOracleBatchAdminItemCompiler::FilenameCompiled() const
{
    // Only the extension changes and the folder stays: "/src/orders.fmb" gives "/src/orders.fmx".
    // Other file types give an empty string, which DoProcessItem never works with because it
    // refuses those types first.
    switch (GetFileTypeOfFile(Filename())) {
    case TFileType::ftFormsModule:
        return BatchReplaceExtension(Filename(), QStringLiteral(".fmx"));
    case TFileType::ftFormsMenuModule:
        return BatchReplaceExtension(Filename(), QStringLiteral(".mmx"));
    case TFileType::ftFormsPLSQLLibrary:
        return BatchReplaceExtension(Filename(), QStringLiteral(".plx"));
    case TFileType::ftReportsModule:
        return BatchReplaceExtension(Filename(), QStringLiteral(".rep"));
    default:
        return {};
    }
}

QString TOracleBatchAdminItemCompiler::FilenameTarget() const
{
    // The key has to be there, but its value may be empty: the command line inserts "TARGETDIR"
    // also when the option was not given.
    if (!BatchAdmin()->Parameters().contains(QStringLiteral("TARGETDIR")))
        throw BatchAdminError(QStringLiteral("TARGETDIR parameter is missing!"));
    return BatchTargetFilename(*BatchAdmin(), FilenameCompiled());
}

// Works in three stages: refuse what can't be done, compile by file type, put the result in place.
// The three compile helpers share one contract: they return the path of the fresh executable, or
// an empty string once they have added the lines that tell of the failure.
void TOracleBatchAdminItemCompiler::DoProcessItem()
{
    try {
        // Without the parameter each object is compiled on its own first. Only forms and menus
        // take note of it; the library and report helpers are not given the value.
        const bool compileAll = TextToBool(BatchAdmin()->Parameter(QStringLiteral("COMPILEALL"), QStringLiteral("Y")));
        const TFileType type = GetFileTypeOfFile(Filename());
        if (type == TFileType::ftFormsObjectLibrary)
            throw BatchAdminError(QStringLiteral("Object Libraries can not be compiled!"));
        // Past this check the type is one of the four that have an executable extension, so the
        // last else further down can only mean a form or a menu.
        if (type != TFileType::ftFormsModule && type != TFileType::ftFormsMenuModule && type != TFileType::ftFormsPLSQLLibrary
            && type != TFileType::ftReportsModule)
            throw BatchAdminError(QStringLiteral("Batch compile only works for Oracle Forms and Reports modules"));

        // Everything that could refuse the item is checked before the compiler
        // runs, so that a refused item has changed nothing.
        const QString compiled = FilenameCompiled();
        const QString target = FilenameTarget();
        BatchAdmin()->CheckOutput(target, Filename());
        // Both places are checked, since a form or menu is generated beside its source first and
        // only then moved to the target.
        BatchRefuseReadOnly(compiled);
        BatchRefuseReadOnly(target);

        // The last good executable stays until a new one exists.
        const TBatchKeptFile keptCompiled(compiled);
        // Lives here rather than in the helpers, because the file they return lies in this folder
        // and must last until the move below is done.
        const ToolRunFolder work;
        QString fresh;
        if (type == TFileType::ftFormsPLSQLLibrary)
            fresh = compileLibrary(work);
        else if (type == TFileType::ftReportsModule)
            fresh = compileReport(work);
        else
            fresh = compileModule(compileAll);

        // The helper has added its lines already, so the state carries no further text.
        if (fresh.isEmpty()) {
            SetState(bisError, QStringLiteral("Error"), QString());
            return;
        }
        // A form or menu that stays beside its source needs no move. A library or report comes out
        // of the private folder, so it is moved even when its target is the source's own folder.
        if (fresh != target) {
            // mkpath also returns true for a folder that exists. Where it fails, the && keeps the
            // move from being tried.
            const bool moved = QDir().mkpath(QFileInfo(target).absolutePath()) && MoveOutputOver(fresh, target);
            if (!moved) {
                SetState(bisError, QStringLiteral("Error"), QStringLiteral("(target location not writeable!)"));
                return;
            }
        }
        // Recorded only when the executable stands at its target; a failed compilation or move has
        // returned before.
        BatchAdmin()->RecordOutput(target, Filename());
        SetState(bisSuccess, QStringLiteral("Success"), QString());
    } catch (const std::exception &e) {
        // A refusal and a failure inside a helper end alike: the state is the error, with the
        // reason in brackets.
        SetState(bisError, QStringLiteral("Error"), QLatin1Char('(') + BatchExceptionMessage(e) + QLatin1Char(')'));
    }
}

// Loads the module through the API, compiles its objects one by one if asked, then generates the
// executable. An object that fails on its own does not stop the run: what decides is the
// generation call and whether the file exists afterwards.
QString TOracleBatchAdminItemCompiler::compileModule(bool compileAll)
{
    TFormsAPI &api = batchitems::requireAPI(*this);
    const QString errorFile = BatchReplaceExtension(Filename(), QStringLiteral(".err"));
    const QString compiled = FilenameCompiled();
    // An error file left by an earlier run would otherwise be taken for this run's, both in the
    // check further down and in addCompileFailure.
    BatchDeleteIfExists(errorFile);
    const batchitems::LoadedModule loaded(api, Filename());

    // The objects that did not compile on their own.
    QStringList failedObjects;
    if (compileAll) {
        for (const TFormsObjectEntry &entry : api.api_getallobjects(loaded.module(), false)) {
            try {
                // The query stands inside the try, so an object whose type can't be read counts as
                // failed too. Types without a branch below are passed over.
                const int type = api.Generic_QueryType(entry.object);
                if (type == D2FFO_FORM_MODULE)
                    api.form_compile(entry.object);
                else if (type == D2FFO_MENU_MODULE)
                    api.menu_compile(entry.object);
                else if (type == D2FFO_BLOCK)
                    api.block_compile(entry.object);
                else if (type == D2FFO_ITEM)
                    api.item_compile(entry.object);
                else if (type == D2FFO_MENU_ITEM)
                    api.menuitem_compile(entry.object);
                else if (type == D2FFO_PROG_UNIT)
                    api.programunit_compile(entry.object);
                else if (type == D2FFO_TRIGGER)
                    api.trigger_compile(entry.object);
            } catch (const std::exception &) {
                // Caught for each object, so that the loop goes on with the next one. Only the
                // path is kept; the reason is dropped.
                failedObjects << api.api_getobjectpath(entry.object, true, false);
            }
        }
    }

    // The kind is asked of the loaded module, not taken from the file's extension.
    const int moduleType = api.Generic_QueryType(loaded.module());
    bool generated = true;
    try {
        if (moduleType == D2FFO_FORM_MODULE)
            api.Form_CompileFile(loaded.module());
        else if (moduleType == D2FFO_MENU_MODULE)
            api.Menu_CompileFile(loaded.module());
        else
            throw BatchAdminError(QStringLiteral("Unknown module type, can not compile this"));
    } catch (const BatchAdminError &) {
        // An unknown module type is no failed compilation: it goes on to DoProcessItem with its
        // own text. This handler has to stand before the general one, because the first that
        // matches is taken.
        throw;
    } catch (const std::exception &) {
        generated = false;
    }
    // Both are asked, so a call that returns without an exception but leaves no file counts as
    // failed too.
    const bool failed = !generated || !QFileInfo::exists(compiled);
    // The compiler's error file names each object that failed with the reason:
    // the objects are listed on their own only when it has none, so that an
    // error is shown once.
    if (!failed || !QFileInfo::exists(errorFile))
        for (const QString &path : std::as_const(failedObjects))
            AddLine(path, QStringLiteral("(failed to compile)"), BatchImageError);
    // For example, two objects fail on their own: if the module was generated all the same, the
    // item has two lines and goes on to success; if it failed with an error file, it shows that
    // file's text and not the two lines.
    if (failed) {
        batchitems::addCompileFailure(*this, errorFile);
        return {};
    }
    BatchDeleteToolFile(errorFile);
    return compiled;
}

// Runs the external compiler and uses the API only for its connect string. Success is read from
// the output file alone: the private folder was made for this item, so a file found there comes
// from this run.
QString TOracleBatchAdminItemCompiler::compileLibrary(const ToolRunFolder &work)
{
    TFormsAPI &api = batchitems::requireAPI(*this);
    const QString errorFile = BatchReplaceExtension(Filename(), QStringLiteral(".err"));
    BatchDeleteIfExists(errorFile);
    // The compiler writes into a private folder; the executable is put in
    // place by the item once it exists.
    const QString output = work.filePath(QFileInfo(FilenameCompiled()).fileName());
    QStringList arguments{QStringLiteral("MODULE=") + Filename(), QStringLiteral("USERID=") + api.connection(),
                          QStringLiteral("MODULE_TYPE=LIBRARY"), QStringLiteral("BATCH=YES")};
    // The version decides twice: below 7 the compiler gets two separate switches and from 7 on a
    // single one, and the next call picks the compiler's path by the same number.
    if (CurrentFormsAPIVersion < 7)
        arguments << QStringLiteral("COMPILE_ALL=YES") << QStringLiteral("STRIP_SOURCE=YES");
    else
        arguments << QStringLiteral("COMPILE_ALL=SPECIAL");
    arguments << QStringLiteral("OUTPUT_FILE=") + output;
    RunAndWait(GetFormsCompilerPath(CurrentFormsAPIVersion), arguments, ShowModeHidden, BatchToolTimeoutMs);
    if (!QFileInfo::exists(output)) {
        // The log is looked for beside the source, where the stale one was deleted above, not in
        // the private folder.
        batchitems::addCompileFailure(*this, errorFile);
        return {};
    }
    return output;
}

QString TOracleBatchAdminItemCompiler::compileReport(const ToolRunFolder &work)
{
    TFormsAPI &api = batchitems::requireAPI(*this);
    // The converter runs in a private folder (its working folder), where it
    // writes the executable and its "reports.log"; the connect string goes
    // through its command file rather than its command line.
    const QString output = work.filePath(QFileInfo(FilenameCompiled()).fileName());
    const QString log = work.filePath(QStringLiteral("reports.log"));
    // The source goes in as an absolute path: the converter works in another folder and would look
    // up a relative one there.
    const QStringList arguments{QStringLiteral("userid=") + api.connection(), QStringLiteral("stype=rdffile"),
                                QStringLiteral("source=") + QFileInfo(Filename()).absoluteFilePath(),
                                QStringLiteral("dtype=repfile"), QStringLiteral("dest=") + output,
                                QStringLiteral("batch=yes"), QStringLiteral("overwrite=yes")};
    RunReportsConverter(QStringLiteral("compiling report: "), arguments, BatchToolTimeoutMs, work);
    // As with a library, the output file decides. The log handed over on failure is the one in the
    // private folder, so no older log has to be removed first.
    if (!QFileInfo::exists(output)) {
        batchitems::addCompileFailure(*this, log);
        return {};
    }
    return output;
}

// ---------------------------------------------------------------- convert

void TOracleBatchAdminItemConverter::DoProcessItem()
{
    // Chooses the call and the name of its result from mode and extension, settles and checks the
    // target, then converts and moves. Nothing is caught here, so each refusal leaves the method
    // as an exception.
    TFormsAPI &api = batchitems::requireAPI(*this);
    const QString targetDir = BatchAdmin()->Parameter(QStringLiteral("TARGETDIR"));
    bool numeric = false;
    const int mode = BatchAdmin()->Parameter(QStringLiteral("CONVERTMODE"), QStringLiteral("0")).toInt(&numeric);
    const QString file = Filename();
    const QString extension = QFileInfo(file).suffix().toLower();
    // Throws each time it is called, so no branch goes on without a converted name.
    const auto refuse = [](const char *allowed) {
        throw BatchAdminError(QStringLiteral("invalid file extension for conversion, only ") + QLatin1String(allowed)
                              + QStringLiteral(" allowed"));
    };

    // The call and the file it will write beside the source.
    enum class Road { FormsText, ReportsText, FormsXML, ReportsXML } road = Road::FormsText;
    // Worked out before the conversion, so that the target can be checked while nothing is written
    // yet. What is moved later is the path that the API returns.
    QString converted;
    // Text that is not a number makes toInt return 0, which would pass for a mode; -1 sends it to
    // the default case instead. A missing parameter has become "0" above and is a mode like the
    // others.
    switch (numeric ? mode : -1) {
    case bacBinaryToText:
        // The comma joins both assignments into the single statement that belongs to the if; two
        // statements would need braces.
        if (IsFormsModuleFile(file))
            road = Road::FormsText, converted = api.GetConversionTargetName(file);
        else if (IsReportsModuleFile(file))
            road = Road::ReportsText, converted = BatchReplaceExtension(file, QStringLiteral(".rex"));
        else
            refuse("*.fmb/mmb/olb/pll/rdf/jsp");
        break;
    case bacTextToBinary:
        // Both directions of a Forms text conversion take the same road, since API_ConvertFileInt
        // is given nothing but the file.
        if (QStringList{QStringLiteral("fmt"), QStringLiteral("mmt"), QStringLiteral("olt"), QStringLiteral("pld")}
                .contains(extension))
            road = Road::FormsText, converted = api.GetConversionTargetName(file);
        else if (extension == u"rex")
            road = Road::ReportsText, converted = BatchReplaceExtension(file, QStringLiteral(".rdf"));
        else
            refuse("*.fmt/mmt/olt/pld/rex");
        break;
    case bacBinaryToXML:
        if (IsFormsModuleFile(file))
            road = Road::FormsXML, converted = BatchReplaceExtension(file, QStringLiteral(".xml"));
        else if (IsReportsModuleFile(file))
            road = Road::ReportsXML, converted = BatchReplaceExtension(file, QStringLiteral(".xml"));
        else
            refuse("*.fmb/mmb/olb/rdf/jsp");
        break;
    case bacXMLToBinary:
        if (extension != u"xml")
            refuse("*.xml");
        // The extension "xml" doesn't tell a report from a form, so the file is put to
        // IsReportsModuleFile. What is no report is taken for Forms, and the API supplies the
        // extension of its kind.
        if (IsReportsModuleFile(file))
            road = Road::ReportsXML, converted = BatchReplaceExtension(file, QStringLiteral(".rdf"));
        else
            road = Road::FormsXML, converted = BatchReplaceExtension(file, api.GetXMLModuleExtension(file));
        break;
    default:
        throw BatchAdminError(QStringLiteral("unhandled conversion mode!"));
    }

    // Only the file name is carried over: "/src/a/orders.fmt" with the target folder "/out" gives
    // "/out/orders.fmt", without the "a".
    const QString target =
        targetDir.isEmpty() ? converted : QDir::cleanPath(targetDir + QLatin1Char('/') + QFileInfo(converted).fileName());
    // A target that is the converted file itself needs no move.
    const bool moving = QDir::cleanPath(QFileInfo(target).absoluteFilePath())
                        != QDir::cleanPath(QFileInfo(converted).absoluteFilePath());
    BatchAdmin()->CheckOutput(target, file);
    if (moving && IsReadOnlyFile(target))
        throw BatchAdminError(QStringLiteral("target file could not be removed (no access/read only?)"));

    // With a target folder, a counterpart beside the source is not the run's
    // output: it is put back once the new file has moved on.
    std::optional<TBatchKeptFile> keptBeside;
    // The guard exists only when the result is moved. Without a move the file beside the source is
    // the output itself and must not be put back.
    if (moving)
        keptBeside.emplace(converted);
    QString result;
    QString warning;
    switch (road) {
    case Road::FormsText:
        result = api.API_ConvertFileInt(file);
        // The one road that can bring a warning. The file is written all the same, and the warning
        // only changes the final state and its gray text.
        warning = api.TextFormCharacterSetWarning(file);
        break;
    case Road::ReportsText:
        result = api.RepAPI_ConvertFile(file);
        break;
    case Road::FormsXML:
        result = api.API_ConvertFileXML(file);
        break;
    case Road::ReportsXML:
        result = api.RepAPI_ConvertFileXML(file);
        break;
    }
    if (moving) {
        if (!MoveOutputOver(result, target))
            throw BatchAdminError(QStringLiteral("the converted file \"%1\" could not be moved to \"%2\"").arg(result, target));
        // From here on the name means the final place, which the check, the record and the state
        // below all use.
        result = target;
    }
    // isFile is false for a missing path and for a folder, so a conversion that returned a name
    // without writing the file ends as an error.
    if (!QFileInfo(result).isFile())
        throw BatchAdminError(QStringLiteral("the converted file \"%1\" was not written").arg(result));
    BatchAdmin()->RecordOutput(result, file);
    if (warning.isEmpty())
        SetState(bisSuccess, result, QString());
    else
        SetState(bisWarning, result, warning);
}

// ---------------------------------------------------------------- version check

int TOracleBatchAdminItemVersionChecker::ModuleVersion() const
{
    // Atomic, so that another thread may ask while the item is being worked on. It is 0 until a
    // version is stored.
    return m_moduleVersion.load();
}

void TOracleBatchAdminItemVersionChecker::DoProcessItem()
{
    try {
        TFormsAPI &api = batchitems::requireAPI(*this);
        const int version = api.API_ModuleVersion(Filename(), false);
        // Stored before the checks, so ModuleVersion also tells of an unknown version or of the 0
        // for an unreadable file.
        m_moduleVersion = version;
        // Has to come before the test for 0 and below, so that the unknown mark ends as a warning
        // whatever its number is.
        if (version == UnknownModuleVersion) {
            SetState(bisWarning, TFormsAPI::API_ModuleVersionToString(version), QStringLiteral("(no version mark)"));
            return;
        }
        // The library answers 0 for a file it cannot read: no version is older than ours.
        if (version <= 0) {
            const QString name = QDir::toNativeSeparators(Filename());
            // Asked only after the failure, to tell a missing file from one that is there but
            // can't be read.
            if (!QFileInfo::exists(Filename()))
                throw BatchAdminError(QStringLiteral("the file \"%1\" is missing").arg(name));
            throw BatchAdminError(QStringLiteral("the module version of \"%1\" could not be read").arg(name));
        }
        const int apiVersion = api.API_Version();
        const QString text = TFormsAPI::API_ModuleVersionToString(version);
        // With an API of version 10, a module of version 10 is a success, one of 9 is "(older)"
        // and one of 11 "(newer)". A difference is a warning, not an error.
        if (version == apiVersion)
            SetState(bisSuccess, text, QString());
        else if (apiVersion < version)
            SetState(bisWarning, text, QStringLiteral("(newer)"));
        else
            SetState(bisWarning, text, QStringLiteral("(older)"));
    } catch (const std::exception &e) {
        SetState(bisError, QStringLiteral("Error"), QLatin1Char('(') + BatchExceptionMessage(e) + QLatin1Char(')'));
    }
}

// ---------------------------------------------------------------- property extraction

void TOracleBatchAdminItemExtractProperty::DoProcessItem()
{
    TFormsAPI &api = batchitems::requireAPI(*this);
    const TOracleBatchAdmin &engine = *BatchAdmin();
    // The explorer's load and export without a module of the application
    // manager, whose list and events belong to the main thread; the loads go
    // through the engine's API object on this thread.
    TPropExplorerExporter explorer(&api);
    bool numeric = false;
    const int filterMode = engine.Parameter(QStringLiteral("FILTERMODE"), QStringLiteral("0")).toInt(&numeric);
    // The cast below needs a value of the enum, 0 to 2. The range alone would not do: "x" becomes
    // 0 and would pass for efmAll, so the flag is asked as well.
    if (!numeric || filterMode < efmAll || filterMode > efmObjectsOnly)
        throw BatchAdminError(QStringLiteral("unhandled filter mode"));
    explorer.SetFilterMode(TOraclePropertyFilterMode(filterMode));
    // The template is a file, taken as the explorer's command takes it; an
    // empty one (the page's field left empty) keeps the default templates.
    explorer.SetTemplate(engine.Parameter(QStringLiteral("TEMPLATE")).trimmed());
    explorer.SetFilename(Filename());

    const QString targetDir = engine.Parameter(QStringLiteral("TARGETDIR"));
    const QString beside = targetDir.isEmpty()
                               ? Filename()
                               : QDir::cleanPath(targetDir + QLatin1Char('/') + QFileInfo(Filename()).fileName());
    // For "/src/orders.fmb" without "FORMAT" this gives "/src/orders.htm", or "/out/orders.htm"
    // with the target folder "/out".
    const QString wanted = BatchReplaceExtension(
        beside, QLatin1Char('.') + engine.Parameter(QStringLiteral("FORMAT"), QStringLiteral("HTM")).toLower());
    // A report beside the module never replaces a file of the user's there:
    // it takes a free name, which the row tells. A target folder is the
    // user's choice to have its reports replaced.
    const QString output = targetDir.isEmpty() ? BatchFreeFilename(wanted) : wanted;
    // Checked only now, because it must see the name that is really written, after a free one may
    // have been taken.
    engine.CheckOutput(output, Filename());
    BatchRefuseReadOnly(output);

    explorer.SetExtractCanvasesFor(output);
    explorer.LoadModule();
    explorer.ExportTo(output);
    BatchAdmin()->RecordOutput(output, Filename());
    // The two names differ only when no target folder is set and the wanted name was taken;
    // otherwise the gray text stays empty.
    SetState(bisSuccess, QStringLiteral("Successfully completed"),
             output == wanted ? QString()
                              : QStringLiteral("(written as \"%1\": \"%2\" exists)")
                                    .arg(QFileInfo(output).fileName(), QFileInfo(wanted).fileName()));
}

// ---------------------------------------------------------------- library manager

void TOracleBatchAdminItemLibraryManager::DoProcessItem()
{
    // Loads the module, looks up both libraries in it, carries out one of five operations and
    // saves. The outcome is told by a line; a state is set here only on failure.
    try {
        TFormsAPI &api = batchitems::requireAPI(*this);
        const TOracleBatchAdmin &engine = *BatchAdmin();
        const QString library = engine.Parameter(QStringLiteral("LIBRARY"));
        const QString existingLibrary = engine.Parameter(QStringLiteral("EXISTINGLIBRARY"));
        bool numeric = false;
        const int operation = engine.Parameter(QStringLiteral("OPERATIONMODE"), QStringLiteral("0")).toInt(&numeric);
        // The switch below has no default, so a number outside its cases has to end here, before
        // the module is loaded.
        if (!numeric || operation < balmAdd || operation > balmReplace)
            throw BatchAdminError(QStringLiteral("unhandled library operation"));

        // Refused before the module is touched, so that nothing is half done.
        const QString target = BatchTargetFilename(engine, Filename());
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(folder))
            throw BatchAdminError(QStringLiteral("Can not create output directory ") + folder);
        BatchAdmin()->CheckOutput(target, Filename(), true);
        BatchRefuseReadOnly(target);

        const batchitems::LoadedModule loaded(api, Filename());
        // Looks a library up by its upper-case name without folder and last extension:
        // "/lib/utils.pll" is sought as "UTILS". An empty path gives 0, which counts as not found;
        // "EXISTINGLIBRARY" may be empty for a plain add or remove.
        const auto find = [&](const QString &path) -> d2fob {
            const QString name = QFileInfo(path).completeBaseName().toUpper();
            return name.isEmpty() ? 0 : api.Generic_FindObj(loaded.module(), name, D2FFO_ATT_LIB);
        };
        // Both lookups come before any change, so the branches below decide by the module as it
        // was loaded.
        const d2fob existing = find(existingLibrary);
        const d2fob attached = find(library);
        // Attaches with the path as given in "LIBRARY", not with the shortened name of the lookup.
        const auto attach = [&] { api.PLSQLLib_Attach(loaded.module(), library, false); };
        const auto line = [this](const char *text, int image) { AddLine(QLatin1String(text), QString(), image); };

        switch (operation) {
        case balmAdd:
        case balmAddIfExists:
            // The condition comes first: if the existing library is missing, the line says so even
            // when the new one is attached already.
            if (operation == balmAddIfExists && !existing) {
                line("Existing library not found", -1);
            } else if (attached) {
                line("Library to attach already exists", BatchImageNothingToDo);
            } else {
                attach();
                line("Library attached", BatchImageSuccess);
            }
            break;
        case balmRemove:
            if (attached) {
                api.PLSQLLib_Detach(attached);
                line("Library removed", BatchImageSuccess);
            } else {
                line("Library not found", -1);
            }
            break;
        case balmRemoveIfExists:
            // "EXISTINGLIBRARY" is only the condition here; what gets detached is "LIBRARY".
            if (!existing) {
                line("Existing library not found", -1);
            } else if (attached) {
                api.PLSQLLib_Detach(attached);
                line("Library removed", BatchImageSuccess);
            } else {
                line("Library to remove not found", BatchImageNothingToDo);
            }
            break;
        case balmReplace:
            if (!existing) {
                line("Library to replace with not found in this module", -1);
            } else if (attached) {
                api.PLSQLLib_Detach(existing);
                line("Old library removed", -1);
                line("New library already exists", BatchImageNothingToDo);
            } else {
                // If the attach throws after this detach, the save below is skipped, so a
                // half-done replacement is not written.
                api.PLSQLLib_Detach(existing);
                attach();
                line("Library has been replaced", BatchImageSuccess);
            }
            break;
        }
        // Saved in every case, also when nothing changed.
        api.API_SaveModule(loaded.module(), target, false);
        BatchAdmin()->RecordOutput(target, Filename());
    } catch (const std::exception &e) {
        SetState(bisError, QStringLiteral("Error"), QLatin1Char('(') + BatchExceptionMessage(e) + QLatin1Char(')'));
    }
}
