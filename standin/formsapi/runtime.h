// The state of the stand-in Forms API library: its version's metadata, the
// loaded modules, the handle table and the contexts. Every entry point runs
// under one lock, so the library may be called from any thread.
#pragma once

#include "d2f_abi.h"

#include "../metadata/generated/standin_metadata.h"
#include "../store/formats.h"
#include "../store/module.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct d2fctx {
    d2fctxa attributes{};
    std::string connection;  // connect string while connected
};

namespace d2fsim {

using standin::Object;
using standin::PropState;
using standin::Value;
namespace md = standin_metadata;

// Defined once per library file: the version code it was built for.
int api_code();
// The builder version number of a version code, as 9 digits read 2.1.2.2.2.
std::int32_t builder_version(int code);

class Meta {
public:
    explicit Meta(int code);
    const md::FormsVersion &version;

    const md::Property *property(d2fpnum n) const;
    const md::Property *property(std::string_view name) const;
    d2fpnum number(std::string_view propertyName) const;  // -1 when the version lacks it
    const md::ObjectType *type(d2fotyp n) const;
    const md::ObjectType *type(std::string_view name) const;
    // Whether objects of the type have the property; the default when they do.
    bool has(const md::ObjectType *type, d2fpnum n, const char8_t **defaultValue = nullptr) const;
    d2fstatus status(std::string_view name) const;
    int constant(std::string_view name) const;  // -1 when absent
    int value(std::string_view constantName) const;  // a D2FC_ value, -1 when absent
    const md::ValueGroup *group(const md::Property &p) const;

private:
    std::vector<const md::Property *> byNumber_;
    std::unordered_map<std::string_view, const md::Property *> byName_;
    std::vector<const md::ObjectType *> typeByNumber_;
    std::unordered_map<std::string_view, const md::ObjectType *> typeByName_;
    // Per type, indexed by property number: whether the type has the property
    // and its default. A flat table because every property question asks it.
    struct TypeProperty {
        bool present = false;
        const char8_t *defaultValue = nullptr;
    };
    // Indexed by the type's position in the version's type table.
    std::vector<std::vector<TypeProperty>> typeProperties_;
    std::unordered_map<std::string_view, int> values_;
};
const Meta &meta();

// Statuses by name, looked up once.
struct Statuses {
    d2fstatus success, fail, nullprop, yes, no, objnotfound, missingsubcl, missinglib, genfailed, notimplemented,
        newversion, oldversion, badcontext, badhandle, badproperty, wrongtype, badargument, duplicatename,
        fileerror, badfile, notconnected, connectfailed, readonly, internal;
};
const Statuses &S();

// One module in memory: loaded from a file, created, or a free object (font,
// coordinate system) that lives as a root of its own.
struct Loaded {
    standin::Module module;
    std::string file;
    std::uint64_t generation = 0;
    std::uint64_t indexGeneration = ~0ull;
    std::unordered_map<std::string, Object *> index;  // type + '\x1f' + upper-case name
    // Each object's property names in the order the file gave them, by handle. A
    // save writes them in that order: inheriting a property and setting it back,
    // which takes it from its place, leaves the file as it was.
    std::unordered_map<std::uint32_t, std::vector<std::string>> propertyOrder;
};

class Runtime {
public:
    std::recursive_mutex mutex;
    std::unordered_set<d2fctx *> contexts;

    Object *object(d2fob handle) const;
    // Registers a module and gives every object a handle; nullptr when the
    // handle range is used up.
    Loaded *adopt(standin::Module module, std::string file);
    bool register_tree(Object &o);
    void unregister_tree(Object &o);
    Loaded *loaded_of(const Object *o) const;
    void unload(Loaded *l);
    // Marks a change of names or of the tree below the object's module.
    void changed(const Object *o);
    // The first object of the type with the name (any case) in the module; an
    // empty type finds an object of any type but an object-group child.
    Object *find_named(const Object *inModule, std::string_view type, std::string_view name);

private:
    std::unordered_map<d2fob, Object *> handles_;
    d2fob next_ = 0x100;
    std::vector<std::unique_ptr<Loaded>> modules_;
    std::unordered_map<const Object *, Loaded *> byRoot_;
};
Runtime &runtime();

// Every entry point starts with a guard: it takes the lock, checks the context
// and answers an injected failure.
class Guard {
public:
    Guard(d2fctx *ctx, const char *entry, bool checkInjection = true);
    bool refused() const { return refused_; }
    d2fstatus status() const { return status_; }

private:
    std::lock_guard<std::recursive_mutex> lock_;
    bool refused_ = false;
    d2fstatus status_ = 0;
};
#define D2F_GUARD(entry)                                                                                   \
    d2fsim::Guard guard_(ctx, entry);                                                                      \
    if (guard_.refused())                                                                                  \
        return guard_.status();

// The status an injected failure names, when the entry point is named in STANDIN_FAIL.
std::optional<d2fstatus> injected(const char *entry);

// Texts handed to the program, allocated with its routine.
char *give(d2fctx *ctx, std::string_view text);
std::string upper(std::string_view s);
bool same_name(std::string_view a, std::string_view b);

// Object helpers by property number of this version.
const md::ObjectType *type_of(const Object &o);
d2fotyp type_number(const Object &o);
bool has(const Object &o, d2fpnum n, const char8_t **defaultValue = nullptr);
Value current(const Object &o, const md::Property &p);
PropState state(const Object &o, const md::Property &p);
bool subclassed(const Object &o);
// Properties that subclassing can give: all but names, links and the parent's own.
bool inheritable(std::string_view propertyName);
// The object or property class a subclassed object inherits from, when it is in
// the object's own module; sources in other modules are not read.
Object *source_of(const Object &o);
// Whether the object's source gives this property (for sources in other
// modules, as the module file records it).
bool inherits(Object &o, std::string_view propertyName);
// Sets a value the way a program's change does (changed, or changed after inheritance).
void assign(Object &o, const md::Property &p, Value v);
std::string text(const Object &o, std::string_view propertyName);
d2fob handle_of(const Object *o);
// Object-valued properties: owner, siblings, module, lists and references.
d2fob object_property(Object &o, const md::Property &p);
// For a reference property (D2FP_CNV_OBJ...), its name property; empty for others.
std::string_view reference_name_property(std::string_view objectProperty);
// The list property under which an owner keeps objects of a type.
std::string list_property(std::string_view type);

// Creation, copies and subclassing shared by the generic and the per-type entry points.
d2fstatus create_object(d2fob parent, d2fob *object, const char *name, const md::ObjectType *type);
d2fstatus create_module(d2fob *module, const char *name, const char *type);
d2fstatus copy_object(d2fob parent, d2fob source, d2fob *copy, const char *name);
d2fstatus subclass(d2fob object, d2fob parent, int32_t keeppath);

// Module files.
enum class FileKind { Form, Menu, ObjectLibrary, Library };
d2fstatus load_module(d2fctx *ctx, FileKind kind, const char *file, d2fob *module, const char *entry);
d2fstatus save_module(d2fctx *ctx, FileKind kind, d2fob module, const char *file, const char *entry);
d2fstatus file_version(const char *file, std::int32_t *version);
d2fstatus attach_library(d2fctx *ctx, d2fob module, d2fob *attachment, const char *name);

}  // namespace d2fsim

#define D2F_EXPORT extern "C" __attribute__((visibility("default")))
