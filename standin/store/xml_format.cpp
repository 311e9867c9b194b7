/*
 * Writes a module as an XML text and reads such a text back. Writing is one pass: write_xml emits
 * the document element, write_object walks the object tree below it, and attr escapes the values
 * taken from the module. Reading has two stages: Parser turns the text into a plain tree of
 * Element nodes, then build turns that tree into Objects and checks names, states and number
 * ranges. read_xml drives both stages and reads the palette itself. Both directions take the
 * module element's name from root_element, and the reader stops at the first error.
 */
#include "formats.h"

#include "d2f_abi.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace standin {
namespace xmlfmt {

// write_xml writes this name and read_xml compares against it, so a changed string makes documents
// already written unreadable. Unknown leaves the switch and shares the final return.
const char *root_element(ModuleKind kind)
{
    switch (kind) {
    case ModuleKind::Form: return "FormModule";
    case ModuleKind::Menu: return "MenuModule";
    case ModuleKind::ObjectLibrary: return "ObjectLibrary";
    case ModuleKind::PlsqlLibrary: return "LibraryModule";
    case ModuleKind::Unknown: break;
    }
    return "Unknown";
}

// The strings must stay the same as those build compares with, or a written state is refused on
// reading. The last return only serves a value outside the enumeration.
const char *state_name(PropState s)
{
    switch (s) {
    case PropState::Default: return "default";
    case PropState::Changed: return "changed";
    case PropState::Inherited: return "inherited";
    case PropState::ChangedInherited: return "changed-inherited";
    }
    return "changed";
}

// Attribute values: markup characters and control bytes as references; other
// bytes stand as they are, which the ISO-8859-1 declaration makes exact.
void attr(std::string &out, const char *name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    for (unsigned char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // XML readers turn a raw line break or tab in an attribute into a blank, so control
            // bytes have to go out as references. A line feed, byte 10, becomes "&#xA;".
            if (c < 0x20) {
                // The longest result is six characters, as in "&#x1F;", so with the terminator it
                // fits into eight.
                char buf[8];
                std::snprintf(buf, sizeof buf, "&#x%X;", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Writes one object and, by recursion, all objects below it. The chain argument names the list of
// the parent that holds this object; write_xml passes an empty one for the root, which stands in
// no list.
void write_object(std::string &out, const Object &o, int depth, const char *element, const std::string &chain)
{
    std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + "<" + element;
    attr(out, "type", o.type);
    if (!chain.empty())
        attr(out, "chain", chain);
    // An object without content is closed in its own tag; any other gets the end tag at the
    // bottom, which must repeat the same element name for Parser to accept it.
    if (o.properties.empty() && o.extras.empty() && o.chains.empty()) {
        out += "/>\n";
        return;
    }
    out += ">\n";
    for (const Property &p : o.properties) {
        out += indent + "  <Property";
        attr(out, "name", p.name);
        // Changed is the one state left out, and build reads a missing state attribute as Changed.
        // The two places have to agree.
        if (p.state != PropState::Changed)
            attr(out, "state", state_name(p.state));
        // Text carries no kind attribute, and build takes a value without kind as text. The text
        // "12" therefore stays apart from the number 12, which is written with kind="number".
        switch (p.value.kind) {
        case Value::Kind::Boolean:
            attr(out, "kind", "boolean");
            attr(out, "value", p.value.number ? "true" : "false");
            break;
        case Value::Kind::Number:
            attr(out, "kind", "number");
            attr(out, "value", std::to_string(p.value.number));
            break;
        case Value::Kind::Text: attr(out, "value", p.value.text); break;
        }
        out += "/>\n";
    }
    for (const auto &[key, value] : o.extras) {
        out += indent + "  <Extra";
        attr(out, "key", key);
        attr(out, "value", value);
        out += "/>\n";
    }
    // The list name goes into each child, not into an element around them. Walking list by list
    // keeps the objects of one list next to each other, which build insists on.
    for (const Chain &c : o.chains)
        for (const auto &child : c.objects)
            write_object(out, *child, depth + 1, "Object", c.property);
    out += indent + "</" + element + ">\n";
}

// A parsed element before any meaning is given to it. Attributes stay in document order and Parser
// doesn't look for repeated names; get returns the first match, or null when there is none. The
// pointer goes into this element, so it holds only while the attributes stay unchanged.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Element> children;

    const std::string *get(std::string_view key) const
    {
        for (const auto &[k, v] : attributes)
            if (k == key)
                return &v;
        return nullptr;
    }
};

// A reader for the XML this file writes: elements, attributes, the declaration,
// white space between elements and character references below 256.
class Parser {
public:
    // Only a view is kept, so the text must outlive the parser.
    explicit Parser(std::string_view t) : text(t) {}

    // Accepts an optional declaration, one element and white space around them. The declaration is
    // skipped up to "?>" without being read, so the encoding named there has no effect. On false,
    // error holds the reason.
    bool document(Element &root)
    {
        skip_space();
        if (text.substr(pos, 5) == "<?xml") {
            std::size_t end = text.find("?>", pos);
            if (end == std::string_view::npos)
                return fail("unterminated declaration");
            pos = end + 2;
        }
        skip_space();
        if (!element(root, 0))
            return false;
        skip_space();
        return pos == text.size() ? true : fail("content after the document element");
    }

    // Set by the first failure and empty until then.
    std::string error;

private:
    // Returns false so that a caller can report and leave in one statement. The first message is
    // kept, with the offset where reading stood at that moment.
    bool fail(const std::string &m)
    {
        if (error.empty())
            error = m + " at offset " + std::to_string(pos);
        return false;
    }
    void skip_space()
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '\t'))
            ++pos;
    }
    static bool name_char(char c)
    {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // above 127 can have.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' || c == '.';
    }
    bool name(std::string &out)
    {
        std::size_t start = pos;
        while (pos < text.size() && name_char(text[pos]))
            ++pos;
        // An empty name is an error, and 200 characters is the longest one accepted.
        if (pos == start || pos - start > 200)
            return fail("bad name");
        out.assign(text.substr(start, pos - start));
        return true;
    }
    // Expects pos at the opening quote and leaves it just behind the closing one. Either quote may
    // enclose the value, and the other kind may then stand inside it unescaped.
    bool value(std::string &out)
    {
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
            return fail("expected a quoted value");
        char q = text[pos++];
        out.clear();
        while (pos < text.size() && text[pos] != q) {
            char c = text[pos];
            if (c == '<')
                return fail("'<' in a value");
            if (c != '&') {
                out += c;
                ++pos;
                continue;
            }
            std::size_t semi = text.find(';', pos);
            // The semicolon must come within ten characters of the ampersand, so a stray ampersand
            // fails here and doesn't swallow text up to some distant semicolon.
            if (semi == std::string_view::npos || semi - pos > 10)
                return fail("bad reference");
            std::string_view ref = text.substr(pos + 1, semi - pos - 1);
            if (ref == "amp")
                out += '&';
            else if (ref == "lt")
                out += '<';
            else if (ref == "gt")
                out += '>';
            else if (ref == "quot")
                out += '"';
            else if (ref == "apos")
                out += '\'';
            else if (ref.size() >= 2 && ref[0] == '#') {
                // Digits are gathered by base: "&#x1F;" gives 1, then 1 * 16 + 15 = 31. The limit
                // is tested after each digit, so v can't overflow however many follow; "&#256;"
                // goes 2, 25, 256 and fails.
                unsigned long v = 0;
                bool hex = ref[1] == 'x';
                std::string_view digits = ref.substr(hex ? 2 : 1);
                if (digits.empty())
                    return fail("bad reference");
                for (char d : digits) {
                    int dv = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                             : hex && std::isxdigit(static_cast<unsigned char>(d))
                                 ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                                 : -1;
                    if (dv < 0)
                        return fail("bad reference");
                    v = v * (hex ? 16 : 10) + static_cast<unsigned long>(dv);
                    if (v > 255)
                        return fail("character reference beyond 255");
                }
                // The value is at most 255 and becomes exactly one byte. Zero passes too and puts
                // a NUL into the string.
                out += static_cast<char>(v);
            } else {
                return fail("unknown entity");
            }
            pos = semi + 1;
        }
        if (pos >= text.size())
            return fail("unterminated value");
        ++pos;
        return true;
    }
    // Reads one element with everything below it, from its '<' to just behind its end, and calls
    // itself for children.
    bool element(Element &e, int depth)
    {
        // The Module element has depth 0 and the module's root object depth 1, so an object at
        // build's limit kMaxDepth stands at kMaxDepth + 1 and its properties at kMaxDepth + 2. The
        // bound also limits the recursion on hostile or broken nesting.
        if (depth > kMaxDepth + 2)
            return fail("elements nested too deeply");
        if (pos >= text.size() || text[pos] != '<')
            return fail("expected an element");
        ++pos;
        if (!name(e.name))
            return false;
        for (;;) {
            skip_space();
            if (pos >= text.size())
                return fail("unterminated tag");
            if (text.substr(pos, 2) == "/>") {
                pos += 2;
                return true;
            }
            if (text[pos] == '>') {
                ++pos;
                break;
            }
            std::pair<std::string, std::string> a;
            if (!name(a.first))
                return false;
            skip_space();
            if (pos >= text.size() || text[pos] != '=')
                return fail("expected '='");
            ++pos;
            skip_space();
            if (!value(a.second))
                return false;
            e.attributes.push_back(std::move(a));
        }
        // Only child elements or the end tag may follow. Character data between tags fails in the
        // nested call with "expected an element", and so does the end of the text, where substr
        // gives an empty view.
        for (;;) {
            skip_space();
            if (text.substr(pos, 2) == "</") {
                pos += 2;
                std::string closing;
                if (!name(closing))
                    return false;
                skip_space();
                if (closing != e.name || pos >= text.size() || text[pos] != '>')
                    return fail("mismatched end tag");
                ++pos;
                return true;
            }
            Element child;
            if (!element(child, depth + 1))
                return false;
            e.children.push_back(std::move(child));
        }
    }

    std::string_view text;
    std::size_t pos = 0;
};

// Accepts a missing attribute as null and answers false, so callers can pass the result of get
// directly. Twelve characters can't overflow a long long, and out is written only on success.
bool to_int(const std::string *s, long long low, long long high, long long &out)
{
    if (!s || s->empty() || s->size() > 12)
        return false;
    char *end = nullptr;
    long long v = std::strtoll(s->c_str(), &end, 10);
    // A character left over after the digits, as in "12a", makes the text invalid.
    if (*end || v < low || v > high)
        return false;
    out = v;
    return true;
}

// Fills o from e and recurses for nested objects. On false, error is set and o may be half filled,
// so the caller has to discard it. The element's own name isn't checked here; for the root
// read_xml does that afterwards.
bool build(const Element &e, Object &o, std::string &error, int depth)
{
    if (depth > kMaxDepth)
        return (error = "objects nested too deeply"), false;
    const std::string *type = e.get("type");
    if (!type || !valid_name(*type))
        return (error = "object without a valid type"), false;
    o.type = *type;
    for (const Element &c : e.children) {
        if (c.name == "Property") {
            Property p;
            const std::string *name = c.get("name"), *value = c.get("value"), *state = c.get("state"),
                              *kind = c.get("kind");
            if (!name || !valid_name(*name) || !value)
                return (error = "property without name or value"), false;
            p.name = *name;
            if (!state || *state == "changed")
                p.state = PropState::Changed;
            else if (*state == "default")
                p.state = PropState::Default;
            else if (*state == "inherited")
                p.state = PropState::Inherited;
            else if (*state == "changed-inherited")
                p.state = PropState::ChangedInherited;
            else
                return (error = "bad property state"), false;
            long long n;
            // A kind that is present must fit its value: "boolean" takes only true or false,
            // "number" only the 32-bit range, and any other kind is an error.
            if (!kind)
                p.value = Value::str(*value);
            else if (*kind == "boolean" && (*value == "true" || *value == "false"))
                p.value = Value::boolean(*value == "true");
            else if (*kind == "number" && to_int(value, INT32_MIN, INT32_MAX, n))
                p.value = Value::num(static_cast<std::int32_t>(n));
            else
                return (error = "bad property value of " + p.name), false;
            o.properties.push_back(std::move(p));
        } else if (c.name == "Extra") {
            const std::string *key = c.get("key"), *value = c.get("value");
            if (!key || !valid_name(*key) || !value)
                return (error = "extra without key or value"), false;
            o.extras.emplace_back(*key, *value);
        } else if (c.name == "Object") {
            // Lists A, A, B pass; A, B, A fails at the third object, because A exists already and
            // the last list is B.
            const std::string *chain = c.get("chain");
            if (!chain || !valid_name(*chain))
                return (error = "object without chain"), false;
            // The objects of one list stand together.
            if (o.chain(*chain) && o.chains.back().property != *chain)
                return (error = "objects of one list are apart"), false;
            // The child joins its parent only once it is complete, so a failed one is freed here.
            auto child = std::make_unique<Object>();
            if (!build(c, *child, error, depth + 1))
                return false;
            o.add(*chain, std::move(child));
        } else {
            return (error = "unexpected element " + c.name), false;
        }
    }
    return true;
}

}  // namespace xmlfmt

// The palette follows the module element in the order it is stored. read_xml wants rising cell
// numbers, so the palette must be sorted by cell to be readable again. A module without a root is
// written without a module element, which read_xml refuses.
std::string write_xml(const Module &module)
{
    using namespace xmlfmt;
    std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    out += "<Module version=\"" + std::to_string(module.savedBy) + "\" xmlns=\"" D2F_XML_NAMESPACE "\" revision=\""
           + std::to_string(kFormatRevision) + "\">\n";
    if (module.root)
        write_object(out, *module.root, 1, root_element(kind_of(module)), {});
    for (const PaletteCell &c : module.palette) {
        out += "  <Color";
        attr(out, "cell", std::to_string(c.cell));
        attr(out, "name", c.name);
        attr(out, "red", std::to_string(c.red));
        attr(out, "green", std::to_string(c.green));
        attr(out, "blue", std::to_string(c.blue));
        out += "/>\n";
    }
    out += "</Module>\n";
    return out;
}

// Replaces whatever module held before. Its content counts only when the result is a success.
ReadResult read_xml(std::string_view text, Module &module)
{
    using namespace xmlfmt;
    module = Module{};
    Parser parser(text);
    Element doc;
    if (!parser.document(doc))
        return ReadResult::failure(parser.error);
    long long n;
    if (doc.name != "Module" || !to_int(doc.get("version"), 0, kMaxSavedBy, n))
        return ReadResult::failure("not a module document");
    module.savedBy = static_cast<std::uint32_t>(n);
    long long revision;
    // The revision must match exactly; neither older nor newer ones are read.
    if (!to_int(doc.get("revision"), 0, 65535, revision) || revision != kFormatRevision)
        return ReadResult::failure("unknown format revision");
    std::string error;
    // Starts below 0 so that cell 0 is accepted. Each cell must be greater than the one before,
    // which rules out duplicates as well: 3 followed by 3 fails.
    int lastCell = -1;
    for (const Element &e : doc.children) {
        if (e.name == "Color") {
            PaletteCell c;
            // The comparison with lastCell comes last in the condition, after to_int has set cell.
            // The range checks make the later casts to 16 bits lossless.
            long long cell, r, g, b;
            const std::string *name = e.get("name");
            if (!name || name->find('\0') != std::string::npos || !to_int(e.get("cell"), 0, 255, cell) || !to_int(e.get("red"), 0, 65535, r)
                || !to_int(e.get("green"), 0, 65535, g) || !to_int(e.get("blue"), 0, 65535, b) || cell <= lastCell)
                return ReadResult::failure("bad colour cell");
            lastCell = static_cast<int>(cell);
            module.palette.push_back({static_cast<int>(cell), *name, static_cast<std::uint16_t>(r),
                                      static_cast<std::uint16_t>(g), static_cast<std::uint16_t>(b)});
            continue;
        }
        // Every element other than Color is taken as the module element, and there may be just
        // one.
        if (module.root)
            return ReadResult::failure("second module element");
        module.root = std::make_unique<Object>();
        if (!build(e, *module.root, error, 0)) {
            module = Module{};
            return ReadResult::failure(error);
        }
        // The kind comes from the module that was built, so the element name can be compared only
        // after build has succeeded.
        if (e.name != root_element(kind_of(module))) {
            module = Module{};
            return ReadResult::failure("module element does not match its type");
        }
    }
    if (!module.root)
        return ReadResult::failure("no module element");
    return {};
}

}  // namespace standin
