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
// A connect string without the "/" and the password, in every form:
// "user/password@alias" gives "user@alias", "user/password" gives "user". The
// last "@" ends the password, so a password holding "@" never shows. Unchanged
// when there is no password: no "/", an "@" before the first "/" (the "/" is
// then part of the alias), or nothing between the "/" and the alias.
QString StripConnectStringPassword(const QString &s);
