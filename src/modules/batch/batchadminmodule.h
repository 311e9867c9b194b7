#pragma once

// The application module of batch processing: it owns the batch engine, keeps
// the file list and the display options, checks what a page or the command
// line collected, runs the batch and writes its report.

#include "modules/batch/oraclebatchadmin.h"
#include "shell/framework/applicationmodulereportable.h"

#include <QString>
#include <QStringList>

class TApplicationFrame;
class TExportBuilder;
class TExportBuilderParameters;

class TBatchAdminApplicationModule : public TApplicationModuleReportable
{
    Q_OBJECT

public:
    explicit TBatchAdminApplicationModule(TApplicationManager *owner);
    ~TBatchAdminApplicationModule() override;

    TOracleBatchAdmin *Batch() const { return m_batch; }
    QString Files() const { return m_files; }
    void setFiles(const QString &value) { m_files = value; }
    QString DBConnection() const;
    void setDBConnection(const QString &value);
    QMap<QString, QString> &Parameters();
    int BatchType() const;
    void setBatchType(int value);
    int FilterMode() const { return m_filterMode; }
    void setFilterMode(int value) { m_filterMode = value; }
    bool ShowFullPaths() const { return m_showFullPaths; }
    void setShowFullPaths(bool value) { m_showFullPaths = value; }
    QString TemplateFilename() const { return m_templateFilename; }
    void setTemplateFilename(const QString &value) { m_templateFilename = value; }

    // The parameter page of a mode in the tab of oldFrame.
    TApplicationFrame *ShowParam(int mode, TApplicationFrame *oldFrame);
    // The problems of the collected parameters, in order; creates a missing
    // "TARGETDIR" once everything else passed.
    QStringList CheckParameters();
    // True when the parameters pass. Without a page a refusal raises
    // "Invalid parameter: " with one line per problem.
    bool Validate(TApplicationFrame *oldFrame);
    // Runs the collected files in a mode with a new result page in the place
    // of oldFrame (a new tab without one); nullptr when the parameters are
    // refused (oldFrame shows the problems).
    TApplicationFrame *RunBatchAdmin(TApplicationFrame *oldFrame, int mode);
    // Waits, delivering the main thread's calls, until the run has finished.
    void WaitForFinished();

    void RunFromCLI(const TCLIParser &parser, bool &exitAfter) override;

    TJson GetReportData() override;
    TTemplateType GetTemplateType() const override { return ttBatch; }

    void ExportToHTML(const QString &filenm);
    void ExportToTEXT(const QString &filenm);
    void ExportToJSON(const QString &filenm);
    void ExportToXML(const QString &filenm);
    void ExportToExcel(const QString &filenm);
    // Whether an item is shown by the filter mode.
    bool FilterModule(const TOracleBatchAdminItemBase *modobj) const;

    // The parts a text or HTML template must hold.
    static QStringList RequiredTemplateParts();

protected:
    void DoInit() override;
    void DoCleanup() override;
    TApplicationFrame *GetStartFrame() override;

private:
    // The result page in the place of oldFrame (a new tab without one), following a run of the batch.
    TApplicationFrame *showResultsAndRun(TApplicationFrame *oldFrame);
    void exportText(const QString &filenm, bool html);
    void exportHeaderFooter(TExportBuilder &eb, const QString &partname, bool htmlencode);
    void exportBatchItem(TExportBuilder &eb, const TOracleBatchAdminItemBase &obj, bool htmlencode);
    void exportBatchLine(TExportBuilder &eb, const TOracleBatchAdminLineItem &lin, bool htmlencode);
    void addItemParameters(TExportBuilderParameters &params, const TOracleBatchAdminItemBase &obj,
                           bool htmlencode) const;
    TJson exportModuleToJSON(const TOracleBatchAdminItemBase &obj) const;
    TJson exportLineToJSON(const TOracleBatchAdminLineItem &obj) const;

    TOracleBatchAdmin *m_batch = nullptr;
    QString m_files;
    int m_filterMode = bafAll;
    bool m_showFullPaths = true;
    QString m_templateFilename;
};

// "%.1n KB" of a size in bytes, with "," grouping and "." decimals in every locale.
QString BatchFileSizeText(qint64 size);

// The texts of the modes, filter modes and item states in reports.
QString BatchModeReportName(int batchType);   // "Batch Compile" ...
QString BatchModeTitle(int batchType);        // "Compiler" ...
QString BatchFilterModeTitle(int filterMode); // "All Results" ...
QString BatchItemStateName(int state);        // "", "PROCESSING" ...
