/*
 * Turns a module into one checksummed byte string and back. Writing walks the object tree twice:
 * NameTable gathers the names, then write_object emits the tree with indexes into that table, so
 * the table must be complete before the first object goes out. Reading checks header, length and
 * checksum before it parses names, colour cells and root object. Reader keeps a position and the
 * first error, and read_object must take fields in exactly the order write_object puts them.
 */
#include "formats.h"

#include <cstring>
#include <unordered_map>

namespace standin {
namespace binfmt {

constexpr char kMagic[8] = {'\x89', 'S', 'F', 'M', '\r', '\n', '\x1a', '\n'};
// Magic, revision, flags, saving version and payload length: 20 bytes. The payload starts here and
// a four-byte checksum follows it.
constexpr std::size_t kHeaderSize = 8 + 2 + 2 + 4 + 4;

class Writer {
public:
    void u8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v)
    {
        // Low byte first on any host: 0x1234 goes out as 34 12, and through u32 0x12345678 becomes
        // 78 56 34 12.
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void str(std::string_view s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        out.append(s);
    }
    std::string out;
};

// Names of types, properties and extras are written once and referred to by index.
class NameTable {
public:
    std::uint32_t index(const std::string &name)
    {
        // The size is taken before the push, so a new name gets the position it is about to
        // occupy; a known name keeps its old index.
        auto [it, added] = map.emplace(name, static_cast<std::uint32_t>(names.size()));
        if (added)
            names.push_back(name);
        return it->second;
    }
    // Must visit the same names as write_object: one missed here would be added only after the
    // table was written, and its index would be out of range on reading.
    void collect(const Object &o)
    {
        index(o.type);
        for (const Property &p : o.properties)
            index(p.name);
        for (const auto &e : o.extras)
            index(e.first);
        for (const Chain &c : o.chains) {
            index(c.property);
            for (const auto &child : c.objects)
                collect(*child);
        }
    }
    std::vector<std::string> names;
    std::unordered_map<std::string, std::uint32_t> map;
};

// Puts the type index first, then properties, extras and chains, each list behind its count.
// Children follow depth first with no byte length, so an object can't be skipped without parsing
// it.
void write_object(Writer &w, NameTable &names, const Object &o)
{
    w.u32(names.index(o.type));
    w.u32(static_cast<std::uint32_t>(o.properties.size()));
    for (const Property &p : o.properties) {
        w.u32(names.index(p.name));
        w.u8(static_cast<std::uint8_t>(p.state));
        w.u8(static_cast<std::uint8_t>(p.value.kind));
        switch (p.value.kind) {
        case Value::Kind::Boolean: w.u8(p.value.number ? 1 : 0); break;
        case Value::Kind::Number: w.u32(static_cast<std::uint32_t>(p.value.number)); break;
        case Value::Kind::Text: w.str(p.value.text); break;
        }
    }
    w.u32(static_cast<std::uint32_t>(o.extras.size()));
    for (const auto &[key, value] : o.extras) {
        w.u32(names.index(key));
        w.str(value);
    }
    w.u32(static_cast<std::uint32_t>(o.chains.size()));
    for (const Chain &c : o.chains) {
        w.u32(names.index(c.property));
        w.u32(static_cast<std::uint32_t>(c.objects.size()));
        for (const auto &child : c.objects)
            write_object(w, names, *child);
    }
}

// Bounds-checked cursor over bytes it does not own. A failed read may leave the position inside a
// value, so callers stop at the first false.
class Reader {
public:
    explicit Reader(std::string_view b) : bytes(b) {}
    bool u8(std::uint8_t &v)
    {
        if (pos + 1 > bytes.size())
            return fail("truncated");
        v = static_cast<std::uint8_t>(bytes[pos++]);
        return true;
    }
    bool u16(std::uint16_t &v)
    {
        std::uint8_t a, b;
        if (!u8(a) || !u8(b))
            return false;
        v = static_cast<std::uint16_t>(a | (b << 8));
        return true;
    }
    bool u32(std::uint32_t &v)
    {
        std::uint16_t a, b;
        if (!u16(a) || !u16(b))
            return false;
        v = a | (static_cast<std::uint32_t>(b) << 16);
        return true;
    }
    bool str(std::string &s)
    {
        std::uint32_t n;
        if (!u32(n))
            return false;
        // Comparing with what is left, instead of adding n to pos, can't overflow for a huge n.
        if (n > left())
            return fail("text length beyond the end of the file");
        s.assign(bytes.substr(pos, n));
        pos += n;
        return true;
    }
    // A count of entries that take at least minSize bytes each.
    bool count(std::uint32_t &n, std::size_t minSize)
    {
        if (!u32(n))
            return false;
        // Bounds n before a caller reserves or loops on it: with 100 bytes left and minSize 6, 16
        // entries pass and 17 (102 bytes) fail.
        if (static_cast<std::uint64_t>(n) * minSize > left())
            return fail("count beyond the end of the file");
        return true;
    }
    std::size_t left() const { return bytes.size() - pos; }
    bool fail(const char *m)
    {
        // The first message wins, so a caller may add a general one after a failed read without
        // hiding the cause.
        if (error.empty())
            error = m;
        return false;
    }
    std::string_view bytes;
    std::size_t pos = 0;
    std::string error;
};

bool read_name(Reader &r, const std::vector<std::string> &names, std::string &out)
{
    std::uint32_t i;
    if (!r.u32(i))
        return false;
    if (i >= names.size())
        return r.fail("name index out of range");
    out = names[i];
    // Table entries are checked when an object refers to them, not when the table is loaded.
    return valid_name(out) ? true : r.fail("bad name");
}

bool read_object(Reader &r, const std::vector<std::string> &names, Object &o, int depth)
{
    // The root comes in at depth 0, so kMaxDepth + 1 levels are accepted; the limit bounds the
    // recursion.
    if (depth > kMaxDepth)
        return r.fail("objects nested too deeply");
    if (!read_name(r, names, o.type))
        return false;
    std::uint32_t n;
    // Six is the name index plus the state and kind bytes. The value adds at least one more, so
    // the bound never refuses a valid list.
    if (!r.count(n, 6))
        return false;
    o.properties.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        Property p;
        std::uint8_t state, kind;
        if (!read_name(r, names, p.name) || !r.u8(state) || !r.u8(kind))
            return false;
        if (state > 3 || kind > 2)
            return r.fail("bad property state or kind");
        p.state = static_cast<PropState>(state);
        p.value.kind = static_cast<Value::Kind>(kind);
        if (p.value.kind == Value::Kind::Boolean) {
            std::uint8_t b;
            if (!r.u8(b) || b > 1)
                return r.fail("bad boolean");
            p.value.number = b;
        } else if (p.value.kind == Value::Kind::Number) {
            std::uint32_t v;
            if (!r.u32(v))
                return false;
            p.value.number = static_cast<std::int32_t>(v);
        } else if (!r.str(p.value.text)) {
            return false;
        }
        o.properties.push_back(std::move(p));
    }
    if (!r.count(n, 8))
        return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::pair<std::string, std::string> e;
        if (!read_name(r, names, e.first) || !r.str(e.second))
            return false;
        o.extras.push_back(std::move(e));
    }
    if (!r.count(n, 8))
        return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        Chain c;
        std::uint32_t m;
        // The smallest child takes 16 bytes, a type index and three zero counts. The count goes
        // into m because n still bounds the outer loop.
        if (!read_name(r, names, c.property) || !r.count(m, 16))
            return false;
        if (m == 0)
            return r.fail("empty object list");
        // c is not in o.chains yet, so a hit means an earlier list with the same property.
        if (o.chain(c.property))
            return r.fail("object list given twice");
        for (std::uint32_t j = 0; j < m; ++j) {
            auto child = std::make_unique<Object>();
            if (!read_object(r, names, *child, depth + 1))
                return false;
            // Points at the object, not the chain, so it stays valid when o.chains grows and moves
            // its elements.
            child->owner = &o;
            c.objects.push_back(std::move(child));
        }
        o.chains.push_back(std::move(c));
    }
    return true;
}

}  // namespace binfmt

bool looks_binary(std::string_view bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), binfmt::kMagic, 8) == 0;
}

std::string write_binary(const Module &module)
{
    using namespace binfmt;
    NameTable names;
    if (module.root)
        names.collect(*module.root);
    Writer payload;
    payload.u32(static_cast<std::uint32_t>(names.names.size()));
    for (const std::string &n : names.names)
        payload.str(n);
    payload.u32(static_cast<std::uint32_t>(module.palette.size()));
    for (const PaletteCell &c : module.palette) {
        payload.u16(static_cast<std::uint16_t>(c.cell));
        payload.str(c.name);
        payload.u16(c.red);
        payload.u16(c.green);
        payload.u16(c.blue);
    }
    // Without a root the flag is 0 and nothing follows; read_binary refuses such a file.
    payload.u8(module.root ? 1 : 0);
    if (module.root)
        write_object(payload, names, *module.root);

    Writer w;
    w.out.append(kMagic, 8);
    w.u16(kFormatRevision);
    w.u16(0);
    w.u32(module.savedBy);
    w.u32(static_cast<std::uint32_t>(payload.out.size()));
    w.out += payload.out;
    // The argument is computed before u32 appends anything, so the checksum covers header and
    // payload but not itself.
    w.u32(crc32(w.out));
    return w.out;
}

// Checks neither revision, length nor checksum, so a value found here does not mean that
// read_binary will accept the file.
bool peek_saved_by(std::string_view bytes, std::uint32_t &savedBy)
{
    if (!looks_binary(bytes) || bytes.size() < binfmt::kHeaderSize)
        return false;
    binfmt::Reader r(bytes.substr(12, 4));
    return r.u32(savedBy);
}

ReadResult read_binary(std::string_view bytes, Module &module)
{
    using namespace binfmt;
    module = Module{};
    if (!looks_binary(bytes))
        return ReadResult::failure("not a module file (bad magic)");
    if (bytes.size() < kHeaderSize + 4)
        return ReadResult::failure("truncated header");
    // The size check above guarantees these 12 bytes, so the four reads below can't fail.
    Reader header(bytes.substr(8, kHeaderSize - 8));
    std::uint16_t revision, flags;
    std::uint32_t savedBy, length;
    header.u16(revision);
    header.u16(flags);
    header.u32(savedBy);
    header.u32(length);
    if (revision != kFormatRevision)
        return ReadResult::failure("unknown format revision " + std::to_string(revision));
    if (savedBy > kMaxSavedBy)
        return ReadResult::failure("bad saving version");
    // Can't wrap below zero, since at least 24 bytes are present. A 100-byte file must state a
    // length of 76.
    if (length != bytes.size() - kHeaderSize - 4)
        return ReadResult::failure("truncated or padded file (payload length does not match)");
    Reader tail(bytes.substr(bytes.size() - 4));
    std::uint32_t stored;
    tail.u32(stored);
    if (stored != crc32(bytes.substr(0, bytes.size() - 4)))
        return ReadResult::failure("checksum mismatch");

    Reader r(bytes.substr(kHeaderSize, length));
    std::uint32_t n;
    std::vector<std::string> names;
    if (!r.count(n, 4))
        return ReadResult::failure(r.error);
    names.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string s;
        if (!r.str(s))
            return ReadResult::failure(r.error);
        names.push_back(std::move(s));
    }
    if (!r.count(n, 12))
        return ReadResult::failure(r.error);
    for (std::uint32_t i = 0; i < n; ++i) {
        PaletteCell c;
        std::uint16_t cell;
        if (!r.u16(cell) || !r.str(c.name) || !r.u16(c.red) || !r.u16(c.green) || !r.u16(c.blue))
            return ReadResult::failure(r.error);
        c.cell = cell;
        if (cell > 255 || c.name.find('\0') != std::string::npos)
            return ReadResult::failure("bad colour cell");
        // Cells must strictly rise: after 3, both 2 and another 3 are refused, which rules out
        // duplicates.
        if (!module.palette.empty() && module.palette.back().cell >= c.cell)
            return ReadResult::failure("colour cells out of order");
        module.palette.push_back(std::move(c));
    }
    std::uint8_t hasRoot;
    if (!r.u8(hasRoot) || hasRoot > 1)
        return ReadResult::failure(r.error.empty() ? "bad module flag" : r.error);
    if (!hasRoot)
        return ReadResult::failure("no module object");
    module.root = std::make_unique<Object>();
    if (!read_object(r, names, *module.root, 0)) {
        module.root.reset();
        return ReadResult::failure(r.error);
    }
    if (kind_of(module) == ModuleKind::Unknown) {
        module.root.reset();
        return ReadResult::failure("the top object is not a module");
    }
    if (r.left() != 0)
        return ReadResult::failure("data after the module");
    // Stored last, so savedBy keeps its default value on every failure path.
    module.savedBy = savedBy;
    return {};
}

}  // namespace standin
