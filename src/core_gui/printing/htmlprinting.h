#pragma once

#include <QString>

// Printing of HTML files through Qt's print support: the file is laid out as
// rich text (QTextDocument) with its folder as the base of relative links.
// Call on the application's thread. Failures raise SystemException.

// Prints the local HTML file on the default printer; where no printer is set up
// it is written as a PDF file beside it (the same name with ".pdf"). Returns
// the PDF file's name, or an empty text when it went to a printer.
QString PrintHTMLDocument(const QString &file);

// Shows Qt's print preview of the local HTML file, from which the user prints
// it. Needs a display.
void PreviewHTMLDocument(const QString &file);
