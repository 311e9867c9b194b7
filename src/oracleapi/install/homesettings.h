#pragma once

#include <QString>

// Settings of an Oracle home kept in the registry below the key that the home's
// "oracle.key" file names, each overridable through the process environment.
// Read failures are never raised: the documented defaults are used instead.

// "\\HKEY_LOCAL_MACHINE\" and the trimmed text of binFolder/oracle.key. Without
// that file, "{<path> file not found}", a path that every registry read rejects.
QString GetOracleHomeRegistryKey(const QString &binFolder);

// NLS setting of a home, upper case: the registry value NLS_LANG below the home's
// key (empty when absent), "american_america.we8mswin1252" when the key cannot be
// read at all; a non-empty environment variable NLS_LANG replaces either.
QString GetNLSLang(const QString &binFolder);

// Language part (before the first "_") of the active home's NLS setting, upper case.
QString GetNLSLanguage();

// Module search path of a home: the registry value named by the version's path
// variable below the home's key, replaced by the environment variable of that
// name when it is set and not empty.
QString GetFormsPathVariable(const QString &binFolder, int version);

// The active version's path variable in the process environment; the setter
// writes it only when the value differs.
QString GetFormsPathEnv();
void SetFormsPathEnv(const QString &value);

// Tab width of the active installation's editor: DE_PREFS_TABSIZE from the
// environment when it holds a number, else from the home's registry key, else 2.
int GetEditorTabSize();
