#pragma once

#include <array>

// Upper-case form of every UTF-16 code unit under the system's casing:
// entry c is the upper case of c (c itself when it has no single-unit upper
// case). The case-insensitive character searches compare through it, so they
// allocate nothing. Filled at its first use (a run that searches nothing
// case-insensitively never pays for it), read-only afterwards.
const std::array<char16_t, 65536> &UpperCaseTable();
