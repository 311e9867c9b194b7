#pragma once

#include "model/search/powersearch.h"
#include "model/search/powersearchproperties.h"
#include "model/search/powersearchtypes.h"
#include "modules/search/pages/powersearchcommonparams.h"
#include "shell/framework/applicationmodulereportable.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TApplicationFrame;
class TExportBuilder;
class TFramePowerSearchParamAdvancedSearch;
class TFramePowerSearchParamMultiSearch;
class TFramePowerSearchParamPropertySearch;
class TFramePowerSearchParamPropertySearchEdit;
class TFramePowerSearchParamSearchReplace;
class TFramePowerSearchParamSimpleSearch;
class TOracleModuleBase;
class TOracleModuleProperty;
class TPowerSearchApplicationModule;

// Opens a property of a result in the property text viewer, going to a line when
// line is above 0. The viewer pages register it; until then hits open nothing.
using TSearchPropertyViewerHook =
    std::function<TApplicationFrame *(TPowerSearchApplicationModule *module, TOracleModuleProperty *prop, int line)>;
void SetSearchPropertyViewerHook(TSearchPropertyViewerHook hook);
class TOraclePowerSearchModule;

// The power-search module: checks the parameters of a search, hands files,
// options and criteria to its engine, runs it (on the engine's worker for a
// page, on the calling thread for a command-line run with a report file) and
// writes the search report as HTML, text, JSON, XML or workbook.
class TPowerSearchApplicationModule : public TApplicationModuleReportable
{
    Q_OBJECT

public:
    explicit TPowerSearchApplicationModule(TApplicationManager *owner);
    ~TPowerSearchApplicationModule() override;

    void RunFromCLI(const TCLIParser &parser, bool &exitAfter) override;
    // The options of a command-line run, in their order, into the module and its
    // engine; out receives "OUT". Raises InvalidParameterException for a missing
    // or invalid option.
    void ReadCommandLine(const TCLIParser &parser, QString &out);

    TJson GetReportData() override;
    TTemplateType GetTemplateType() const override { return ttSearch; }

    // Collects every problem of the current mode's parameters. Without a page
    // (oldFrame nullptr) the problems raise InvalidParameterException; with one
    // the answer is false (the page shows the problems once pages exist).
    bool Validate(TApplicationFrame *oldFrame);
    // Starts an interactive search from a parameter page: the mode, the check
    // (problems shown on the page), the engine's files and criteria, the last
    // mode stored, the result page in the page's place, the run on the worker.
    // False when the parameters were refused.
    bool RunPowerSearch(TApplicationFrame *oldFrame, TPowerSearchMode mode);

    // The options page the parameter pages share, made at the first call.
    TFramePowerSearchCommonParams *CommonParamFrame();
    TFramePowerSearchCommonParams *ExistingCommonParamFrame() const { return m_commonParams; }
    // Fills the shared options page from the settings, once per module: later
    // pages keep what the user changed on the earlier ones.
    void LoadCommonSettings();
    // The shared options into the settings, the module and the engine; saves the
    // settings and sets Files to the selected files.
    void ApplyCommonSettings();

    // The module's parameter page of a mode (existing or new) in oldFrame's tab;
    // oldFrame is released.
    TFramePowerSearchParamSimpleSearch *ShowSimpleSearchParam(TApplicationFrame *oldFrame);
    TFramePowerSearchParamMultiSearch *ShowMultiSearchParam(TApplicationFrame *oldFrame);
    TFramePowerSearchParamSearchReplace *ShowSearchReplaceParam(TApplicationFrame *oldFrame);
    // The same for the regular expression page, but oldFrame is released only
    // when it belongs to another module, so the simple page survives a conversion.
    TFramePowerSearchParamAdvancedSearch *ShowAdvancedSearchParam(TApplicationFrame *oldFrame);
    // The property search page in oldFrame's tab; oldFrame (the criteria
    // editor) is released.
    TFramePowerSearchParamPropertySearch *ShowPropertySearchParam(TApplicationFrame *oldFrame);
    // A new criteria editor in oldFrame's tab; oldFrame is kept for its return.
    TFramePowerSearchParamPropertySearchEdit *ShowPropertySearchEditParam(TApplicationFrame *oldFrame);
    // Shows page in oldFrame's tab (nothing when they are one page), releasing
    // oldFrame with freeOld.
    void ShowParamPage(TApplicationFrame *page, TApplicationFrame *oldFrame, bool freeOld);

    // Shows a property of a result in the property text viewer (see
    // SetSearchPropertyViewerHook); nullptr when no viewer is registered.
    TApplicationFrame *ShowPropertyViewer(TOracleModuleProperty *prop, int line);

    // Whether a searched file (itmobj nullptr), or one of its result items,
    // passes the result filter.
    bool FilterModule(const TOraclePowerSearchModule *modobj, const TOracleModuleBase *itmobj) const;

    void ExportToHTML(const QString &filenm);
    void ExportToTEXT(const QString &filenm);
    void ExportToXML(const QString &filenm);
    void ExportToJSON(const QString &filenm);
    void ExportToExcel(const QString &filenm) { RunExportToFile(filenm, tofExcel); }

    TOraclePowerSearch *Search() const { return m_search.get(); }
    TOraclePowerSearchProperties *SearchProperties() const { return m_searchProperties.get(); }

    // One file path a line.
    QString Files() const { return m_files; }
    void SetFiles(const QString &files) { m_files = files; }
    // Files of a refined search: the next parameter page lists exactly these, in
    // single-files mode. Files set by a run never preselect a page.
    void SetRefineFiles(const QString &files)
    {
        m_files = files;
        m_filesPreselect = true;
    }
    bool FilesPreselect() const { return m_filesPreselect; }
    TPowerSearchFilterMode FilterMode() const { return m_filterMode; }
    void SetFilterMode(TPowerSearchFilterMode mode) { m_filterMode = mode; }
    QString TemplateFilename() const { return m_templateFilename; }
    void SetTemplateFilename(const QString &fn) { m_templateFilename = fn; }
    bool ShowHierarchical() const { return m_showHierarchical; }
    void SetShowHierarchical(bool value) { m_showHierarchical = value; }

    // The engine's options.
    TPowerSearchMode SearchMode() const { return m_search->SearchMode; }
    void SetSearchMode(TPowerSearchMode mode) { m_search->SearchMode = mode; }
    QString SearchText() const { return m_search->SearchText; }
    void SetSearchText(const QString &text) { m_search->SearchText = text; }
    QString ReplaceWith() const { return m_search->ReplaceWith; }
    void SetReplaceWith(const QString &text) { m_search->ReplaceWith = text; }
    QString TargetDirectory() const { return m_search->TargetDirectory; }
    void SetTargetDirectory(const QString &dir) { m_search->TargetDirectory = dir; }
    QString DBConnection() const { return m_search->DBConnection; }
    void SetDBConnection(const QString &db) { m_search->DBConnection = db; }
    int AdjoiningLines() const { return m_search->AdjoiningLines; }
    void SetAdjoiningLines(int lines) { m_search->AdjoiningLines = lines; }
    bool IgnoreCase() const { return m_search->IgnoreCase; }
    void SetIgnoreCase(bool value) { m_search->IgnoreCase = value; }
    bool WholeWordsOnly() const { return m_search->WholeWordsOnly; }
    void SetWholeWordsOnly(bool value) { m_search->WholeWordsOnly = value; }
    bool IgnoreComments() const { return m_search->IgnoreComments; }
    void SetIgnoreComments(bool value) { m_search->IgnoreComments = value; }
    bool IgnoreStrings() const { return m_search->IgnoreStrings; }
    void SetIgnoreStrings(bool value) { m_search->IgnoreStrings = value; }
    bool IgnoreSubclassed() const { return m_search->IgnoreSubclassed; }
    void SetIgnoreSubclassed(bool value) { m_search->IgnoreSubclassed = value; }
    bool IgnoreWildcardSeparators() const { return m_search->IgnoreWildcardSeparators; }
    void SetIgnoreWildcardSeparators(bool value) { m_search->IgnoreWildcardSeparators = value; }
    bool SmartWhitespace() const { return m_search->SmartWhitespace; }
    void SetSmartWhitespace(bool value) { m_search->SmartWhitespace = value; }
    bool BinaryScanEnabled() const { return m_search->BinaryScanEnabled; }
    void SetBinaryScanEnabled(bool value) { m_search->BinaryScanEnabled = value; }

    // The parts every text-export template must hold.
    static QStringList ExportTemplateParts();

    // Starts the engine on its worker for the shown result page (a first run or a
    // refresh). A run refused at its start has told the page through the engine's
    // listeners already, and goes no further.
    void runShown();

protected:
    void DoInit() override;
    void DoCleanup() override;
    // The parameter page of the last search mode; raises "last search mode
    // unknown" for a stored value outside the five modes.
    TApplicationFrame *GetStartFrame() override;

private:
    void runWithReport(const QString &out, TOutputFormat format);
    void startInteractive(bool &exitAfter);
    void showResultPage(TApplicationFrame *oldFrame);

    std::unique_ptr<TOraclePowerSearch> m_search;
    std::unique_ptr<TOraclePowerSearchProperties> m_searchProperties;
    QString m_files;
    bool m_filesPreselect = false;
    bool m_commonLoaded = false;
    QPointer<TFramePowerSearchCommonParams> m_commonParams;
    TPowerSearchFilterMode m_filterMode = psfAll;
    QString m_templateFilename;
    bool m_showHierarchical = true;
};
