#pragma once

#include "core/system/usererror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// What a file was when a document read it, to tell later whether the file on
// disk is still that one: a colleague, a version control update or another
// window may have replaced it while it was open.
//
// The stamp holds the file's identity (device and inode), its size and the
// time of its last write (not of its last change of mode or owner: a chmod
// leaves the content as it was). Where a write could hide inside the same tick of the file system's
// clock (the file was changed moments before it was read), the stamp also
// keeps a digest of the bytes the document read, and a later check with
// everything else equal reads the file again to compare them.
class FileStamp
{
public:
    // The stamp of no file: a document that was never read from disk.
    FileStamp() = default;

    // The file as it is now, by its metadata alone; the stamp of a missing
    // file says so (exists() is false).
    static FileStamp of(const QString &path);
    // The file as a document read it: content is the whole of what was read,
    // kept as a digest in case the times cannot tell two writes apart.
    static FileStamp of(const QString &path, QByteArrayView content);
    // The file as it is now, for a document that read or wrote it without keeping
    // the bytes (a module read through a library, a file just saved): the file is
    // read for the digest only where the times cannot tell.
    static FileStamp ofFile(const QString &path);

    bool isNull() const { return !m_taken; }
    bool exists() const { return m_exists; }

    // True when the file at path is no longer the file stamped: it was
    // replaced, written, truncated, deleted or created since. A null stamp
    // never reports a change.
    bool changedOnDisk(const QString &path) const;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;

private:
    bool m_taken = false;
    bool m_exists = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = 0;
    qint64 m_modifiedNs = 0;
    QByteArray m_digest; // only where the times may not tell
};

// A document's file changed on disk since the document read it: a save or a
// reload would overwrite or merge into content nobody on this page has seen.
class FileChangedOnDiskException : public UserErrorException
{
public:
    explicit FileChangedOnDiskException(const QString &path)
        : UserErrorException(QStringLiteral("Changed on disk since it was opened: ") + path), m_path(path)
    {
    }
    const QString &path() const { return m_path; }

private:
    QString m_path;
};
