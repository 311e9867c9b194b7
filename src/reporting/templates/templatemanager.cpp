/*
 * Finds report templates, expands their includes, renders them with report data and saves the
 * result, or saves the data itself as JSON or XML. A rendered report goes from GetTemplateContent
 * through expandIncludes to the Mustache engine in RunReport, and SaveReportText writes it. Data
 * given as a QObject is turned into JSON first, so it takes the same path as data given as JSON.
 * JSON, XML and the files copied beside an HTML report go through WriteReportFile. A single
 * manager object is owned here and reached through the global pointer TemplateManager, which is
 * null before CreateTemplateManager and after DestroyTemplateManager.
 */
#include "reporting/templates/templatemanager.h"

#include "core/system/fileopening.h"
#include "reporting/reportingerrors.h"

#include "core/system/filewriting.h"
#include "core/system/runinterruption.h"
#include "core/text/stringcollection.h"
#include "core/text/utf8filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

// Does not own the manager; theTemplateManager below does, and both are set and cleared together.
TTemplateManager *TemplateManager = nullptr;

namespace {

std::unique_ptr<TTemplateManager> theTemplateManager;

// Both folders are appended to m_baseDir as they stand, so they begin without a slash and end with
// one.
const QString defaultTemplates = QStringLiteral("Templates/DefaultTemplates/");
const QString userTemplates = QStringLiteral("Templates/UserTemplates/");

bool isFileNameChar(QChar c)
{
    // Slashes, quotes and blanks are not among these, so a name inside a path or an attribute
    // still counts as whole: "logo.png" is found in "img/logo.png".
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
}

// name occurs in text as a whole file name, not as the end of a longer one.
bool mentionsFile(const QString &text, const QString &name)
{
    qsizetype at = text.indexOf(name);
    while (at >= 0) {
        const qsizetype after = at + name.size();
        const bool startOk = at == 0 || !isFileNameChar(text.at(at - 1));
        // A dot after the name may just end a sentence. "See logo.png." mentions logo.png, while
        // "logo.png.bak" does not, because a file name character follows the dot.
        const bool endOk = after >= text.size() || !isFileNameChar(text.at(after))
                           || (text.at(after) == QLatin1Char('.') && (after + 1 >= text.size() || !isFileNameChar(text.at(after + 1))));
        if (startOk && endOk)
            return true;
        // A rejected place does not settle it: in "mylogo.png logo.png" the first hit fails and
        // the second one counts.
        at = text.indexOf(name, at + 1);
    }
    return false;
}

} // namespace

QString TemplateTypeFolder(TTemplateType typ)
{
    switch (typ) {
    case ttAnalyzer:
        return QStringLiteral("Analyzer");
    case ttCompare:
        return QStringLiteral("Compare");
    case ttExplorer:
        return QStringLiteral("Explorer");
    case ttPropertyViewer:
        return QStringLiteral("PropertyViewer");
    case ttCompareViewer:
        return QStringLiteral("CompareViewer");
    case ttBatch:
        return QStringLiteral("Batch");
    case ttSearch:
        return QStringLiteral("Search");
    }
    // Reached by a value outside the enumeration, such as a number cast to the type.
    throw EReportError(QStringLiteral("unhandled template type"));
}

void CreateTemplateManager(const QString &baseDir)
{
    theTemplateManager = std::make_unique<TTemplateManager>(baseDir);
    TemplateManager = theTemplateManager.get();
}

void DestroyTemplateManager()
{
    // The pointer is cleared before the object goes, so that it does not point to a destroyed
    // manager while the destructor runs.
    TemplateManager = nullptr;
    theTemplateManager.reset();
}

namespace {

// Pieces of a megabyte: a stop is heard between them.
constexpr qsizetype reportPieceSize = 1 << 20;

} // namespace

void WriteReportFile(const QString &fn, const QByteArray &bytes)
{
    ThrowIfReportInterrupted();
    try {
        FileWriter file(fn);
        // Empty input skips the loop but is still committed, which gives an empty file.
        for (qsizetype at = 0; at < bytes.size(); at += reportPieceSize) {
            ThrowIfReportInterrupted();
            file.write(QByteArrayView(bytes).sliced(at, std::min(reportPieceSize, bytes.size() - at)));
        }
        ThrowIfReportInterrupted();
        // Nothing can stop the report after this point, hence the check right before it.
        file.commit();
    } catch (const FileWriteError &e) {
        // A stop is not a write error: its exception passes this handler and reaches the caller as
        // it is.
        throw EReportError(e.message());
    }
}

void SaveReportText(const QString &text, const QString &fn, TSaveEncodingMode encoding)
{
    ThrowIfReportInterrupted();
    if (encoding != emUnicode) {
        // The encoding of any other mode depends on the whole text (and on the
        // file it replaces): it is written at once.
        StringCollection->SaveStr(text, fn, encoding);
        return;
    }
    TUtf8FileWriter file(fn);
    const QStringView whole(text);
    // Sizes count UTF-16 units here, not bytes: a piece of 1,048,576 units becomes at most
    // 3,145,728 bytes of UTF-8.
    for (qsizetype at = 0; at < whole.size(); at += reportPieceSize) {
        ThrowIfReportInterrupted();
        file.Write(whole.sliced(at, std::min(reportPieceSize, whole.size() - at)));
    }
    ThrowIfReportInterrupted();
    file.Commit();
}

TTemplateManager::TTemplateManager(QString baseDir) : m_baseDir(std::move(baseDir))
{
    // The folder constants are appended directly, so "/opt/app" must become "/opt/app/". An empty
    // base stays empty, which makes the paths relative to the working directory instead of the
    // file system's root.
    if (!m_baseDir.isEmpty() && !m_baseDir.endsWith(QLatin1Char('/')))
        m_baseDir += QLatin1Char('/');
}

QString TTemplateManager::GetTemplateDir(TTemplateType typ) const
{
    return m_baseDir + defaultTemplates + TemplateTypeFolder(typ) + QLatin1Char('/');
}

QString TTemplateManager::GetUserTemplateDir(TTemplateType typ) const
{
    return m_baseDir + userTemplates + TemplateTypeFolder(typ) + QLatin1Char('/');
}

// Tries six places and takes the first that is a file. For ttCompare, template "Basic" and
// "head.htm" these are Compare/Basic/head.htm, Compare/_common/head.htm and _common/head.htm below
// the user templates, then the same three below the shipped ones. With forcedefloc the shipped
// three come first. The order of roots outranks that of folders, so a user's common piece wins
// over the shipped template's own.
bool TTemplateManager::GetFileLocation(const QString &fn, TTemplateType typ, const QString &tmpname,
                                       QString &filnamout, bool forcedefloc) const
{
    const QString shipped = GetTemplateDir(typ);
    const QString user = GetUserTemplateDir(typ);
    const QString first = forcedefloc ? shipped : user;
    const QString second = forcedefloc ? user : shipped;
    for (const QString &dir : {first, second}) {
        for (const QString &candidate : {dir + tmpname + QLatin1Char('/') + fn, dir + QStringLiteral("_common/") + fn,
                                         dir + QStringLiteral("../_common/") + fn}) {
            // Cleaned first: "Kind/../_common" exists also when "Kind" does not.
            const QString path = QDir::cleanPath(candidate);
            // A folder of the same name does not count, and the search goes on.
            if (QFileInfo(path).isFile()) {
                filnamout = path;
                return true;
            }
        }
    }
    // The caller's variable never keeps an older path after a failed search.
    filnamout.clear();
    return false;
}

bool TTemplateManager::GetTemplateFilename(TTemplateType typ, const QString &tmpname, QString &filnamout,
                                           TOutputFormat fmt, bool forcedefloc) const
{
    switch (fmt) {
    case tofHTML:
        return GetFileLocation(QStringLiteral("template.htm"), typ, tmpname, filnamout, forcedefloc);
    case tofTXT:
        return GetFileLocation(QStringLiteral("template.txt"), typ, tmpname, filnamout, forcedefloc);
    case tofExcel:
        return GetFileLocation(QStringLiteral("template.xlsx"), typ, tmpname, filnamout, forcedefloc);
    case tofJSON:
    case tofXML:
        // Not an error at this point, but GetTemplateContent turns the false into "template not
        // found".
        filnamout.clear();
        return false;
    // tofAutodetect ends here too: the caller must have settled on a format before asking for a
    // template.
    default:
        throw EReportError(QStringLiteral("unhandled template type"));
    }
}

QString TTemplateManager::GetTemplateContent(TTemplateType typ, const QString &tmpname, TOutputFormat fmt,
                                             bool forcedefloc) const
{
    QString fn;
    if (!GetTemplateFilename(typ, tmpname, fn, fmt, forcedefloc))
        throw EReportError(QStringLiteral("template not found"));
    return ProcessTemplateIncludes(typ, tmpname, StringCollection->LoadStr(fn), forcedefloc);
}

// Replaces each include by the expanded text of its file, calling itself for the includes inside.
// The list including holds the files being expanded at the moment, outermost first, not all files
// seen so far. The same piece may therefore be used twice side by side, and only a file that leads
// back to itself is refused.
QString TTemplateManager::expandIncludes(TTemplateType typ, const QString &tmpname, const QString &text,
                                         QStringList &including) const
{
    QString out = text;
    qsizetype pos = 0;
    while (true) {
        const qsizetype p = out.indexOf(QLatin1String("{{+"), pos);
        if (p < 0)
            break;
        // The name ends at the first closing brace. For "{{++head.htm}}" at p = 10, e is 22,
        // nameStart is 14, the name has 8 characters and the replaced part ends at 24.
        const qsizetype e = out.indexOf(QLatin1Char('}'), p + 3);
        // Names the innermost file being expanded, or the template where the text is its own, with
        // at most 40 characters from the faulty include on.
        if (e < 0)
            throw EReportError(QStringLiteral("Unterminated include \"%1\" in template \"%2\"")
                                   .arg(out.mid(p, 40), including.isEmpty() ? tmpname : including.last()));
        const bool shippedFirst = p + 3 < out.size() && out.at(p + 3) == QLatin1Char('+');
        const qsizetype nameStart = p + (shippedFirst ? 4 : 3);
        const QString name = out.mid(nameStart, std::max<qsizetype>(0, e - nameStart));
        QString found;
        QString content;
        if (GetFileLocation(name.trimmed(), typ, tmpname, found, shippedFirst)) {
            const QString key = QFileInfo(found).absoluteFilePath();
            // Without this check two files including each other would recurse until the stack is
            // used up.
            if (including.contains(key))
                throw EReportError(QStringLiteral("Template file \"%1\" includes itself").arg(found));
            including << key;
            content = expandIncludes(typ, tmpname, StringCollection->LoadStr(found), including);
            // Taken off again once its text is complete, so that a later include of this file is
            // accepted.
            including.removeLast();
        } else {
            // A missing piece does not stop the report: this text takes its place and shows the
            // name as it was written.
            content = QStringLiteral("{!!!! file ") + name + QStringLiteral(" not found !!!!}");
        }
        // The closing mark is two characters long; the limit matters when the text ends right
        // after the first brace.
        const qsizetype end = std::min<qsizetype>(e + 2, out.size());
        out.replace(p, end - p, content);
        // The inserted text has its includes expanded already, so the search goes on behind it.
        pos = p + content.size();
    }
    return out;
}

QString TTemplateManager::ProcessTemplateIncludes(TTemplateType typ, const QString &tmpname, const QString &tmpcontent,
                                                  bool) const
{
    QStringList including;
    // The list starts empty because the template's own path is not known here. A template that
    // includes itself is thus read once more and refused at the next level.
    QString out = expandIncludes(typ, tmpname, tmpcontent, including);
    // Done after the includes are expanded, so the line breaks of included files go as well. The
    // old breaks must be removed before the marker is replaced, or the new ones would be lost too:
    // "a", a line break and "b{{~}}c" become "ab", CR LF and "c". A text without the marker keeps
    // its breaks.
    if (out.contains(QLatin1String("{{~}}"))) {
        out.remove(QLatin1Char('\r'));
        out.remove(QLatin1Char('\n'));
        out.replace(QLatin1String("{{~}}"), QLatin1String("\r\n"));
    }
    return out;
}

TJson TTemplateManager::ParseReportJSON(const QString &json)
{
    // With false as the last argument the parser throws nothing of its own and returns a discarded
    // value, which becomes an EReportError below.
    TJson parsed = TJson::parse(json.toStdString(), nullptr, false);
    if (parsed.is_discarded())
        throw EReportError(QStringLiteral("The report data is not valid JSON"));
    return parsed;
}

QString TTemplateManager::RunReport(TTemplateType typ, const QString &jsondata, const QString &tmpname,
                                    TOutputFormat fmt, bool forcedefloc) const
{
    // Comes before the data is parsed, so a missing template is reported first when both are
    // wrong.
    const QString content = GetTemplateContent(typ, tmpname, fmt, forcedefloc);
    const TJson data = ParseReportJSON(jsondata);
    TSynMustacheRenderOptions options;
    // Values a module puts into an HTML report are escaped wherever they go.
    options.escapeAddedTags = fmt == tofHTML;
    const TSynMustache *tmpl = TSynMustache::Parse(content.toStdString());
    return QString::fromStdString(tmpl->Render(data, nullptr, &TSynMustache::HelpersGetStandardList(), options));
}

QString TTemplateManager::RunReport(TTemplateType typ, const QObject *data, const QString &tmpname,
                                    TOutputFormat fmt, bool forcedefloc) const
{
    // Goes through JSON text on purpose of one path: the object is rendered exactly as its saved
    // JSON would be.
    return RunReport(typ, JSONToString(ObjectToJSON(data)), tmpname, fmt, forcedefloc);
}

void TTemplateManager::SaveReportHTML(TTemplateType typ, const QString &json, const QString &filnam,
                                      const QString &tmpname, bool withreffiles) const
{
    const QString report = RunReport(typ, json, tmpname, tofHTML);
    // One encoding for every report, so that the page's declared charset holds.
    SaveReportText(report, filnam, emUnicode);
    // The report is already in place here, so a file that cannot be copied raises an error but
    // leaves the report standing.
    if (withreffiles)
        copyReferencedFiles(typ, tmpname, report, filnam);
}

// Copies the template files whose names occur in the rendered report, so names that came in with
// the data count as well as those in the template. It first maps each lower-case file name to a
// single source, then looks for each name in the text.
void TTemplateManager::copyReferencedFiles(TTemplateType typ, const QString &tmpname, const QString &report,
                                           const QString &filnam) const
{
    // Later folders win: the user's over the shipped, the template's own over "_common".
    QHash<QString, QString> files;
    for (const QString &root : {GetTemplateDir(typ), GetUserTemplateDir(typ)}) {
        for (const QString &dir : {root + QStringLiteral("../_common/"), root + QStringLiteral("_common/"),
                                   root + tmpname + QLatin1Char('/')}) {
            // Subfolders are not entered, and a folder that does not exist yields an empty list.
            const QFileInfoList entries = QDir(QDir::cleanPath(dir)).entryInfoList(QDir::Files | QDir::Hidden);
            for (const QFileInfo &entry : entries)
                files.insert(entry.fileName().toLower(), entry.absoluteFilePath());
        }
    }
    // The map's keys are lower case too, which makes the match ignore case: "Logo.PNG" in the page
    // finds logo.png.
    const QString text = report.toLower();
    const QFileInfo target(filnam);
    const QString targetDir = target.absolutePath() + QLatin1Char('/');
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!mentionsFile(text, it.key()))
            continue;
        const QFileInfo source(it.value());
        // Uses the file's own spelling, not the lower-case key.
        const QString dest = targetDir + source.fileName();
        if (QFileInfo(dest).absoluteFilePath() == target.absoluteFilePath())
            continue; // never over the report itself
        // Canonical paths resolve symbolic links, so a file is also recognised as itself when
        // reached by another way. The existence test comes first because a missing file has an
        // empty canonical path.
        if (QFileInfo::exists(dest) && QFileInfo(dest).canonicalFilePath() == source.canonicalFilePath())
            continue; // the report lies in the template folder
        QFile in(source.absoluteFilePath());
        if (!TryOpenFileForReading(in))
            throw EReportError(QStringLiteral("Cannot read file \"%1\": %2").arg(in.fileName(), in.errorString()));
        // A file of that name already in the report's folder is replaced, and a stop is noticed
        // with each copy.
        WriteReportFile(dest, in.readAll());
    }
}

void TTemplateManager::SaveReportTXT(TTemplateType typ, const QString &json, const QString &filnam,
                                     const QString &tmpname) const
{
    // This mode takes the branch of SaveReportText that writes the text at once, not in pieces.
    SaveReportText(RunReport(typ, json, tmpname, tofTXT), filnam, emAutodetect);
}

void TTemplateManager::SaveAsJSON(const QString &json, const QString &filnam) const
{
    // The text is written as given, without parsing it, so invalid JSON is not noticed here.
    WriteReportFile(filnam, json.toUtf8());
}

void TTemplateManager::SaveAsJSON(const QObject *data, const QString &filnam) const
{
    SaveJSONAsJSON(ObjectToJSON(data), filnam);
}

void TTemplateManager::SaveJSONAsJSON(const TJson &json, const QString &filnam) const
{
    WriteReportFile(filnam, JSONToString(json).toUtf8());
}

void TTemplateManager::SaveJSONAsXML(const TJson &json, const QString &filnam) const
{
    // The document is a temporary that lives until the end of this statement, long enough for
    // XMLToBytes to read it.
    WriteReportFile(filnam, XMLToBytes(*JSONToXML(json)));
}

void TTemplateManager::SaveAsXML(const QObject *data, const QString &filnam) const
{
    WriteReportFile(filnam, XMLToBytes(*ObjectToXML(data)));
}

QString TTemplateManager::JSONToString(const TJson &json)
{
    // Compact output without indentation, with non-ASCII characters kept as they are. A string
    // with invalid UTF-8 gets replacement characters; the library's default would throw.
    return QString::fromStdString(json.dump(-1, ' ', false, TJson::error_handler_t::replace));
}

QString TTemplateManager::ObjectToJSONString(const QObject *obj)
{
    return JSONToString(ObjectToJSON(obj));
}

std::unique_ptr<pugi::xml_document> TTemplateManager::ObjectToXML(const QObject *obj)
{
    return JSONToXML(ObjectToJSON(obj));
}

QByteArray TTemplateManager::XMLToBytes(const pugi::xml_document &doc)
{
    std::ostringstream out;
    // Indents by two spaces a level. The byte-order mark is left out, as pugixml writes one only
    // when the format flags ask for it.
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}
