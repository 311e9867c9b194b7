/*
 * Turns template text into a flat list of tags and text runs and hands that list to a renderer.
 * The constructor parses in three steps: it scans for tags and removes the lines of standalone
 * ones, links sections to their end tags by index, then parses the bodies of inline partials as
 * templates of their own. The last step needs the section ends found by the second. Those bodies
 * go through the same process-wide cache that Parse uses, so a template points at its partials
 * without owning them. A mutex guards that cache.
 */
#include "reporting/mustache/synmustache.h"

#include "reporting/mustache/mustacherenderer.h"

#include <QString>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

bool isBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// For these kinds the constructor keeps the content untrimmed and accepts it empty. Names of the
// other kinds are trimmed and must not be empty, apart from delimiter changes, which have their
// own check.
bool keepsText(TSynMustacheTagKind kind)
{
    switch (kind) {
    case TSynMustacheTagKind::mtComment:
    case TSynMustacheTagKind::mtTranslate:
    case TSynMustacheTagKind::mtText:
    case TSynMustacheTagKind::mtFormattedText:
    case TSynMustacheTagKind::mtFunctionHelper:
        return true;
    default:
        return false;
    }
}

bool mayStandAlone(TSynMustacheTagKind kind)
{
    switch (kind) {
    case TSynMustacheTagKind::mtSection:
    case TSynMustacheTagKind::mtInvertedSection:
    case TSynMustacheTagKind::mtSectionEnd:
    case TSynMustacheTagKind::mtComment:
    case TSynMustacheTagKind::mtSetDelimiter:
        return true;
    default:
        return false;
    }
}

TSynMustacheTagKind kindOf(char c)
{
    switch (c) {
    case '&':
    case '{':
        return TSynMustacheTagKind::mtVariableUnescape;
    case '#':
        return TSynMustacheTagKind::mtSection;
    case '^':
        return TSynMustacheTagKind::mtInvertedSection;
    case '/':
        return TSynMustacheTagKind::mtSectionEnd;
    case '!':
        return TSynMustacheTagKind::mtComment;
    case '>':
        return TSynMustacheTagKind::mtPartial;
    case '<':
        return TSynMustacheTagKind::mtSetPartial;
    case '=':
        return TSynMustacheTagKind::mtSetDelimiter;
    case '"':
        return TSynMustacheTagKind::mtTranslate;
    case '@':
        return TSynMustacheTagKind::mtFormattedText;
    case '$':
        return TSynMustacheTagKind::mtFunctionHelper;
    default:
        return TSynMustacheTagKind::mtVariable;
    }
}

std::string format1(const char *pattern, const std::string &a)
{
    return QString::fromUtf8(pattern).arg(QString::fromStdString(a)).toStdString();
}

std::string format2(const char *pattern, const std::string &a, const std::string &b)
{
    // Both names go into one arg() call, so a "%2" inside the first name is not taken for a
    // placeholder.
    return QString::fromUtf8(pattern).arg(QString::fromStdString(a), QString::fromStdString(b)).toStdString();
}

// A section's name closes with the end tag's name, or with its first word for
// a helper section ({{#If a=b}} ... {{/If}}).
bool closes(const std::string &sectionName, const std::string &endName)
{
    if (sectionName == endName)
        return true;
    // For "If a=b" and "If" the first two characters agree and the character at index 2 is a
    // blank. Without the blank test, "Iffy" would close with "If" as well.
    return sectionName.size() > endName.size() && sectionName.compare(0, endName.size(), endName) == 0
           && sectionName[endName.size()] == ' ';
}

// Where the tag's line starts and where the line after it starts, when the tag
// stands alone on its line (only blanks and tabs around it).
bool standaloneLine(const std::string &text, size_t scanStart, size_t tagStart, size_t tagEnd, bool mustBeFirst,
                    size_t &lineStart, size_t &nextLine)
{
    // scanStart bounds the walk back, since text before it already belongs to an earlier tag. In
    // "a\n  {{#x}}\nb" the tag spans 4 to 10, lineStart becomes 2 and nextLine 11.
    size_t ls = tagStart;
    while (ls > scanStart && isBlankOrTab(text[ls - 1]))
        --ls;
    // A walk stopped by an earlier tag on the same line fails here, because the character before
    // is not a line feed. After a standalone tag, scanning resumes just behind its line feed, so a
    // tag on the next line passes.
    if (ls > 0 && text[ls - 1] != '\n')
        return false;
    if (mustBeFirst && ls != tagStart)
        return false;
    size_t e = tagEnd;
    while (e < text.size() && isBlankOrTab(text[e]))
        ++e;
    if (e == text.size()) {
        nextLine = e;
    } else if (text[e] == '\n') {
        nextLine = e + 1;
    } else if (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') {
        nextLine = e + 2;
    } else {
        return false;
    }
    lineStart = ls;
    return true;
}

struct ParseCache
{
    std::mutex lock;
    // The unique_ptr keeps a template at its address when the map rehashes, which the raw pointers
    // given out by Parse rely on.
    std::unordered_map<std::string, std::unique_ptr<TSynMustache>> templates;
};

ParseCache &parseCache()
{
    static ParseCache cache;
    return cache;
}

} // namespace

std::string SynMustacheTagKindName(TSynMustacheTagKind kind)
{
    // The order must follow the enum, whose value is the unchecked index.
    static const char *const names[] = {"mtVariable", "mtVariableUnescape", "mtSection", "mtInvertedSection",
                                        "mtSectionEnd", "mtComment", "mtPartial", "mtSetPartial",
                                        "mtSetDelimiter", "mtTranslate", "mtText", "mtFormattedText",
                                        "mtFunctionHelper"};
    return names[static_cast<int>(kind)];
}

TSynMustache::TSynMustache(std::string text) : m_template(std::move(text))
{
    const std::string &t = m_template;
    std::string open = "{{";
    std::string close = "}}";
    // Where each tag's removed text starts and where scanning went on after it,
    // for the bodies of inline partials.
    std::vector<std::pair<size_t, size_t>> spans;
    size_t pos = 0;
    // Adds a text tag and its span together, because tag i and span i must describe the same
    // piece; empty runs add neither.
    auto addText = [&](size_t from, size_t to) {
        if (to > from) {
            m_tags.push_back({TSynMustacheTagKind::mtText, t.substr(from, to - from), from, -1});
            spans.emplace_back(from, to);
        }
    };
    while (pos < t.size()) {
        const size_t tagStart = t.find(open, pos);
        if (tagStart == std::string::npos) {
            addText(pos, t.size());
            break;
        }
        const size_t contentStart = tagStart + open.size();
        const size_t closePos = t.find(close, contentStart);
        if (closePos == std::string::npos)
            throw ESynMustache(QStringLiteral("Unfinished {{tag \"%1\"").arg(QString::fromStdString(t.substr(tagStart))));
        size_t tagEnd = closePos + close.size();
        std::string content = t.substr(contentStart, closePos - contentStart);
        TSynMustacheTagKind kind = TSynMustacheTagKind::mtVariable;
        if (!content.empty()) {
            kind = kindOf(content[0]);
            if (kind != TSynMustacheTagKind::mtVariable)
                content.erase(0, 1);
            // In "{{{a}}}" the first "}}" is found at 4, so tagEnd is 6 and the third brace there
            // is taken in to make it 7. Otherwise that brace would show up as text.
            if (t[contentStart] == '{' && tagEnd < t.size() && t[tagEnd] == '}')
                ++tagEnd;
        }
        std::string value = keepsText(kind) ? content : MustacheTrim(content);
        if (kind == TSynMustacheTagKind::mtSetDelimiter) {
            // With its marker removed, "{{=<% %>=}}" leaves "<% %>=": two characters, a blank, two
            // characters and "=". Both delimiters are therefore exactly two characters long.
            if (content.size() != 6 || content[5] != '=' || content[2] != ' ')
                throw ESynMustache(QStringLiteral("mtSetDelimiter syntax is e.g. {{=<% %>=}}"));
            open = content.substr(0, 2);
            close = content.substr(3, 2);
            if (open.find(' ') != std::string::npos || close.find(' ') != std::string::npos)
                throw ESynMustache(QStringLiteral("mtSetDelimiter syntax is e.g. {{=<% %>=}}"));
        } else if (!keepsText(kind) && value.empty()) {
            throw ESynMustache(QStringLiteral("Void %1 identifier").arg(QString::fromStdString(SynMustacheTagKindName(kind))));
        }
        size_t textEnd = tagStart;
        size_t next = tagEnd;
        const bool standaloneKind = mayStandAlone(kind) || kind == TSynMustacheTagKind::mtPartial;
        size_t lineStart = 0;
        size_t nextLine = 0;
        // A standalone tag takes its whole line with it, both the blanks before and the line break
        // after, so it leaves no empty line in the output.
        if (standaloneKind
            && standaloneLine(t, pos, tagStart, tagEnd, kind == TSynMustacheTagKind::mtPartial, lineStart, nextLine)) {
            textEnd = lineStart;
            next = nextLine;
        }
        addText(pos, textEnd);
        m_tags.push_back({kind, std::move(value), tagStart, -1});
        spans.emplace_back(textEnd, next);
        pos = next;
    }

    // Match sections with their ends.
    std::vector<int> open_;
    for (int i = 0; i < static_cast<int>(m_tags.size()); ++i) {
        const TSynMustacheTag &tag = m_tags[i];
        switch (tag.kind) {
        case TSynMustacheTagKind::mtSection:
        case TSynMustacheTagKind::mtInvertedSection:
        case TSynMustacheTagKind::mtSetPartial:
            open_.push_back(i);
            break;
        case TSynMustacheTagKind::mtSectionEnd: {
            if (open_.empty())
                throw ESynMustache(QString::fromStdString(format1("Unexpected section end {{/%1}}", tag.value)));
            TSynMustacheTag &section = m_tags[open_.back()];
            if (!closes(section.value, tag.value))
                throw ESynMustache(QString::fromStdString(format2("Got {{/%1}}, expected {{/%2}}", tag.value, section.value)));
            section.sectionEnd = i;
            open_.pop_back();
            break;
        }
        default:
            break;
        }
    }
    if (!open_.empty())
        throw ESynMustache(QString::fromStdString(format1("Missing section end {{/%1}}", m_tags[open_.back()].value)));

    for (int i = 0; i < static_cast<int>(m_tags.size()); ++i) {
        const TSynMustacheTag &tag = m_tags[i];
        if (tag.kind != TSynMustacheTagKind::mtSetPartial)
            continue;
        // The loop above has thrown for an unmatched definition, so sectionEnd is valid here. For
        // "{{<p}}hi{{/p}}" the spans are 0-6, 6-8 and 8-14, and the body is the 2 characters from
        // 6.
        const size_t bodyStart = spans[i].second;
        const size_t bodyEnd = spans[tag.sectionEnd].first;
        // Nested definitions are visited too and are thus also registered with the outer template;
        // a later definition of the same name replaces an earlier one.
        m_inlinePartials[tag.value] = Parse(t.substr(bodyStart, bodyEnd > bodyStart ? bodyEnd - bodyStart : 0));
    }
}

const TSynMustache *TSynMustache::Parse(const std::string &text)
{
    ParseCache &cache = parseCache();
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        auto found = cache.templates.find(text);
        if (found != cache.templates.end())
            return found->second.get();
    }
    // Parsed outside the lock: parsing an inline partial looks the cache up again.
    auto parsed = std::make_unique<TSynMustache>(text);
    std::lock_guard<std::mutex> guard(cache.lock);
    // If another thread added the same text meanwhile, emplace keeps that entry and this copy is
    // dropped, so callers share one template.
    auto [it, inserted] = cache.templates.emplace(text, std::move(parsed));
    return it->second.get();
}

std::string TSynMustache::RenderJSON(const std::string &json, const TSynMustachePartials *partials,
                                     const TSynMustacheHelpers *helpers, const TSynMustacheRenderOptions &options) const
{
    TJson context = TJson::parse(json, nullptr, false);
    if (context.is_discarded())
        throw ESynMustache(QStringLiteral("The data to render is not valid JSON"));
    return Render(context, partials, helpers, options);
}

std::string TSynMustache::Render(const TJson &context, const TSynMustachePartials *partials,
                                 const TSynMustacheHelpers *helpers, const TSynMustacheRenderOptions &options) const
{
    TSynMustacheRenderer renderer(*this, partials, helpers, options);
    return renderer.render(context);
}

TSynMustacheHelpers TSynMustache::HelperAdd(const TSynMustacheHelpers &helpers, const std::string &name,
                                            TSynMustacheHelperEvent event)
{
    TSynMustacheHelpers result = helpers;
    // Appended without a search for the name, so an existing helper of that name stays in the list
    // ahead of it.
    result.emplace_back(name, std::move(event));
    return result;
}
