// The search report: its data for the template exports (JSON, XML, workbook,
// HTML and text templates of the report kind) and the module's own HTML and
// text exports through part templates.

#include "modules/search/powersearchapplicationmodule.h"
#include "modules/search/powersearchreportstream.h"

#include "core/plsql/highlightmarkers.h"
#include "core/system/conversions.h"
#include "core/system/quelvarexception.h"
#include "core/system/runinterruption.h"
#include "core/text/stringcollection.h"
#include "model/loader/moduleloader.h"
#include "model/search/powersearchmodule.h"
#include "model/search/powersearchmoduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "reporting/exportbuilder/exportbuilder.h"
#include "reporting/templates/reportingsysteminfo.h"
#include "reporting/templates/reportspill.h"
#include "reporting/templates/templatemanager.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/settings/qvarsettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFileInfo>
#include <QByteArray>
#include <QList>
#include <QStringView>

#include <pugixml.hpp>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

namespace powersearchreport {

const QString UnnamedObject = QStringLiteral("<?\?\?>");

std::string utf8(const QString &s)
{
    return s.toStdString();
}

QString indent(int level)
{
    return QString(2 * level, QLatin1Char(' '));
}

QString imageTag(const QString &filename)
{
    return filename.isEmpty() ? QString() : QStringLiteral("<img src=\"%1\" />").arg(filename);
}

QString grayTextSpan(const QString &html)
{
    return QStringLiteral("<span class=\"graytext\">") + html + QStringLiteral("</span>");
}

QString reportModeText(TPowerSearchMode mode)
{
    switch (mode) {
    case psSimpleSearch: return QStringLiteral("Simple Search");
    case psMultiSearch: return QStringLiteral("Multi Search");
    case psAdvancedSearch: return QStringLiteral("Advanced Search (Regular Expression Search)");
    case psSearchReplace: return QStringLiteral("Search & Replace");
    case psPropertySearch: return QStringLiteral("Property Search");
    }
    throw PowerSearchException(QStringLiteral("unhandled Search type"));
}

struct ExportModeTexts
{
    QString text;
    QString constant;
};

ExportModeTexts exportModeTexts(TPowerSearchMode mode)
{
    switch (mode) {
    case psSimpleSearch: return {QStringLiteral("Simple Search"), QStringLiteral("SIMPLESEARCH")};
    case psMultiSearch: return {QStringLiteral("Multi Search"), QStringLiteral("MULTISEARCH")};
    case psAdvancedSearch:
        return {QStringLiteral("Advanced Regular Expression Search"), QStringLiteral("ADVANCEDSEARCH")};
    case psSearchReplace: return {QStringLiteral("Search and Replace"), QStringLiteral("SEARCHREPLACE")};
    case psPropertySearch: return {QStringLiteral("Property Search"), QStringLiteral("PROPERTYSEARCH")};
    }
    throw PowerSearchException(QStringLiteral("unhandled Search type"));
}

QString filterModeText(TPowerSearchFilterMode mode)
{
    switch (mode) {
    case psfAll: return QStringLiteral("All Results");
    case psfFound: return QStringLiteral("Files with search hits only");
    case psfNotFound: return QStringLiteral("Files without search hits only");
    case psfWarning: return QStringLiteral("Warnings only");
    case psfError: return QStringLiteral("Errors only");
    }
    throw PowerSearchException(QStringLiteral("unknown filtermode"));
}

// The names of the active options, in one fixed order.
QStringList activeOptions(const TOraclePowerSearch &search)
{
    QStringList names;
    const bool textSearch = search.SearchMode == psSimpleSearch || search.SearchMode == psMultiSearch;
    if (textSearch && search.SmartWhitespace)
        names << QStringLiteral("SmartWhitespace");
    if (textSearch && search.IgnoreWildcardSeparators)
        names << QStringLiteral("SmartWildcard");
    if (!search.IgnoreCase)
        names << QStringLiteral("CaseSensitive");
    if (search.WholeWordsOnly && search.SearchMode != psPropertySearch)
        names << QStringLiteral("WholeWords");
    if (search.IgnoreComments)
        names << QStringLiteral("IgnoreComments");
    if (search.IgnoreStrings)
        names << QStringLiteral("IgnoreStrings");
    if (search.IgnoreSubclassed)
        names << QStringLiteral("IgnoreSubclassed");
    return names;
}

// The direct children in the model's order, with every unnamed object replaced
// by its own children at the end of the list, until none is left.
QList<TOracleModuleBase *> reportChildren(const TOracleModuleBase *item)
{
    QList<TOracleModuleBase *> children = item->GetAllChildObjectsSorted();
    for (qsizetype i = 0; i < children.size();) {
        if (children[i]->DisplayName() == UnnamedObject) {
            const QList<TOracleModuleBase *> lifted = children[i]->GetAllChildObjectsSorted();
            children.removeAt(i);
            children.append(lifted);
        } else {
            ++i;
        }
    }
    return children;
}

TJson searchItemToJSON(const TOraclePowerSearchModule *modobj, const TOracleModuleBase *item, int level)
{
    ThrowIfReportInterrupted();
    TJson json = TJson::object();
    json["Index"] = level;
    const bool root = modobj->ModuleLoader() && item == modobj->ModuleLoader()->ModuleObject();
    if (root) {
        json["Name"] = utf8(modobj->Filename());
        json["NameGray"] = utf8(modobj->GetDisplayGrayHits());
        json["NameIndented"] = utf8(indent(level) + modobj->Filename());
        json["IMG"] = utf8(item->ImageFilename());
        json["ValueIMG"] = utf8(modobj->GetStateImageFilename());
        json["Hits"] = modobj->FindHits();
    } else {
        json["Name"] = utf8(item->DisplayName());
        json["NameGray"] = "";
        json["NameIndented"] = utf8(indent(level) + item->DisplayName());
        json["IMG"] = utf8(item->ImageFilename());
        json["ValueIMG"] = utf8(item->ImageValueFilename());
        json["ValueIMGTXT"] = utf8(item->ImageValueText());
    }
    if (const auto *prop = dynamic_cast<const TOracleModuleProperty *>(item)) {
        json["bold"] = false;
        json["HasChildren"] = false;
        if (prop->HasLines()) {
            json["Value"] = "";
            json["ValueHTML"] = "";
            TJson lines = TJson::array();
            for (const auto &line : prop->Lines()) {
                TJson entry = TJson::object();
                entry["Pos"] = line->Line();
                entry["Text"] = utf8(HighlightMarkersToPlainText(line->TextHL()));
                entry["HTML"] = utf8(HighlightMarkersToHTML(line->TextHL()));
                lines.push_back(std::move(entry));
            }
            json["Lines"] = std::move(lines);
            json["HasLines"] = true;
        } else {
            json["Value"] = utf8(HighlightMarkersToPlainText(prop->DisplayValueHL()));
            json["ValueHTML"] = utf8(HighlightMarkersToHTML(prop->DisplayValueHL()));
            json["HasLines"] = false;
        }
        return json;
    }
    if (root) {
        const QString text = modobj->DisplayText();
        const QString gray = modobj->DisplayGrayText();
        if (gray.isEmpty()) {
            json["Value"] = utf8(text);
            json["ValueHTML"] = utf8(TextToHTML(text));
        } else if (text.isEmpty()) {
            // The gray text is an exception message or a path: escaped like any other.
            json["Value"] = utf8(gray);
            json["ValueHTML"] = utf8(grayTextSpan(HighlightMarkersToHTML(gray)));
        } else {
            json["Value"] = utf8(text + QLatin1Char(' ') + gray);
            json["ValueHTML"] = utf8(TextToHTML(text) + QLatin1Char(' ') + grayTextSpan(HighlightMarkersToHTML(gray)));
        }
    } else {
        json["Value"] = "";
        json["ValueHTML"] = "";
    }
    json["HasLines"] = false;
    json["bold"] = true;
    const QList<TOracleModuleBase *> children = reportChildren(item);
    if (children.isEmpty()) {
        json["HasChildren"] = false;
        return json;
    }
    TJson array = TJson::array();
    for (const TOracleModuleBase *child : children)
        array.push_back(searchItemToJSON(modobj, child, level + 1));
    json["children"] = std::move(array);
    json["HasChildren"] = true;
    return json;
}

// The row of a file without a tree (not read, passed over by the byte scan,
// skipped, failed): its name and outcome, with the fields of a tree's root.
TJson searchFileToJSON(const TOraclePowerSearchModule *modobj)
{
    TJson json = TJson::object();
    json["Index"] = 0;
    json["Name"] = utf8(modobj->Filename());
    json["NameGray"] = utf8(modobj->GetDisplayGrayHits());
    json["NameIndented"] = utf8(modobj->Filename());
    json["IMG"] = utf8(modobj->GetImageFilename());
    json["ValueIMG"] = utf8(modobj->GetStateImageFilename());
    json["Hits"] = modobj->FindHits();
    const QString text = modobj->DisplayText();
    const QString gray = modobj->DisplayGrayText();
    const QString value = text.isEmpty() || gray.isEmpty() ? text + gray : text + QLatin1Char(' ') + gray;
    json["Value"] = utf8(value);
    json["ValueHTML"] = utf8(TextToHTML(value));
    json["HasLines"] = false;
    json["bold"] = true;
    json["HasChildren"] = false;
    return json;
}

// The files the run searched: those it passed over unread are listed, not counted.
qsizetype searchedFileCount(const QList<TOraclePowerSearchModule *> &modules)
{
    return std::count_if(modules.begin(), modules.end(),
                         [](const TOraclePowerSearchModule *m) { return !m->PassedOver(); });
}

TJson moduleInfoJSON(const TOraclePowerSearchModule *modobj)
{
    // The information reads the file (its size, digests): a file that is
    // missing, a folder or no regular file has none, and one that went away
    // since it was searched neither; its row still tells what happened.
    const auto *loader = dynamic_cast<const TPowerSearchModuleLoader *>(modobj->ModuleLoader());
    if (!loader || !loader->Loader().ModuleInfo() || !QFileInfo(modobj->Filename()).isFile())
        return TJson::object();
    try {
        return TTemplateManager::ObjectToJSON(loader->Loader().ModuleInfo());
    } catch (const QuelvarException &) {
        return TJson::object();
    }
}

// Adds the rows of one file or item and of everything below it.
class RowWriter
{
public:
    RowWriter(TExportBuilder &builder, bool html) : m_builder(builder), m_html(html) {}

    void writeFile(const TOraclePowerSearchModule *modobj, const TOracleModuleBase *root, int level)
    {
        TExportBuilderParameters params;
        const QString name = indentOf(level) + modobj->Filename();
        const QString text = modobj->DisplayText();
        const QString gray = modobj->DisplayGrayText();
        params.AddParameter(QStringLiteral("ROWLEVELCLASS"), QStringLiteral("lvl%1").arg(level));
        params.AddParameter(QStringLiteral("OBJECTNAME"), name, m_html);
        params.AddParameter(QStringLiteral("OBJECTNAMEGRAY"), modobj->GetDisplayGrayHits(), m_html);
        params.AddParameter(QStringLiteral("OBJECTNAMEALL"), name + modobj->GetDisplayGrayHits(), m_html);
        params.AddParameter(QStringLiteral("PROPVAL"), text, m_html);
        params.AddParameter(QStringLiteral("PROPVALGRAY"), gray, m_html);
        params.AddParameter(QStringLiteral("PROPVALALL"), text + gray, m_html);
        params.AddParameter(QStringLiteral("PROPVALHTML"), text, true);
        const TPowerSearchItemState state = modobj->ItemState();
        const bool marked = state == pisProcessing || state == pisWarning || state == pisError;
        const QString stateImage = marked ? modobj->GetStateImageFilename() : QString();
        params.AddParameter(QStringLiteral("PROPINHIMAGE"), imageTag(stateImage));
        params.AddParameter(QStringLiteral("PROPINHURL"), stateImage);
        params.AddParameter(QStringLiteral("PROPINH"), QString());
        params.AddParameter(QStringLiteral("OBJECTIMAGE"), imageTag(modobj->GetImageFilename()));
        params.AddParameter(QStringLiteral("OBJECTIMAGEURL"), modobj->GetImageFilename());
        params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("obj"));
        if (!root) {
            m_builder.AddPart(QStringLiteral("CONTENTROW"), params);
            return;
        }
        writeObjectRows(root, params, level);
    }

private:
    QString indentOf(int level) const { return m_html ? QString() : indent(level); }

    TExportBuilderParameters itemParameters(const TOracleModuleBase *item, int level) const
    {
        TExportBuilderParameters params;
        const QString name = indentOf(level) + item->DisplayName();
        const QString value = HighlightMarkersToPlainText(StringCollection->AdjustLineBreaks(item->DisplayValueHL()));
        params.AddParameter(QStringLiteral("ROWLEVELCLASS"), QStringLiteral("lvl%1").arg(level));
        params.AddParameter(QStringLiteral("OBJECTNAME"), name, m_html);
        params.AddParameter(QStringLiteral("OBJECTNAMEGRAY"), QString(), m_html);
        params.AddParameter(QStringLiteral("OBJECTNAMEALL"), name, m_html);
        params.AddParameter(QStringLiteral("PROPVAL"), value, m_html);
        params.AddParameter(QStringLiteral("PROPVALGRAY"), QString(), m_html);
        params.AddParameter(QStringLiteral("PROPVALALL"), value, m_html);
        params.AddParameter(QStringLiteral("PROPVALHTML"),
                            HighlightMarkersToHTML(StringCollection->AdjustLineBreaks(item->DisplayValueHL())));
        params.AddParameter(QStringLiteral("PROPINHIMAGE"), QString());
        params.AddParameter(QStringLiteral("PROPINHURL"), QString());
        params.AddParameter(QStringLiteral("PROPINH"), QString());
        params.AddParameter(QStringLiteral("OBJECTIMAGE"), imageTag(item->ImageFilename()));
        params.AddParameter(QStringLiteral("OBJECTIMAGEURL"), item->ImageFilename());
        return params;
    }

    // The value image and change sign of a property, which its lines show too.
    static void addValueImage(TExportBuilderParameters &params, const TOracleModuleProperty *prop)
    {
        const QString image = prop->ImageValueFilename();
        params.AddParameter(QStringLiteral("PROPINHIMAGE"), imageTag(image));
        params.AddParameter(QStringLiteral("PROPINHURL"), image);
        params.AddParameter(QStringLiteral("PROPINH"), prop->ImageValueText());
    }

    void writeItem(const TOracleModuleBase *item, int level)
    {
        // A report of many hits takes a while: a stop asked for meanwhile ends it
        // here, and no report is written.
        ThrowIfReportInterrupted();
        if (const auto *node = dynamic_cast<const TOracleModuleNode *>(item)) {
            TExportBuilderParameters params = itemParameters(item, level);
            params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("nod"));
            const int childLevel = writeNamedRow(item, params, level);
            for (const auto &object : node->Objects())
                writeItem(object.get(), childLevel);
        } else if (dynamic_cast<const TOracleModuleObject *>(item)) {
            TExportBuilderParameters params = itemParameters(item, level);
            params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("obj"));
            writeObjectRows(item, params, level);
        } else if (const auto *prop = dynamic_cast<const TOracleModuleProperty *>(item)) {
            TExportBuilderParameters params = itemParameters(item, level);
            params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("prop"));
            if (prop->HasLines()) {
                params.AddParameter(QStringLiteral("PROPVAL"), QString());
                params.AddParameter(QStringLiteral("PROPVALALL"), QString());
                params.AddParameter(QStringLiteral("PROPVALHTML"), QString());
            } else {
                addValueImage(params, prop);
            }
            m_builder.AddPart(QStringLiteral("CONTENTROW"), params);
            for (const auto &line : prop->Lines())
                writeItem(line.get(), level + 1);
        } else if (const auto *line = dynamic_cast<const TOracleModuleLine *>(item)) {
            TExportBuilderParameters params = itemParameters(item, level);
            if (const TOracleModuleProperty *owner = line->ParentProperty())
                addValueImage(params, owner);
            // Lines have a row class of their own, so a template's token never stays unfilled.
            params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("lin"));
            m_builder.AddPart(QStringLiteral("CONTENTROW"), params);
        } else {
            throw PowerSearchException(QStringLiteral("unhandled TOracleModuleObjectXXX type!"));
        }
    }

    // The row of a node or object, but none for an unnamed one, whose children
    // then take its level; returns the level of the children.
    int writeNamedRow(const TOracleModuleBase *item, const TExportBuilderParameters &params, int level)
    {
        if (item->DisplayName() == UnnamedObject)
            return level;
        m_builder.AddPart(QStringLiteral("CONTENTROW"), params);
        return level + 1;
    }

    // An object's row (none for an unnamed object, whose children take its
    // level), then its child lists and its properties one level deeper.
    void writeObjectRows(const TOracleModuleBase *item, const TExportBuilderParameters &params, int level)
    {
        const auto *object = dynamic_cast<const TOracleModuleObject *>(item);
        const int childLevel = writeNamedRow(item, params, level);
        for (const auto &node : object->Nodes())
            writeItem(node.get(), childLevel);
        for (const auto &prop : object->Properties())
            writeItem(prop.get(), childLevel);
    }

    TExportBuilder &m_builder;
    bool m_html;
};

// The head of the report data: everything but the files.
TJson reportHeaderJSON(TPowerSearchApplicationModule &module)
{
    const TOraclePowerSearch &search = *module.Search();
    TJson json = TJson::object();
    const TReportingSystemInfo info;
    json["SystemInfo"] = TTemplateManager::ObjectToJSON(&info);
    json["SearchTerm"] = utf8(search.GetDisplaySearchText());
    const auto &modules = search.Modules();
    json["SearchModuleCount"] = searchedFileCount(modules);
    json["SearchModuleHits"] =
        std::count_if(modules.begin(), modules.end(), [](const TOraclePowerSearchModule *m) { return m->FindHits() > 0; });
    json["SearchTotalHits"] = search.GetFindHits();
    json["SearchMode"] = utf8(reportModeText(module.SearchMode()));
    if (module.SearchMode() == psSearchReplace)
        json["SearchReplace"] = utf8(module.ReplaceWith());
    return json;
}

// One file's entry of the report data's "Modules".
TJson moduleEntryJSON(const TOraclePowerSearchModule *modobj)
{
    TJson entry = TJson::object();
    entry["ModuleValue"] = utf8(modobj->DisplayText());
    entry["ModuleInfo"] = moduleInfoJSON(modobj);
    const TPowerSearchLoader *loader = modobj->ModuleLoader();
    entry["ModuleObject"] = loader && loader->ModuleObject() ? searchItemToJSON(modobj, loader->ModuleObject(), 0)
                                                             : searchFileToJSON(modobj);
    return entry;
}

void loadTextTemplate(TExportBuilder &builder, const TPowerSearchApplicationModule &module, bool html)
{
    if (!module.TemplateFilename().isEmpty())
        builder.LoadTemplate(module.TemplateFilename());
    else
        builder.LoadDefaultTemplate(html ? QStringLiteral("PowerSearch.htm") : QStringLiteral("PowerSearch.txt"));
}

// The values of the head and foot parts of an HTML or text report.
// writingMs: the part of the run's time that went into writing the report's
// parts as the files were searched, which is no search time.
TExportBuilderParameters textHeader(TPowerSearchApplicationModule &module, bool html, qint64 writingMs)
{
    const TOraclePowerSearch &search = *module.Search();
    TExportBuilderParameters header;
    const ExportModeTexts mode = exportModeTexts(module.SearchMode());
    const QStringList options = activeOptions(search);
    header.AddParameter(QStringLiteral("BASEDIRECTORY"), GetExportHTMLBaseLocation(), html);
    header.AddParameter(QStringLiteral("TITLE"), module.Title(), html);
    header.AddParameter(QStringLiteral("FILTERMODE"), filterModeText(module.FilterMode()), html);
    header.AddParameter(QStringLiteral("CURRENTDATE"),
                        StringCollection->DateTimeShortOracle(QDateTime::currentDateTime()), html);
    header.AddParameter(QStringLiteral("MODULECOUNT"), QString::number(searchedFileCount(search.Modules())), html);
    header.AddParameter(QStringLiteral("FINDHITS"), QString::number(search.GetFindHits()), html);
    header.AddParameter(QStringLiteral("EXECTIME"), StringCollection->MillisecondsToString(int(std::max<qint64>(0, search.GetExecutionTime() - writingMs))),
                        html);
    header.AddParameter(QStringLiteral("DBCONNECTION"), StripConnectStringPassword(module.DBConnection()), html);
    header.AddParameter(QStringLiteral("SEARCHTEXT"), module.SearchText(), html);
    header.AddParameter(QStringLiteral("REPLACEWITH"), module.ReplaceWith(), html);
    header.AddParameter(QStringLiteral("MODE"), mode.text, html);
    header.AddParameter(QStringLiteral("MODECONST"), mode.constant, html);
    QString optionHtml;
    for (const QString &name : options)
        optionHtml += name + QStringLiteral("<br/>");
    header.AddParameter(QStringLiteral("OPTIONS"), options.join(QStringLiteral(", ")), html);
    header.AddParameter(QStringLiteral("OPTIONSHTML"), optionHtml);
    return header;
}

// The text of the whole document around its files' entries: what comes
// before the first entry and what comes after the last, cut where a marker
// entry stands. Without entries the document is all head.
struct DocumentFrame
{
    QByteArray head;
    QByteArray foot;
};

const std::string EntryMarker = "QuelvarReportEntriesGoHere";

DocumentFrame cutAtMarker(const QByteArray &document, const QByteArray &markerText, bool wholeLine)
{
    qsizetype at = document.lastIndexOf(markerText);
    if (at < 0)
        throw PowerSearchException(QStringLiteral("The report's frame lost its place for the files"));
    qsizetype end = at + markerText.size();
    if (wholeLine) {
        at = document.lastIndexOf('\n', at) + 1;
        const qsizetype lineEnd = document.indexOf('\n', end);
        end = lineEnd < 0 ? document.size() : lineEnd + 1;
    }
    return {document.left(at), document.mid(end)};
}

DocumentFrame documentFrame(TPowerSearchApplicationModule &module, TOutputFormat format, bool anyEntry)
{
    TJson json = reportHeaderJSON(module);
    json["Modules"] = anyEntry ? TJson::array({EntryMarker}) : TJson::array();
    if (format == tofJSON) {
        const QByteArray document = TTemplateManager::JSONToString(json).toUtf8();
        if (!anyEntry)
            return {document, QByteArray()};
        return cutAtMarker(document, QByteArray::fromStdString(TJson(EntryMarker).dump()), false);
    }
    const QByteArray document = TTemplateManager::XMLToBytes(*TTemplateManager::JSONToXML(json));
    if (!anyEntry)
        return {document, QByteArray()};
    return cutAtMarker(document, QByteArray::fromStdString("<item>" + EntryMarker + "</item>"), true);
}

} // namespace powersearchreport

bool TPowerSearchReportStream::Streams(TOutputFormat format)
{
    return format == tofHTML || format == tofTXT || format == tofJSON || format == tofXML;
}

TPowerSearchReportStream::TPowerSearchReportStream(TPowerSearchApplicationModule &module, TOutputFormat format)
    : m_module(module), m_format(format)
{
    if (!Streams(format))
        throw PowerSearchException(QStringLiteral("This report is not written as it goes"));
    if (format == tofHTML || format == tofTXT) {
        m_builder = std::make_unique<TExportBuilder>();
        powersearchreport::loadTextTemplate(*m_builder, module, format == tofHTML);
        m_rows = std::make_unique<powersearchreport::RowWriter>(*m_builder, format == tofHTML);
    }
}

TPowerSearchReportStream::~TPowerSearchReportStream() = default;

void TPowerSearchReportStream::addFile(const TOraclePowerSearchModule *modobj)
{
    using namespace powersearchreport;
    if (!m_module.FilterModule(modobj, nullptr))
        return;
    if (m_rows) {
        const TPowerSearchLoader *loader = modobj->ModuleLoader();
        m_rows->writeFile(modobj, loader ? loader->ModuleObject() : nullptr, 0);
        m_parts.Append(QStringView(m_builder->TakeText()));
    } else if (m_format == tofJSON) {
        if (m_written > 0)
            m_parts.Append(QByteArrayView(","));
        m_parts.Append(QByteArrayView(TTemplateManager::JSONToString(moduleEntryJSON(modobj)).toUtf8()));
    } else {
        // The document's root is at depth 0 and its "Modules" at 1: the entries are at 2.
        m_parts.Append(QByteArrayView(TTemplateManager::JSONItemToXMLBytes(moduleEntryJSON(modobj), 2)));
    }
    ++m_written;
}

void TPowerSearchReportStream::addFilesBefore(const TOraclePowerSearchModule *item)
{
    const auto &modules = m_module.Search()->Modules();
    while (m_next < modules.size() && modules[m_next] != item)
        addFile(modules[m_next++]);
}

void TPowerSearchReportStream::FileSearched(TOraclePowerSearchModule *item)
{
    if (m_error)
        return;
    QElapsedTimer timer;
    timer.start();
    const auto counted = qScopeGuard([&] { m_writingMs += timer.elapsed(); });
    try {
        addFilesBefore(item);
        const auto &modules = m_module.Search()->Modules();
        if (m_next < modules.size()) {
            addFile(item);
            ++m_next;
            item->ReleaseResult();
        }
    } catch (...) {
        m_error = std::current_exception();
    }
}

void TPowerSearchReportStream::WriteTo(const QString &fn)
{
    using namespace powersearchreport;
    if (m_error)
        std::rethrow_exception(m_error);
    addFilesBefore(nullptr);
    if (m_rows) {
        const bool html = m_format == tofHTML;
        const TExportBuilderParameters header = textHeader(m_module, html, m_writingMs);
        m_builder->AddPart(QStringLiteral("HEADER"), header);
        const QString head = m_builder->TakeText();
        m_builder->AddPart(QStringLiteral("FOOTER"), header);
        const QString foot = m_builder->TakeText();
        SaveSpilledReportText(fn, html ? emUnicode : emAutodetect, head, m_parts, foot);
        return;
    }
    const DocumentFrame frame = documentFrame(m_module, m_format, m_written > 0);
    WriteSpilledReportFile(fn, frame.head, m_parts, frame.foot);
}

TJson TPowerSearchApplicationModule::GetReportData()
{
    using namespace powersearchreport;
    TJson json = reportHeaderJSON(*this);
    TJson array = TJson::array();
    for (const TOraclePowerSearchModule *modobj : m_search->Modules()) {
        if (FilterModule(modobj, nullptr))
            array.push_back(moduleEntryJSON(modobj));
    }
    json["Modules"] = std::move(array);
    return json;
}

void TPowerSearchApplicationModule::ExportToHTML(const QString &filenm)
{
    TPowerSearchReportStream(*this, tofHTML).WriteTo(filenm);
}

void TPowerSearchApplicationModule::ExportToTEXT(const QString &filenm)
{
    TPowerSearchReportStream(*this, tofTXT).WriteTo(filenm);
}

void TPowerSearchApplicationModule::ExportToXML(const QString &filenm)
{
    TPowerSearchReportStream(*this, tofXML).WriteTo(filenm);
}

void TPowerSearchApplicationModule::ExportToJSON(const QString &filenm)
{
    TPowerSearchReportStream(*this, tofJSON).WriteTo(filenm);
}
