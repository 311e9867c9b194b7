#pragma once

#include <QString>

// The file side of XML documents, kept in one place: decoding a file into
// text and encoding text into a file.
namespace xmlfile {

// Decodes the bytes of a file. A byte-order mark (UTF-8, UTF-16 or UTF-32)
// decides the encoding; without one, the zero bytes of the first characters
// tell UTF-16 and UTF-32 in either byte order; otherwise a declaration that
// names an encoding other than UTF-8 decides it, and the bytes are read as
// UTF-8 when they are valid UTF-8 and in the ANSI code page when not (files
// written by older versions).
QString decodeText(const QByteArray &bytes);

// Reads a whole file as decodeText does. Raises TextFileError when the file
// cannot be read.
QString readText(const QString &filename);

// Writes the text in the named encoding through a temporary file renamed over
// the target. UTF-8 (also for an empty name) gets a byte-order mark, as does
// UTF-16. Raises TextError for an unknown encoding, for text the encoding
// cannot represent and for bytes that readText would not read back as the
// same text; TextFileError when the file cannot be written. The old file then
// stays as it was.
void writeText(const QString &filename, const QString &text, const QString &encoding);

// The ICU name of the ANSI code page as configured.
QString ansiCodePage();

} // namespace xmlfile
