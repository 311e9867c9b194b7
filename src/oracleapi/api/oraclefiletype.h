#pragma once

#include <QString>

// Kind of a module file, decided from its name.
enum TOracleFileType {
    oftFormsModule,
    oftFormsMenuModule,
    oftFormsObjectLibrary,
    oftFormsPLSQLLibrary,
    oftReportsModule,
    __oftReportsModuleXML,
    oftUnknown,
};

// By the extension (ignoring case), else by an extension with its dot anywhere
// in the name, else by one without its dot ("x.pll.bak" is a PL/SQL library).
// An XML file counts as a report only when its first 200 bytes hold both
// "DTDVersion=" and "<report name="; otherwise it stays __oftReportsModuleXML.
TOracleFileType GetOracleFileType(const QString &name);
// A form, menu, object library or PL/SQL library.
bool IsFormsModuleFile(const QString &name);
// SQL scripts and database source files (".sql", ".pkb", ...; ignoring case).
bool IsDatabaseScriptFile(const QString &name);
// ".fmb" for "a/b.fmb", empty without an extension.
QString FileExtensionWithDot(const QString &name);

// Whether Reports property number n holds source code (program unit, query or
// LOV query text). Numbers outside the Reports property table are not.
bool IsReportsSourceCodeProperty(int n);
// Reads a Boolean text: True or False in any case, a number (0 false), or the
// metadata's labels of true and false (ignoring case). False when none applies.
bool TryStrToBoolText(const QString &text, bool &value);
