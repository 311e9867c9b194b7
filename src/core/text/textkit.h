#pragma once

// Helpers shared by the files of the text toolkit; not for other callers.

#include "core/text/stringcollection.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace textkit {

// The substring rule: an Index below 1 counts as 1 (Count not shortened), an
// Index past the end or a negative Count gives the empty text, Count is cut
// at the end of the text.
QString copyOf(const QString &s, qsizetype index, qsizetype count);

// Unit-by-unit casing, so lengths and positions never change.
QString upperUnits(QStringView s);
QString lowerUnits(QStringView s);
// The first index of upperSub (already upper-cased unit by unit) in s compared unit by
// unit upper-cased; -1 when absent or when upperSub is empty.
qsizetype indexOfUpperUnits(QStringView upperSub, QStringView s);

// Equality ignoring case under the system's casing (unit by unit).
bool sameTextLocale(QStringView a, QStringView b);
// Ordering ignoring case under the user locale's collation.
int compareTextLocale(QStringView a, QStringView b);

// Only a-z matched to A-Z; texts of different length never match.
bool sameTextAscii(QStringView a, QStringView b);

bool inSet(QChar c, const charArray &set);

// Whether every byte is below 0x80, looked at eight bytes at a time: long files and
// reports pass through here piece by piece.
bool isAsciiBytes(QByteArrayView bytes);

// Widens bytes that are all below 0x80 into out, which holds as many units; false
// at the first byte that is not, with out partly written.
bool widenAscii(QByteArrayView bytes, char16_t *out);

// Lines as a string list sees them: broken at CR LF, CR or LF, without an
// empty last line after a final break.
QStringList splitLines(const QString &s);

} // namespace textkit
