#pragma once

#include <QString>

#include <vector>

namespace comparetext {

// Lowers the letters A to Z only.
QString lowerAscii(const QString &text);

// Whether two line texts differ under the compare options: letters A to Z ignoring
// case when asked, and for program text (sourceCode) without whitespace or comments
// when asked.
bool IsLineTextDifferent(const QString &a, const QString &b, bool caseInsensitive, bool ignoreWhitespace,
                         bool ignoreComments, bool sourceCode);

// Whether two files hold the same bytes: sizes first, then the contents in blocks.
// A file that cannot be read is never the same as another.
bool SameFileContents(const QString &file1, const QString &file2);
// Whether every file holds the first one's bytes; true for fewer than two files.
bool AllSameFileContents(const std::vector<QString> &files);

} // namespace comparetext
