#pragma once

#include <QByteArray>
#include <QString>

class CodePageConverter;

// Why the bytes of a text form (".fmt", ".mmt", ".olt", ".pld") would not read as
// they were written when a conversion reads them in a character set: bytes that
// are not valid in it, or a text written in UTF-8 read in a character set of one
// byte a letter; the first such line is named. Lines of binary data (with "\x"
// escapes) are not looked at. Empty when they read right (plain ASCII always does).
// characterSet: the Oracle name of the set, as NLS_LANG gives it ("WE8MSWIN1252").
QString TextFormCharacterSetProblem(const QByteArray &bytes, const QString &characterSet,
                                    const CodePageConverter &converter);

// Whether the file name has the extension of a Forms text form.
bool IsFormsTextFormFile(const QString &filename);
