#pragma once

#include "script/runtime/scriptfunctionsunit.h"

#include <QString>

// The tenth library, "Conversion": the engine's conversion and ordinal
// routines listed for the workbench, PL/SQL-style conversions, hexadecimal
// text, character codes, number tests, text to list and float formatting.
class TScriptFunctions_Conversion : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};

// The number as FloatToStr writes it: the engine's float text, in the user's
// locale, up to 15 significant digits, without group separators.
QString FloatToLocaleText(double value);
// The number a text in the user's locale spells; false when it spells none.
bool LocaleTextToFloat(const QString &text, double &value);

// Upper-case hexadecimal digits without leading zeros; 0 gives the empty
// text, a negative value its 64-bit two's complement.
QString IntToHexText(qint64 value);

// A picture of "0", "#", ".", "," and "E+"-style exponents, with ";"
// sections for negative numbers and zero, and quoted literal texts.
QString FormatFloatPicture(const QString &format, double value);
