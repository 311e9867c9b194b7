#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// A regular file opened for reading through the system's own calls. Opening learns the
// size once; every read is one call. QFile asks the file's size again before each read
// and reads once more to find the end, which doubles the calls for a small file: that
// counts where thousands of files are read only to compare or scan their bytes.
class FileReader
{
public:
    // Not open when the file cannot be opened or is not a regular file.
    explicit FileReader(const QString &path);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The size when the file was opened.
    qint64 size() const { return m_size; }
    // Fills data with up to count bytes, fewer only where the file ends; -1 on an error.
    qint64 read(char *data, qint64 count);
    // The whole file as it was opened, or as far as it was read; ok false on an error.
    QByteArray readAll(bool *ok = nullptr);

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

// The rest of an open file in a buffer of the file's size, and whatever it grew by
// since; a sequential device is read to its end. QIODevice::readAll grows its buffer
// in powers of two, up to twice what a large file needs. Check file.error() after.
QByteArray readWholeFile(QFile &file);
