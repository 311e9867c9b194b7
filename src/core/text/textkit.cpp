/*
 * Implements the toolkit's small text operations: one-based substrings, casing, comparisons, line
 * splitting and an ASCII test. Casing and equality work one UTF-16 unit at a time, so unequal
 * lengths settle inequality at once. Only the collated ordering consults the locale; it falls back
 * on the unit-wise equality and casing to settle ties. The one state kept between calls is that
 * ordering's per-thread collator.
 */
#include "core/text/textkit.h"

#include <QCollator>
#include <QLocale>

#include <cstring>
#include <optional>

namespace textkit {

QString copyOf(const QString &s, qsizetype index, qsizetype count)
{
    if (index < 1)
        index = 1;
    if (count < 0 || index > s.size())
        return QString();
    // Index is one-based: for "abcde", index 4 and count 9, min(9, 2) leaves "de".
    return s.mid(index - 1, std::min(count, s.size() - index + 1));
}

QString upperUnits(QStringView s)
{
    QString r(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        r[i] = s[i].toUpper();
    return r;
}

QString lowerUnits(QStringView s)
{
    QString r(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        r[i] = s[i].toLower();
    return r;
}

bool sameTextLocale(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && a[i].toUpper() != b[i].toUpper())
            return false;
    }
    return true;
}

int compareTextLocale(QStringView a, QStringView b)
{
    // A collator is costly to build: keep one per thread for the current locale.
    thread_local std::optional<QCollator> collator;
    // Read on each call, so a changed default locale rebuilds the collator.
    const QLocale locale;
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    const int r = collator->compare(a, b);
    if (r != 0)
        return r < 0 ? -1 : 1;
    // A tie in collation counts as equal only if the upper-cased units match too.
    if (sameTextLocale(a, b))
        return 0;
    // Texts that collate alike but differ keep a fixed order.
    const int o = QStringView(upperUnits(a)).compare(upperUnits(b));
    return o < 0 ? -1 : (o > 0 ? 1 : 0);
}

bool sameTextAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // Lower-case ASCII letters lie 32 above their capitals: 'a' is 97, 'A' 65.
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

bool inSet(QChar c, const charArray &set)
{
    return set.contains(c);
}

QStringList splitLines(const QString &s)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(s.mid(start, i - start));
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line: "a\r\nb"
            // gives "a" and "b".
            if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < s.size())
        lines.append(s.mid(start));
    return lines;
}

// Whether every byte is below 0x80, eight bytes at a time: long files and
// reports pass through here piece by piece.
bool isAsciiBytes(QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    quint64 any = 0;
    for (; left >= 8; at += 8, left -= 8) {
        quint64 word = 0;
        // memcpy, as the bytes may not be aligned for a quint64.
        std::memcpy(&word, at, sizeof word);
        any |= word;
    }
    for (; left > 0; ++at, --left)
        any |= uchar(*at);
    // The OR keeps any byte's top bit, whichever word it came from; empty input gives true.
    return (any & 0x8080808080808080ULL) == 0;
}

} // namespace textkit
