#pragma once

// The partner script suite: a folder tree of ready-made scripts outside the
// program, named by "talvendevloc.txt" in the metadata folder. Each folder may
// carry an "index.xml" (title, description, hidden flag, links to scripts kept
// elsewhere in the tree), an "index.rtf" and an "index.png"; each "*.p2s"
// script may carry an ".rtf" and a ".png" beside it and describes itself in
// its "///" header lines.
//
// The tree is read once by TTalvenSuite::Load and is read-only afterwards; only
// the items' icon indexes change as the page asks for them. Loading never
// stops at a bad item: what is wrong is listed in Problems() and the rest is
// read.

#include "shared_resources/imagelist.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QFile;

namespace talven {

class TTalvenDirectory;
class TTalvenScript;

// Something that went wrong while the suite was read: the file or folder and why.
struct TTalvenLoadProblem
{
    QString path;
    QString reason;

    bool operator==(const TTalvenLoadProblem &) const = default;
};
using TTalvenLoadProblems = QList<TTalvenLoadProblem>;

class TTalvenItem
{
public:
    TTalvenItem() = default;
    virtual ~TTalvenItem();
    TTalvenItem(const TTalvenItem &) = delete;
    TTalvenItem &operator=(const TTalvenItem &) = delete;

    virtual QString GetTitle() const { return Title; }
    // The direct children; the list does not own them.
    virtual QList<TTalvenItem *> GetAllItems() const { return {}; }
    // The folder the entry lives in, without a trailing delimiter.
    virtual QString GetBaseDir() const { return {}; }
    // Appends the entry and everything below it.
    virtual void GetAllItemsRecursive(QList<TTalvenItem *> &) {}

    virtual TTalvenDirectory *asDirectory() { return nullptr; }
    virtual TTalvenScript *asScript() { return nullptr; }
    const TTalvenDirectory *asDirectory() const { return const_cast<TTalvenItem *>(this)->asDirectory(); }
    const TTalvenScript *asScript() const { return const_cast<TTalvenItem *>(this)->asScript(); }

    QString Title;
    // HTML text.
    QString Description;
    // The RTF text of the long description.
    QString RTF;
    // IconNotTried, IconMissing or an index into the suite's image list.
    int Icon = IconNotTried;
    // The icon's file name without folder.
    QString IconFileName;

    static constexpr int IconNotTried = -1;
    static constexpr int IconMissing = -2;
};

struct TTalvenScriptHistoryItem
{
    QString Version;

    bool operator==(const TTalvenScriptHistoryItem &) const = default;
};

class TTalvenScript : public TTalvenItem
{
public:
    explicit TTalvenScript(bool linkscript) : IsLinkScript(linkscript) {}

    // The title, else the file name without folder and extension.
    QString GetTitle() const override;
    QString GetBaseDir() const override;
    void GetAllItemsRecursive(QList<TTalvenItem *> &list) override { list.append(this); }
    TTalvenScript *asScript() override { return this; }

    // The upper-cased unique id, else the upper-cased file name without
    // folder and extension.
    QString GetUniqueID() const;
    // The version of the last history entry, else empty.
    QString GetVersion() const;
    // Makes this link stand for the script it links to.
    void Assign(const TTalvenScript &source);
    // Reads the "///" header lines of Script. A requirement that is not a
    // whole number stays 0 and is reported in problems (its reason only).
    void ReadHeader(QStringList *problems = nullptr);

    QString FormsVersionMax;
    QString FormsVersionMin;
    int QuelvarMax = 0;
    int QuelvarMin = 0;
    // The full path of the script file.
    QString Filename;
    QString Script;
    QString UniqueID;
    bool IsLinkScript = false;
    QList<TTalvenScriptHistoryItem> History;
};

class TTalvenDirectory : public TTalvenItem
{
public:
    TTalvenDirectory() = default;
    explicit TTalvenDirectory(QString directory) : Directory(std::move(directory)) {}
    ~TTalvenDirectory() override;

    // The title, else the last component of the folder path.
    QString GetTitle() const override;
    // Its sub-folders, then its scripts.
    QList<TTalvenItem *> GetAllItems() const override;
    QString GetBaseDir() const override { return Directory; }
    // Itself, then each sub-folder's items in order, then its own scripts.
    void GetAllItemsRecursive(QList<TTalvenItem *> &list) override;
    TTalvenDirectory *asDirectory() override { return this; }

    void Clear();
    // Moves the other folder's sub-folders and scripts to the end of this
    // folder's lists.
    void CopyDirectoriesFrom(TTalvenDirectory &dir);
    // Reads an "index.xml": title, description, hidden flag and link scripts.
    // Raises the file error when the file cannot be read.
    void ReadIndex(const QString &file);
    // Reads the folder's sub-folders and scripts, in name order. A folder
    // reached again through a link (a cycle) is read only once; problems
    // collects what could not be read.
    void Scan(TTalvenLoadProblems *problems = nullptr);

    // The folder path, without a trailing delimiter.
    QString Directory;
    bool Hidden = false;
    std::vector<std::unique_ptr<TTalvenDirectory>> Directories;
    std::vector<std::unique_ptr<TTalvenScript>> Scripts;

private:
    struct ScanState;
    void scan(ScanState &state);
};

class TTalvenSuite : public TTalvenDirectory
{
public:
    // The suite of the metadata folder that names its root.
    TTalvenSuite();
    explicit TTalvenSuite(QString metadataDirectory);

    // Builds the tree: the root folder's scan (or the packaged form, which
    // loads nothing), then the links resolved by unique id.
    void Load();
    // The root folder with a trailing "/" as "talvendevloc.txt" names it (its
    // surrounding blanks and line breaks trimmed), when that folder exists;
    // else empty.
    QString GetSuiteFolder() const;
    // The file fn in basedir, else in the suite root, opened for reading;
    // nullptr when neither has it or there is no suite root.
    std::unique_ptr<QFile> GetFileStream(const QString &fn, const QString &basedir) const;
    // The item's icon index in CustomImageList, negative when it has none.
    // Each item's file is tried once; a file that is not a PNG picture gives
    // no icon and one line in the debug log.
    int GetIconIndex(TTalvenItem &item);

    const TImageList &CustomImageList() const { return m_images; }
    const TTalvenLoadProblems &Problems() const { return m_problems; }
    const QString &MetadataDirectory() const { return m_metadataDirectory; }

private:
    void resolveLinks();

    QString m_metadataDirectory;
    TImageList m_images{16, 16};
    TTalvenLoadProblems m_problems;
};

// Whether a suite is installed: "talven.xml" or "talvendevloc.txt" in the
// metadata folder.
bool IsTalvenSuitePresent();
bool IsTalvenSuitePresent(const QString &metadataDirectory);

} // namespace talven
