#pragma once

#include "model/compare/comparetypes.h"
#include "model/tree/propertytypes.h"
#include "reporting/templates/templatemanager.h"
#include "shell/framework/applicationmodulereportable.h"

#include <QString>
#include <QStringList>

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

class TApplicationFrame;
class TExportBuilder;
class TExportBuilderParameters;
class TOracleModuleComparerBase;
class TOracleModuleComparerCanvas;
class TOracleModuleProperty;
class TOracleModuleComparerBaseHandler;
class TOracleModuleComparerFile;
class TOracleModuleComparerProperty;
class TOracleModuleCompareServices;
class TReportPieces;

// The compare feature: two or three module files (or SQL, text and code files),
// or two or three folder trees of them, compared by one engine per run, with
// the compare report and its exports.
class TDevCompareApplicationModule : public TApplicationModuleReportable
{
    Q_OBJECT
    Q_PROPERTY(QString FilenameOld MEMBER m_filenameOld)
    Q_PROPERTY(QString FilenameNew MEMBER m_filenameNew)
    Q_PROPERTY(QString FilenameBase MEMBER m_filenameBase)
    Q_PROPERTY(QString DirectoryOld MEMBER m_directoryOld)
    Q_PROPERTY(QString DirectoryNew MEMBER m_directoryNew)
    Q_PROPERTY(QString DirectoryBase MEMBER m_directoryBase)
    Q_PROPERTY(QString DBConnection MEMBER m_dbConnection)
    Q_PROPERTY(bool CaseInsensitive MEMBER m_caseInsensitive)
    Q_PROPERTY(bool IgnoreWhitespace MEMBER m_ignoreWhitespace)
    Q_PROPERTY(bool IgnorePropertyInheritance MEMBER m_ignorePropertyInheritance)
    Q_PROPERTY(bool IgnoreComments MEMBER m_ignoreComments)
    Q_PROPERTY(bool ShowUnchangedObjAndProps MEMBER m_showUnchangedObjAndProps)
    Q_PROPERTY(QString TemplateFilename MEMBER m_templateFilename)
    Q_PROPERTY(int AdjoiningLines MEMBER m_adjoiningLines)
    Q_PROPERTY(bool ShowHierarchical MEMBER m_showHierarchical)

public:
    explicit TDevCompareApplicationModule(TApplicationManager *owner);
    ~TDevCompareApplicationModule() override;

    // --- fields
    QString FilenameOld() const { return m_filenameOld; }
    void setFilenameOld(const QString &value) { m_filenameOld = value; }
    QString FilenameNew() const { return m_filenameNew; }
    void setFilenameNew(const QString &value) { m_filenameNew = value; }
    QString FilenameBase() const { return m_filenameBase; }
    void setFilenameBase(const QString &value) { m_filenameBase = value; }
    QString DirectoryOld() const { return m_directoryOld; }
    void setDirectoryOld(const QString &value) { m_directoryOld = value; }
    QString DirectoryNew() const { return m_directoryNew; }
    void setDirectoryNew(const QString &value) { m_directoryNew = value; }
    QString DirectoryBase() const { return m_directoryBase; }
    void setDirectoryBase(const QString &value) { m_directoryBase = value; }
    QString DBConnection() const { return m_dbConnection; }
    void setDBConnection(const QString &value) { m_dbConnection = value; }
    bool CaseInsensitive() const { return m_caseInsensitive; }
    void setCaseInsensitive(bool value) { m_caseInsensitive = value; }
    bool IgnoreWhitespace() const { return m_ignoreWhitespace; }
    void setIgnoreWhitespace(bool value) { m_ignoreWhitespace = value; }
    bool IgnorePropertyInheritance() const { return m_ignorePropertyInheritance; }
    void setIgnorePropertyInheritance(bool value) { m_ignorePropertyInheritance = value; }
    bool IgnoreComments() const { return m_ignoreComments; }
    void setIgnoreComments(bool value) { m_ignoreComments = value; }
    bool ShowUnchangedObjAndProps() const { return m_showUnchangedObjAndProps; }
    void setShowUnchangedObjAndProps(bool value) { m_showUnchangedObjAndProps = value; }
    QString TemplateFilename() const { return m_templateFilename; }
    void setTemplateFilename(const QString &value) { m_templateFilename = value; }
    TOraclePropertyFilterMode FilterMode() const { return m_filterMode; }
    void setFilterMode(TOraclePropertyFilterMode value) { m_filterMode = value; }
    TOracleModuleComparerMode CompareMode() const { return m_compareMode; }
    void setCompareMode(TOracleModuleComparerMode value) { m_compareMode = value; }
    int AdjoiningLines() const { return m_adjoiningLines; }
    void setAdjoiningLines(int value) { m_adjoiningLines = value; }
    bool ShowHierarchical() const { return m_showHierarchical; }
    void setShowHierarchical(bool value) { m_showHierarchical = value; }
    // The engine of the last run; nullptr before the first.
    TOracleModuleComparerBaseHandler *ModuleComparer() const { return m_moduleComparer.get(); }

    // Where the engines take their loaders and API from; the default services
    // when unset.
    void setCompareServices(std::shared_ptr<TOracleModuleCompareServices> services) { m_services = std::move(services); }
    // How many bytes a directory run's compared files keep before it lets go of
    // further files' content (see TOracleModuleComparerDirectories). Unset, a run takes
    // the engine's budget.
    void setKeptByteBudget(qint64 bytes) { m_keptByteBudget = bytes; }
    // How many bytes of report text an export holds in memory: its rows go on
    // (to the file, or to a spill that waits for the end) in pieces of a quarter
    // of that, and a spill beyond it goes to disk. 0 writes every row on by
    // itself; a limit larger than the report holds the whole report.
    void setReportHeldBytes(qsizetype bytes) { m_reportHeldBytes = bytes; }

    // --- framework
    void RunFromCLI(const TCLIParser &parser, bool &exitAfter) override;
    TJson GetReportData() override;
    TTemplateType GetTemplateType() const override { return ttCompare; }

    // --- runs
    // The problems of the parameters of CompareMode, each one line, in the
    // order they are checked.
    QStringList ValidationProblems() const;
    // True without problems. Without a page the problems raise
    // "Invalid parameter: " and the "▸ " lines.
    bool Validate(TApplicationFrame *oldFrame);
    // The interactive run; nullptr when the parameters are invalid.
    TApplicationFrame *RunCompare(TApplicationFrame *oldFrame);
    // The command line's run: the engine prepared for CompareMode runs on the
    // calling thread; its failures are raised. Given the format of the report to be
    // written after it, a directory run keeps that report's rows of each file whose
    // content it lets go of under its byte budget, so that the report reads none of
    // them again.
    void RunCompare(TOutputFormat reportFormat = tofAutodetect);
    void Init2WayCompare();
    void Init3WayCompare();
    void InitDirectory2WayCompare();
    void InitDirectory3WayCompare();
    // False while the engine runs (or before the first run); else the engine
    // re-reads and re-compares everything in the background.
    bool Reload();
    // Whether a compare node is shown, reported and exported.
    bool FilterObject(const TOracleModuleComparerBase *obj) const;

    // --- viewers: a page of the module already showing the item comes to the front,
    // else a new one opens after the main page; a line above 0 is gone to.
    TApplicationFrame *ShowPropertyViewer(TOracleModuleProperty *prop, int line);
    // The difference viewer of the sides with the module's compare options; a property
    // of one side only opens in the text viewer.
    TApplicationFrame *ShowPropertyViewer(TOracleModuleComparerProperty *prop, int line);
    TApplicationFrame *ShowCanvasViewer(TOracleModuleComparerCanvas *cnv);

    // --- exports
    void ExportToHTML(const QString &filenm);
    void ExportToTEXT(const QString &filenm);
    void ExportToXML(const QString &filenm);
    void ExportToJSON(const QString &filenm);
    void ExportToExcel(const QString &filenm);

    // The texts of a change set: one character, the image tag and class
    // attribute of the first flag found, and every flag as words.
    static QString ChangeKindToTXTChar(TOracleModuleComparerChanges changes);
    static QString ChangeKindToHTML(TOracleModuleComparerChanges changes);
    static QString ChangeKindToHTMLClass(TOracleModuleComparerChanges changes);
    static QString ChangeKindToHTMLClass2(TOracleModuleComparerChanges changes);

protected:
    void DoInit() override;
    TApplicationFrame *GetStartFrame() override;

private:
    // The engine of the mode, prepared with the module's names and options.
    void prepareEngine();
    void initEngine(bool directories, bool threeWay);
    TOracleModuleComparerBaseHandler &comparer() const;
    bool isFileCompare() const;
    bool isThreeWay() const;
    // Asks every page but keep and the parameter pages to close, then releases
    // them and lets the engine go after them; false when one refused.
    bool closeResultPages(TApplicationFrame *keep);
    bool isParameterPage(const TApplicationFrame *frame) const;

    // The report rows of a file a directory run lets go of, written while the run still
    // has them: the text or HTML rows, or the data node, of the format asked for, with
    // what they were written with.
    struct KeptFileReport
    {
        int level = 0;
        TOutputFormat format = tofAutodetect;
        TOraclePropertyFilterMode filterMode = efmAll;
        bool caseInsensitive = false;
        QString templateFilename;
        QString rows;
        TJson data;
    };
    // Keeps the report rows of the file (the run is about to let go of its content).
    void keepFileReport(const TOracleModuleComparerFile *file);
    // The kept rows of a node that is a released file, when they were written at that
    // level with the report's present settings and no side of the file changed on disk
    // since; else nullptr, and the report reads the file again.
    const KeptFileReport *keptFileReport(const TOracleModuleComparerBase *n, int level, TOutputFormat format) const;
    // Loads the report's template (TEMPLATE or the default of the mode) into eb.
    void loadTextTemplate(TExportBuilder &eb, bool htmlencode) const;

    // The report data before "Tree".
    TJson reportHead() const;
    TJson nodeJSON(const TOracleModuleComparerBase *n, int level) const;
    // A node's keys up to its children; children receives its report children.
    TJson nodeHead(const TOracleModuleComparerBase *n, int level, QList<TOracleModuleComparerBase *> &children) const;
    // nodeJSON written as compact JSON or as the XML of the whole document (an
    // element at xmlDepth), node by node: a large compare never stands in memory
    // as one document.
    void writeNodeJSON(TReportPieces &out, const TOracleModuleComparerBase *n, int level) const;
    void writeNodeXML(TReportPieces &out, const TOracleModuleComparerBase *n, int level, std::string_view element,
                      unsigned xmlDepth) const;
    // nodeJSON with the children left as a marker that expandChildrenMarker makes
    // into the children's nodes when the workbook reaches them; a file the run let
    // go of is made whole.
    TJson lazyNodeJSON(const TOracleModuleComparerBase *n, int level) const;
    bool expandChildrenMarker(const TJson &found, TJson &made) const;
    QList<TOracleModuleComparerBase *> reportChildren(const TOracleModuleComparerBase *n) const;
    void exportText(const QString &filenm, bool htmlencode);
    void exportHeaderFooter(TExportBuilder &eb, const QString &partname, bool htmlencode) const;
    void exportHeaderFooterDir(TExportBuilder &eb, const QString &partname, bool htmlencode) const;
    void addCommonHeader(TExportBuilderParameters &params, bool htmlencode) const;
    // rowsAdded is called before each node's rows: it may take the rows written so far.
    void exportObject(TExportBuilder &eb, const TOracleModuleComparerBase *obj, bool htmlencode, int level,
                      const std::function<void()> &rowsAdded = {}) const;
    void setRowValues(TExportBuilderParameters &params, const TOracleModuleComparerBase *obj, bool htmlencode) const;

    QString m_filenameOld;
    QString m_filenameNew;
    QString m_filenameBase;
    QString m_directoryOld;
    QString m_directoryNew;
    QString m_directoryBase;
    QString m_dbConnection;
    bool m_caseInsensitive = false;
    bool m_ignoreWhitespace = false;
    bool m_ignorePropertyInheritance = false;
    bool m_ignoreComments = false;
    bool m_showUnchangedObjAndProps = false;
    QString m_templateFilename;
    TOraclePropertyFilterMode m_filterMode = efmAll;
    TOracleModuleComparerMode m_compareMode = mcmFiles2Way;
    int m_adjoiningLines = 0;
    bool m_showHierarchical = true;
    std::unique_ptr<TOracleModuleComparerBaseHandler> m_moduleComparer;
    std::shared_ptr<TOracleModuleCompareServices> m_services;
    std::optional<qint64> m_keptByteBudget;
    qsizetype m_reportHeldBytes = 4 << 20;
    // The format whose rows the run keeps of released files; tofAutodetect: none.
    TOutputFormat m_keptReportFormat = tofAutodetect;
    std::unordered_map<const TOracleModuleComparerFile *, KeptFileReport> m_keptFileReports;
    // Writes the kept text and HTML rows (with the report's template).
    std::unique_ptr<TExportBuilder> m_keptRowsBuilder;
};
