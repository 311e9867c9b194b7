#include "modules/search/powersearchapplicationmodule.h"

#include "core/cli/cliparser.h"
#include "core/plsql/plsqlparser.h"
#include "core/system/systemexception.h"
#include "model/search/powersearchmodule.h"
#include "modules/common/taskcommandline.h"
#include "modules/common/reportexport.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startup/exitcode.h"

#include <QStringList>

#include <algorithm>

namespace powersearchmodule {

struct ModeEntry
{
    const char *option;  // the command line's "MODE" value
    TPowerSearchMode mode;
};

const ModeEntry CommandLineModes[] = {
    {"SIMPLE", psSimpleSearch},
    {"MULTI", psMultiSearch},
    {"REGEXPRESSION", psAdvancedSearch},
    {"REPLACE", psSearchReplace},
};

// The side bar in its order: search and replace comes before the regular expression.
struct SidebarEntry
{
    const char *caption;
    int image;
};

const SidebarEntry SidebarItems[] = {
    {"Simple Search", 1},
    {"Multi Search", 2},
    {"Search && Replace", 3},
    {"Regular Expression Search", 4},
    {"Property Search", 5},
};

} // namespace powersearchmodule

TPowerSearchApplicationModule::TPowerSearchApplicationModule(TApplicationManager *owner)
    : TApplicationModuleReportable(owner)
{
}

TPowerSearchApplicationModule::~TPowerSearchApplicationModule() = default;

void TPowerSearchApplicationModule::DoInit()
{
    TApplicationModuleReportable::DoInit();
    m_search = std::make_unique<TOraclePowerSearch>();
    m_filterMode = psfAll;
    m_showHierarchical = true;
    m_searchProperties = std::make_unique<TOraclePowerSearchProperties>();
    m_templateFilename.clear();
    setTitle(QStringLiteral("Search"));
    // The parameter pages that these items open come with the module's pages.
    for (const auto &item : powersearchmodule::SidebarItems)
        AddSidebarItem(QLatin1String(item.caption), TFrameClass(), item.image);
}

void TPowerSearchApplicationModule::DoCleanup()
{
    m_search.reset();
    m_searchProperties.reset();
    TApplicationModuleReportable::DoCleanup();
}

TApplicationFrame *TPowerSearchApplicationModule::GetStartFrame()
{
    const int mode = QvarSettings().PowerSearchLastSearchMode();
    if (mode < psSimpleSearch || mode > psPropertySearch)
        throw PowerSearchException(QStringLiteral("last search mode unknown"));
    // No parameter page exists yet for any mode.
    return nullptr;
}

QStringList TPowerSearchApplicationModule::ExportTemplateParts()
{
    return {QStringLiteral("HEADER"), QStringLiteral("CONTENTROW"), QStringLiteral("FOOTER")};
}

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
            break;
        }
        bool formsOnly = false;
        bool reportsOnly = false;
        for (int i = 0; i < m_searchProperties->Count(); ++i) {
            const TOraclePowerSearchProperty *prop = m_searchProperties->SearchProperty(i);
            const bool forms = prop->IsFormsProperty();
            const bool reports = prop->IsReportsProperty();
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
    if (!oldFrame)
        throw InvalidParameterException::fromProblems(problems);
    return false;
}

bool TPowerSearchApplicationModule::FilterModule(const TOraclePowerSearchModule *modobj,
                                                 const TOracleModuleBase *itmobj) const
{
    const TPowerSearchItemState state = modobj->ItemState();
    const bool waiting = state == pisNone || state == pisProcessing;
    switch (m_filterMode) {
    case psfAll: return true;
    case psfFound: return modobj->FindHits() > 0;
    case psfNotFound: return !itmobj && modobj->FindHits() == 0;
    case psfWarning: return !itmobj && (waiting || state == pisWarning);
    case psfError: return !itmobj && (waiting || state == pisError);
    }
    throw PowerSearchException(QStringLiteral("unknown filtermode"));
}

void TPowerSearchApplicationModule::ReadCommandLine(const TCLIParser &parser, QString &out)
{
    setRunningFromCLI(true);
    out = parser.GetAndRemoveParameter(QStringLiteral("OUT"), QString());
    SetDBConnection(parser.GetAndRemoveParameter(QStringLiteral("USERID"), QString()));
    m_templateFilename = parser.GetAndRemoveParameter(QStringLiteral("TEMPLATE"), QString());
    m_files = ReadCommandLineFiles(parser).join(QStringLiteral("\r\n"));
    m_search->SetFilesToProcess(m_files);

    SetWholeWordsOnly(parser.GetAndRemoveSwitchParameter(QStringLiteral("WHOLEWORDS")));
    SetIgnoreCase(!parser.GetAndRemoveSwitchParameter(QStringLiteral("CASESENSITIVE")));
    SetIgnoreComments(parser.GetAndRemoveSwitchParameter(QStringLiteral("IGNORECOMMENTS")));
    SetIgnoreStrings(parser.GetAndRemoveSwitchParameter(QStringLiteral("IGNORESTRINGS")));
    SetIgnoreSubclassed(parser.GetAndRemoveSwitchParameter(QStringLiteral("IGNOREINHERITEDPROPS")));
    SetAdjoiningLines(ReadCommandLineWholeNumber(parser, QStringLiteral("ADJOININGLINES"), 2));

    QStringList modeNames;
    for (const auto &entry : powersearchmodule::CommandLineModes)
        modeNames << QLatin1String(entry.option);
    const QString modeName = ReadCommandLineChoice(parser, QStringLiteral("MODE"), QStringLiteral("SIMPLE"), modeNames,
                                                   QStringLiteral("Search invalid parameter value"));
    const auto *entry = std::find_if(std::begin(powersearchmodule::CommandLineModes),
                                     std::end(powersearchmodule::CommandLineModes),
                                     [&](const auto &e) { return modeName == QLatin1String(e.option); });
    SetSearchMode(entry->mode);
    SetSearchText(parser.GetAndRemoveRequiredParameter(QStringLiteral("SEARCHTERM")));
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
    Validate(nullptr);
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

void TPowerSearchApplicationModule::runWithReport(const QString &out, TOutputFormat format)
{
    m_search->SearchProperties().Assign(*m_searchProperties);
    try {
        m_search->Run();
    } catch (const ERegularExpression &e) {
        // Refused before any file was loaded: a parameter to correct.
        throw InvalidParameterException(e.message());
    } catch (const PowerSearchException &e) {
        throw InvalidParameterException(e.message());
    }
    ExportReportAs(*this, out, format);
    const auto &modules = m_search->Modules();
    if (std::any_of(modules.begin(), modules.end(),
                    [](const TOraclePowerSearchModule *item) { return item->ItemState() == pisError; }))
        MarkItemsFailed();
}

void TPowerSearchApplicationModule::startInteractive(bool &exitAfter)
{
    m_search->SearchProperties().Assign(*m_searchProperties);
    // The result page takes this place once it exists; until then the page is
    // shown empty, which the program refuses while it has no main window.
    auto *page = new TApplicationFrame(this);
    try {
        ApplicationManager()->ReplaceFrame(page, nullptr, false);
    } catch (...) {
        delete page;
        throw;
    }
    exitAfter = false;
    m_search->RunAsync();
}
