#pragma once

#include <QString>

// Small text routines shared by the reader, the writer and the pattern language.
namespace xmltext {

// Replaces "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;" in this order, each
// over the whole text. Other entities and character references stay as written.
QString decodeEntities(const QString &text);

// Escapes "&" first, then "<", ">", "'" and the double quote.
QString escape(const QString &text);

// Removes characters up to and including the blank (control characters too)
// from both ends.
QString trimBlanks(const QString &text);

inline bool isBlank(QChar c) { return c.unicode() <= ' '; }

} // namespace xmltext
