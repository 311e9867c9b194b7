#pragma once

#include <QString>

// Version fields of a program file. They are read from the side file
// "<file>.version" beside it: lines "Field=value" with the field names of a
// version block (CompanyName, FileVersion, ...); blank lines and lines starting
// with "#" are skipped.
//
// Kinds: 0 CompanyName, 1 FileDescription, 2 FileVersion, 3 InternalName,
// 4 and 5 LegalCopyright, 6 OriginalFilename, 7 ProductName, 8 ProductVersion,
// 9 Comments, 10 the short version "a.b(d)" of FileVersion a.b.c.d, 11 the build
// d of FileVersion, 12 ProductInternalBuild.
//
// A field the side file lacks gives "no entry"; a file without a side file, and
// a kind outside 0 to 12, give the empty text.
QString GetFileVersionInfoValue(const QString &fn, int kind);
// Kind 2, the "FileVersion" text.
QString GetFileVersion(const QString &fn);
// Kind 10, the short version text.
QString GetFileVersionShort(const QString &fn);
