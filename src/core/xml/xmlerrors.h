#pragma once

#include "core/system/quelvarexception.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Errors raised by the XML document model. The reader itself never raises:
// its failures are kept as text in TXMLParser::parseError. These are for the
// operations that do raise: list index errors, deep stylesheets and a pattern
// result that cannot serve as a boolean. File and encoding errors of loading
// and saving are the text toolkit's TextFileError and TextError.
class EXMLError : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

// An index outside a node or attribute list, or a node that is not in the list.
class EXMLListError : public EXMLError
{
public:
    using EXMLError::EXMLError;
};

// A pattern result that cannot be converted to the type a caller needs.
class EXPathConversionError : public EXMLError
{
public:
    using EXMLError::EXMLError;
};
