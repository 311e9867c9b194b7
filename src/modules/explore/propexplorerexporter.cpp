#include "modules/explore/propexplorerexporter.h"

#include "core/plsql/highlightmarkers.h"
#include "core/text/stringcollection.h"
#include "model/canvas/modulecanvas.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "reporting/exportbuilder/exportbuilder.h"
#include "reporting/templates/reportingsysteminfo.h"
#include "shell/settings/qvarsettings.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString unnamedItem = QStringLiteral("<?\?\?>");

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// An object with room for its keys: a key added to a full object copies every
// value held so far, and with them whole subtrees.
TJson newObject(size_t keys)
{
    TJson o = TJson::object();
    o.get_ref<TJson::object_t &>().reserve(keys);
    return o;
}

TTemplateManager &templateManager()
{
    if (!TemplateManager)
        throw EPropExplorerError(QStringLiteral("The report template manager is not running"));
    return *TemplateManager;
}

QStringList valueLines(const QString &value)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return value.split(lineBreak);
}

// "0001:" and the line, wrapped into pieces of at most width - 5 characters;
// the continuations start with five blanks. A width that leaves no room for
// text wraps nothing.
QString wrappedLines(const QStringList &lines, int width)
{
    const int room = width - 5;
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString number = QStringLiteral("%1:").arg(i + 1, 4, 10, QLatin1Char('0'));
        const QString &line = lines.at(i);
        if (room <= 0 || line.size() <= room) {
            out << number + line;
            continue;
        }
        out << number + line.left(room);
        for (qsizetype at = room; at < line.size(); at += room)
            out << QStringLiteral("     ") + line.mid(at, room);
    }
    return out.join(crlf);
}

QString htmlLines(const QStringList &lines)
{
    QString out = QStringLiteral("<dl class=\"mlprop\">");
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += QStringLiteral("<dt>%1:</dt><dd>").arg(i + 1, 4, 10, QLatin1Char('0')) + TextToHTML(lines.at(i)) +
               QStringLiteral("&nbsp;</dd>") + crlf;
    return out + QStringLiteral("</dl>");
}

QString explorerImageTag(const QString &file)
{
    return file.isEmpty() ? QString() : QStringLiteral("<img src=\"") + file + QStringLiteral("\" />");
}

QString canvasPictureName(const QString &canvasName)
{
    if (canvasName == QLatin1String(".") || canvasName == QLatin1String(".."))
        return QStringLiteral("_");
    QString name = canvasName;
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return name;
}

// The rows of one export-builder export of the tree.
class TTreeRows
{
public:
    TTreeRows(TExportBuilder &builder, TOraclePropertyFilterMode mode, bool html)
        : m_builder(builder), m_mode(mode), m_html(html)
    {
        int width = 0;
        if (!html && m_builder.GetTokenWidth(QStringLiteral("CONTENTROW"), QStringLiteral("PROPVAL"), width) &&
            width > 0)
            m_propvalWidth = width;
    }

    void addItem(const TOracleModuleBase *item, int level)
    {
        if (const auto *node = dynamic_cast<const TOracleModuleNode *>(item)) {
            const bool row = node->DisplayName() != unnamedItem;
            if (row)
                addRow(item, level, QStringLiteral("nod"));
            for (const auto &object : node->Objects())
                addItem(object.get(), row ? level + 1 : level);
        } else if (const auto *object = dynamic_cast<const TOracleModuleObject *>(item)) {
            const bool row = object->DisplayName() != unnamedItem;
            if (row)
                addRow(item, level, QStringLiteral("obj"));
            const int below = row ? level + 1 : level;
            for (const auto &node : object->Nodes())
                addItem(node.get(), below);
            for (TOracleModuleProperty *property : object->GetFilteredProperties(m_mode))
                addItem(property, below);
        } else if (const auto *property = dynamic_cast<const TOracleModuleProperty *>(item)) {
            addRow(item, level, QStringLiteral("prop"), property);
        } else {
            throw EPropExplorerError(QStringLiteral("unhandled TOracleModuleObjectXXX type!"));
        }
    }

private:
    void addRow(const TOracleModuleBase *item, int level, const QString &rowClass,
                const TOracleModuleProperty *property = nullptr)
    {
        TExportBuilderParameters p;
        p.AddParameter(QStringLiteral("ROWLEVELCLASS"), QStringLiteral("lvl") + QString::number(level));
        const QString indent = m_html ? QString() : QString(2 * level, QLatin1Char(' '));
        p.AddParameter(QStringLiteral("OBJECTNAME"), indent + item->DisplayName(), m_html);
        const QString image = item->ImageFilename();
        p.AddParameter(QStringLiteral("OBJECTIMAGE"), imageTag(image));
        p.AddParameter(QStringLiteral("OBJECTIMAGEURL"), image);
        p.AddParameter(QStringLiteral("ROWCLASS"), rowClass);
        QString inhImage;
        QString inhText;
        QString value = item->DisplayValue();
        bool encodeValue = m_html;
        if (property) {
            inhImage = property->ImageValueFilename();
            inhText = property->ImageValueText();
            QStringList lines;
            if (property->HasLines()) {
                for (const auto &line : property->Lines())
                    lines << line->Text();
            } else if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
                lines = valueLines(value);
            }
            if (lines.size() > 1) {
                encodeValue = false;
                if (m_html)
                    value = htmlLines(lines);
                else if (m_propvalWidth > 0)
                    value = wrappedLines(lines, m_propvalWidth);
                else
                    value = lines.join(crlf);
            }
        }
        p.AddParameter(QStringLiteral("PROPVAL"), value, encodeValue);
        p.AddParameter(QStringLiteral("PROPINHIMAGE"), imageTag(inhImage));
        p.AddParameter(QStringLiteral("PROPINHURL"), inhImage);
        p.AddParameter(QStringLiteral("PROPINH"), inhText, m_html);
        m_builder.AddPart(QStringLiteral("CONTENTROW"), p);
    }

    // The rows name few distinct images: each tag is made once.
    QString imageTag(const QString &file)
    {
        auto known = m_imageTags.constFind(file);
        if (known == m_imageTags.constEnd())
            known = m_imageTags.insert(file, explorerImageTag(file));
        return *known;
    }

    QHash<QString, QString> m_imageTags;
    TExportBuilder &m_builder;
    TOraclePropertyFilterMode m_mode;
    bool m_html;
    int m_propvalWidth = 0;
};

} // namespace

QString PropExplorerFilterModeText(TOraclePropertyFilterMode mode)
{
    switch (mode) {
    case efmAll:
        return QStringLiteral("All Properties");
    case efmChangedPropsOnly:
        return QStringLiteral("Changed properties only");
    case efmObjectsOnly:
        return QStringLiteral("Objects only");
    }
    throw EPropExplorerError(QStringLiteral("unknown filtermode"));
}

QString GetCanvasFilename(const QString &filenm, const QString &canvasName)
{
    const QFileInfo info(filenm);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? filenm : filenm.left(filenm.size() - suffix.size() - 1);
    return base + canvasPictureName(canvasName) + QStringLiteral(".png");
}

QStringList GetCanvasFilenames(const QString &filenm, const QStringList &canvasNames)
{
    QStringList files;
    QStringList taken;
    for (const QString &name : canvasNames) {
        const QString safe = canvasPictureName(name);
        QString unique = safe;
        for (int n = 2; taken.contains(unique, Qt::CaseInsensitive); ++n)
            unique = safe + QStringLiteral("_%1").arg(n);
        taken << unique;
        files << GetCanvasFilename(filenm, unique);
    }
    return files;
}

TPropExplorerExporter::TPropExplorerExporter(TFormsAPI *api) : m_loader(std::make_unique<TOracleModuleLoader>())
{
    if (api)
        m_loader->SetAPI(api);
    // The reports list the lines of multi-line values.
    m_loader->SetExtractMultiLineProperties(true);
}

TPropExplorerExporter::~TPropExplorerExporter() = default;

QString TPropExplorerExporter::Filename() const
{
    if (m_loader->ModuleObject() && !m_loader->Filename().isEmpty())
        return m_loader->Filename();
    return m_filename;
}

void TPropExplorerExporter::SetExtractCanvasesFor(const QString &filenm)
{
    const QString ext = QFileInfo(filenm).suffix().toLower();
    m_loader->SetExtractCanvases(ext == QLatin1String("json") || ext == QLatin1String("xml"));
}

void TPropExplorerExporter::LoadModule()
{
    const QString file = m_filename.isEmpty() ? m_loader->Filename() : m_filename;
    m_canvasPictures.clear();
    m_loader->SetDBConnection(m_dbConnection);
    m_loader->Load(file);
    if (!m_loader->ModuleObject() || m_loader->LoadStatus() == mlsFailed) {
        const QString reason = m_loader->LoadError();
        throw EPropExplorerError(reason.isEmpty()
                                     ? QStringLiteral("The module \"%1\" could not be loaded").arg(file)
                                     : QStringLiteral("The module \"%1\" could not be loaded: %2").arg(file, reason));
    }
}

void TPropExplorerExporter::ExportTo(const QString &filenm)
{
    const QString suffix = QFileInfo(filenm).suffix();
    const QString ext = suffix.toLower();
    if (ext == QLatin1String("xml"))
        ExportToXML(filenm);
    else if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        ExportToHTML(filenm);
    else if (ext == QLatin1String("txt"))
        ExportToTEXT(filenm);
    else if (ext == QLatin1String("json"))
        ExportToJSON(filenm);
    else if (ext == QLatin1String("xlsx"))
        ExportToEXCEL(filenm);
    else
        throw EPropExplorerError(QStringLiteral("[%1] is an unhandled file extension for exporting the result!")
                                     .arg(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

void TPropExplorerExporter::ExportToHTML(const QString &filenm)
{
    exportText(filenm, true);
}

void TPropExplorerExporter::ExportToTEXT(const QString &filenm)
{
    exportText(filenm, false);
}

void TPropExplorerExporter::ExportToJSON(const QString &filenm)
{
    writeReportJson(filenm, false);
}

void TPropExplorerExporter::ExportToXML(const QString &filenm)
{
    writeReportJson(filenm, true);
}

void TPropExplorerExporter::ExportToEXCEL(const QString &filenm)
{
    TTemplateManager &manager = templateManager();
    manager.SaveReportXLS(ttExplorer, TTemplateManager::JSONToString(GetReportData(false)), filenm,
                          m_reportTemplate);
}

void TPropExplorerExporter::writeReportJson(const QString &filenm, bool xml)
{
    TTemplateManager &manager = templateManager();
    SaveCanvasSnapshots(filenm);
    try {
        // A JSON report is written item by item; an XML one is converted from the whole document.
        if (xml)
            manager.SaveJSONAsXML(GetReportData(true), filenm);
        else
            writeReportJsonFile(filenm, true);
    } catch (...) {
        // Pictures without their report are left-overs of a failed export.
        for (const TPropExplorerCanvasPicture &picture : m_canvasPictures)
            QFile::remove(picture.filename);
        m_canvasPictures.clear();
        throw;
    }
}

QString TPropExplorerExporter::filterModeText() const
{
    return PropExplorerFilterModeText(m_filterMode);
}

void TPropExplorerExporter::exportText(const QString &filenm, bool html)
{
    const TOracleModuleFile *root = m_loader->ModuleObject();
    if (!root)
        throw EPropExplorerError(QStringLiteral("No module is loaded"));
    TExportBuilder builder;
    if (!m_template.isEmpty())
        builder.LoadTemplate(m_template);
    else
        builder.LoadDefaultTemplate(html ? QStringLiteral("PropExplorer.htm") : QStringLiteral("PropExplorer.txt"));

    TExportBuilderParameters header;
    header.AddParameter(QStringLiteral("BASEDIRECTORY"), GetExportHTMLBaseLocation(), html);
    header.AddParameter(QStringLiteral("TITLE"), m_title, html);
    header.AddParameter(QStringLiteral("FILENAME"), Filename(), html);
    header.AddParameter(QStringLiteral("FILEDATE"), StringCollection->DateTimeShortOracle(m_loader->FileDate()), html);
    header.AddParameter(QStringLiteral("FILESIZE"), QString::number(m_loader->FileSize()), html);
    header.AddParameter(QStringLiteral("CURRENTDATE"),
                        StringCollection->DateTimeShortOracle(QDateTime::currentDateTime()), html);
    header.AddParameter(QStringLiteral("FILTERMODE"), filterModeText(), html);

    // An HTML report is UTF-8 whatever it holds, so it is written as it is built;
    // a text report's encoding depends on the whole text.
    if (html)
        builder.StreamToFile(filenm);
    builder.AddPart(QStringLiteral("HEADER"), header);
    PropExplorerAddRows(builder, root, m_filterMode, html);
    builder.AddPart(QStringLiteral("FOOTER"), header);
    if (html)
        builder.CommitFile();
    else
        builder.SaveToFile(filenm, emAutodetect);
}

const std::vector<TPropExplorerCanvasPicture> &TPropExplorerExporter::SaveCanvasSnapshots(const QString &filenm)
{
    m_canvasPictures.clear();
    const QStringList files = CanvasFilenames(filenm);
    const auto &canvases = m_loader->Canvases();
    for (size_t i = 0; i < canvases.size(); ++i) {
        const TOracleModuleCanvas &canvas = *canvases[i];
        const QString &file = files.at(qsizetype(i));
        try {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            canvas.SaveAsPNGToStream(buffer);
            WriteReportFile(file, png);
            m_canvasPictures.push_back({canvas.DisplayName(), file});
        } catch (const std::exception &) {
            // A picture that cannot be written is left out; the report lists only those written.
        }
    }
    return m_canvasPictures;
}

QStringList TPropExplorerExporter::CanvasFilenames(const QString &filenm) const
{
    QStringList names;
    for (const auto &canvas : m_loader->Canvases())
        names << canvas->DisplayName();
    return GetCanvasFilenames(filenm, names);
}

bool TPropExplorerExporter::FilterObject(const TOracleModuleBase *obj) const
{
    return PropExplorerFilterObject(obj, m_filterMode);
}

bool PropExplorerFilterObject(const TOracleModuleBase *obj, TOraclePropertyFilterMode mode)
{
    switch (mode) {
    case efmAll:
        return true;
    case efmChangedPropsOnly:
        if (const auto *property = dynamic_cast<const TOracleModuleProperty *>(obj))
            return property->ChangeType() != opctDefault;
        return true;
    case efmObjectsOnly:
        return !dynamic_cast<const TOracleModuleProperty *>(obj) && !dynamic_cast<const TOracleModuleLine *>(obj);
    }
    throw EPropExplorerError(QStringLiteral("unknown filtermode for propexplorer"));
}

void PropExplorerAddRows(TExportBuilder &builder, const TOracleModuleBase *root, TOraclePropertyFilterMode mode,
                         bool html)
{
    TTreeRows(builder, mode, html).addItem(root, 0);
}

namespace {

// The direct children of a report item, sorted and filtered, with every "<???>"
// child replaced by its own children at the end of the list.
QList<const TOracleModuleBase *> reportChildren(const TOracleModuleBase *item, TOraclePropertyFilterMode mode)
{
    QList<const TOracleModuleBase *> children;
    const auto addFiltered = [&](const TOracleModuleBase *parent) {
        for (const TOracleModuleBase *child : parent->GetAllChildObjectsSorted())
            if (PropExplorerFilterObject(child, mode))
                children.append(child);
    };
    addFiltered(item);
    for (qsizetype i = 0; i < children.size();) {
        if (children.at(i)->DisplayName() == unnamedItem) {
            const TOracleModuleBase *unnamed = children.takeAt(i);
            addFiltered(unnamed);
        } else {
            ++i;
        }
    }
    return children;
}

// The keys of an item's report object up to its children: a property's whole
// object; for any other item everything but "children" and "HasChildren",
// which follow the keys given here. children receives its report children.
TJson itemHead(const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth,
               QList<const TOracleModuleBase *> &children)
{
    TJson o = newObject(12);
    const QString name = item->DisplayName();
    o["Index"] = depth;
    o["Name"] = utf8(name);
    o["NameIndented"] = utf8(QString(2 * depth, QLatin1Char(' ')) + name);
    o["IMG"] = utf8(item->ImageFilename());
    o["ValueIMG"] = utf8(item->ImageValueFilename());
    o["ValueIMGTXT"] = utf8(item->ImageValueText());
    if (const auto *property = dynamic_cast<const TOracleModuleProperty *>(item)) {
        o["bold"] = false;
        o["HasChildren"] = false;
        if (property->HasLines() && mode != efmObjectsOnly) {
            o["Value"] = "";
            o["ValueHTML"] = "";
            TJson lines = TJson::array();
            int pos = 1;
            for (const auto &line : property->Lines()) {
                TJson l = newObject(3);
                l["Pos"] = pos++;
                l["Text"] = utf8(line->Text());
                l["HTML"] = utf8(HighlightMarkersToHTML(line->TextHL()));
                lines.push_back(std::move(l));
            }
            o["Lines"] = std::move(lines);
            o["HasLines"] = true;
        } else {
            o["Value"] = utf8(property->DisplayValue());
            o["ValueHTML"] = utf8(HighlightMarkersToHTML(property->DisplayValueHL()));
            o["HasLines"] = false;
        }
        return o;
    }
    o["bold"] = true;
    children = reportChildren(item, mode);
    return o;
}

TJson itemObject(const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth)
{
    QList<const TOracleModuleBase *> children;
    TJson o = itemHead(item, mode, depth, children);
    if (dynamic_cast<const TOracleModuleProperty *>(item))
        return o;
    if (children.isEmpty()) {
        o["HasChildren"] = false;
        return o;
    }
    TJson list = TJson::array();
    for (const TOracleModuleBase *child : children)
        list.push_back(itemObject(child, mode, depth + 1));
    o["children"] = std::move(list);
    o["HasChildren"] = true;
    return o;
}

std::string dumped(const TJson &json)
{
    return json.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

// Text built in place: room() hands out space for at most a given number of
// bytes, done() keeps what was written into it. Unlike a std::string, the
// space handed out is neither cleared nor counted twice.
class TTextBuffer
{
public:
    explicit TTextBuffer(size_t capacity)
        : m_data(std::make_unique_for_overwrite<char[]>(capacity)), m_capacity(capacity)
    {
    }

    char *room(size_t most)
    {
        if (m_size + most > m_capacity)
            grow(m_size + most);
        return m_data.get() + m_size;
    }
    void done(const char *end) { m_size = size_t(end - m_data.get()); }

    void append(const char *s, size_t n) { done(std::copy_n(s, n, room(n))); }
    TTextBuffer &operator+=(const char *s)
    {
        append(s, std::strlen(s));
        return *this;
    }
    TTextBuffer &operator+=(char c)
    {
        *room(1) = c;
        ++m_size;
        return *this;
    }

    const char *data() const { return m_data.get(); }
    size_t size() const { return m_size; }
    void clear() { m_size = 0; }

private:
    void grow(size_t needed)
    {
        const size_t capacity = std::max(needed, 2 * m_capacity);
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        std::copy_n(m_data.get(), m_size, data.get());
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity;
};

// Text written to a file in pieces through a temporary file beside it, which
// replaces the file only when everything was written.
class TChunkedReportFile
{
public:
    explicit TChunkedReportFile(const QString &fn) : m_file(fn), m_buffer(chunkSize + chunkSize / 4)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            fail();
    }

    TChunkedReportFile &operator+=(const char *s)
    {
        m_buffer += s;
        return *this;
    }
    TChunkedReportFile &operator+=(char c)
    {
        m_buffer += c;
        return *this;
    }
    void append(const char *s, size_t n)
    {
        m_buffer.append(s, n);
        flushFull();
    }
    // The text not written yet, for appending in place; flushFull writes it once it is large.
    TTextBuffer &buffer() { return m_buffer; }
    void flushFull()
    {
        if (m_buffer.size() >= chunkSize)
            flush();
    }

    void commit()
    {
        flush();
        if (!m_file.commit())
            fail();
    }

private:
    static constexpr size_t chunkSize = 1 << 20;

    void flush()
    {
        if (m_file.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
            fail();
        m_buffer.clear();
    }
    [[noreturn]] void fail()
    {
        throw EPropExplorerError(QStringLiteral("Cannot write file \"%1\": %2").arg(m_file.fileName(), m_file.errorString()));
    }

    QSaveFile m_file;
    TTextBuffer m_buffer;
};

// Compact JSON text, as dumped() writes it, appended key by key without
// building a document first: a report holds hundreds of thousands of items.
class TJsonText
{
public:
    explicit TJsonText(TTextBuffer &out) : m_out(out) {}

    void open() { m_out += '{'; m_first = true; }
    void close() { m_out += '}'; }
    // Keys are literals: their length is known here.
    template <size_t N>
    void key(const char (&name)[N])
    {
        char *at = room(N + 3);
        at = writeKey(at, name);
        done(at);
    }
    void value(QStringView s)
    {
        char *at = room(textRoom(s) + 2);
        *at++ = '"';
        at = writeText(at, s);
        *at++ = '"';
        done(at);
    }
    // The text after the given number of blanks, as one value.
    template <size_t N>
    void indentedItem(const char (&name)[N], int blanks, QStringView s)
    {
        const size_t indent = size_t(std::max(blanks, 0));
        char *at = room(N + 3 + indent + textRoom(s) + 2);
        at = writeKey(at, name);
        *at++ = '"';
        at = std::fill_n(at, indent, ' ');
        at = writeText(at, s);
        *at++ = '"';
        done(at);
    }
    void value(const QString &s) { value(QStringView(s)); }
    void value(bool b) { m_out += b ? "true" : "false"; }
    void value(int i) { m_out += std::to_string(i).c_str(); }
    template <size_t N, typename T>
    void item(const char (&name)[N], const T &v)
    {
        key(name);
        value(v);
    }

private:
    // The text grows by at most `most` bytes, written through the returned
    // pointer; done() keeps what was written. One size change per piece
    // rather than one call per character.
    char *room(size_t most) { return m_out.room(most); }
    void done(const char *end) { m_out.done(end); }

    template <size_t N>
    char *writeKey(char *at, const char (&name)[N])
    {
        if (!m_first)
            *at++ = ',';
        m_first = false;
        *at++ = '"';
        at = std::copy_n(name, N - 1, at);
        *at++ = '"';
        *at++ = ':';
        return at;
    }

    // The most bytes a text takes: "\u00XX" for a control character, three
    // bytes of UTF-8 for any other UTF-16 unit.
    static size_t textRoom(QStringView s) { return size_t(s.size()) * 6; }

    // The text as UTF-8, escaped: runs of plain ASCII are copied as they are,
    // and UTF-8 is made only for the runs beyond ASCII.
    static char *writeText(char *at, QStringView s)
    {
        const char16_t *units = s.utf16();
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n;) {
            const char16_t u = units[i];
            if (u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\') {
                *at++ = char(u);
                ++i;
                continue;
            }
            if (u < 0x80) {
                at = writeEscaped(at, char(u));
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < n && units[end] >= 0x80)
                ++end;
            const QByteArray utf8 = s.sliced(i, end - i).toUtf8();
            at = std::copy_n(utf8.constData(), utf8.size(), at);
            i = end;
        }
        return at;
    }

    static char *writeEscaped(char *at, char c)
    {
        const auto pair = [&at](char second) {
            *at++ = '\\';
            *at++ = second;
            return at;
        };
        switch (c) {
        case '"':
            return pair('"');
        case '\\':
            return pair('\\');
        case '\b':
            return pair('b');
        case '\f':
            return pair('f');
        case '\n':
            return pair('n');
        case '\r':
            return pair('r');
        case '\t':
            return pair('t');
        default:
            break;
        }
        // The other control characters, as \u00XX in lower-case hex digits.
        static const char hex[] = "0123456789abcdef";
        at = std::copy_n("\\u00", 4, at);
        *at++ = hex[(c >> 4) & 0xF];
        *at++ = hex[c & 0xF];
        return at;
    }

    TTextBuffer &m_out;
    bool m_first = true;
};

// The keys of itemHead as JSON text, the object left open for the keys that
// follow; a property's object is closed.
void writeItemHead(TTextBuffer &out, const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth,
                   QList<const TOracleModuleBase *> &children)
{
    TJsonText o(out);
    o.open();
    const QString name = item->DisplayName();
    o.item("Index", depth);
    o.item("Name", name);
    o.indentedItem("NameIndented", 2 * depth, name);
    o.item("IMG", item->ImageFilename());
    o.item("ValueIMG", item->ImageValueFilename());
    o.item("ValueIMGTXT", item->ImageValueText());
    if (const auto *property = dynamic_cast<const TOracleModuleProperty *>(item)) {
        o.item("bold", false);
        o.item("HasChildren", false);
        if (property->HasLines() && mode != efmObjectsOnly) {
            o.item("Value", QString());
            o.item("ValueHTML", QString());
            o.key("Lines");
            out += '[';
            int pos = 1;
            for (const auto &line : property->Lines()) {
                if (pos > 1)
                    out += ',';
                TJsonText l(out);
                l.open();
                l.item("Pos", pos++);
                l.item("Text", line->Text());
                l.item("HTML", HighlightMarkersToHTML(line->TextHL()));
                l.close();
            }
            out += ']';
            o.item("HasLines", true);
        } else {
            o.item("Value", property->DisplayValue());
            o.item("ValueHTML", HighlightMarkersToHTML(property->DisplayValueHL()));
            o.item("HasLines", false);
        }
        o.close();
        return;
    }
    o.item("bold", true);
    children = reportChildren(item, mode);
}

// The report object of itemObject appended to out as compact JSON, written
// item by item: a large module never stands in memory as one document.
void writeItemObject(TChunkedReportFile &out, const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth)
{
    QList<const TOracleModuleBase *> children;
    writeItemHead(out.buffer(), item, mode, depth, children);
    out.flushFull();
    if (dynamic_cast<const TOracleModuleProperty *>(item))
        return;
    if (children.isEmpty()) {
        out += R"(,"HasChildren":false})";
        return;
    }
    out += R"(,"children":[)";
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (i > 0)
            out += ',';
        writeItemObject(out, children.at(i), mode, depth + 1);
    }
    out += R"(],"HasChildren":true})";
}

} // namespace

namespace {

void checkFilterMode(TOraclePropertyFilterMode mode)
{
    if (mode != efmAll && mode != efmChangedPropsOnly && mode != efmObjectsOnly)
        throw EPropExplorerError(QStringLiteral("unknown filter mode"));
}

} // namespace

TJson PropExplorerItemObject(const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth)
{
    checkFilterMode(mode);
    return itemObject(item, mode, depth);
}

const TOracleModuleFile &TPropExplorerExporter::reportRoot() const
{
    const TOracleModuleFile *root = m_loader->ModuleObject();
    if (!root)
        throw EPropExplorerError(QStringLiteral("No module is loaded"));
    checkFilterMode(m_filterMode);
    return *root;
}

TJson TPropExplorerExporter::reportHead(bool withCanvases) const
{
    TJson data = newObject(5);
    data["ModuleInfo"] = TTemplateManager::ObjectToJSON(m_loader->ModuleInfo());
    const TReportingSystemInfo systemInfo;
    data["SystemInfo"] = TTemplateManager::ObjectToJSON(&systemInfo);
    if (withCanvases && m_loader->ExtractCanvases() && !m_canvasPictures.empty()) {
        data["HasCanvases"] = true;
        TJson canvases = TJson::array();
        for (const TPropExplorerCanvasPicture &picture : m_canvasPictures) {
            TJson c = newObject(3);
            c["name"] = utf8(picture.name);
            c["filename"] = utf8(picture.filename);
            c["filenameshort"] = utf8(QFileInfo(picture.filename).fileName());
            canvases.push_back(std::move(c));
        }
        data["Canvases"] = std::move(canvases);
    }
    return data;
}

TJson TPropExplorerExporter::GetReportData(bool withCanvases) const
{
    const TOracleModuleFile &root = reportRoot();
    TJson data = reportHead(withCanvases);
    data["ModuleObject"] = itemObject(&root, m_filterMode, 0);
    return data;
}

void TPropExplorerExporter::writeReportJsonFile(const QString &filenm, bool withCanvases) const
{
    const TOracleModuleFile &root = reportRoot();
    const std::string head = dumped(reportHead(withCanvases));
    TChunkedReportFile json(filenm);
    json.append(head.data(), head.size() - 1);
    json += R"(,"ModuleObject":)";
    writeItemObject(json, &root, m_filterMode, 0);
    json += '}';
    json.commit();
}
