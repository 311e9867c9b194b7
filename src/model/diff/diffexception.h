#pragma once

#include "core/system/quelvarexception.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Raised by the difference engine and the item alignment: a compare that cannot be
// completed, an item index out of range, or inconsistent input lists.
class DiffException : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};
