#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Errors raised by the XML document model. The reader itself never raises:
// its failures are kept as text in TXMLParser::parseError. These are for the
// operations that do raise: list index errors, deep stylesheets and a pattern
// result that cannot serve as a boolean. File and encoding errors of loading
// and saving are the text toolkit's TextFileError and TextError.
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

// A pattern result that cannot be converted to the type a caller needs.
class EXPathConversionError : public EXMLError
{
public:
    using EXMLError::EXMLError;
};
