#pragma once

#include "shell/framework/applicationmodule.h"

#include "reporting/templates/templatemanager.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace pugi {
class xml_document;
}

enum TExportOptionType { eotCheckbox, eotString, eotFile, eotList, eotHidden };

// A named option that report templates and export pages read.
class TExportOption
{
public:
    QString Name; // always upper case; the key
    QString DisplayName;
    QVariant Value;
    TExportOptionType DisplayType = eotString;
};

// The output format a file name asks for by its extension: ".html"/".htm",
// ".txt", ".json", ".xml", ".xlsx". Any other extension (".xls" too, which
// would get a workbook of another format) raises "Unknown file extension for
// output". Command-line runs call it before any work.
TOutputFormat OutputFormatOfFileName(const QString &fn);

// A module that writes reports: it supplies its report data and kind, keeps
// named export options, and writes a report file in the format its extension
// asks for through the report template manager.
class TApplicationModuleReportable : public TApplicationModule
{
    Q_OBJECT

public:
    // The module's report data.
    virtual TJson GetReportData() = 0;
    // The report kind, which selects the template folder.
    virtual TTemplateType GetTemplateType() const = 0;

    QString ReportTemplate() const { return m_reportTemplate; }
    void setReportTemplate(const QString &name) { m_reportTemplate = name; }
    TOutputFormat ExportType() const { return m_exportType; }
    void setExportType(TOutputFormat type) { m_exportType = type; }
    QString ExportFilename() const { return m_exportFilename; }
    // The folder of ExportFilename, with a trailing "/".
    QString ExportPath() const;

    // The option of that name (any case), appended when missing.
    TExportOption *GetOrCreateExportOption(const QString &nm);
    TExportOption *GetOrCreateExportOption(const QString &nm, const QVariant &val);
    // Raises "ExportOption by that name not found!".
    TExportOption *GetExportOptions(const QVariant &index) const;
    const std::vector<std::unique_ptr<TExportOption>> &ExportOptions() const { return m_options; }

    QString AsJSONString();
    std::unique_ptr<pugi::xml_document> AsXML();
    QString AsXMLString();

    // Appends the names of the user's templates of the module's kind; typ must
    // be HTML, text or workbook, else "Unhandled export type!" is raised.
    bool GetExportTemplates(TOutputFormat typ, QStringList &sl) const;
    // Writes the report; tofAutodetect takes the format from fn's extension.
    void RunExportToFile(const QString &fn, TOutputFormat outtyp = tofAutodetect);
    virtual void RunExport(bool defaultscreen);
    virtual void RunExportForcedType(TOutputFormat typ);

protected:
    explicit TApplicationModuleReportable(TApplicationManager *owner);
    ~TApplicationModuleReportable() override;

private:
    QString m_reportTemplate = QStringLiteral("Default");
    TOutputFormat m_exportType = tofAutodetect;
    QString m_exportFilename;
    std::vector<std::unique_ptr<TExportOption>> m_options;
};
