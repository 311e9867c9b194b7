#pragma once

// The report templates' Mustache engine. It works on UTF-8 text and renders
// over an ordered JSON document. Beyond the common tags it knows helper calls
// ({{Helper arg}}, {{#Helper arg}}...{{/Helper}}), the list pseudo-values
// -index, -index0, -first, -last and -odd, inline partials ({{<name}}...{{/name}}),
// translation tags ({{"text}}) and two tags of its own: the fixed-width value
// {{@width:name}} and the function marker {{$function value}}.

#include "reporting/reportingerrors.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using TJson = nlohmann::ordered_json;

enum class TSynMustacheTagKind {
    mtVariable,
    mtVariableUnescape,
    mtSection,
    mtInvertedSection,
    mtSectionEnd,
    mtComment,
    mtPartial,
    mtSetPartial,
    mtSetDelimiter,
    mtTranslate,
    mtText,
    mtFormattedText,
    mtFunctionHelper,
};

// The kind's name as the error texts show it ("mtVariable").
std::string SynMustacheTagKindName(TSynMustacheTagKind kind);

struct TSynMustacheTag
{
    TSynMustacheTagKind kind = TSynMustacheTagKind::mtText;
    // The name (trimmed) or, for text, comment, translate and the two added
    // kinds, the text as written.
    std::string value;
    // Offset of the tag in the template text.
    size_t textStart = 0;
    // For sections and inline-partial definitions: the index of the end tag.
    int sectionEnd = -1;
};

// A helper gets the evaluated argument of its tag and returns a value.
using TSynMustacheHelperEvent = std::function<TJson(const TJson &value)>;
using TSynMustacheHelpers = std::vector<std::pair<std::string, TSynMustacheHelperEvent>>;

class TSynMustache;
// Partials passed to a rendering, by name.
using TSynMustachePartials = std::map<std::string, const TSynMustache *>;

// How values are written. Reports choose: HTML escapes every value (the added
// tags' values too), a workbook escapes none.
struct TSynMustacheRenderOptions
{
    bool escapeVariables = true;
    bool escapeAddedTags = false;
    // Asked about every value a name finds: true puts made in its place for
    // the tag. Large data can stand as small markers that become their values
    // only when the template reaches them, one part at a time.
    std::function<bool(const TJson &found, TJson &made)> expand;
    // Handed the output at the end of a tag once it holds flushSize bytes or
    // more; the rendering goes on in an empty output, and Render returns what
    // was not handed on.
    std::function<void(std::string &out)> flush;
    size_t flushSize = size_t(1) << 20;
};

class TSynMustache
{
public:
    // The parsed template of that text, from the process-wide cache or parsed
    // and added to it. The template lives as long as the process.
    static const TSynMustache *Parse(const std::string &text);

    // Renders over the JSON text, which must parse (else ESynMustache).
    std::string RenderJSON(const std::string &json, const TSynMustachePartials *partials = nullptr,
                           const TSynMustacheHelpers *helpers = nullptr,
                           const TSynMustacheRenderOptions &options = {}) const;
    std::string Render(const TJson &context, const TSynMustachePartials *partials = nullptr,
                       const TSynMustacheHelpers *helpers = nullptr,
                       const TSynMustacheRenderOptions &options = {}) const;

    static const TSynMustacheHelpers &HelpersGetStandardList();
    // A copy of helpers with one more helper.
    static TSynMustacheHelpers HelperAdd(const TSynMustacheHelpers &helpers, const std::string &name,
                                         TSynMustacheHelperEvent event);

    const std::string &Template() const { return m_template; }
    const std::vector<TSynMustacheTag> &Tags() const { return m_tags; }
    // The inline partials this template defines.
    const TSynMustachePartials &InlinePartials() const { return m_inlinePartials; }

    explicit TSynMustache(std::string text);

private:
    friend class TSynMustacheRenderer;

    std::string m_template;
    std::vector<TSynMustacheTag> m_tags;
    TSynMustachePartials m_inlinePartials;
};
