#pragma once

#include <QString>

// The module kinds of file names as the API layer decides them: by the extension,
// else by an extension with its point anywhere in the name, else by one without its
// point ("x.pll.bak" is a PL/SQL library). An ".xml" file is a report only when its
// first 200 bytes hold both "DTDVersion=" and "<report name=".
namespace modulefilekind {

enum class Kind { Form, Menu, ObjectLibrary, PLSQLLibrary, Reports, Unknown };

Kind OracleFileKind(const QString &name);
// A form, menu, object library or PL/SQL library.
bool IsFormsModuleFile(const QString &name);
bool IsReportsModuleFile(const QString &name);
// SQL scripts and database source files (".sql", ".pkb", ...; ignoring case).
bool IsDatabaseScriptFile(const QString &name);
// The extension with its point in upper case: ".FMB"; empty without one.
QString UpperExtension(const QString &name);

} // namespace modulefilekind
