#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A refused operation on the module tree ("Property is read only!" ...). Failures
// of the API layer arrive as its own exceptions.
class OracleModuleException : public std::exception
{
public:
    explicit OracleModuleException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
