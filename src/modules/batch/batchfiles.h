#pragma once

// File handling that the batch items share: executables, converted files and
// saved modules replace an old file only once a new one exists.

#include <QString>

class TOracleBatchAdmin;

// The path with its last extension replaced (or the extension added).
QString BatchReplaceExtension(const QString &file, const QString &extension);

// The file below "TARGETDIR" (empty: the file itself): with "SOURCEDIR" set,
// the file's path below it is repeated there (a path outside it is appended
// whole), else only the file name.
QString BatchTargetFilename(const TOracleBatchAdmin &engine, const QString &file);

// file when no file (nor link) has its name, else the first free one of
// "NAME_2.EXT", "NAME_3.EXT", ...
QString BatchFreeFilename(const QString &file);

// Raises "File is read only!" for an existing file the user may not write;
// such a file is never deleted or replaced.
void BatchRefuseReadOnly(const QString &file);
// Deletes an existing file; "File is read only!" when it may not or cannot be.
void BatchDeleteIfExists(const QString &file);

// Deletes a log or error file a tool wrote, by the write rule; one the rule
// refuses stays, without an error (the item's outcome does not depend on it).
void BatchDeleteToolFile(const QString &file);

// The text of a tool's log with CR LF line breaks; empty when it cannot be read.
QString BatchReadLogFile(const QString &file);

// Keeps an existing file aside under a hidden name beside it while a tool may
// write a new one of its name. When it goes, the old file is dropped if a new
// one was written meanwhile, else it comes back.
class TBatchKeptFile
{
public:
    explicit TBatchKeptFile(QString file);
    ~TBatchKeptFile();
    TBatchKeptFile(const TBatchKeptFile &) = delete;
    TBatchKeptFile &operator=(const TBatchKeptFile &) = delete;

private:
    QString m_file;
    QString m_kept;
};
