#pragma once

#include "reporting/mustache/synmustache.h"

#include <string>
#include <vector>

// The text a value writes: nothing for null, numbers as their JSON number
// text, strings as they are, true and false, other values as JSON.
std::string MustacheValueText(const TJson &value);
// Null, false, the empty text and the empty list render no section.
bool MustacheValueIsFalsy(const TJson &value);
// s without leading and trailing blanks and control characters.
std::string MustacheTrim(const std::string &s);
// Entities for & < > " and '.
void MustacheAppendEscaped(std::string &out, const std::string &text);

// One rendering: its context stack and output. Not shared between threads.
class TSynMustacheRenderer
{
public:
    TSynMustacheRenderer(const TSynMustache &root, const TSynMustachePartials *partials,
                         const TSynMustacheHelpers *helpers, const TSynMustacheRenderOptions &options);

    std::string render(const TJson &context);

private:
    struct Context
    {
        const TJson *value = nullptr;
        // For a list section: the list is value, the current element is at index.
        int index = -1;
        const TJson &current() const { return index < 0 ? *value : (*value)[static_cast<size_t>(index)]; }
    };

    // A looked-up value: a pointer into the data, or a value made for the tag.
    struct Value
    {
        const TJson *ptr = nullptr;
        TJson owned;
        const TJson &get() const { return ptr ? *ptr : owned; }
    };

    void renderRange(const TSynMustache &tmpl, int from, int to);
    void renderSection(const TSynMustache &tmpl, int i, bool inverted);
    void renderPartial(const TSynMustache &tmpl, const std::string &name);
    void writeValue(const TJson &value, bool escape);
    void writeAddedTagText(const std::string &text);
    std::string formattedText(const std::string &text);
    std::string functionMarker(const std::string &text);

    Value lookup(const std::string &name);
    // found, or the value the options' expand makes of it, kept in result.
    const TJson *expanded(const TJson *found, Value &result);
    // The text of a value written whole: a list or object holding markers is
    // written with every marker made into its value, as the data stood before.
    std::string valueText(const TJson &value);
    void expandAll(TJson &value);
    bool callHelper(const std::string &name, Value &result);
    Value evaluateArgument(const std::string &text);
    Value evaluateItem(const std::string &text);
    const TSynMustacheHelperEvent *findHelper(const std::string &name) const;

    const TSynMustache &m_root;
    const TSynMustachePartials *m_partials;
    const TSynMustacheHelpers *m_helpers;
    TSynMustacheRenderOptions m_options;
    std::vector<Context> m_contexts;
    // Partials being rendered with the context they entered with: a partial
    // that comes back to itself without entering other data never ends.
    std::vector<std::pair<const TSynMustache *, const TJson *>> m_activePartials;
    std::string m_out;
};
