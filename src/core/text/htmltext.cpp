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
    // One pass: "&", "<", ">" (and '"') become entities; tabs become blanks;
    // the blanks before the first other character and the mark U+1AFE become
    // &nbsp;; "\r\n" becomes <br/>.
    constexpr char16_t leadingBlankMark = 0x1AFE;
    QString r;
    r.reserve(s.size() + 16);
    const char16_t *units = QStringView(s).utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (; i < n && (units[i] == u' ' || units[i] == u'\t'); ++i) {
        for (int k = units[i] == u'\t' ? C_SPACES_IN_TAB : 1; k > 0; --k)
            r += QLatin1String("&nbsp;");
    }
    // The characters that stay as they are go in runs, not one by one.
    qsizetype run = i;
    const auto flushRun = [&](qsizetype end) {
        if (end > run)
            r.append(reinterpret_cast<const QChar *>(units + run), end - run);
    };
    for (; i < n; ++i) {
        const char16_t c = units[i];
        switch (c) {
        case u'&':
            flushRun(i);
            r += QLatin1String("&amp;");
            break;
        case u'\t':
            flushRun(i);
            r += QString(C_SPACES_IN_TAB, u' ');
            break;
        case leadingBlankMark:
            flushRun(i);
            r += QLatin1String("&nbsp;");
            break;
        case u'<':
            flushRun(i);
            r += QLatin1String("&lt;");
            break;
        case u'>':
            flushRun(i);
            r += QLatin1String("&gt;");
            break;
        case u'"':
            if (!escapeQuotes)
                continue;
            flushRun(i);
            r += QLatin1String("&quot;");
            break;
        case u'\r':
            if (i + 1 < n && units[i + 1] == u'\n') {
                flushRun(i);
                r += QLatin1String("<br/>");
                ++i;
                break;
            }
            continue;
        default:
            continue;
        }
        run = i + 1;
    }
    flushRun(n);
    // Control characters and blanks at either end are dropped.
    qsizetype start = 0;
    qsizetype end = r.size();
    while (start < end && r[start].unicode() <= 32)
        ++start;
    while (end > start && r[end - 1].unicode() <= 32)
        --end;
    r.truncate(end);
    r.remove(0, start);
    return r;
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
