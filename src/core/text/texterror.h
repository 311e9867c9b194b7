#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of a text operation (an unknown format or encoding, say).
class TextError : public std::exception
{
public:
    explicit TextError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text file that could not be opened, read, created or written.
class TextFileError : public TextError
{
public:
    TextFileError(QString message, QString fileName)
        : TextError(std::move(message)), m_fileName(std::move(fileName))
    {
    }
    const QString &fileName() const noexcept { return m_fileName; }

private:
    QString m_fileName;
};
