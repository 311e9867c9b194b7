#include "core/system/runtimedir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// A directory, not a link, owned by this user: made private when it is not yet.
bool isOwnPrivateDirectory(const QByteArray &path)
{
    struct stat info {};
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    if ((info.st_mode & 0777) != 0700 && chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString EnsurePrivateRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return {};
    const QString base = QDir::tempPath() + QStringLiteral("/quelvar-runtime-");
    QByteArray path = QFile::encodeName(base + QString::number(geteuid()));
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        path.clear();
    if (!path.isEmpty() && !isOwnPrivateDirectory(path)) {
        // Someone else's file or folder holds the name: a fresh folder of our own.
        path = QFile::encodeName(base) + "XXXXXX";
        if (!mkdtemp(path.data()))
            path.clear();
    }
    if (path.isEmpty())
        return {};
    qputenv("XDG_RUNTIME_DIR", path);
    return QFile::decodeName(path);
}
