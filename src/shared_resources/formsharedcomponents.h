#pragma once

#include "shared_resources/imagelist.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

class TSynFindEngine;

// Kinds of files the program knows, decided from a path's name.
enum class TFileType {
    ftFormsModule,
    ftFormsMenuModule,
    ftFormsObjectLibrary,
    ftFormsPLSQLLibrary,
    ftReportsModule,
    ftFormsModuleExec,
    ftFormsMenuModuleExec,
    ftFormsPLSQLLibraryExec,
    ftReportsModuleExec,
    ftFormsModuleText,
    ftFormsMenuModuleText,
    ftFormsObjectLibraryText,
    ftFormsPLSQLLibraryText,
    ftReportsModuleText,
    ftPascalScript,
    ftSQL,
    ftText,
    ftHTML,
    ftXML,
    ftRTF,
    ftCSV,
    ftExcel,
    ftWinword,
    ftUnknown,
};

// A set of file kinds; the order of the entries does not matter.
using TFileTypes = QList<TFileType>;

// The kind of a file: its lower-cased extension first, then database source files,
// then the Oracle module kinds of the name; anything else is unknown. Reads no file
// for the extensions of the table, so "report.xml" is ftXML.
TFileType GetFileTypeOfFile(const QString &path);

// One entry of a file dialog's filter list: a name and its ";"-separated masks.
struct TFileDialogFilter
{
    QString Name;
    QString Mask;

    // "Name (mask;mask)", as the entry is described.
    QString DisplayName() const;
    // "Name (mask mask)": Qt splits an entry's masks at blanks.
    QString QtFilter() const;

    bool operator==(const TFileDialogFilter &) const = default;
};

// A Qt dialog filter ("Forms (*.fmb *.mmb)", or bare patterns) whose patterns also
// match names written in upper or lower case: module extensions compare ignoring
// case, while the dialogs match names as written on a case-sensitive file system.
QString CaseInsensitiveNameFilter(const QString &filter);
// The extension a filter's first pattern gives a file ("Pictures (*.png *.gif)"
// gives "png"); empty for a pattern that names no single extension ("*.*", "*").
QString NameFilterSuffix(const QString &filter);
QStringList CaseInsensitiveNameFilters(const QStringList &filters);

// The entries of an open dialog for a set of kinds, in kind order: "Default" with all
// masks first when the entries hold more than one mask list, "All Files" last when
// allfiles is set. Unknown files have no entry.
QList<TFileDialogFilter> OpenDialogFilters(const TFileTypes &filetypes, bool allfiles);
// The same as one "name|masks|name|masks" text.
QString OpenDialogFilterText(const TFileTypes &filetypes, bool allfiles);
// The entries of a save dialog: no executable kinds, single-extension masks for
// HTML, Excel and Word, "Default" first when the joined masks hold a ";".
QList<TFileDialogFilter> SaveDialogFilters(const TFileTypes &filetypes, bool allfiles);

// The shared UI resources of the program: one object, created before any page and
// alive until the program ends. The file kinds, icon indexes and picture names are
// constant and may be read from any thread; the image lists, the image cache of
// HTML panels and the search engine belong to the main thread.
class TFormSharedComponents
{
public:
    TFormSharedComponents();
    ~TFormSharedComponents();
    TFormSharedComponents(const TFormSharedComponents &) = delete;
    TFormSharedComponents &operator=(const TFormSharedComponents &) = delete;

    // The index of a file's icon in ilFileIcons, by its file kind.
    int GetFileIcon(const QString &fn) const;
    // The file name under which an image of ImageListFormsReports is published for
    // HTML views; empty for a negative index.
    QString GetImageFilename(int imageindex) const;

    // Where the copies with the subclass sign start in ImageListFormsReports: the
    // number of object-type images. The image of a subclassed object is its normal
    // image plus this offset.
    int ImageListFormsReportsSubclassIndex() const { return m_subclassIndex; }
    // Set by the owner of the image list when it builds the list.
    void SetImageListFormsReportsSubclassIndex(int index);

    // The image lists, built at the first use (main thread).
    const TImageList &ImageListFormsReports();
    const TImageList &ilScriptFunctions();
    const TImageList &ilScriptStrucSmall();
    const TImageList &ilFileIcons();
    const TImageList &ilBigButtons();
    const TImageList &ilApplicationGlyphs();
    const TImageList &ilApplicationMenuImages();
    const TImageList &ilApplicationMenuImagesGlow();
    const TImageList &ilApplicationMenuImagesDisabled();
    const TImageList &ilApplicationPictos();
    const TImageList &ilApplicationSidebarImages();

    // The one text search engine of the editors.
    TSynFindEngine &SynFindEngine();

    // The image of an HTML panel's image link: "file://" + a path below the metadata
    // folder, "appicon://N", "apppicto://N", "frmicon://N" or "fileicon://N". Results
    // are cached by the lower-cased URL; false when there is no such image.
    bool GetImageForURL(const QString &Url, QImage &image);

    // The style sheets of the HTML panels, each rule followed by CR LF and one more
    // CR LF at the end.
    static QString QuickPathStyle();
    static QString PropSearchStyle();
    static QString DefaultCSSStyle();
    // The default rules with what the widgets' rich text needs in place of the
    // rules it cannot show: for pages drawn in a text browser.
    static QString RichTextCSSStyle();

private:
    void buildImageLists();

    int m_subclassIndex;
    struct ImageLists;
    std::unique_ptr<ImageLists> m_lists;
    std::unique_ptr<TSynFindEngine> m_findEngine;
    QHash<QString, QImage> m_urlImageCache;
    QString imageFilename(int imageindex) const;
    // Reports name an image for every item: the names of the normal and the
    // subclassed images are made once.
    void buildImageFilenames();
    std::vector<QString> m_imageFilenames;
};

// The program's one shared UI-resources object.
TFormSharedComponents &FormSharedComponents();

// The image of a compiled-in picture ("ZEMUSIDEBARGLOW", "icon_file", ...); a null
// image when there is none.
QImage LoadUiPicture(const QString &name);
