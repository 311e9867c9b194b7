// The search report: its data for the template exports (JSON, XML, workbook,
// HTML and text templates of the report kind) and the module's own HTML and
// text exports through part templates.

#include "modules/search/powersearchapplicationmodule.h"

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
#include "reporting/templates/templatemanager.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/settings/qvarsettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>

#include <algorithm>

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

} // namespace powersearchreport

TJson TPowerSearchApplicationModule::GetReportData()
{
    using namespace powersearchreport;
    TJson json = TJson::object();
    const TReportingSystemInfo info;
    json["SystemInfo"] = TTemplateManager::ObjectToJSON(&info);
    json["SearchTerm"] = powersearchreport::utf8(m_search->GetDisplaySearchText());
    const auto &modules = m_search->Modules();
    json["SearchModuleCount"] = searchedFileCount(modules);
    json["SearchModuleHits"] =
        std::count_if(modules.begin(), modules.end(), [](const TOraclePowerSearchModule *m) { return m->FindHits() > 0; });
    json["SearchTotalHits"] = m_search->GetFindHits();
    json["SearchMode"] = powersearchreport::utf8(reportModeText(SearchMode()));
    if (SearchMode() == psSearchReplace)
        json["SearchReplace"] = powersearchreport::utf8(ReplaceWith());
    TJson array = TJson::array();
    for (const TOraclePowerSearchModule *modobj : modules) {
        if (!FilterModule(modobj, nullptr))
            continue;
        TJson entry = TJson::object();
        entry["ModuleValue"] = powersearchreport::utf8(modobj->DisplayText());
        entry["ModuleInfo"] = moduleInfoJSON(modobj);
        const TPowerSearchLoader *loader = modobj->ModuleLoader();
        entry["ModuleObject"] = loader && loader->ModuleObject() ? searchItemToJSON(modobj, loader->ModuleObject(), 0)
                                                                 : searchFileToJSON(modobj);
        array.push_back(std::move(entry));
    }
    json["Modules"] = std::move(array);
    return json;
}

void TPowerSearchApplicationModule::ExportToHTML(const QString &filenm)
{
    exportText(filenm, true);
}

void TPowerSearchApplicationModule::ExportToTEXT(const QString &filenm)
{
    exportText(filenm, false);
}

void TPowerSearchApplicationModule::exportText(const QString &filenm, bool html)
{
    using namespace powersearchreport;
    TExportBuilder builder;
    if (!m_templateFilename.isEmpty())
        builder.LoadTemplate(m_templateFilename);
    else
        builder.LoadDefaultTemplate(html ? QStringLiteral("PowerSearch.htm") : QStringLiteral("PowerSearch.txt"));

    TExportBuilderParameters header;
    const ExportModeTexts mode = exportModeTexts(SearchMode());
    const QStringList options = activeOptions(*m_search);
    header.AddParameter(QStringLiteral("BASEDIRECTORY"), GetExportHTMLBaseLocation(), html);
    header.AddParameter(QStringLiteral("TITLE"), Title(), html);
    header.AddParameter(QStringLiteral("FILTERMODE"), filterModeText(m_filterMode), html);
    header.AddParameter(QStringLiteral("CURRENTDATE"),
                        StringCollection->DateTimeShortOracle(QDateTime::currentDateTime()), html);
    header.AddParameter(QStringLiteral("MODULECOUNT"), QString::number(powersearchreport::searchedFileCount(m_search->Modules())), html);
    header.AddParameter(QStringLiteral("FINDHITS"), QString::number(m_search->GetFindHits()), html);
    header.AddParameter(QStringLiteral("EXECTIME"), StringCollection->MillisecondsToString(m_search->GetExecutionTime()),
                        html);
    header.AddParameter(QStringLiteral("DBCONNECTION"), StripConnectStringPassword(DBConnection()), html);
    header.AddParameter(QStringLiteral("SEARCHTEXT"), SearchText(), html);
    header.AddParameter(QStringLiteral("REPLACEWITH"), ReplaceWith(), html);
    header.AddParameter(QStringLiteral("MODE"), mode.text, html);
    header.AddParameter(QStringLiteral("MODECONST"), mode.constant, html);
    QString optionHtml;
    for (const QString &name : options)
        optionHtml += name + QStringLiteral("<br/>");
    header.AddParameter(QStringLiteral("OPTIONS"), options.join(QStringLiteral(", ")), html);
    header.AddParameter(QStringLiteral("OPTIONSHTML"), optionHtml);

    builder.AddPart(QStringLiteral("HEADER"), header);
    RowWriter rows(builder, html);
    for (const TOraclePowerSearchModule *modobj : m_search->Modules()) {
        if (!FilterModule(modobj, nullptr))
            continue;
        const TPowerSearchLoader *loader = modobj->ModuleLoader();
        rows.writeFile(modobj, loader ? loader->ModuleObject() : nullptr, 0);
    }
    builder.AddPart(QStringLiteral("FOOTER"), header);
    builder.SaveToFile(filenm, html ? emUnicode : emAutodetect);
}
