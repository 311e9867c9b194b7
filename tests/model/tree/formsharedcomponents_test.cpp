// The shared UI resources that the module model uses.

#include "oracleapi/metadata/formsmetadata.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/objectpictures.h"
#include "test_support.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

// Extensions are matched without regard to case. Binary, executable and text forms of a form
// module share one picture (.fmb, .FMX and .fmt give 7), while 6 is both the picture for documents
// such as .rtf and .csv and the fallback for an unknown or absent extension.
TEST(FormSharedComponents, FileIconsByKind)
{
    const std::pair<const char *, int> cases[] = {
        {"/a/emp.fmb", 7},   {"/a/emp.FMX", 7},  {"/a/emp.fmt", 7},   {"/a/menu.mmb", 8}, {"/a/lib.olb", 9},
        {"/a/lib.pll", 10},  {"/a/lib.pld", 10}, {"/a/r.rdf", 12},    {"/a/r.rep", 12},   {"/a/s.p2s", 16},
        {"/a/s.sql", 11},    {"/a/s.pkb", 11},   {"/a/notes.txt", 13}, {"/a/i.htm", 15},  {"/a/x.xml", 14},
        {"/a/doc.rtf", 6},   {"/a/t.csv", 6},    {"/a/t.xlsx", 6},    {"/a/noext", 6},    {"/a/x.bin", 6},
    };
    const TFormSharedComponents components;
    for (const auto &[name, icon] : cases)
        EXPECT_EQ(components.GetFileIcon(QLatin1String(name)), icon) << name;
}

TEST(FormSharedComponents, ImageFileNamesAndOverlayCopies)
{
    TFormSharedComponents components;
    // With the subclass index at 100, picture 99 is the last plain one and 100 begins the overlay
    // copies, whose names count from 0 again with an "s" added: 104 - 100 gives "frmrdf_4s.gif". A
    // negative index has no file name.
    components.SetImageListFormsReportsSubclassIndex(100);
    EXPECT_EQ(components.GetImageFilename(-1), QString());
    EXPECT_EQ(components.GetImageFilename(0), QLatin1String("frmrdf_0.gif"));
    EXPECT_EQ(components.GetImageFilename(99), QLatin1String("frmrdf_99.gif"));
    EXPECT_EQ(components.GetImageFilename(100), QLatin1String("frmrdf_0s.gif"));
    EXPECT_EQ(components.GetImageFilename(104), QLatin1String("frmrdf_4s.gif"));
}

// The mixed-case names show that case does not matter. The extension table decides before the
// Oracle kinds are tried: /m/report.xml is ftXML although *.xml is also among the Reports module
// masks of the dialog filters, while /m/r.jsp ends up as ftReportsModule.
TEST(FormSharedComponents, FileKindsByExtensionThenDatabaseThenOracleKind)
{
    const std::pair<const char *, TFileType> cases[] = {
        {"/m/FORM.FMX", TFileType::ftFormsModuleExec},   {"/m/menu.MmX", TFileType::ftFormsMenuModuleExec},
        {"/m/lib.plx", TFileType::ftFormsPLSQLLibraryExec}, {"/m/r.rep", TFileType::ftReportsModuleExec},
        {"/m/f.fmt", TFileType::ftFormsModuleText},      {"/m/m.mmt", TFileType::ftFormsMenuModuleText},
        {"/m/o.olt", TFileType::ftFormsObjectLibraryText}, {"/m/l.pld", TFileType::ftFormsPLSQLLibraryText},
        {"/m/r.rex", TFileType::ftReportsModuleText},    {"/m/s.P2S", TFileType::ftPascalScript},
        {"/m/a.txt", TFileType::ftText},                 {"/m/a.htm", TFileType::ftHTML},
        {"/m/a.HTML", TFileType::ftHTML},                {"/m/report.xml", TFileType::ftXML},
        {"/m/a.rtf", TFileType::ftRTF},                  {"/m/a.csv", TFileType::ftCSV},
        {"/m/a.xlsx", TFileType::ftExcel},               {"/m/a.doc", TFileType::ftWinword},
        {"/m/pkg.pks", TFileType::ftSQL},                {"/m/v.VW", TFileType::ftSQL},
        {"/m/emp.fmb", TFileType::ftFormsModule},        {"/m/menu.mmb", TFileType::ftFormsMenuModule},
        {"/m/objs.olb", TFileType::ftFormsObjectLibrary}, {"/m/lib.PLL", TFileType::ftFormsPLSQLLibrary},
        {"/m/r.rdf", TFileType::ftReportsModule},        {"/m/r.jsp", TFileType::ftReportsModule},
        {"/m/run.log", TFileType::ftUnknown},            {"/m/noext", TFileType::ftUnknown},
    };
    for (const auto &[name, type] : cases)
        EXPECT_EQ(GetFileTypeOfFile(QLatin1String(name)), type) << name;
}

// The text is a chain of "label (masks)|masks" pairs joined by "|", so a label and its masks must
// stay next to each other.
TEST(FormSharedComponents, OpenDialogFilters)
{
    // One kind: no "Default"; with allfiles the all-files entry comes last.
    EXPECT_EQ(OpenDialogFilterText({TFileType::ftFormsModule}, true),
              QLatin1String("Forms Module (*.fmb)|*.fmb|All Files (*.*)|*.*"));
    // One kind with several masks holds the whole list already.
    EXPECT_EQ(OpenDialogFilterText({TFileType::ftReportsModule}, false),
              QLatin1String("Reports Module (*.rdf;*.xml;*.jsp)|*.rdf;*.xml;*.jsp"));
    // Several kinds, given in any order, appear in kind order after "Default".
    EXPECT_EQ(OpenDialogFilterText({TFileType::ftFormsModuleExec, TFileType::ftFormsModule}, false),
              QLatin1String("Default (*.fmb;*.fmx)|*.fmb;*.fmx|Forms Module (*.fmb)|*.fmb|"
                            "Forms Module Executable (*.fmx)|*.fmx"));
    // An unknown kind adds no pair, but the "|" before the all-files entry is still written, so
    // the text starts with it.
    EXPECT_EQ(OpenDialogFilterText({TFileType::ftUnknown}, true), QLatin1String("|All Files (*.*)|*.*"));
    EXPECT_TRUE(OpenDialogFilters({TFileType::ftUnknown}, false).isEmpty());
    // Qt splits masks at blanks.
    EXPECT_EQ(OpenDialogFilters({TFileType::ftHTML}, false).first().QtFilter(), QLatin1String("HTML (*.htm *.html)"));
}

// A "Default" entry appears when the kinds that remain have more than one mask between them. With
// an executable and ftExcel just "*.xls" remains, so there is none.
TEST(FormSharedComponents, SaveDialogFilters)
{
    using F = TFileDialogFilter;
    const F all{QStringLiteral("All Files"), QStringLiteral("*.*")};
    // A single kind whose mask holds ";" still gets a "Default" entry.
    EXPECT_EQ(SaveDialogFilters({TFileType::ftReportsModule}, false),
              (QList<F>{{QStringLiteral("Default"), QStringLiteral("*.rdf;*.xml;*.jsp")},
                        {QStringLiteral("Reports Module"), QStringLiteral("*.rdf;*.xml;*.jsp")}}));
    // Executables are never offered; HTML, Excel and Word save under one extension.
    EXPECT_EQ(SaveDialogFilters({TFileType::ftFormsModuleExec, TFileType::ftExcel}, true),
              (QList<F>{{QStringLiteral("Microsoft Excel"), QStringLiteral("*.xls")}, all}));
    // Given as Word then HTML, the kinds come out as HTML then Word, and "Default" joins their
    // masks in that same order.
    EXPECT_EQ(SaveDialogFilters({TFileType::ftWinword, TFileType::ftHTML}, false),
              (QList<F>{{QStringLiteral("Default"), QStringLiteral("*.html;*.htm;*.doc")},
                        {QStringLiteral("HTML"), QStringLiteral("*.html;*.htm")},
                        {QStringLiteral("Microsoft Word"), QStringLiteral("*.doc")}}));
    // No kinds leave nothing to join, so there is no "Default", just the all-files entry.
    EXPECT_EQ(SaveDialogFilters({}, true), QList<F>{all});
}

TEST(FormSharedComponents, StyleSheetsEndEveryRuleWithCrLfAndOneMore)
{
    EXPECT_EQ(TFormSharedComponents::QuickPathStyle(),
              QLatin1String("a {color: #505050;text-decoration:none;}\r\na:hover {color: #ff6600;}\r\n\r\n"));
    EXPECT_EQ(TFormSharedComponents::PropSearchStyle(),
              QLatin1String(".proprow {padding:2px;padding-left:5px;padding-right:5px;}\r\n"
                            ".propmain {background-color: #f8f8f8;border-radius:5px;padding:4px;"
                            "border: 1px solid #e8e8e8;}\r\n.red {color: #400000;}\r\n\r\n"));
    const QString css = TFormSharedComponents::DefaultCSSStyle();
    // QString::split keeps empty parts by default, which is what makes the extra line break
    // countable here: 19 rules plus two empty strings.
    const QStringList rules = css.split(QStringLiteral("\r\n"));
    // Has to be an ASSERT: with a shorter list the indexing below would run out of range.
    ASSERT_EQ(rules.size(), 21);  // 19 rules, the empty line, and the empty text after the last CR LF
    EXPECT_EQ(rules[0], QLatin1String("body {background-color:#ffffff;margin:1em;}"));
    EXPECT_EQ(rules[3], QLatin1String("a.button:active {background-image: linear-gradient(to bottom, #ffef9e, "
                                      "#fffdc7);border-top: 2px solid #CCCCCC;border-left: 2px solid #CCCCCC;}"));
    EXPECT_EQ(rules[18], QLatin1String("ul {margin-top: 0;margin-bottom: 0;}"));
    EXPECT_TRUE(css.endsWith(QLatin1String("}\r\n\r\n")));
}

TEST(FormSharedComponents, ImageListsHaveTheirSizesCountsAndNames)
{
    TFormSharedComponents c;
    struct Case
    {
        // A reference to a list of c, which therefore has to outlive the cases.
        const TImageList &list;
        int size;
        int count;
    };
    // The object list holds the plain pictures and then an overlay copy of each, hence twice the
    // subclass index. The other counts are fixed numbers and must be changed together with the
    // lists.
    const Case cases[] = {
        {c.ImageListFormsReports(), 16, 2 * c.ImageListFormsReportsSubclassIndex()},
        {c.ilScriptFunctions(), 16, 12},
        {c.ilScriptStrucSmall(), 16, 4},
        {c.ilFileIcons(), 32, 17},
        {c.ilBigButtons(), 48, 3},
        {c.ilApplicationGlyphs(), 16, 79},
        {c.ilApplicationMenuImages(), 48, 8},
        {c.ilApplicationMenuImagesGlow(), 48, 8},
        {c.ilApplicationMenuImagesDisabled(), 48, 8},
        {c.ilApplicationPictos(), 12, 2},
        {c.ilApplicationSidebarImages(), 24, 27},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.list.Count(), k.count) << k.size;
        for (int i = 0; i < k.list.Count(); ++i) {
            EXPECT_EQ(k.list.Image(i).size(), QSize(k.size, k.size)) << k.size << " " << i;
            EXPECT_FALSE(k.list.Image(i).isNull());
        }
    }
    EXPECT_EQ(c.ImageListFormsReportsSubclassIndex(), ObjectTypeImageCount);
    // A name at a fixed index pins the order of a list, so a picture inserted before it shows up
    // here. The names checked in the glow and disabled lists end in H and D.
    EXPECT_EQ(c.ilApplicationMenuImages().Name(2), QLatin1String("icon_options"));
    EXPECT_EQ(c.ilApplicationMenuImagesGlow().Name(6), QLatin1String("icon_haltH"));
    EXPECT_EQ(c.ilApplicationMenuImages().Name(7), QLatin1String("icon_functions"));
    EXPECT_EQ(c.ilApplicationMenuImagesDisabled().Name(0), QLatin1String("icon_fileD"));
    EXPECT_EQ(c.ilApplicationSidebarImages().Name(0), QLatin1String("exit"));
    EXPECT_EQ(c.ilApplicationSidebarImages().Name(26), QLatin1String("recent_dir"));
    // Glyphs are opaque after their redraw over the button face.
    EXPECT_EQ(qAlpha(c.ilApplicationGlyphs().Image(0).pixel(0, 0)), 255);
    // QColor::rgb() carries full alpha, so the comparison covers colour and opacity; the corner
    // pixel is plain button face.
    EXPECT_EQ(c.ilApplicationGlyphs().Image(0).pixel(0, 0), QColor(0xF0, 0xF0, 0xF0).rgb());
}

// Every picture of the action, script and file lists is drawn (not a blank
// square) and differs from every other picture of its list: an index that the
// drawing leaves out shows as a blank button or as its neighbour's picture.
TEST(FormSharedComponents, EveryActionScriptAndFilePictureIsDrawnAndItsOwn)
{
    TFormSharedComponents c;
    const struct
    {
        const char *name;
        const TImageList &list;
    } lists[] = {
        {"glyphs", c.ilApplicationGlyphs()},   {"script functions", c.ilScriptFunctions()},
        {"side bar", c.ilScriptStrucSmall()},  {"file icons", c.ilFileIcons()},
        {"big buttons", c.ilBigButtons()},     {"pictos", c.ilApplicationPictos()},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.name);
        for (int i = 0; i < l.list.Count(); ++i) {
            const QImage image = l.list.Image(i);
            // The top left pixel stands for the background, so a picture that paints its corner is
            // measured against that colour instead.
            const QRgb background = image.pixel(0, 0);
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += image.pixel(x, y) != background ? 1 : 0;
            // At least an eighth of the pixels must differ: 32 of 256 in a 16 by 16 picture, 288
            // of 2304 at 48 by 48.
            EXPECT_GE(drawn, image.width() * image.height() / 8) << "picture " << i << " is (nearly) blank";
            // Comparing with the earlier pictures alone covers each pair once.
            for (int j = 0; j < i; ++j) {
                // The save button's normal picture is the save action's.
                if (&l.list == &c.ilApplicationGlyphs() && j == 4 && i == 68)
                    continue;
                EXPECT_NE(image, l.list.Image(j)) << "pictures " << j << " and " << i << " are the same";
            }
        }
    }
    // The pair skipped above must really be equal, so the exception cannot hide two unrelated
    // pictures.
    EXPECT_EQ(c.ilApplicationGlyphs().Image(4), c.ilApplicationGlyphs().Image(68));
}

TEST(FormSharedComponents, SubclassedCopiesCarryTheOverlay)
{
    TFormSharedComponents c;
    const TImageList &list = c.ImageListFormsReports();
    // The copy of picture i sits at n + i, so n - 1 below leads to the last picture of the list,
    // 2n - 1.
    const int n = c.ImageListFormsReportsSubclassIndex();
    const QImage overlay = list.Image(SubclassOverlayImageIndex);
    for (int i : {0, 7, n - 1}) {
        const QImage copy = list.Image(n + i);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Overlay pixels count where they are fully opaque; elsewhere the plain picture
                // shows unchanged, with no blending at partial alpha.
                const QRgb expected = qAlpha(overlay.pixel(x, y)) == 255 ? overlay.pixel(x, y) : list.Image(i).pixel(x, y);
                // ASSERT leaves the test at the first wrong pixel instead of reporting up to 256
                // per picture.
                ASSERT_EQ(copy.pixel(x, y), expected) << i << " " << x << "," << y;
            }
    }
}

TEST(FormSharedComponents, ImageUrls)
{
    TFormSharedComponents c;
    QImage image;
    // The number must lie inside the list: ilFileIcons has 17 pictures, so 16 is accepted and 17
    // is not. Text, an empty number and a negative one are refused, as are an unknown scheme and
    // the file paths here that are absolute, contain ".." or name a missing picture. Schemes are
    // matched in any case.
    const std::pair<const char *, bool> cases[] = {
        {"appicon://3", true},    {"APPPICTO://1", true}, {"frmicon://150", true}, {"fileicon://16", true},
        {"fileicon://17", false}, {"appicon://x", false}, {"appicon://", false},   {"appicon://-1", false},
        {"other://1", false},     {"file://../secret.png", false}, {"file:///etc/passwd", false},
        {"file://HTMLPictures/missing.gif", false},
    };
    for (const auto &[url, ok] : cases)
        EXPECT_EQ(c.GetImageForURL(QLatin1String(url), image), ok) << url;
    ASSERT_TRUE(c.GetImageForURL(QStringLiteral("FileIcon://7"), image));
    EXPECT_EQ(image, c.ilFileIcons().Image(7));
    // A cached image answers URLs that differ only in case.
    ASSERT_TRUE(c.GetImageForURL(QStringLiteral("file://HTMLPictures/frmrdf_3.gif"), image));
    // Kept because the next call overwrites image.
    const QImage picture = image;
    EXPECT_TRUE(c.GetImageForURL(QStringLiteral("FILE://htmlpictures/FRMRDF_3.GIF"), image));
    EXPECT_EQ(image, picture);
}

TEST(FormSharedComponents, EveryPictureNameOfTheObjectListIsShipped)
{
    TFormSharedComponents c;
    // Counts plain pictures and overlay copies, so the names with and without the "s" are both
    // looked up.
    const int count = c.ImageListFormsReports().Count();
    // The directory name must end with a separator, because the folder is appended as it stands.
    const QString folder = GetMetadataDirectory() + QStringLiteral("HTMLPictures/");
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(QFileInfo::exists(folder + c.GetImageFilename(i))) << i;
    // Here the subclass index is the built-in one, not the 100 set in the file name test above.
    EXPECT_EQ(c.GetImageFilename(c.ImageListFormsReportsSubclassIndex()), QLatin1String("frmrdf_0s.gif"));
}
