#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace diffcore {

inline char16_t lowerAsciiChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Lower-cases the letters A to Z only; every other character stays as it is.
QString lowerAsciiLetters(const QString &text);

// Equal ignoring the case of the letters A to Z.
bool sameIgnoringAsciiCase(QStringView a, QStringView b);

// The lines of a text: CR LF, CR or LF ends a line and a final line break adds no empty
// line, so the empty text has no line. The views point into text.
std::vector<QStringView> splitLines(QStringView text);

} // namespace diffcore
