/*
 * Works out where a batch item's output goes and makes room for it on disk. The path helpers only
 * compute names, while the delete and keep helpers change files and report a refusal as
 * BatchAdminError, except for a tool's own leftovers. TBatchKeptFile spans the time in which a
 * tool writes: it is made before the tool starts and destroyed once the result is known.
 */
#include "modules/batch/batchfiles.h"

#include "core/system/filecopying.h"
#include "core/system/filewriting.h"
#include "core/text/stringcollection.h"
#include "modules/batch/oraclebatchadmin.h"
#include "oracleapi/convert/toolrunfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <utility>

QString BatchReplaceExtension(const QString &file, const QString &extension)
{
    const QFileInfo info(file);
    const QString name = info.fileName();
    // Only the file name is searched, so a dot in a folder is no extension: "/v1.2/run" with
    // ".log" gives "/v1.2/run.log". The caller's extension brings its own dot.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return file.left(file.size() - name.size()) + (dot < 0 ? name : name.left(dot)) + extension;
}

QString BatchTargetFilename(const TOracleBatchAdmin &engine, const QString &file)
{
    const QString targetDir = engine.Parameter(QStringLiteral("TARGETDIR"));
    if (targetDir.isEmpty())
        return file;
    const QString sourceDir = engine.Parameter(QStringLiteral("SOURCEDIR"));
    if (sourceDir.isEmpty())
        return QDir::cleanPath(targetDir + QLatin1Char('/') + QFileInfo(file).fileName());
    // The closing slash keeps "/src" from matching "/src2". With SOURCEDIR "/src" and TARGETDIR
    // "/out", "/src/a/f.x" becomes "/out/a/f.x", and "/other/f.x" becomes "/out/other/f.x".
    const QString prefix = QDir::cleanPath(QFileInfo(sourceDir).absoluteFilePath()) + QLatin1Char('/');
    QString below = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    if (below.startsWith(prefix, Qt::CaseInsensitive))
        below = below.mid(prefix.size());
    return QDir::cleanPath(targetDir + QLatin1Char('/') + below);
}

QString BatchFreeFilename(const QString &file)
{
    // exists() follows links and denies a dangling one, so links are asked for separately.
    const auto taken = [](const QString &name) {
        const QFileInfo info(name);
        return info.exists() || info.isSymLink();
    };
    if (!taken(file))
        return file;
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension: ".env" leads to ".env_2", while "a.b.txt" leads to
    // "a.b_2.txt".
    const QString stem = file.left(file.size() - name.size()) + (dot <= 0 ? name : name.left(dot));
    const QString extension = dot <= 0 ? QString() : name.mid(dot);
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral("_%1").arg(n) + extension;
        if (!taken(candidate))
            return candidate;
    }
}

void BatchRefuseReadOnly(const QString &file)
{
    if (IsReadOnlyFile(file))
        throw BatchAdminError(QStringLiteral("File is read only!"));
}

void BatchDeleteIfExists(const QString &file)
{
    if (!QFileInfo::exists(file))
        return;
    BatchRefuseReadOnly(file);
    try {
        DeleteFileChecked(file);
    } catch (const FileWriteError &e) {
        throw BatchAdminError(e.message());
    }
}

void BatchDeleteToolFile(const QString &file)
{
    try {
        DeleteFileChecked(file);
    } catch (const FileWriteError &) {
        // Left as it is.
    }
}

QString BatchReadLogFile(const QString &file)
{
    QString text;
    try {
        text = StringCollection->LoadStr(file);
    } catch (const std::exception &) {
        return {};
    }
    // Everything goes to LF first; replacing LF directly would turn an existing CR LF into CR CR
    // LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

TBatchKeptFile::TBatchKeptFile(QString file) : m_file(std::move(file))
{
    const QFileInfo info(m_file);
    if (!info.exists())
        return;
    // Only a name already in use leads to another try; a refused move ends the loop, and the
    // constructor then throws with the old file still in place.
    for (int attempt = 0; attempt < 100 && m_kept.isEmpty(); ++attempt) {
        const QString kept = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".QVRkeep")
                             + QString::number(QRandomGenerator::global()->bounded(99999999));
        if (QFileInfo::exists(kept))
            continue;
        // A move never replaces an existing file of the new name.
        try {
            MoveFileChecked(m_file, kept, ExistingTarget::Refuse);
            m_kept = kept;
        } catch (const FileAccessError &) {
            break;
        }
    }
    if (m_kept.isEmpty())
        throw BatchAdminError(QStringLiteral("File is read only!"));
}

// Failures are swallowed because an exception leaving a destructor would end the program.
TBatchKeptFile::~TBatchKeptFile()
{
    if (m_kept.isEmpty())
        return;
    try {
        // The new file took the old one's place, or the old one goes back.
        if (QFileInfo::exists(m_file))
            DeleteFileChecked(m_kept);
        else
            MoveFileChecked(m_kept, m_file, ExistingTarget::Refuse);
    } catch (const FileAccessError &) {
        // The kept file stays beside it, under its hidden name.
    }
}
