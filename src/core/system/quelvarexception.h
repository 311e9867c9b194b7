#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

// The one base of every failure the system raises. It holds the message as
// text; what() gives it in UTF-8 for code that only knows std::exception. The
// shell and the script engine catch this type to turn any failure into a
// message or a script error.
class QuelvarException : public std::exception
{
public:
    explicit QuelvarException(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
