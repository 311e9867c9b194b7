#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A temporary folder for one test's data, removed with the object.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    // Full path of a file name inside the folder.
    QString file(const QString &name) const;
    // Writes the bytes to the named file (creating subfolders) and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};

QByteArray readAll(const QString &path);

// Sets an environment variable for the life of the object.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char *name, const QString &value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable &) = delete;
    ScopedEnvironmentVariable &operator=(const ScopedEnvironmentVariable &) = delete;

private:
    const char *m_name;
    QByteArray m_previous;
    bool m_hadPrevious;
};

} // namespace testsupport
