#pragma once

#include "core/system/quelvarexception.h"

#include <QByteArray>
#include <QString>

#include <exception>

// A refused operation on the module tree ("Property is read only!" ...). Failures
// of the API layer arrive as its own exceptions.
class OracleModuleException : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};
