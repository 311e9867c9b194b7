/*
 * Takes one Oracle Forms/Reports module from its parameters (file, connection, filter, template)
 * to a tree page on screen or a report on disk. The accessors keep nothing here but pass to a
 * single exporter, which DoInit creates and DoCleanup destroys, so the methods that use it may run
 * only between those two calls. LoadAndShowModule validates, puts up the tree page and loads
 * asynchronously; RunFromCLI with an output file validates, loads through the exporter and writes
 * the report. The JSON, XML and XLSX exports also set the canvases option, which GetReportData
 * reads back.
 */
#include "modules/explore/propexplorermodule.h"

#include "core/cli/cliparser.h"
#include "core/system/systemexception.h"
#include "core/system/usererror.h"
#include "core/tasks/tasklist.h"
#include "oracleapi/metadata/apiexceptions.h"
#include "model/canvas/modulecanvas.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleerror.h"
#include "modules/common/invalidparameters.h"
#include "modules/common/pagehelpers.h"
#include "modules/common/reportexport.h"
#include "modules/common/taskcommandline.h"
#include "modules/explore/pages/propexplorerpages.h"
#include "shell/settings/qvarsettings.h"

#include <QFileInfo>
#include <QStringList>

#include <vector>

namespace {

// Shared key of the canvases option: the export methods write it and GetReportData reads it, so
// both sides must use this constant.
const QString withCanvasesOption = QStringLiteral("WithCanvases");

} // namespace

TPropExplorerApplicationModule::TPropExplorerApplicationModule(TApplicationManager *owner)
    : TApplicationModuleReportable(owner)
{
}

TPropExplorerApplicationModule::~TPropExplorerApplicationModule() = default;

void TPropExplorerApplicationModule::DoInit()
{
    setTitle(QStringLiteral("Property Explorer"));
    // Until this line m_exporter is null, and the accessors dereference it without a test, so no
    // parameter can be set before DoInit has run.
    m_exporter = std::make_unique<TPropExplorerExporter>();
    m_exporter->SetTitle(Title());
    m_showProgrammerInfo = false;
    // The side-bar entries switch the file selection page between its recent lists.
    AddSidebarItem(QStringLiteral("Recent files"), TApplicationModuleSidebarProc([this](QObject *) {
                       // The page is looked up at the click instead of being remembered, since the
                       // selection page is replaced by others; if none is found, the entry does
                       // nothing.
                       if (auto *page = ContainsFrameClass<TFramePropExplorerParam>())
                           page->ShowRecentFiles();
                   }),
                   25);
    AddSidebarItem(QStringLiteral("Recent directories"), TApplicationModuleSidebarProc([this](QObject *) {
                       if (auto *page = ContainsFrameClass<TFramePropExplorerParam>())
                           page->ShowRecentDirectories();
                   }),
                   26);
}

void TPropExplorerApplicationModule::DoCleanup()
{
    m_exporter.reset();
}

TOracleModuleLoader *TPropExplorerApplicationModule::ModuleLoader() const
{
    // The loader is handed out by the exporter as a reference, so callers get a borrowed pointer
    // and must not delete it.
    return &m_exporter->ModuleLoader();
}

QString TPropExplorerApplicationModule::Filename() const
{
    return m_exporter->Filename();
}

void TPropExplorerApplicationModule::setFilename(const QString &filename)
{
    m_exporter->SetFilename(filename);
}

QString TPropExplorerApplicationModule::DBConnection() const
{
    return m_exporter->DBConnection();
}

void TPropExplorerApplicationModule::setDBConnection(const QString &connection)
{
    m_exporter->SetDBConnection(connection);
}

TOraclePropertyFilterMode TPropExplorerApplicationModule::FilterMode() const
{
    return m_exporter->FilterMode();
}

void TPropExplorerApplicationModule::setFilterMode(TOraclePropertyFilterMode mode)
{
    m_exporter->SetFilterMode(mode);
}

QString TPropExplorerApplicationModule::Template() const
{
    return m_exporter->Template();
}

void TPropExplorerApplicationModule::setTemplate(const QString &templateFile)
{
    m_exporter->SetTemplate(templateFile);
}

// File and connection problems are gathered in one list, so the user sees both at once. The file
// tests exclude each other: an empty file name with a bad connection gives two entries, never
// three.
bool TPropExplorerApplicationModule::Validate(TApplicationFrame *oldFrame)
{
    QStringList problems;
    const QString file = Filename();
    // The order picks the right message. An empty name and a folder would both fail the isFile
    // test as well, and would then be reported as a file that does not exist.
    if (file.isEmpty())
        problems << QStringLiteral("Filename is required");
    else if (QFileInfo(file).isDir())
        problems << QStringLiteral("\"%1\" is a folder, not a module file").arg(file);
    else if (!QFileInfo(file).isFile())
        problems << QStringLiteral("File \"%1\" does not exist").arg(file);
    QString dbError;
    if (!ValidateDBConnection(DBConnection(), dbError))
        problems << dbError;
    if (problems.isEmpty())
        return true;
    // Without a page the method never returns false: it either returns true or throws. RunFromCLI
    // relies on this when it ignores the result.
    if (!oldFrame)
        throw InvalidParameterException::fromProblems(problems);
    ShowInvalidParameters(oldFrame, problems);
    return false;
}

void TPropExplorerApplicationModule::LoadModule()
{
    m_exporter->LoadModule();
}

void TPropExplorerApplicationModule::LoadAndShowModule(TApplicationFrame *curfrm)
{
    if (!Validate(curfrm))
        return;
    m_showProgrammerInfo = QvarSettings().PropExplorerPrgInfo();
    // Both values are copied before the loader is touched, because Filename can come from the
    // loader itself and might no longer be the wanted file after Clear.
    const QString file = Filename();
    const QString connection = DBConnection();
    TOracleModuleLoader *loader = ModuleLoader();
    // A load still under way is cancelled and waited for, so that Clear does not empty the loader
    // while a task is filling it.
    if (loader->IsRunning()) {
        loader->CancelLoad();
        loader->TaskList()->WaitForFinish(true);
    }
    // Clear comes before the settings, and the settings before LoadAsync, so the new load starts
    // from an empty loader with its own connection and canvas options.
    loader->Clear();
    loader->SetDBConnection(connection);
    loader->SetExtractCanvases(true);
    // The tree page and the viewers show the pictures of the module as it is edited.
    loader->SetRedrawCanvasesAfterEdits(true);
    // The page is created and shown before the load starts, so that it is in place to follow the
    // load from the beginning.
    auto *page = TApplicationFrame::create<TFramePropExplorer>(this);
    ShowPageInPlaceOf(this, page, curfrm);
    loader->LoadAsync(file);
}

TApplicationFrame *TPropExplorerApplicationModule::GetStartFrame()
{
    auto *page = TApplicationFrame::create<TFramePropExplorerParam>(this);
    page->setTabTitle(QStringLiteral("Property Explorer"));
    page->setTitle(QStringLiteral("Property Explorer - File Selection"));
    page->setSubTitle(QStringLiteral("Please choose the Oracle Forms/Reports module to load ..."));
    return page;
}

TApplicationFrame *TPropExplorerApplicationModule::ShowParam(TApplicationFrame *curfrm)
{
    TApplicationFrame *page = GetStartFrame();
    SetAsMainFrame(page);
    ShowPageInPlaceOf(this, page, curfrm);
    return page;
}

// The suffix is lower-cased first, so "Report.JSON" counts as json and turns canvases on, while
// "report.xlsx" turns them off. For other suffixes, such as html, the option is not touched here.
void TPropExplorerApplicationModule::ExportTo(const QString &filenm)
{
    // The option the report data reads follows the format, as the single exports set it.
    const QString ext = QFileInfo(filenm).suffix().toLower();
    if (ext == QLatin1String("json") || ext == QLatin1String("xml"))
        GetOrCreateExportOption(withCanvasesOption, true);
    else if (ext == QLatin1String("xlsx"))
        GetOrCreateExportOption(withCanvasesOption, false);
    m_exporter->ExportTo(filenm);
}

void TPropExplorerApplicationModule::ExportToHTML(const QString &filenm)
{
    m_exporter->ExportToHTML(filenm);
}

void TPropExplorerApplicationModule::ExportToTEXT(const QString &filenm)
{
    m_exporter->ExportToTEXT(filenm);
}

void TPropExplorerApplicationModule::ExportToJSON(const QString &filenm)
{
    // Set before the export, because GetReportData takes its canvas flag from this option.
    GetOrCreateExportOption(withCanvasesOption, true);
    m_exporter->ExportToJSON(filenm);
}

void TPropExplorerApplicationModule::ExportToXML(const QString &filenm)
{
    GetOrCreateExportOption(withCanvasesOption, true);
    m_exporter->ExportToXML(filenm);
}

void TPropExplorerApplicationModule::ExportToEXCEL(const QString &filenm)
{
    // The workbook is the opposite of JSON and XML: its report data is built without canvases.
    GetOrCreateExportOption(withCanvasesOption, false);
    m_exporter->ExportToEXCEL(filenm);
}

// Relies on ExportedCanvases and CanvasFilenames running in parallel: the canvas found at index 2
// gets the file name at index 2. Canvases are compared by address, so a copy of one would not be
// found.
QString TPropExplorerApplicationModule::GetCanvasFilename(const QString &filenm, const TOracleModuleCanvas *canvas) const
{
    const std::vector<const TOracleModuleCanvas *> canvases = m_exporter->ExportedCanvases();
    const QStringList files = m_exporter->CanvasFilenames(filenm);
    for (size_t i = 0; i < canvases.size(); ++i)
        if (canvases[i] == canvas)
            return files.at(qsizetype(i));
    // A canvas outside the exported set gets a name made from its display name, so canvas must not
    // be null. The leading :: is needed because the member of the same name hides the free
    // function.
    return ::GetCanvasFilename(filenm, canvas->DisplayName());
}

void TPropExplorerApplicationModule::SaveCanvasSnapshots(const QString &filenm)
{
    m_exporter->SaveCanvasSnapshots(filenm);
}

bool TPropExplorerApplicationModule::FilterObject(const TOracleModuleBase *obj) const
{
    return m_exporter->FilterObject(obj);
}

void TPropExplorerApplicationModule::SaveModule()
{
    ModuleLoader()->Save();
}

void TPropExplorerApplicationModule::SaveAsModule(const QString &filenm)
{
    ModuleLoader()->SaveAs(filenm);
}

void TPropExplorerApplicationModule::WaitForLoadFinished()
{
    ModuleLoader()->TaskList()->WaitForFinish(true);
}

TJson TPropExplorerApplicationModule::GetReportData()
{
    // The option is dereferenced here, so it must exist by now; the JSON, XML and XLSX exports
    // create it first.
    return m_exporter->GetReportData(GetExportOptions(withCanvasesOption)->Value.toBool());
}

void TPropExplorerApplicationModule::RunFromCLI(const TCLIParser &parser, bool &exitAfter)
{
    setRunningFromCLI(true);
    const QString out = parser.GetAndRemoveParameter(QStringLiteral("OUT"), QString());
    setDBConnection(parser.GetAndRemoveParameter(QStringLiteral("USERID"), QString()));
    m_showProgrammerInfo = parser.GetAndRemoveSwitchParameter(QStringLiteral("SHOWPROGINFO"));
    // Taken from the parser with its result dropped, so the switch is accepted but changes nothing
    // here.
    parser.GetAndRemoveSwitchParameter(QStringLiteral("NOSTAT"));
    setTemplate(parser.GetAndRemoveParameter(QStringLiteral("TEMPLATE"), QString()));
    // The one parameter here read as required; the connection, template and output fall back to an
    // empty string, and the filter to ALL.
    setFilename(parser.GetAndRemoveRequiredParameter(QStringLiteral("MODULE")));
    const QString filter = ReadCommandLineChoice(parser, QStringLiteral("FILTER"), QStringLiteral("ALL"),
                                                 {QStringLiteral("ALL"), QStringLiteral("CHANGED"), QStringLiteral("OBJECTS")},
                                                 QStringLiteral("Property Explorer Invalid Parameter value"));
    if (filter == QLatin1String("CHANGED"))
        setFilterMode(efmChangedPropsOnly);
    else if (filter == QLatin1String("OBJECTS"))
        setFilterMode(efmObjectsOnly);
    else
        setFilterMode(efmAll);
    // Throws on a problem because no page is given, so the lines below run only with parameters
    // that passed.
    Validate(nullptr);
    // Without an output file the program stays open on the tree page. Only this path writes
    // exitAfter; the export path leaves the caller's value.
    if (out.isEmpty()) {
        exitAfter = false;
        LoadAndShowModule(nullptr);
        return;
    }
    // Everything the export needs is checked before the module is loaded.
    CheckCommandLineReport(out, Template(), {QStringLiteral("HEADER"), QStringLiteral("CONTENTROW"), QStringLiteral("FOOTER")},
                           {Filename()});
    // Has to precede LoadModule: the target file decides whether canvases are extracted, and that
    // is settled before loading.
    m_exporter->SetExtractCanvasesFor(out);
    // A module that does not load (damaged, of another kind, refused by the
    // library) is the user's input to mend, not a fault of the run.
    try {
        LoadModule();
    } catch (const OracleApiError &e) {
        throw UserErrorException(QStringLiteral("The module \"%1\" could not be loaded: %2").arg(Filename(), e.message()));
    } catch (const OracleModuleException &e) {
        throw UserErrorException(QStringLiteral("The module \"%1\" could not be loaded: %2").arg(Filename(), e.message()));
    } catch (const EPropExplorerError &e) {
        // This message is passed on as it is, without the file name the two cases above add.
        throw UserErrorException(e.message());
    }
    // Writing goes through ExportTo, so the suffix of the file it receives also sets the canvases
    // option.
    WriteCommandLineReport(out, [&](const QString &file) { ExportTo(file); });
}
