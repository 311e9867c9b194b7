#include "core/system/environment.h"

#include "core/system/filewriting.h"
#include "core/system/systemexception.h"
#include "core/system/widemask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace sysenvironment {

constexpr int MaxTempNameAttempts = 1000;

// The entry a file name finds: the name itself, or for a wildcard name the
// first entry of its folder, in name order, that matches it (ignoring case).
QFileInfo findFirst(const QString &fn)
{
    const QFileInfo direct(fn);
    if (direct.exists())
        return direct;
    const QString pattern = direct.fileName();
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
        return {};
    const QDir dir = direct.dir();
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::Name);
    for (const QFileInfo &entry : entries) {
        try {
            if (MatchesWideMask(entry.fileName(), pattern, false))
                return entry;
        } catch (const EMaskError &) {
            return {};
        }
    }
    return {};
}

} // namespace sysenvironment

QString GetEnvVar(const QString &name)
{
    if (name.isEmpty())
        return {};
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString GetTempDirectory()
{
    // Qt gives no path for a TMPDIR that does not exist; keep the folder the
    // user named, so that creating a file there fails instead of landing elsewhere.
    QString dir = QDir::tempPath();
    if (dir.isEmpty())
        dir = qEnvironmentVariable("TMPDIR");
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString GetUniqueTempFileName(const QString &prefix, const QString &ext)
{
    const QString folder = GetTempDirectory();
    const QString suffix = ext.isEmpty() ? QString() : QLatin1Char('.') + ext;
    for (int attempt = 0; attempt < sysenvironment::MaxTempNameAttempts; ++attempt) {
        const QString unique = QString::number(QRandomGenerator::global()->generate(), 16).toUpper();
        const QString candidate = folder + prefix + QStringLiteral("tmp") + unique + suffix;
        // Creating the file is the test that the name is free, so two callers
        // can never be handed the same name.
        try {
            if (CreateNewFile(candidate, QByteArrayView(), true))
                return candidate;
        } catch (const FileWriteError &e) {
            throw InOutException(e.reason());
        }
    }
    throw InOutException(QStringLiteral("No free temporary file name in ") + folder);
}

void GetFileSizeAndDate(const QString &fn, qint64 &size, QDateTime &date)
{
    const QFileInfo info = sysenvironment::findFirst(fn);
    if (!info.exists())
        throw SystemException(QStringLiteral("file not found: \"%1\" is missing").arg(QDir::toNativeSeparators(fn)));
    size = info.isDir() ? 0 : info.size();
    date = info.lastModified();
}

qint64 GetFileSizeInt64(const QString &fn)
{
    qint64 size = 0;
    QDateTime date;
    GetFileSizeAndDate(fn, size, date);
    return size;
}

QDateTime GetFileDate(const QString &fn)
{
    qint64 size = 0;
    QDateTime date;
    GetFileSizeAndDate(fn, size, date);
    return date;
}
