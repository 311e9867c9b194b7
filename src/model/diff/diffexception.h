#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Raised by the difference engine and the item alignment: a compare that cannot be
// completed, an item index out of range, or inconsistent input lists.
class DiffException : public std::exception
{
public:
    explicit DiffException(const QString &message)
        : m_message(message), m_what(message.toUtf8())
    {
    }

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
