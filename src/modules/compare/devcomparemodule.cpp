#include "modules/compare/devcomparemodule.h"

#include "core/cli/cliparser.h"
#include "core/system/conversions.h"
#include "core/system/systemexception.h"
#include "core/system/usererror.h"
#include "model/compare/comparehandler.h"
#include "model/compare/comparenodes.h"
#include "model/tree/moduleerror.h"
#include "modules/common/taskcommandline.h"
#include "modules/common/reportexport.h"
#include "modules/compare/pages/devcompareframe.h"
#include "modules/compare/pages/devcompareparams.h"
#include "modules/viewers/propertyshow.h"
#include "modules/viewers/viewerroutes.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/reports/reportsapi.h"
#include "reporting/exportbuilder/exportbuilder.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startup/exitcode.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace {

// Names are the same file or folder when their canonical paths (links
// resolved) are equal in their case; a name that is not there is compared by
// its clean absolute path.
QString pathIdentity(const QString &name)
{
    const QFileInfo info(name);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool samePath(const QString &a, const QString &b)
{
    return !a.isEmpty() && pathIdentity(a) == pathIdentity(b);
}

bool fileExists(const QString &name)
{
    const QFileInfo info(name);
    return info.exists() && !info.isDir();
}

bool directoryExists(const QString &name)
{
    return QFileInfo(name).isDir();
}

// One side of the checks: "<what> name is required", else "<what> does not exist".
void checkName(QStringList &problems, const QString &name, const QString &what, bool directory)
{
    if (name.isEmpty())
        problems << what + QStringLiteral(" name is required");
    else if (!(directory ? directoryExists(name) : fileExists(name)))
        problems << what + QStringLiteral(" does not exist");
}

void checkSame(QStringList &problems, const QString &a, const QString &b, const QString &text)
{
    if (samePath(a, b))
        problems << text;
}

} // namespace

TDevCompareApplicationModule::TDevCompareApplicationModule(TApplicationManager *owner)
    : TApplicationModuleReportable(owner)
{
}

TDevCompareApplicationModule::~TDevCompareApplicationModule() = default;

void TDevCompareApplicationModule::DoInit()
{
    setTitle(QStringLiteral("Compare"));
    AddSidebarItem(QStringLiteral("File Compare"), TFrameClass::of<TFrameDevCompareParamFile>(), 6);
    AddSidebarItem(QStringLiteral("3 Way File Compare"), TFrameClass::of<TFrameDevCompareParam3WayFile>(), 7);
    AddSidebarItem(QStringLiteral("Directory Compare"), TFrameClass::of<TFrameDevCompareParamDirectory>(), 8);
}

TApplicationFrame *TDevCompareApplicationModule::GetStartFrame()
{
    // Dropped folders store the 3-way directory mode, which has a page of its own.
    const int mode = QvarSettings().DevCompareLastCompareMode();
    if (mode < mcmFiles2Way || mode > mcmDirectory3Way)
        throw SystemException(QStringLiteral("last compare mode unknown"));
    return CreateDevCompareParameterPage(this, TOracleModuleComparerMode(mode));
}

// --- engine preparation

void TDevCompareApplicationModule::initEngine(bool directories, bool threeWay)
{
    m_moduleComparer.reset();
    // The kept rows name the files of the engine that goes.
    m_keptFileReports.clear();
    m_keptRowsBuilder.reset();
    m_keptReportFormat = tofAutodetect;
    if (directories) {
        auto engine = std::make_unique<TOracleModuleComparerDirectories>(nullptr, nullptr, m_services);
        engine->SetDirectoryOld(m_directoryOld);
        engine->SetDirectoryNew(m_directoryNew);
        engine->SetDirectoryBase(threeWay ? m_directoryBase : QString());
        if (m_keptByteBudget)
            engine->setKeptByteBudget(*m_keptByteBudget);
        m_moduleComparer = std::move(engine);
    } else {
        auto engine = std::make_unique<TOracleModuleComparerFiles>(nullptr, nullptr, m_services);
        engine->SetFilenameOld(m_filenameOld);
        engine->SetFilenameNew(m_filenameNew);
        if (threeWay)
            engine->SetFilenameBase(m_filenameBase);
        m_moduleComparer = std::move(engine);
    }
    TOracleModuleComparerBaseHandler &engine = *m_moduleComparer;
    engine.SetIs3WayCompare(threeWay);
    engine.SetConnectionString(m_dbConnection);
    engine.SetCaseInsensitive(m_caseInsensitive);
    engine.SetIgnoreWhitespace(m_ignoreWhitespace);
    engine.SetIgnorePropertyInheritance(m_ignorePropertyInheritance);
    engine.SetIgnoreComments(m_ignoreComments);
    engine.SetAdjoiningLines(m_adjoiningLines);
    // The result page shows the compared canvases and the report lists the changed ones.
    engine.SetShowCanvases(true);
}

void TDevCompareApplicationModule::Init2WayCompare()
{
    initEngine(false, false);
}

void TDevCompareApplicationModule::Init3WayCompare()
{
    initEngine(false, true);
}

void TDevCompareApplicationModule::InitDirectory2WayCompare()
{
    initEngine(true, false);
}

void TDevCompareApplicationModule::InitDirectory3WayCompare()
{
    initEngine(true, true);
}

void TDevCompareApplicationModule::prepareEngine()
{
    switch (m_compareMode) {
    case mcmFiles2Way:
        Init2WayCompare();
        return;
    case mcmFiles3Way:
        Init3WayCompare();
        return;
    case mcmDirectory2Way:
        InitDirectory2WayCompare();
        return;
    case mcmDirectory3Way:
        InitDirectory3WayCompare();
        return;
    }
    throw SystemException(QStringLiteral("unknown compare mode"));
}

TOracleModuleComparerBaseHandler &TDevCompareApplicationModule::comparer() const
{
    if (!m_moduleComparer)
        throw SystemException(QStringLiteral("There is no compare to report"));
    return *m_moduleComparer;
}

bool TDevCompareApplicationModule::isFileCompare() const
{
    return m_compareMode == mcmFiles2Way || m_compareMode == mcmFiles3Way;
}

bool TDevCompareApplicationModule::isThreeWay() const
{
    return m_compareMode == mcmFiles3Way || m_compareMode == mcmDirectory3Way;
}

// --- checks

QStringList TDevCompareApplicationModule::ValidationProblems() const
{
    QStringList problems;
    switch (m_compareMode) {
    case mcmFiles2Way:
        checkName(problems, m_filenameOld, QStringLiteral("Old file"), false);
        checkName(problems, m_filenameNew, QStringLiteral("New file"), false);
        checkSame(problems, m_filenameOld, m_filenameNew,
                  QStringLiteral("Old and new file name is the same, can't compare to itself"));
        break;
    case mcmFiles3Way:
        checkName(problems, m_filenameOld, QStringLiteral("file #1"), false);
        checkName(problems, m_filenameBase, QStringLiteral("Base file"), false);
        checkName(problems, m_filenameNew, QStringLiteral("file #2"), false);
        checkSame(problems, m_filenameOld, m_filenameBase,
                  QStringLiteral("File #1 and base file name is the same, can't compare to itself"));
        checkSame(problems, m_filenameNew, m_filenameBase,
                  QStringLiteral("File #2 and base file name is the same, can't compare to itself"));
        checkSame(problems, m_filenameOld, m_filenameNew,
                  QStringLiteral("File #1 and #2 is the same, can't compare to itself"));
        break;
    case mcmDirectory2Way:
        checkName(problems, m_directoryOld, QStringLiteral("Old directory"), true);
        checkName(problems, m_directoryNew, QStringLiteral("New directory"), true);
        checkSame(problems, m_directoryOld, m_directoryNew,
                  QStringLiteral("Old and new directory is the same, can't compare to itself"));
        break;
    case mcmDirectory3Way:
        // Three folders get the checks of two, and those of the base: a
        // missing folder would otherwise compare as an empty one.
        checkName(problems, m_directoryOld, QStringLiteral("Old directory"), true);
        checkName(problems, m_directoryBase, QStringLiteral("Base directory"), true);
        checkName(problems, m_directoryNew, QStringLiteral("New directory"), true);
        checkSame(problems, m_directoryOld, m_directoryBase,
                  QStringLiteral("Old and base directory is the same, can't compare to itself"));
        checkSame(problems, m_directoryNew, m_directoryBase,
                  QStringLiteral("New and base directory is the same, can't compare to itself"));
        checkSame(problems, m_directoryOld, m_directoryNew,
                  QStringLiteral("Old and new directory is the same, can't compare to itself"));
        break;
    }
    QString err;
    if (!ValidateDBConnection(m_dbConnection, err))
        problems << err;
    return problems;
}

bool TDevCompareApplicationModule::Validate(TApplicationFrame *oldFrame)
{
    const QStringList problems = ValidationProblems();
    if (problems.isEmpty())
        return true;
    if (!oldFrame) {
        QStringList lines;
        for (const QString &problem : problems)
            lines << QStringLiteral("\u25B8 ") + problem;
        throw InvalidParameterException(QStringLiteral("Invalid parameter: ") + lines.join(QStringLiteral("\r\n")));
    }
    QStringList lines;
    for (const QString &problem : problems)
        lines << QStringLiteral("\u25B8 ") + problem;
    oldFrame->ShowFrameMessage(fmtInvParam, QStringLiteral("One or more invalid parameters:"),
                               lines.join(QStringLiteral("\r\n")), 0);
    return false;
}

// --- runs

TApplicationFrame *TDevCompareApplicationModule::RunCompare(TApplicationFrame *oldFrame)
{
    if (oldFrame) {
        QvarSettings().setDevCompareLastCompareMode(m_compareMode);
        QvarSettings().SaveSettings();
    }
    if (!Validate(oldFrame))
        return nullptr;
    // The pages that show the engine's tree go before the engine does; a page
    // that refuses to close keeps the earlier run.
    if (!closeResultPages(oldFrame))
        return nullptr;
    prepareEngine();
    // A directory compare runs on the page as the command runs it: within the same byte
    // budget (the page makes a file's rows when they are first needed, which loads a
    // file the run let go of again), drawing only the canvases that can differ. A
    // compare of two files keeps every canvas's picture for its rows.
    const bool directories = m_compareMode == mcmDirectory2Way || m_compareMode == mcmDirectory3Way;
    if (directories)
        m_moduleComparer->SetCanvasDrawing(TComparerCanvasDrawing::CanDiffer);
    if (directories || IsFormsModuleFile(m_filenameOld) || IsReportsModuleFile(m_filenameOld)) {
        auto *page = TApplicationFrame::create<TFrameDevCompare>(this);
        if (oldFrame)
            ApplicationManager()->ReplaceFrame(page, oldFrame, true);
        else
            ShowFrame(page);
        m_moduleComparer->CompareAsync();
        return page;
    }
    // SQL, text and code files: compared at once and shown in the difference viewer.
    m_moduleComparer->Compare();
    return ShowTextFileCompare(this, *m_moduleComparer, oldFrame, m_ignoreWhitespace, m_ignoreComments,
                               m_caseInsensitive);
}

bool TDevCompareApplicationModule::closeResultPages(TApplicationFrame *keep)
{
    if (!m_moduleComparer)
        return true;
    const QList<TApplicationFrame *> frames = Frames();
    for (qsizetype i = frames.size(); i-- > 0;) {
        TApplicationFrame *frame = frames[i];
        if (frame == keep || frame->Closing() || isParameterPage(frame))
            continue;
        if (!frame->CanClose()) {
            frame->Show();
            return false;
        }
    }
    for (qsizetype i = frames.size(); i-- > 0;) {
        TApplicationFrame *frame = frames[i];
        if (frame == keep || frame->Closing() || isParameterPage(frame))
            continue;
        if (auto *result = dynamic_cast<TFrameDevCompare *>(frame))
            result->DetachFromEngine();
        frame->Release();
    }
    // The pages go after the current event; the engine they showed goes after them.
    m_moduleComparer.release()->deleteLater();
    return true;
}

bool TDevCompareApplicationModule::isParameterPage(const TApplicationFrame *frame) const
{
    return frame && frame->property("DevCompareParameterPage").toBool();
}

void TDevCompareApplicationModule::RunCompare(TOutputFormat reportFormat)
{
    prepareEngine();
    // A report lists the canvases whose pictures differ but shows no picture.
    m_moduleComparer->SetCanvasDrawing(TComparerCanvasDrawing::MarksOnly);
    // The rows of every unchanged object and property of each file would make the kept
    // rows the whole report: such a report reads the released files again instead.
    if (auto *directories = dynamic_cast<TOracleModuleComparerDirectories *>(m_moduleComparer.get());
        directories && reportFormat != tofAutodetect && !m_showUnchangedObjAndProps) {
        m_keptReportFormat = reportFormat;
        directories->OnReleasingContent = [this](TOracleModuleComparerFile *file) {
            // Rows that cannot be written now are written from the file read again, which
            // raises whatever stopped them where the report is written.
            try {
                keepFileReport(file);
            } catch (const std::exception &) {
                m_keptFileReports.erase(file);
                m_keptRowsBuilder.reset();
            }
        };
    }
    m_moduleComparer->Compare();
}

TApplicationFrame *TDevCompareApplicationModule::ShowPropertyViewer(TOracleModuleProperty *prop, int line)
{
    return ::ShowPropertyViewer(this, prop, line);
}

TApplicationFrame *TDevCompareApplicationModule::ShowPropertyViewer(TOracleModuleComparerProperty *prop, int line)
{
    return ::ShowPropertyViewer(this, prop, line, m_ignoreWhitespace, m_ignoreComments, m_caseInsensitive);
}

TApplicationFrame *TDevCompareApplicationModule::ShowCanvasViewer(TOracleModuleComparerCanvas *cnv)
{
    return ::ShowCanvasViewer(this, cnv);
}

bool TDevCompareApplicationModule::Reload()
{
    if (!m_moduleComparer || m_moduleComparer->IsRunning())
        return false;
    // A module saved under another name since the last run is compared under the
    // name the page shows.
    if (auto *files = dynamic_cast<TOracleModuleComparerFiles *>(m_moduleComparer.get())) {
        files->SetFilenameOld(m_filenameOld);
        files->SetFilenameNew(m_filenameNew);
        if (m_compareMode == mcmFiles3Way)
            files->SetFilenameBase(m_filenameBase);
    }
    m_moduleComparer->ReloadAsync();
    return true;
}

bool TDevCompareApplicationModule::FilterObject(const TOracleModuleComparerBase *obj) const
{
    const bool isLine = dynamic_cast<const TOracleModuleComparerLine *>(obj) != nullptr;
    const auto *property = dynamic_cast<const TOracleModuleComparerProperty *>(obj);
    const bool relevant = m_showUnchangedObjAndProps || obj->Changes() || obj->Changes2() || isLine;
    switch (m_filterMode) {
    case efmAll:
        return relevant;
    case efmChangedPropsOnly:
        return property ? relevant && !property->IsAllDefault() : relevant;
    case efmObjectsOnly:
        return (property || isLine) ? false : relevant;
    }
    throw SystemException(QStringLiteral("unknown filtermode"));
}

// --- command line

void TDevCompareApplicationModule::RunFromCLI(const TCLIParser &parser, bool &exitAfter)
{
    const auto log = [this](const QString &name, const QString &value) {
        ConsoleLog(QStringLiteral("  => ") + name + QLatin1Char('=') + value);
    };
    ConsoleLog(className() + QStringLiteral(".RunFromCLI"));
    setRunningFromCLI(true);

    parser.GetAndRemoveParameter(QStringLiteral("PROP"), QString());
    parser.GetAndRemoveSwitchParameter(QStringLiteral("IGNOREDEFAULTVALUES"));
    parser.GetAndRemoveSwitchParameter(QStringLiteral("NOTRANSLATEPROPERTIES"));

    m_templateFilename = parser.GetAndRemoveParameter(QStringLiteral("TEMPLATE"), QString());
    log(QStringLiteral("Template"), m_templateFilename);

    m_adjoiningLines = ReadCommandLineAdjoiningLines(parser);
    log(QStringLiteral("AdjoiningLines"), QString::number(m_adjoiningLines));

    m_filenameOld = parser.GetAndRemoveParameter(QStringLiteral("MODULE1"), QString());
    log(QStringLiteral("FilenameOld"), m_filenameOld);
    m_directoryOld = parser.GetAndRemoveParameter(QStringLiteral("DIRECTORY1"), QString());
    log(QStringLiteral("DirectoryOld"), m_directoryOld);
    if (!m_filenameOld.isEmpty()) {
        m_filenameNew = parser.GetAndRemoveRequiredParameter(QStringLiteral("MODULE2"));
        log(QStringLiteral("FilenameNew"), m_filenameNew);
        m_filenameBase = parser.GetAndRemoveParameter(QStringLiteral("MODULEBASE"), QString());
        log(QStringLiteral("FilenameBase"), m_filenameBase);
    } else if (!m_directoryOld.isEmpty()) {
        m_directoryNew = parser.GetAndRemoveRequiredParameter(QStringLiteral("DIRECTORY2"));
        log(QStringLiteral("DirectoryNew"), m_directoryNew);
        m_directoryBase = parser.GetAndRemoveParameter(QStringLiteral("DIRECTORYBASE"), QString());
        log(QStringLiteral("DirectoryBase"), m_directoryBase);
    } else {
        // Either the two files or the two folders: a missing pair names both.
        parser.GetAndRemoveRequiredParameter({QStringLiteral("MODULE1"), QStringLiteral("DIRECTORY1")});
    }

    m_showUnchangedObjAndProps = parser.GetAndRemoveSwitchParameter(QStringLiteral("SHOWUNCHANGED"));
    log(QStringLiteral("ShowUnchangedObjAndProps"), BoolToYN(m_showUnchangedObjAndProps));
    m_ignoreWhitespace = !parser.GetAndRemoveSwitchParameter(QStringLiteral("COMPAREWHITESPACES"));
    log(QStringLiteral("IgnoreWhitespace"), BoolToYN(m_ignoreWhitespace));
    m_ignorePropertyInheritance = parser.GetAndRemoveSwitchParameter(QStringLiteral("IGNOREPROPINHERITANCE"));
    log(QStringLiteral("IgnorePropertyInheritance"), BoolToYN(m_ignorePropertyInheritance));
    m_ignoreComments = parser.GetAndRemoveSwitchParameter(QStringLiteral("IGNORECOMMENTS"));
    log(QStringLiteral("IgnoreComments"), BoolToYN(m_ignoreComments));
    m_caseInsensitive = !parser.GetAndRemoveSwitchParameter(QStringLiteral("CASESENSITIVE"));
    log(QStringLiteral("CaseInsensitive"), BoolToYN(m_caseInsensitive));

    m_dbConnection = parser.GetAndRemoveParameter(QStringLiteral("USERID"), QString());
    // The debug log never carries the password.
    log(QStringLiteral("DBConnection"), RemoveDBPassword(m_dbConnection));

    const QString filter = ReadCommandLineChoice(
        parser, QStringLiteral("FILTER"), QStringLiteral("ALL"),
        {QStringLiteral("ALL"), QStringLiteral("CHANGED"), QStringLiteral("OBJECTS")},
        QStringLiteral("Compare invalid parameter value"));
    m_filterMode = filter == QLatin1String("CHANGED") ? efmChangedPropsOnly
                   : filter == QLatin1String("OBJECTS") ? efmObjectsOnly
                                                         : efmAll;
    log(QStringLiteral("FILTER"), filter);

    if (!m_filenameOld.isEmpty())
        m_compareMode = m_filenameBase.isEmpty() ? mcmFiles2Way : mcmFiles3Way;
    else
        m_compareMode = m_directoryBase.isEmpty() ? mcmDirectory2Way : mcmDirectory3Way;

    Validate(nullptr);

    const QString out = parser.GetAndRemoveParameter(QStringLiteral("OUT"), QString());
    log(QStringLiteral("OUT"), out);
    if (out.isEmpty()) {
        // The result page needs a window to show it in; without one the run
        // would wait for nothing.
        if (!hasManager() || !ApplicationManager()->OnShowFrame)
            throw UserErrorException(QStringLiteral("COMPARE without OUT needs a display to show its result page: "
                                                     "give OUT=<report file>"));
        exitAfter = false;
        RunCompare(nullptr);
        return;
    }

    // Everything about the report is checked before anything is loaded.
    QStringList inputs;
    if (isFileCompare()) {
        inputs << m_filenameOld << m_filenameNew;
        if (!m_filenameBase.isEmpty())
            inputs << m_filenameBase;
    }
    const TOutputFormat format = CheckCommandLineReport(
        out, m_templateFilename, {QStringLiteral("HEADER"), QStringLiteral("CONTENTROW"), QStringLiteral("FOOTER")},
        inputs);

    // A file of a file compare that does not load (damaged, of another kind,
    // refused by the library) is the user's input to mend, not a fault.
    try {
        RunCompare(format);
    } catch (const OracleApiError &e) {
        if (!isFileCompare())
            throw;
        throw UserErrorException(QStringLiteral("The files could not be compared: ") + e.message());
    } catch (const OracleModuleException &e) {
        if (!isFileCompare())
            throw;
        throw UserErrorException(QStringLiteral("The files could not be compared: ") + e.message());
    }
    ExportReportAs(*this, out, format);
    // Files of a folder compare that failed to load are error rows of the report.
    if (m_moduleComparer->HasLoadErrors())
        MarkItemsFailed();
}
