#include "core/system/outputfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

QString OutputFileProblem(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return QStringLiteral("The folder \"%1\" does not exist").arg(QDir::toNativeSeparators(folder));
    if (!folderInfo.isDir())
        return QStringLiteral("\"%1\" is not a folder").arg(QDir::toNativeSeparators(folder));
    if (info.isDir())
        return QStringLiteral("\"%1\" is a folder, not a file").arg(QDir::toNativeSeparators(file));
    // The file is written through a temporary file beside it and renamed, so
    // the folder must take a new file even where the file itself exists.
    QTemporaryFile probe(folder + QStringLiteral("/.quelvar-write-check-XXXXXX"));
    if (!probe.open())
        return QStringLiteral("The folder \"%1\" cannot be written").arg(QDir::toNativeSeparators(folder));
    return QString();
}
