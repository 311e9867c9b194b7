#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// One file of a file selection. Its facts (size, date, existence, read-only flag)
// are read from disk once, at the first access of one of them, so that a long list
// costs nothing until it is shown; a new name makes them unread again.
class TFileSelectionFile
{
public:
    explicit TFileSelectionFile(const QString &filename = QString());

    const QString &Filename() const { return m_filename; }
    void setFilename(const QString &value);

    qint64 Filesize() const;
    QDateTime Filedate() const;
    bool Fileexists() const;
    bool ReadOnly() const;
    // The file's image in the shared module-file image list.
    int IconIndex() const;

private:
    void readFacts() const;

    QString m_filename;
    // Below zero while the facts have not been read.
    mutable qint64 m_filesize = -1;
    mutable QDateTime m_filedate;
    mutable bool m_exists = false;
    mutable bool m_readOnly = false;
    mutable int m_iconIndex = -1;
};
