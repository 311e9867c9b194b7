// Plain text escaped for display inside an HTML page.

#include "core/text/stringcollection.h"

#include <algorithm>

namespace textkit {

QString escapeForHtml(const QString &s, bool escapeQuotes)
{
    if (s.isEmpty())
        return QString();
    // Most texts need no escape: they are returned as they are.
    if (s.front().unicode() > 32 && s.back().unicode() > 32) {
        const bool plain = std::none_of(s.cbegin(), s.cend(), [escapeQuotes](QChar c) {
            switch (c.unicode()) {
            case u'&':
            case u'\t':
            case u'<':
            case u'>':
            case u'\r':
            case 0x1AFE:
                return true;
            case u'"':
                return escapeQuotes;
            default:
                return false;
            }
        });
        if (plain)
            return s;
    }
    // Marks the leading blanks; the mark is then written as &nbsp;, wherever it stands.
    constexpr QChar leadingBlankMark(0x1AFE);
    QString r = s;
    r.replace(u'&', QLatin1String("&amp;"));
    r.replace(u'\t', QString(C_SPACES_IN_TAB, u' '));
    for (qsizetype i = 0; i < r.size() && r[i] == u' '; ++i)
        r[i] = leadingBlankMark;
    r.replace(leadingBlankMark, QLatin1String("&nbsp;"));
    r.replace(u'<', QLatin1String("&lt;"));
    r.replace(u'>', QLatin1String("&gt;"));
    if (escapeQuotes)
        r.replace(u'"', QLatin1String("&quot;"));
    r.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    // Control characters and blanks at either end are dropped.
    qsizetype start = 0;
    qsizetype end = r.size();
    while (start < end && r[start].unicode() <= 32)
        ++start;
    while (end > start && r[end - 1].unicode() <= 32)
        --end;
    return r.mid(start, end - start);
}

} // namespace textkit

QString TextToHTML(const QString &s)
{
    return textkit::escapeForHtml(s, true);
}

QString TextToHTMLKeepQuotes(const QString &s)
{
    return textkit::escapeForHtml(s, false);
}
