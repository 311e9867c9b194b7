/*
 * Matches a whole text against a pattern in which "*" stands for a run of characters, even an
 * empty one, and "?" for exactly one. The constructor cuts the pattern into parts closed by an End
 * part, and Match walks these parts along the text, going back only to the latest "*". Matching
 * changes no member, so one mask can serve many texts.
 */
#include "core/system/widemask.h"

namespace syswidemask {

char16_t foldAscii(char16_t c)
{
    // Only A to Z are folded; "Ä" and "ä" stay different even when case is ignored.
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

} // namespace syswidemask

TWideMask::TWideMask(const QString &pattern, bool CaseSensitive)
    : m_caseSensitive(CaseSensitive)
{
    QString literal;
    // Ends the literal collected so far, so that "ab*c?" becomes Literal "ab", AnyRun, Literal
    // "c", AnyChar, End.
    const auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            m_pieces.push_back({PartKind::Literal, literal});
            literal.clear();
        }
    };
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?')) {
            flushLiteral();
            m_pieces.push_back({c == QLatin1Char('*') ? PartKind::AnyRun : PartKind::AnyChar, {}});
        } else {
            literal.append(c);
        }
        // The End part needs a place too, hence ">=" here and ">" once it is added.
        if (m_pieces.size() >= MaxParts)
            throw EMaskError(QStringLiteral("Error"));
    }
    flushLiteral();
    m_pieces.push_back({PartKind::End, {}});
    if (m_pieces.size() > MaxParts)
        throw EMaskError(QStringLiteral("Error"));
}

bool TWideMask::literalAt(const QString &txt, qsizetype pos, const QString &literal) const
{
    if (txt.size() - pos < literal.size())
        return false;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        char16_t a = txt.at(pos + i).unicode();
        char16_t b = literal.at(i).unicode();
        if (!m_caseSensitive) {
            a = syswidemask::foldAscii(a);
            b = syswidemask::foldAscii(b);
        }
        if (a != b)
            return false;
    }
    return true;
}

bool TWideMask::Match(const QString &txt, int start) const
{
    // start is the 1-based number of the part to begin with; 1 takes the whole pattern.
    if (start < 1 || static_cast<size_t>(start) > m_pieces.size())
        return false;
    const qsizetype n = txt.size();
    size_t part = static_cast<size_t>(start) - 1;
    qsizetype pos = 0;
    // The most recent "*" passed, and where its run currently ends.
    size_t starPart = 0;
    qsizetype starEnd = 0;
    bool haveStar = false;

    for (;;) {
        const Part &p = m_pieces[part];
        bool advanced = false;
        switch (p.kind) {
        case PartKind::End:
            // A "*" right before the end absorbs whatever remains.
            if (pos == n || (part > 0 && m_pieces[part - 1].kind == PartKind::AnyRun))
                return true;
            break;
        case PartKind::Literal:
            if (literalAt(txt, pos, p.text)) {
                pos += p.text.size();
                advanced = true;
            }
            break;
        case PartKind::AnyChar:
            if (pos < n) {
                ++pos;
                advanced = true;
            }
            break;
        case PartKind::AnyRun:
            haveStar = true;
            starPart = part;
            starEnd = pos;
            advanced = true;
            break;
        }
        if (advanced) {
            ++part;
            continue;
        }
        // Mismatch: let the last "*" take one more character and retry the parts after it.
        if (!haveStar || starEnd >= n)
            return false;
        // For "*ab" on "abab", End fails at position 2, the star grows to 1 and then 2, and "ab"
        // matches up to the end.
        ++starEnd;
        pos = starEnd;
        part = starPart + 1;
    }
}

// Parses the pattern on every call and passes on EMaskError when it has too many parts.
bool MatchesWideMask(const QString &txt, const QString &pattern, bool CaseSensitive)
{
    return TWideMask(pattern, CaseSensitive).Match(txt, 1);
}
