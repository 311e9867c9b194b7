#pragma once

// Highlight-marker text: ordinary text in which characters of the Runic block
// mark search hits and token kinds. The tokenizer and the search engine produce
// it; these routines turn it into plain text or HTML (the painter lives with the
// GUI services).

#include <QString>

#include <string_view>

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

namespace highlight_markers {

// Whether a marker opens or closes an element: a hit's start or end, a token's
// start (one of the token kinds) or end. The other marker characters are text.
constexpr bool opensOrCloses(char16_t c)
{
    using namespace HighlightMarker;
    return c == HitStart || c == HitEnd || c == TokenEnd || (c >= Identifier && c <= Comment);
}

// The elements' tags as HTML text.
struct HtmlTags
{
    static constexpr std::string_view hitStart = "<em class=\"hl\">";
    static constexpr std::string_view hitEnd = "</em>";
    static constexpr std::string_view tokenEnd = "</span>";
    static constexpr std::string_view tokenStart(char16_t c)
    {
        using namespace HighlightMarker;
        switch (c) {
        case Identifier: return "<span class=\"idf\">";
        case String: return "<span class=\"str\">";
        case Operator: return "<span class=\"op\">";
        case Keyword: return "<span class=\"kw\">";
        case Number: return "<span class=\"num\">";
        case Comment: return "<span class=\"cmt\">";
        default: return {};
        }
    }
};

// The same tags inside a JSON string: their quotes escaped.
struct JsonHtmlTags
{
    static constexpr std::string_view hitStart = R"(<em class=\"hl\">)";
    static constexpr std::string_view hitEnd = HtmlTags::hitEnd;
    static constexpr std::string_view tokenEnd = HtmlTags::tokenEnd;
    static constexpr std::string_view tokenStart(char16_t c)
    {
        using namespace HighlightMarker;
        switch (c) {
        case Identifier: return R"(<span class=\"idf\">)";
        case String: return R"(<span class=\"str\">)";
        case Operator: return R"(<span class=\"op\">)";
        case Keyword: return R"(<span class=\"kw\">)";
        case Number: return R"(<span class=\"num\">)";
        case Comment: return R"(<span class=\"cmt\">)";
        default: return {};
        }
    }
};

// The markers say which token and whether a hit the text is in; a hit may start
// in one token and end in another. The elements are opened only before text and
// always nested: a token's "<span>" outside, a hit's "<em>" inside it, the hit
// closed and opened again where a token ends or starts within it. `put` takes
// each tag's text, from `Tags`.
template <typename Put, typename Tags = HtmlTags>
class NestedMarkup
{
public:
    explicit NestedMarkup(Put put) : m_put(put) {}

    // Takes a marker for which opensOrCloses() holds.
    void marker(char16_t c)
    {
        using namespace HighlightMarker;
        if (c == HitStart)
            m_wantHit = true;
        else if (c == HitEnd)
            m_wantHit = false;
        else if (c == TokenEnd)
            m_wantToken = 0;
        else {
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
                m_put(Tags::tokenEnd);
            m_token = m_wantToken;
            m_tokenNumber = m_wantTokenNumber;
            if (m_token)
                m_put(Tags::tokenStart(m_token));
        }
        if (m_wantHit && !m_hit)
            m_put(Tags::hitStart);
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
            m_put(Tags::hitEnd);
        m_hit = false;
    }

    Put m_put;
    char16_t m_token = 0;
    char16_t m_wantToken = 0;
    int m_tokenNumber = 0;
    int m_wantTokenNumber = 0;
    bool m_hit = false;
    bool m_wantHit = false;
};

} // namespace highlight_markers

bool HasHighlightMarkers(const QString &s);
// Hits become "<<*" and "*>>"; every other marker character is dropped.
QString HighlightMarkersToPlainText(const QString &s);
// The text escaped for HTML, its markers turned into "<em>" and "<span>" elements.
QString HighlightMarkersToHTML(const QString &s);

