#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Errors raised by the XML document model. The reader itself never raises:
// its failures are kept as text in TXMLParser::parseError. These are for the
// operations that do raise: list index errors, file errors, deep structures
// and a pattern result that cannot serve as a boolean.
class EXMLError : public std::exception
{
public:
    explicit EXMLError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An index outside a node or attribute list, or a node that is not in the list.
class EXMLListError : public EXMLError
{
public:
    using EXMLError::EXMLError;
};

// A file could not be read or written, or its text cannot be stored in the
// encoding its declaration names.
class EXMLFileError : public EXMLError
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
