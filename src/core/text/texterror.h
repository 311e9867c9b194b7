#pragma once

#include "core/system/quelvarexception.h"

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of a text operation (an unknown format or encoding, say).
class TextError : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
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
