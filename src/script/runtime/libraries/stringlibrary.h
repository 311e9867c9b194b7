#pragma once

#include "script/runtime/scriptfunctionsunit.h"

#include <QString>

// The fifth library, "String Handling": PL/SQL-style text functions, trimming
// by character sets, words and lines, PL/SQL-aware search and argument
// editing, and whole-file load and save of a text.
class TScriptFunctions_StringFunctions : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};

// The regular expression of a wildcard mask: "*" any run, "?" one character,
// "#" a digit, "@" a non-digit, "$" a word character, "~" a non-word character;
// the characters \ [ ] ^ . + { } ( ) stand for themselves, all others pass as they are.
QString WildcardExpression(const QString &mask);

// The position of the mask's first match in s from abs(start), ignoring case
// when start is negative; 0 when none.
int WildcardSearch(const QString &s, const QString &mask, int start);

// The text between the opening single quote and its closing one, doubled
// quotes made single; s itself when it is not quoted.
QString GetUnQuoted(const QString &s);
