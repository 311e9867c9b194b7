#include "core/system/filelists.h"

#include "core/system/widemask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace sysfilelists {

using MaskList = std::vector<TWideMask>;

MaskList compileMasks(const QString &masks)
{
    MaskList compiled;
    const QStringList parts = masks.toLower().split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QString mask = part.trimmed();
        if (!mask.isEmpty())
            compiled.emplace_back(mask, true);
    }
    return compiled;
}

bool matchesAny(const MaskList &masks, const QString &name)
{
    const QString lower = name.toLower();
    for (const TWideMask &mask : masks) {
        if (mask.Match(lower, 1))
            return true;
    }
    return false;
}

QString folderPrefix(const QString &dir)
{
    if (dir.isEmpty())
        return QStringLiteral("./");
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QFileInfoList entries(const QString &folder, QDir::Filters filters)
{
    return QDir(folder).entryInfoList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// An entry of a folder as its listing tells it, without a stat where the
// listing already says what the entry is.
struct ListedEntry
{
    QString name;
    QString sortKey;
    bool folder = false;
};

// The entries of a folder for findFiles, ordered by name regardless of case:
// files of every kind (pipes, sockets and devices too) and, where asked for,
// folders; links are followed, links to folders are left out, and so are links
// that lead nowhere.
std::vector<ListedEntry> listedEntries(const QString &folder, bool withFolders)
{
    std::vector<ListedEntry> listed;
    const QByteArray path = QFile::encodeName(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return listed;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st {};
            const QByteArray full = path + name;
            if (type == DT_UNKNOWN && ::lstat(full.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            } else {
                // A link: where it leads decides, and one to a folder is not followed.
                if (::stat(full.constData(), &st) != 0 || S_ISDIR(st.st_mode))
                    continue;
                type = DT_REG;
            }
        }
        const bool isFolder = type == DT_DIR;
        if (isFolder && !withFolders)
            continue;
        ListedEntry listedEntry;
        listedEntry.name = QFile::decodeName(name);
        listedEntry.sortKey = listedEntry.name.toLower();
        listedEntry.folder = isFolder;
        listed.push_back(std::move(listedEntry));
    }
    ::closedir(dir);
    std::sort(listed.begin(), listed.end(), [](const ListedEntry &a, const ListedEntry &b) {
        const int byKey = a.sortKey.compare(b.sortKey);
        return byKey != 0 ? byKey < 0 : a.name < b.name;
    });
    return listed;
}

void findFiles(const QString &dir, const MaskList &masks, bool recursive, QStringList &list)
{
    const QString folder = folderPrefix(dir);
    // A folder that cannot be read would look empty: it is listed itself, for the
    // reader to name with its reason.
    if (!FolderListingProblem(folder).isEmpty()) {
        list.append(folder);
        return;
    }
    // Pipes, sockets and devices are listed like files, so that whoever opens
    // them reports them by name rather than passing over them. The listing's
    // own types spare a stat per entry, which a folder of thousands of modules
    // would pay at every run.
    for (const ListedEntry &entry : listedEntries(folder, recursive)) {
        const QString path = folder + entry.name;
        if (entry.folder)
            findFiles(path, masks, recursive, list);
        else if (matchesAny(masks, entry.name))
            list.append(path);
    }
}

void findDirs(const QString &dir, const MaskList &masks, bool recursive, QStringList &list)
{
    const QString folder = folderPrefix(dir);
    for (const QFileInfo &entry : entries(folder, QDir::Dirs)) {
        if (entry.isSymLink())
            continue;
        const QString path = folder + entry.fileName();
        if (matchesAny(masks, entry.fileName()))
            list.append(path);
        if (recursive)
            findDirs(path, masks, recursive, list);
    }
}

} // namespace sysfilelists

void FindFilesRecursive(const QString &dir, const QString &masks, bool recursive, QStringList &list)
{
    const QString effective = masks.trimmed().isEmpty() ? QStringLiteral("*.*") : masks;
    sysfilelists::findFiles(dir, sysfilelists::compileMasks(effective), recursive, list);
}

QStringList GetFileList(const QString &dir, const QString &masks, bool recursive)
{
    QStringList list;
    FindFilesRecursive(dir, masks, recursive, list);
    return list;
}

QString FolderListingProblem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    DIR *folder = ::opendir(name.constData());
    if (!folder)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::closedir(folder);
    return {};
}

void FindDirsRecursive(const QString &dir, const QString &masks, bool recursive, QStringList &list)
{
    sysfilelists::findDirs(dir, sysfilelists::compileMasks(masks), recursive, list);
}

QStringList GetDirList(const QString &dir, const QString &masks, bool recursive)
{
    QStringList list;
    FindDirsRecursive(dir, masks, recursive, list);
    return list;
}
