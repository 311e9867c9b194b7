#include "core/plsql/tokenmask.h"

namespace token_mask {

inline char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

} // namespace token_mask

TokenMask::TokenMask(const QString &pattern, bool caseSensitive)
    : m_pattern(pattern), m_caseSensitive(caseSensitive)
{
}

bool TokenMask::matches(QStringView text) const
{
    using token_mask::foldAscii;
    const QChar *p = m_pattern.constData();
    const qsizetype pn = m_pattern.size();
    const qsizetype tn = text.size();
    auto same = [&](char16_t a, char16_t b) {
        return a == b || (!m_caseSensitive && foldAscii(a) == foldAscii(b));
    };
    // Greedy match that returns to the last "*" on a mismatch: linear in the
    // usual case and never worse than text length times mask length.
    qsizetype pi = 0, ti = 0;
    qsizetype starP = -1, starT = 0;
    while (ti < tn) {
        if (pi < pn && p[pi] == u'*') {
            starP = pi++;
            starT = ti;
        } else if (pi < pn && (p[pi] == u'?' || same(p[pi].unicode(), text[ti].unicode()))) {
            ++pi;
            ++ti;
        } else if (starP >= 0) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi] == u'*')
        ++pi;
    return pi == pn;
}
