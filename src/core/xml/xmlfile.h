#pragma once

#include <QString>

// The file side of XML documents, kept in one place: decoding a file into
// text and encoding text into a file.
namespace xmlfile {

// Reads a whole file as text. A byte-order mark decides the encoding; without
// one, a declaration that names an encoding other than UTF-8 decides it, and
// otherwise the bytes are read as UTF-8 when they are valid UTF-8 and in the
// ANSI code page when not (files written by older versions). Raises
// TextFileError when the file cannot be read.
QString readText(const QString &filename);

// Writes the text in the named encoding through a temporary file renamed over
// the target. UTF-8 (also for an empty name) gets a byte-order mark, as does
// UTF-16. Raises TextError for an unknown encoding or text the encoding cannot
// represent, TextFileError when the file cannot be written; the old file then
// stays as it was.
void writeText(const QString &filename, const QString &text, const QString &encoding);

// The ICU name of the ANSI code page as configured.
QString ansiCodePage();

} // namespace xmlfile
