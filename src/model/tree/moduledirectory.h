#pragma once

#include "model/tree/modulebase.h"

#include <memory>
#include <vector>

class TOracleModuleFile;

// One folder of a directory tree used by directory compares, with its files and
// sub-folders. Directory trees have no loader.
class TOracleModuleDirectory : public TOracleModuleBase
{
public:
    // dirname loses a trailing separator.
    TOracleModuleDirectory(TOracleModuleDirectory *parent, const QString &dirname);
    // Frees the sub-directories, then the files, each from last to first.
    ~TOracleModuleDirectory() override;

    int GetImageIndex() const override { return 85; }
    QString GetDisplayName() const override;
    int GetSortOrder() const override { return 700000; }
    bool GetSortByName() const override { return true; }
    void AddChildObjects(QList<TOracleModuleBase *> &list) const override;
    bool GetHasChildObjects() const override { return !m_files.empty() || !m_directories.empty(); }

    const QString &DirectoryName() const { return m_directoryName; }
    TOracleModuleDirectory *ParentDirectory() const;
    const std::vector<std::unique_ptr<TOracleModuleFile>> &Files() const { return m_files; }
    const std::vector<std::unique_ptr<TOracleModuleDirectory>> &Directories() const { return m_directories; }

    // Adopt an item when it is not listed yet; answer the item (nullptr for none).
    TOracleModuleDirectory *AddDirectory(std::unique_ptr<TOracleModuleDirectory> subdir);
    TOracleModuleFile *AddFile(std::unique_ptr<TOracleModuleFile> subfile);
    // Unlist an item without freeing it: the caller takes it over.
    std::unique_ptr<TOracleModuleDirectory> RemoveDirectory(TOracleModuleDirectory *subdir);
    std::unique_ptr<TOracleModuleFile> RemoveFile(TOracleModuleFile *subfile);

    // Reads the folder: every file and folder, hidden ones too, recursively. Links to
    // folders are not followed, so a link cannot lead the scan in circles.
    void Extract(TOracleChangeSender Sender);

protected:
    std::unique_ptr<TOracleModuleBase> TakeChild(TOracleModuleBase *child) override;
    void AppendPathElement(QString &path, bool getshortpath, bool rawconstants) const override;
    void AppendFlatPathElement(QString &) const override {}
    bool IsFlatPathRoot() const override { return true; }

private:
    // The full path of an entry of this folder.
    QString childPath(const QString &name) const;

    QString m_directoryName;
    std::vector<std::unique_ptr<TOracleModuleFile>> m_files;
    std::vector<std::unique_ptr<TOracleModuleDirectory>> m_directories;
};
