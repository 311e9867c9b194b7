#pragma once

#include "core/system/quelvarexception.h"

#include <QByteArray>
#include <QString>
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

// A text that does not convert to the number asked for.
class ConvertException : public SystemException
{
public:
    using SystemException::SystemException;
};
