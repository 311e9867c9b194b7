/*
 * Turns a module's report data into text, XML or a report file. GetReportData and GetTemplateType
 * come from the derived class, and the conversions and file writing are done by the global
 * template manager. RunExportToFile settles the format, remembers the file name for ExportPath and
 * then picks the matching writer. Export options sit in a small list searched by name without
 * regard to case.
 */
#include "shell/framework/applicationmodulereportable.h"

#include "core/system/filelists.h"
#include "core/system/systemexception.h"
#include "reporting/reportingerrors.h"

#include <QFileInfo>

#include <pugixml.hpp>

namespace {

TTemplateManager &templateManager()
{
    if (!TemplateManager)
        throw EReportError(QStringLiteral("The report template manager is not running"));
    return *TemplateManager;
}

} // namespace

TOutputFormat OutputFormatOfFileName(const QString &fn)
{
    // Only the part after the last dot counts: "a.b.html" gives "HTML", and a name without a dot
    // gives an empty suffix and ends in the exception.
    const QString ext = QFileInfo(fn).suffix().toUpper();
    if (ext == QLatin1String("HTML") || ext == QLatin1String("HTM"))
        return tofHTML;
    if (ext == QLatin1String("TXT"))
        return tofTXT;
    if (ext == QLatin1String("JSON"))
        return tofJSON;
    if (ext == QLatin1String("XML"))
        return tofXML;
    if (ext == QLatin1String("XLSX"))
        return tofExcel;
    throw SystemException(QStringLiteral("Unknown file extension for output"));
}

TApplicationModuleReportable::TApplicationModuleReportable(TApplicationManager *owner) : TApplicationModule(owner) {}

TApplicationModuleReportable::~TApplicationModuleReportable() = default;

QString TApplicationModuleReportable::ExportPath() const
{
    if (m_exportFilename.isEmpty())
        return QString();
    // A bare "out.html" has the path "." and gives "./"; "reports/out.html" gives "reports/".
    return QFileInfo(m_exportFilename).path() + QLatin1Char('/');
}

TExportOption *TApplicationModuleReportable::GetOrCreateExportOption(const QString &nm)
{
    for (const std::unique_ptr<TExportOption> &option : m_options) {
        if (option->Name.compare(nm, Qt::CaseInsensitive) == 0)
            return option.get();
    }
    auto option = std::make_unique<TExportOption>();
    // Asking for "title" and later for "Title" yields the same option, stored as "TITLE".
    option->Name = nm.toUpper();
    m_options.push_back(std::move(option));
    return m_options.back().get();
}

TExportOption *TApplicationModuleReportable::GetOrCreateExportOption(const QString &nm, const QVariant &val)
{
    TExportOption *option = GetOrCreateExportOption(nm);
    // An existing option has its value overwritten; its display name and type stay as they are.
    option->Value = val;
    return option;
}

TExportOption *TApplicationModuleReportable::GetExportOptions(const QVariant &index) const
{
    const QString name = index.toString();
    for (const std::unique_ptr<TExportOption> &option : m_options) {
        if (option->Name.compare(name, Qt::CaseInsensitive) == 0)
            return option.get();
    }
    throw SystemException(QStringLiteral("ExportOption by that name not found!"));
}

QString TApplicationModuleReportable::AsJSONString()
{
    return TTemplateManager::JSONToString(GetReportData());
}

std::unique_ptr<pugi::xml_document> TApplicationModuleReportable::AsXML()
{
    return TTemplateManager::JSONToXML(GetReportData());
}

QString TApplicationModuleReportable::AsXMLString()
{
    // The temporary document lives until the end of this expression, long enough for its bytes to
    // be copied into the string.
    return QString::fromUtf8(TTemplateManager::XMLToBytes(*AsXML()));
}

bool TApplicationModuleReportable::GetExportTemplates(TOutputFormat typ, QStringList &sl) const
{
    // The type is only checked here; the folder searched depends on GetTemplateType alone, so the
    // three accepted types get the same list.
    if (typ != tofHTML && typ != tofTXT && typ != tofExcel)
        throw SystemException(QStringLiteral("Unhandled export type!"));
    QStringList dirs;
    // Every sub-folder, whatever its name.
    FindDirsRecursive(templateManager().GetUserTemplateDir(GetTemplateType()), QStringLiteral("*"), false, dirs);
    for (const QString &dir : dirs)
        sl << QFileInfo(dir).fileName();
    return !dirs.isEmpty();
}

void TApplicationModuleReportable::RunExportToFile(const QString &fn, TOutputFormat outtyp)
{
    // The format is decided before anything is written.
    const TOutputFormat format = outtyp == tofAutodetect ? OutputFormatOfFileName(fn) : outtyp;
    // Set before the write, so the name stays remembered even when the writer throws.
    m_exportFilename = fn;
    TTemplateManager &manager = templateManager();
    // HTML, text and workbook output use m_reportTemplate; JSON and XML write the data without a
    // template.
    switch (format) {
    case tofHTML:
        manager.SaveReportHTML(GetTemplateType(), AsJSONString(), fn, m_reportTemplate, true);
        break;
    case tofTXT:
        manager.SaveReportTXT(GetTemplateType(), AsJSONString(), fn, m_reportTemplate);
        break;
    case tofJSON:
        manager.SaveAsJSON(AsJSONString(), fn);
        break;
    case tofXML:
        manager.SaveJSONAsXML(GetReportData(), fn);
        break;
    case tofExcel:
        manager.SaveReportXLS(GetTemplateType(), AsJSONString(), fn, m_reportTemplate);
        break;
    default:
        throw SystemException(QStringLiteral("Unknown output format"));
    }
}

// Does nothing in the base, so a derived module must override it for the call to have an effect.
void TApplicationModuleReportable::RunExport(bool) {}

void TApplicationModuleReportable::RunExportForcedType(TOutputFormat) {}
