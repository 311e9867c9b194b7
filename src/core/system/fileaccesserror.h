#pragma once

// The refusals of the file door: every open, write, copy, move or delete of a
// user's file that the door refuses, or that the system refused, raises one
// of these, naming the file and the reason. The user can mend each of them
// (another name, another mode, another folder), so a command-line run reports
// it on one line without a crash report.

#include "core/system/systemexception.h"
#include "core/system/usererror.h"

#include <QString>

#include <utility>

class FileAccessError : public InOutException, public UserErrorMark
{
public:
    FileAccessError(QString message, QString fileName, QString reason)
        : InOutException(std::move(message)), m_fileName(std::move(fileName)), m_reason(std::move(reason))
    {
    }
    const QString &fileName() const noexcept { return m_fileName; }
    // The reason alone, in the system's words where the system refused.
    const QString &reason() const noexcept { return m_reason; }

private:
    QString m_fileName;
    QString m_reason;
};

// A file that cannot be opened for reading: "Cannot read file "NAME". REASON".
class FileReadError : public FileAccessError
{
public:
    FileReadError(QString fileName, QString reason)
        : FileAccessError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, reason), fileName, reason)
    {
    }
};

// A write, append or delete that the write rule or the system refused:
// "Cannot write file "NAME". REASON" (or "Cannot delete file").
class FileWriteError : public FileAccessError
{
public:
    enum class Action { Write, Delete, DeleteFolder };
    FileWriteError(Action action, QString fileName, QString reason)
        : FileAccessError(QStringLiteral("Cannot %1 \"%2\". %3").arg(whatOf(action), fileName, reason), fileName, reason)
    {
    }

private:
    static QString whatOf(Action action)
    {
        switch (action) {
        case Action::Write: return QStringLiteral("write file");
        case Action::Delete: return QStringLiteral("delete file");
        case Action::DeleteFolder: return QStringLiteral("delete folder");
        }
        return QString();
    }
};

// The reasons the door gives in its own words.
namespace filedoor {
inline QString notRegularReason()
{
    return QStringLiteral("It is not a regular file (a pipe, a device or a socket)");
}
inline QString danglingLinkReason()
{
    return QStringLiteral("It is a symbolic link to a file that does not exist");
}
} // namespace filedoor
