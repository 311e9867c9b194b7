#pragma once

// The encodings of whole text files, beside TStringCollection's LoadStr, SaveStr
// and SaveAppendStr, for readers that write a file back the way they found it.
//
// A file without a byte-order mark is read as UTF-8 when its bytes are valid
// UTF-8 (plain ASCII is both), else in the ANSI code page, and in Windows-1252
// where that code page is UTF-8, so that files written on Windows keep reading
// right.

#include "core/text/stringcollection.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The encoding a text file was found in.
enum class TTextFileEncoding {
    Ansi,    // no mark: the ANSI code page (plain ASCII is ANSI too)
    Legacy,  // no mark and not valid UTF-8 where the ANSI code page is UTF-8: Windows-1252
    Utf8,    // no mark, valid UTF-8 with characters beyond ASCII
    Utf8Bom, // the mark EF BB BF
    Utf16Le, // the mark FF FE
    Utf16Be, // the mark FE FF
};

// The text of the bytes, decoded as LoadStr does; found receives the encoding.
QString DecodeTextFile(const QByteArray &bytes, TTextFileEncoding &found);
// The encoding the whole file is read in, without decoding it; nothing when it
// cannot be read.
std::optional<TTextFileEncoding> TextFileEncodingOf(const QString &fn);
// The whole file, as LoadStr reads it. Raises TextFileError.
QString LoadTextFile(const QString &fn, TTextFileEncoding &found);

// The bytes of s in the encoding. A text the Ansi or Legacy code page cannot
// hold, or whose bytes would not read back in that code page, becomes UTF-8
// (with the mark unless the ANSI code page is UTF-8). Raises TextError for an
// unpaired surrogate where UTF-8 or UTF-16 is written.
QByteArray EncodeTextFile(const QString &s, TTextFileEncoding encoding);
// Replaces the file with EncodeTextFile's bytes, as SaveStr replaces it.
void SaveTextFile(const QString &s, const QString &fn, TTextFileEncoding encoding);

// The line break a text uses: that of its first line ("\r\n", "\n" or "\r"),
// fallback for a text of one line.
QString TextLineBreak(const QString &text, const QString &fallback);
// The one kind of line break the text uses throughout; empty when it has none
// or mixes them.
QString UniformLineBreak(const QString &text);
// The text with every line break made lineBreak.
QString WithLineBreaks(const QString &text, const QString &lineBreak);

// The one mode that writes every text alike: emAnsi (UTF-8 without a mark) where
// the ANSI code page is UTF-8, else emUnicode. For files such as run logs, which
// should not change their encoding from one run to the next.
TSaveEncodingMode UnicodeSaveMode();
