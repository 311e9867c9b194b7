#pragma once

#include <QString>

// The file side of XML documents, kept in one place: decoding a file into
// text and encoding text into a file.
namespace xmlfile {

// Reads a whole file as text. A byte-order mark decides the encoding; without
// one, a declaration that names an encoding other than UTF-8 decides it, and
// otherwise the bytes are read as UTF-8 when they are valid UTF-8 and in the
// ANSI code page when not (files written by older versions). Raises
// EXMLFileError when the file cannot be read.
QString readText(const QString &filename);

// Writes the text in the named encoding through a temporary file renamed over
// the target. UTF-8 (also for an empty name) gets a byte-order mark, as does
// UTF-16. Raises EXMLFileError for an unknown encoding, for text the encoding
// cannot represent and for write failures; the old file then stays as it was.
void writeText(const QString &filename, const QString &text, const QString &encoding);

// The name of the ANSI code page: $QUELVAR_ANSI_CODEPAGE or windows-1252.
QString ansiCodePage();

} // namespace xmlfile
