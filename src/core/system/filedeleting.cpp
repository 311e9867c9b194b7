/*
 * Deletes folder trees, empty folders and single files. A tree goes in two passes: collect walks
 * it, checks the entries and lists them, then DeleteTreeChecked removes them in list order. A
 * refusal in the first pass therefore leaves the tree whole, while a failure in the second stops
 * with the earlier entries already gone.
 */
#include "core/system/filedeleting.h"

#include "core/system/filedoorsupport.h"
#include "core/system/filewriting.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filedeleting {

using namespace filedoor;

[[noreturn]] void raiseDelete(const QByteArray &path, const QString &reason)
{
    throw FileWriteError(FileWriteError::Action::Delete, QFile::decodeName(path), reason);
}

[[noreturn]] void raiseDeleteFolder(const QByteArray &path, const QString &reason)
{
    throw FileWriteError(FileWriteError::Action::DeleteFolder, QFile::decodeName(path), reason);
}

// What the tree holds, children before their folder.
struct Entry
{
    QByteArray path;
    bool folder = false;
};

// Lists the tree under folder into entries, checking each as it goes; raises
// at the first entry that may not be deleted.
void collect(const QByteArray &folder, std::vector<Entry> &entries)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        raiseDeleteFolder(folder, systemText(errno));
    // The names are gathered and the folder closed before any recursion, so a deep tree does not
    // hold one open descriptor per level.
    std::vector<QByteArray> names;
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(folder + '/' + name);
    }
    const int listed = errno;
    ::closedir(dir);
    if (listed != 0)
        raiseDeleteFolder(folder, systemText(listed));
    // Its entries go only where the folder takes changes.
    if (!names.empty() && !folderTakesNewFile(folder))
        raiseDeleteFolder(folder, systemText(errno));
    for (const QByteArray &child : names) {
        struct stat st {};
        if (::lstat(child.constData(), &st) != 0)
            raiseDelete(child, systemText(errno));
        if (S_ISDIR(st.st_mode)) {
            collect(child, entries);
            // Added after its contents, because rmdir takes only an empty folder. For a holding
            // b/c and d, read in that order, the list is a/b/c, a/b, a/d, and the caller adds a.
            entries.push_back({child, true});
            continue;
        }
        if (const QString reason = FileDeleteRefusal(QFile::decodeName(child)); !reason.isEmpty())
            raiseDelete(child, reason);
        entries.push_back({child, false});
    }
}

bool isFileSystemRoot(const QByteArray &path)
{
    struct stat root {};
    struct stat target {};
    // A failed stat counts as the root, so that the callers refuse. Comparing device and inode
    // also recognises other spellings, such as "/..".
    if (::stat("/", &root) != 0 || ::stat(path.constData(), &target) != 0)
        return true;
    return target.st_dev == root.st_dev && target.st_ino == root.st_ino;
}

} // namespace filedeleting

using namespace filedeleting;

void DeleteTreeChecked(const QString &folder)
{
    QByteArray path = QFile::encodeName(folder);
    // With a trailing slash, lstat would follow a link to its folder. "/tmp/a//" becomes "/tmp/a",
    // while "/" keeps its one character.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    struct stat st {};
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0)
        raiseDeleteFolder(path, systemText(path.isEmpty() ? ENOENT : errno));
    if (!S_ISDIR(st.st_mode))
        raiseDeleteFolder(path, systemText(ENOTDIR));
    if (isFileSystemRoot(path))
        raiseDeleteFolder(path, systemText(EPERM));
    // Removing the folder itself changes its parent, so the parent must take changes too.
    if (!folderTakesNewFile(folderOf(path)))
        raiseDeleteFolder(path, systemText(errno));
    std::vector<Entry> entries;
    collect(path, entries);
    entries.push_back({path, true});
    for (const Entry &entry : entries) {
        // A file added since the listing makes the rmdir of its folder fail here.
        if (entry.folder ? ::rmdir(entry.path.constData()) != 0 : ::unlink(entry.path.constData()) != 0) {
            const int code = errno;
            entry.folder ? raiseDeleteFolder(entry.path, systemText(code)) : raiseDelete(entry.path, systemText(code));
        }
    }
}

bool DeleteOwnFile(const QString &fn) noexcept
{
    try {
        DeleteFileChecked(fn);
        return true;
    } catch (...) {
        return false;
    }
}

void DeleteEmptyFolderChecked(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (path.isEmpty() || isFileSystemRoot(path))
        raiseDeleteFolder(path, systemText(path.isEmpty() ? ENOENT : EPERM));
    // rmdir itself refuses a folder that is not empty, so no separate test is needed.
    if (::rmdir(path.constData()) != 0)
        raiseDeleteFolder(path, systemText(errno));
}
