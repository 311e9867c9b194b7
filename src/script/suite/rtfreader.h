#pragma once

// A small reader of Rich Text Format into a QTextDocument, for the long
// descriptions of the partner suite's folders and scripts.
//
// It keeps what such descriptions use: paragraphs, line breaks, tabs, bold,
// italic, underline, font sizes, text colours from the colour table, "\'hh"
// characters in the document's (or the font's) code page, "\uN" characters and
// HYPERLINK fields as links. Unknown control words are ignored, unknown
// destinations ("{\*\...}") and the tables, pictures and document information
// are skipped. Reading never fails: whatever the text holds, the document gets
// what could be read of it.

#include <QString>

class QTextDocument;

// Replaces the document's content with the RTF text read into it.
void LoadRtfDocument(QTextDocument &document, const QString &rtf);
