#pragma once

// Floats as text, as Pascal writes them: one routine for FloatToStr, FloatToStrF,
// the float kinds of Format and every library that writes a float. An exponent
// is "E" followed by its sign when negative (always in the exponent format) and
// at least the asked number of digits ("1E21", "1.000E+21", "1E021"); texts use
// the user's decimal and group separators; not-a-number is "NAN" and the
// infinities are "INF" and "-INF".

#include <QString>

namespace script {

// The formats of FloatToStrF, in the order of its enumeration TFloatFormat.
enum class FloatFormat { General, Exponent, Fixed, Number, Currency };

// `precision` significant digits (1 to 18). General: the shortest text, fixed
// unless the value needs more than `precision` digits before the point or is
// below 0.0001, with at least `digits` (0 to 4) exponent digits. Exponent: one
// digit before the point, `precision` digits in all, a signed exponent of at
// least `digits` digits. Fixed, Number (with group separators) and Currency:
// `digits` (0 to 18) decimals of the value rounded to `precision` significant
// digits; a value with more than `precision` digits before the point is written
// in the general format.
QString formatFloat(double value, FloatFormat format, int precision, int digits);

// FloatToStr: the general format with 15 significant digits.
QString floatToText(double value);

} // namespace script
