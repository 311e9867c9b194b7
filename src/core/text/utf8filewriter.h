#pragma once

#include "core/system/filewriting.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// A text file written piece by piece as UTF-8 with its byte-order mark, the
// file TStringCollection::SaveStr writes with emUnicode, for texts too large to
// hold whole. It is written by the one write rule (core/system/filewriting.h):
// beside the file and renamed over it by Commit, where a failure, or no
// Commit, leaves the old file as it was. An empty text gives an
// empty file. Raises TextFileError, and TextError for an unpaired surrogate.
class TUtf8FileWriter
{
public:
    explicit TUtf8FileWriter(const QString &fn);
    TUtf8FileWriter(const TUtf8FileWriter &) = delete;
    TUtf8FileWriter &operator=(const TUtf8FileWriter &) = delete;

    // Appends text; a surrogate pair may be split between two calls.
    void Write(QStringView text);
    // Appends bytes that are UTF-8 already (a piece may end inside a character
    // that the next piece completes); raises TextError while a text written
    // before ends in half a surrogate pair.
    void WriteUtf8(QByteArrayView bytes);
    void Commit();

private:
    void writeBytes(const QByteArray &bytes);

    std::optional<FileWriter> m_file;
    // A high surrogate that ended the last piece, waiting for its low half.
    QString m_pending;
    bool m_started = false;
};
