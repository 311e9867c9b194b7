// The compare report (its data and its five exports) of the compare module.

#include "modules/compare/devcomparemodule.h"

#include "core/plsql/highlightmarkers.h"
#include "core/system/runinterruption.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "core/text/utf8filewriter.h"
#include "model/compare/comparecanvas.h"
#include "model/compare/comparehandler.h"
#include "model/compare/comparenodes.h"
#include "model/compare/compareloader.h"
#include "model/compare/compareloaderadapter.h"
#include "model/diff/diffengine.h"
#include "model/diff/diffitems.h"
#include "model/diff/difftext.h"
#include "model/loader/moduleloader.h"
#include "model/tree/modulebase.h"
#include "model/tree/moduleproperty.h"
#include "reporting/exportbuilder/exportbuilder.h"
#include "reporting/reportingerrors.h"
#include "reporting/templates/reportingsysteminfo.h"
#include "reporting/templates/reportspill.h"
#include "reporting/templates/reportxmlstream.h"
#include "shell/settings/qvarsettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFileInfo>
#include <QStringView>

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// Written in two pieces so that no question-mark pair reads as a trigraph.
const QString kUnnamedNode = QStringLiteral("<??" "?>");

QString imageTag(const QString &file)
{
    return QStringLiteral("<img src=\"%1\">").arg(file);
}

QString closedImageTag(const QString &file)
{
    return QStringLiteral("<img src=\"%1\" />").arg(file);
}

QString classAttribute(const QString &word)
{
    return word.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(word);
}

// The first flag of order that the set holds, as its text; fallback when none.
QString firstFlag(TOracleModuleComparerChanges changes,
                  std::initializer_list<std::pair<TOracleModuleComparerChangeType, const char *>> order,
                  const QString &fallback = QString())
{
    for (const auto &[flag, text] : order) {
        if (changes & flag)
            return QString::fromUtf8(text);
    }
    return fallback;
}

bool isLineRow(const TOracleModuleComparerBase *n)
{
    return dynamic_cast<const TOracleModuleComparerLine *>(n) != nullptr;
}

// A value of several lines as one short line: the markers of a cut-off
// element are closed again so the HTML made from it stays well formed.
QString reducedValue(const QString &value)
{
    QString one = value;
    one.remove(QLatin1Char('\r'));
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return StringCollection->Shorten(one, 40);
}

QString closeOpenMarkers(const QString &marked)
{
    bool hitOpen = false;
    int tokensOpen = 0;
    for (const QChar c : marked) {
        const char16_t u = c.unicode();
        if (u == HighlightMarker::HitStart)
            hitOpen = true;
        else if (u == HighlightMarker::HitEnd)
            hitOpen = false;
        else if (u == HighlightMarker::TokenEnd)
            tokensOpen = qMax(0, tokensOpen - 1);
        else if (HighlightMarker::isMarker(u))
            ++tokensOpen;
    }
    QString closed = marked;
    if (hitOpen)
        closed += QChar(HighlightMarker::HitEnd);
    closed += QString(tokensOpen, QChar(HighlightMarker::TokenEnd));
    return closed;
}

// The side positions of the report's suffixes: "1" old; 2-way "2" new; 3-way
// "2" base and "3" new.
std::vector<std::pair<QString, int>> reportSides(bool threeWay)
{
    if (threeWay)
        return {{QStringLiteral("1"), omotOld}, {QStringLiteral("2"), omotBase}, {QStringLiteral("3"), omotNew}};
    return {{QStringLiteral("1"), omotOld}, {QStringLiteral("2"), omotNew}};
}

int linePos(const TOracleModuleComparerLine *line, int position)
{
    switch (position) {
    case omotOld:
        return line->LineOld();
    case omotNew:
        return line->LineNew();
    default:
        return line->LineBase();
    }
}

QString folderShort(const QString &folder)
{
    QString name = folder;
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// The file facts of a loaded side; a loader that is no module loader (one a
// caller supplied) is described by its file alone.
TJson moduleInfoJSON(TOracleModuleCompareLoader *loader, const QString &filename, QString &shortName)
{
    if (auto *adapter = dynamic_cast<TOracleModuleCompareLoaderAdapter *>(loader)) {
        if (TOracleModuleInfo *info = adapter->Loader().ModuleInfo()) {
            shortName = info->FilenameShort();
            return TTemplateManager::ObjectToJSON(info);
        }
    }
    const QFileInfo file(filename);
    shortName = file.fileName();
    TJson json = TJson::object();
    json["FileDate"] = file.lastModified().toString(Qt::ISODate).toStdString();
    json["Filename"] = filename.toStdString();
    json["FilenameShort"] = shortName.toStdString();
    json["FileSize"] = file.size();
    return json;
}

QString sideValue(const TOracleModuleComparerBase *n, int position)
{
    switch (position) {
    case omotOld:
        return n->ValueOld();
    case omotNew:
        return n->ValueNew();
    default:
        return n->ValueBase();
    }
}

QString sideImageFilename(const TOracleModuleComparerBase *n, int position)
{
    switch (position) {
    case omotOld:
        return n->ImageFilenameOld();
    case omotNew:
        return n->ImageFilenameNew();
    default:
        return n->ImageFilenameBase();
    }
}

QString changeTypeText(TOracleModuleComparerChanges changes, bool images)
{
    static const std::array<std::pair<TOracleModuleComparerChangeType, std::pair<const char *, const char *>>, 4>
        flags{{{mcAdded, {"+", "changes_add.gif"}},
               {mcDeleted, {"-", "changes_del.gif"}},
               {mcChanged, {"*", "changes_mod.gif"}},
               {mcPositionChanged, {"P", "changes_pos.gif"}}}};
    QString text;
    for (const auto &[flag, texts] : flags) {
        if (changes & flag)
            text += images ? closedImageTag(QString::fromLatin1(texts.second)) : QString::fromLatin1(texts.first);
    }
    return text;
}

QString cellColor(const TOracleModuleComparerBase *n, int position)
{
    if (!n->GetModuleObjectByPos(position))
        return QStringLiteral("cmpDeleted");
    const TOracleModuleComparerSimpleChangeType type = position == omotOld   ? n->ModuleObjectOldChangeType()
                                                       : position == omotNew ? n->ModuleObjectNewChangeType()
                                                                             : n->ModuleObjectBaseChangeType();
    switch (type) {
    case mscAdded:
        return QStringLiteral("cmpAdded");
    case mscDeleted:
        return QStringLiteral("cmpDeleted");
    case mscChanged:
        return QStringLiteral("cmpChanged");
    case mscNone:
        break;
    }
    return QString();
}

// The compared pictures of a canvas or tab-page node whose sides differ; the
// report lists them as it lists other changed objects.
QList<TOracleModuleComparerCanvas *> changedCanvasesShowing(const TOracleModuleComparerBase *n)
{
    QList<TOracleModuleComparerCanvas *> changed;
    if (!n->Comparer() || !dynamic_cast<const TOracleModuleComparerObject *>(n))
        return changed;
    for (TOracleModuleComparerCanvas *canvas : n->Comparer()->CanvasesShowing(n))
        if ((canvas->Changes() | canvas->Changes2()) & (mcAdded | mcDeleted | mcChanged))
            changed.append(canvas);
    return changed;
}

QString inheritanceText(const TOracleModuleProperty *property)
{
    if (!property)
        return QString();
    switch (property->ChangeType()) {
    case opctDefault:
        return QStringLiteral("-");
    case opctChanged:
        return QStringLiteral("+");
    case opctInherited:
        return QStringLiteral("=");
    case opctChangeInherited:
        return QStringLiteral("x");
    }
    throw SystemException(QStringLiteral("Unknwon property changetype"));
}

// The number of lines of a side's value for a row whose lines are rows of their own.
QString lineCountText(const QString &value)
{
    if (value.isEmpty())
        return QString();
    return QStringLiteral("(%1 lines)").arg(diffcore::splitLines(value).size());
}

// How an aligned line shows its change: the image of HTML rows, the first
// character of text rows; a side without a line shows none.
struct TLineMark
{
    QString image;
    QChar character = QLatin1Char(' ');
};

TLineMark lineMark(const TDiffItem *item)
{
    if (!item)
        return {};
    switch (item->Change) {
    case ckAdd:
        return {imageTag(QStringLiteral("line_add.gif")), QLatin1Char('+')};
    case ckDelete:
        return {imageTag(QStringLiteral("line_del.gif")), QLatin1Char('-')};
    case ckModify:
        return {imageTag(QStringLiteral("line_mod.gif")), QLatin1Char('*')};
    case ckNone:
        return {};
    }
    throw SystemException(QStringLiteral("Unknwon property changetype"));
}

// The values of several lines aligned row by row: old against new in a 2-way
// compare (the base stays empty), both sides against the base in a 3-way one.
// Each row of a side is "%4.4d:%s"; HTML rows carry the change image and end
// in "<br/>", text rows start with the change character and are padded to the
// widest side of the row.
std::array<QString, 3> alignedValues(const std::array<QString, 3> &values, bool threeWay, bool caseInsensitive,
                                     bool htmlencode)
{
    TDiffItemList items1(values[omotOld]);
    TDiffItemList items2(values[omotNew]);
    TDiffItemList base(values[omotBase]);
    TDiff diff;
    if (threeWay)
        diff.CompareItems(items1, base, items2, caseInsensitive, false, -1);
    else
        diff.CompareItems(items1, items2, caseInsensitive, false, -1);
    const std::array<const TDiffItemList *, 3> lists{&items1, &items2, &base};
    const int rows = qMax(items1.Count(), items2.Count());
    std::array<QString, 3> out;
    for (int row = 0; row < rows; ++row) {
        std::array<QString, 3> cells;
        int width = 0;
        for (int side = 0; side < 3; ++side) {
            if (side == omotBase && !threeWay)
                continue;
            const TDiffItem *item = row < lists[side]->Count() ? lists[side]->Items(row) : nullptr;
            const QString text = item ? QString::asprintf("%4.4d:", item->Line) + item->Text : QString();
            const TLineMark mark = lineMark(item);
            if (htmlencode)
                cells[side] = mark.image + TextToHTML(text) + QStringLiteral("<br/>");
            else
                cells[side] = mark.character + text;
            width = qMax(width, int(cells[side].size()));
        }
        for (int side = 0; side < 3; ++side) {
            if (side == omotBase && !threeWay)
                continue;
            out[side] += htmlencode ? cells[side] : cells[side].leftJustified(width) + QStringLiteral("\r\n");
        }
    }
    return out;
}

// A file whose content its run let go of is loaded for the report's rows and let go of
// again after them, so that the report of thousands of changed files holds one at a time.
// The report is the only reader of such a file: any other would have loaded it for good.
class ReportedContent
{
public:
    explicit ReportedContent(const TOracleModuleComparerBase *node)
    {
        const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(node);
        if (!file || !file->IsContentReleased())
            return;
        m_file = const_cast<TOracleModuleComparerFile *>(file);
        // Any read of a child loads it.
        m_file->Nodes();
    }
    // Whether the node is a file whose content the run let go of.
    static bool releases(const TOracleModuleComparerBase *node)
    {
        const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(node);
        return file && file->IsContentReleased();
    }
    ReportedContent(const ReportedContent &) = delete;
    ReportedContent &operator=(const ReportedContent &) = delete;
    // Called once the file's rows are written; a failure on the way leaves it loaded.
    void done()
    {
        if (m_file)
            m_file->ReleaseContent();
    }

private:
    TOracleModuleComparerFile *m_file = nullptr;
};

} // namespace

// --- change flags

QString TDevCompareApplicationModule::ChangeKindToTXTChar(TOracleModuleComparerChanges changes)
{
    return firstFlag(changes,
                     {{mcAdded, "+"}, {mcDeleted, "-"}, {mcError, "*"}, {mcChanged, "\u2260"}, {mcPositionChanged, "\u2195"}},
                     QStringLiteral(" "));
}

QString TDevCompareApplicationModule::ChangeKindToHTML(TOracleModuleComparerChanges changes)
{
    const QString file = firstFlag(changes, {{mcAdded, "changes_add.gif"},
                                             {mcDeleted, "changes_del.gif"},
                                             {mcChanged, "changes_mod.gif"},
                                             {mcPositionChanged, "changes_pos.gif"},
                                             {mcError, "frmrdf_89.gif"}});
    return file.isEmpty() ? QString() : imageTag(file);
}

QString TDevCompareApplicationModule::ChangeKindToHTMLClass(TOracleModuleComparerChanges changes)
{
    return classAttribute(firstFlag(
        changes, {{mcAdded, "add"}, {mcDeleted, "del"}, {mcChanged, "mod"}, {mcError, "err"}, {mcPositionChanged, "pos"}}));
}

QString TDevCompareApplicationModule::ChangeKindToHTMLClass2(TOracleModuleComparerChanges changes)
{
    static const std::array<std::pair<TOracleModuleComparerChangeType, const char *>, 10> words{{
        {mcAdded, "add"},
        {mcDeleted, "del"},
        {mcChanged, "mod"},
        {mcError, "err"},
        {mcPositionChanged, "pos"},
        {mcChildAdded, "addchld"},
        {mcChildDeleted, "delchld"},
        {mcChildChanged, "modchld"},
        {mcChildError, "errchld"},
        {mcChildPositionChanged, "poschld"},
    }};
    QStringList list;
    for (const auto &[flag, word] : words) {
        if (changes & flag)
            list << QString::fromLatin1(word);
    }
    return list.join(QLatin1Char(' '));
}

// --- report data

TJson TDevCompareApplicationModule::GetReportData()
{
    TJson json = reportHead();
    if (TOracleModuleComparerBase *root = comparer().ModuleObject())
        json["Tree"] = nodeJSON(root, 0);
    return json;
}

TJson TDevCompareApplicationModule::reportHead() const
{
    TOracleModuleComparerBaseHandler &engine = comparer();
    TJson json = TJson::object();
    const TReportingSystemInfo systemInfo;
    json["SystemInfo"] = TTemplateManager::ObjectToJSON(&systemInfo);
    QStringList shortNames;
    const auto addModuleInfo = [&](const char *key, TOracleModuleCompareLoader *loader, const QString &filename) {
        QString shortName;
        json[key] = moduleInfoJSON(loader, filename, shortName);
        shortNames << shortName;
    };
    int directoryKey = 0;
    const auto addDirectory = [&](const QString &folder) {
        ++directoryKey;
        json["Directory" + std::to_string(directoryKey)] = folder.toStdString();
        json["DirectoryShort" + std::to_string(directoryKey)] = folderShort(folder).toStdString();
        shortNames << folderShort(folder);
    };
    switch (m_compareMode) {
    case mcmFiles2Way:
    case mcmFiles3Way: {
        auto &files = dynamic_cast<TOracleModuleComparerFiles &>(engine);
        json["Is3Way"] = m_compareMode == mcmFiles3Way;
        json["IsFiles"] = true;
        addModuleInfo("ModuleInfo1", files.ModuleLoaderOld(), files.FilenameOld());
        if (m_compareMode == mcmFiles3Way) {
            addModuleInfo("ModuleInfo2", files.ModuleLoaderBase(), files.FilenameBase());
            addModuleInfo("ModuleInfo3", files.ModuleLoaderNew(), files.FilenameNew());
        } else {
            addModuleInfo("ModuleInfo2", files.ModuleLoaderNew(), files.FilenameNew());
        }
        break;
    }
    case mcmDirectory2Way:
    case mcmDirectory3Way: {
        auto &directories = dynamic_cast<TOracleModuleComparerDirectories &>(engine);
        json["Is3Way"] = m_compareMode == mcmDirectory3Way;
        json["IsFiles"] = false;
        addDirectory(directories.DirectoryOld());
        if (m_compareMode == mcmDirectory3Way)
            addDirectory(directories.DirectoryBase());
        addDirectory(directories.DirectoryNew());
        break;
    }
    default:
        throw SystemException(QStringLiteral("unhandled compare mode!"));
    }
    json["Title"] = shortNames.join(QStringLiteral("<>")).toStdString();
    return json;
}

QList<TOracleModuleComparerBase *> TDevCompareApplicationModule::reportChildren(const TOracleModuleComparerBase *n) const
{
    // A compared picture is one row of its own.
    if (dynamic_cast<const TOracleModuleComparerCanvas *>(n))
        return {};
    QList<TOracleModuleComparerBase *> children = n->GetAllChildObjectsSorted();
    bool changed = true;
    while (changed) {
        changed = false;
        for (qsizetype i = children.size() - 1; i >= 0; --i) {
            TOracleModuleComparerBase *child = children[i];
            if (!FilterObject(child)) {
                children.removeAt(i);
                changed = true;
            } else if (child->DisplayName() == kUnnamedNode) {
                children.removeAt(i);
                children.append(child->GetAllChildObjectsSorted());
                changed = true;
            }
        }
    }
    for (TOracleModuleComparerCanvas *canvas : changedCanvasesShowing(n))
        children.append(canvas);
    return children;
}

TJson TDevCompareApplicationModule::nodeJSON(const TOracleModuleComparerBase *n, int level) const
{
    // A stop asked for while the report is made ends it here: no report is written.
    ThrowIfReportInterrupted();
    if (const KeptFileReport *kept = keptFileReport(n, level, tofJSON))
        return kept->data;
    ReportedContent content(n);
    QList<TOracleModuleComparerBase *> children;
    TJson json = nodeHead(n, level, children);
    if (children.isEmpty()) {
        json["HasChildren"] = false;
    } else {
        TJson array = TJson::array();
        for (const TOracleModuleComparerBase *child : children)
            array.push_back(nodeJSON(child, level + 1));
        json["children"] = std::move(array);
        json["HasChildren"] = true;
    }
    content.done();
    return json;
}

TJson TDevCompareApplicationModule::nodeHead(const TOracleModuleComparerBase *n, int level,
                                             QList<TOracleModuleComparerBase *> &children) const
{
    const bool threeWay = isThreeWay();
    const auto *property = dynamic_cast<const TOracleModuleComparerProperty *>(n);
    const auto *line = dynamic_cast<const TOracleModuleComparerLine *>(n);
    TJson json = TJson::object();
    json["Index"] = level;
    json["Name"] = n->DisplayName().toStdString();
    json["NameIndented"] = (QString(2 * level, QLatin1Char(' ')) + n->DisplayName()).toStdString();
    json["IMG"] = n->ImageFilename().toStdString();
    json["ChangesTXT"] = ChangeKindToTXTChar(n->Changes()).toStdString();
    json["ChangesHTML"] = ChangeKindToHTML(n->Changes()).toStdString();
    json["Changes2TXT"] = ChangeKindToTXTChar(n->Changes2()).toStdString();
    json["Changes2HTML"] = ChangeKindToHTML(n->Changes2()).toStdString();
    if (property) {
        json["bold"] = false;
        json["IsCode"] = property->IsSourceCode();
    } else if (line) {
        json["bold"] = false;
        json["IsLine"] = true;
    } else {
        json["bold"] = true;
    }
    for (const auto &[suffix, position] : reportSides(threeWay)) {
        const std::string s = suffix.toStdString();
        const TOracleModuleBase *object = n->GetModuleObjectByPos(position);
        TOracleModuleComparerChanges set;
        if (position == omotOld)
            set = object ? n->Changes() : TOracleModuleComparerChanges(mcDeleted);
        else if (position == omotNew)
            set = !threeWay ? n->Changes() : object ? n->Changes2() : TOracleModuleComparerChanges(mcDeleted);
        else {
            set = object ? n->Changes() : TOracleModuleComparerChanges(mcDeleted);
            if (n->Changes2() & mcChanged)
                set |= mcChanged;
        }
        json["ChangeClass" + s] = ChangeKindToHTMLClass(set).toStdString();
        json["ChangeClassTXT" + s] = ChangeKindToHTMLClass2(set).toStdString();
        if (object) {
            QString value = object->DisplayValue();
            QString marked = object->DisplayValueHL();
            if (marked.contains(QLatin1Char('\n'))) {
                value = reducedValue(value);
                marked = closeOpenMarkers(reducedValue(marked));
            }
            json["Value" + s] = value.toStdString();
            json["ValueHTML" + s] = HighlightMarkersToHTML(marked).toStdString();
            json["ValueIMG" + s] = object->ImageValueFilename().toStdString();
            json["ValueIMGTXT" + s] = object->ImageValueText().toStdString();
            if (line)
                json["Pos" + s] = linePos(line, position);
        } else {
            for (const char *key : {"Value", "ValueHTML", "ValueIMG", "ValueIMGTXT"})
                json[key + s] = "";
        }
        // A file that could not be loaded says why on the side that failed, as the
        // text and HTML reports do.
        if (const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(n);
            file && file->HasLoadError() && file->LoadErrorSide() == position) {
            json["Value" + s] = file->LoadError().toStdString();
            json["ValueHTML" + s] = TextToHTML(file->LoadError()).toStdString();
            json["ValueIMG" + s] = sideImageFilename(n, position).toStdString();
        }
    }
    children = reportChildren(n);
    return json;
}

// --- reports written as they go

// Report text made node by node: pieces wait in a buffer and go to the spill
// once they pass a size, so that neither holds the whole report.
class TReportPieces
{
public:
    TReportPieces(TReportSpill &spill, size_t pieceSize) : m_spill(spill), m_pieceSize(pieceSize) {}

    std::string &text() { return m_text; }
    void append(std::string_view bytes)
    {
        m_text.append(bytes);
        flushFull();
    }
    void flushFull()
    {
        if (m_text.size() > m_pieceSize)
            flush();
    }
    void flush()
    {
        m_spill.Append(QByteArrayView(m_text.data(), qsizetype(m_text.size())));
        m_text.clear();
    }

private:
    TReportSpill &m_spill;
    size_t m_pieceSize;
    std::string m_text;
};

namespace {

std::string dumped(const TJson &json)
{
    return json.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

// The key of the marker that stands in place of a node's "children" in report
// data made as the workbook reaches it: [the children's level, the children].
const char *const childrenMarker = "\x01" "children of";

// The report manager must run for the reports it renders as for those it does not.
TTemplateManager &reportManager()
{
    if (!TemplateManager)
        throw EReportError(QStringLiteral("The report template manager is not running"));
    return *TemplateManager;
}

} // namespace

void TDevCompareApplicationModule::writeNodeJSON(TReportPieces &out, const TOracleModuleComparerBase *n,
                                                 int level) const
{
    ThrowIfReportInterrupted();
    if (const KeptFileReport *kept = keptFileReport(n, level, tofJSON)) {
        out.append(dumped(kept->data));
        return;
    }
    ReportedContent content(n);
    QList<TOracleModuleComparerBase *> children;
    TJson head = nodeHead(n, level, children);
    if (children.isEmpty()) {
        head["HasChildren"] = false;
        out.append(dumped(head));
    } else {
        // The node's keys, its children, then "HasChildren", as the whole object is written.
        std::string text = dumped(head);
        text.back() = ',';
        text += R"("children":[)";
        out.append(text);
        for (qsizetype i = 0; i < children.size(); ++i) {
            if (i > 0)
                out.append(",");
            writeNodeJSON(out, children.at(i), level + 1);
        }
        out.append(R"(],"HasChildren":true})");
    }
    content.done();
}

void TDevCompareApplicationModule::writeNodeXML(TReportPieces &out, const TOracleModuleComparerBase *n, int level,
                                                std::string_view element, unsigned xmlDepth) const
{
    ThrowIfReportInterrupted();
    std::string &piece = out.text();
    if (const KeptFileReport *kept = keptFileReport(n, level, tofXML)) {
        AppendJSONAsXMLElement(piece, element, kept->data, xmlDepth);
        out.flushFull();
        return;
    }
    ReportedContent content(n);
    QList<TOracleModuleComparerBase *> children;
    TJson head = nodeHead(n, level, children);
    if (children.isEmpty()) {
        head["HasChildren"] = false;
        AppendJSONAsXMLElement(piece, element, head, xmlDepth);
        out.flushFull();
    } else {
        // "HasChildren" follows "children" in the object, but as an attribute it is in the start tag.
        head["HasChildren"] = true;
        AppendJSONAsXMLStartTag(piece, element, head, xmlDepth);
        AppendJSONAsXMLStartTag(piece, "children", TJson::object(), xmlDepth + 1);
        out.flushFull();
        for (const TOracleModuleComparerBase *child : children)
            writeNodeXML(out, child, level + 1, "item", xmlDepth + 2);
        AppendXMLEndTag(out.text(), "children", xmlDepth + 1);
        AppendXMLEndTag(out.text(), element, xmlDepth);
        out.flushFull();
    }
    content.done();
}

TJson TDevCompareApplicationModule::lazyNodeJSON(const TOracleModuleComparerBase *n, int level) const
{
    ThrowIfReportInterrupted();
    // A file the run let go of is read again for its rows: its whole node is made at
    // once and the file let go of again after it.
    if (keptFileReport(n, level, tofExcel) || ReportedContent::releases(n))
        return nodeJSON(n, level);
    QList<TOracleModuleComparerBase *> children;
    TJson json = nodeHead(n, level, children);
    if (children.isEmpty()) {
        json["HasChildren"] = false;
        return json;
    }
    // The children found here are made from the marker: they are not looked for twice.
    TJson place = TJson::array();
    place.push_back(level + 1);
    for (const TOracleModuleComparerBase *child : children)
        place.push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(child)));
    TJson marker = TJson::object();
    marker[childrenMarker] = std::move(place);
    json["children"] = std::move(marker);
    json["HasChildren"] = true;
    return json;
}

bool TDevCompareApplicationModule::expandChildrenMarker(const TJson &found, TJson &made) const
{
    if (!found.is_object() || found.size() != 1)
        return false;
    const auto place = found.find(childrenMarker);
    if (place == found.end())
        return false;
    const TJson &entries = *place;
    const int level = entries.at(0).get<int>();
    made = TJson::array();
    for (size_t i = 1; i < entries.size(); ++i)
        made.push_back(lazyNodeJSON(reinterpret_cast<const TOracleModuleComparerBase *>(
                                        static_cast<std::uintptr_t>(entries[i].get<std::uint64_t>())),
                                    level));
    return true;
}

void TDevCompareApplicationModule::ExportToJSON(const QString &filenm)
{
    GetOrCreateExportOption(QStringLiteral("WithCanvases"), false);
    reportManager();
    TJson head = reportHead();
    TOracleModuleComparerBase *root = comparer().ModuleObject();
    TReportSpill spill(m_reportHeldBytes);
    QByteArray text = QByteArray::fromStdString(dumped(head));
    if (root) {
        // The head's keys, then "Tree" as the last key: the document is written node by node.
        text.back() = ',';
        text += R"("Tree":)";
        TReportPieces tree(spill, size_t(m_reportHeldBytes / 4));
        writeNodeJSON(tree, root, 0);
        tree.flush();
    }
    WriteSpilledReportFile(filenm, text, spill, root ? QByteArrayView("}") : QByteArrayView());
}

void TDevCompareApplicationModule::ExportToXML(const QString &filenm)
{
    GetOrCreateExportOption(QStringLiteral("WithCanvases"), false);
    reportManager();
    TJson frame = reportHead();
    TOracleModuleComparerBase *root = comparer().ModuleObject();
    if (!root) {
        WriteReportFile(filenm, TTemplateManager::XMLToBytes(*TTemplateManager::JSONToXML(frame)));
        return;
    }
    // The document around the tree, which is the last element of the root.
    const TXMLFrame around = XMLFrameAroundLastElement(std::move(frame));
    TReportSpill spill(m_reportHeldBytes);
    TReportPieces tree(spill, size_t(m_reportHeldBytes / 4));
    writeNodeXML(tree, root, 0, "Tree", 1);
    tree.flush();
    WriteSpilledReportFile(filenm, around.head, spill, around.foot);
}

void TDevCompareApplicationModule::ExportToExcel(const QString &filenm)
{
    GetOrCreateExportOption(QStringLiteral("WithCanvases"), false);
    TTemplateManager &manager = reportManager();
    // Each node's children are made when the workbook reaches them: a large compare
    // never stands in memory as one document.
    TJson data = reportHead();
    if (TOracleModuleComparerBase *root = comparer().ModuleObject())
        data["Tree"] = lazyNodeJSON(root, 0);
    const TReportDataExpander expand = [this](const TJson &found, TJson &made) {
        return expandChildrenMarker(found, made);
    };
    manager.SaveReportXLSData(GetTemplateType(), std::move(data), filenm, ReportTemplate(), expand);
}

// --- rows kept of the files a run lets go of

namespace {

// The level of a file's row in the report: one below each folder above it.
int fileReportLevel(const TOracleModuleComparerFile *file)
{
    int level = 0;
    for (const TOracleModuleComparerBase *folder = file->ParentDirectory(); folder; folder = folder->Parent())
        ++level;
    return level;
}

// The formats that write their rows from the report data.
TOutputFormat keptFormatKind(TOutputFormat format)
{
    return format == tofXML || format == tofExcel ? tofJSON : format;
}

} // namespace

void TDevCompareApplicationModule::keepFileReport(const TOracleModuleComparerFile *file)
{
    KeptFileReport kept;
    kept.level = fileReportLevel(file);
    kept.format = keptFormatKind(m_keptReportFormat);
    kept.filterMode = m_filterMode;
    kept.caseInsensitive = m_caseInsensitive;
    kept.templateFilename = m_templateFilename;
    switch (kept.format) {
    case tofHTML:
    case tofTXT: {
        const bool htmlencode = kept.format == tofHTML;
        if (!m_keptRowsBuilder) {
            auto eb = std::make_unique<TExportBuilder>();
            loadTextTemplate(*eb, htmlencode);
            m_keptRowsBuilder = std::move(eb);
        }
        exportObject(*m_keptRowsBuilder, file, htmlencode, kept.level);
        kept.rows = m_keptRowsBuilder->TakeText();
        break;
    }
    case tofJSON:
        kept.data = nodeJSON(file, kept.level);
        break;
    default:
        return;
    }
    m_keptFileReports.insert_or_assign(file, std::move(kept));
}

const TDevCompareApplicationModule::KeptFileReport *
TDevCompareApplicationModule::keptFileReport(const TOracleModuleComparerBase *n, int level, TOutputFormat format) const
{
    if (m_keptFileReports.empty())
        return nullptr;
    const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(n);
    if (!file || !file->IsContentReleased())
        return nullptr;
    const auto it = m_keptFileReports.find(file);
    if (it == m_keptFileReports.end())
        return nullptr;
    const KeptFileReport &kept = it->second;
    if (kept.level != level || kept.format != keptFormatKind(format) || kept.filterMode != m_filterMode
        || kept.caseInsensitive != m_caseInsensitive || kept.templateFilename != m_templateFilename
        || m_showUnchangedObjAndProps)
        return nullptr;
    // A file changed since the run is read again, which names the change.
    if (file->SideChangedOnDisk() >= 0)
        return nullptr;
    return &kept;
}

// --- HTML and text exports

void TDevCompareApplicationModule::ExportToHTML(const QString &filenm)
{
    exportText(filenm, true);
}

void TDevCompareApplicationModule::ExportToTEXT(const QString &filenm)
{
    exportText(filenm, false);
}

void TDevCompareApplicationModule::loadTextTemplate(TExportBuilder &eb, bool htmlencode) const
{
    if (!m_templateFilename.isEmpty()) {
        eb.LoadTemplate(m_templateFilename);
    } else {
        const QString kind = isFileCompare() && htmlencode ? QStringLiteral("File") : QStringLiteral("Dir");
        const QString ways = isThreeWay() ? QStringLiteral("3Way") : QStringLiteral("2Way");
        eb.LoadDefaultTemplate(QStringLiteral("DevCompare") + kind + ways
                               + (htmlencode ? QStringLiteral(".htm") : QStringLiteral(".txt")));
    }
}

void TDevCompareApplicationModule::exportText(const QString &filenm, bool htmlencode)
{
    TOracleModuleComparerBaseHandler &engine = comparer();
    TExportBuilder eb;
    loadTextTemplate(eb, htmlencode);
    const auto header = [&](const QString &part) {
        if (isFileCompare())
            exportHeaderFooter(eb, part, htmlencode);
        else
            exportHeaderFooterDir(eb, part, htmlencode);
    };
    TOracleModuleComparerBase *root = engine.ModuleObject();
    const qsizetype pieceChars = m_reportHeldBytes / 4;
    if (htmlencode) {
        // An HTML report is UTF-8 whatever it holds: the rows are written to the
        // file in pieces as they are made.
        TUtf8FileWriter file(filenm);
        const auto writeOn = [&] {
            ThrowIfReportInterrupted();
            file.Write(eb.TakeText());
        };
        header(QStringLiteral("HEADER"));
        if (root)
            exportObject(eb, root, true, 0, [&] {
                if (eb.GetText().size() > pieceChars)
                    writeOn();
            });
        header(QStringLiteral("FOOTER"));
        writeOn();
        ThrowIfReportInterrupted();
        file.Commit();
        return;
    }
    // A text report's encoding depends on the whole text: the rows wait in a
    // spill (on disk once they grow) until the end says what they hold.
    header(QStringLiteral("HEADER"));
    const QString head = eb.TakeText();
    TReportSpill spill(m_reportHeldBytes);
    if (root)
        exportObject(eb, root, false, 0, [&] {
            if (eb.GetText().size() > pieceChars)
                spill.Append(QStringView(eb.TakeText()));
        });
    spill.Append(QStringView(eb.TakeText()));
    header(QStringLiteral("FOOTER"));
    SaveSpilledReportText(filenm, emAutodetect, head, spill, eb.TakeText());
}

void TDevCompareApplicationModule::addCommonHeader(TExportBuilderParameters &params, bool htmlencode) const
{
    params.AddParameter(QStringLiteral("BASEDIRECTORY"), GetExportHTMLBaseLocation(), htmlencode);
    params.AddParameter(QStringLiteral("TITLE"), Title(), htmlencode);
    QString filter;
    switch (m_filterMode) {
    case efmAll:
        filter = QStringLiteral("All Properties");
        break;
    case efmChangedPropsOnly:
        filter = QStringLiteral("Changed properties only");
        break;
    case efmObjectsOnly:
        filter = QStringLiteral("Objects only");
        break;
    default:
        throw SystemException(QStringLiteral("unknown filtermode"));
    }
    params.AddParameter(QStringLiteral("FILTERMODE"), filter, htmlencode);
    params.AddParameter(QStringLiteral("CURRENTDATE"),
                        StringCollection->DateTimeShortOracle(QDateTime::currentDateTime()), htmlencode);
}

void TDevCompareApplicationModule::exportHeaderFooter(TExportBuilder &eb, const QString &partname,
                                                      bool htmlencode) const
{
    TExportBuilderParameters params;
    addCommonHeader(params, htmlencode);
    const auto addFile = [&](const QString &suffix, const QString &filename) {
        const QFileInfo info(filename);
        params.AddParameter(QStringLiteral("FILENAME") + suffix, filename, htmlencode);
        params.AddParameter(QStringLiteral("FILEDATE") + suffix,
                            StringCollection->DateTimeShortOracle(info.lastModified()), htmlencode);
        params.AddParameter(QStringLiteral("FILESIZE") + suffix, QString::number(info.size()), htmlencode);
        params.AddParameter(QStringLiteral("SOURCE") + suffix, filename, htmlencode);
    };
    addFile(QStringLiteral("OLD"), m_filenameOld);
    addFile(QStringLiteral("NEW"), m_filenameNew);
    if (isThreeWay())
        addFile(QStringLiteral("BASE"), m_filenameBase);
    eb.AddPart(partname, params);
}

void TDevCompareApplicationModule::exportHeaderFooterDir(TExportBuilder &eb, const QString &partname,
                                                         bool htmlencode) const
{
    TExportBuilderParameters params;
    addCommonHeader(params, htmlencode);
    // SOURCE names what a side compares, file or folder alike, so one text
    // template serves both.
    const auto addDirectory = [&](const QString &suffix, const QString &directory) {
        params.AddParameter(QStringLiteral("DIRECTORY") + suffix, directory, htmlencode);
        params.AddParameter(QStringLiteral("SOURCE") + suffix, directory, htmlencode);
    };
    addDirectory(QStringLiteral("OLD"), m_directoryOld);
    addDirectory(QStringLiteral("NEW"), m_directoryNew);
    if (isThreeWay())
        addDirectory(QStringLiteral("BASE"), m_directoryBase);
    eb.AddPart(partname, params);
}

void TDevCompareApplicationModule::setRowValues(TExportBuilderParameters &params, const TOracleModuleComparerBase *obj,
                                                bool htmlencode) const
{
    static const std::array<std::pair<const char *, int>, 3> sides{
        {{"OLD", omotOld}, {"NEW", omotNew}, {"BASE", omotBase}}};
    const bool threeWay = isThreeWay();
    std::array<QString, 3> values;
    for (const auto &[name, position] : sides)
        values[position] = sideValue(obj, position);
    const auto *property = dynamic_cast<const TOracleModuleComparerProperty *>(obj);
    std::array<QString, 3> cells;
    if (property && property->HasLines()) {
        for (int side = 0; side < 3; ++side)
            cells[side] = lineCountText(values[side]);
    } else if (values[omotOld].contains(QLatin1Char('\n')) || values[omotNew].contains(QLatin1Char('\n'))
               || values[omotBase].contains(QLatin1Char('\n'))) {
        cells = alignedValues(values, threeWay, m_caseInsensitive, htmlencode);
    } else {
        for (int side = 0; side < 3; ++side)
            cells[side] = htmlencode ? TextToHTML(values[side]) : values[side];
    }
    for (const auto &[name, position] : sides) {
        const QString side = QString::fromLatin1(name);
        params.AddParameter(QStringLiteral("VAL") + side, cells[position]);
        params.AddParameter(side + QStringLiteral("CELLCOLOR"), cellColor(obj, position));
        const int image = position == omotOld   ? obj->ImageIndexOld()
                          : position == omotNew ? obj->ImageIndexNew()
                                                : obj->ImageIndexBase();
        const QString imageFile = position == omotOld   ? obj->ImageFilenameOld()
                                  : position == omotNew ? obj->ImageFilenameNew()
                                                        : obj->ImageFilenameBase();
        params.AddParameter(QStringLiteral("VAL") + side + QStringLiteral("IMGURL"), image < 0 ? QString() : imageFile);
        params.AddParameter(QStringLiteral("PROPINH") + side, QStringLiteral(" "));
    }
}

void TDevCompareApplicationModule::exportObject(TExportBuilder &eb, const TOracleModuleComparerBase *obj,
                                                bool htmlencode, int level,
                                                const std::function<void()> &rowsAdded) const
{
    ThrowIfReportInterrupted();
    if (rowsAdded)
        rowsAdded();
    const bool lineRow = isLineRow(obj);
    if (!m_showUnchangedObjAndProps && !obj->Changes() && !obj->Changes2() && !lineRow)
        return;
    if (const KeptFileReport *kept = keptFileReport(obj, level, htmlencode ? tofHTML : tofTXT)) {
        eb.Add(kept->rows);
        return;
    }
    ReportedContent content(obj);
    TExportBuilderParameters params;
    const QString name = obj->DisplayName();
    params.AddParameter(QStringLiteral("OBJECTNAME"),
                        htmlencode ? name : QString(2 * level, QLatin1Char(' ')) + name, htmlencode);
    setRowValues(params, obj, htmlencode);
    params.AddParameter(QStringLiteral("ROWLEVELCLASS"), QStringLiteral("lvl") + QString::number(level));
    const bool hasImage = obj->ImageIndex() >= 0;
    params.AddParameter(QStringLiteral("OBJECTIMAGE"), hasImage ? closedImageTag(obj->ImageFilename()) : QString());
    params.AddParameter(QStringLiteral("OBJECTIMAGEURL"), hasImage ? obj->ImageFilename() : QString());
    params.AddParameter(QStringLiteral("CHANGETYPE1"), changeTypeText(obj->Changes(), false));
    params.AddParameter(QStringLiteral("CHANGETYPE1IMAGES"), changeTypeText(obj->Changes(), true));
    params.AddParameter(QStringLiteral("CHANGETYPE2"), changeTypeText(obj->Changes2(), false));
    params.AddParameter(QStringLiteral("CHANGETYPE2IMAGES"), changeTypeText(obj->Changes2(), true));

    // A node or object named "<???>" adds no row: its children take its place.
    const auto addNamedRow = [&]() {
        if (name == kUnnamedNode)
            return level;
        eb.AddPart(QStringLiteral("CONTENTROW"), params);
        return level + 1;
    };

    if (dynamic_cast<const TOracleModuleComparerCanvas *>(obj)) {
        // A compared picture is one row of its own.
        params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("obj"));
        eb.AddPart(QStringLiteral("CONTENTROW"), params);
    } else if (const auto *directory = dynamic_cast<const TOracleModuleComparerDirectory *>(obj)) {
        params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("dir"));
        eb.AddPart(QStringLiteral("CONTENTROW"), params);
        for (const auto &sub : directory->Directories())
            exportObject(eb, sub.get(), htmlencode, level + 1, rowsAdded);
        for (const auto &file : directory->Files())
            exportObject(eb, file.get(), htmlencode, level + 1, rowsAdded);
    } else if (const auto *object = dynamic_cast<const TOracleModuleComparerObject *>(obj)) {
        params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("obj"));
        const int childLevel = addNamedRow();
        for (const auto &node : object->Nodes())
            exportObject(eb, node.get(), htmlencode, childLevel, rowsAdded);
        for (const TOracleModuleComparerProperty *property : object->GetFilteredProperties(m_filterMode))
            exportObject(eb, property, htmlencode, childLevel, rowsAdded);
        for (const TOracleModuleComparerCanvas *canvas : changedCanvasesShowing(object))
            exportObject(eb, canvas, htmlencode, childLevel, rowsAdded);
        content.done();
    } else if (const auto *node = dynamic_cast<const TOracleModuleComparerNode *>(obj)) {
        params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("nod"));
        const int childLevel = addNamedRow();
        for (const auto &child : node->Objects())
            exportObject(eb, child.get(), htmlencode, childLevel, rowsAdded);
    } else if (const auto *property = dynamic_cast<const TOracleModuleComparerProperty *>(obj)) {
        params.AddParameter(QStringLiteral("ROWCLASS"),
                            property->HasLines() ? QStringLiteral("prop proplines") : QStringLiteral("prop"));
        params.AddParameter(QStringLiteral("PROPINHOLD"), inheritanceText(property->PropertyOld()));
        params.AddParameter(QStringLiteral("PROPINHNEW"), inheritanceText(property->PropertyNew()));
        params.AddParameter(QStringLiteral("PROPINHBASE"), inheritanceText(property->PropertyBase()));
        eb.AddPart(QStringLiteral("CONTENTROW"), params);
        for (const auto &changedLine : property->ChangedLines())
            exportObject(eb, changedLine.get(), htmlencode, level + 1, rowsAdded);
    } else if (lineRow) {
        params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("lin"));
        eb.AddPart(QStringLiteral("CONTENTROW"), params);
    } else {
        throw SystemException(QStringLiteral("unhandled type for export: ") + QString::fromLatin1(typeid(*obj).name())
                              + QLatin1Char('!'));
    }
}
