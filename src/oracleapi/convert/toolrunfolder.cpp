/*
 * Gives a tool run its own temporary folder and carries finished output from there to the target.
 * Failures come back as an empty string or false, since the file access exceptions caught here end
 * in these functions.
 */
#include "oracleapi/convert/toolrunfolder.h"

#include "core/system/environment.h"
#include "core/system/filedeleting.h"
#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/system/scratchcopying.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>


// QTemporaryDir replaces the six X with characters that make the name unique.
ToolRunFolder::ToolRunFolder() : m_dir(QDir::cleanPath(GetTempDirectory()) + QStringLiteral("/QVRtmpXXXXXX")) {}

QString ToolRunFolder::copyIn(const QString &file) const
{
    const QFileInfo info(file);
    if (!isValid() || !info.isFile())
        return {};
    const QString copy = filePath(info.fileName());
    try {
        CopyFileToScratch(file, copy);
    } catch (const FileAccessError &) {
        return {};
    }
    return copy;
}

QString ToolRunFolder::createUniqueFile(const QString &extension) const
{
    if (!isValid())
        return {};
    // A name already taken makes CreateNewFile return false and the next number is tried; a write
    // error ends the search at once.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name =
            filePath(QString::number(QRandomGenerator::global()->bounded(99999999)) + extension);
        // Created new or not at all, in one step.
        try {
            if (CreateNewFile(name, QByteArrayView()))
                return name;
        } catch (const FileWriteError &) {
            return {};
        }
    }
    return {};
}

bool MoveOutputOver(const QString &output, const QString &target)
{
    if (!QFileInfo(output).isFile())
        return false;
    // The output is deleted only after the target is written, so a failure caught here leaves it
    // in place.
    try {
        WriteWholeFile(target, ReadFileChecked(output));
    } catch (const FileAccessError &) {
        return false;
    }
    // Moved: the output is gone from where it was written.
    DeleteOwnFile(output);
    return true;
}

bool IsReadOnlyFile(const QString &file)
{
    // A missing file is not read-only, so a target that does not exist yet passes.
    const QFileInfo info(file);
    if (!info.exists())
        return false;
    if (!info.isDir())
        return !FileWriteRefusal(file).isEmpty();
    // For a folder, isWritable() can be true for a privileged account even with mode 0555; the
    // missing write bits still make it read-only.
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & writeBits);
}
