/*
 * Holds the UI resources that windows share: file kinds and their dialog filters, image lists made
 * from compiled-in pictures, and CSS for HTML panels. Two constant tables drive the file part, one
 * from extension to kind and one from kind to dialog masks; the filter functions walk the second
 * and join its masks. The image lists are built together on the first accessor call and then kept,
 * and GetImageForURL reads them by link and caches what it finds. The lists, the search engine and
 * the URL cache are filled on demand without a lock, so their users must stay on one thread.
 */
#include "shared_resources/formsharedcomponents.h"

#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "shared_resources/objectpictures.h"
#include "shared_resources/synfindengine.h"
#include "shared_resources/tcolor.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include <array>
#include <utility>

// The pictures drawn by the build (uipicturegen), compiled into the library.
static void initUiPictures()
{
    // Registers the resource by hand, because a linker can drop its automatic registration from a
    // static library. The macro does not work inside a namespace, which is why this wrapper stands
    // outside sharedresources.
    Q_INIT_RESOURCE(uipictures);
}

namespace sharedresources {

// One row of the lookup by extension. GetFileTypeOfFile compares the lower-cased extension for
// equality, so a row written with capitals would never match.
struct ExtensionKind
{
    const char *extension;  // lower case, with the point
    TFileType type;
};

// Matching is on the whole extension, so ".xls" and ".xlsx" need a row each. The extensions are
// distinct, so the row order has no effect. Binary module extensions such as ".fmb" are absent on
// purpose of the lookup order: they fall through to GetOracleFileType.
const ExtensionKind ExtensionKinds[] = {
    {".fmx", TFileType::ftFormsModuleExec},       {".mmx", TFileType::ftFormsMenuModuleExec},
    {".plx", TFileType::ftFormsPLSQLLibraryExec}, {".rep", TFileType::ftReportsModuleExec},
    {".fmt", TFileType::ftFormsModuleText},       {".mmt", TFileType::ftFormsMenuModuleText},
    {".olt", TFileType::ftFormsObjectLibraryText}, {".pld", TFileType::ftFormsPLSQLLibraryText},
    {".rex", TFileType::ftReportsModuleText},     {".p2s", TFileType::ftPascalScript},
    {".txt", TFileType::ftText},                  {".htm", TFileType::ftHTML},
    {".html", TFileType::ftHTML},                 {".xml", TFileType::ftXML},
    {".rtf", TFileType::ftRTF},                   {".csv", TFileType::ftCSV},
    {".xls", TFileType::ftExcel},                 {".xlsx", TFileType::ftExcel},
    {".doc", TFileType::ftWinword},               {".docx", TFileType::ftWinword},
};

// One dialog entry for a kind. Several masks in one string are separated by ";", the separator
// that joinedMasks also uses and that QtFilter turns into blanks.
struct DialogKind
{
    TFileType type;
    const char *name;
    const char *openMask;
    const char *saveMask;  // nullptr: not offered when saving
};

// In TFileType order.
const DialogKind DialogKinds[] = {
    {TFileType::ftFormsModule, "Forms Module", "*.fmb", "*.fmb"},
    {TFileType::ftFormsMenuModule, "Forms Menu", "*.mmb", "*.mmb"},
    {TFileType::ftFormsObjectLibrary, "Forms Object Library", "*.olb", "*.olb"},
    {TFileType::ftFormsPLSQLLibrary, "Forms PLSQL Library", "*.pll", "*.pll"},
    {TFileType::ftReportsModule, "Reports Module", "*.rdf;*.xml;*.jsp", "*.rdf;*.xml;*.jsp"},
    {TFileType::ftFormsModuleExec, "Forms Module Executable", "*.fmx", nullptr},
    {TFileType::ftFormsMenuModuleExec, "Forms Menu Executable", "*.mmx", nullptr},
    {TFileType::ftFormsPLSQLLibraryExec, "Forms PLSQL Library Executable", "*.plx", nullptr},
    {TFileType::ftReportsModuleExec, "Reports Module Executable", "*.rep", nullptr},
    {TFileType::ftFormsModuleText, "Forms Text Module", "*.fmt", "*.fmt"},
    {TFileType::ftFormsMenuModuleText, "Forms Text Menu", "*.mmt", "*.mmt"},
    {TFileType::ftFormsObjectLibraryText, "Forms Object Text Library", "*.olt", "*.olt"},
    {TFileType::ftFormsPLSQLLibraryText, "Forms PLSQL Text Library", "*.pld", "*.pld"},
    {TFileType::ftReportsModuleText, "Reports Text Module", "*.rex", "*.rex"},
    {TFileType::ftPascalScript, "Quelvar Script", "*.p2s", "*.p2s"},
    {TFileType::ftSQL, "SQL Files", "*.sql;*.pkb;*.pks;*.tps;*.tpb;*.prc;*.fnc;*.trg;*.vw",
     "*.sql;*.pkb;*.pks;*.tps;*.tpb;*.prc;*.fnc;*.trg;*.vw"},
    {TFileType::ftText, "Text", "*.txt", "*.txt"},
    {TFileType::ftHTML, "HTML", "*.htm;*.html", "*.html;*.htm"},
    {TFileType::ftXML, "XML", "*.xml", "*.xml"},
    {TFileType::ftRTF, "Rich Text Format", "*.rtf", "*.rtf"},
    {TFileType::ftCSV, "Column Seperated", "*.csv", "*.csv"},
    {TFileType::ftExcel, "Microsoft Excel", "*.xls;*.xlsx", "*.xls"},
    {TFileType::ftWinword, "Microsoft Word", "*.doc;*.docx", "*.doc"},
};

const TFileDialogFilter AllFilesFilter = {QStringLiteral("All Files"), QStringLiteral("*.*")};

// Walks the table rather than the requested set, so the result has table order and a kind listed
// twice in filetypes gives one entry. A kind without a row, such as ftUnknown, adds nothing.
QList<TFileDialogFilter> kindFilters(const TFileTypes &filetypes, bool saving)
{
    QList<TFileDialogFilter> filters;
    for (const DialogKind &kind : DialogKinds) {
        // A null mask drops the kind: asking to save ftFormsModuleExec alone gives an empty list,
        // while opening it gives "*.fmx".
        const char *mask = saving ? kind.saveMask : kind.openMask;
        if (mask && filetypes.contains(kind.type))
            filters.append({QLatin1String(kind.name), QLatin1String(mask)});
    }
    return filters;
}

// Repeated masks are kept: reports and XML together give "*.rdf;*.xml;*.jsp;*.xml". An empty list
// gives an empty string, which OpenDialogFilters tests for.
QString joinedMasks(const QList<TFileDialogFilter> &filters)
{
    QStringList masks;
    for (const TFileDialogFilter &f : filters)
        masks << f.Mask;
    return masks.join(QLatin1Char(';'));
}

// Writes one line per list entry. Adjacent string literals without a comma between them are a
// single entry, so a rule may be spread over several source lines and still come out as one; a
// missing comma would merge two rules.
QString lineRules(std::initializer_list<const char *> rules)
{
    QString css;
    for (const char *rule : rules)
        css += QLatin1String(rule) + QStringLiteral("\r\n");
    return css + QStringLiteral("\r\n");
}

// The "\\d+" of an image URL as a number; false for anything else.
bool imageNumber(const QString &text, int &number)
{
    if (text.isEmpty())
        return false;
    // toInt alone would also take a sign or surrounding blanks, as in "+5", so the digits are
    // checked first.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Digits can still exceed the int range: "99999999999" passes the loop above, but toInt
    // reports failure and the function returns false.
    bool ok = false;
    number = text.toInt(&ok);
    return ok;
}

// Expands a picture of one palette index per pixel into ARGB. Pixels holds the rows one after
// another, so it needs at least Width * Height entries; at width 16, the pixel at x 3, y 2 is
// entry 2 * 16 + 3 = 35.
QImage fromPalettePicture(const TPalettePicture &picture)
{
    QImage image(picture.Width, picture.Height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            // An entry equal to TransparentIndex becomes 0, fully transparent; other entries take
            // their palette colour with alpha forced to 255. Entries lie in 0 to 255, so a
            // TransparentIndex outside that range matches no pixel.
            const quint8 entry = picture.Pixels[size_t(y * picture.Width + x)];
            image.setPixel(x, y, int(entry) == picture.TransparentIndex ? 0u : (picture.Palette[entry] | 0xFF000000u));
        }
    return image;
}

} // namespace sharedresources

TFileType GetFileTypeOfFile(const QString &path)
{
    // Lower-casing makes "A.FMX" find the ".fmx" row.
    const QString extension = FileExtensionWithDot(path).toLower();
    for (const auto &kind : sharedresources::ExtensionKinds)
        if (extension == QLatin1String(kind.extension))
            return kind.type;
    // Reached when the table has no match, so a listed extension wins over both later tests.
    // Moving these tests up could change the kind of names such as "report.xml".
    if (IsDatabaseScriptFile(path))
        return TFileType::ftSQL;
    switch (GetOracleFileType(path)) {
    case oftFormsModule: return TFileType::ftFormsModule;
    case oftFormsMenuModule: return TFileType::ftFormsMenuModule;
    case oftFormsObjectLibrary: return TFileType::ftFormsObjectLibrary;
    case oftFormsPLSQLLibrary: return TFileType::ftFormsPLSQLLibrary;
    case oftReportsModule: return TFileType::ftReportsModule;
    default: return TFileType::ftUnknown;
    }
}

QString TFileDialogFilter::DisplayName() const
{
    return Name + QStringLiteral(" (") + Mask + QLatin1Char(')');
}

// Works on a copy of Mask, because QString::replace changes its object in place. The mask
// "*.htm;*.html" under the name HTML becomes "HTML (*.htm *.html)".
QString TFileDialogFilter::QtFilter() const
{
    return Name + QStringLiteral(" (") + QString(Mask).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
}

QString CaseInsensitiveNameFilter(const QString &filter)
{
    // The patterns are the blank-separated words inside the last parentheses.
    qsizetype open = -1;
    qsizetype close = -1;
    // Without a closing parenthesis at the very end, or without an opening one before it, open
    // stays -1 and the whole text is read as bare patterns.
    if (filter.endsWith(QLatin1Char(')'))) {
        close = filter.size() - 1;
        open = filter.lastIndexOf(QLatin1Char('('));
    }
    const QString patterns = open >= 0 ? filter.mid(open + 1, close - open - 1) : filter;
    QStringList widened;
    for (const QString &pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The pattern as written goes first, so NameFilterSuffix gives the same answer for a
        // widened filter. The contains test keeps patterns without letters, such as "*.*", from
        // appearing three times.
        for (const QString &variant : {pattern, pattern.toLower(), pattern.toUpper()})
            if (!widened.contains(variant))
                widened.append(variant);
    }
    const QString joined = widened.join(QLatin1Char(' '));
    return open >= 0 ? filter.left(open + 1) + joined + QLatin1Char(')') : joined;
}

QString NameFilterSuffix(const QString &filter)
{
    qsizetype open = -1;
    if (filter.endsWith(QLatin1Char(')')))
        open = filter.lastIndexOf(QLatin1Char('('));
    // The length leaves out the closing parenthesis: for "Pictures (*.png *.gif)" the size is 22
    // and open is 9, so 22 - 9 - 2 = 11 characters remain, "*.png *.gif".
    const QString patterns = open >= 0 ? filter.mid(open + 1, filter.size() - open - 2) : filter;
    const QString first = patterns.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (!first.startsWith(QLatin1String("*.")))
        return {};
    // Cuts off the leading "*.". What remains may hold a further point, so "*.tar.gz" gives
    // "tar.gz".
    const QString suffix = first.mid(2);
    static const QRegularExpression wildcard(QStringLiteral("[*?\\[\\]]"));
    // A remaining wildcard means that no single extension is named: "*.*" leaves "*" and gives an
    // empty string. A list joined by ";", such as "*.htm;*.html", is refused as well because of
    // its second star.
    return suffix.isEmpty() || suffix.contains(wildcard) ? QString() : suffix;
}

QStringList CaseInsensitiveNameFilters(const QStringList &filters)
{
    QStringList widened;
    widened.reserve(filters.size());
    for (const QString &filter : filters)
        widened.append(CaseInsensitiveNameFilter(filter));
    return widened;
}

QList<TFileDialogFilter> OpenDialogFilters(const TFileTypes &filetypes, bool allfiles)
{
    QList<TFileDialogFilter> filters = sharedresources::kindFilters(filetypes, false);
    const QString list = sharedresources::joinedMasks(filters);
    // The "Default" entry only when no single entry already holds every mask.
    bool contained = false;
    // With one kind the joined list equals that entry's mask, so no "Default" is added. Text and
    // HTML join to "*.txt;*.htm;*.html", which neither entry contains, so "Default" goes in front.
    for (const TFileDialogFilter &f : filters)
        contained = contained || f.Mask.contains(list);
    if (!list.isEmpty() && !contained)
        filters.prepend({QStringLiteral("Default"), list});
    // Appended after the masks are joined; otherwise "*.*" would become part of "Default" and make
    // it match everything.
    if (allfiles)
        filters.append(sharedresources::AllFilesFilter);
    return filters;
}

QString OpenDialogFilterText(const TFileTypes &filetypes, bool allfiles)
{
    QStringList parts;
    // Passes false because the "All Files" part is added as text below; passing allfiles on would
    // list it twice. For ftText with allfiles set, the result is "Text (*.txt)|*.txt|All Files
    // (*.*)|*.*".
    for (const TFileDialogFilter &f : OpenDialogFilters(filetypes, false))
        parts << f.DisplayName() << f.Mask;
    QString text = parts.join(QLatin1Char('|'));
    if (allfiles)
        text += QStringLiteral("|All Files (*.*)|*.*");
    return text;
}

QList<TFileDialogFilter> SaveDialogFilters(const TFileTypes &filetypes, bool allfiles)
{
    QList<TFileDialogFilter> filters = sharedresources::kindFilters(filetypes, true);
    const QString joined = sharedresources::joinedMasks(filters);
    // The test differs from the one for opening: a single kind with several masks also gets a
    // "Default" entry. Saving ftSQL alone therefore offers two entries with the same masks, while
    // opening it offers one.
    if (joined.contains(QLatin1Char(';')))
        filters.prepend({QStringLiteral("Default"), joined});
    if (allfiles)
        filters.append(sharedresources::AllFilesFilter);
    return filters;
}

// The two numbers of each list are its cell size, and AddStrip cuts strips by them, so they must
// agree with the strip pictures loaded in buildImageLists.
struct TFormSharedComponents::ImageLists
{
    TImageList formsReports{16, 16};
    TImageList scriptFunctions{16, 16};
    TImageList scriptStrucSmall{16, 16};
    TImageList fileIcons{32, 32};
    TImageList bigButtons{48, 48};
    TImageList glyphs{16, 16};
    TImageList menuImages{48, 48};
    TImageList menuImagesGlow{48, 48};
    TImageList menuImagesDisabled{48, 48};
    TImageList pictos{12, 12};
    TImageList sidebarImages{24, 24};
};

// The offset starts as the number of object-type images, which is also where buildImageLists puts
// the first copy with the subclass sign. It must be set before the names are built, since they are
// derived from it.
TFormSharedComponents::TFormSharedComponents()
    : m_subclassIndex(ObjectTypeImageCount)
{
    buildImageFilenames();
}

// Defined here because the unique_ptr members can delete ImageLists and TSynFindEngine only where
// both types are complete; the header merely declares them.
TFormSharedComponents::~TFormSharedComponents() = default;

// The numbers are positions in the ilFileIcons strip, so they must change along with the order of
// its pictures. Binary, executable and text forms of a module share one icon.
int TFormSharedComponents::GetFileIcon(const QString &fn) const
{
    switch (GetFileTypeOfFile(fn)) {
    case TFileType::ftFormsModule:
    case TFileType::ftFormsModuleExec:
    case TFileType::ftFormsModuleText:
        return 7;
    case TFileType::ftFormsMenuModule:
    case TFileType::ftFormsMenuModuleExec:
    case TFileType::ftFormsMenuModuleText:
        return 8;
    case TFileType::ftFormsObjectLibrary:
    case TFileType::ftFormsObjectLibraryText:
        return 9;
    case TFileType::ftFormsPLSQLLibrary:
    case TFileType::ftFormsPLSQLLibraryExec:
    case TFileType::ftFormsPLSQLLibraryText:
        return 10;
    case TFileType::ftReportsModule:
    case TFileType::ftReportsModuleExec:
    case TFileType::ftReportsModuleText:
        return 12;
    case TFileType::ftPascalScript: return 16;
    case TFileType::ftSQL: return 11;
    case TFileType::ftText: return 13;
    case TFileType::ftHTML: return 15;
    case TFileType::ftXML: return 14;
    // Also the icon for RTF, CSV, Excel and Word files, which have kinds but no case above.
    default: return 6;
    }
}

// Rebuilds the names, since both the split between normal and subclassed names and the table's
// length depend on the index. The pictures are not moved: their copies start at
// ObjectTypeImageCount, so the index has to agree with that.
void TFormSharedComponents::SetImageListFormsReportsSubclassIndex(int index)
{
    m_subclassIndex = index;
    buildImageFilenames();
}

// With a subclass index of 100, image 7 is "frmrdf_7.gif" and its marked copy, image 107, is
// "frmrdf_7s.gif".
QString TFormSharedComponents::imageFilename(int imageindex) const
{
    if (imageindex < m_subclassIndex)
        return QStringLiteral("frmrdf_%1.gif").arg(imageindex);
    return QStringLiteral("frmrdf_%1s.gif").arg(imageindex - m_subclassIndex);
}

void TFormSharedComponents::buildImageFilenames()
{
    m_imageFilenames.clear();
    // Covers the normal images and an equal number of marked copies, so a name's position in the
    // vector is its image index.
    for (int i = 0; i < 2 * m_subclassIndex; ++i)
        m_imageFilenames.push_back(imageFilename(i));
}

QString TFormSharedComponents::GetImageFilename(int imageindex) const
{
    if (imageindex < 0)
        return {};
    // The negative case has to be handled before this cast, which would turn -1 into a huge
    // number.
    if (size_t(imageindex) < m_imageFilenames.size())
        return m_imageFilenames[size_t(imageindex)];
    // An index past the table gets its name from the same rule, made anew on each call; no check
    // is made that such an image exists.
    return imageFilename(imageindex);
}

QImage LoadUiPicture(const QString &name)
{
    // Has to come before the first ":/uipictures/" lookup, which would otherwise find nothing if
    // the resource is not yet registered.
    initUiPictures();
    return QImage(QStringLiteral(":/uipictures/") + name);
}

void TFormSharedComponents::buildImageLists()
{
    if (m_lists)
        return;
    // The lists are filled in a local object and moved to m_lists at the end, so a half-built set
    // is never visible there. Until then, calling one of the list accessors from this function
    // would start the build again without end.
    auto lists = std::make_unique<ImageLists>();

    // The object-type images, then a copy of each with the subclass sign (image 55)
    // drawn over it.
    const int count = ObjectTypeImageCount;
    for (int i = 0; i < count; ++i)
        lists->formsReports.Add(sharedresources::fromPalettePicture(ObjectTypePicture(i)));
    // The sign is itself one of the object-type images, so the first loop must have added them
    // before it can be read. Image i then has its marked copy at count + i, the offset that
    // ImageListFormsReportsSubclassIndex reports.
    const QImage overlay = lists->formsReports.Image(SubclassOverlayImageIndex);
    for (int i = 0; i < count; ++i) {
        // Image returns a QImage by value, and painting on it detaches it, so the normal image in
        // the list stays unmarked.
        QImage copy = lists->formsReports.Image(i);
        QPainter p(&copy);
        p.drawImage(0, 0, overlay);
        p.end();
        lists->formsReports.Add(copy);
    }

    lists->scriptFunctions.AddStrip(LoadUiPicture(QStringLiteral("ilScriptFunctions")));
    lists->scriptStrucSmall.AddStrip(LoadUiPicture(QStringLiteral("ilScriptStrucSmall")));
    lists->fileIcons.AddStrip(LoadUiPicture(QStringLiteral("ilFileIcons")));
    lists->bigButtons.AddStrip(LoadUiPicture(QStringLiteral("ilBigButtons")));
    lists->pictos.AddStrip(LoadUiPicture(QStringLiteral("ilApplicationPictos")));

    // Glyphs are shown softened: each drawn at opacity 200 of 255 over the button face.
    TImageList glyphs(16, 16);
    glyphs.AddStrip(LoadUiPicture(QStringLiteral("ilApplicationGlyphs")));
    for (int i = 0; i < glyphs.Count(); ++i)
        lists->glyphs.Add(glyphs.Image(i));
    const QColor face = TColorToQColor(SysColorFlag + 15);
    // Each glyph is drawn onto a fresh image filled with the face colour; painting over the glyph
    // itself would leave its full-strength pixels underneath. On a face grey of 240, an opaque
    // black pixel becomes about 240 * 55 / 255 = 52.
    for (int i = lists->glyphs.Count() - 1; i >= 0; --i) {
        QImage redrawn(16, 16, QImage::Format_ARGB32);
        redrawn.fill(face);
        QPainter p(&redrawn);
        p.setOpacity(200.0 / 255.0);
        p.drawImage(0, 0, lists->glyphs.Image(i));
        p.end();
        lists->glyphs.Replace(i, redrawn);
    }

    // The three lists are filled in step, so one index picks the same icon in its normal, "H" and
    // "D" form: "icon_help" is 1 in each. A picture that fails to load still takes its place as a
    // null image, which keeps the indexes aligned.
    for (const char *name : {"icon_file", "icon_help", "icon_options", "icon_settings", "icon_run", "icon_pause",
                             "icon_halt", "icon_functions"}) {
        const QString n = QLatin1String(name);
        lists->menuImages.Add(LoadUiPicture(n), n);
        lists->menuImagesGlow.Add(LoadUiPicture(n + QLatin1Char('H')), n + QLatin1Char('H'));
        lists->menuImagesDisabled.Add(LoadUiPicture(n + QLatin1Char('D')), n + QLatin1Char('D'));
    }
    // The order here fixes the image indexes, "exit" being 0 and "search_simple" 1. A new name in
    // the middle would shift those after it.
    for (const char *name :
         {"exit", "search_simple", "Search_multi", "Search_replace", "Search_regex", "Search_prop", "compare_2way",
          "compare_3way", "compare_dir2way", "compare_dir3way", "Script_recent", "Script_wizard", "Script_Tutorial",
          "script_gettingstarted", "Batch_compile", "Batch_convert", "Batch_version", "Batch_extract",
          "Batch_libmanager", "settings_general", "settings_script", "settings_editor", "settings_explore",
          "settings_compare", "settings_export", "recent_file", "recent_dir"})
        lists->sidebarImages.Add(LoadUiPicture(QLatin1String(name)), QLatin1String(name));

    m_lists = std::move(lists);
}

// Whichever accessor is called first builds the whole set, not just its own list. The set is not
// rebuilt afterwards, so the returned references hold as long as the object lives.
#define SHARED_IMAGE_LIST(accessor, member)              \
    const TImageList &TFormSharedComponents::accessor()  \
    {                                                    \
        buildImageLists();                               \
        return m_lists->member;                          \
    }
SHARED_IMAGE_LIST(ImageListFormsReports, formsReports)
SHARED_IMAGE_LIST(ilScriptFunctions, scriptFunctions)
SHARED_IMAGE_LIST(ilScriptStrucSmall, scriptStrucSmall)
SHARED_IMAGE_LIST(ilFileIcons, fileIcons)
SHARED_IMAGE_LIST(ilBigButtons, bigButtons)
SHARED_IMAGE_LIST(ilApplicationGlyphs, glyphs)
SHARED_IMAGE_LIST(ilApplicationMenuImages, menuImages)
SHARED_IMAGE_LIST(ilApplicationMenuImagesGlow, menuImagesGlow)
SHARED_IMAGE_LIST(ilApplicationMenuImagesDisabled, menuImagesDisabled)
SHARED_IMAGE_LIST(ilApplicationPictos, pictos)
SHARED_IMAGE_LIST(ilApplicationSidebarImages, sidebarImages)
#undef SHARED_IMAGE_LIST

TSynFindEngine &TFormSharedComponents::SynFindEngine()
{
    // Created on the first request and then kept, so callers share one engine along with whatever
    // state it carries.
    if (!m_findEngine)
        m_findEngine = std::make_unique<TSynFindEngine>();
    return *m_findEngine;
}

bool TFormSharedComponents::GetImageForURL(const QString &Url, QImage &image)
{
    const QString url = Url.toLower();
    // Only successful results enter the cache. A failed link is tried again on the next call,
    // while a cached file image is not read again even if the file changes.
    const auto cached = m_urlImageCache.constFind(url);
    if (cached != m_urlImageCache.constEnd()) {
        image = *cached;
        return true;
    }

    QImage found;
    const QString fileScheme = QStringLiteral("file://");
    if (url.startsWith(fileScheme)) {
        // Only files below the metadata folder: no absolute paths, no way up.
        const QString rest = Url.mid(fileScheme.size());
        if (rest.isEmpty() || QDir::isAbsolutePath(rest) || rest.split(QLatin1Char('/')).contains(QStringLiteral(".."))
            || rest.split(QLatin1Char('\\')).contains(QStringLiteral("..")))
            return false;
        // Built from Url rather than its lower-cased copy, so the spelling survives for
        // case-sensitive file systems. The two parts are joined directly, so the directory must
        // bring its own trailing separator.
        const QString path = GetMetadataDirectory() + rest;
        if (!QFileInfo(path).isFile() || !found.load(path))
            return false;
    } else {
        // The accessors are held as member pointers and called after a scheme matches, so an
        // unknown scheme does not trigger the building of the image lists.
        const std::pair<const char *, const TImageList &(TFormSharedComponents::*)()> schemes[] = {
            {"appicon://", &TFormSharedComponents::ilApplicationGlyphs},
            {"apppicto://", &TFormSharedComponents::ilApplicationPictos},
            {"frmicon://", &TFormSharedComponents::ImageListFormsReports},
            {"fileicon://", &TFormSharedComponents::ilFileIcons},
        };
        bool known = false;
        for (const auto &[scheme, list] : schemes) {
            const QString prefix = QLatin1String(scheme);
            if (!url.startsWith(prefix))
                continue;
            known = true;
            int number = -1;
            if (!sharedresources::imageNumber(url.mid(prefix.size()), number))
                return false;
            found = (this->*list)().Image(number);
            break;
        }
        if (!known || found.isNull())
            return false;
    }
    m_urlImageCache.insert(url, found);
    image = found;
    return true;
}

QString TFormSharedComponents::QuickPathStyle()
{
    return sharedresources::lineRules({"a {color: #505050;text-decoration:none;}", "a:hover {color: #ff6600;}"});
}

QString TFormSharedComponents::PropSearchStyle()
{
    return sharedresources::lineRules({".proprow {padding:2px;padding-left:5px;padding-right:5px;}",
                                       ".propmain {background-color: #f8f8f8;border-radius:5px;padding:4px;border: "
                                       "1px solid #e8e8e8;}",
                                       ".red {color: #400000;}"});
}

QString TFormSharedComponents::DefaultCSSStyle()
{
    // The order of the rules matters: a pressed button matches both a.button:hover and
    // a.button:active with equal weight, and the later rule's gradient wins.
    return sharedresources::lineRules({
        "body {background-color:#ffffff;margin:1em;}",
        "a.button {"
        "background: #fcfcfc;"
        "display: inline-block;"
        "background-image: linear-gradient(to bottom, #fcfcfc, #e3e3e3);"
        "border-radius: 2px;"
        "color: #000000;"
        "padding: 0.4em 2em 0.4em 2em;"
        "border: solid #b3b3b3 1px;"
        "text-decoration: none;"
        "text-align: center;"
        "}",
        "a.button:hover {"
        "background: #fffdc7;"
        "background-image: linear-gradient(to bottom, #fffdc7, #ffef9e);"
        "text-decoration: none;"
        "}",
        "a.button:active {"
        "background-image: linear-gradient(to bottom, #ffef9e, #fffdc7);"
        "border-top: 2px solid #CCCCCC;"
        "border-left: 2px solid #CCCCCC;"
        "}",
        "a.button2 {"
        "text-decoration: none;"
        "background-color: #EEEEEE;"
        "color: #000;"
        "display: inline-block;"
        "padding: 0.4em 2em 0.4em 2em;"
        "border-top: 1px solid #CCCCCC;"
        "border-right: 1px solid #333333;"
        "border-bottom: 1px solid #333333;"
        "border-left: 1px solid #CCCCCC;"
        "}",
        ".header {font-size:160%;}",
        ".small {font-size:80%;}",
        ".underlineheader {font-size:110%;font-weight:bold;text-decoration:underline}",
        ".subheader {font-size:125%;font-weight:bold;}",
        ".red {color: #400000;}",
        ".lgray {color: #f2f2f2;}",
        ".mgray {color: #808080;}",
        ".dgray {color: #303030;}",
        ".center {text-align: center;}",
        ".left {text-align: left;}",
        ".right {text-align: right;}",
        ".justify {text-align: justify;}",
        "td {vertical-align: top;}",
        "ul {margin-top: 0;margin-bottom: 0;}",
    });
}

// The replacements follow the default rules, so they win wherever a selector occurs in both:
// .header goes from 160% to 16pt. Default rules without a counterpart, such as .red, remain in
// force.
QString TFormSharedComponents::RichTextCSSStyle()
{
    // The widgets' rich text knows neither gradients, inline-block boxes nor font
    // sizes in percent: sizes in points, and buttons that look like links.
    return DefaultCSSStyle()
        + sharedresources::lineRules({
            "a.button {color: #1a5fb4;font-weight: bold;text-decoration: underline;background-color: #f2f6fb;}",
            "a.button2 {color: #1a5fb4;font-weight: bold;text-decoration: underline;}",
            ".header {font-size: 16pt;}",
            ".header2 {font-size: 20pt;font-weight: bold;}",
            ".subheader {font-size: 11pt;font-weight: bold;}",
            ".underlineheader {font-size: 10pt;font-weight: bold;text-decoration: underline;}",
            ".small {font-size: 7pt;}",
        });
}

TFormSharedComponents &FormSharedComponents()
{
    // Constructed on the first call, which C++ guarantees to happen once even with several
    // threads. The constructor prepares only image names; pictures are loaded later, by the list
    // accessors.
    static TFormSharedComponents components;
    return components;
}
