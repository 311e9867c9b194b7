#pragma once

// Highlight-marker text: ordinary text in which characters of the Runic block
// mark search hits and token kinds. The tokenizer and the search engine produce
// it; these routines turn it into plain text or HTML (the painter lives with the
// GUI services).

#include <QString>

namespace HighlightMarker {
constexpr char16_t HitStart = 0x16A0;
constexpr char16_t HitEnd = 0x16AF;
constexpr char16_t Identifier = 0x16B0;
constexpr char16_t String = 0x16B1;
constexpr char16_t Operator = 0x16B2;
constexpr char16_t Keyword = 0x16B3;
constexpr char16_t Number = 0x16B4;
constexpr char16_t Comment = 0x16B5;
constexpr char16_t TokenEnd = 0x16B6;
// Every character from First to Last belongs to the marker range.
constexpr char16_t First = HitStart;
constexpr char16_t Last = TokenEnd;

constexpr bool isMarker(char16_t c)
{
    return c >= First && c <= Last;
}
} // namespace HighlightMarker

bool HasHighlightMarkers(const QString &s);
// Hits become "<<*" and "*>>"; every other marker character is dropped.
QString HighlightMarkersToPlainText(const QString &s);
// The text escaped for HTML, its markers turned into "<em>" and "<span>" elements.
QString HighlightMarkersToHTML(const QString &s);

