#pragma once

#include <QString>

// Files that cannot be opened or read raise TextFileError.

// MD5 digest texts are 32 upper-case hexadecimal digits, two per byte in byte
// order. The extra text, when not empty, is appended as system-ANSI bytes.
QString StringMD5(const void *InBuf, qsizetype InLen, const QString &extra = QString());
QString FileMD5(const QString &file, const QString &extra = QString());
QString TextMD5(const QString &text, const QString &extra = QString());

// CRC-32 (IEEE 802.3, reflected, initial all ones, final complement).
quint32 FileCRC32(const QString &file);

// A file's CRC-32 and, when asked, its MD5 digest text, from one read of the file.
struct TFileDigests
{
    quint32 crc32 = 0;
    QString md5; // empty when not asked for
};
TFileDigests FileDigests(const QString &file, bool withMD5);

// Over the text's UTF-16 little-endian bytes; the empty text gives 0.
quint32 StringCRC32(const QString &s);

// Whether the file's bytes contain the system-ANSI bytes of the text. An empty
// text is never found; the file must still be readable.
bool FileContainsAnsiText(const QString &file, const QString &text);
