#pragma once

#include "core/system/quelvarexception.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Failures of the Oracle API layer. Each carries its message as text; what() gives
// it in UTF-8 for code that only knows std::exception.
class OracleApiError : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

// A failure of the Forms side. ErrorCode is the vendor status, -1 for the program's
// own checks, 1 for a name or title that the metadata does not hold.
class FormsAPIException : public OracleApiError
{
public:
    FormsAPIException(const QString &message, int errorCode)
        : OracleApiError(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

// A failure of the Reports side: "REP-", four digits, ":" and the text. Every one is
// also written to the debug log, after "***Error: ".
class ReportsAPIException : public OracleApiError
{
public:
    explicit ReportsAPIException(const QString &message);
};

// A metadata file that cannot be used: missing, damaged or out of range.
class MetadataError : public OracleApiError
{
public:
    using OracleApiError::OracleApiError;
};
