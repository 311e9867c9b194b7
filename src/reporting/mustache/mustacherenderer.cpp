/*
 * Renders a parsed template by walking its flat list of tags and appending to one output buffer.
 * Sections recurse into an index range of the same list, partials into the list of another
 * template. Names are resolved through a stack of contexts from the innermost outwards, after a
 * try at reading them as a helper call. A looked-up value either points into the caller's data or
 * is owned by the lookup's result, so both must outlive their use. Two optional hooks take part:
 * expand replaces values as they are found, and flush receives the output in pieces.
 */
#include "reporting/mustache/mustacherenderer.h"

#include "core/system/conversions.h"

#include <QString>

#include <exception>
#include <string>
#include <string_view>

namespace {

bool equalsIgnoringCase(const std::string &a, const char *b)
{
    const QString qa = QString::fromStdString(a);
    return qa.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Partials may call each other over nested data; a deeper nesting than this is
// a template that never ends.
constexpr size_t maxPartialDepth = 200;

} // namespace

std::string MustacheValueText(const TJson &value)
{
    switch (value.type()) {
    case TJson::value_t::null:
    case TJson::value_t::discarded:
        return {};
    case TJson::value_t::string:
        return value.get_ref<const std::string &>();
    case TJson::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    default:
        // Bytes that are not valid UTF-8 are written as the replacement character; by default the
        // dump would throw on them.
        return value.dump(-1, ' ', false, TJson::error_handler_t::replace);
    }
}

bool MustacheValueIsFalsy(const TJson &value)
{
    switch (value.type()) {
    case TJson::value_t::null:
    case TJson::value_t::discarded:
        return true;
    case TJson::value_t::boolean:
        return !value.get<bool>();
    case TJson::value_t::string:
        return value.get_ref<const std::string &>().empty();
    case TJson::value_t::array:
        return value.empty();
    default:
        // Numbers and objects always count as set, even 0 and {}: a section over a count of 0 is
        // rendered.
        return false;
    }
}

std::string MustacheTrim(const std::string &s)
{
    size_t b = 0;
    size_t e = s.size();
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
    // negative and be trimmed as blanks.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

void MustacheAppendEscaped(std::string &out, const std::string &text)
{
    // Runs of plain characters are copied whole: most values hold no character to escape.
    size_t plainFrom = 0;
    // plainFrom is the start of the text not copied yet. For "a<b" the loop stops at 1, copies
    // "a", adds the entity and moves plainFrom to 2; the append after the loop brings the "b".
    for (size_t i = 0; i < text.size(); ++i) {
        std::string_view entity;
        switch (text[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        case '\'':
            entity = "&#39;";
            break;
        default:
            // This continues the for loop, so a plain character is left for a later append.
            continue;
        }
        out.append(text, plainFrom, i - plainFrom);
        out.append(entity);
        plainFrom = i + 1;
    }
    out.append(text, plainFrom, std::string::npos);
}

// The template, partials and helpers are held by reference or pointer and must outlive the
// renderer; the options are copied.
TSynMustacheRenderer::TSynMustacheRenderer(const TSynMustache &root, const TSynMustachePartials *partials,
                                           const TSynMustacheHelpers *helpers, const TSynMustacheRenderOptions &options)
    : m_root(root), m_partials(partials), m_helpers(helpers), m_options(options)
{
}

std::string TSynMustacheRenderer::render(const TJson &context)
{
    m_out.clear();
    m_out.reserve(m_root.Template().size() * 2);
    m_contexts.clear();
    // The root context stays at the bottom for the whole rendering, so m_contexts.back() is valid
    // everywhere below. Index -1 marks a context that is the value itself and not an element of a
    // list.
    m_contexts.push_back({&context, -1});
    renderRange(m_root, 0, static_cast<int>(m_root.Tags().size()));
    // With a flush hook this is just the rest that has not been handed over yet.
    return std::move(m_out);
}

void TSynMustacheRenderer::renderRange(const TSynMustache &tmpl, int from, int to)
{
    const std::vector<TSynMustacheTag> &tags = tmpl.Tags();
    for (int i = from; i < to; ++i) {
        const TSynMustacheTag &tag = tags[i];
        switch (tag.kind) {
        case TSynMustacheTagKind::mtText:
        case TSynMustacheTagKind::mtTranslate:
            m_out += tag.value;
            break;
        case TSynMustacheTagKind::mtVariable:
        case TSynMustacheTagKind::mtVariableUnescape: {
            const Value v = lookup(tag.value);
            writeValue(v.get(), tag.kind == TSynMustacheTagKind::mtVariable && m_options.escapeVariables);
            break;
        }
        case TSynMustacheTagKind::mtSection:
        case TSynMustacheTagKind::mtInvertedSection:
            renderSection(tmpl, i, tag.kind == TSynMustacheTagKind::mtInvertedSection);
            // sectionEnd is the index of the closing tag; the loop's increment then steps past it,
            // as the body was already dealt with by renderSection.
            i = tag.sectionEnd;
            break;
        case TSynMustacheTagKind::mtSetPartial:
            // The definition of an inline partial writes nothing where it stands; its body is
            // rendered when a partial tag calls it.
            i = tag.sectionEnd;
            break;
        case TSynMustacheTagKind::mtPartial:
            renderPartial(tmpl, tag.value);
            break;
        case TSynMustacheTagKind::mtComment:
        case TSynMustacheTagKind::mtSetDelimiter:
        case TSynMustacheTagKind::mtSectionEnd:
            break;
        case TSynMustacheTagKind::mtFormattedText:
            writeAddedTagText(formattedText(tag.value));
            break;
        case TSynMustacheTagKind::mtFunctionHelper:
            writeAddedTagText(functionMarker(tag.value));
            break;
        default:
            throw ESynMustache(QStringLiteral("Kind=%1 not implemented yet")
                                   .arg(QString::fromStdString(SynMustacheTagKindName(tag.kind))));
        }
        // Nested ranges run this check too, so a long list is handed over while it is being
        // rendered. A piece may exceed flushSize, because the size is tested after a tag has been
        // written.
        if (m_options.flush && m_out.size() >= m_options.flushSize) {
            m_options.flush(m_out);
            m_out.clear();
        }
    }
}

void TSynMustacheRenderer::renderSection(const TSynMustache &tmpl, int i, bool inverted)
{
    const TSynMustacheTag &tag = tmpl.Tags()[i];
    const int bodyFrom = i + 1;
    const int bodyTo = tag.sectionEnd;

    Value helperResult;
    // A helper's result serves only as a condition: the body is rendered once, in the unchanged
    // context, even when the result is a list.
    if (callHelper(tag.value, helperResult)) {
        if (MustacheValueIsFalsy(helperResult.get()) != inverted)
            return;
        renderRange(tmpl, bodyFrom, bodyTo);
        return;
    }

    // top refers into m_contexts, which may reallocate while a body is rendered, so it must not be
    // read after renderRange.
    const Context &top = m_contexts.back();
    if (top.index >= 0) {
        const int count = static_cast<int>(top.value->size());
        // -1 means the name is none of these, 0 and 1 are its answer. Rows count from one, so -odd
        // holds at index 0, 2 and so on. Only the innermost context is asked: inside an object
        // section nested in the list, these names are looked up as ordinary data.
        int pseudo = -1;
        if (equalsIgnoringCase(tag.value, "-first"))
            pseudo = top.index == 0;
        else if (equalsIgnoringCase(tag.value, "-last"))
            pseudo = top.index == count - 1;
        else if (equalsIgnoringCase(tag.value, "-odd"))
            pseudo = (top.index % 2) == 0;
        if (pseudo >= 0) {
            if ((pseudo == 1) != inverted)
                renderRange(tmpl, bodyFrom, bodyTo);
            return;
        }
    }

    // This local has to live until the body is done, since the contexts pushed below point to it
    // when the value was made for the tag.
    const Value value = lookup(tag.value);
    const TJson &v = value.get();
    const bool falsy = MustacheValueIsFalsy(v);
    if (inverted) {
        if (falsy)
            renderRange(tmpl, bodyFrom, bodyTo);
        return;
    }
    if (falsy)
        return;
    if (v.is_array()) {
        const int count = static_cast<int>(v.size());
        for (int k = 0; k < count; ++k) {
            // The list is pushed with the position, not the bare element, which lets -first, -last
            // and -index know where they are.
            m_contexts.push_back({&v, k});
            renderRange(tmpl, bodyFrom, bodyTo);
            m_contexts.pop_back();
        }
        return;
    }
    // Plain values are pushed as well, so that {{.}} writes them; named lookups pass over them to
    // the objects further out.
    m_contexts.push_back({&v, -1});
    renderRange(tmpl, bodyFrom, bodyTo);
    m_contexts.pop_back();
}

void TSynMustacheRenderer::renderPartial(const TSynMustache &tmpl, const std::string &name)
{
    const TSynMustache *partial = nullptr;
    // The calling template's own inline partials win over those of the root, and both win over the
    // partials given from outside. A name found nowhere writes nothing.
    auto own = tmpl.InlinePartials().find(name);
    if (own != tmpl.InlinePartials().end()) {
        partial = own->second;
    } else if (auto outer = m_root.InlinePartials().find(name); outer != m_root.InlinePartials().end()) {
        partial = outer->second;
    } else if (m_partials) {
        if (auto given = m_partials->find(name); given != m_partials->end())
            partial = given->second;
    }
    if (!partial)
        return;
    // Data is told apart by address: a tree template calling itself for each child passes, as
    // every child is another element.
    const TJson *data = &m_contexts.back().current();
    for (const auto &[active, activeData] : m_activePartials) {
        if (active == partial && activeData == data)
            throw ESynMustache(QStringLiteral("Partial {{>%1}} includes itself without entering other data")
                                   .arg(QString::fromStdString(name)));
    }
    // This limit stops the recursions the address test can't see, such as data that expand makes
    // anew at each level.
    if (m_activePartials.size() >= maxPartialDepth)
        throw ESynMustache(QStringLiteral("Partial {{>%1}} nests too deep").arg(QString::fromStdString(name)));
    m_activePartials.emplace_back(partial, data);
    renderRange(*partial, 0, static_cast<int>(partial->Tags().size()));
    m_activePartials.pop_back();
}

void TSynMustacheRenderer::writeValue(const TJson &value, bool escape)
{
    if (value.is_null())
        return;
    // A text is written straight from the data without a copy; any other value needs made, which
    // must live as long as text points to it.
    const std::string *text = nullptr;
    std::string made;
    if (value.is_string()) {
        text = &value.get_ref<const std::string &>();
    } else {
        made = valueText(value);
        text = &made;
    }
    if (escape)
        MustacheAppendEscaped(m_out, *text);
    else
        m_out += *text;
}

// Formatted texts and function markers have their own escape option, separate from the one for
// variables.
void TSynMustacheRenderer::writeAddedTagText(const std::string &text)
{
    if (m_options.escapeAddedTags)
        MustacheAppendEscaped(m_out, text);
    else
        m_out += text;
}

std::string TSynMustacheRenderer::formattedText(const std::string &text)
{
    // The form is width, an optional r for right alignment, a colon and a name. With the value
    // "ab", "5:x" gives "ab" and three blanks, "5r:x" three blanks and "ab". Without a colon the
    // text is written as it stands.
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return text;
    QString width = QString::fromStdString(text.substr(0, colon));
    const std::string name = MustacheTrim(text.substr(colon + 1));
    bool right = false;
    if (width.endsWith(QLatin1Char('r'), Qt::CaseInsensitive)) {
        right = true;
        width.chop(1);
    }
    const int w = StrToInt(width);
    if (w <= 0)
        return {};
    const Value v = lookup(name);
    QString s = QString::fromStdString(valueText(v.get()));
    // The last argument makes both calls cut a value that is too long, and both keep its start:
    // "abcdef" in width 3 gives "abc" on either side.
    s = right ? s.rightJustified(w, QLatin1Char(' '), true) : s.leftJustified(w, QLatin1Char(' '), true);
    if (right && s.size() > w)
        s = s.left(w);
    return s.left(w).toStdString();
}

std::string TSynMustacheRenderer::functionMarker(const std::string &text)
{
    const std::string t = MustacheTrim(text);
    static const std::string delimiters = " \t\r\n;-+*/=()[].,\":<>'";
    // The word ends at the first delimiter and the rest is looked up as a name: "Page total" with
    // a total of 12 gives "$Page:12", and "Page" alone gives "$Page:".
    size_t end = t.find_first_of(delimiters);
    if (end == std::string::npos)
        end = t.size();
    const std::string word = t.substr(0, end);
    const std::string rest = MustacheTrim(t.substr(end));
    std::string shown;
    if (!rest.empty())
        shown = valueText(lookup(rest).get());
    return "$" + word + ":" + shown;
}

const TSynMustacheHelperEvent *TSynMustacheRenderer::findHelper(const std::string &name) const
{
    if (!m_helpers)
        return nullptr;
    // Names are compared exactly, and the first match wins.
    for (const auto &[helperName, event] : *m_helpers) {
        if (helperName == name)
            return &event;
    }
    return nullptr;
}

bool TSynMustacheRenderer::callHelper(const std::string &name, Value &result)
{
    // Without a blank the tag is an ordinary name, so data may have a field called like a helper.
    // The search starts at 1 because a blank in front separates nothing.
    const size_t blank = name.find(' ', 1);
    if (blank == std::string::npos || !m_helpers)
        return false;
    const TSynMustacheHelperEvent *helper = findHelper(name.substr(0, blank));
    if (!helper)
        return false;
    try {
        const Value argument = evaluateArgument(MustacheTrim(name.substr(blank + 1)));
        // ptr takes precedence in get(), so it must be null for the owned result to be seen.
        result.ptr = nullptr;
        result.owned = (*helper)(argument.get());
    } catch (const std::exception &) {
        // Standard exceptions from the argument or the helper come out as one error that quotes
        // the whole tag.
        throw ESynMustache(QStringLiteral("failed to process %1").arg(QString::fromStdString(name)));
    }
    return true;
}

TSynMustacheRenderer::Value TSynMustacheRenderer::lookup(const std::string &name)
{
    Value result;
    if (name == ".") {
        result.ptr = &m_contexts.back().current();
        return result;
    }
    if (callHelper(name, result))
        return result;

    // -index counts from 1 and -index0 from 0. Unlike -first and -last, it is also answered from
    // further out, by the nearest enclosing list.
    const bool isIndex = name.size() >= 6 && equalsIgnoringCase(name.substr(0, 6), "-index");
    for (auto it = m_contexts.rbegin(); it != m_contexts.rend(); ++it) {
        if (it->index >= 0 && isIndex) {
            result.owned = it->index + ((name.size() > 6 && name[6] == '0') ? 0 : 1);
            return result;
        }
        const TJson &current = it->current();
        if (!current.is_object())
            continue;
        // A dotted path: the first name decides the context, the rest follows it.
        size_t dot = name.find('.');
        auto first = current.find(dot == std::string::npos ? name : name.substr(0, dot));
        // Only a missing first name moves the search outwards. If the inner object has a but no
        // a.b, the result is null even when an outer one has a.b.
        if (first == current.end())
            continue;
        const TJson *v = m_options.expand ? expanded(&*first, result) : &*first;
        while (dot != std::string::npos && v) {
            const size_t next = name.find('.', dot + 1);
            const std::string part = name.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
            dot = next;
            const TJson *step = nullptr;
            if (v->is_object()) {
                auto f = v->find(part);
                step = f == v->end() ? nullptr : &*f;
            } else if (v->is_array() && !part.empty() && part.find_first_not_of("0123456789") == std::string::npos) {
                // Elements are counted from 0: items.0.name is the name of the first one, and an
                // index past the end gives null.
                const size_t k = std::stoul(part);
                step = k < v->size() ? &(*v)[k] : nullptr;
            }
            if (step && v == &result.owned) {
                // The path goes on inside a value made for this tag: the part it needs is kept, the rest let go.
                TJson kept = std::move(*const_cast<TJson *>(step));
                result.owned = std::move(kept);
                // Pointing step back at result.owned keeps the test above true for the following
                // names of the path.
                step = &result.owned;
            }
            v = step && m_options.expand ? expanded(step, result) : step;
        }
        // The path broke off, and a value made on the way must not be mistaken for the result.
        if (!v)
            result.owned = TJson();
        // A pointer to the result's own member would be wrong in any copy of it, so an owned value
        // is marked by a null ptr instead.
        result.ptr = v == &result.owned ? nullptr : v;
        return result;
    }
    return result;
}

const TJson *TSynMustacheRenderer::expanded(const TJson *found, Value &result)
{
    if (!m_options.expand)
        return found;
    // The hook fills a separate value because found may lie inside result.owned, which can be
    // overwritten only after it has been read.
    TJson made;
    if (!m_options.expand(*found, made))
        return found;
    result.owned = std::move(made);
    return &result.owned;
}

std::string TSynMustacheRenderer::valueText(const TJson &value)
{
    if (!m_options.expand || !value.is_structured())
        return MustacheValueText(value);
    // The caller's data is const and other contexts may point into it, so the markers are replaced
    // in a copy. Plain values skip this.
    TJson whole = value;
    expandAll(whole);
    return MustacheValueText(whole);
}

void TSynMustacheRenderer::expandAll(TJson &value)
{
    TJson made;
    // A value is replaced before its parts are visited, so markers inside the replacement are
    // expanded too.
    if (m_options.expand(value, made))
        value = std::move(made);
    if (value.is_structured()) {
        for (TJson &part : value)
            expandAll(part);
    }
}

TSynMustacheRenderer::Value TSynMustacheRenderer::evaluateItem(const std::string &text)
{
    const std::string t = MustacheTrim(text);
    if (t == ".")
        return lookup(t);
    if (!t.empty()) {
        const char c = t[0];
        if (c == '"' || (c >= '1' && c <= '9') || c == '[' || c == '{' || t == "true" || t == "false" || t == "null") {
            // A text that merely starts like JSON fails to parse without throwing and is then
            // looked up: 15 is a number, 1st a name.
            TJson parsed = TJson::parse(t, nullptr, false);
            if (!parsed.is_discarded()) {
                Value v;
                v.owned = std::move(parsed);
                return v;
            }
        }
    }
    return lookup(t);
}

TSynMustacheRenderer::Value TSynMustacheRenderer::evaluateArgument(const std::string &text)
{
    if (text == ".")
        return lookup(text);
    // Only the part before the first blank decides the form, so a comma or operator later in the
    // argument does not split it.
    const std::string head = text.substr(0, text.find(' '));
    const char first = text.empty() ? '\0' : text[0];
    // JSON is ruled out first, since its own commas and texts would otherwise be taken for
    // separators.
    const bool isJson = first == '[' || first == '{';
    // The comma is tested before the operators, so "a,b>c" is a list of two. The split runs over
    // the whole text and each item is evaluated by itself: a,"x" becomes the value of a and the
    // text x.
    if (!isJson && head.find(',') != std::string::npos) {
        Value v;
        v.owned = TJson::array();
        size_t start = 0;
        while (true) {
            const size_t comma = text.find(',', start);
            v.owned.push_back(evaluateItem(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)).get());
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return v;
    }
    const size_t op = isJson ? std::string::npos : head.find_first_of("<=>");
    if (op != std::string::npos) {
        // For "qty>=10" op is 3 and opLen 2, giving the value of qty, ">=" and 10, the three
        // elements the If helper expects. The right side is cut from text, not head, so a quoted
        // text there may hold blanks.
        size_t opLen = 1;
        if (op + 1 < text.size() && (text[op + 1] == '=' || text[op + 1] == '>'))
            opLen = 2;
        Value v;
        v.owned = TJson::array();
        v.owned.push_back(evaluateItem(text.substr(0, op)).get());
        v.owned.push_back(text.substr(op, opLen));
        v.owned.push_back(evaluateItem(text.substr(op + opLen)).get());
        return v;
    }
    return evaluateItem(text);
}
