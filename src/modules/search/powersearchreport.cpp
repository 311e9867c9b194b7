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
#include <charconv>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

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

// Builds the report data as a JSON tree.
class JsonTreeOut
{
public:
    void beginObject() { open(TJson::object()); }
    void endObject() { m_open.pop_back(); }
    void beginArray() { open(TJson::array()); }
    void endArray() { m_open.pop_back(); }
    void key(const char *name) { m_key = name; }
    void value(const QString &text) { place(TJson(utf8(text))); }
    void value(const char *text) { place(TJson(text)); }
    void value(int number) { place(TJson(number)); }
    void value(bool flag) { place(TJson(flag)); }
    void value(TJson json) { place(std::move(json)); }
    void indentedValue(int level, const QString &text) { value(indent(level) + text); }

    TJson take() { return std::move(m_root); }

private:
    TJson &place(TJson json)
    {
        if (m_open.empty()) {
            m_root = std::move(json);
            return m_root;
        }
        TJson &parent = *m_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(json));
            return parent.back();
        }
        TJson &member = parent[m_key];
        member = std::move(json);
        return member;
    }
    void open(TJson json) { m_open.push_back(&place(std::move(json))); }

    TJson m_root;
    // The objects and arrays being filled; each one's place stays put while it is
    // filled, as only the innermost one gets members.
    std::vector<TJson *> m_open;
    const char *m_key = "";
};

// Writes the report data as compact JSON text, byte for byte what the tree's
// compact dump gives, without making the tree: a file's entry of dense hits
// holds hundreds of thousands of values. Each member goes straight into the
// text, with no JSON value or string made for it on the way, and one writer
// serves every file of a run, so that the text's room and the nesting are
// made once.
class JsonTextOut
{
public:
    // Starts the text of the next item of an array written in pieces, keeping
    // the room of the last one; follows: it comes after another one.
    void restart(bool follows)
    {
        m_out.resize(0);
        m_first.clear();
        m_afterKey = false;
        if (follows)
            put(",", 1);
    }
    QByteArrayView text() const { return m_out; }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // name: plain characters, which JSON writes as they stand.
    void key(const char *name)
    {
        const qsizetype length = qsizetype(std::strlen(name));
        const bool comma = separate();
        char *p = grow(length + 3 + (comma ? 1 : 0));
        if (comma)
            *p++ = ',';
        *p++ = '"';
        std::memcpy(p, name, size_t(length));
        p += length;
        *p++ = '"';
        *p = ':';
        m_afterKey = true;
    }
    void value(const QString &text)
    {
        comma();
        AppendJSONString(m_out, text);
    }
    // The text after level times two blanks, as the indented names show it.
    void indentedValue(int level, const QString &text)
    {
        comma();
        const qsizetype at = m_out.size();
        AppendJSONString(m_out, text);
        const qsizetype blanks = 2 * qsizetype(std::max(level, 0));
        if (blanks == 0)
            return;
        // Blanks are written as they stand: they go between the opening quote
        // and the text's own characters.
        const qsizetype end = m_out.size();
        grow(blanks);
        char *data = m_out.data();
        std::memmove(data + at + 1 + blanks, data + at + 1, size_t(end - at - 1));
        std::memset(data + at + 1, ' ', size_t(blanks));
    }
    void value(const char *text)
    {
        if (*text == 0) {
            valueBytes("\"\"", 2);
            return;
        }
        value(QString::fromLatin1(text));
    }
    void value(int number)
    {
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, number);
        valueBytes(digits, written.ptr - digits);
    }
    void value(bool flag) { flag ? valueBytes("true", 4) : valueBytes("false", 5); }
    void value(const TJson &json)
    {
        if (json.is_object() && json.empty()) {
            valueBytes("{}", 2);
            return;
        }
        comma();
        m_out += json.dump(-1, ' ', false, TJson::error_handler_t::replace);
    }

private:
    // Whether the member or item about to be written follows another one in
    // its object or array.
    bool separate()
    {
        if (m_afterKey) {
            m_afterKey = false;
            return false;
        }
        if (m_first.empty())
            return false;
        const bool follows = m_first.back() == 0;
        m_first.back() = 0;
        return follows;
    }
    void comma()
    {
        if (separate())
            put(",", 1);
    }
    // Appends count bytes left to the caller to fill.
    char *grow(qsizetype count)
    {
        const qsizetype at = m_out.size();
        m_out.resize(at + count);
        return m_out.data() + at;
    }
    void put(const char *bytes, qsizetype count) { std::memcpy(grow(count), bytes, size_t(count)); }
    void valueBytes(const char *bytes, qsizetype count)
    {
        const bool follows = separate();
        char *p = grow(count + (follows ? 1 : 0));
        if (follows)
            *p++ = ',';
        std::memcpy(p, bytes, size_t(count));
    }
    void open(char bracket)
    {
        valueBytes(&bracket, 1);
        m_first.push_back(1);
    }
    void close(char bracket)
    {
        m_first.pop_back();
        put(&bracket, 1);
    }

    QByteArray m_out;
    // For each open object or array: whether it has no member yet.
    std::vector<char> m_first;
    bool m_afterKey = false;
};

template <class Out>
void writeSearchItem(Out &out, const TOraclePowerSearchModule *modobj, const TOracleModuleBase *item, int level)
{
    ThrowIfReportInterrupted();
    out.beginObject();
    out.key("Index");
    out.value(level);
    const bool root = modobj->ModuleLoader() && item == modobj->ModuleLoader()->ModuleObject();
    if (root) {
        out.key("Name");
        out.value(modobj->Filename());
        out.key("NameGray");
        out.value(modobj->GetDisplayGrayHits());
        out.key("NameIndented");
        out.indentedValue(level, modobj->Filename());
        out.key("IMG");
        out.value(item->ImageFilename());
        out.key("ValueIMG");
        out.value(modobj->GetStateImageFilename());
        out.key("Hits");
        out.value(modobj->FindHits());
    } else {
        const QString name = item->DisplayName();
        out.key("Name");
        out.value(name);
        out.key("NameGray");
        out.value("");
        out.key("NameIndented");
        out.indentedValue(level, name);
        out.key("IMG");
        out.value(item->ImageFilename());
        out.key("ValueIMG");
        out.value(item->ImageValueFilename());
        out.key("ValueIMGTXT");
        out.value(item->ImageValueText());
    }
    if (const auto *prop = dynamic_cast<const TOracleModuleProperty *>(item)) {
        out.key("bold");
        out.value(false);
        out.key("HasChildren");
        out.value(false);
        if (prop->HasLines()) {
            out.key("Value");
            out.value("");
            out.key("ValueHTML");
            out.value("");
            out.key("Lines");
            out.beginArray();
            for (const auto &line : prop->Lines()) {
                const QString text = line->TextHL();
                out.beginObject();
                out.key("Pos");
                out.value(line->Line());
                out.key("Text");
                out.value(HighlightMarkersToPlainText(text));
                out.key("HTML");
                out.value(HighlightMarkersToHTML(text));
                out.endObject();
            }
            out.endArray();
            out.key("HasLines");
            out.value(true);
        } else {
            const QString value = prop->DisplayValueHL();
            out.key("Value");
            out.value(HighlightMarkersToPlainText(value));
            out.key("ValueHTML");
            out.value(HighlightMarkersToHTML(value));
            out.key("HasLines");
            out.value(false);
        }
        out.endObject();
        return;
    }
    out.key("Value");
    if (root) {
        const QString text = modobj->DisplayText();
        const QString gray = modobj->DisplayGrayText();
        if (gray.isEmpty()) {
            out.value(text);
            out.key("ValueHTML");
            out.value(TextToHTML(text));
        } else if (text.isEmpty()) {
            // The gray text is an exception message or a path: escaped like any other.
            out.value(gray);
            out.key("ValueHTML");
            out.value(grayTextSpan(HighlightMarkersToHTML(gray)));
        } else {
            out.value(text + QLatin1Char(' ') + gray);
            out.key("ValueHTML");
            out.value(TextToHTML(text) + QLatin1Char(' ') + grayTextSpan(HighlightMarkersToHTML(gray)));
        }
    } else {
        out.value("");
        out.key("ValueHTML");
        out.value("");
    }
    out.key("HasLines");
    out.value(false);
    out.key("bold");
    out.value(true);
    const QList<TOracleModuleBase *> children = reportChildren(item);
    if (children.isEmpty()) {
        out.key("HasChildren");
        out.value(false);
        out.endObject();
        return;
    }
    out.key("children");
    out.beginArray();
    for (const TOracleModuleBase *child : children)
        writeSearchItem(out, modobj, child, level + 1);
    out.endArray();
    out.key("HasChildren");
    out.value(true);
    out.endObject();
}

// The row of a file without a tree (not read, passed over by the byte scan,
// skipped, failed): its name and outcome, with the fields of a tree's root.
template <class Out>
void writeSearchFile(Out &out, const TOraclePowerSearchModule *modobj)
{
    out.beginObject();
    out.key("Index");
    out.value(0);
    out.key("Name");
    out.value(modobj->Filename());
    out.key("NameGray");
    out.value(modobj->GetDisplayGrayHits());
    out.key("NameIndented");
    out.value(modobj->Filename());
    out.key("IMG");
    out.value(modobj->GetImageFilename());
    out.key("ValueIMG");
    out.value(modobj->GetStateImageFilename());
    out.key("Hits");
    out.value(modobj->FindHits());
    const QString text = modobj->DisplayText();
    const QString gray = modobj->DisplayGrayText();
    const QString value = text.isEmpty() || gray.isEmpty() ? text + gray : text + QLatin1Char(' ') + gray;
    out.key("Value");
    out.value(value);
    out.key("ValueHTML");
    out.value(TextToHTML(value));
    out.key("HasLines");
    out.value(false);
    out.key("bold");
    out.value(true);
    out.key("HasChildren");
    out.value(false);
    out.endObject();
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

// The row tokens the search report fills.
enum RowToken {
    RowLevelClass,
    ObjectName,
    ObjectNameGray,
    ObjectNameAll,
    PropVal,
    PropValGray,
    PropValAll,
    PropValHtml,
    PropInhImage,
    PropInhUrl,
    PropInh,
    ObjectImage,
    ObjectImageUrl,
    RowClass,
    RowTokenCount
};

const QString &rowTokenName(RowToken token)
{
    static const QString names[RowTokenCount] = {
        QStringLiteral("ROWLEVELCLASS"), QStringLiteral("OBJECTNAME"),   QStringLiteral("OBJECTNAMEGRAY"),
        QStringLiteral("OBJECTNAMEALL"), QStringLiteral("PROPVAL"),      QStringLiteral("PROPVALGRAY"),
        QStringLiteral("PROPVALALL"),    QStringLiteral("PROPVALHTML"),  QStringLiteral("PROPINHIMAGE"),
        QStringLiteral("PROPINHURL"),    QStringLiteral("PROPINH"),      QStringLiteral("OBJECTIMAGE"),
        QStringLiteral("OBJECTIMAGEURL"), QStringLiteral("ROWCLASS"),
    };
    return names[token];
}

const QString ContentRow = QStringLiteral("CONTENTROW");

// Adds the rows of one file or item and of everything below it. Only the
// values the template's row shows are worked out: a report of dense hits has
// a row for every hit line, and the text report shows few of them.
class RowWriter
{
public:
    RowWriter(TExportBuilder &builder, bool html) : m_builder(builder), m_html(html)
    {
        // Without a row part every value is set, and the first row raises what the
        // builder says about the missing part.
        const bool known = m_builder.HasTextPart(ContentRow);
        for (int t = 0; t < RowTokenCount; ++t)
            m_used[t] = !known || m_builder.GetTextPart(ContentRow).Token(rowTokenName(RowToken(t)));
    }

    void writeFile(const TOraclePowerSearchModule *modobj, const TOracleModuleBase *root, int level)
    {
        TExportBuilderParameters params;
        const QString name = indentOf(level) + modobj->Filename();
        const QString text = modobj->DisplayText();
        const QString gray = modobj->DisplayGrayText();
        // What the template's row does not show is not worked out: the hits'
        // text asks the file whether it is read-only, the image its kind.
        const QString grayHits =
            m_used[ObjectNameGray] || m_used[ObjectNameAll] ? modobj->GetDisplayGrayHits() : QString();
        add(params, RowLevelClass, levelClass(level));
        add(params, ObjectName, name, m_html);
        add(params, ObjectNameGray, grayHits, m_html);
        add(params, ObjectNameAll, name + grayHits, m_html);
        add(params, PropVal, text, m_html);
        add(params, PropValGray, gray, m_html);
        add(params, PropValAll, text + gray, m_html);
        add(params, PropValHtml, text, true);
        const TPowerSearchItemState state = modobj->ItemState();
        const bool marked = state == pisProcessing || state == pisWarning || state == pisError;
        const QString stateImage = marked ? modobj->GetStateImageFilename() : QString();
        add(params, PropInhImage, imageTag(stateImage));
        add(params, PropInhUrl, stateImage);
        add(params, PropInh, QString());
        const QString image = m_used[ObjectImage] || m_used[ObjectImageUrl] ? modobj->GetImageFilename() : QString();
        add(params, ObjectImage, imageTag(image));
        add(params, ObjectImageUrl, image);
        add(params, RowClass, QStringLiteral("obj"));
        if (!root) {
            m_builder.AddPart(ContentRow, params);
            return;
        }
        writeObjectRows(root, params, level);
    }

private:
    QString indentOf(int level) const { return m_html ? QString() : indent(level); }

    // "lvl" and the level, made once for each level.
    const QString &levelClass(int level)
    {
        while (qsizetype(m_levelClasses.size()) <= level)
            m_levelClasses.push_back(QStringLiteral("lvl") + QString::number(m_levelClasses.size()));
        return m_levelClasses[size_t(level)];
    }

    void add(TExportBuilderParameters &params, RowToken token, const QString &value, bool htmlencode = false) const
    {
        if (m_used[token])
            params.AddParameter(rowTokenName(token), value, htmlencode);
    }

    // The same text under two tokens, encoded once.
    void addTwice(TExportBuilderParameters &params, RowToken first, RowToken second, const QString &value) const
    {
        if (!m_used[first] && !m_used[second])
            return;
        const QString encoded = m_html ? TextToHTML(value) : value;
        add(params, first, encoded);
        add(params, second, encoded);
    }

    // The values of an item's row; withValue: its value is shown (not for a
    // property whose lines show it).
    void setItemParameters(TExportBuilderParameters &params, const TOracleModuleBase *item, int level,
                           bool withValue)
    {
        add(params, RowLevelClass, levelClass(level));
        if (m_used[ObjectName] || m_used[ObjectNameAll])
            addTwice(params, ObjectName, ObjectNameAll, indentOf(level) + item->DisplayName());
        add(params, ObjectNameGray, QString());
        add(params, PropValGray, QString());
        if (withValue && (m_used[PropVal] || m_used[PropValAll] || m_used[PropValHtml])) {
            const QString value = StringCollection->AdjustLineBreaks(item->DisplayValueHL());
            if (m_used[PropVal] || m_used[PropValAll])
                addTwice(params, PropVal, PropValAll, HighlightMarkersToPlainText(value));
            add(params, PropValHtml, m_used[PropValHtml] ? HighlightMarkersToHTML(value) : QString());
        } else {
            add(params, PropVal, QString());
            add(params, PropValAll, QString());
            add(params, PropValHtml, QString());
        }
        if (m_used[ObjectImage] || m_used[ObjectImageUrl]) {
            const QString image = item->ImageFilename();
            add(params, ObjectImage, imageTag(image));
            add(params, ObjectImageUrl, image);
        }
    }

    TExportBuilderParameters itemParameters(const TOracleModuleBase *item, int level, bool withValue = true)
    {
        TExportBuilderParameters params;
        setItemParameters(params, item, level, withValue);
        add(params, PropInhImage, QString());
        add(params, PropInhUrl, QString());
        add(params, PropInh, QString());
        return params;
    }

    // The value image and change sign of a property, which its lines show too.
    void addValueImage(TExportBuilderParameters &params, const TOracleModuleProperty *prop) const
    {
        const QString image = prop->ImageValueFilename();
        add(params, PropInhImage, imageTag(image));
        add(params, PropInhUrl, image);
        add(params, PropInh, prop->ImageValueText());
    }

    void writeItem(const TOracleModuleBase *item, int level)
    {
        // A report of many hits takes a while: a stop asked for meanwhile ends it
        // here, and no report is written.
        ThrowIfReportInterrupted();
        if (const auto *node = dynamic_cast<const TOracleModuleNode *>(item)) {
            TExportBuilderParameters params = itemParameters(item, level);
            add(params, RowClass, QStringLiteral("nod"));
            const int childLevel = writeNamedRow(item, params, level);
            for (const auto &object : node->Objects())
                writeItem(object.get(), childLevel);
        } else if (dynamic_cast<const TOracleModuleObject *>(item)) {
            TExportBuilderParameters params = itemParameters(item, level);
            add(params, RowClass, QStringLiteral("obj"));
            writeObjectRows(item, params, level);
        } else if (const auto *prop = dynamic_cast<const TOracleModuleProperty *>(item)) {
            const bool hasLines = prop->HasLines();
            TExportBuilderParameters params = itemParameters(item, level, !hasLines);
            add(params, RowClass, QStringLiteral("prop"));
            if (!hasLines)
                addValueImage(params, prop);
            m_builder.AddPart(ContentRow, params);
            writeLines(prop, level + 1);
        } else if (const auto *line = dynamic_cast<const TOracleModuleLine *>(item)) {
            TExportBuilderParameters params = itemParameters(item, level);
            if (const TOracleModuleProperty *owner = line->ParentProperty())
                addValueImage(params, owner);
            // Lines have a row class of their own, so a template's token never stays unfilled.
            add(params, RowClass, QStringLiteral("lin"));
            m_builder.AddPart(ContentRow, params);
        } else {
            throw PowerSearchException(QStringLiteral("unhandled TOracleModuleObjectXXX type!"));
        }
    }

    // The rows of a property's lines: what all of them share is set once, and
    // each line sets its own values over those of the line before.
    void writeLines(const TOracleModuleProperty *prop, int level)
    {
        if (prop->Lines().empty())
            return;
        TExportBuilderParameters params;
        bool first = true;
        for (const auto &line : prop->Lines()) {
            ThrowIfReportInterrupted();
            setItemParameters(params, line.get(), level, true);
            if (first) {
                addValueImage(params, prop);
                // Lines have a row class of their own, so a template's token never stays unfilled.
                add(params, RowClass, QStringLiteral("lin"));
                first = false;
            }
            m_builder.AddPart(ContentRow, params);
        }
    }

    // The row of a node or object, but none for an unnamed one, whose children
    // then take its level; returns the level of the children.
    int writeNamedRow(const TOracleModuleBase *item, const TExportBuilderParameters &params, int level)
    {
        if (item->DisplayName() == UnnamedObject)
            return level;
        m_builder.AddPart(ContentRow, params);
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
    bool m_used[RowTokenCount];
    std::vector<QString> m_levelClasses;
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
template <class Out>
void writeModuleEntry(Out &out, const TOraclePowerSearchModule *modobj)
{
    out.beginObject();
    out.key("ModuleValue");
    out.value(modobj->DisplayText());
    out.key("ModuleInfo");
    out.value(moduleInfoJSON(modobj));
    out.key("ModuleObject");
    const TPowerSearchLoader *loader = modobj->ModuleLoader();
    if (loader && loader->ModuleObject())
        writeSearchItem(out, modobj, loader->ModuleObject(), 0);
    else
        writeSearchFile(out, modobj);
    out.endObject();
}

TJson moduleEntryJSON(const TOraclePowerSearchModule *modobj)
{
    JsonTreeOut out;
    writeModuleEntry(out, modobj);
    return out.take();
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
        if (!m_json)
            m_json = std::make_unique<JsonTextOut>();
        // The entries' separator goes with the entry after it, in one piece.
        m_json->restart(m_written > 0);
        writeModuleEntry(*m_json, modobj);
        m_parts.Append(m_json->text());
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
