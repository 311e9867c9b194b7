#include "core/plsql/highlightmarkers.h"

#include "core/text/stringcollection.h"

#include <QLatin1StringView>
#include <QStringView>

#include <string_view>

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
    const auto put = [&r](std::string_view tag) { r += QLatin1StringView(tag.data(), tag.size()); };
    highlight_markers::NestedMarkup markup(put);
    bool afterBlank = false;
    const char16_t *units = QStringView(escaped).utf16();
    const qsizetype n = escaped.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (highlight_markers::opensOrCloses(u)) {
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
