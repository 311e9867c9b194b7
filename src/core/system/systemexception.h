#pragma once

#include "core/system/quelvarexception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>

// The general error of the system routines: a message text and nothing else.
// The more specific kinds below let callers tell registry, file and conversion
// failures apart where they care to.
class SystemException : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

// A registry path that names no key, a value of the wrong type, or a store
// that cannot be read or written.
class RegistryException : public SystemException
{
public:
    using SystemException::SystemException;
};

// A file-system operation that the system refused (message from the system).
class InOutException : public SystemException
{
public:
    using SystemException::SystemException;
};

// A parameter the user has to correct: a required one that is missing, or
// values that do not pass validation ("Invalid parameter: " followed by one
// "▸ " line per problem). Command-line runs end with the usage exit code.
class InvalidParameterException : public SystemException
{
public:
    using SystemException::SystemException;

    // "Invalid parameter: " and one line "▸ problem" per problem.
    static InvalidParameterException fromProblems(const QStringList &problems)
    {
        QString text = QStringLiteral("Invalid parameter: ");
        for (const QString &problem : problems)
            text += QStringLiteral("\n\u25B8 ") + problem;
        return InvalidParameterException(text);
    }
};

// A text that does not convert to the number asked for.
class ConvertException : public SystemException
{
public:
    using SystemException::SystemException;
};
