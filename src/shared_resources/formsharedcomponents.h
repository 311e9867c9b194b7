#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// Kinds of files the program knows, decided from a path's extension alone.
enum class TFileType {
    ftFormsModule,
    ftFormsModuleExecutable,
    ftFormsModuleText,
    ftMenuModule,
    ftMenuModuleExecutable,
    ftMenuModuleText,
    ftObjectLibrary,
    ftObjectLibraryText,
    ftPLSQLLibrary,
    ftPLSQLLibraryExecutable,
    ftPLSQLLibraryText,
    ftReportsModule,
    ftReportsExecutable,
    ftReportsText,
    ftScript,
    ftSQL,
    ftText,
    ftHTML,
    ftXML,
    ftRTF,
    ftCSV,
    ftSpreadsheet,
    ftDocument,
    ftUnknown,
};

// The file kind of a path by its extension, ignoring case; never looks at the file.
TFileType GetFileType(const QString &path);

// The shared UI resources of the program: one object, created before any page and
// alive until the program ends. Engines on worker threads read it too, so everything
// here is either constant or set once at start-up.
class TFormSharedComponents
{
public:
    TFormSharedComponents();

    // The index of a file's icon in the shared file-icon list, by its file kind.
    int GetFileIcon(const QString &fn) const;
    // The file name under which an image of the shared object-type image list is
    // published for HTML views; empty for a negative index.
    QString GetImageFilename(int imageindex) const;

    // Where the copies with the subclass sign start in the object-type image list;
    // the image of a subclassed object is its normal image plus this offset.
    int ImageListFormsReportsSubclassIndex() const { return m_subclassIndex; }
    // Set by the owner of the image list when it builds the list.
    void SetImageListFormsReportsSubclassIndex(int index);

private:
    QString imageFilename(int imageindex) const;
    // Reports name an image for every item: the names of the normal and the
    // subclassed images are made once.
    void buildImageFilenames();

    // The number of object-type images (0 to 98); the subclassed copies follow them.
    int m_subclassIndex = 99;
    std::vector<QString> m_imageFilenames;
};

// The program's one shared UI-resources object.
TFormSharedComponents &FormSharedComponents();
