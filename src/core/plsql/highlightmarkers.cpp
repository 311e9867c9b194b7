#include "core/plsql/highlightmarkers.h"

#include "core/text/stringcollection.h"

#include <QStringView>

namespace highlight_markers {

QLatin1String tokenStartHTML(char16_t c)
{
    using namespace HighlightMarker;
    switch (c) {
    case Identifier: return QLatin1String("<span class=\"idf\">");
    case String: return QLatin1String("<span class=\"str\">");
    case Operator: return QLatin1String("<span class=\"op\">");
    case Keyword: return QLatin1String("<span class=\"kw\">");
    case Number: return QLatin1String("<span class=\"num\">");
    case Comment: return QLatin1String("<span class=\"cmt\">");
    default: return QLatin1String();
    }
}

// The markers say which token and whether a hit the text is in; a hit may start
// in one token and end in another. The elements are opened only before text and
// always nested: a token's "<span>" outside, a hit's "<em>" inside it, the hit
// closed and opened again where a token ends or starts within it.
class NestedMarkup
{
public:
    explicit NestedMarkup(QString &out) : m_out(out) {}

    void marker(char16_t c)
    {
        using namespace HighlightMarker;
        if (c == HitStart)
            m_wantHit = true;
        else if (c == HitEnd)
            m_wantHit = false;
        else if (c == TokenEnd)
            m_wantToken = 0;
        else if (!tokenStartHTML(c).isEmpty()) {
            m_wantToken = c;
            ++m_wantTokenNumber;
        }
    }

    // Before text: the open elements become those the markers ask for.
    void sync()
    {
        // Each token has an element of its own, even beside one of its kind.
        if (m_token != m_wantToken || (m_token && m_tokenNumber != m_wantTokenNumber)) {
            closeHit();
            if (m_token)
                m_out += QLatin1String("</span>");
            m_token = m_wantToken;
            m_tokenNumber = m_wantTokenNumber;
            if (m_token)
                m_out += tokenStartHTML(m_token);
        }
        if (m_wantHit && !m_hit)
            m_out += QLatin1String("<em class=\"hl\">");
        else if (!m_wantHit)
            closeHit();
        m_hit = m_wantHit;
    }

    void finish()
    {
        m_wantHit = false;
        m_wantToken = 0;
        sync();
    }

private:
    void closeHit()
    {
        if (m_hit)
            m_out += QLatin1String("</em>");
        m_hit = false;
    }

    QString &m_out;
    char16_t m_token = 0;
    char16_t m_wantToken = 0;
    int m_tokenNumber = 0;
    int m_wantTokenNumber = 0;
    bool m_hit = false;
    bool m_wantHit = false;
};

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
    const char16_t *units = QStringView(s).utf16();
    const qsizetype n = s.size();
    qsizetype run = 0; // the text from here on is copied as it is, in one piece
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (!HighlightMarker::isMarker(u))
            continue;
        r.append(reinterpret_cast<const QChar *>(units + run), i - run);
        run = i + 1;
        if (u == HighlightMarker::HitStart)
            r += QLatin1String("<<*");
        else if (u == HighlightMarker::HitEnd)
            r += QLatin1String("*>>");
    }
    r.append(reinterpret_cast<const QChar *>(units + run), n - run);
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
    highlight_markers::NestedMarkup markup(r);
    bool afterBlank = false;
    const char16_t *units = QStringView(escaped).utf16();
    const qsizetype n = escaped.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (u == HighlightMarker::HitStart || u == HighlightMarker::HitEnd || u == HighlightMarker::TokenEnd
            || !highlight_markers::tokenStartHTML(u).isEmpty()) {
            markup.marker(u);
            continue;
        }
        markup.sync();
        if (u != u' ' && u != u'>' && !HighlightMarker::isMarker(u)) {
            // A run of ordinary text goes in one piece: no marker within it changes
            // the open elements, and none of it is a blank.
            qsizetype end = i + 1;
            while (end < n && units[end] != u' ' && units[end] != u'>' && !HighlightMarker::isMarker(units[end]))
                ++end;
            r.append(reinterpret_cast<const QChar *>(units + i), end - i);
            afterBlank = false;
            i = end - 1;
        } else if (u == u' ' && afterBlank) {
            r += QLatin1String("&nbsp;");
        } else {
            r += QChar(u); // a blank, a ">", and the unused markers between the hit markers
            if (!HighlightMarker::isMarker(u))
                afterBlank = true;
        }
    }
    markup.finish();
    return r;
}
