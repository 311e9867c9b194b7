#include "core/plsql/highlightmarkers.h"

namespace highlight_markers {

// HTML escaping for display: "&" first, tabs as two blanks, the blanks that
// open the text as non-breaking spaces, then "<", ">" and double quotes, CR LF
// as line breaks, and white space trimmed from both ends.
QString textToHTML(const QString &s)
{
    if (s.isEmpty())
        return s;
    constexpr char16_t placeholder = 0x1AFE; // stands for "&nbsp;" until the end
    QString r = s;
    r.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    r.replace(QLatin1Char('\t'), QLatin1String("  "));
    for (qsizetype k = 0; k < r.size() && r.at(k) == u' '; ++k)
        r[k] = QChar(placeholder);
    r.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    r.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    r.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    r.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    qsizetype from = 0;
    qsizetype to = r.size();
    while (from < to && r.at(from).unicode() <= 32)
        ++from;
    while (to > from && r.at(to - 1).unicode() <= 32)
        --to;
    r = r.mid(from, to - from);
    r.replace(QChar(placeholder), QLatin1String("&nbsp;"));
    return r;
}

QLatin1String markerHTML(char16_t c)
{
    using namespace HighlightMarker;
    switch (c) {
    case HitEnd: return QLatin1String("</em>");
    case HitStart: return QLatin1String("<em class=\"hl\">");
    case Identifier: return QLatin1String("<span class=\"idf\">");
    case String: return QLatin1String("<span class=\"str\">");
    case Operator: return QLatin1String("<span class=\"op\">");
    case Keyword: return QLatin1String("<span class=\"kw\">");
    case Number: return QLatin1String("<span class=\"num\">");
    case Comment: return QLatin1String("<span class=\"cmt\">");
    case TokenEnd: return QLatin1String("</span>");
    default: return QLatin1String();
    }
}

} // namespace highlight_markers

bool HasHighlightMarkers(const QString &s)
{
    for (QChar c : s)
        if (HighlightMarker::isMarker(c.unicode()))
            return true;
    return false;
}

QString HighlightMarkersToPlainText(const QString &s)
{
    if (!HasHighlightMarkers(s))
        return s;
    QString r;
    r.reserve(s.size() + 16);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == HighlightMarker::HitStart)
            r += QLatin1String("<<*");
        else if (u == HighlightMarker::HitEnd)
            r += QLatin1String("*>>");
        else if (!HighlightMarker::isMarker(u))
            r += c;
    }
    return r;
}

QString HighlightMarkersToHTML(const QString &s)
{
    const QString escaped = highlight_markers::textToHTML(s);
    if (!HasHighlightMarkers(s))
        return escaped;
    QString r;
    r.reserve(escaped.size() + escaped.size() / 2);
    for (QChar c : escaped) {
        const QLatin1String html = highlight_markers::markerHTML(c.unicode());
        if (html.isEmpty())
            r += c; // ordinary text, and the unused markers between the hit markers
        else
            r += html;
    }
    return r;
}
