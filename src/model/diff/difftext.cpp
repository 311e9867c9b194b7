#include "model/diff/difftext.h"

namespace diffcore {

QString lowerAsciiLetters(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = QChar(lowerAsciiChar(c.unicode()));
    return result;
}

bool sameIgnoringAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lowerAsciiChar(a[i].unicode()) != lowerAsciiChar(b[i].unicode()))
            return false;
    return true;
}

std::vector<QStringView> splitLines(QStringView text)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    if (!text.contains(u'\r')) {
        // The common case, LF only: the vectorised search beats a loop over every character.
        // Counted first, so that a long text's list is made once, at its size.
        lines.reserve(size_t(text.count(u'\n')) + 1);
        for (qsizetype end; (end = text.indexOf(u'\n', start)) >= 0; start = end + 1)
            lines.push_back(text.sliced(start, end - start));
        if (start < size)
            lines.push_back(text.sliced(start));
        return lines;
    }
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.push_back(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.push_back(text.sliced(start));
    return lines;
}

} // namespace diffcore
