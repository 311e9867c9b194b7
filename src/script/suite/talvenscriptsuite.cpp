/*
 * Builds the tree of folders and scripts of the suite from disk and serves its files and icons.
 * TTalvenSuite::Load finds the root folder through a small text file, then Scan walks the folders,
 * reads each script with its header, and applies the index files of the subfolders. Links are
 * placeholders holding only an id until resolveLinks, which runs after the whole tree is read,
 * fills them from their targets. Failures while reading are collected as problems and do not end
 * the scan, and icons are loaded only when first asked for.
 */
#include "script/suite/talvenscriptsuite.h"

#include "core/cli/logger.h"
#include "core/plsql/plsqlparser.h"
#include "core/system/conversions.h"
#include "core/system/fileopening.h"
#include "core/system/quelvarexception.h"
#include "core/text/stringcollection.h"
#include "core/xml/xmlparser.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <utility>

namespace talven {

namespace {

// Holds the path of the suite's folder as its text; it is looked for in the metadata directory.
const QLatin1String LocationFile("talvendevloc.txt");
const QLatin1String PackagedFile("talven.xml");

void debugLog(const QString &text)
{
    DebugLog().Debug(QStringLiteral("Script suite: ") + text);
}

// The source text between an element's opening and closing tags, for
// elements that hold markup: the reader keeps only the text before an
// element's first child.
QString innerSource(const QString &source, const QString &name)
{
    // The name must be followed by white space or the closing bracket, so looking for "title" does
    // not stop at an element called "titles".
    const QRegularExpression open(QStringLiteral("<") + QRegularExpression::escape(name) + QStringLiteral("(\\s[^>]*)?>"));
    const QRegularExpressionMatch match = open.match(source);
    if (!match.hasMatch())
        return {};
    const qsizetype start = match.capturedEnd();
    // The last closing tag is taken, so an element of the same name nested inside stays part of
    // the result. With no closing tag the index is -1 and the result is empty.
    const qsizetype end = source.lastIndexOf(QStringLiteral("</") + name);
    return end > start ? source.mid(start, end - start).trimmed() : QString();
}

// An element's HTML: its text, or the markup inside it as written.
QString elementHtml(const TXMLNode &node, const QString &source)
{
    // Without child elements the reader's own text is complete, and the source need not be
    // searched.
    if (node.nodes().isEmpty())
        return node.text();
    const QString inner = innerSource(source, node.name());
    return inner.isEmpty() ? node.text() : inner;
}

// The file names of a folder by their lower-cased names, so that the files
// beside a script or the index files are found whatever their case.
QHash<QString, QString> filesByLowerName(const QDir &dir)
{
    // Of two names that differ only in case, the later one in the listing replaces the earlier.
    QHash<QString, QString> names;
    const QStringList files = dir.entryList(QDir::Files | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : files)
        names.insert(name.toLower(), name);
    return names;
}

} // namespace

// --- Items ---------------------------------------------------------------------------

TTalvenItem::~TTalvenItem() = default;

// Only the last extension is cut off: "Check.Locks.p2s" gives "Check.Locks".
QString TTalvenScript::GetTitle() const
{
    return Title.isEmpty() ? QFileInfo(Filename).completeBaseName() : Title;
}

// Empty for a link that found no target, which GetFileStream takes as no folder to look in.
QString TTalvenScript::GetBaseDir() const
{
    return Filename.isEmpty() ? QString() : QFileInfo(Filename).path();
}

// Upper-cased, so ids match whatever their case. A script without an id goes by its file name:
// "find locks.p2s" becomes "FIND LOCKS".
QString TTalvenScript::GetUniqueID() const
{
    return (UniqueID.isEmpty() ? QFileInfo(Filename).completeBaseName() : UniqueID).toUpper();
}

// The last history entry counts as the current version, so the header has to list its entries
// oldest first.
QString TTalvenScript::GetVersion() const
{
    return History.isEmpty() ? QString() : History.last().Version;
}

// Gives a link the content of its target. IsLinkScript is not touched, so the script remains a
// link. The history is appended, not replaced, which relies on the receiver's history being empty,
// as it is for links made by ReadIndex.
void TTalvenScript::Assign(const TTalvenScript &source)
{
    Filename = source.Filename;
    UniqueID = source.GetUniqueID();
    Title = source.GetTitle();
    Description = source.Description;
    RTF = source.RTF;
    Script = source.Script;
    FormsVersionMax = source.FormsVersionMax;
    FormsVersionMin = source.FormsVersionMin;
    QuelvarMax = source.QuelvarMax;
    QuelvarMin = source.QuelvarMin;
    Icon = source.Icon;
    IconFileName = source.IconFileName;
    History.append(source.History);
}

void TTalvenScript::ReadHeader(QStringList *problems)
{
    // The header is every "//" comment whose text begins with "/ ", wherever
    // it stands in the script.
    TPLSQLParser parser(psPascal, true);
    parser.SetText(Script);
    QString header;
    // Starts at 1 because each comment text is judged together with the token before it.
    for (int i = 1; i < parser.Count(); ++i) {
        if (parser.GetTokenType(i) != ttCommentText || parser.GetToken(i - 1) != QLatin1String("//"))
            continue;
        const QString text = parser.GetToken(i);
        // The text still begins with the third slash of the comment; mid(1) removes it and leaves
        // the rest of the line for the XML.
        if (text.startsWith(QLatin1String("/ ")))
            header += text.mid(1) + QLatin1Char('\n');
    }
    // A script without a header keeps its fields as they were, and its title and id then come from
    // the file name.
    if (header.isEmpty())
        return;

    // The header is a row of sibling elements, so it gets a single root element to make it one XML
    // document. The text is kept in a variable because elementHtml cuts the description's markup
    // out of it.
    const QString source =
        (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><script>") + header + QStringLiteral("</script>"))
            .trimmed();
    TXMLParser xml;
    xml.Setxml(source);
    if (const TXMLNode *node = xml.getChildByName(QStringLiteral("title")))
        Title = node->text().trimmed();
    if (const TXMLNode *node = xml.getChildByName(QStringLiteral("description")))
        Description = elementHtml(*node, source);
    if (const TXMLNode *node = xml.getChildByName(QStringLiteral("uniqueid")))
        UniqueID = node->text().trimmed();
    if (const TXMLNode *node = xml.getChildByName(QStringLiteral("requirements"))) {
        // A missing attribute leaves the field as it was, and so does one that is no number, since
        // StrToInt throws before the assignment; the latter is also reported if the caller gave a
        // list.
        const auto number = [&](const char *attribute, int &field) {
            const QString name = QString::fromLatin1(attribute);
            if (!node->hasAttribute(name))
                return;
            try {
                field = StrToInt(node->getAttribute(name));
            } catch (const QuelvarException &e) {
                if (problems)
                    problems->append(QStringLiteral("requirement \"%1\": %2").arg(name, e.message()));
            }
        };
        number("minver", QuelvarMin);
        number("maxver", QuelvarMax);
        FormsVersionMin = node->getAttribute(QStringLiteral("mindev"));
        FormsVersionMax = node->getAttribute(QStringLiteral("maxdev"));
    }
    if (const TXMLNode *node = xml.getChildByName(QStringLiteral("history"))) {
        // Each child of the history counts as an entry, whatever its name; only its version is
        // kept.
        for (const TXMLNode *entry : node->nodes())
            History.append({entry->getAttribute(QStringLiteral("version"))});
    }
}

// --- Folders -------------------------------------------------------------------------

TTalvenDirectory::~TTalvenDirectory() = default;

QString TTalvenDirectory::GetTitle() const
{
    // Needs a path without a trailing slash, for which fileName() would be empty; Load cleans the
    // root's path for this reason.
    return Title.isEmpty() ? QFileInfo(Directory).fileName() : Title;
}

// One level only, folders before scripts. The pointers are borrowed: the tree owns the items, and
// Clear destroys them.
QList<TTalvenItem *> TTalvenDirectory::GetAllItems() const
{
    QList<TTalvenItem *> items;
    for (const auto &dir : Directories)
        items.append(dir.get());
    for (const auto &script : Scripts)
        items.append(script.get());
    return items;
}

// Lists the folder itself, then its subfolders with all they hold, then its own scripts.
// resolveLinks depends on this order when two scripts claim the same id: the one in a subfolder
// comes first.
void TTalvenDirectory::GetAllItemsRecursive(QList<TTalvenItem *> &list)
{
    list.append(this);
    for (const auto &dir : Directories)
        dir->GetAllItemsRecursive(list);
    for (const auto &script : Scripts)
        list.append(script.get());
}

void TTalvenDirectory::Clear()
{
    Directories.clear();
    Scripts.clear();
}

// Moves the items over, despite the name. The source is cleared afterwards because its lists would
// otherwise be left full of null pointers.
void TTalvenDirectory::CopyDirectoriesFrom(TTalvenDirectory &dir)
{
    for (auto &sub : dir.Directories)
        Directories.push_back(std::move(sub));
    for (auto &script : dir.Scripts)
        Scripts.push_back(std::move(script));
    dir.Clear();
}

// Exceptions from the reader pass to the caller; scan reports them and keeps the folder.
void TTalvenDirectory::ReadIndex(const QString &file)
{
    TXMLParser xml;
    xml.LoadXML(file);
    if (const TXMLNode *node = xml.getChildByName(QStringLiteral("title")))
        Title = node->text().trimmed();
    if (const TXMLNode *node = xml.getChildByName(QStringLiteral("description")))
        Description = elementHtml(*node, xml.source());
    if (const TXMLNode *node = xml.getChildByName(QStringLiteral("hidden")))
        Hidden = TextToBool(node->text().trimmed());
    if (const TXMLNode *node = xml.getChildByName(QStringLiteral("linkedscripts"))) {
        for (const TXMLNode *link : node->nodes()) {
            if (link->name() != QLatin1String("link"))
                continue;
            // A link knows just the id here. Its target may not have been read yet, so
            // resolveLinks fills in the rest.
            auto script = std::make_unique<TTalvenScript>(true);
            script->UniqueID = link->getAttribute(QStringLiteral("uniqueid"));
            Scripts.push_back(std::move(script));
        }
    }
}

// Passed by reference through the whole recursion, so folders at every depth share one list of
// problems and one set of visited paths.
struct TTalvenDirectory::ScanState
{
    TTalvenLoadProblems *problems = nullptr;
    // The folders read so far, by their canonical paths.
    QSet<QString> visited;

    void problem(const QString &path, const QString &reason)
    {
        debugLog(path + QStringLiteral(": ") + reason);
        if (problems)
            problems->append({path, reason});
    }

    // Reads a file's text; a failure is a problem and gives no text.
    bool load(const QString &path, QString &text)
    {
        // On failure the caller's text is left as it was, because the assignment is not reached.
        try {
            text = StringCollection->LoadStr(path);
            return true;
        } catch (const QuelvarException &e) {
            problem(path, e.message());
            return false;
        }
    }
};

void TTalvenDirectory::Scan(TTalvenLoadProblems *problems)
{
    ScanState state;
    state.problems = problems;
    scan(state);
}

// Reads subfolders first, then the folder's own scripts. Index files are read by the parent after
// the subfolder's scan, so the links they name follow that folder's scripts, and the root's own
// index files are not consulted.
void TTalvenDirectory::scan(ScanState &state)
{
    // Canonical paths have symbolic links resolved, so a folder reached by two routes is
    // recognised as the same one.
    state.visited.insert(QFileInfo(Directory).canonicalFilePath());
    const QDir dir(Directory);

    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &folder : folders) {
        const QString canonical = folder.canonicalFilePath();
        // The canonical path is empty when the entry leads nowhere, as with a broken link.
        if (canonical.isEmpty() || state.visited.contains(canonical)) {
            // A link back to a folder already read would read it again, in
            // a cycle without end.
            debugLog(folder.filePath() + QStringLiteral(": folder already read, skipped"));
            continue;
        }
        auto sub = std::make_unique<TTalvenDirectory>(folder.filePath());
        sub->scan(state);
        // A folder whose name begins with "~" is not shown itself: its subfolders and scripts move
        // up into this one, and its index files are ignored. The scripts keep their paths, so
        // files beside them are still found.
        if (folder.fileName().startsWith(QLatin1Char('~'))) {
            CopyDirectoriesFrom(*sub);
            continue;
        }
        const QDir subDir(sub->Directory);
        const QHash<QString, QString> files = filesByLowerName(subDir);
        if (const QString rtf = files.value(QStringLiteral("index.rtf")); !rtf.isEmpty())
            state.load(subDir.filePath(rtf), sub->RTF);
        // Only the name is noted; GetIconIndex opens the picture later.
        if (const QString png = files.value(QStringLiteral("index.png")); !png.isEmpty())
            sub->IconFileName = png;
        if (const QString index = files.value(QStringLiteral("index.xml")); !index.isEmpty()) {
            try {
                sub->ReadIndex(subDir.filePath(index));
            } catch (const QuelvarException &e) {
                state.problem(subDir.filePath(index), e.message());
            }
        }
        Directories.push_back(std::move(sub));
    }

    const QHash<QString, QString> files = filesByLowerName(dir);
    const QFileInfoList scripts =
        dir.entryInfoList({QStringLiteral("*.p2s")}, QDir::Files | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : scripts) {
        auto script = std::make_unique<TTalvenScript>(false);
        script->Filename = file.filePath();
        // A script that cannot be read is left out of the tree, while a missing or unreadable
        // description or icon does not keep it out.
        if (!state.load(script->Filename, script->Script))
            continue;
        // Removes the four characters of ".p2s" in whatever case. "Report.P2S" gives "Report", so
        // "report.rtf" and "REPORT.PNG" beside it are found through their lower-cased names.
        const QString base = file.fileName().chopped(4);
        if (const QString rtf = files.value((base + QStringLiteral(".rtf")).toLower()); !rtf.isEmpty())
            state.load(dir.filePath(rtf), script->RTF);
        if (const QString png = files.value((base + QStringLiteral(".png")).toLower()); !png.isEmpty())
            script->IconFileName = png;
        // ReadHeader does not know the path to report, so its reasons are gathered here and joined
        // with the file name.
        QStringList reasons;
        script->ReadHeader(&reasons);
        for (const QString &reason : reasons)
            state.problem(script->Filename, reason);
        Scripts.push_back(std::move(script));
    }
}

// --- Suite ---------------------------------------------------------------------------

TTalvenSuite::TTalvenSuite() : TTalvenSuite(GetMetadataDirectory()) {}

TTalvenSuite::TTalvenSuite(QString metadataDirectory) : m_metadataDirectory(std::move(metadataDirectory))
{
    // The paths of the index files are made by plain concatenation and need the slash. An empty
    // directory stays empty, as a lone slash would mean the file system's root.
    if (!m_metadataDirectory.isEmpty() && !m_metadataDirectory.endsWith(QLatin1Char('/')))
        m_metadataDirectory += QLatin1Char('/');
}

// Gives the folder with a trailing slash, or an empty string if the location file is missing,
// unreadable or blank, or names something that is not a folder.
QString TTalvenSuite::GetSuiteFolder() const
{
    const QString location = m_metadataDirectory + LocationFile;
    if (!QFileInfo::exists(location))
        return {};
    QString folder;
    try {
        // Editors end the file with a line break, which is no part of the name.
        folder = StringCollection->LoadStr(location).trimmed();
    } catch (const QuelvarException &e) {
        debugLog(location + QStringLiteral(": ") + e.message());
        return {};
    }
    if (folder.isEmpty())
        return {};
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return QFileInfo(folder).isDir() ? folder : QString();
}

// Starts afresh: Clear destroys the earlier items, so pointers to them must not be used after this
// call. Links are resolved last, when every script is known.
void TTalvenSuite::Load()
{
    Clear();
    m_problems.clear();
    const QString root = GetSuiteFolder();
    if (!root.isEmpty()) {
        Directory = QDir::cleanPath(root);
        Scan(&m_problems);
    } else if (QFileInfo::exists(m_metadataDirectory + PackagedFile)) {
        debugLog(QStringLiteral("the packaged suite \"talven.xml\" is offered; it holds no scripts to load"));
    }
    resolveLinks();
}

// Works in two passes, since a link may come before its target in the tree. Only real scripts
// enter the table, so a link never leads to another link.
void TTalvenSuite::resolveLinks()
{
    QList<TTalvenItem *> items;
    GetAllItemsRecursive(items);
    QHash<QString, TTalvenScript *> scripts;
    QList<TTalvenScript *> links;
    for (TTalvenItem *item : items) {
        TTalvenScript *script = item->asScript();
        if (!script)
            continue;
        if (script->IsLinkScript) {
            links.append(script);
            continue;
        }
        const QString id = script->GetUniqueID();
        if (const TTalvenScript *first = scripts.value(id)) {
            // The first script in tree order keeps the id; the duplicate
            // stays listed but no link leads to it.
            const TTalvenLoadProblem problem{script->Filename,
                                             QStringLiteral("duplicate script id %1 (also %2)").arg(id, first->Filename)};
            debugLog(problem.path + QStringLiteral(": ") + problem.reason);
            m_problems.append(problem);
            continue;
        }
        scripts.insert(id, script);
    }
    for (TTalvenScript *link : links) {
        // A link without a target stays in the tree with nothing but its id.
        if (const TTalvenScript *target = scripts.value(link->GetUniqueID()))
            link->Assign(*target);
        else
            debugLog(QStringLiteral("link to the unknown script id ") + link->GetUniqueID());
    }
}

// The caller owns the returned file, which is already open for reading. Null means that no suite
// folder is set, no name was given, or neither folder had a file that could be opened.
std::unique_ptr<QFile> TTalvenSuite::GetFileStream(const QString &fn, const QString &basedir) const
{
    if (Directory.isEmpty() || fn.isEmpty())
        return nullptr;
    // The item's own folder first: the root's files would otherwise hide
    // every folder's own file of the same name.
    for (const QString &folder : {basedir, Directory}) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(fn);
        if (!QFileInfo(path).isFile())
            continue;
        // If opening fails, the file is dropped and the next folder is tried.
        auto file = std::make_unique<QFile>(path);
        if (TryOpenFileForReading(*file))
            return file;
    }
    return nullptr;
}

int TTalvenSuite::GetIconIndex(TTalvenItem &item)
{
    if (item.Icon != TTalvenItem::IconNotTried)
        return item.Icon;
    // Marked as missing before the attempt, so that each early return below leaves the failure on
    // record and later calls do not read the disk again.
    item.Icon = TTalvenItem::IconMissing;
    if (item.IconFileName.isEmpty())
        return item.Icon;
    const std::unique_ptr<QFile> file = GetFileStream(item.IconFileName, item.GetBaseDir());
    if (!file)
        return item.Icon;
    QImage image;
    if (!image.loadFromData(file->readAll(), "PNG")) {
        debugLog(file->fileName() + QStringLiteral(": the icon is not a PNG picture"));
        return item.Icon;
    }
    // Pictures are brought to the size of the image list, even if that changes their proportions.
    if (image.size() != QSize(m_images.Width(), m_images.Height()))
        image = image.scaled(m_images.Width(), m_images.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.Add(image.convertToFormat(QImage::Format_ARGB32));
    // The picture just added is the last one: with five in the list before, the count is now six
    // and the index 5.
    item.Icon = m_images.Count() - 1;
    return item.Icon;
}

bool IsTalvenSuitePresent()
{
    return IsTalvenSuitePresent(GetMetadataDirectory());
}

bool IsTalvenSuitePresent(const QString &metadataDirectory)
{
    // Asks only whether one of the two files exists. Whether the location file names a usable
    // folder shows when GetSuiteFolder reads it.
    const QDir dir(metadataDirectory);
    return QFileInfo::exists(dir.filePath(PackagedFile)) || QFileInfo::exists(dir.filePath(LocationFile));
}

} // namespace talven
