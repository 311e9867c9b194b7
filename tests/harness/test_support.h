#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// Whether a process has ended: gone, or a zombie that can run no more.
bool processEnded(qint64 pid);

// Undoes a QCoreApplication::exit() that a program run inside the test made:
// until the application's exec() runs again, every later nested event loop of
// the process would return at once.
void clearApplicationExit();

// The process ids of a stand-in tool's starts, in the order of the lines that
// the tools append to the file named by STANDIN_RECORD_ARGV ("pid tool arguments").
QList<qint64> recordedStarts(const QString &recordFile, const QString &tool);

// Sets a variable for the scope and puts its old value back afterwards.
template <typename T>
class ScopedValue
{
public:
    ScopedValue(T &variable, T value) : m_variable(variable), m_saved(variable) { m_variable = value; }
    ~ScopedValue() { m_variable = m_saved; }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &m_variable;
    T m_saved;
};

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

// Runs call and checks that it raises E (a system exception class) with the message.
template <class E>
void expectRaises(const std::function<void()> &call, const QString &message, const std::string &what = {})
{
    try {
        call();
        ADD_FAILURE() << what << ": no exception, expected " << message.toStdString();
    } catch (const E &e) {
        EXPECT_EQ(e.message(), message) << what;
    }
}

} // namespace testsupport
