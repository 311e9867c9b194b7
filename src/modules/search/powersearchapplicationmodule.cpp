/*
 * Runs file searches from parameter pages or from a command line, and shows the hits on a result
 * page or writes them as a report. For a page, ApplyCommonSettings takes the shared options into
 * the settings and the module, and RunPowerSearch then validates them, closes earlier result pages
 * and starts the search. For a command line, RunFromCLI fills the same values through
 * ReadCommandLine and either opens the result page or searches to the end and writes the report.
 * The file list and the property criteria are working values of the module, copied into the search
 * object before a run. DoInit must come first, because it makes the search object and the criteria
 * that later methods use without a null check.
 */
#include "modules/search/powersearchapplicationmodule.h"

#include "core/cli/cliparser.h"
#include "core/plsql/plsqlparser.h"
#include "core/system/systemexception.h"
#include "model/search/powersearchmodule.h"
#include "modules/common/taskcommandline.h"
#include "modules/common/reportexport.h"
#include "modules/common/fileselection/fileselectionframe.h"
#include "modules/search/pages/powersearchcommonparams.h"
#include "modules/search/pages/powersearchparampages.h"
#include "modules/search/pages/powersearchresultpage.h"
#include "modules/search/pages/propertysearchpages.h"
#include "modules/search/powersearchreportstream.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startup/exitcode.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace powersearchmodule {

// Ties a "MODE" value to its search mode. ReadCommandLine offers the option names as the accepted
// choices and then looks the chosen one up here.
struct ModeEntry
{
    const char *option;  // the command line's "MODE" value
    TPowerSearchMode mode;
};

// Property search has no entry, so a command line cannot select it. "SIMPLE" must stay in the
// table, because ReadCommandLine uses it as the default and looks it up like any other value.
const ModeEntry CommandLineModes[] = {
    {"SIMPLE", psSimpleSearch},
    {"MULTI", psMultiSearch},
    {"REGEXPRESSION", psAdvancedSearch},
    {"REPLACE", psSearchReplace},
};

// The side bar in its order: search and replace comes before the regular expression.
struct SidebarEntry
{
    // Shown through QLatin1String, so the text must be Latin-1. An ampersand is doubled because Qt
    // reads a single one as the mark of a shortcut key.
    const char *caption;
    int image;
    TFrameClass frameClass;
};

// A side-bar item reopens the module's page of its class when there is one.
template <class T>
TFrameClass reusedPage()
{
    // The meta object names the page's class without making a page; the function finds or makes
    // the page when it is called, with the module passed to it as owner.
    return {&T::staticMetaObject,
            [](TApplicationModule *owner) -> TApplicationFrame * { return owner->CreateFindFrameClass<T>(); }};
}

const SidebarEntry SidebarItems[] = {
    {"Simple Search", 1, reusedPage<TFramePowerSearchParamSimpleSearch>()},
    {"Multi Search", 2, reusedPage<TFramePowerSearchParamMultiSearch>()},
    {"Search && Replace", 3, reusedPage<TFramePowerSearchParamSearchReplace>()},
    {"Regular Expression Search", 4, reusedPage<TFramePowerSearchParamAdvancedSearch>()},
    {"Property Search", 5, reusedPage<TFramePowerSearchParamPropertySearch>()},
};

// Goes to the file selection as a value of its own beside the stored mask, whichever way
// LoadCommonSettings fills the selection.
const QString DefaultFileMask = QStringLiteral("*.fmb;*.mmb;*.olb;*.pll;*.rdf;*.sql;*.txt;");

} // namespace powersearchmodule

TPowerSearchApplicationModule::TPowerSearchApplicationModule(TApplicationManager *owner)
    : TApplicationModuleReportable(owner)
{
}

// Defined here, where the types held by the unique pointers are complete, as deleting them
// requires.
TPowerSearchApplicationModule::~TPowerSearchApplicationModule() = default;

void TPowerSearchApplicationModule::DoInit()
{
    // The base class is set up before anything is added to it; DoCleanup goes the other way and
    // calls the base last.
    TApplicationModuleReportable::DoInit();
    m_search = std::make_unique<TOraclePowerSearch>();
    m_filterMode = psfAll;
    m_showHierarchical = true;
    // The module's own criteria, apart from those inside the search object. Editing them does not
    // touch a search until they are assigned to it at the start of a run.
    m_searchProperties = std::make_unique<TOraclePowerSearchProperties>();
    m_templateFilename.clear();
    setTitle(QStringLiteral("Search"));
    for (const auto &item : powersearchmodule::SidebarItems)
        AddSidebarItem(QLatin1String(item.caption), item.frameClass, item.image);
}

void TPowerSearchApplicationModule::DoCleanup()
{
    // The pages are gone; the shared options page they held goes with the module.
    delete m_commonParams.data();
    // Cleared so that no pointer to the deleted page stays behind. Deleting null does nothing, so
    // cleanup also works when the options page was never asked for.
    m_commonParams = nullptr;
    m_search.reset();
    m_searchProperties.reset();
    TApplicationModuleReportable::DoCleanup();
}

TApplicationFrame *TPowerSearchApplicationModule::GetStartFrame()
{
    // The stored mode is a plain number from the settings, so it is checked before use. Without
    // the range check, a number outside the known modes would fall to the default branch and open
    // the property search page.
    const int mode = QvarSettings().PowerSearchLastSearchMode();
    if (mode < psSimpleSearch || mode > psPropertySearch)
        throw PowerSearchException(QStringLiteral("last search mode unknown"));
    switch (mode) {
    case psSimpleSearch: return CreateFindFrameClass<TFramePowerSearchParamSimpleSearch>();
    case psMultiSearch: return CreateFindFrameClass<TFramePowerSearchParamMultiSearch>();
    case psAdvancedSearch: return CreateFindFrameClass<TFramePowerSearchParamAdvancedSearch>();
    case psSearchReplace: return CreateFindFrameClass<TFramePowerSearchParamSearchReplace>();
    default: return CreateFindFrameClass<TFramePowerSearchParamPropertySearch>();
    }
}

TFramePowerSearchCommonParams *TPowerSearchApplicationModule::CommonParamFrame()
{
    // Made at the first request and then shared, so the parameter pages show the same options
    // widgets and a value entered on one is there on the next. It is made without a parent;
    // DoCleanup deletes it.
    if (!m_commonParams)
        m_commonParams = new TFramePowerSearchCommonParams();
    return m_commonParams;
}

void TPowerSearchApplicationModule::LoadCommonSettings()
{
    // Only the first call fills the options. Later calls return here, so that moving to another
    // parameter page does not overwrite what the user has entered with the stored values.
    if (m_commonLoaded)
        return;
    // Set before the widgets are filled, so a call made while they are being filled returns at
    // once.
    m_commonLoaded = true;
    const TQvarSettings &settings = QvarSettings();
    TFramePowerSearchCommonParams *common = CommonParamFrame();
    common->setDBConnection(settings.PowerSearchDB());
    common->seAdjoiningLines()->setValue(settings.PowerSearchLinesBeforeAfter());
    common->cbCaseSensitive()->setChecked(settings.PowerSearchMatchCase());
    common->cbIgnoreComments()->setChecked(settings.PowerSearchIgnoreComments());
    common->cbIgnoreStrings()->setChecked(settings.PowerSearchIgnoreStrings());
    common->cbWholeWords()->setChecked(settings.PowerSearchWholeWords());
    common->cbIgnoreSubclassed()->setChecked(settings.PowerSearchIgnoreSubclassed());
    common->cbBinaryScan()->setChecked(settings.PowerSearchBinaryScanEnabled());
    TFrameFileSelection *files = common->FileSelection();
    // A file list preselected for this module takes the place of the stored selection mode and
    // files. Directory, subdirectory choice and mask still come from the settings. An empty
    // preselection counts as none.
    if (m_filesPreselect && !m_files.isEmpty())
        files->Init(true, m_files, settings.PowerSearchDirectory(), settings.PowerSearchIncSubdir(),
                    settings.PowerSearchDirFileMask(), powersearchmodule::DefaultFileMask);
    else
        files->Init(settings.PowerSearchSelMode(), settings.PowerSearchFiles(), settings.PowerSearchDirectory(),
                    settings.PowerSearchIncSubdir(), settings.PowerSearchDirFileMask(),
                    powersearchmodule::DefaultFileMask);
}

// Writes the options twice: to the settings, for the next time, and to the module, for the coming
// search. An option added here also needs its line in LoadCommonSettings, or it will be saved but
// not shown again.
void TPowerSearchApplicationModule::ApplyCommonSettings()
{
    TQvarSettings &settings = QvarSettings();
    TFramePowerSearchCommonParams *common = CommonParamFrame();
    const TFrameFileSelection *files = common->FileSelection();
    settings.setPowerSearchIncSubdir(files->IncludeSubdirs());
    settings.setPowerSearchSelMode(files->FileSelectionMode());
    settings.setPowerSearchFiles(files->Files());
    settings.setPowerSearchDirectory(files->Directory());
    settings.setPowerSearchDirFileMask(files->DirectoryFileMask());
    settings.setPowerSearchDB(common->DBConnection());
    SetDBConnection(common->DBConnection());
    settings.setPowerSearchLinesBeforeAfter(common->seAdjoiningLines()->value());
    SetAdjoiningLines(common->seAdjoiningLines()->value());
    settings.setPowerSearchMatchCase(common->cbCaseSensitive()->isChecked());
    // The setting holds "match case" while the module holds "ignore case", so the value is turned
    // round: a checked box stores true in the settings and passes false here.
    SetIgnoreCase(!common->cbCaseSensitive()->isChecked());
    settings.setPowerSearchIgnoreComments(common->cbIgnoreComments()->isChecked());
    SetIgnoreComments(common->cbIgnoreComments()->isChecked());
    settings.setPowerSearchIgnoreStrings(common->cbIgnoreStrings()->isChecked());
    SetIgnoreStrings(common->cbIgnoreStrings()->isChecked());
    settings.setPowerSearchWholeWords(common->cbWholeWords()->isChecked());
    SetWholeWordsOnly(common->cbWholeWords()->isChecked());
    settings.setPowerSearchIgnoreSubclassed(common->cbIgnoreSubclassed()->isChecked());
    SetIgnoreSubclassed(common->cbIgnoreSubclassed()->isChecked());
    settings.setPowerSearchBinaryScanEnabled(common->cbBinaryScan()->isChecked());
    SetBinaryScanEnabled(common->cbBinaryScan()->isChecked());
    // Comes after the last setter, so one save covers all the options.
    settings.SaveSettings();
    // Takes the resulting file names as one text. Validate checks this text, and RunPowerSearch
    // hands it to the search, so both rely on this method having run after the last change to the
    // selection.
    m_files = files->GetAllFilenamesText();
    // From here on the list comes from the page's own selection and no longer counts as
    // preselected.
    m_filesPreselect = false;
}

// Puts the page in the old frame's place, or shows it on its own when there is no old frame.
// freeOld matters only when there is a frame to replace.
void TPowerSearchApplicationModule::ShowParamPage(TApplicationFrame *page, TApplicationFrame *oldFrame, bool freeOld)
{
    // The finder may return the very page that is already shown. Replacing it with itself, with
    // freeOld set, would free the page the caller is about to get back.
    if (page == oldFrame)
        return;
    if (oldFrame)
        ApplicationManager()->ReplaceFrame(page, oldFrame, freeOld);
    else
        ShowFrame(page);
}

TFramePowerSearchParamSimpleSearch *TPowerSearchApplicationModule::ShowSimpleSearchParam(TApplicationFrame *oldFrame)
{
    auto *page = CreateFindFrameClass<TFramePowerSearchParamSimpleSearch>();
    ShowParamPage(page, oldFrame, true);
    return page;
}

TFramePowerSearchParamMultiSearch *TPowerSearchApplicationModule::ShowMultiSearchParam(TApplicationFrame *oldFrame)
{
    auto *page = CreateFindFrameClass<TFramePowerSearchParamMultiSearch>();
    ShowParamPage(page, oldFrame, true);
    return page;
}

TFramePowerSearchParamSearchReplace *TPowerSearchApplicationModule::ShowSearchReplaceParam(TApplicationFrame *oldFrame)
{
    auto *page = CreateFindFrameClass<TFramePowerSearchParamSearchReplace>();
    ShowParamPage(page, oldFrame, true);
    return page;
}

TFramePowerSearchParamAdvancedSearch *TPowerSearchApplicationModule::ShowAdvancedSearchParam(
    TApplicationFrame *oldFrame)
{
    auto *page = CreateFindFrameClass<TFramePowerSearchParamAdvancedSearch>();
    // Unlike the other search pages, this one frees the old frame only if it belongs to another
    // module; a page of this module is kept. Without an old frame the value is false and has no
    // effect.
    ShowParamPage(page, oldFrame, oldFrame && oldFrame->Module() != this);
    return page;
}

TFramePowerSearchParamPropertySearch *TPowerSearchApplicationModule::ShowPropertySearchParam(
    TApplicationFrame *oldFrame)
{
    auto *page = CreateFindFrameClass<TFramePowerSearchParamPropertySearch>();
    ShowParamPage(page, oldFrame, true);
    return page;
}

TFramePowerSearchParamPropertySearchEdit *TPowerSearchApplicationModule::ShowPropertySearchEditParam(
    TApplicationFrame *oldFrame)
{
    // A new editor is made for each call instead of reusing an open one, so it starts from the
    // module's current criteria. The old page is not freed, because the editor returns to it.
    auto *page = TApplicationFrame::create<TFramePowerSearchParamPropertySearchEdit>(this);
    ShowParamPage(page, oldFrame, false);
    return page;
}

namespace {

TSearchPropertyViewerHook &propertyViewerHook()
{
    // A local static is made at the first call, so the hook can be set even while other static
    // objects are still being initialised.
    static TSearchPropertyViewerHook hook;
    return hook;
}

} // namespace

void SetSearchPropertyViewerHook(TSearchPropertyViewerHook hook)
{
    propertyViewerHook() = std::move(hook);
}

TApplicationFrame *TPowerSearchApplicationModule::ShowPropertyViewer(TOracleModuleProperty *prop, int line)
{
    // Returns null when no hook has been set, so callers must be ready to get no viewer.
    return propertyViewerHook() ? propertyViewerHook()(this, prop, line) : nullptr;
}

QStringList TPowerSearchApplicationModule::ExportTemplateParts()
{
    // RunFromCLI checks a command line's template against these same names, before the search
    // starts.
    return {QStringLiteral("HEADER"), QStringLiteral("CONTENTROW"), QStringLiteral("FOOTER")};
}

// Gathers all problems before reporting, so the user sees them together. With a frame they are
// shown on it and the result is false; without one they are thrown, so a call with null either
// returns true or does not return. SearchMode and the file list must be set beforehand.
bool TPowerSearchApplicationModule::Validate(TApplicationFrame *oldFrame)
{
    QStringList problems;
    if (m_files.trimmed().isEmpty())
        problems << QStringLiteral("Select some files to search");
    switch (SearchMode()) {
    case psSimpleSearch:
    case psMultiSearch:
    case psAdvancedSearch:
        if (SearchText().isEmpty())
            problems << QStringLiteral("Enter a search text");
        break;
    case psSearchReplace:
        if (SearchText().isEmpty())
            problems << QStringLiteral("Enter a search text");
        if (ReplaceWith().isEmpty())
            problems << QStringLiteral("Enter a replace text");
        break;
    case psPropertySearch: {
        if (m_searchProperties->Count() == 0) {
            problems << QStringLiteral("Enter at least 1 search condition");
            // Leaves only the switch: the database connection is still checked below, and its
            // problem is reported along with this one.
            break;
        }
        bool formsOnly = false;
        bool reportsOnly = false;
        for (int i = 0; i < m_searchProperties->Count(); ++i) {
            const TOraclePowerSearchProperty *prop = m_searchProperties->SearchProperty(i);
            const bool forms = prop->IsFormsProperty();
            const bool reports = prop->IsReportsProperty();
            // A property that belongs to both kinds sets neither flag. For example, a Forms
            // property with a shared one is accepted, but adding a Reports property sets both
            // flags, and the search is refused because no single file could meet every condition.
            formsOnly = formsOnly || (forms && !reports);
            reportsOnly = reportsOnly || (reports && !forms);
        }
        if (formsOnly && reportsOnly)
            problems << QStringLiteral("Search condition contains Forms only and Reports only properties");
        break;
    }
    default:
        throw PowerSearchException(QStringLiteral("unknown searchmode"));
    }
    QString dbError;
    if (!ValidateDBConnection(DBConnection(), dbError))
        problems << dbError;
    if (problems.isEmpty())
        return true;
    // On the command line there is no page to show the problems on, so they go to the caller as an
    // exception.
    if (!oldFrame)
        throw InvalidParameterException::fromProblems(problems);
    QStringList lines;
    for (const QString &problem : problems)
        lines << QStringLiteral("\u25B8 ") + problem;
    oldFrame->ShowFrameMessage(fmtInvParam, QStringLiteral("One or more invalid parameters:"),
                               lines.join(QStringLiteral("\r\n")), 0);
    return false;
}

// Decides whether a row of the result list is visible. A null itmobj asks about the file's own
// row, otherwise about an item within the file.
bool TPowerSearchApplicationModule::FilterModule(const TOraclePowerSearchModule *modobj,
                                                 const TOracleModuleBase *itmobj) const
{
    const TPowerSearchItemState state = modobj->ItemState();
    // Files not yet finished pass the warning and error filters, because their outcome is still
    // open; they drop out once they end in another state.
    const bool waiting = state == pisNone || state == pisProcessing;
    switch (m_filterMode) {
    case psfAll: return true;
    case psfFound: return modobj->FindHits() > 0;
    // This filter and the two below hide item rows and list files only. The "found" filter looks
    // at the file's hits alone, so an item row is shown whenever its file has a hit.
    case psfNotFound: return !itmobj && modobj->FindHits() == 0;
    case psfWarning: return !itmobj && (waiting || state == pisWarning);
    case psfError: return !itmobj && (waiting || state == pisError);
    }
    // Reached only by a value outside the cases above. Leaving out a default branch lets the
    // compiler warn when a new filter mode is not handled.
    throw PowerSearchException(QStringLiteral("unknown filtermode"));
}

void TPowerSearchApplicationModule::ReadCommandLine(const TCLIParser &parser, QString &out)
{
    setRunningFromCLI(true);
    out = parser.GetAndRemoveParameter(QStringLiteral("OUT"), QString());
    SetDBConnection(parser.GetAndRemoveParameter(QStringLiteral("USERID"), QString()));
    m_templateFilename = parser.GetAndRemoveParameter(QStringLiteral("TEMPLATE"), QString());
    // Joined with the same line break that RunFromCLI splits on to get the single names back.
    m_files = ReadCommandLineFiles(parser).join(QStringLiteral("\r\n"));
    // Needed for a search shown on the result page: startInteractive does not set the files again,
    // as RunPowerSearch does.
    m_search->SetFilesToProcess(m_files);

    SetWholeWordsOnly(parser.GetAndRemoveSwitchParameter(QStringLiteral("WHOLEWORDS")));
    // The switch asks for case sensitivity while the module stores the opposite, so leaving it out
    // means that case is ignored.
    SetIgnoreCase(!parser.GetAndRemoveSwitchParameter(QStringLiteral("CASESENSITIVE")));
    SetIgnoreComments(parser.GetAndRemoveSwitchParameter(QStringLiteral("IGNORECOMMENTS")));
    SetIgnoreStrings(parser.GetAndRemoveSwitchParameter(QStringLiteral("IGNORESTRINGS")));
    SetIgnoreSubclassed(parser.GetAndRemoveSwitchParameter(QStringLiteral("IGNOREINHERITEDPROPS")));
    // The result page offers 0 to 10 lines around a hit; the command line the same.
    SetAdjoiningLines(ReadCommandLineAdjoiningLines(parser));

    QStringList modeNames;
    for (const auto &entry : powersearchmodule::CommandLineModes)
        modeNames << QLatin1String(entry.option);
    const QString modeName = ReadCommandLineChoice(parser, QStringLiteral("MODE"), QStringLiteral("SIMPLE"), modeNames,
                                                   QStringLiteral("Search invalid parameter value"));
    // The result is used without a check for "not found". That holds as long as
    // ReadCommandLineChoice returns one of the names given to it, which were built from this same
    // table.
    const auto *entry = std::find_if(std::begin(powersearchmodule::CommandLineModes),
                                     std::end(powersearchmodule::CommandLineModes),
                                     [&](const auto &e) { return modeName == QLatin1String(e.option); });
    SetSearchMode(entry->mode);
    SetSearchText(parser.GetAndRemoveRequiredParameter(QStringLiteral("SEARCHTERM")));
    // These options are read only for the modes that use them. "REPLACEWITH" is required for a
    // replace, while a missing "TARGETDIR" gives an empty directory.
    switch (entry->mode) {
    case psSimpleSearch:
    case psMultiSearch:
        SetIgnoreWildcardSeparators(parser.GetAndRemoveSwitchParameter(QStringLiteral("ALLOWSEPWILDCARD")));
        SetSmartWhitespace(!parser.GetAndRemoveSwitchParameter(QStringLiteral("NOSMARTWHITESPACE")));
        break;
    case psSearchReplace:
        SetReplaceWith(parser.GetAndRemoveRequiredParameter(QStringLiteral("REPLACEWITH")));
        SetTargetDirectory(parser.GetAndRemoveParameter(QStringLiteral("TARGETDIR"), QString()));
        break;
    default:
        break;
    }
}

void TPowerSearchApplicationModule::RunFromCLI(const TCLIParser &parser, bool &exitAfter)
{
    QString out;
    ReadCommandLine(parser, out);
    // The return value can be ignored: without a frame, Validate throws when something is wrong.
    Validate(nullptr);
    // Without an "OUT" file the search is shown in the application, which then stays open. With
    // one, the search runs to its end here and exitAfter becomes true.
    if (out.isEmpty()) {
        startInteractive(exitAfter);
        return;
    }
    // Everything the report needs is checked before a file is read or written.
    const TOutputFormat format =
        CheckCommandLineReport(out, m_templateFilename, ExportTemplateParts(), m_files.split(QStringLiteral("\r\n")));
    runWithReport(out, format);
    exitAfter = true;
}

// Searches in the calling thread of control and returns once the report is written. The switches
// on the search object must be set before Run, as they decide what it reads and keeps.
void TPowerSearchApplicationModule::runWithReport(const QString &out, TOutputFormat format)
{
    m_search->SearchProperties().Assign(*m_searchProperties);
    // The report writes the hit lines: the whole texts of the files need not stay.
    m_search->setKeepFileTexts(false);
    // The report tells each file's MD5: the readers ahead take it as they read the file.
    m_search->setMD5sAhead(true);
    // Reports but the workbook are written as the files are searched, each
    // file's result let go of once its part is written.
    std::unique_ptr<TPowerSearchReportStream> stream;
    // The stream is made before the search and fed file by file; its finished text goes to the
    // output file only after the run. For other formats it stays null, and the report is made from
    // the complete results.
    if (TPowerSearchReportStream::Streams(format)) {
        WriteCommandLineReport(out, [&](const QString &) {
            stream = std::make_unique<TPowerSearchReportStream>(*this, format);
        });
        // The callback refers to a local variable of this method, so it is valid only while the
        // method runs.
        m_search->setOnFileSearched([&stream](TOraclePowerSearchModule *item) { stream->FileSearched(item); });
    }
    try {
        m_search->Run();
    } catch (const ERegularExpression &e) {
        m_search->setOnFileSearched(nullptr);
        // Refused before any file was loaded: a parameter to correct.
        throw InvalidParameterException(e.message());
    } catch (const PowerSearchException &e) {
        m_search->setOnFileSearched(nullptr);
        throw InvalidParameterException(e.message());
    }
    m_search->setOnFileSearched(nullptr);
    if (stream)
        WriteCommandLineReport(out, [&](const QString &file) { stream->WriteTo(file); });
    else
        ExportReportAs(*this, out, format);
    // Checked after the report is written: a file that failed does not hold back the report for
    // the others, but the run is still marked as having failed items.
    const auto &modules = m_search->Modules();
    if (std::any_of(modules.begin(), modules.end(),
                    [](const TOraclePowerSearchModule *item) { return item->ItemState() == pisError; }))
        MarkItemsFailed();
}

bool TPowerSearchApplicationModule::RunPowerSearch(TApplicationFrame *oldFrame, TPowerSearchMode mode)
{
    // Must come before Validate, which picks its checks by the current mode. The mode stays
    // changed even if the run is then refused.
    SetSearchMode(mode);
    if (!Validate(oldFrame))
        return false;
    // An earlier result page holds rows of the file list about to be replaced: it
    // closes first (asking to save what it changed), or the run does not start.
    for (TApplicationFrame *frame : Frames()) {
        auto *results = qobject_cast<TFramePowerSearch *>(frame);
        // The old frame is left out because showResultPage replaces it, and pages already closing
        // need no second request.
        if (results && results != oldFrame && !results->Closing()) {
            if (!results->CanClose())
                return false;
            results->CloseForced();
        }
    }
    // Only now is the file list replaced, once the earlier result pages that show its rows have
    // agreed to close.
    m_search->SetFilesToProcess(m_files);
    m_search->SearchProperties().Assign(*m_searchProperties);
    // Only a search started from a page is remembered; GetStartFrame opens that mode's page next
    // time.
    if (oldFrame) {
        QvarSettings().setPowerSearchLastSearchMode(int(m_search->SearchMode));
        QvarSettings().SaveSettings();
    }
    showResultPage(oldFrame);
    runShown();
    // True means that the result page was shown, not that the search succeeded: runShown keeps a
    // refused search to itself.
    return true;
}

// Expects the result page to be open already, since that is where a refused search is reported.
// The two exception types caught here do not reach the caller; others pass through.
void TPowerSearchApplicationModule::runShown()
{
    try {
        m_search->RunAsync();
    } catch (const ERegularExpression &) {
        // Refused before the first file: the result page has been told and
        // returned to the parameter page with the message.
    } catch (const PowerSearchException &) {
    }
}

// Replaces the old frame with a new result page and frees the old one. Without an old frame, as at
// a start from the command line, there is nothing to free and the page keeps its own help context.
void TPowerSearchApplicationModule::showResultPage(TApplicationFrame *oldFrame)
{
    auto *page = TApplicationFrame::create<TFramePowerSearch>(this);
    // F1 on the results opens the help of the search that found them, which
    // describes the result page's keys.
    if (oldFrame && oldFrame->HelpContext != 0)
        page->HelpContext = oldFrame->HelpContext;
    try {
        ApplicationManager()->ReplaceFrame(page, oldFrame, oldFrame != nullptr);
    } catch (...) {
        // The new page did not get its place, so it is released here before the error goes on to
        // the caller.
        page->free();
        throw;
    }
}

void TPowerSearchApplicationModule::startInteractive(bool &exitAfter)
{
    // ReadCommandLine has already set the files, the mode and the options, so only the criteria
    // are still to be copied before the page opens.
    m_search->SearchProperties().Assign(*m_searchProperties);
    showResultPage(nullptr);
    exitAfter = false;
    runShown();
}
