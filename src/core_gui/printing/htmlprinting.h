#pragma once

#include <QString>

// Printing of HTML files through Qt's print support: the file is laid out as
// rich text (QTextDocument) with its folder as the base of relative links.
// Only local files are printed: a path or a file: address. Call on the
// application's thread. Failures raise SystemException.

// Prints the local HTML file on the default printer; where no printer is set up
// it is written as a PDF file beside it: the same name with ".pdf", or, when a
// file of that name exists, the first free name "<name> (2).pdf",
// "<name> (3).pdf", …; an existing file is never replaced. Returns the PDF
// file's name, or an empty text when it went to a printer. A print that
// writes nothing (a folder that cannot be written, a printer that refuses)
// raises and leaves no PDF file behind.
QString PrintHTMLDocument(const QString &file);

// Shows Qt's print preview of the local HTML file, from which the user prints
// it. Needs a display.
void PreviewHTMLDocument(const QString &file);
