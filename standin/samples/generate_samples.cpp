// Writes the sample modules from their readable descriptions, or a large
// synthetic set for benchmarks.
//
//   standin_samples --out DIR (--home HOME | --saved-by NUMBER) DESCRIPTION...
//   standin_samples --out DIR (--home HOME | --saved-by NUMBER) --synthetic MODULES OBJECTS [--seed N]
//
// A description holds modules, one after the other. Indentation (two blanks a
// level) gives the tree; "#" starts a comment line.
//
//   FORM ORDERS orders.fmb          a module: FORM, MENU, OBJLIB or LIBRARY, its name, its file
//     COLOR 0 black 0 0 0           a palette cell: number, name, red, green, blue (0 to 65535)
//     TITLE: Order Entry            a property (D2FP_TITLE); the value is typed by the metadata:
//                                   true/false, a number or a D2FC_ name, or the text as written
//     BLOCK ORDERS                  an object (D2FFO_BLOCK) with its name, kept in its owner's list
//       WHERE_CLAUSE: |             a text of several lines: the lines below, one level deeper
//         status <> 'X'
//     FONT_NAM (inherited): Arial   a property with its state: (default), (inherited) or
//                                   (changed inherited); without one it is changed
//     +ROLE: CLERK                  data the library keeps beside properties (roles, descriptions)
//     SUBCLASS PC_TEXT              inherit from a property class of this module, or from an
//     SUBCLASS standard.olb STD_BUTTON   entry of an object library written before
//     IMAGE 64 48 0 0 128           a picture (a BMP of one colour: width, height, red, green, blue)
//   REPORT emp_report.rex emp_report.rdf   a report from its REX text beside the description
//
// Types and properties are checked against the newest version's metadata.
#include "metadata/generated/standin_metadata.h"
#include "store/convert.h"
#include "store/report_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace samples {

using namespace standin;
namespace fs = std::filesystem;
namespace md = standin_metadata;

// Prints the place and the reason, then ends with status 1. Modules written before the error stay
// in the output directory.
[[noreturn]] void die(const std::string &where, const std::string &message)
{
    std::fprintf(stderr, "standin_samples: %s: %s\n", where.c_str(), message.c_str());
    std::exit(1);
}

// Takes the last entry, so the generated table must keep its newest version at the end.
const md::FormsVersion &metadata()
{
    return md::kFormsVersions[std::size(md::kFormsVersions) - 1];
}

// Exact match on the full name, prefix included; nullptr when the version has no such type. The
// result points into the static metadata and stays valid for the whole run.
const md::ObjectType *object_type(const std::string &name)
{
    const md::FormsVersion &v = metadata();
    for (std::size_t i = 0; i < v.objectTypeCount; ++i)
        if (name == v.objectTypes[i].name)
            return &v.objectTypes[i];
    return nullptr;
}

const md::Property *property(const std::string &name)
{
    const md::FormsVersion &v = metadata();
    for (std::size_t i = 0; i < v.propertyCount; ++i)
        if (name == v.properties[i].name)
            return &v.properties[i];
    return nullptr;
}

// A type lists its properties by number, so callers pass the number of a property they looked up,
// not its name.
bool type_has(const md::ObjectType &t, int property)
{
    for (std::size_t i = 0; i < t.propertyCount; ++i)
        if (t.properties[i].property == property)
            return true;
    return false;
}

bool group_has(const md::Property &p, const std::string &value)
{
    // A negative group index marks a property without named values; testing it first keeps it from
    // being used as an index.
    if (p.group < 0)
        return false;
    const md::ValueGroup &g = metadata().groups[p.group];
    for (std::size_t i = 0; i < g.count; ++i)
        if (value == g.values[i].name)
            return true;
    return false;
}

// A line as read, with its indentation still in the text. The number counts from 1 for messages,
// and indent is the count of leading blanks, or -1 for a blank line.
struct Line {
    int number;
    int indent;
    std::string text;
};

std::string trim(const std::string &s)
{
    std::size_t b = s.find_first_not_of(' ');
    std::size_t e = s.find_last_not_of(" \r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Splits at any white space, so names in module heads, object lines and directives cannot contain
// blanks.
std::vector<std::string> words(const std::string &s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A recursive-descent reader over the lines of one description. pos_ is the next unread line and
// is shared by all parsing methods: each one moves it past what it has used, so the order of calls
// decides who sees which line. Written modules are kept, so that later ones can subclass from
// them.
class Generator {
public:
    Generator(fs::path out, std::uint32_t savedBy) : out_(std::move(out)), savedBy_(savedBy) {}

    // Loads the whole file first, because value_text looks ahead over blank lines. The line list
    // starts anew for each description but written_ does not, so a description can use libraries
    // from those before it.
    void description(const fs::path &file)
    {
        std::ifstream in(file);
        if (!in)
            die(file.string(), "cannot be read");
        source_ = file;
        lines_.clear();
        int n = 0;
        for (std::string l; std::getline(in, l);) {
            ++n;
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            std::size_t indent = l.find_first_not_of(' ');
            lines_.push_back({n, indent == std::string::npos ? -1 : static_cast<int>(indent), l});
        }
        pos_ = 0;
        // module consumes its head and the whole body, and leaves pos_ at the first content line
        // that is not part of it.
        while (next_content())
            module();
    }

    // Every module the generator writes carries the version the set is saved by.
    void write(const std::string &file, Module m)
    {
        // Set before write_binary, which gets the finished module.
        m.savedBy = savedBy_;
        std::string error;
        if (!write_file_atomic((out_ / file).string(), write_binary(m), error))
            die(file, error);
        // Moved only after the bytes are written, since the move empties m. The key is the file
        // name as the description gives it, and SUBCLASS lines must repeat it exactly.
        written_[file] = std::move(m);
    }

private:
    std::string where(const Line &l) const { return source_.string() + ":" + std::to_string(l.number); }

    // Skips blank and comment lines; false at the end.
    bool next_content()
    {
        while (pos_ < lines_.size()) {
            const Line &l = lines_[pos_];
            // The sign test comes first because an indent of -1 is no valid index. Texts after "|"
            // are not read through here, so a line starting with "#" inside one is kept as text.
            if (l.indent >= 0 && l.text[static_cast<std::size_t>(l.indent)] != '#')
                return true;
            ++pos_;
        }
        return false;
    }

    void module()
    {
        // The reference stays valid during the body, as lines_ does not change while a description
        // is parsed.
        const Line &head = lines_[pos_++];
        std::vector<std::string> w = words(head.text);
        // This also catches a body line with too little indentation: one blank is less than the
        // two that level 1 needs, so the body ends and the line arrives here.
        if (head.indent != 0 || w.size() != 3)
            die(where(head), "expected KIND NAME FILE");
        // A report has no object tree. It is written at once and not kept in written_, so nothing
        // can subclass from it.
        if (w[0] == "REPORT") {
            report(head, w[1], w[2]);
            return;
        }
        static const std::map<std::string, std::string> kinds = {{"FORM", "D2FFO_FORM_MODULE"},
                                                                  {"MENU", "D2FFO_MENU_MODULE"},
                                                                  {"OBJLIB", "D2FFO_OBJ_LIB"},
                                                                  {"LIBRARY", "D2FFO_LIBRARY_MODULE"}};
        auto kind = kinds.find(w[0]);
        if (kind == kinds.end())
            die(where(head), "unknown module kind " + w[0]);
        Module m;
        m.root = std::make_unique<Object>();
        m.root->type = kind->second;
        m.root->set("D2FP_NAME", Value::str(w[1]));
        // The module pointer is what allows COLOR lines; child objects are read with nullptr
        // instead.
        body(*m.root, 1, &m);
        write(w[2], std::move(m));
    }

    void report(const Line &head, const std::string &rexFile, const std::string &file)
    {
        std::string text, error;
        // The REX file is looked up beside the description, not in the working directory.
        if (!read_file((source_.parent_path() / rexFile).string(), text, error))
            die(where(head), error);
        // REX texts end their lines with CR LF.
        std::string rex;
        // Existing CRs are dropped and one is put before each LF, so LF and CR LF input both give
        // CR LF and no CR is doubled.
        for (char c : text) {
            if (c == '\r')
                continue;
            if (c == '\n')
                rex += '\r';
            rex += c;
        }
        // Every block, the last one too, ends with END and a blank line.
        while (rex.size() >= 2 && rex.compare(rex.size() - 2, 2, "\r\n") == 0)
            rex.resize(rex.size() - 2);
        // The trailing line ends are gone by now, so the text closes with exactly one blank line
        // whether the input had none or several.
        rex += "\r\n\r\n";
        if (!write_file_atomic((out_ / file).string(), write_report_binary(rex, savedBy_), error))
            die(file, error);
    }

    // Reads the lines one level below the owner into o. Level 1 is two blanks, level 2 four. It
    // returns at the first line with less indentation, which the caller's own loop then handles.
    void body(Object &o, int level, Module *module)
    {
        // next_content has to run first: it moves pos_ to a line with content, so the index and
        // its indent are valid.
        while (next_content() && lines_[pos_].indent >= level * 2) {
            const Line &l = lines_[pos_];
            // Children consume their own deeper lines, so a deeper line seen here has no owner, or
            // its indentation is no multiple of two.
            if (l.indent != level * 2)
                die(where(l), "unexpected indentation");
            // Must happen before the line is handled, because value_text and nested bodies go on
            // reading at pos_.
            ++pos_;
            std::string t = trim(l.text);
            // The first ": " separates name and value, so the value may hold more of them. A line
            // that just ends in ":" has an empty value.
            std::size_t colon = t.find(": ");
            if (t.back() == ':' && colon == std::string::npos)
                colon = t.size() - 1;
            std::vector<std::string> w = words(t);
            // The directives are tested before the colon, so they win even when the line contains
            // ": ". Only the bare word counts: in "IMAGE: x" the first word is "IMAGE:", which
            // makes the line a property.
            if (w[0] == "COLOR") {
                color(l, w, module);
            } else if (w[0] == "SUBCLASS") {
                subclass(l, w, o);
            } else if (w[0] == "IMAGE") {
                image(l, w, o);
            } else if (t[0] == '+') {
                if (colon == std::string::npos)
                    die(where(l), "expected +KEY: value");
                // Appended and not replaced, so several lines with the same key each add an entry.
                // In "+ROLE: CLERK" the colon is at 5 and the key is the four characters after the
                // plus.
                o.extras.emplace_back(t.substr(1, colon - 1), value_text(t, colon, level));
            } else if (colon != std::string::npos) {
                property_line(l, t, colon, o, level);
            } else {
                child(l, w, o, level);
            }
        }
    }

    // Returns the rest of the line or, when that is just "|", the lines below it. The property's
    // own line must already be consumed.
    std::string value_text(const std::string &t, std::size_t colon, int level)
    {
        std::string v = colon + 2 <= t.size() ? t.substr(colon + 2) : std::string();
        if (v != "|")
            return v;
        std::string text;
        // A property at level 2 has four blanks, so its text starts at six.
        int indent = (level + 1) * 2;
        while (pos_ < lines_.size() && (lines_[pos_].indent < 0 || lines_[pos_].indent >= indent)) {
            const Line &l = lines_[pos_];
            // A blank line belongs to the text only when the text goes on after it.
            if (l.indent < 0) {
                // Looks past the whole run of blank lines without moving pos_. When the text does
                // not go on, the blank lines are left for next_content to skip.
                std::size_t k = pos_;
                while (k < lines_.size() && lines_[k].indent < 0)
                    ++k;
                if (k == lines_.size() || lines_[k].indent < indent)
                    break;
            }
            // Only the common indentation is cut: with six blanks expected, a line with eight
            // keeps two of them.
            text += (l.indent < 0 ? std::string() : l.text.substr(static_cast<std::size_t>(indent))) + "\n";
            ++pos_;
        }
        // Each line added a line feed; the last one goes, so the text ends with its last
        // character.
        if (!text.empty())
            text.pop_back();
        return text;
    }

    // Checks name and state against the metadata before it reads the value, then converts the
    // value to the type the metadata gives.
    void property_line(const Line &l, const std::string &t, std::size_t colon, Object &o, int level)
    {
        std::string head = t.substr(0, colon);
        PropState state = PropState::Changed;
        if (std::size_t paren = head.find(" ("); paren != std::string::npos) {
            // In "FONT_NAM (inherited)" the opening blank is at 8 of 20 characters, so the state
            // starts at 10 and is 9 long, without the closing parenthesis.
            std::string s = head.substr(paren + 2, head.size() - paren - 3);
            // die returns nothing, so the comma expression supplies the value that the conditional
            // needs for its type.
            state = s == "inherited"           ? PropState::Inherited
                    : s == "changed inherited" ? PropState::ChangedInherited
                    : s == "default"           ? PropState::Default
                                               : (die(where(l), "unknown state " + s), PropState::Changed);
            head = head.substr(0, paren);
        }
        std::string name = "D2FP_" + head;
        const md::Property *p = property(name);
        const md::ObjectType *type = object_type(o.type);
        if (!p || !type || !type_has(*type, p->number))
            die(where(l), o.type + " has no property " + name);
        std::string v = value_text(t, colon, level);
        Value value;
        switch (p->type) {
        case md::DataType::Boolean:
            if (v != "true" && v != "false")
                die(where(l), name + " takes true or false");
            value = Value::boolean(v == "true");
            break;
        case md::DataType::Number:
            // A named value is stored as its name, not as its number, so a property of number type
            // can hold a string. Anything else must consist of digits and minus signs.
            if (group_has(*p, v))
                value = Value::str(v);
            else if (!v.empty() && v.find_first_not_of("-0123456789") == std::string::npos)
                value = Value::num(std::atoi(v.c_str()));
            else
                die(where(l), name + " takes a number or a value of its group");
            break;
        case md::DataType::Text: value = Value::str(v); break;
        default: die(where(l), name + " cannot be given in a description");
        }
        o.set(name, std::move(value), state);
    }

    // Adds an object to its owner and reads its body. The object joins the tree first, so that a
    // SUBCLASS line in its body can climb to the module.
    void child(const Line &l, const std::vector<std::string> &w, Object &o, int level)
    {
        std::string type = "D2FFO_" + w[0];
        if (!object_type(type) || w.size() > 2)
            die(where(l), "expected TYPE [NAME], PROPERTY: value or a directive");
        // A library tab keeps entries of all types in one list; other owners have a list for each
        // type.
        std::string list = o.type == "D2FFO_OBJ_LIB_TAB" ? "OBJECTS" : list_property_of(type);
        if (list.empty())
            die(where(l), type + " is not kept in a list");
        Object &c = o.add(list, type, w.size() == 2 ? w[1] : std::string());
        body(c, level + 1, nullptr);
    }

    void color(const Line &l, const std::vector<std::string> &w, Module *module)
    {
        if (!module || w.size() != 6)
            die(where(l), "expected COLOR CELL NAME RED GREEN BLUE at module level");
        PaletteCell c{std::atoi(w[1].c_str()), w[2], static_cast<std::uint16_t>(std::atoi(w[3].c_str())),
                      static_cast<std::uint16_t>(std::atoi(w[4].c_str())),
                      static_cast<std::uint16_t>(std::atoi(w[5].c_str()))};
        // The comparison includes equality, so a repeated cell number is refused as well.
        if (!module->palette.empty() && module->palette.back().cell >= c.cell)
            die(where(l), "colour cells must ascend");
        module->palette.push_back(c);
    }

    // A BMP picture of one colour, kept as the object's image.
    void image(const Line &l, const std::vector<std::string> &w, Object &o)
    {
        if (w.size() != 6)
            die(where(l), "expected IMAGE WIDTH HEIGHT RED GREEN BLUE");
        const int width = std::atoi(w[1].c_str()), height = std::atoi(w[2].c_str());
        // Text that is no number becomes 0 in atoi and is refused here. The upper limit also keeps
        // the sizes below small: at most 3072 bytes a row and 3145728 in all.
        if (width <= 0 || height <= 0 || width > 1024 || height > 1024)
            die(where(l), "image size out of range");
        // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
        // 16, a width of 64 takes 192 as it is.
        const int row = (width * 3 + 3) / 4 * 4;
        const std::uint32_t pixels = static_cast<std::uint32_t>(row * height);
        std::string bmp = "BM";
        // Appends the bytes lowest first, as BMP wants them, whatever the byte order of the
        // machine.
        auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        auto put16 = [&](std::uint16_t v) {
            bmp += static_cast<char>(v & 0xFF);
            bmp += static_cast<char>(v >> 8);
        };
        // The file header: total size, a reserved field and the offset of the pixels, which is 54
        // for the 14 bytes of this header and the 40 of the next. A picture of 64 by 48 has 9216
        // pixel bytes and a total of 9270.
        put32(54 + pixels);
        put32(0);
        put32(54);
        // The info header starts with its own size. One plane with 24 bits a pixel follows width
        // and height, and the 0 after them means no compression.
        put32(40);
        put32(static_cast<std::uint32_t>(width));
        put32(static_cast<std::uint32_t>(height));
        put16(1);
        put16(24);
        put32(0);
        put32(pixels);
        // Resolution in pixels per metre, about 72 per inch, for both directions.
        put32(2835);
        put32(2835);
        put32(0);
        put32(0);
        for (int y = 0; y < height; ++y) {
            std::string line;
            for (int x = 0; x < width; ++x) {
                // BMP stores blue, green, red, the reverse of the order in the description.
                line += static_cast<char>(std::atoi(w[5].c_str()));
                line += static_cast<char>(std::atoi(w[4].c_str()));
                line += static_cast<char>(std::atoi(w[3].c_str()));
            }
            line.resize(static_cast<std::size_t>(row), '\0');
            bmp += line;
        }
        o.set_extra("IMAGE", bmp);
    }

    // Depth first, starting with the object itself; the first match by exact type and name wins.
    // nullptr when there is none.
    static Object *find(Object &o, const std::string &type, const std::string &name)
    {
        if (o.type == type && o.name() == name)
            return &o;
        for (Chain &c : o.chains)
            for (auto &child : c.objects)
                if (Object *f = find(*child, type, name))
                    return f;
        return nullptr;
    }

    // Links o to its source and copies the source's properties into it. The source must already
    // have been read: a property class has to stand above this line in its module, and a library
    // must be written earlier.
    void subclass(const Line &l, const std::vector<std::string> &w, Object &o)
    {
        // Only the root has no owner, so this ends at the module from any depth.
        Object *root = &o;
        while (root->owner)
            root = root->owner;
        Object *source = nullptr;
        bool fromClass = w.size() == 2;
        if (fromClass) {
            source = find(*root, "D2FFO_PROP_CLASS", w[1]);
        } else if (w.size() == 3 && written_.count(w[1])) {
            // The entry must have the same type as the object that inherits from it.
            source = find(*written_[w[1]].root, o.type, w[2]);
            o.set("D2FP_PAR_FLNAM", Value::str(w[1]));
            o.set("D2FP_PAR_MODULE", Value::str(written_[w[1]].root->name()));
            o.set("D2FP_PAR_MODTYP", Value::str("D2FC_MOTY_OBJECT_LIBRARY"));
        }
        // An unknown file, an unknown name and a wrong number of words all arrive here with no
        // source.
        if (!source)
            die(where(l), "no source to subclass from");
        if (fromClass)
            o.set("D2FP_PAR_MODULE", Value::str(root->name()));
        o.set("D2FP_PAR_NAM", Value::str(source->name()));
        o.set("D2FP_PAR_TYP", Value::str(fromClass ? "D2FC_PATY_PROPERTY_CLASS" : "D2FC_PATY_OBJECT"));
        const md::ObjectType *type = object_type(o.type);
        // Names and parent links belong to each object itself and are not inherited. A property
        // class can also hold properties that the object's type lacks, and those are skipped.
        for (const Property &p : source->properties) {
            const md::Property *mp = property(p.name);
            if (!mp || p.name == "D2FP_NAME" || p.name.rfind("D2FP_PAR_", 0) == 0 || !type_has(*type, mp->number))
                continue;
            // A property given above the SUBCLASS line keeps its value and is only marked as
            // changed over an inherited one. A line below SUBCLASS gets the state it names itself.
            if (Property *mine = o.find(p.name))
                mine->state = PropState::ChangedInherited;
            else
                o.set(p.name, p.value, PropState::Inherited);
        }
    }

    fs::path out_;
    std::uint32_t savedBy_;
    // Used for error positions and as the folder of REX files.
    fs::path source_;
    std::vector<Line> lines_;
    std::size_t pos_ = 0;
    std::map<std::string, Module> written_;
};

// ---------------------------------------------------------------- synthetic sets

class Random {
public:
    // A linear congruential generator on 64 bits that wraps on overflow, so a seed gives the same
    // sample set on every machine. The seed goes through one step first, which spreads small seeds
    // apart.
    explicit Random(std::uint64_t seed) : state_(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    std::uint32_t next(std::uint32_t bound)
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so the upper 31 are used.
        // The bound must not be 0.
        return static_cast<std::uint32_t>(state_ >> 33) % bound;
    }

private:
    std::uint64_t state_;
};

std::string plsql_body(Random &r, const std::string &name)
{
    // Each text has at most one %s, since only one name is passed to snprintf; for texts without
    // it the argument is ignored. A literal percent sign would have to be doubled.
    static const char *statements[] = {
        "  IF :%s IS NULL THEN\n    MESSAGE('Value required');\n    RAISE FORM_TRIGGER_FAILURE;\n  END IF;\n",
        "  SELECT COUNT(*) INTO v_count FROM orders WHERE customer_id = :%s;\n",
        "  FOR r IN (SELECT id, name FROM customers ORDER BY name) LOOP\n    v_total := v_total + 1;\n  END LOOP;\n",
        "  v_text := UPPER(TRIM(:%s));\n",
        "  GO_ITEM('%s');\n",
        "  IF v_total > 100 THEN\n    v_text := 'large';\n  ELSE\n    v_text := 'small';\n  END IF;\n",
    };
    std::string text = "DECLARE\n  v_count NUMBER := 0;\n  v_total NUMBER := 0;\n  v_text VARCHAR2(200);\nBEGIN\n";
    // 4 to 15 statements.
    int n = 4 + static_cast<int>(r.next(12));
    for (int i = 0; i < n; ++i) {
        char buf[512];
        std::snprintf(buf, sizeof buf, statements[r.next(std::size(statements))], name.c_str());
        text += buf;
    }
    return text + "END;";
}

// One random sequence runs through all modules, so the first modules of a set stay the same when
// only the number of modules grows.
void synthetic(Generator &g, int modules, int objects, std::uint64_t seed)
{
    Random r(seed);
    for (int m = 1; m <= modules; ++m) {
        char name[32];
        std::snprintf(name, sizeof name, "SYNTH_%04d", m);
        Module mod;
        mod.root = std::make_unique<Object>();
        mod.root->type = "D2FFO_FORM_MODULE";
        mod.root->set("D2FP_NAME", Value::str(name));
        mod.root->add("D2FP_WINDOW", "D2FFO_WINDOW", "MAIN_WINDOW");
        Object &canvas = mod.root->add("D2FP_CANVAS", "D2FFO_CANVAS", "MAIN_CANVAS");
        canvas.set("D2FP_WND_NAM", Value::str("MAIN_WINDOW"));
        // The window and the canvas count already. The module itself and its three program units
        // are not counted, so 100 objects give 103 below the root.
        int count = 2;
        for (int b = 1; count < objects; ++b) {
            Object &block = mod.root->add("D2FP_BLOCK", "D2FFO_BLOCK", "BLOCK_" + std::to_string(b));
            block.set("D2FP_QRY_DAT_SRC_NAM", Value::str("TABLE_" + std::to_string(b)));
            ++count;
            int items = 5 + static_cast<int>(r.next(20));
            // The limit is tested before each object, so the last block is cut short and the count
            // is met exactly.
            for (int i = 1; i <= items && count < objects; ++i) {
                std::string itemName = "ITEM_" + std::to_string(i);
                Object &item = block.add("D2FP_ITEM", "D2FFO_ITEM", itemName);
                item.set("D2FP_CNV_NAM", Value::str("MAIN_CANVAS"));
                item.set("D2FP_X_POS", Value::num(static_cast<int>(r.next(600))));
                item.set("D2FP_Y_POS", Value::num(static_cast<int>(r.next(400))));
                item.set("D2FP_WIDTH", Value::num(40 + static_cast<int>(r.next(200))));
                item.set("D2FP_HEIGHT", Value::num(20));
                ++count;
                // The draw comes before the limit test and so takes place for each item. Swapping
                // the two would shift the random sequence and change the generated modules.
                if (r.next(3) == 0 && count < objects) {
                    Object &t = item.add("D2FP_TRIGGER", "D2FFO_TRIGGER", "WHEN-VALIDATE-ITEM");
                    t.set("D2FP_TRG_TXT", Value::str(plsql_body(r, itemName)));
                    ++count;
                }
            }
        }
        for (int p = 1; p <= 3; ++p) {
            Object &unit = mod.root->add("D2FP_PROG_UNIT", "D2FFO_PROG_UNIT", "PROC_" + std::to_string(p));
            // Cuts the 8 characters of "DECLARE" and its line feed, because a procedure's
            // declarations follow IS directly.
            unit.set("D2FP_PGU_TXT", Value::str("PROCEDURE PROC_" + std::to_string(p) + " IS\n"
                                                + plsql_body(r, "ITEM_1").substr(8)));
        }
        std::string file = name;
        for (char &c : file)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        g.write(file + ".fmb", std::move(mod));
    }
}

int main(int argc, char **argv)
{
    fs::path out;
    std::uint32_t savedBy = 0;
    std::vector<fs::path> descriptions;
    // -1 means that no synthetic set was asked for. 0 is a valid request that writes no module.
    int modules = -1, objects = 0;
    std::uint64_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--saved-by" && i + 1 < argc) {
            savedBy = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--home" && i + 1 < argc) {
            // Takes the number from the home's standin.conf; 16 is the length of
            // "builder_version=". An unreadable file changes nothing, which leads to the usage
            // message unless --saved-by came before.
            std::ifstream conf(fs::path(argv[++i]) / "standin.conf");
            for (std::string l; std::getline(conf, l);)
                if (l.rfind("builder_version=", 0) == 0)
                    savedBy = static_cast<std::uint32_t>(std::strtoul(l.c_str() + 16, nullptr, 10));
        } else if (a == "--synthetic" && i + 2 < argc) {
            modules = std::atoi(argv[++i]);
            objects = std::atoi(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            // Whatever matches no option counts as a description, so a mistyped option is reported
            // as a file that cannot be read.
            descriptions.emplace_back(a);
        }
    }
    // A savedBy of 0 stands for a missing number and also for one that strtoul could not read.
    if (out.empty() || savedBy == 0 || (descriptions.empty() && modules < 0))
        die("usage", "standin_samples --out DIR (--home HOME | --saved-by N) (DESCRIPTION... | --synthetic N M)");
    fs::create_directories(out);
    // One generator serves all descriptions in the order of the command line, so a library's
    // description must come before those that subclass from it.
    Generator g(out, savedBy);
    for (const fs::path &d : descriptions)
        g.description(d);
    if (modules >= 0)
        synthetic(g, modules, objects, seed);
    return 0;
}

}  // namespace samples

int main(int argc, char **argv)
{
    return samples::main(argc, argv);
}
