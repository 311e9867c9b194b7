#pragma once

#include <QString>

// "Y" or "N".
QString BoolToYN(bool b);
// True when s, upper-cased (ASCII), is "YES", "TRUE", "Y", "1" or "T".
bool TextToBool(const QString &s);
// The integer a text spells: leading blanks, an optional sign, then decimal
// digits, or hexadecimal digits after "$" or "0x" (up to 8, so "$FFFFFFFF" is -1).
// Raises ConvertException "'<s>' is not a valid integer value".
int StrToInt(const QString &s);
// s read as hexadecimal digits (no prefix, no sign); raises as StrToInt.
int HexToInt(const QString &s);
// "user/password@alias" without the "/" and the password: "user@alias". Unchanged
// unless a "/" and, after it, an "@" both stand after the first character. The
// last "@" ends the password, so a password holding "@" never shows.
QString StripConnectStringPassword(const QString &s);
