/*
 * Finds a script file by name and returns its path, or an empty string when there is none. The
 * name is first tried as a path of its own, then against a semicolon-separated list of folders in
 * order; an entry ending in "*" has its whole folder tree walked. The first regular file met ends
 * the search.
 */
#include "script/runtime/scriptmodule.h"

#include "core/system/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace scriptfiles {

QString findRecursive(const QString &fileName, const QString &folder, QSet<QString> &visited)
{
    // The canonical path resolves symbolic links, so a link back to a parent folder is found in
    // visited and cannot recurse forever. It is empty for a folder that does not exist.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return QString();
    visited.insert(canonical);
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (QFileInfo(base + fileName).isFile())
        return base + fileName;
    // Listed by name, so that the search order does not depend on the file system.
    const QStringList subfolders = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &subfolder : subfolders) {
        const QString found = findRecursive(fileName, base + subfolder, visited);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace scriptfiles

QString FindFileRecursive(const QString &fileName, const QString &folder)
{
    QSet<QString> visited;
    return scriptfiles::findRecursive(fileName, folder, visited);
}

QString FindScriptFile(const QString &fileName, const QString &searchList)
{
    if (fileName.isEmpty())
        return QString();
    const QFileInfo itself(fileName);
    // Made absolute here only: a hit in the list keeps the entry's own spelling, so a relative
    // entry gives a relative path.
    if (itself.isFile())
        return itself.absoluteFilePath();
    // a pipe or device of the name is no script: said so when no file of the name is found
    QString notRegular = itself.exists() && !itself.isDir() ? fileName : QString();
    const QStringList entries = searchList.split(QLatin1Char(';'));
    for (const QString &rawEntry : entries) {
        const QString entry = rawEntry.trimmed();
        if (entry.isEmpty())
            continue;
        if (entry.endsWith(QLatin1Char('*'))) {
            const QString found = FindFileRecursive(fileName, entry.chopped(1));
            if (!found.isEmpty())
                return found;
            continue;
        }
        const QString candidate = entry.endsWith(QLatin1Char('/')) ? entry + fileName : entry + QLatin1Char('/') + fileName;
        const QFileInfo info(candidate);
        if (info.isFile())
            return candidate;
        if (notRegular.isEmpty() && info.exists() && !info.isDir())
            notRegular = candidate;
    }
    if (!notRegular.isEmpty())
        RequireRegularFile(notRegular);
    return QString();
}
