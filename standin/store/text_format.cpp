/*
 * Writes a module as line-based text and parses that text back. write_text puts out a header
 * block, one block per palette cell and then the object tree, parent before children, each object
 * with its depth as LEVEL and the chain it hangs from. Parser rebuilds the tree from the order of
 * the blocks and their levels; quoted texts leave the line scheme, and read_quoted then moves the
 * shared read position past them. The first error ends the parse, and read_text hands back an
 * empty module. What quote and write_color_name encode must match what read_quoted and read_color
 * decode.
 */
#include "formats.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace standin {
namespace textfmt {

constexpr const char *kEol = "\r\n";

const char *state_tag(PropState s)
{
    switch (s) {
    case PropState::Default: return " [default]";
    // A changed property carries no tag, so read_object takes a missing tag as Changed.
    case PropState::Changed: return "";
    case PropState::Inherited: return " [inherited]";
    case PropState::ChangedInherited: return " [changed inherited]";
    }
    return "";
}

void quote(std::string &out, std::string_view text)
{
    out += "<<\"";
    // The loop variable is unsigned so that bytes from 0x80 up are not taken for control
    // characters below.
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += kEol;
        } else if (c < 0x20 && c != '\t') {
            // A carriage return of the text itself is escaped here as \x0D. Left raw, it would be
            // read back as part of a line end or refused as stray.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "\">>";
}

void write_value(std::string &out, const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Boolean: out += v.number ? "TRUE" : "FALSE"; break;
    case Value::Kind::Number: out += std::to_string(v.number); break;
    case Value::Kind::Text: quote(out, v.text); break;
    }
}

// Colour names as hexadecimal byte pairs: groups of four bytes, 32 bytes a line,
// the last group filled with zero bytes.
void write_color_name(std::string &out, const std::string &name)
{
    static const char digits[] = "0123456789ABCDEF";
    std::size_t n = name.size();
    // Rounds up to a multiple of four: "red" has 3 bytes, becomes 4 and is written as "72656400".
    // read_color stops at the zero byte. An empty name writes no line at all.
    std::size_t padded = (n + 3) / 4 * 4;
    std::string line;
    for (std::size_t i = 0; i < padded; ++i) {
        unsigned char c = i < n ? static_cast<unsigned char>(name[i]) : 0;
        line += digits[c >> 4];
        line += digits[c & 15];
        // Tested before the multiple of four, since 32 is one too; a full line thus ends without a
        // blank.
        if ((i + 1) % 32 == 0) {
            out += line + kEol;
            line.clear();
        } else if ((i + 1) % 4 == 0) {
            line += ' ';
        }
    }
    if (!line.empty())
        out += line + kEol;
}

void write_object(std::string &out, const Object &o, int level, const std::string &chain)
{
    out += "DEFINE  " + o.type + kEol;
    out += "   LEVEL = " + std::to_string(level) + kEol;
    // The top object has no chain, and read_object refuses one at level 0.
    if (level > 0)
        out += "   CHAIN = " + chain + kEol;
    for (const Property &p : o.properties) {
        out += "   " + p.name + state_tag(p.state) + " = ";
        write_value(out, p.value);
        out += kEol;
    }
    for (const auto &[key, value] : o.extras) {
        out += "   EXTRA " + key + " = ";
        quote(out, value);
        out += kEol;
    }
    out += std::string("END") + kEol + kEol;
    // Children follow the parent's END as blocks of their own. The parser attaches each to the
    // nearest earlier object one level up, so this order must stay.
    for (const Chain &c : o.chains)
        for (const auto &child : c.objects)
            write_object(out, *child, level + 1, c.property);
}

bool parse_int(std::string_view s, long long low, long long high, long long &out)
{
    // Twelve characters at most keep v far below the limit of long long, so the sum below cannot
    // overflow.
    if (s.empty() || s.size() > 12)
        return false;
    std::size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size())
        return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    if (s[0] == '-')
        v = -v;
    if (v < low || v > high)
        return false;
    out = v;
    return true;
}

class Parser {
public:
    explicit Parser(std::string_view t) : text(t) {}

    ReadResult parse(Module &module)
    {
        module = Module{};
        // The path from the top object down to the one read last; the module owns the objects, the
        // stack only points at them.
        std::vector<Object *> stack;
        // Keyed by cell number, which finds duplicates and puts the palette in ascending order
        // whatever the order in the text.
        std::map<int, PaletteCell> cells;
        bool header = false;
        std::string l;
        while (next_line(l)) {
            if (l.empty())
                continue;
            if (l.rfind("DEFINE  ", 0) != 0)
                return fail("expected a DEFINE line");
            std::string kind = l.substr(8);
            if (kind == "F50MODULE") {
                if (header)
                    return fail("second module header");
                if (!read_header(module))
                    return failure();
                header = true;
            } else if (!header) {
                return fail("the module header must come first");
            } else if (kind == "VG_COLOR") {
                PaletteCell cell;
                if (!read_color(cell))
                    return failure();
                if (!cells.emplace(cell.cell, cell).second)
                    return fail("colour cell defined twice");
            } else if (valid_name(kind)) {
                if (!read_object(kind, module, stack))
                    return failure();
            } else {
                return fail("bad block name");
            }
        }
        if (!module.root)
            return ReadResult::failure("no module object");
        if (kind_of(module) == ModuleKind::Unknown)
            return ReadResult::failure("the top object is not a module");
        for (auto &[n, c] : cells)
            module.palette.push_back(std::move(c));
        return {};
    }

private:
    ReadResult failure() { return ReadResult::failure("line " + std::to_string(line) + ": " + error); }
    ReadResult fail(const std::string &m)
    {
        error = m;
        return failure();
    }
    // Returns false so that a reader can report and leave in one statement. An earlier message is
    // kept and not overwritten.
    bool err(const std::string &m)
    {
        if (error.empty())
            error = m;
        return false;
    }

    bool next_line(std::string &out)
    {
        if (pos >= text.size())
            return false;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        // Kept because value_offset needs the raw position of the line once pos has moved on.
        lineStart = pos;
        std::string_view l = text.substr(pos, end - pos);
        // At a last line without a line feed this lands one past the end, which the >= test above
        // allows for.
        pos = end + 1;
        ++line;
        // Takes CRLF and plain LF files alike; only one carriage return is dropped.
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        out.assign(l);
        return true;
    }

    // A "   NAME = value" line; value is left at the text after " = ".
    bool split(const std::string &l, std::string &name, std::string &rest)
    {
        if (l.rfind("   ", 0) != 0)
            return err("expected a property line");
        // The first " = " splits the line, so the value may contain another. "   A [default] =
        // TRUE" gives "A [default]" and "TRUE".
        std::size_t eq = l.find(" = ", 3);
        if (eq == std::string::npos)
            return err("expected \" = \"");
        name = l.substr(3, eq - 3);
        rest = l.substr(eq + 3);
        return true;
    }

    // Reads a quoted text whose opening quote starts at offset `at` of the raw
    // text; it may run over several lines, after which reading goes on with the
    // line that follows the closing quote.
    bool read_quoted(std::size_t at, std::string &out)
    {
        if (text.substr(at, 3) != "<<\"")
            return err("expected a quoted text");
        std::size_t p = at + 3;
        out.clear();
        while (p < text.size()) {
            char c = text[p];
            if (c == '\\') {
                if (p + 1 >= text.size())
                    return err("unfinished escape");
                char e = text[p + 1];
                if (e == '\\' || e == '"') {
                    out += e;
                    p += 2;
                } else if (e == 'x' && p + 3 < text.size() && hexval(text[p + 2]) >= 0 && hexval(text[p + 3]) >= 0) {
                    out += static_cast<char>(hexval(text[p + 2]) * 16 + hexval(text[p + 3]));
                    p += 4;
                } else {
                    return err("bad escape");
                }
            } else if (c == '"') {
                // A quote inside the text is escaped by quote, so a bare one can only be the end
                // mark.
                if (text.substr(p, 3) != "\">>")
                    return err("unescaped quote in text");
                p += 3;
                std::size_t end = text.find('\n', p);
                if (end == std::string_view::npos)
                    end = text.size();
                std::string_view tail = text.substr(p, end - p);
                if (!tail.empty() && tail != "\r")
                    return err("text after the closing quote");
                // The next call of next_line starts on the line after the closing quote. line
                // already counts the closing line, since each break in the text raised it.
                pos = end + 1;
                return true;
            } else if (c == '\r') {
                // CRLF shrinks to one line feed, the reverse of what quote writes; a lone LF is
                // taken as it is.
                if (p + 1 >= text.size() || text[p + 1] != '\n')
                    return err("stray carriage return in text");
                out += '\n';
                ++line;
                p += 2;
            } else {
                if (c == '\n')
                    ++line;
                out += c;
                ++p;
            }
        }
        return err("unterminated text");
    }
    static int hexval(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

    // Offset in the raw text of the value of the last line read.
    std::size_t value_offset(const std::string &l) const { return lineStart + l.find(" = ") + 3; }

    bool read_value(const std::string &l, const std::string &rest, Value &v)
    {
        if (rest.rfind("<<\"", 0) == 0) {
            v.kind = Value::Kind::Text;
            // rest holds only the first line of the text, so the quoted form is read from the raw
            // text at value_offset. That works only while l is the last line read.
            return read_quoted(value_offset(l), v.text);
        }
        if (rest == "TRUE" || rest == "FALSE") {
            v = Value::boolean(rest == "TRUE");
            return true;
        }
        long long n;
        // Numbers must fit into 32 bits; 2147483648 is refused as a bad value.
        if (parse_int(rest, INT32_MIN, INT32_MAX, n)) {
            v = Value::num(static_cast<std::int32_t>(n));
            return true;
        }
        return err("bad value");
    }

    bool read_header(Module &module)
    {
        std::string l, name, rest;
        bool revision = false, saved = false;
        for (;;) {
            if (!next_line(l))
                return err("block without END");
            if (l == "END")
                break;
            if (!split(l, name, rest))
                return false;
            long long n;
            // The range test is part of the condition, so a known name with a bad number ends up
            // in "bad header line".
            if (name == "FORMAT_REVISION" && parse_int(rest, 0, 65535, n)) {
                if (n != kFormatRevision)
                    return err("unknown format revision");
                revision = true;
            } else if (name == "SAVED_BY" && parse_int(rest, 0, kMaxSavedBy, n)) {
                module.savedBy = static_cast<std::uint32_t>(n);
                saved = true;
            } else {
                return err("bad header line");
            }
        }
        return revision && saved ? true : err("incomplete module header");
    }

    bool read_color(PaletteCell &cell)
    {
        std::string l, name, rest, hex;
        bool haveCell = false, inName = false, haveName = false;
        for (;;) {
            if (!next_line(l))
                return err("block without END");
            // Between the opening and the closing mark, lines are raw digits and not properties,
            // so this test must come before split.
            if (inName) {
                if (l == "\">>") {
                    inName = false;
                    haveName = true;
                } else {
                    hex += l;
                }
                continue;
            }
            if (l.empty())
                continue;
            if (l == "END")
                break;
            if (l == "<<\"") {
                inName = true;
                hex.clear();
                continue;
            }
            if (!split(l, name, rest))
                return false;
            long long n;
            // NAME_LENGTH is only checked for its range; the end of the name comes from the zero
            // byte below. Missing RED, GREEN or BLUE lines leave the cell's initial values.
            if (name == "CELLID" && parse_int(rest, 0, 255, n)) {
                cell.cell = static_cast<int>(n);
                haveCell = true;
            } else if (name == "NAME_LENGTH" && parse_int(rest, 0, 100000, n)) {
            } else if (name == "COLOR_NAME" && rest == "(BINARY)") {
            } else if ((name == "RED" || name == "GREEN" || name == "BLUE") && parse_int(rest, 0, 65535, n)) {
                (name == "RED" ? cell.red : name == "GREEN" ? cell.green : cell.blue) = static_cast<std::uint16_t>(n);
            } else {
                return err("bad colour line");
            }
        }
        if (!haveCell || !haveName)
            return err("incomplete colour cell");
        std::string digits;
        for (char c : hex)
            if (c != ' ')
                digits += c;
        if (digits.size() % 2)
            return err("odd number of digits in a colour name");
        cell.name.clear();
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            int hi = hexval(digits[i]), lo = hexval(digits[i + 1]);
            if (hi < 0 || lo < 0)
                return err("bad digit in a colour name");
            // The first zero byte ends the name and drops the padding: "72656400" gives "red".
            if (hi == 0 && lo == 0)
                break;
            cell.name += static_cast<char>(hi * 16 + lo);
        }
        return true;
    }

    bool read_object(const std::string &type, Module &module, std::vector<Object *> &stack)
    {
        auto object = std::make_unique<Object>();
        object->type = type;
        // -1 marks that no LEVEL has been read; it serves both the test for a second LEVEL and the
        // one for a missing LEVEL.
        long long level = -1;
        std::string chain, l, name, rest;
        for (;;) {
            if (!next_line(l))
                return err("block without END");
            if (l == "END")
                break;
            if (!split(l, name, rest))
                return false;
            if (name == "LEVEL") {
                if (level >= 0 || !parse_int(rest, 0, kMaxDepth, level))
                    return err("bad LEVEL");
            } else if (name == "CHAIN") {
                if (!chain.empty() || !valid_name(rest))
                    return err("bad CHAIN");
                chain = rest;
            } else if (name.rfind("EXTRA ", 0) == 0) {
                std::string key = name.substr(6);
                if (!valid_name(key))
                    return err("bad extra name");
                std::string value;
                if (!read_quoted(value_offset(l), value))
                    return false;
                object->extras.emplace_back(key, std::move(value));
            } else {
                Property p;
                // Splits "A [default]" into the name "A" and the tag " [default]"; substr with
                // npos takes the whole name when there is no tag.
                std::size_t bracket = name.find(" [");
                std::string tag = bracket == std::string::npos ? "" : name.substr(bracket);
                p.name = name.substr(0, bracket);
                if (!valid_name(p.name))
                    return err("bad property name");
                if (tag.empty())
                    p.state = PropState::Changed;
                else if (tag == " [default]")
                    p.state = PropState::Default;
                else if (tag == " [inherited]")
                    p.state = PropState::Inherited;
                else if (tag == " [changed inherited]")
                    p.state = PropState::ChangedInherited;
                else
                    return err("bad property state");
                if (!read_value(l, rest, p.value))
                    return false;
                object->properties.push_back(std::move(p));
            }
        }
        if (level < 0)
            return err("object without LEVEL");
        if (level == 0) {
            if (module.root)
                return err("second module object");
            if (!chain.empty())
                return err("module object with CHAIN");
            module.root = std::move(object);
            stack.assign(1, module.root.get());
            return true;
        }
        if (chain.empty())
            return err("object without CHAIN");
        // The stack must hold a parent at depth level - 1. With only the top object on it, size 1,
        // LEVEL = 2 fails, as does a child that comes before the top object.
        if (stack.size() < static_cast<std::size_t>(level))
            return err("LEVEL skips a level");
        // Cuts the stack back to the new object's parent. With the top object and one object each
        // at levels 1 and 2 on it, a new object at level 1 leaves just the top, hangs below it and
        // becomes the last entry.
        stack.resize(static_cast<std::size_t>(level));
        Object &added = stack.back()->add(chain, std::move(object));
        stack.push_back(&added);
        return true;
    }

    // A view: the caller's text must outlive the parser.
    std::string_view text;
    std::size_t pos = 0;
    std::size_t lineStart = 0;
    // Raised before a line is handled, so messages count from 1.
    int line = 0;
    std::string error;
};

}  // namespace textfmt

std::string write_text(const Module &module)
{
    using namespace textfmt;
    std::string out;
    out += std::string("DEFINE  F50MODULE") + kEol;
    out += "   FORMAT_REVISION = " + std::to_string(kFormatRevision) + kEol;
    out += "   SAVED_BY = " + std::to_string(module.savedBy) + kEol;
    out += std::string("END") + kEol + kEol;
    for (const PaletteCell &c : module.palette) {
        out += std::string("DEFINE  VG_COLOR") + kEol;
        out += "   CELLID = " + std::to_string(c.cell) + kEol;
        out += "   NAME_LENGTH = " + std::to_string(c.name.size()) + kEol;
        out += std::string("   COLOR_NAME = (BINARY)") + kEol;
        // The name stands on lines of its own between the two marks, which read_color looks for as
        // whole lines.
        out += std::string("<<\"") + kEol;
        write_color_name(out, c.name);
        out += std::string("\">>") + kEol;
        out += "   RED = " + std::to_string(c.red) + kEol;
        out += "   GREEN = " + std::to_string(c.green) + kEol;
        out += "   BLUE = " + std::to_string(c.blue) + kEol;
        out += std::string("END") + kEol + kEol;
    }
    // A module without a top object gives a text that read_text refuses with "no module object".
    if (module.root)
        write_object(out, *module.root, 0, {});
    return out;
}

ReadResult read_text(std::string_view text, Module &module)
{
    textfmt::Parser parser(text);
    ReadResult r = parser.parse(module);
    // A failed parse can leave a half-built tree, so the caller gets an empty module instead.
    if (!r.ok)
        module = Module{};
    return r;
}

}  // namespace standin
