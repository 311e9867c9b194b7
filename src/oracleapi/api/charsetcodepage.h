#pragma once

#include <QByteArray>

// The Windows code page of an Oracle character-set name ("WE8MSWIN1252" -> 1252),
// compared in upper case; 0 for a name not in the table.
unsigned CharsetToCodePage(const QString &name);

// The ICU converter name of a Windows code page; empty for 0 or a page without one.
QByteArray CodePageIcuName(unsigned codePage);
