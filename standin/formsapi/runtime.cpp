/*
 * Answers questions about trees of form objects: which properties an object has, what each one is
 * worth, where that value comes from and which object a handle or a name means. Meta turns the
 * static tables of one version into lookups by number and by name, and the object functions below
 * lean on it. Runtime owns the loaded modules, hands out handles and keeps a name index per
 * module, rebuilt when the module's generation has moved. Reading a value goes from the object's
 * own setting to its subclassing source and then to the type's default. Guard takes the runtime's
 * lock, which also protects the injected-failure setting.
 */
#include "runtime.h"

#include "../store/services.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <unistd.h>  // environ

namespace d2fsim {

// The code indexes the table, and any code outside 0 to 8 gives 0. After the first part, the
// second takes one digit and the last three take two digits each, so 6.0.5.35.3 becomes 6, 0, 05,
// 35, 03, that is 60053503.
std::int32_t builder_version(int code)
{
    // 5.0.6.8.0, 5.2.1.1.0, 6.0.5.35.3, 6.0.8.27.0, 9.0.2.9.0, 9.0.4.0.19, 10.1.2.3.0, 11.1.2.2.0, 12.2.1.4.0
    static constexpr std::int32_t kVersions[] = {50060800, 52010100, 60053503, 60082700, 90020900,
                                                 90040019, 101020300, 111020200, 122010400};
    return code >= 0 && code < 9 ? kVersions[code] : 0;
}

// An unknown code falls back to the first version in the table, so the reference is bound in every
// case. The lookups built below hold pointers into the static tables and copy no entries.
Meta::Meta(int code) : version([code]() -> const md::FormsVersion & {
                           for (const md::FormsVersion &v : md::kFormsVersions)
                               if (v.code == code)
                                   return v;
                           return md::kFormsVersions[0];
                       }())
{
    // Sized one past the highest number, so that maxProperty itself is a valid index; gaps stay
    // null and read as "no such property".
    byNumber_.assign(static_cast<std::size_t>(version.maxProperty) + 1, nullptr);
    for (std::size_t i = 0; i < version.propertyCount; ++i) {
        const md::Property &p = version.properties[i];
        if (p.number >= 0 && p.number <= version.maxProperty)
            byNumber_[static_cast<std::size_t>(p.number)] = &p;
        // A property whose number lies outside the range is still found by name.
        byName_.emplace(p.name, &p);
    }
    typeByNumber_.assign(256, nullptr);
    // Kept parallel to version.objectTypes: has() finds a type's row by its position in that
    // table, not by its type number.
    typeProperties_.resize(version.objectTypeCount);
    for (std::size_t i = 0; i < version.objectTypeCount; ++i) {
        const md::ObjectType &t = version.objectTypes[i];
        if (t.number >= 0 && t.number < 256)
            typeByNumber_[static_cast<std::size_t>(t.number)] = &t;
        typeByName_.emplace(t.name, &t);
        auto &props = typeProperties_[i];
        for (std::size_t k = 0; k < t.propertyCount; ++k) {
            int n = t.properties[k].property;
            if (n < 0)
                continue;
            // Rows grow on demand and are indexed by property number: number 5 in an empty row
            // makes six slots, of which 0 to 4 stay not present. Lookups must therefore check both
            // the size and the present flag.
            if (static_cast<std::size_t>(n) >= props.size())
                props.resize(static_cast<std::size_t>(n) + 1);
            TypeProperty &slot = props[static_cast<std::size_t>(n)];
            if (slot.present)
                continue;  // the first entry for a number wins
            slot.present = true;
            slot.defaultValue = t.properties[k].defaultValue;
        }
    }
    for (std::size_t g = 0; g < version.groupCount; ++g)
        for (std::size_t k = 0; k < version.groups[g].count; ++k)
            values_.emplace(version.groups[g].values[k].name, version.groups[g].values[k].value);
}

const md::Property *Meta::property(d2fpnum n) const
{
    return n >= 0 && static_cast<std::size_t>(n) < byNumber_.size() ? byNumber_[static_cast<std::size_t>(n)] : nullptr;
}

const md::Property *Meta::property(std::string_view name) const
{
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// Gives -1 for an unknown name, which property(n) and has() in turn refuse as out of range, so the
// result can be passed on unchecked.
d2fpnum Meta::number(std::string_view propertyName) const
{
    const md::Property *p = property(propertyName);
    return p ? p->number : -1;
}

const md::ObjectType *Meta::type(d2fotyp n) const
{
    return n >= 0 && n < 256 ? typeByNumber_[static_cast<std::size_t>(n)] : nullptr;
}

const md::ObjectType *Meta::type(std::string_view name) const
{
    auto it = typeByName_.find(name);
    return it == typeByName_.end() ? nullptr : it->second;
}

// Finds the type's row by subtracting the start of the table from the pointer, so a pointer from
// elsewhere has to be turned away first; std::less is used because it orders unrelated pointers
// too, where the plain operator need not. defaultValue is written on success alone, so callers set
// it beforehand.
bool Meta::has(const md::ObjectType *type, d2fpnum n, const char8_t **defaultValue) const
{
    // Every type this library hands out lies in its version's type table.
    const std::less<const md::ObjectType *> before;
    if (!type || before(type, version.objectTypes) || !before(type, version.objectTypes + version.objectTypeCount))
        return false;
    const std::vector<TypeProperty> &props = typeProperties_[static_cast<std::size_t>(type - version.objectTypes)];
    if (n < 0 || static_cast<std::size_t>(n) >= props.size())
        return false;
    const TypeProperty &p = props[static_cast<std::size_t>(n)];
    if (!p.present)
        return false;
    if (defaultValue)
        *defaultValue = p.defaultValue;
    return true;
}

// A linear search, good enough because S() keeps the statuses in regular use. A name the version
// lacks gives 1.
d2fstatus Meta::status(std::string_view name) const
{
    for (std::size_t i = 0; i < version.statusCount; ++i)
        if (name == version.statuses[i].name)
            return version.statuses[i].number;
    return 1;
}

// Unknown names give -1, so a caller cannot tell them from a constant whose value is -1.
int Meta::constant(std::string_view name) const
{
    for (std::size_t i = 0; i < version.constantCount; ++i)
        if (name == version.constants[i].name)
            return version.constants[i].value;
    return -1;
}

// Looks through the constants of the value groups, merged into one map, whereas constant()
// searches the version's separate constant table. A name in no group gives -1.
int Meta::value(std::string_view constantName) const
{
    auto it = values_.find(constantName);
    return it == values_.end() ? -1 : it->second;
}

// A negative group number, or one past the table, means the property's values belong to no group.
const md::ValueGroup *Meta::group(const md::Property &p) const
{
    return p.group >= 0 && static_cast<std::size_t>(p.group) < version.groupCount ? &version.groups[p.group] : nullptr;
}

// Built at the first call from the version chosen at that moment; a later change of the API code
// does not reach it. Pointers taken from it stay good for the life of the process.
const Meta &meta()
{
    static const Meta m(api_code());
    return m;
}

// The values are matched to the fields of Statuses by position alone, so a new status must go into
// the same place in both lists.
const Statuses &S()
{
    static const Statuses s = [] {
        const Meta &m = meta();
        return Statuses{m.status("D2FS_SUCCESS"),         m.status("D2FS_FAIL"),
                        m.status("D2FS_NULLPROP"),        m.status("D2FS_YES"),
                        m.status("D2FS_NO"),              m.status("D2FS_OBJNOTFOUND"),
                        m.status("D2FS_MISSINGSUBCLMOD"), m.status("D2FS_MISSINGLIBMOD"),
                        m.status("D2FS_GENFAILED"),       m.status("D2FS_NOTIMPLEMENTED"),
                        m.status("D2FS_NEWVERSIONMOD"),   m.status("D2FS_OLDVERSIONMOD"),
                        m.status("D2FS_BADCONTEXT"),      m.status("D2FS_BADHANDLE"),
                        m.status("D2FS_BADPROPERTY"),     m.status("D2FS_WRONGTYPE"),
                        m.status("D2FS_BADARGUMENT"),     m.status("D2FS_DUPLICATENAME"),
                        m.status("D2FS_FILEERROR"),       m.status("D2FS_BADFILE"),
                        m.status("D2FS_NOTCONNECTED"),    m.status("D2FS_CONNECTFAILED"),
                        m.status("D2FS_READONLY"),        m.status("D2FS_INTERNAL")};
    }();
    return s;
}

// ---------------------------------------------------------------- runtime

Object *Runtime::object(d2fob handle) const
{
    // A handle that was never given out, or whose object was unregistered, is absent from the map
    // and gives nullptr instead of a stale pointer.
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second;
}

// Numbers the object and then everything below it, setting the owner links that loaded_of() and
// the reference lookups climb. An object that already has a handle keeps it, but its children are
// still walked, so calling this again after adding a child numbers just the new ones. On false the
// tree is left partly registered and the caller has to undo it, as adopt() does.
bool Runtime::register_tree(Object &o)
{
    if (o.handle == 0) {
        // Handles stay below 2^28 (268435456). The counter moves only forward here, so a released
        // number is not given to another object by this code.
        if (next_ >= (1u << 28))
            return false;
        o.handle = next_++;
        handles_.emplace(o.handle, &o);
    }
    for (standin::Chain &c : o.chains)
        for (auto &child : c.objects) {
            child->owner = &o;
            if (!register_tree(*child))
                return false;
        }
    return true;
}

// Setting the handle back to 0 lets the same tree be registered again later, under new numbers. It
// also works on a half-registered tree, since erasing a handle that is not in the map does
// nothing.
void Runtime::unregister_tree(Object &o)
{
    handles_.erase(o.handle);
    o.handle = 0;
    for (standin::Chain &c : o.chains)
        for (auto &child : c.objects)
            unregister_tree(*child);
}

// Takes ownership of the module and returns a pointer that stays valid until unload(), because the
// Loaded lives on the heap and only its unique_ptr moves when the list grows. Returns nullptr when
// the handles run out.
Loaded *Runtime::adopt(standin::Module module, std::string file)
{
    auto l = std::make_unique<Loaded>();
    l->module = std::move(module);
    l->file = std::move(file);
    if (!register_tree(*l->module.root)) {
        // The module is destroyed on return, so handles already given to part of it must leave the
        // map first or they would point to freed objects.
        unregister_tree(*l->module.root);
        return nullptr;
    }
    byRoot_.emplace(l->module.root.get(), l.get());
    modules_.push_back(std::move(l));
    return modules_.back().get();
}

// Climbs to the root and looks that up. A null object, or a tree that was not adopted, gives
// nullptr.
Loaded *Runtime::loaded_of(const Object *o) const
{
    while (o && o->owner)
        o = o->owner;
    auto it = byRoot_.find(o);
    return it == byRoot_.end() ? nullptr : it->second;
}

void Runtime::unload(Loaded *l)
{
    // The order matters: the handles and the root entry are removed through the module, which the
    // last step destroys. After it, l and every object pointer into the module are dangling.
    unregister_tree(*l->module.root);
    byRoot_.erase(l->module.root.get());
    modules_.erase(std::remove_if(modules_.begin(), modules_.end(), [&](const auto &m) { return m.get() == l; }),
                   modules_.end());
}

// Marks the module's name index as stale without rebuilding it. Call it after a rename or a change
// to the tree; an object outside a loaded module is ignored.
void Runtime::changed(const Object *o)
{
    if (Loaded *l = loaded_of(o))
        ++l->generation;
}

namespace {
void index_tree(Object &o, std::unordered_map<std::string, Object *> &index)
{
    std::string n = o.name();
    if (!n.empty()) {
        // The key is the type, a separator and the upper-case name, so an item "emp" is filed
        // under its type and "EMP". emplace keeps the first object met, a parent before its
        // children, so a name used twice under one type leads to the earlier one.
        index.emplace(o.type + '\x1f' + upper(n), &o);
        // By name alone, for references that do not say the type (object-group children).
        if (o.type != "D2FFO_OBG_CHILD")
            index.emplace('\x1f' + upper(n), &o);
    }
    for (standin::Chain &c : o.chains)
        for (auto &child : c.objects)
            index_tree(*child, index);
}
}  // namespace

// Looks only in the module that holds inModule. The name matches in any case, the type exactly; an
// empty type yields the key for a name alone, which index_tree() also files. The index is rebuilt
// here on the first search after a change, so many edits in a row cost one rebuild.
Object *Runtime::find_named(const Object *inModule, std::string_view type, std::string_view name)
{
    Loaded *l = loaded_of(inModule);
    if (!l || name.empty())
        return nullptr;
    if (l->indexGeneration != l->generation) {
        l->index.clear();
        index_tree(*l->module.root, l->index);
        l->indexGeneration = l->generation;
    }
    auto it = l->index.find(std::string(type) + '\x1f' + upper(name));
    return it == l->index.end() ? nullptr : it->second;
}

// The one shared instance, made at the first call. Its mutex has to be held while its maps are
// used; Guard does that for an entry point.
Runtime &runtime()
{
    static Runtime r;
    return r;
}

namespace {
// The STANDIN_FAIL setting, read again only when the environment changed. Every
// entry point asks it and tests change it while the library is loaded, but looking
// it up by name on every call would cost as much as a simple entry point itself. So
// the setting is read once and kept with a few marks of the environment that any
// change of it moves, each checked at once: setenv and putenv add an entry at the
// end or replace an entry's pointer, unsetenv shifts the entries after the one it
// removes, clearenv drops the whole array. The marks are the array, the number of
// entries (its last entry and the end mark after it) and the variable's own entry.
// Callers hold the lock.
class FailureSetting {
public:
    // nullptr when nothing is injected.
    const char *value()
    {
        // The text returned belongs to this object and holds until the next read, so a caller must
        // not keep it. A setting that is present but empty counts as no injection.
        if (!m_read || changed())
            read();
        return m_value.empty() ? nullptr : m_value.c_str();
    }

private:
    bool changed() const
    {
        char **env = environ;
        // Compared first because the kept count is an index into that very array; with another
        // array it could point past the end.
        if (env != m_array)
            return true;
        if (!env)
            return false;
        // With three entries kept, an added one makes env[3] non-null, while a removed one shifts
        // the rest down so that env[2] is no longer the last entry seen.
        if (env[m_count] != nullptr || (m_count > 0 && env[m_count - 1] != m_last))
            return true;
        return m_index != kNone && env[m_index] != m_entry;
    }

    void read()
    {
        static constexpr std::string_view kName = "STANDIN_FAIL=";
        m_array = environ;
        m_count = 0;
        m_last = nullptr;
        m_index = kNone;
        m_entry = nullptr;
        m_value.clear();
        // The walk goes on after the setting is found, because the count and the last entry are
        // needed for the marks. The first matching entry counts.
        for (char **entry = m_array; entry && *entry; ++entry, ++m_count) {
            m_last = *entry;
            if (m_index == kNone && std::strncmp(*entry, kName.data(), kName.size()) == 0) {
                m_index = m_count;
                m_entry = *entry;
                m_value = *entry + kName.size();
            }
        }
        m_read = true;
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    char **m_array = nullptr;
    std::size_t m_count = 0;
    const char *m_last = nullptr;
    std::size_t m_index = kNone;
    const char *m_entry = nullptr;
    std::string m_value;
    bool m_read = false;
};
}  // namespace

// Gives the status to answer in place of doing the work, or nothing when no failure is set for
// this entry. The setting is one static object without a lock of its own, so the runtime's mutex
// must be held.
std::optional<d2fstatus> injected(const char *entry)
{
    static FailureSetting setting;
    const char *value = setting.value();
    if (!value)
        return std::nullopt;
    std::optional<std::string> named = standin::injected_failure(entry, value);
    if (!named)
        return std::nullopt;
    char *end = nullptr;
    long n = std::strtol(named->c_str(), &end, 10);
    // Only text that is a number to its last character is taken as a status: "401" gives 401,
    // while "12x" stops at the x and is looked up as a name, which gives 1 if no status is called
    // that.
    if (!named->empty() && end && *end == '\0')
        return static_cast<d2fstatus>(n);
    return meta().status(*named);
}

// The lock is taken in the initialiser, before the body looks at the contexts. An unknown context
// is refused before any injection is asked, so it answers badcontext even while a failure is set.
Guard::Guard(d2fctx *ctx, const char *entry, bool checkInjection) : lock_(runtime().mutex)
{
    if (!runtime().contexts.count(ctx)) {
        refused_ = true;
        status_ = S().badcontext;
        return;
    }
    if (checkInjection)
        if (auto s = injected(entry)) {
            refused_ = true;
            status_ = *s;
        }
}

// Copies the text into memory from the context's own allocator, with room for the end mark that a
// string_view does not carry. Returns nullptr when the allocator does.
char *give(d2fctx *ctx, std::string_view text)
{
    const d2fctxa &a = ctx->attributes;
    auto *p = static_cast<char *>(a.d2fmalc_d2fctxa(a.d2fmalc_object, text.size() + 1));
    if (!p)
        return nullptr;
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    return p;
}

std::string upper(std::string_view s)
{
    std::string out(s);
    // Works byte by byte. The cast to unsigned char is needed since toupper is undefined for
    // negative values, which a plain char can hold for bytes above 127.
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool same_name(std::string_view a, std::string_view b)
{
    // Changing case keeps the length, so unequal sizes settle the answer without building two
    // strings.
    return a.size() == b.size() && upper(a) == upper(b);
}

// ---------------------------------------------------------------- objects

const md::ObjectType *type_of(const Object &o)
{
    // Consecutive questions mostly concern objects of one type, so the last type
    // found is kept to spare hashing the type name on every call. The metadata
    // never changes, so the kept type stays the answer for its name.
    thread_local const md::ObjectType *last = nullptr;
    thread_local std::size_t lastLength = 0;
    // The lengths are compared first, so memcmp reads no further than either name goes. A type
    // that is not found is not kept, and last and lastLength change together.
    if (last && o.type.size() == lastLength && std::memcmp(o.type.data(), last->name, lastLength) == 0)
        return last;
    const md::ObjectType *t = meta().type(o.type);
    if (t) {
        last = t;
        lastLength = std::strlen(t->name);
    }
    return t;
}

d2fotyp type_number(const Object &o)
{
    const md::ObjectType *t = type_of(o);
    return t ? t->number : meta().constant("D2FFO_UNDEFINED");
}

// On the property-class path defaultValue is left as it was, since the type itself has no default
// for such a property.
bool has(const Object &o, d2fpnum n, const char8_t **defaultValue)
{
    if (meta().has(type_of(o), n, defaultValue))
        return true;
    // A property class has, besides the properties of its type, every property set
    // in it: the library answers that object by object.
    if (o.type != "D2FFO_PROP_CLASS")
        return false;
    const md::Property *p = meta().property(n);
    return p && o.find(p->name) != nullptr;
}

namespace {
int count_entries(const Object &o, std::string_view list)
{
    const standin::Chain *c = o.chain(list);
    return c ? static_cast<int>(c->objects.size()) : 0;
}
}  // namespace

namespace {
// One walk over an object's properties finds the one asked and whether the object is
// subclassed: every question about a property's value or state asks both.
struct Stored {
    const standin::Property *property = nullptr;
    bool subclassed = false;
};

// When the property asked for is D2FP_PAR_NAM itself, the first branch takes it and the second
// never sees it, so the subclassed flag is worked out after the loop. The pointer returned goes
// into the object's own list and must not outlive a change to it.
Stored stored_of(const Object &o, std::string_view name)
{
    Stored found;
    for (const standin::Property &p : o.properties) {
        if (p.name == name)
            found.property = &p;
        else if (p.name == "D2FP_PAR_NAM")
            found.subclassed = !p.value.text.empty();
    }
    if (name == "D2FP_PAR_NAM")
        found.subclassed = found.property && !found.property->value.text.empty();
    return found;
}

// What a subclassed object's source in its own module says of a property: whether
// that source was found and the property it sets, if any. The library answers an
// inheriting object from its source, so a property set in a property class later
// reaches every object of that class.
struct Source {
    bool found = false;
    const standin::Property *given = nullptr;
};

Source source_property(const Object &o, const Stored &stored, const md::Property &p)
{
    Source s;
    // Returning with found unset tells the callers to rely on what the object itself stores.
    if (!stored.subclassed || !inheritable(p.name) || p.type == md::DataType::Object)
        return s;
    const Object *source = source_of(o);
    if (!source)
        return s;
    s.found = true;
    const standin::Property *given = source->find(p.name);
    // A property the source merely holds at its default does not count as given, though the source
    // still counts as found.
    if (given && given->state != PropState::Default)
        s.given = given;
    return s;
}

// True for values set on the object itself, which win over whatever its source says; Inherited and
// Default values give way to the source.
bool own_value(PropState s)
{
    return s == PropState::Changed || s == PropState::ChangedInherited;
}

Value stored_value(const standin::Property &stored, const md::Property &p)
{
    // Values of a value group are kept by constant name, so that a module keeps its
    // meaning in versions that number the group differently.
    if (p.type == md::DataType::Number && stored.value.kind == Value::Kind::Text)
        return Value::num(meta().value(stored.value.text));
    return stored.value;
}
}  // namespace

// The counts are worked out from the tree at each call. Other values are tried in order: set on
// the object, given by its source in the module, stored on the object when no such source is
// found, and last the type's default.
Value current(const Object &o, const md::Property &p)
{
    std::string_view name = p.name;
    if (name == "D2FP_OBJ_COUNT") {
        if (o.type == "D2FFO_OBJ_LIB_TAB")
            return Value::num(count_entries(o, "OBJECTS"));
        int n = 0;
        // A library's count is the sum over its tabs: two tabs with 3 and 4 objects give 7.
        if (const standin::Chain *tabs = o.chain("D2FP_OBJ_LIB_TAB"))
            for (const auto &tab : tabs->objects)
                n += count_entries(*tab, "OBJECTS");
        return Value::num(n);
    }
    if (name == "D2FP_LST_ELEMENT_COUNT")
        return Value::num(count_entries(o, "D2FP_LIST_ELEM"));
    if (name == "D2FP_COL_VALS_COUNT")
        return Value::num(count_entries(o, "D2FP_COL_VALUE"));
    if (name == "D2FP_ROLE_COUNT")
        return Value::num(static_cast<int>(o.extras_of("ROLE").size()));
    const Stored stored = stored_of(o, name);
    if (stored.property && own_value(stored.property->state))
        return stored_value(*stored.property, p);
    const Source source = source_property(o, stored, p);
    if (source.given)
        return stored_value(*source.given, p);
    // A value kept as inherited from a source outside the module stays; one whose
    // source in the module no longer sets it returns to the default.
    if (stored.property && !source.found)
        return stored_value(*stored.property, p);
    // Stays null when the type lacks the property, and is then treated as empty text: false for a
    // Boolean, 0 for a Number, an empty string otherwise.
    const char8_t *def = nullptr;
    meta().has(type_of(o), p.number, &def);
    std::string d = def ? reinterpret_cast<const char *>(def) : "";
    switch (p.type) {
    case md::DataType::Boolean: return Value::boolean(d == "true");
    case md::DataType::Number: return Value::num(static_cast<std::int32_t>(std::strtol(d.c_str(), nullptr, 10)));
    default: return Value::str(d);
    }
}

// Keeps to the same order as current(), so value and state agree. With a source in the module the
// state is worked out afresh: an own value is ChangedInherited if the source gives one too and
// Changed if not; without an own value it is Inherited or Default. With no such source the stored
// state stands.
PropState state(const Object &o, const md::Property &p)
{
    const Stored stored = stored_of(o, p.name);
    const Source source = source_property(o, stored, p);
    if (!source.found)
        return stored.property ? stored.property->state : PropState::Default;
    if (stored.property && own_value(stored.property->state))
        return source.given ? PropState::ChangedInherited : PropState::Changed;
    return source.given ? PropState::Inherited : PropState::Default;
}

bool subclassed(const Object &o)
{
    const standin::Property *p = o.find("D2FP_PAR_NAM");
    return p && !p->value.text.empty();
}

// The object or property class a subclassed object inherits from, when it is in
// the object's own module; sources in other modules are not read.
Object *source_of(const Object &o)
{
    std::string parent = text(o, "D2FP_PAR_NAM");
    if (parent.empty())
        return nullptr;
    // The topmost owner is the module, and its name decides whether the parent lies in this
    // module. An empty module name is taken to mean this one.
    const Object *root = &o;
    while (root->owner)
        root = root->owner;
    std::string module = text(o, "D2FP_PAR_MODULE");
    if (!module.empty() && !same_name(module, root->name()))
        return nullptr;
    int patyClass = meta().value("D2FC_PATY_PROPERTY_CLASS");
    // The parent's type may be stored as a constant name or as a number, so both forms are
    // checked. Any other parent is looked for under the object's own type.
    const standin::Property *typ = o.find("D2FP_PAR_TYP");
    bool fromClass = typ && ((typ->value.kind == Value::Kind::Text && typ->value.text == "D2FC_PATY_PROPERTY_CLASS")
                             || (typ->value.kind == Value::Kind::Number && typ->value.number == patyClass));
    Object *source = runtime().find_named(&o, fromClass ? "D2FFO_PROP_CLASS" : o.type, parent);
    // An object with the same name as its parent may find itself; that is answered as no source,
    // so it does not inherit from itself.
    return source == &o ? nullptr : source;
}

// Names the properties that stay the object's own. Leaving out the D2FP_PAR_ prefix also ends a
// recursion: source_of() reads D2FP_PAR_NAM through current(), which would otherwise ask for the
// source again.
bool inheritable(std::string_view name)
{
    return name != "D2FP_NAME" && name.rfind("D2FP_PAR_", 0) != 0 && name != "D2FP_SUBCL_SUBOBJ"
           && name != "D2FP_SUBCL_OBJGRP";
}

bool inherits(Object &o, std::string_view name)
{
    if (!subclassed(o) || !inheritable(name))
        return false;
    if (Object *source = source_of(o))
        return source->find(name) != nullptr;
    // When the source cannot be read, the state stored on the object is the one sign left that the
    // value came from it.
    const standin::Property *mine = o.find(name);
    return mine && (mine->state == PropState::Inherited || mine->state == PropState::ChangedInherited);
}

void assign(Object &o, const md::Property &p, Value v)
{
    std::string_view name = p.name;
    // A number that its group lists is stored as the constant's name, which stored_value() turns
    // back into a number on reading. A number the group does not list is stored as it is.
    if (v.kind == Value::Kind::Number)
        if (const md::ValueGroup *g = meta().group(p))
            for (std::size_t i = 0; i < g->count; ++i)
                if (g->values[i].value == v.number) {
                    v = Value::str(g->values[i].name);
                    break;
                }
    // Must come before the value is set, because inherits() may read the old stored state, which
    // set() replaces.
    PropState state = inherits(o, name) ? PropState::ChangedInherited : PropState::Changed;
    o.set(name, std::move(v), state);
    if (name == "D2FP_NAME")
        runtime().changed(&o);  // only names and the tree feed the name index
}

// A property the metadata knows goes through current(), with inheritance and default; an unknown
// one is read straight from what the object stores, or is empty.
std::string text(const Object &o, std::string_view propertyName)
{
    if (const md::Property *p = meta().property(propertyName))
        return current(o, *p).text;
    const standin::Property *stored = o.find(propertyName);
    return stored ? stored->value.text : std::string();
}

d2fob handle_of(const Object *o)
{
    return o ? o->handle : 0;
}

namespace {
// Ties an object property to the property that holds the target's name and to the target's type.
// The target is looked up by name at each question, so nothing here has to be updated when an
// object is renamed or removed.
struct Reference {
    const char *object;
    const char *name;
    const char *type;
};
constexpr Reference kReferences[] = {
    {"D2FP_CNV_OBJ", "D2FP_CNV_NAM", "D2FFO_CANVAS"},
    {"D2FP_EDT_OBJ", "D2FP_EDT_NAM", "D2FFO_EDITOR"},
    {"D2FP_FRAME_TTL_VAT_OBJ", "D2FP_FRAME_TTL_VAT_NAM", "D2FFO_VIS_ATTR"},
    {"D2FP_FRST_NAVIGATION_BLK_OBJ", "D2FP_FRST_NAVIGATION_BLK_NAM", "D2FFO_BLOCK"},
    {"D2FP_LOV_OBJ", "D2FP_LOV_NAM", "D2FFO_LOV"},
    {"D2FP_NXT_NAVIGATION_BLK_OBJ", "D2FP_NXT_NAVIGATION_BLK_NAM", "D2FFO_BLOCK"},
    {"D2FP_NXT_NAVIGATION_ITM_OBJ", "D2FP_NXT_NAVIGATION_ITM_NAM", "D2FFO_ITEM"},
    {"D2FP_POPUP_MNU_OBJ", "D2FP_POPUP_MNU_NAM", "D2FFO_MENU"},
    {"D2FP_PREV_NAVIGATION_BLK_OBJ", "D2FP_PREV_NAVIGATION_BLK_NAM", "D2FFO_BLOCK"},
    {"D2FP_PREV_NAVIGATION_ITM_OBJ", "D2FP_PREV_NAVIGATION_ITM_NAM", "D2FFO_ITEM"},
    {"D2FP_PRMPT_VAT_OBJ", "D2FP_PRMPT_VAT_NAM", "D2FFO_VIS_ATTR"},
    {"D2FP_REC_GRP_OBJ", "D2FP_REC_GRP_NAM", "D2FFO_REC_GROUP"},
    {"D2FP_REC_VAT_GRP_OBJ", "D2FP_REC_VAT_GRP_NAM", "D2FFO_REC_GROUP"},
    {"D2FP_SCRLBR_CNV_OBJ", "D2FP_SCRLBR_CNV_NAM", "D2FFO_CANVAS"},
    {"D2FP_SCRLBR_TBP_OBJ", "D2FP_SCRLBR_TBP_NAM", "D2FFO_TAB_PAGE"},
    {"D2FP_SUB_MNU_OBJ", "D2FP_SUB_MNU_NAM", "D2FFO_MENU"},
    {"D2FP_SYNC_ITM_OBJ", "D2FP_SYNC_ITM_NAM", "D2FFO_ITEM"},
    {"D2FP_TBP_OBJ", "D2FP_TBP_NAM", "D2FFO_TAB_PAGE"},
    {"D2FP_VAT_OBJ", "D2FP_VAT_NAM", "D2FFO_VIS_ATTR"},
    {"D2FP_WND_OBJ", "D2FP_WND_NAM", "D2FFO_WINDOW"},
};
// Object properties that name no list and no reference the library resolves.
constexpr const char *kUnresolved[] = {"D2FP_CONSOLE_WIN", "D2FP_HORZ_TLBR_CNV", "D2FP_VERT_TLBR_CNV",
                                       "D2FP_POPUP_VA_OBJ"};

const Reference *reference(std::string_view objectProperty)
{
    for (const Reference &r : kReferences)
        if (objectProperty == r.object)
            return &r;
    return nullptr;
}

// Starts at the object itself, so a block is its own answer; outside a block the climb ends in
// nullptr.
Object *block_of(Object &o)
{
    Object *b = &o;
    while (b && b->type != "D2FFO_BLOCK")
        b = b->owner;
    return b;
}

Object *child_named(Object &owner, std::string_view list, std::string_view name)
{
    if (standin::Chain *c = owner.chain(list))
        for (auto &child : c->objects)
            if (same_name(child->name(), name))
                return child.get();
    return nullptr;
}

// Follows the name to the object, or gives nullptr if the name is empty or leads nowhere. Tab
// pages and items are searched within their canvas or block, because the module-wide index keeps
// just one object for each type and name.
Object *resolve(Object &o, const Reference &r)
{
    std::string name = text(o, r.name);
    if (name.empty())
        return nullptr;
    Runtime &rt = runtime();
    std::string_view type = r.type;
    if (type == "D2FFO_TAB_PAGE") {
        // A scroll bar's tab page lies on the scroll bar's canvas, any other on the object's own
        // canvas, so the canvas name is read from the matching property.
        std::string canvas = text(o, std::string_view(r.object) == "D2FP_SCRLBR_TBP_OBJ" ? "D2FP_SCRLBR_CNV_NAM"
                                                                                        : "D2FP_CNV_NAM");
        Object *cnv = rt.find_named(&o, "D2FFO_CANVAS", canvas);
        return cnv ? child_named(*cnv, "D2FP_TAB_PAGE", name) : nullptr;
    }
    if (type == "D2FFO_ITEM") {
        // A name may carry its block: "EMP.NAME" has its dot at 3, giving block "EMP" and item
        // "NAME". Without a dot the item is sought in the block that holds the object.
        std::size_t dot = name.find('.');
        Object *block = dot == std::string::npos ? block_of(o)
                                                 : rt.find_named(&o, "D2FFO_BLOCK", name.substr(0, dot));
        return block ? child_named(*block, "D2FP_ITEM", dot == std::string::npos ? name : name.substr(dot + 1))
                     : nullptr;
    }
    return rt.find_named(&o, type, name);
}

Object *sibling(Object &o, int step)
{
    if (!o.owner)
        return nullptr;
    for (standin::Chain &c : o.owner->chains)
        for (std::size_t i = 0; i < c.objects.size(); ++i)
            if (c.objects[i].get() == &o) {
                // A step of -1 from index 0 wraps to the largest size_t, which fails the bound
                // check like a step past the end, so both ends give nullptr.
                std::size_t j = i + static_cast<std::size_t>(step);
                return j < c.objects.size() ? c.objects[j].get() : nullptr;
            }
    return nullptr;
}
}  // namespace

// An empty view means that the property is not a reference kept by name.
std::string_view reference_name_property(std::string_view objectProperty)
{
    const Reference *r = reference(objectProperty);
    return r ? r->name : std::string_view();
}

// Answers with a handle, 0 standing for no object. Structural properties come first, then
// references by name; what is left is taken as the name of a list, whose first object is returned,
// and D2FP_NEXT leads on from there.
d2fob object_property(Object &o, const md::Property &p)
{
    std::string_view name = p.name;
    if (name == "D2FP_OWNER")
        return handle_of(o.owner);
    if (name == "D2FP_NEXT")
        return handle_of(sibling(o, 1));
    if (name == "D2FP_PREVIOUS")
        return handle_of(sibling(o, -1));
    if (name == "D2FP_MODULE") {
        Object *root = &o;
        while (root->owner)
            root = root->owner;
        return root->handle;
    }
    if (const Reference *r = reference(name))
        return handle_of(resolve(o, *r));
    // The empty type searches by name alone. index_tree() leaves group children out of those
    // entries, so the child cannot find itself.
    if (name == "D2FP_OBJ_GRP_CHILD_REAL_OBJ")  // the object of the child's name
        return handle_of(runtime().find_named(&o, "", o.name()));
    if (name == "D2FP_MAIN_MNU") {  // a menu module's first menu
        const standin::Chain *menus = o.type == "D2FFO_MENU_MODULE" ? o.chain("D2FP_MENU") : nullptr;
        return menus ? menus->objects.front()->handle : 0;
    }
    for (const char *u : kUnresolved)
        if (name == u)
            return 0;
    const standin::Chain *c = o.chain(name);
    return c && !c->objects.empty() ? c->objects.front()->handle : 0;
}

std::string list_property(std::string_view type)
{
    return standin::list_property_of(type);
}

}  // namespace d2fsim
