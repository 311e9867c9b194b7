#pragma once

#include "core/text/stringcollection.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>

// A text file replaced by a text too large to hold whole, with the bytes
// TStringCollection::SaveStr writes for the whole text with emUnicode or
// emAutodetect, holding no more than a piece of it at a time.
//
// The text comes in pieces: UTF-16 text, or runs of UTF-8 bytes. A run is the
// UTF-8 pieces given one after another, up to the next text piece (an empty
// one too) or the end; it stands for QString::fromUtf8 of its bytes together,
// so a piece may end inside a character that the next one completes.
//
// Where the encoding depends on the whole text (emAutodetect choosing a code
// page: does it hold every character, would its bytes read back as that code
// page), NeedsScan() says so and every piece goes to Scan first; then the same
// pieces, in the same order, go to Write (elsewhere Scan takes nothing).
// Commit replaces the file; a failure, or no Commit, leaves it as it was.
// Raises TextFileError, and TextError where an unpaired surrogate would be
// written as UTF-8. A saver is used by one thread at a time.
class TTextFileSaver
{
public:
    // savemode emUnicode or emAutodetect; an existing file is judged here.
    TTextFileSaver(const QString &fn, TSaveEncodingMode savemode);
    ~TTextFileSaver();
    TTextFileSaver(const TTextFileSaver &) = delete;
    TTextFileSaver &operator=(const TTextFileSaver &) = delete;

    bool NeedsScan() const;
    void Scan(QStringView text);
    void ScanUtf8(QByteArrayView bytes);
    // Scans a UTF-8 run of that many ASCII bytes without reading them; false,
    // scanning nothing, where the decision needs the bytes themselves (the code
    // page in question does not hold ASCII as it is).
    bool ScanAscii(qint64 length);

    void Write(QStringView text);
    void WriteUtf8(QByteArrayView bytes);
    void Commit();

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};
