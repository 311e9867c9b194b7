#include "core/plsql/highlightmarkers.h"

#include "core/text/stringcollection.h"

namespace highlight_markers {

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
    const QString escaped = TextToHTML(s);
    if (!HasHighlightMarkers(s) && !escaped.contains(QLatin1String("  ")) && !escaped.contains(QLatin1String("> ")))
        return escaped;
    // A browser shows a run of blanks as one, and none at the start of a line: every
    // blank after another one, or at the start of a line, is written as &nbsp;, so
    // that the text keeps its columns. The only "<" and ">" left in the escaped text
    // are those of its line breaks.
    QString r;
    r.reserve(escaped.size() + escaped.size() / 2);
    bool afterBlank = false;
    for (QChar c : escaped) {
        const QLatin1String html = highlight_markers::markerHTML(c.unicode());
        if (!html.isEmpty()) {
            r += html;
        } else if (c == u' ' && afterBlank) {
            r += QLatin1String("&nbsp;");
        } else {
            r += c; // ordinary text, and the unused markers between the hit markers
            if (!HighlightMarker::isMarker(c.unicode()))
                afterBlank = c == u' ' || c == u'>';
        }
    }
    return r;
}
