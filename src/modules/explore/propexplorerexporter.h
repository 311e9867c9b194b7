#pragma once

#include "core/system/quelvarexception.h"
#include "model/tree/propertytypes.h"
#include "reporting/templates/templatemanager.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TExportBuilder;
class TFormsAPI;
class TOracleModuleBase;
class TOracleModuleCanvas;
class TOracleModuleFile;
class TOracleModuleLoader;

// A failure of the property explorer's load or export.
class EPropExplorerError : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

// One canvas picture written beside a report.
struct TPropExplorerCanvasPicture
{
    QString name;     // the canvas's display name
    QString filename; // the picture's full path
};

// Loads one module file and exports its object tree as HTML, text, JSON, XML
// or XLSX. It needs no application manager and no window: the explorer's
// module uses it, and so does any run that exports modules on a worker thread
// with an API object of its own. Everything runs on the calling thread.
class TPropExplorerExporter
{
public:
    // api: the API object the loads go through, owned by the caller; nullptr
    // lets the loader create and own one.
    explicit TPropExplorerExporter(TFormsAPI *api = nullptr);
    ~TPropExplorerExporter();
    TPropExplorerExporter(const TPropExplorerExporter &) = delete;
    TPropExplorerExporter &operator=(const TPropExplorerExporter &) = delete;

    TOracleModuleLoader &ModuleLoader() const { return *m_loader; }

    // The loader's file once a module is loaded, else the file set here.
    QString Filename() const;
    void SetFilename(const QString &filename) { m_filename = filename; }
    QString DBConnection() const { return m_dbConnection; }
    void SetDBConnection(const QString &connection) { m_dbConnection = connection; }
    TOraclePropertyFilterMode FilterMode() const { return m_filterMode; }
    void SetFilterMode(TOraclePropertyFilterMode mode) { m_filterMode = mode; }
    // An export-builder template for the HTML and text exports, or a workbook
    // (".xlsx") for the workbook export; empty: the shipped "PropExplorer.htm"
    // and "PropExplorer.txt", and the workbook of the report template.
    QString Template() const { return m_template; }
    void SetTemplate(const QString &templateFile) { m_template = templateFile; }
    // The report template folder of the workbook export.
    QString ReportTemplate() const { return m_reportTemplate; }
    void SetReportTemplate(const QString &name) { m_reportTemplate = name; }
    // The title the HTML and text exports show.
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

    // Turns the loader's canvas rendering on when an export to filenm lists
    // canvas pictures (JSON and XML), off otherwise. Call it before LoadModule.
    void SetExtractCanvasesFor(const QString &filenm);
    // Loads Filename with the connect string, synchronously. Raises when the
    // load fails or ends without a module tree.
    void LoadModule();

    // Exports by the lower-cased extension of filenm: ".xml", ".htm", ".html",
    // ".txt", ".json", ".xlsx"; any other raises before anything is written.
    void ExportTo(const QString &filenm);
    void ExportToHTML(const QString &filenm);
    void ExportToTEXT(const QString &filenm);
    // JSON and XML reports list the canvas pictures, written beside the report
    // first; the workbook lists none.
    void ExportToJSON(const QString &filenm);
    void ExportToXML(const QString &filenm);
    void ExportToEXCEL(const QString &filenm);

    // The report data; with withCanvases the pictures of the last
    // SaveCanvasSnapshots are listed.
    TJson GetReportData(bool withCanvases) const;

    // Writes every exported canvas, drawn from the module as it stands, as a PNG
    // picture under the names of CanvasFilenames, each through a temporary file; a name some file already
    // has (one this export did not make) is never replaced: the picture takes
    // the next free name ("_2", "_3" before ".png"). A picture that cannot be
    // written is skipped. Returns the pictures written, under their names.
    const std::vector<TPropExplorerCanvasPicture> &SaveCanvasSnapshots(const QString &filenm);
    const std::vector<TPropExplorerCanvasPicture> &CanvasPictures() const { return m_canvasPictures; }
    // The picture names of the exported canvases for a report filenm, in order.
    QStringList CanvasFilenames(const QString &filenm) const;
    // The loader's canvases that are still in the module (a deleted canvas's
    // picture stays with the loader, detached), in the loader's order.
    std::vector<const TOracleModuleCanvas *> ExportedCanvases() const;

    // Whether a tree item passes the filter mode.
    bool FilterObject(const TOracleModuleBase *obj) const;

private:
    void exportText(const QString &filenm, bool html);
    void writeReportJson(const QString &filenm, bool xml);
    // The loaded module's root; raises without one or with an unknown filter mode.
    const TOracleModuleFile &reportRoot() const;
    // The report data before "ModuleObject".
    TJson reportHead(bool withCanvases) const;
    // GetReportData written as compact JSON, item by item.
    void writeReportJsonFile(const QString &filenm, bool withCanvases) const;
    // GetReportData written as XML, item by item, as the whole document would be written.
    void writeReportXmlFile(const QString &filenm, bool withCanvases) const;
    QString filterModeText() const;
    // wanted, or the first of its free names ("_2", "_3" before ".png") when a
    // file, another canvas's name of planned or a picture of this export has it.
    QString freePictureName(const QString &wanted, const QStringList &planned) const;

    std::unique_ptr<TOracleModuleLoader> m_loader;
    QString m_filename;
    QString m_dbConnection;
    TOraclePropertyFilterMode m_filterMode = efmAll;
    QString m_template;
    QString m_reportTemplate = QStringLiteral("Default");
    QString m_title = QStringLiteral("Property Explorer");
    std::vector<TPropExplorerCanvasPicture> m_canvasPictures;
};

// The picture file of a canvas for a report: the report's name without its
// extension, then the canvas's display name and ".png". A name that would leave
// the report's folder ("/", control characters, "." and "..") has those parts
// made "_".
QString GetCanvasFilename(const QString &filenm, const QString &canvasName);
// The picture files of canvases in order; a name used before (ignoring case)
// gets "_2", "_3", ... so that no picture overwrites another.
QStringList GetCanvasFilenames(const QString &filenm, const QStringList &canvasNames);

// The filter mode's name in the exports: "All Properties", "Changed properties
// only", "Objects only".
QString PropExplorerFilterModeText(TOraclePropertyFilterMode mode);

// Whether a tree item passes a filter mode: every item with efmAll; all but
// properties at their default with efmChangedPropsOnly; all but properties and
// their lines with efmObjectsOnly.
bool PropExplorerFilterObject(const TOracleModuleBase *obj, TOraclePropertyFilterMode mode);
// The report object of a tree item at a depth and everything below it: children
// sorted and filtered, unnamed ("<???>") items replaced by their own children.
TJson PropExplorerItemObject(const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth = 0);
// One "CONTENTROW" part per item of the tree below root, which starts at level 0.
// HTML rows are escaped and lay multi-line values out as a list; text rows
// indent names and number and wrap the lines of multi-line values to the
// width of the part's "PROPVAL" token.
void PropExplorerAddRows(TExportBuilder &builder, const TOracleModuleBase *root, TOraclePropertyFilterMode mode,
                         bool html);
