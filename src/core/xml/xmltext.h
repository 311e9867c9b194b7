#pragma once

#include <QString>

// Small text routines shared by the reader, the writer and the pattern language.
namespace xmltext {

// Replaces "&lt;", "&gt;", "&#10;", "&#13;", "&#9;", "&amp;", "&apos;" and
// "&quot;" in this order, each over the whole text. Other entities and
// character references stay as written.
QString decodeEntities(const QString &text);

// Escapes "&" first, then "<", ">", "'" and the double quote.
QString escape(const QString &text);
// As escape, and line feeds and carriage returns as character references
// ("&#10;", "&#13;"): a file's lines are read back joined with CR LF, so a line
// break written as itself would not come back as it was.
QString escapeText(const QString &text);
// As escape, and line feeds, carriage returns and tabs as character references
// ("&#10;", "&#13;", "&#9;"), which a reader keeps where it would read the
// characters themselves as blanks.
QString escapeAttribute(const QString &text);

// Whether the text is an XML name: a letter, "_" or ":", then letters, digits,
// marks, ".", "-", "_" and ":".
bool isName(const QString &text);

// The position of the first character an XML document cannot hold, not even
// as a character reference (control characters other than tab, line feed and
// carriage return, U+FFFE, U+FFFF and unpaired surrogates); -1 when there is none.
qsizetype firstNonXmlChar(const QString &text);

// Removes characters up to and including the blank (control characters too)
// from both ends.
QString trimBlanks(const QString &text);

inline bool isBlank(QChar c) { return c.unicode() <= ' '; }

// The deepest level that is indented further: below it lines keep its indent,
// so that a written document stays linear in its size however deep it nests.
constexpr int kIndentedLevels = 32;

// Appends the indent of a line at the level: two blanks a level, up to
// kIndentedLevels levels.
void appendIndent(QString &out, int level);

} // namespace xmltext
