#include "core/system/filelists.h"

#include "core/system/widemask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

void findFiles(const QString &dir, const MaskList &masks, bool recursive, QStringList &list)
{
    const QString folder = folderPrefix(dir);
    // A folder that cannot be read would look empty: it is listed itself, for the
    // reader to name with its reason.
    if (!FolderListingProblem(folder).isEmpty()) {
        list.append(folder);
        return;
    }
    // System takes pipes, sockets and devices too: they are listed like files, so
    // that whoever opens them reports them by name rather than passing over them.
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    if (recursive)
        filters |= QDir::Dirs;
    for (const QFileInfo &entry : entries(folder, filters)) {
        if (entry.isSymLink() && entry.isDir())
            continue;
        const QString path = folder + entry.fileName();
        if (entry.isDir())
            findFiles(path, masks, recursive, list);
        else if (entry.exists() && matchesAny(masks, entry.fileName()))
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
