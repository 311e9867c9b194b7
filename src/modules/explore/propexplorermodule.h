#pragma once

#include "modules/explore/propexplorerexporter.h"
#include "shell/framework/applicationmodulereportable.h"

#include <QString>

#include <memory>

class TApplicationFrame;
class TCLIParser;
class TOracleModuleBase;
class TOracleModuleCanvas;
class TOracleModuleLoader;

// The property explorer: one Forms or Reports module file as a tree of its
// objects, child lists, properties and lines, with its canvases as pictures,
// exported as HTML, text, XML, JSON or XLSX. Loading and exporting are the
// exporter's; the module adds the options, their checks and the command line.
class TPropExplorerApplicationModule : public TApplicationModuleReportable
{
    Q_OBJECT

public:
    explicit TPropExplorerApplicationModule(TApplicationManager *owner);
    ~TPropExplorerApplicationModule() override;

    TOracleModuleLoader *ModuleLoader() const;
    TPropExplorerExporter &Exporter() const { return *m_exporter; }

    // The loader's file once a module is loaded, else the file set here.
    QString Filename() const;
    void setFilename(const QString &filename);
    QString DBConnection() const;
    void setDBConnection(const QString &connection);
    bool ShowProgrammerInfo() const { return m_showProgrammerInfo; }
    void setShowProgrammerInfo(bool show) { m_showProgrammerInfo = show; }
    TOraclePropertyFilterMode FilterMode() const;
    void setFilterMode(TOraclePropertyFilterMode mode);
    QString Template() const;
    void setTemplate(const QString &templateFile);

    // Collects the problems of the parameters. Without a page they are raised
    // as "Invalid parameter: " and one "▸ " line each; with one the result is
    // false.
    bool Validate(TApplicationFrame *oldFrame);
    void LoadModule();
    // The tree page in the place of curfrm (a new tab without one), following
    // an asynchronous load of Filename.
    void LoadAndShowModule(TApplicationFrame *curfrm);
    // A new file selection page as the main page in the place of curfrm.
    TApplicationFrame *ShowParam(TApplicationFrame *curfrm);

    void ExportTo(const QString &filenm);
    void ExportToHTML(const QString &filenm);
    void ExportToTEXT(const QString &filenm);
    void ExportToJSON(const QString &filenm);
    void ExportToXML(const QString &filenm);
    void ExportToEXCEL(const QString &filenm);

    // The picture file of one of the loader's canvases for a report filenm.
    QString GetCanvasFilename(const QString &filenm, const TOracleModuleCanvas *canvas) const;
    void SaveCanvasSnapshots(const QString &filenm);
    bool FilterObject(const TOracleModuleBase *obj) const;

    void SaveModule();
    void SaveAsModule(const QString &filenm);
    void WaitForLoadFinished();

    void RunFromCLI(const TCLIParser &parser, bool &exitAfter) override;
    TJson GetReportData() override;
    TTemplateType GetTemplateType() const override { return ttExplorer; }

protected:
    void DoInit() override;
    void DoCleanup() override;
    TApplicationFrame *GetStartFrame() override;

private:
    std::unique_ptr<TPropExplorerExporter> m_exporter;
    bool m_showProgrammerInfo = false;
};
