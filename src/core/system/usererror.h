#pragma once

#include "core/system/systemexception.h"

#include <QString>

#include <utility>

// The mark of a failure that the user can mend rather than a fault of the
// program: an input that is missing, damaged or of the wrong kind, an output
// that cannot be written, a refused connection, a command that needs a
// display. It is carried beside an exception's own kind (UserErrorException,
// or a kind of a subsystem that is always the user's), so that a command-line
// run reports it on one line with its exit code and without a crash report.
class UserErrorMark
{
public:
    static constexpr int RunFailedExitCode = 3;

    explicit UserErrorMark(int exitCode = RunFailedExitCode) : m_exitCode(exitCode) {}
    virtual ~UserErrorMark() = default;
    UserErrorMark(const UserErrorMark &) = default;
    UserErrorMark &operator=(const UserErrorMark &) = default;

    int exitCode() const noexcept { return m_exitCode; }

private:
    int m_exitCode;
};

// A failure the user can mend, raised as such: a command-line run reports its
// message on one line and ends with exitCode() (the run-failed code unless
// given), without a crash report.
class UserErrorException : public SystemException, public UserErrorMark
{
public:
    explicit UserErrorException(QString message, int exitCode = RunFailedExitCode)
        : SystemException(std::move(message)), UserErrorMark(exitCode)
    {
    }
};

// A page was asked for where no front end shows pages (a run without a
// display): the user's to mend, by a report file or a display.
class NoFrontEndException : public UserErrorException
{
public:
    using UserErrorException::UserErrorException;
};
