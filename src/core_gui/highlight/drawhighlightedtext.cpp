/*
 * Paints one line of marked text in two steps: segments() cuts the string into runs of one style,
 * then DrawHighlightedText() walks the runs from left to right, styles each through applyStyle()
 * and moves on by its measured width. The token kind travels with each run, while a search hit is
 * a state of the walk, so one hit can span several tokens.
 */
#include "core_gui/highlight/drawhighlightedtext.h"

#include "core/plsql/highlightmarkers.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <vector>

namespace highlight_painter {

struct Segment
{
    QString text;
    char16_t marker = 0; // the token marker in force, a hit marker, or 0
};

// Cuts the text at its markers; a token marker holds until the token's end
// marker, a hit marker becomes an empty segment of its own.
std::vector<Segment> segments(const QString &s)
{
    using namespace HighlightMarker;
    std::vector<Segment> out;
    Segment current;
    char16_t tokenMarker = 0;
    // Ends the current run and starts the next under the token marker still in force. Callers that
    // change tokenMarker do so afterwards and must set current.marker too.
    auto close = [&](bool evenEmpty) {
        if (evenEmpty || !current.text.isEmpty())
            out.push_back(current);
        current = Segment{QString(), tokenMarker};
    };
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c >= Identifier && c <= Comment) {
            close(false);
            tokenMarker = c;
            current.marker = c;
        } else if (c == TokenEnd) {
            close(true);
            tokenMarker = 0;
            current.marker = 0;
        } else if (c >= HitStart && c <= HitEnd) {
            close(false);
            // The token goes on after a hit marker: a keyword "SELECT" with a hit on "LE" gives
            // "SE", HitStart, "LE", HitEnd, "CT", and all three texts keep the Keyword marker.
            out.push_back(Segment{QString(), c});
        } else {
            current.text += ch;
        }
    }
    if (!current.text.isEmpty())
        out.push_back(current);
    return out;
}

void applyStyle(QPainter &p, const QFont &base, char16_t marker)
{
    using namespace HighlightMarker;
    // Starting from the base font each time keeps the bold or italic of one run from reaching the
    // next.
    QFont font = base;
    font.setBold(marker == Keyword);
    font.setItalic(marker == Comment);
    QColor colour = QGuiApplication::palette().color(QPalette::WindowText);
    switch (marker) {
    case String: colour = QColor(128, 0, 0); break;
    case Keyword: colour = QColor(0, 0, 128); break;
    case Number: colour = QColor(255, 0, 0); break;
    case Comment: colour = QColor(0, 128, 0); break;
    default: break;
    }
    p.setFont(font);
    p.setPen(colour);
}

} // namespace highlight_painter

void DrawHighlightedText(const QRect &rect, QPainter &canvas, const QString &s, bool RightToLeft)
{
    using namespace HighlightMarker;
    canvas.save();
    canvas.setClipRect(rect, Qt::IntersectClip);
    const QFont base = canvas.font();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine
                      | (RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    const QColor hitBackground(255, 255, 0);
    bool inHit = false;
    int x = rect.left();
    for (const highlight_painter::Segment &segment : highlight_painter::segments(s)) {
        // QRect::right() is left + width - 1, so with left 0 and width 100 the walk stops once x
        // reaches 100.
        if (x > rect.right())
            break;
        if (segment.marker == HitStart) {
            inHit = true;
            continue;
        }
        if (segment.marker == HitEnd) {
            inHit = false;
            continue;
        }
        if (segment.marker > HitStart && segment.marker < HitEnd)
            continue; // unused marker characters are swallowed
        highlight_painter::applyStyle(canvas, base, segment.marker);
        if (segment.text.isEmpty())
            continue;
        // Measured after applyStyle(), since bold text can be wider than plain text.
        const QFontMetrics metrics(canvas.font());
        const int width = metrics.horizontalAdvance(segment.text);
        const QRect box(x, rect.top(), width, rect.height());
        if (inHit) {
            const int height = std::min(metrics.height(), rect.height());
            // The background is as high as the font, centred, and no higher than rect: a font
            // height of 14 in a height of 20 starts 3 below the top. It is filled before the text,
            // which would otherwise be covered.
            canvas.fillRect(QRect(x, rect.top() + (rect.height() - height) / 2, width, height), hitBackground);
        }
        canvas.drawText(box, flags, segment.text);
        x += width;
    }
    canvas.restore();
}
