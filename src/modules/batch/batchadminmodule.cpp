/*
 * Drives batch runs from the pages and from the command line, and writes their reports. Both ways
 * fill the engine's parameters and the file list and pass the same check. A run from a page goes
 * on in the background behind a result page, while a command line with a report file waits for the
 * end and then exports. The reports read the engine's items through one filter and fill either a
 * JSON tree or the parts of a text template. The engine exists from DoInit to DoCleanup, and the
 * methods use it without a null check, so they may be called only in between.
 */
#include "modules/batch/batchadminmodule.h"

#include "modules/batch/pages/batchadminpages.h"
#include "modules/batch/pages/batchadminparams.h"

#include "core/cli/cliparser.h"
#include "core/system/conversions.h"
#include "core/system/systemexception.h"
#include "core/system/usererror.h"
#include "core/tasks/tasklist.h"
#include "core/text/stringcollection.h"
#include "modules/common/invalidparameters.h"
#include "modules/common/pagehelpers.h"
#include "modules/common/taskcommandline.h"
#include "modules/common/reportexport.h"
#include "reporting/exportbuilder/exportbuilder.h"
#include "reporting/templates/reportingsysteminfo.h"
#include "reporting/templates/templatemanager.h"
#include "shell/framework/applicationmanager.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startup/exitcode.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace batchmodule {

const QString invalidValueText = QStringLiteral("BatchAdmin invalid parameter value");

QString problemFromException(const std::exception &e)
{
    return QStringLiteral("Exception: ") + BatchExceptionMessage(e);
}

// toStdString gives UTF-8, the encoding that JSON strings are held in.
std::string utf8(const QString &s)
{
    return s.toStdString();
}

template <class Page>
TApplicationFrame *paramPage(TBatchAdminApplicationModule *module, bool reuseExisting)
{
    // Without reuse a new page is made in any case, even if one of the same class is open.
    return reuseExisting ? module->CreateFindFrameClass<Page>() : TApplicationFrame::create<Page>(module);
}

} // namespace batchmodule


QString BatchFileSizeText(qint64 size)
{
    // Fixed to American English, so that the text does not follow the user's system. A KB is 1024
    // bytes: 1,536,000 bytes give "1,500.0 KB", and 0 gives "0.0 KB".
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(double(size) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

QString BatchModeReportName(int batchType)
{
    // The batch type is the index, so the names must stand in the order of the ba constants.
    static const char *const names[] = {"Batch Compile",
                                        "Batch Convert",
                                        "Batch Version Checker",
                                        "Batch Upgrade",
                                        "Batch Property Extractor",
                                        "Batch Library Manager",
                                        "Batch Long Comments Detector",
                                        "Batch PL/SQL Beautifier",
                                        "Batch Analyzer",
                                        "Batch Color Palette Changer"};
    // The bound belongs to the ten entries above; without it a wrong number would read past the
    // table.
    if (batchType < 0 || batchType > 9)
        throw BatchAdminError(QStringLiteral("unhandled batch mode!"));
    return QLatin1String(names[batchType]);
}

QString BatchModeTitle(int batchType)
{
    // A second set of names with the same index: these go into the header and footer of the text
    // reports, while those of BatchModeReportName go into the JSON data.
    static const char *const names[] = {"Compiler",
                                        "Converter",
                                        "Module Version Check",
                                        "Upgrader",
                                        "Property Extractor",
                                        "Library Manager",
                                        "Oversized Comments Detector",
                                        "PL/SQL Code Beautifier",
                                        "Module Report",
                                        "Color Palette Changer"};
    if (batchType < 0 || batchType > 9)
        throw BatchAdminError(QStringLiteral("unhandled batch type"));
    return QLatin1String(names[batchType]);
}

QString BatchFilterModeTitle(int filterMode)
{
    // Indexed by the filter mode, in the same order as the words that RunFromCLI accepts for
    // "FILTER". The two lists have to change together.
    static const char *const names[] = {"All Results", "Successful items only", "Warnings only",
                                        "Warnings & Errors only", "Errors only"};
    if (filterMode < bafAll || filterMode > bafError)
        throw BatchAdminError(QStringLiteral("unknown filtermode"));
    return QLatin1String(names[filterMode]);
}

QString BatchItemStateName(int state)
{
    // An item that has not been worked on has an empty name. The words go into the reports as they
    // are, so a template that compares them depends on their spelling.
    static const char *const names[] = {"", "PROCESSING", "WARNING", "SUCCESS", "ERROR"};
    if (state < bisNone || state > bisError)
        throw BatchAdminError(QStringLiteral("unhandled batch item state"));
    return QLatin1String(names[state]);
}

TBatchAdminApplicationModule::TBatchAdminApplicationModule(TApplicationManager *owner)
    : TApplicationModuleReportable(owner)
{
}

TBatchAdminApplicationModule::~TBatchAdminApplicationModule() = default;

void TBatchAdminApplicationModule::DoInit()
{
    // The engine has to exist before anything else here is used, since parameters, connection and
    // batch type are kept in it and not in the module.
    m_batch = new TOracleBatchAdmin(this);
    m_filterMode = bafAll;
    m_templateFilename.clear();
    m_showFullPaths = true;
    setTitle(QStringLiteral("Batch Admin"));
    // Five kinds get an entry. paramPage also has pages for the upgrade and the color change,
    // which are not offered here.
    AddSidebarItem(QStringLiteral("Compile"), TFrameClass::of<TFrameBatchAdminParamCompiler>(), 14);
    AddSidebarItem(QStringLiteral("Convert"), TFrameClass::of<TFrameBatchAdminParamConverter>(), 15);
    AddSidebarItem(QStringLiteral("Version Checker"), TFrameClass::of<TFrameBatchAdminParamModuleVersion>(), 16);
    AddSidebarItem(QStringLiteral("Property Extractor"), TFrameClass::of<TFrameBatchAdminParamPropExtractor>(), 17);
    AddSidebarItem(QStringLiteral("Library Manager"), TFrameClass::of<TFrameBatchAdminParamLibraryManager>(), 18);
}

void TBatchAdminApplicationModule::DoCleanup()
{
    delete m_batch;
    // With the pointer set to null, a second cleanup would delete null, which does nothing.
    m_batch = nullptr;
}

QString TBatchAdminApplicationModule::DBConnection() const
{
    return m_batch->DBConnection();
}

void TBatchAdminApplicationModule::setDBConnection(const QString &value)
{
    m_batch->setDBConnection(value);
}

QMap<QString, QString> &TBatchAdminApplicationModule::Parameters()
{
    // Hands out the engine's own map, so what a caller writes into it holds for the next run
    // without a setter.
    return m_batch->Parameters();
}

int TBatchAdminApplicationModule::BatchType() const
{
    return m_batch->BatchType();
}

void TBatchAdminApplicationModule::setBatchType(int value)
{
    m_batch->setBatchType(value);
}

TApplicationFrame *TBatchAdminApplicationModule::GetStartFrame()
{
    const int mode = QvarSettings().BatchAdminLastBatchMode();
    // The number comes from the settings and may fit no page. The range ends at the library
    // manager; the color change lies beyond it and is let in by itself, so the kinds between the
    // two, which have no page, are refused here.
    if ((mode < baCompile || mode > baLibraryManager) && mode != baChangeColor)
        throw BatchAdminError(QStringLiteral("last batch mode unknown"));
    return paramPage(mode, false);
}

TApplicationFrame *TBatchAdminApplicationModule::paramPage(int mode, bool reuseExisting)
{
    switch (mode) {
    case baCompile:
        return batchmodule::paramPage<TFrameBatchAdminParamCompiler>(this, reuseExisting);
    case baConvert:
        return batchmodule::paramPage<TFrameBatchAdminParamConverter>(this, reuseExisting);
    case baVersionChecker:
        return batchmodule::paramPage<TFrameBatchAdminParamModuleVersion>(this, reuseExisting);
    case baUpgrade:
        return batchmodule::paramPage<TFrameBatchAdminParamUpgrader>(this, reuseExisting);
    case baExtractProperty:
        return batchmodule::paramPage<TFrameBatchAdminParamPropExtractor>(this, reuseExisting);
    case baLibraryManager:
        return batchmodule::paramPage<TFrameBatchAdminParamLibraryManager>(this, reuseExisting);
    case baChangeColor:
        return batchmodule::paramPage<TFrameBatchAdminParamColorUpdater>(this, reuseExisting);
    // Known kinds without a page get a message of their own, apart from a number that is no batch
    // mode.
    case baDetectComments:
    case baBeautifier:
    case baAnalyzer:
        throw BatchAdminError(QStringLiteral("Not Yet Implemented!"));
    default:
        throw BatchAdminError(QStringLiteral("Unhandled batchmode"));
    }
}

TApplicationFrame *TBatchAdminApplicationModule::ShowParam(int mode, TApplicationFrame *oldFrame)
{
    TApplicationFrame *page = paramPage(mode, true);
    // The page asked for may be the one already showing; it must not be put in its own place.
    if (page == oldFrame)
        return page;
    if (oldFrame)
        ApplicationManager()->ReplaceFrame(page, oldFrame, true);
    else
        ShowFrame(page);
    return page;
}

TApplicationFrame *TBatchAdminApplicationModule::RunBatchAdmin(TApplicationFrame *oldFrame, int mode)
{
    // Set before the check, because CheckParameters reads the type from the engine to know what to
    // ask for.
    setBatchType(mode);
    // Null tells the caller that no run was started; the problems have been shown on the old page
    // by then. Without an old page Validate throws instead.
    if (!Validate(oldFrame))
        return nullptr;
    // Remembered only after the check, so GetStartFrame opens next time with the mode of a run
    // that was let through.
    QvarSettings().setBatchAdminLastBatchMode(mode);
    QvarSettings().SaveSettings();
    // An earlier result page shows rows of the item list that is replaced now:
    // it lets go of them and closes.
    for (TApplicationFrame *frame : Frames())
        if (auto *results = dynamic_cast<TFrameBatchAdmin *>(frame); results && results != oldFrame) {
            // The old frame is left out of this loop even if it is a result page itself, since
            // showResultsAndRun puts the new page in its place.
            results->DetachFromBatch();
            results->CloseForced();
        }
    m_batch->SetFilesToProcess(m_files);
    return showResultsAndRun(oldFrame);
}

TApplicationFrame *TBatchAdminApplicationModule::showResultsAndRun(TApplicationFrame *oldFrame)
{
    // The page is shown before the run starts, so that it is there when the first item is worked
    // on. The method returns while the run is still going on.
    auto *page = TApplicationFrame::create<TFrameBatchAdmin>(this);
    ShowPageInPlaceOf(this, page, oldFrame);
    m_batch->RunAsync();
    return page;
}

// Gathers the problems into one list rather than stopping at the first, so the user sees them
// together. An empty list means that the run may start and that a missing target folder has been
// made.
QStringList TBatchAdminApplicationModule::CheckParameters()
{
    QStringList problems;
    const QMap<QString, QString> &params = m_batch->Parameters();
    if (m_files.trimmed().isEmpty())
        problems << QStringLiteral("Select some files to process");

    // A missing target folder is only made once every check passed, so that
    // a refused run leaves nothing behind.
    QString folderToCreate;
    const auto targetFolderCheck = [&] {
        const QString folder = params.value(QStringLiteral("TARGETDIR"));
        if (!folder.isEmpty() && !QFileInfo(folder).isDir())
            folderToCreate = folder;
    };
    // value() gives an empty string for a key that is not there, so a missing and an empty
    // parameter are reported alike.
    const auto requireParameter = [&](const QString &name) {
        if (params.value(name).isEmpty())
            problems << QStringLiteral("Parameter ") + name + QStringLiteral(" is required.");
    };
    // An exception from the switch becomes one more entry of the list, and the problems found
    // before it are kept.
    try {
        switch (BatchType()) {
        case baCompile:
            if (DBConnection().isEmpty())
                problems << QStringLiteral("Database connection is required");
            targetFolderCheck();
            break;
        // A version check writes no file, so it has no target folder to look at.
        case baVersionChecker:
            break;
        case baLibraryManager: {
            if (!params.contains(QStringLiteral("OPERATIONMODE")))
                throw BatchAdminError(QStringLiteral("Operation Mode is missing!"));
            requireParameter(QStringLiteral("LIBRARY"));
            const int operation = params.value(QStringLiteral("OPERATIONMODE")).toInt();
            // These three look for the existing library in the module. With an empty name the
            // lookup finds nothing, and each item would only report that.
            if (operation == balmAddIfExists || operation == balmRemoveIfExists || operation == balmReplace)
                requireParameter(QStringLiteral("EXISTINGLIBRARY"));
            targetFolderCheck();
            break;
        }
        // The other known kinds need no parameter of their own at this point, only the target
        // folder if one is set. A number outside the batch types becomes a problem.
        default:
            if (BatchType() < baCompile || BatchType() > baChangeColor)
                throw BatchAdminError(QStringLiteral("unknown batchtype"));
            targetFolderCheck();
            break;
        }
    } catch (const std::exception &e) {
        problems << batchmodule::problemFromException(e);
    }
    QString refusal;
    // Asked for each batch type, also for those that do not require a connection. The call fills
    // in the text of the refusal.
    if (!ValidateDBConnection(DBConnection(), refusal))
        problems << refusal;
    if (problems.isEmpty() && !folderToCreate.isEmpty() && !QDir().mkpath(folderToCreate))
        problems << QStringLiteral("Directory \"") + folderToCreate
                        + QStringLiteral("\" does not exists and can not be created.");
    return problems;
}

// Tells of problems in two ways: a page gets them shown and the caller false, while a caller
// without a page, such as the command line, gets an exception that carries them.
bool TBatchAdminApplicationModule::Validate(TApplicationFrame *oldFrame)
{
    const QStringList problems = CheckParameters();
    if (problems.isEmpty())
        return true;
    if (!oldFrame)
        throw InvalidParameterException::fromProblems(problems);
    ShowInvalidParameters(oldFrame, problems);
    return false;
}

void TBatchAdminApplicationModule::WaitForFinished()
{
    m_batch->Tasklist()->WaitForFinish(true);
}

QStringList TBatchAdminApplicationModule::RequiredTemplateParts()
{
    // The parts that exportText fills without asking whether the template has them.
    // "BATCHITEMLINE" and "BATCHITEMCLOSE" are missing here because exportBatchItem looks for them
    // first and can do without.
    return {QStringLiteral("HEADER"), QStringLiteral("BATCHITEM"), QStringLiteral("FOOTER")};
}

// Reads the options, checks report and parameters, and only then starts the run. Each option is
// taken out of the parser as it is read, so its value has to be kept here.
void TBatchAdminApplicationModule::RunFromCLI(const TCLIParser &parser, bool &exitAfter)
{
    const QString out = parser.GetAndRemoveParameter(QStringLiteral("OUT"), QString());
    setDBConnection(parser.GetAndRemoveParameter(QStringLiteral("USERID"), QString()));
    m_templateFilename = parser.GetAndRemoveParameter(QStringLiteral("TEMPLATE"), QString());
    m_showFullPaths = !parser.GetAndRemoveSwitchParameter(QStringLiteral("REMOVEFILEPATHS"));

    const QStringList files = ReadCommandLineFiles(parser);
    // The file list is one text with a file on each line, the same form in which RunBatchAdmin
    // hands it to the engine.
    m_files = files.join(QStringLiteral("\r\n"));

    parser.GetAndRemoveRequiredParameter(QStringLiteral("MODE"));
    const QString mode = ReadCommandLineChoice(
        parser, QStringLiteral("MODE"), QString(),
        {QStringLiteral("COMPILE"), QStringLiteral("CONVERT"), QStringLiteral("EXTRACT"), QStringLiteral("CHECKVERSION"),
         QStringLiteral("LIBRARYMANAGER")},
        batchmodule::invalidValueText);
    QMap<QString, QString> &params = Parameters();
    // Emptied first, since some checks only ask whether a key is there, and a key left from an
    // earlier run would pass them.
    params.clear();
    // Files of sub-folders keep their place below the target folder, so that
    // same-named files of two folders do not meet there.
    const QString directory = parser.GetAndRemoveParameter(QStringLiteral("DIRECTORY"), QString());
    // Left out when empty, unlike "TARGETDIR", whose key the compiler items insist on even without
    // a value.
    if (!directory.isEmpty())
        params.insert(QStringLiteral("SOURCEDIR"), directory);
    const QString targetDir = parser.GetAndRemoveParameter(QStringLiteral("TARGETDIR"), QString());
    // A switch that is not given becomes "N". For "COMPILEALL" this overrides the "Y" that the
    // compiler item assumes when the parameter is missing.
    const auto yesNo = [&](const QString &name) {
        return parser.GetAndRemoveSwitchParameter(name) ? QStringLiteral("Y") : QStringLiteral("N");
    };

    if (mode == u"COMPILE") {
        setBatchType(baCompile);
        params.insert(QStringLiteral("COMPILEALL"), yesNo(QStringLiteral("COMPILEALL")));
        params.insert(QStringLiteral("TARGETDIR"), targetDir);
    } else if (mode == u"CONVERT") {
        setBatchType(baConvert);
        const QStringList modes{QStringLiteral("binarytotext"), QStringLiteral("texttobinary"),
                                QStringLiteral("binarytoxml"), QStringLiteral("xmltobinary")};
        const QString convertMode = ReadCommandLineChoice(parser, QStringLiteral("CONVERTMODE"), modes.first(), modes,
                                                          batchmodule::invalidValueText, TChoiceCase::Lower);
        // The place in the list is the mode number: "texttobinary" is passed on as "1" and
        // "xmltobinary" as "3". The words must therefore keep the order of the bac constants.
        params.insert(QStringLiteral("CONVERTMODE"), QString::number(modes.indexOf(convertMode)));
        params.insert(QStringLiteral("TARGETDIR"), targetDir);
    } else if (mode == u"EXTRACT") {
        // No filter, format or template is set for the extraction, so its items fall back to all
        // properties, HTM and the default templates. The "TEMPLATE" read above is for the report
        // of the batch run.
        setBatchType(baExtractProperty);
        params.insert(QStringLiteral("TARGETDIR"), targetDir);
    } else if (mode == u"CHECKVERSION") {
        setBatchType(baVersionChecker);
    } else {
        // Only the library manager is left of the five accepted words.
        setBatchType(baLibraryManager);
        params.insert(QStringLiteral("TARGETDIR"), targetDir);
        for (const QString &name : {QStringLiteral("LIBRARY"), QStringLiteral("EXISTINGLIBRARY")})
            params.insert(name, parser.GetAndRemoveParameter(name, QString()));
        params.insert(QStringLiteral("WITHPATH"), yesNo(QStringLiteral("WITHPATH")));
        const QStringList operations{QStringLiteral("add"), QStringLiteral("addifexists"), QStringLiteral("remove"),
                                     QStringLiteral("removeifexists"), QStringLiteral("replace")};
        const QString operation = ReadCommandLineChoice(parser, QStringLiteral("OPERATION"), operations.first(),
                                                        operations, batchmodule::invalidValueText, TChoiceCase::Lower);
        // Again the place in the list is the number, from "0" for "add" to "4" for "replace", so
        // the words must follow the balm constants.
        params.insert(QStringLiteral("OPERATIONMODE"), QString::number(operations.indexOf(operation)));
    }

    const QStringList filters{QStringLiteral("ALL"), QStringLiteral("SUCCESS"), QStringLiteral("WARNING"),
                              QStringLiteral("WARNINGERROR"), QStringLiteral("ERROR")};
    // The third list whose order counts: "WARNINGERROR" has index 3, which FilterModule must know
    // as bafWarningError.
    m_filterMode = int(filters.indexOf(
        ReadCommandLineChoice(parser, QStringLiteral("FILTER"), filters.first(), filters, batchmodule::invalidValueText)));

    // The report is checked before any file is touched.
    TOutputFormat format = tofAutodetect;
    // Without "OUT" the format stays at autodetect and is not used, since that path returns before
    // the export.
    if (!out.isEmpty())
        format = CheckCommandLineReport(out, m_templateFilename, RequiredTemplateParts(), files);
    m_batch->SetFilesToProcess(m_files);
    // Called without a page, so problems come as an exception and the result need not be looked
    // at.
    Validate(nullptr);

    if (out.isEmpty()) {
        // The result page follows the run; it needs a window to show it in.
        if (!hasManager() || !ApplicationManager()->OnShowFrame)
            throw UserErrorException(QStringLiteral("BATCH without OUT needs a display to show its result page: give "
                                                 "OUT=<report file>"));
        // The run has only been started when this method returns; the program has to stay open for
        // it.
        exitAfter = false;
        showResultsAndRun(nullptr);
        return;
    }

    // Runs to the end before it returns, so that the report finds finished items.
    m_batch->Run();
    ExportReportAs(*this, out, format);
    // One item in error is enough, and warnings do not count. All items are looked at, also those
    // that the report's filter has left out.
    for (const TOracleBatchAdminItemBase *item : m_batch->BatchItems())
        if (item->ItemState() == bisError) {
            MarkItemsFailed();
            break;
        }
}

bool TBatchAdminApplicationModule::FilterModule(const TOracleBatchAdminItemBase *modobj) const
{
    // Shared by the JSON data and the text reports, so both show the same items. An item not yet
    // worked on, or still in work, passes only when the filter lets everything through.
    const TBatchItemState state = modobj->ItemState();
    switch (m_filterMode) {
    case bafAll:
        return true;
    case bafSuccess:
        return state == bisSuccess;
    case bafWarning:
        return state == bisWarning;
    case bafWarningError:
        return state == bisWarning || state == bisError;
    case bafError:
        return state == bisError;
    default:
        throw BatchAdminError(QStringLiteral("unknown filtermode"));
    }
}

// ---------------------------------------------------------------- report data

TJson TBatchAdminApplicationModule::exportLineToJSON(const TOracleBatchAdminLineItem &obj) const
{
    TJson line = TJson::object();
    // Fixed, not a running number: each line carries 1 and each module 0.
    line["Index"] = 1;
    line["Text"] = batchmodule::utf8(obj.Text());
    line["TextGray"] = batchmodule::utf8(obj.GrayText());
    line["TextIndented"] = batchmodule::utf8(QStringLiteral("  ") + obj.Text());
    line["IMG"] = batchmodule::utf8(obj.ImageFilename());
    line["HasChildren"] = false;
    return line;
}

TJson TBatchAdminApplicationModule::exportModuleToJSON(const TOracleBatchAdminItemBase &obj) const
{
    TJson module = TJson::object();
    module["Index"] = 0;
    module["Filename"] = batchmodule::utf8(obj.Filename());
    module["Value"] = batchmodule::utf8(obj.DisplayText());
    // The size goes out twice, as a plain number of bytes to reckon with and below as text in KB.
    module["Filesize"] = obj.Filesize();
    module["FilesizeText"] = batchmodule::utf8(BatchFileSizeText(obj.Filesize()));
    module["Filedate"] = batchmodule::utf8(StringCollection->DateTimeShortOracle(obj.Filedate()));
    module["ValueGray"] = batchmodule::utf8(obj.DisplayGrayText());
    module["IMG"] = batchmodule::utf8(obj.ImageFilename());
    module["ValueIMG"] = batchmodule::utf8(obj.StateImageFilename());
    module["State"] = batchmodule::utf8(BatchItemStateName(obj.ItemState()));
    TJson lines = TJson::array();
    for (const TOracleBatchAdminLineItem *line : obj.Lines())
        lines.push_back(exportLineToJSON(*line));
    // The array is not used again, so it is moved in rather than copied with its lines.
    module["Lines"] = std::move(lines);
    return module;
}

TJson TBatchAdminApplicationModule::GetReportData()
{
    TJson data = TJson::object();
    const TReportingSystemInfo systemInfo;
    data["SystemInfo"] = TTemplateManager::ObjectToJSON(&systemInfo);
    data["BatchMode"] = batchmodule::utf8(BatchModeReportName(BatchType()));
    // Counts all items, not only those that pass the filter: with ten items, two of them in error,
    // and the filter on errors, this is 10 while "Modules" has two entries. "ITEMCOUNT" in the
    // text reports counts the same way.
    data["ModuleCount"] = m_batch->BatchItems().size();
    TJson modules = TJson::array();
    for (const TOracleBatchAdminItemBase *item : m_batch->BatchItems())
        if (FilterModule(item))
            modules.push_back(exportModuleToJSON(*item));
    data["Modules"] = std::move(modules);
    return data;
}

// ---------------------------------------------------------------- exports

void TBatchAdminApplicationModule::exportHeaderFooter(TExportBuilder &eb, const QString &partname, bool htmlencode)
{
    // Header and footer are filled with the same values; only the name of the part differs, so a
    // template may use each field in either place.
    TExportBuilderParameters params;
    params.AddParameter(QStringLiteral("BASEDIRECTORY"), GetExportHTMLBaseLocation(), htmlencode);
    params.AddParameter(QStringLiteral("TITLE"), Title(), htmlencode);
    params.AddParameter(QStringLiteral("CURRENTDATE"),
                        StringCollection->DateTimeShortOracle(QDateTime::currentDateTime()), htmlencode);
    params.AddParameter(QStringLiteral("ITEMCOUNT"), QString::number(m_batch->BatchItems().size()), htmlencode);
    params.AddParameter(QStringLiteral("EXECTIME"), StringCollection->MillisecondsToString(m_batch->ExecutionTime()),
                        htmlencode);
    params.AddParameter(QStringLiteral("DBCONNECTION"), StripConnectStringPassword(DBConnection()), htmlencode);
    params.AddParameter(QStringLiteral("FILTERMODE"), BatchFilterModeTitle(m_filterMode), htmlencode);
    params.AddParameter(QStringLiteral("MODE"), BatchModeTitle(BatchType()), htmlencode);
    QString plain;
    QString html;
    const QMap<QString, QString> &batchParams = m_batch->Parameters();
    for (auto it = batchParams.constBegin(); it != batchParams.constEnd(); ++it) {
        // The map runs in key order, so the text does not depend on the order of insertion. For
        // example, "LIBRARY=utils.pll OPERATIONMODE=0 ", with a blank after each pair.
        plain += it.key() + QLatin1Char('=') + it.value() + QLatin1Char(' ');
        // The value is encoded here, because the whole text is added below without encoding;
        // otherwise its line breaks would show up as text.
        html += it.key() + QLatin1Char('=') + TextToHTML(it.value()) + QStringLiteral("<br/>");
    }
    params.AddParameter(QStringLiteral("BATCHPARAMS"), plain, htmlencode);
    params.AddParameter(QStringLiteral("BATCHPARAMSHTML"), html, false);
    eb.AddPart(partname, params);
}

void TBatchAdminApplicationModule::addItemParameters(TExportBuilderParameters &params,
                                                     const TOracleBatchAdminItemBase &obj, bool htmlencode) const
{
    // A negative index means that there is no image; the field is then empty rather than a tag
    // that leads nowhere.
    const auto image = [](int index, const QString &file) {
        return index < 0 ? QString() : QStringLiteral("<img src=\"") + file + QStringLiteral("\" />");
    };
    const auto url = [](int index, const QString &file) { return index < 0 ? QString() : file; };
    // Added without encoding, as the field holds a finished tag that would otherwise appear as
    // text in the page.
    params.AddParameter(QStringLiteral("FILEIMAGE"), image(obj.ImageIndex(), obj.ImageFilename()), false);
    params.AddParameter(QStringLiteral("FILEIMAGEURL"), url(obj.ImageIndex(), obj.ImageFilename()), false);
    params.AddParameter(QStringLiteral("BASEDIRECTORY"), GetExportHTMLBaseLocation(), htmlencode);
    // With "REMOVEFILEPATHS" only the name is shown: "/src/orders.fmb" becomes "orders.fmb".
    params.AddParameter(QStringLiteral("FILENAME"),
                        m_showFullPaths ? obj.Filename() : QFileInfo(obj.Filename()).fileName(), htmlencode);
    params.AddParameter(QStringLiteral("FILEDATE"), StringCollection->DateTimeShortOracle(obj.Filedate()), htmlencode);
    params.AddParameter(QStringLiteral("FILESIZE"), BatchFileSizeText(obj.Filesize()), htmlencode);
    params.AddParameter(QStringLiteral("RESULTTEXT"), obj.DisplayText(), htmlencode);
    params.AddParameter(QStringLiteral("RESULTTEXTGRAY"), obj.DisplayGrayText(), htmlencode);
    params.AddParameter(QStringLiteral("RESULTTEXTALL"), obj.DisplayText() + QLatin1Char(' ') + obj.DisplayGrayText(),
                        htmlencode);
    params.AddParameter(QStringLiteral("STATUS"), BatchItemStateName(obj.ItemState()), htmlencode);
    params.AddParameter(QStringLiteral("STATUSIMAGE"), image(obj.StateImageIndex(), obj.StateImageFilename()), false);
    params.AddParameter(QStringLiteral("STATUSIMAGEURL"), url(obj.StateImageIndex(), obj.StateImageFilename()), false);
}

void TBatchAdminApplicationModule::exportBatchItem(TExportBuilder &eb, const TOracleBatchAdminItemBase &obj,
                                                   bool htmlencode)
{
    // Writes the item, then its lines, then the closing part, so a template can open a block in
    // "BATCHITEM" and end it in "BATCHITEMCLOSE". Both get the same values.
    TExportBuilderParameters params;
    addItemParameters(params, obj, htmlencode);
    eb.AddPart(QStringLiteral("BATCHITEM"), params);
    const QList<TOracleBatchAdminLineItem *> lines = obj.Lines();
    // A template without a line part leaves the lines out; the item itself is still written.
    if (!lines.isEmpty() && eb.HasTextPart(QStringLiteral("BATCHITEMLINE")))
        for (const TOracleBatchAdminLineItem *line : lines)
            exportBatchLine(eb, *line, htmlencode);
    if (eb.HasTextPart(QStringLiteral("BATCHITEMCLOSE")))
        eb.AddPart(QStringLiteral("BATCHITEMCLOSE"), params);
}

void TBatchAdminApplicationModule::exportBatchLine(TExportBuilder &eb, const TOracleBatchAdminLineItem &lin,
                                                   bool htmlencode)
{
    // Built like the fields of an item, but with names of their own that begin with "LINE". The
    // image follows the same rule: none for a negative index, and no encoding for the finished
    // tag.
    TExportBuilderParameters params;
    const int index = lin.ImageIndex();
    const QString file = lin.ImageFilename();
    params.AddParameter(QStringLiteral("LINEIMAGE"),
                        index < 0 ? QString() : QStringLiteral("<img src=\"") + file + QStringLiteral("\" />"), false);
    params.AddParameter(QStringLiteral("LINEIMAGEURL"), index < 0 ? QString() : file, false);
    params.AddParameter(QStringLiteral("BASEDIRECTORY"), GetExportHTMLBaseLocation(), htmlencode);
    params.AddParameter(QStringLiteral("LINETEXT"), lin.Text(), htmlencode);
    params.AddParameter(QStringLiteral("LINETEXTGRAY"), lin.GrayText(), htmlencode);
    params.AddParameter(QStringLiteral("LINETEXTALL"), lin.Text() + QLatin1Char(' ') + lin.GrayText(), htmlencode);
    eb.AddPart(QStringLiteral("BATCHITEMLINE"), params);
}

void TBatchAdminApplicationModule::exportText(const QString &filenm, bool html)
{
    // Serves both text formats. The flag chooses the default template, whether values are encoded
    // for HTML and how the file is saved; a template given by the user takes the place of either
    // default.
    TExportBuilder eb;
    if (!m_templateFilename.isEmpty())
        eb.LoadTemplate(m_templateFilename);
    else
        eb.LoadDefaultTemplate(html ? QStringLiteral("BatchAdmin.htm") : QStringLiteral("BatchAdmin.txt"));
    exportHeaderFooter(eb, QStringLiteral("HEADER"), html);
    // The filter acts on whole items: one that passes is written with all its lines.
    for (const TOracleBatchAdminItemBase *item : m_batch->BatchItems())
        if (FilterModule(item))
            exportBatchItem(eb, *item, html);
    exportHeaderFooter(eb, QStringLiteral("FOOTER"), html);
    eb.SaveToFile(filenm, html ? emUnicode : emAutodetect);
}

void TBatchAdminApplicationModule::ExportToHTML(const QString &filenm)
{
    exportText(filenm, true);
}

void TBatchAdminApplicationModule::ExportToTEXT(const QString &filenm)
{
    exportText(filenm, false);
}

void TBatchAdminApplicationModule::ExportToJSON(const QString &filenm)
{
    // Unlike the two exports above, this one and the two below fill no template parts here; they
    // pass on only the file and the format.
    RunExportToFile(filenm, tofJSON);
}

void TBatchAdminApplicationModule::ExportToXML(const QString &filenm)
{
    RunExportToFile(filenm, tofXML);
}

void TBatchAdminApplicationModule::ExportToExcel(const QString &filenm)
{
    RunExportToFile(filenm, tofExcel);
}
