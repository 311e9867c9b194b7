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
