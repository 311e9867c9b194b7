#include "core/system/regularfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regularfile {

QString problemOf(const QString &path, const struct stat &info)
{
    if (S_ISREG(info.st_mode))
        return QString();
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("\"%1\" is a folder, not a file").arg(path);
    return QStringLiteral("\"%1\" is not a regular file (a pipe, a device or a socket), not read").arg(path);
}

QString messageFor(const QString &path)
{
    const QString problem = NotRegularFileProblem(path);
    return problem.isEmpty() ? QStringLiteral("\"%1\" is not a regular file, not read").arg(path) : problem;
}

} // namespace regularfile

NotRegularFileException::NotRegularFileException(const QString &path)
    : UserErrorException(regularfile::messageFor(path))
{
}

QString NotRegularFileProblem(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    return regularfile::problemOf(path, info);
}

void RequireRegularFile(const QString &path)
{
    if (!NotRegularFileProblem(path).isEmpty())
        throw NotRegularFileException(path);
}

bool OpenRegularFileForReading(QFile &file)
{
    const QString path = file.fileName();
    // O_NONBLOCK keeps the opening of a pipe from waiting; the file is looked at
    // through what was opened, so that nothing can be put in its place between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return file.open(QIODevice::ReadOnly); // sets the error that tells why
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw NotRegularFileException(path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
