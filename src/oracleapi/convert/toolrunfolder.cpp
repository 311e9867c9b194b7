#include "oracleapi/convert/toolrunfolder.h"

#include "core/system/environment.h"
#include "core/system/filereader.h"
#include "core/system/filewriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>


ToolRunFolder::ToolRunFolder() : m_dir(QDir::cleanPath(GetTempDirectory()) + QStringLiteral("/QVRtmpXXXXXX")) {}

QString ToolRunFolder::copyIn(const QString &file) const
{
    const QFileInfo info(file);
    if (!isValid() || !info.isFile())
        return {};
    const QString copy = filePath(info.fileName());
    return QFile::copy(file, copy) ? copy : QString();
}

QString ToolRunFolder::createUniqueFile(const QString &extension) const
{
    if (!isValid())
        return {};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name =
            filePath(QString::number(QRandomGenerator::global()->bounded(99999999)) + extension);
        QFile file(name);
        // NewOnly creates the file or fails when it exists, in one step.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
    }
    return {};
}

bool MoveOutputOver(const QString &output, const QString &target)
{
    if (!QFileInfo(output).isFile())
        return false;
    QFile source(output);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = readWholeFile(source);
    if (source.error() != QFileDevice::NoError)
        return false;
    try {
        WriteWholeFile(target, bytes);
    } catch (const FileWriteError &) {
        return false;
    }
    // Moved: the output is gone from where it was written.
    source.close();
    QFile::remove(output);
    return true;
}

bool IsReadOnlyFile(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return false;
    if (!info.isDir())
        return !FileWriteRefusal(file).isEmpty();
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & writeBits);
}
