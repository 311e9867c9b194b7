// Generic object and property entry points.
#include "runtime.h"

#include <algorithm>

namespace d2fsim {
namespace objects {

// Resolves a handle and a property of its type.
d2fstatus lookup(d2fob handle, d2fpnum n, Object *&o, const md::Property *&p)
{
    // The outputs are filled as far as the checks get. On badhandle p is untouched, while on
    // badproperty o is valid and p is null for an unknown number or set for a property this object
    // lacks. set_value relies on that last case.
    o = runtime().object(handle);
    if (!o)
        return S().badhandle;
    p = meta().property(n);
    if (!p || !has(*o, n))
        return S().badproperty;
    return S().success;
}

// set_value asks this after its type check, so a write with the wrong type reports wrongtype
// before readonly.
bool computed(std::string_view name)
{
    return name == "D2FP_OBJ_COUNT" || name == "D2FP_LST_ELEMENT_COUNT" || name == "D2FP_COL_VALS_COUNT"
           || name == "D2FP_ROLE_COUNT";
}

// Shared path of the Boolean, number and text setters. The value comes in as a copy, so a name can
// be upper-cased here and the result moved into the object.
d2fstatus set_value(d2fob handle, d2fpnum n, md::DataType type, Value v)
{
    // Both start as null because lookup leaves p unset when the handle is bad.
    Object *o = nullptr;
    const md::Property *p = nullptr;
    d2fstatus s = objects::lookup(handle, n, o, p);
    // Setting a property on a property class adds it to the class.
    if (s == S().badproperty && o && o->type == "D2FFO_PROP_CLASS" && p && p->type != md::DataType::Object
        && inheritable(p->name))
        s = S().success;
    if (s != S().success)
        return s;
    if (p->type != type)
        return S().wrongtype;
    // The counts are refused even when the type matches.
    if (computed(p->name))
        return S().readonly;
    // Names are stored in upper case, so the exact comparison below is enough: renaming to "emp"
    // meets a sibling "EMP" and gives duplicatename. An empty name is refused.
    if (std::string_view(p->name) == "D2FP_NAME") {
        v.text = upper(v.text);
        if (v.text.empty())
            return S().badargument;
        // The check spans all chains of the owner but compares objects of the same type, so
        // siblings of different types may share a name. The object itself is skipped, which lets
        // it be renamed to the name it already has. A module root has no owner and no siblings to
        // check.
        if (o->owner)
            for (const standin::Chain &c : o->owner->chains)
                for (const auto &sib : c.objects)
                    if (sib.get() != o && sib->type == o->type && sib->name() == v.text)
                        return S().duplicatename;
    }
    // Reached after all checks have passed, so a refused write leaves the object as it was.
    assign(*o, *p, std::move(v));
    return S().success;
}

// Copies the source's values into the properties that inherit them.
void refresh_inherited(Object &o, Object &source, bool takeDefaults)
{
    // A value missing in o is added as Inherited if takeDefaults is set, an Inherited one follows
    // the source, and a Changed one keeps its value but becomes ChangedInherited under
    // takeDefaults. Properties the source doesn't list are left alone. The two objects must
    // differ, since o.set may grow the list that would then be walked.
    for (const standin::Property &sp : source.properties) {
        const md::Property *p = meta().property(sp.name);
        // The has test matters when the source is a property class, which can hold properties that
        // this type of object does not have.
        if (!p || !inheritable(sp.name) || p->type == md::DataType::Object || !has(o, p->number))
            continue;
        // With takeDefaults false, a property missing in o stays missing and a Changed one stays
        // Changed; d2fobra_Reattach depends on this.
        standin::Property *mine = o.find(sp.name);
        if (!mine && takeDefaults)
            o.set(sp.name, sp.value, PropState::Inherited);
        else if (mine && mine->state == PropState::Inherited)
            mine->value = sp.value;
        else if (mine && mine->state == PropState::Changed && takeDefaults)
            mine->state = PropState::ChangedInherited;
    }
}

}  // namespace objects
}  // namespace d2fsim

using namespace d2fsim;
using d2fsim::objects::lookup;

// The getters check in the same order: handle, property, output pointer, type. On an error the
// caller's variable is not written.
D2F_EXPORT d2fstatus d2fobgb_GetBoolProp(d2fctx *ctx, d2fob object, d2fpnum property, unsigned char *value)
{
    D2F_GUARD("d2fobgb_GetBoolProp");
    Object *o;
    const md::Property *p;
    if (d2fstatus s = lookup(object, property, o, p); s != S().success)
        return s;
    if (!value)
        return S().badargument;
    // Booleans are read from the number field of the value, and anything other than 0 comes out as
    // 1.
    if (p->type != md::DataType::Boolean)
        return S().wrongtype;
    *value = current(*o, *p).number ? 1 : 0;
    return S().success;
}

D2F_EXPORT d2fstatus d2fobgn_GetNumProp(d2fctx *ctx, d2fob object, d2fpnum property, int32_t *value)
{
    D2F_GUARD("d2fobgn_GetNumProp");
    Object *o;
    const md::Property *p;
    if (d2fstatus s = lookup(object, property, o, p); s != S().success)
        return s;
    if (!value)
        return S().badargument;
    // There is no conversion between types: asking for a Boolean or text property here gives
    // wrongtype.
    if (p->type != md::DataType::Number)
        return S().wrongtype;
    *value = current(*o, *p).number;
    return S().success;
}

// The text is handed out through give with the caller's context. A null from it is reported as
// internal, so success means that there is a string to read.
D2F_EXPORT d2fstatus d2fobgt_GetTextProp(d2fctx *ctx, d2fob object, d2fpnum property, char **value)
{
    D2F_GUARD("d2fobgt_GetTextProp");
    Object *o;
    const md::Property *p;
    if (d2fstatus s = lookup(object, property, o, p); s != S().success)
        return s;
    if (!value)
        return S().badargument;
    if (p->type != md::DataType::Text)
        return S().wrongtype;
    *value = give(ctx, current(*o, *p).text);
    return *value ? S().success : S().internal;
}

// The handle is worked out by object_property from the object and the property, where the other
// getters read a stored or default value through current.
D2F_EXPORT d2fstatus d2fobgo_GetObjProp(d2fctx *ctx, d2fob object, d2fpnum property, d2fob *value)
{
    D2F_GUARD("d2fobgo_GetObjProp");
    Object *o;
    const md::Property *p;
    if (d2fstatus s = lookup(object, property, o, p); s != S().success)
        return s;
    if (!value)
        return S().badargument;
    if (p->type != md::DataType::Object)
        return S().wrongtype;
    *value = object_property(*o, *p);
    return S().success;
}

D2F_EXPORT d2fstatus d2fobgp_GetBlobProp(d2fctx *ctx, d2fob object, d2fpnum property, void **value)
{
    D2F_GUARD("d2fobgp_GetBlobProp");
    Object *o;
    const md::Property *p;
    if (d2fstatus s = lookup(object, property, o, p); s != S().success)
        return s;
    // A null output pointer is accepted here, since the answer is wrongtype either way. A bad
    // handle or property is still reported first, by lookup.
    if (value)
        *value = nullptr;
    return S().wrongtype;  // no property of this library holds binary data
}

D2F_EXPORT d2fstatus d2fobsb_SetBoolProp(d2fctx *ctx, d2fob object, d2fpnum property, int32_t value)
{
    D2F_GUARD("d2fobsb_SetBoolProp");
    // Any non-zero value is stored as true, so 5 and 1 have the same effect.
    return objects::set_value(object, property, md::DataType::Boolean, Value::boolean(value != 0));
}

D2F_EXPORT d2fstatus d2fobsn_SetNumProp(d2fctx *ctx, d2fob object, d2fpnum property, int32_t value)
{
    D2F_GUARD("d2fobsn_SetNumProp");
    return objects::set_value(object, property, md::DataType::Number, Value::num(value));
}

D2F_EXPORT d2fstatus d2fobst_SetTextProp(d2fctx *ctx, d2fob object, d2fpnum property, const char *value)
{
    D2F_GUARD("d2fobst_SetTextProp");
    // Null is treated as empty text. For D2FP_NAME this ends in badargument, because set_value
    // refuses an empty name.
    return objects::set_value(object, property, md::DataType::Text, Value::str(value ? value : ""));
}

// An object reference is stored as the target's name in a companion text property, not as a
// handle. The steps find that companion, check the target and then write its name.
D2F_EXPORT d2fstatus d2fobso_SetObjProp(d2fctx *ctx, d2fob object, d2fpnum property, d2fob value)
{
    D2F_GUARD("d2fobso_SetObjProp");
    Object *o;
    const md::Property *p;
    if (d2fstatus s = lookup(object, property, o, p); s != S().success)
        return s;
    if (p->type != md::DataType::Object)
        return S().wrongtype;
    std::string_view nameProperty = reference_name_property(p->name);
    if (nameProperty.empty())
        return S().readonly;  // lists and links follow from the tree
    // Zero cannot be used to clear a reference: it gives nullprop and the stored name stays.
    if (value == 0)
        return S().nullprop;
    Object *target = runtime().object(value);
    if (!target)
        return S().badhandle;
    // The companion property is looked up in the metadata because assign needs its description,
    // not just its name.
    const md::Property *np = meta().property(nameProperty);
    if (!np)
        return S().badproperty;
    assign(*o, *np, Value::str(target->name()));
    return S().success;
}

D2F_EXPORT d2fstatus d2fobsp_SetBlobProp(d2fctx *ctx, d2fob object, d2fpnum property, void *)
{
    D2F_GUARD("d2fobsp_SetBlobProp");
    Object *o;
    const md::Property *p;
    if (d2fstatus s = lookup(object, property, o, p); s != S().success)
        return s;
    return S().wrongtype;
}

// An unknown property number answers no instead of badproperty, so callers can probe freely. A bad
// handle is still an error.
D2F_EXPORT d2fstatus d2fobhp_HasProp(d2fctx *ctx, d2fob object, d2fpnum property)
{
    D2F_GUARD("d2fobhp_HasProp");
    Object *o = runtime().object(object);
    if (!o)
        return S().badhandle;
    return meta().property(property) && has(*o, property) ? S().yes : S().no;
}

D2F_EXPORT d2fstatus d2fobip_InheritProp(d2fctx *ctx, d2fob object, d2fpnum property)
{
    D2F_GUARD("d2fobip_InheritProp");
    Object *o;
    const md::Property *p;
    if (d2fstatus s = lookup(object, property, o, p); s != S().success)
        return s;
    // A property that the source does not give back returns to its default. A
    // source in another module is not read: the value stays as inherited before.
    Object *source = inherits(*o, p->name) ? source_of(*o) : nullptr;
    // There are three outcomes. If the source holds the property, its value is copied: a local 7
    // over a source value of 5 becomes 5, marked Inherited. If it inherits but no source value can
    // be read, the present value stays and is marked Inherited. Otherwise the property is removed
    // from the object.
    if (const standin::Property *sp = source ? source->find(p->name) : nullptr)
        o->set(p->name, sp->value, PropState::Inherited);
    else if (inherits(*o, p->name))
        o->find(p->name)->state = PropState::Inherited;
    else
        o->remove(p->name);
    runtime().changed(o);
    return S().success;
}

D2F_EXPORT d2fstatus d2fobii_IspropInherited(d2fctx *ctx, d2fob object, d2fpnum property)
{
    D2F_GUARD("d2fobii_IspropInherited");
    Object *o;
    const md::Property *p;
    if (d2fstatus s = lookup(object, property, o, p); s != S().success)
        return s;
    // A value that overrides an inherited one has the state ChangedInherited and answers no.
    return state(*o, *p) == PropState::Inherited ? S().yes : S().no;
}

D2F_EXPORT d2fstatus d2fobid_IspropDefault(d2fctx *ctx, d2fob object, d2fpnum property)
{
    D2F_GUARD("d2fobid_IspropDefault");
    Object *o;
    const md::Property *p;
    if (d2fstatus s = lookup(object, property, o, p); s != S().success)
        return s;
    // An inherited value counts as default too, so such a property answers yes both here and in
    // d2fobii_IspropInherited. Changed and ChangedInherited answer no.
    PropState st = state(*o, *p);
    return st == PropState::Default || st == PropState::Inherited ? S().yes : S().no;
}

D2F_EXPORT d2fstatus d2fobis_IsSubclassed(d2fctx *ctx, d2fob object)
{
    D2F_GUARD("d2fobis_IsSubclassed");
    Object *o = runtime().object(object);
    if (!o)
        return S().badhandle;
    // d2fobus_UnSubClass uses the same test, so a no here means that call would return fail.
    return subclassed(*o) ? S().yes : S().no;
}

D2F_EXPORT d2fstatus d2fobqt_QueryType(d2fctx *ctx, d2fob object, d2fotyp *type)
{
    D2F_GUARD("d2fobqt_QueryType");
    Object *o = runtime().object(object);
    if (!o)
        return S().badhandle;
    if (!type)
        return S().badargument;
    // List elements are parts of their item, not objects of a type of their own.
    *type = o->type == "D2FFO_LIST_ELEMENT" ? meta().constant("D2FFO_UNDEFINED") : type_number(*o);
    return S().success;
}

D2F_EXPORT d2fstatus d2fobgcv_GetConstValue(d2fctx *ctx, const char *name, d2fotyp *type)
{
    D2F_GUARD("d2fobgcv_GetConstValue");
    if (!name || !type)
        return S().badargument;
    // The name may come in any case, with or without the prefix: "form_module" and
    // "d2ffo_form_module" both become "D2FFO_FORM_MODULE". The prefix is tested after upper-casing
    // and at position 0.
    std::string n = upper(name);
    if (n.rfind("D2FFO_", 0) != 0)
        n = "D2FFO_" + n;
    const md::ObjectType *t = meta().type(n);
    if (!t)
        return S().fail;
    *type = t->number;
    return S().success;
}

D2F_EXPORT d2fstatus d2fobgcn_GetConstName(d2fctx *ctx, d2fotyp type, char **name)
{
    D2F_GUARD("d2fobgcn_GetConstName");
    // The name is given with its D2FFO_ prefix, in a form d2fobgcv_GetConstValue takes back. The
    // property counterpart, d2fprgcn_GetConstName, cuts its prefix off.
    const md::ObjectType *t = meta().type(type);
    if (!name)
        return S().badargument;
    if (!t)
        return S().fail;
    *name = give(ctx, t->name);
    return S().success;
}

// Searches the direct children of the parent, chain by chain, and returns the first match. It does
// not go deeper, except into the tabs of an object library. The output is zeroed before the
// search, so objnotfound leaves 0 in it.
D2F_EXPORT d2fstatus d2fobfo_FindObj(d2fctx *ctx, d2fob parent, const char *name, d2fotyp type, d2fob *object)
{
    D2F_GUARD("d2fobfo_FindObj");
    Object *o = runtime().object(parent);
    if (!o)
        return S().badhandle;
    if (!name || !object)
        return S().badargument;
    *object = 0;
    const md::ObjectType *t = meta().type(type);
    // D2FFO_ANY matches children of every type. An unknown type number is refused unless it is
    // this one.
    bool any = type == meta().type("D2FFO_ANY")->number;
    if (!t && !any)
        return S().badargument;
    // The any test comes first so that t->name is not read when t is null.
    auto matches = [&](const Object &c) { return (any || c.type == t->name) && same_name(c.name(), name); };
    for (const standin::Chain &c : o->chains)
        for (const auto &child : c.objects) {
            // A tab is compared before its entries, so under D2FFO_ANY a tab wins over an entry of
            // the same name on it.
            if (matches(*child)) {
                *object = child->handle;
                return S().success;
            }
            // An object library's entries sit on its tabs.
            if (child->type == "D2FFO_OBJ_LIB_TAB")
                if (const standin::Chain *entries = child->chain("OBJECTS"))
                    for (const auto &e : entries->objects)
                        if (matches(*e)) {
                            *object = e->handle;
                            return S().success;
                        }
        }
    return S().objnotfound;
}

// Moves an object to just before next within the same chain. A next of 0 moves it to the end.
D2F_EXPORT d2fstatus d2fobmv_Move(d2fctx *ctx, d2fob object, d2fob next)
{
    D2F_GUARD("d2fobmv_Move");
    Object *o = runtime().object(object);
    // Zero is a valid request here, so it is kept apart from a non-zero handle that does not
    // resolve.
    Object *n = next ? runtime().object(next) : nullptr;
    if (!o || (next && !n))
        return S().badhandle;
    // A module root has no chain to move in. The next object must have the same owner and must not
    // be the object itself.
    if (!o->owner || (n && n->owner != o->owner) || n == o)
        return S().badargument;
    for (standin::Chain &c : o->owner->chains) {
        auto it = std::find_if(c.objects.begin(), c.objects.end(), [&](const auto &x) { return x.get() == o; });
        if (it == c.objects.end())
            continue;
        auto target = n ? std::find_if(c.objects.begin(), c.objects.end(), [&](const auto &x) { return x.get() == n; })
                        : c.objects.end();
        // Both objects can have the same owner and still sit in different chains; an object does
        // not change chains here.
        if (n && target == c.objects.end())
            return S().badargument;
        // The chain owns its objects, so ownership is taken out first; otherwise the erase below
        // would destroy the object.
        std::unique_ptr<Object> taken = std::move(*it);
        // Both positions are turned into indexes before the erase, which invalidates the
        // iterators.
        std::size_t targetIndex = static_cast<std::size_t>(target - c.objects.begin());
        std::size_t from = static_cast<std::size_t>(it - c.objects.begin());
        c.objects.erase(it);
        // Erasing shifts later elements down by one. In A, B, C, D, moving A before D has from 0
        // and target 3; after the erase D is at 2, giving B, C, A, D. Moving D before B keeps
        // target 1, giving A, D, B, C.
        if (n && targetIndex > from)
            --targetIndex;
        // With no next object, the size after the erase is the end of the chain.
        c.objects.insert(c.objects.begin() + static_cast<std::ptrdiff_t>(n ? targetIndex : c.objects.size()),
                         std::move(taken));
        runtime().changed(o);
        return S().success;
    }
    // Reached when the object has an owner but is in none of its chains, which means the tree is
    // inconsistent.
    return S().internal;
}

D2F_EXPORT d2fstatus d2fobde_Destroy(d2fctx *ctx, d2fob object)
{
    D2F_GUARD("d2fobde_Destroy");
    Object *o = runtime().object(object);
    if (!o)
        return S().badhandle;
    // An object without an owner is the root of a module, so destroying it unloads the whole
    // module.
    if (!o->owner) {
        runtime().unload(runtime().loaded_of(o));
        return S().success;
    }
    // The order matters: the change is reported and the subtree's handles are dropped while o is
    // still part of the tree. After detach, o must not be used.
    runtime().changed(o);
    runtime().unregister_tree(*o);
    o->owner->detach(o);
    return S().success;
}

namespace d2fsim {
// Adds a new object of type t to the chain where its type belongs. The name is required and is
// stored in upper case.
d2fstatus create_object(d2fob parent, d2fob *object, const char *name, const md::ObjectType *t)
{
    Object *owner = runtime().object(parent);
    if (!owner)
        return S().badhandle;
    if (!object || !name || !*name)
        return S().badargument;
    // An empty list means the type has no chain to go in. A chain named after a property needs an
    // owner with that property; other chain names, such as "OBJECTS", are not checked against the
    // owner.
    std::string list = list_property(t->name);
    if (list.empty() || (list.rfind("D2FP_", 0) == 0 && !has(*owner, meta().number(list))))
        return S().badargument;
    std::string n = upper(name);
    // Any object in this chain with the same name blocks the new one, whatever its type. This is
    // stricter than the check in set_value, which compares objects of one type, though across all
    // chains.
    if (const standin::Chain *c = owner->chain(list))
        for (const auto &sib : c->objects)
            if (sib->name() == n)
                return S().duplicatename;
    Object &added = owner->add(list, t->name, n);
    if (!runtime().register_tree(added))
        return S().internal;
    // The change is reported on the owner, since it is the owner's chain that grew.
    runtime().changed(owner);
    *object = added.handle;
    return S().success;
}

// Builds a module that has a root and no children yet, then hands it to the runtime. It needs no
// parent, and the file path is left empty until save_module sets it.
d2fstatus create_module(d2fob *module, const char *name, const char *type)
{
    if (!module || !name || !*name)
        return S().badargument;
    standin::Module m;
    // The module is stamped with the builder version of the current API, as save_module does on
    // each save.
    m.savedBy = static_cast<std::uint32_t>(builder_version(api_code()));
    m.root = std::make_unique<Object>();
    m.root->type = type;
    m.root->set("D2FP_NAME", Value::str(upper(name)));
    // The module is moved into the runtime, so from here on the root must be reached through l and
    // not through m.
    Loaded *l = runtime().adopt(std::move(m), {});
    if (!l)
        return S().internal;
    *module = l->module.root->handle;
    return S().success;
}

// Clones the source with its contents and adds the clone to a chain of the new parent, which may
// be in another module.
d2fstatus copy_object(d2fob parent, d2fob source, d2fob *copy, const char *name)
{
    Object *owner = runtime().object(parent);
    Object *src = runtime().object(source);
    if (!owner || !src)
        return S().badhandle;
    if (!copy)
        return S().badargument;
    // The chain that holds the source is looked up first, so that a copy lands in the same kind of
    // list even if the type has a different usual one.
    std::string list;
    if (src->owner)
        for (const standin::Chain &c : src->owner->chains)
            for (const auto &x : c.objects)
                if (x.get() == src)
                    list = c.property;
    // If the new owner cannot hold that list, or the source is a root, the usual list of the type
    // is tried. The same test then runs again and refuses if that does not fit either.
    if (list.empty() || (list.rfind("D2FP_", 0) == 0 && !has(*owner, meta().number(list))))
        list = list_property(src->type);
    if (list.empty() || (list.rfind("D2FP_", 0) == 0 && !has(*owner, meta().number(list))))
        return S().badargument;
    // The clone stays outside the tree until all checks have passed, so a refusal leaves the owner
    // unchanged.
    auto clone = src->clone();
    // Without a new name the clone keeps the source's name. Copying into the list that holds the
    // source then gives duplicatename, because the source itself matches.
    if (name && *name)
        clone->set("D2FP_NAME", Value::str(upper(name)));
    std::string n = clone->name();
    if (const standin::Chain *c = owner->chain(list))
        for (const auto &sib : c->objects)
            if (sib->type == clone->type && sib->name() == n)
                return S().duplicatename;
    Object &added = owner->add(list, std::move(clone));
    if (!runtime().register_tree(added))
        return S().internal;
    runtime().changed(owner);
    *copy = added.handle;
    return S().success;
}
}  // namespace d2fsim

D2F_EXPORT d2fstatus d2fobcr_Create(d2fctx *ctx, d2fob parent, d2fob *object, const char *name, d2fotyp type)
{
    D2F_GUARD("d2fobcr_Create");
    const md::ObjectType *t = meta().type(type);
    if (!t)
        return S().badargument;
    std::string_view tn = t->name;
    // For these three types the parent is ignored and its handle is not checked, since a module
    // stands at the top of its own tree.
    if (tn == "D2FFO_FORM_MODULE" || tn == "D2FFO_MENU_MODULE" || tn == "D2FFO_OBJ_LIB")
        return create_module(object, name, t->name);
    return create_object(parent, object, name, t);
}

D2F_EXPORT d2fstatus d2fobdu_Duplicate(d2fctx *ctx, d2fob parent, d2fob source, d2fob *copy, const char *name)
{
    D2F_GUARD("d2fobdu_Duplicate");
    return copy_object(parent, source, copy, name);
}

D2F_EXPORT d2fstatus d2fobre_Replicate(d2fctx *ctx, d2fob parent, d2fob source, d2fob *copy, const char *name)
{
    D2F_GUARD("d2fobre_Replicate");
    // Takes the same path as d2fobdu_Duplicate and gives the same result: an independent clone
    // with no link back to the source.
    return copy_object(parent, source, copy, name);
}

namespace d2fsim {
// Makes object a subclass of parent: records where the parent is found, by name, and then takes
// over its values. The parent may be a property class or an object of the same type.
d2fstatus subclass(d2fob object, d2fob parent, int32_t)
{
    Object *o = runtime().object(object);
    Object *src = runtime().object(parent);
    if (!o || !src)
        return S().badhandle;
    // An object cannot be its own parent, and its type must have the D2FP_PAR_NAM property to
    // record one.
    if (o == src || !has(*o, meta().number("D2FP_PAR_NAM")))
        return S().badargument;
    bool fromClass = src->type == "D2FFO_PROP_CLASS";
    if (!fromClass && src->type != o->type)
        return S().badargument;
    // Climbs to the module root, because the reference names both the parent and the module it is
    // in.
    const Object *root = src;
    while (root->owner)
        root = root->owner;
    o->set("D2FP_PAR_NAM", Value::str(src->name()));
    o->set("D2FP_PAR_MODULE", Value::str(root->name()));
    o->set("D2FP_PAR_TYP", Value::str(fromClass ? "D2FC_PATY_PROPERTY_CLASS" : "D2FC_PATY_OBJECT"));
    // Any root that is neither a menu nor an object library is recorded as a form.
    std::string modtyp = root->type == "D2FFO_MENU_MODULE" ? "D2FC_MOTY_MENU"
                         : root->type == "D2FFO_OBJ_LIB"   ? "D2FC_MOTY_OBJECT_LIBRARY"
                                                           : "D2FC_MOTY_FORM";
    o->set("D2FP_PAR_MODTYP", Value::str(modtyp));
    // True makes the object take values it does not have yet and marks its own changed values as
    // overrides. A local width of 80 over a parent's 50 stays 80.
    objects::refresh_inherited(*o, *src, true);
    runtime().changed(o);
    return S().success;
}
}  // namespace d2fsim

D2F_EXPORT d2fstatus d2fobsc_SubClass(d2fctx *ctx, d2fob object, d2fob parent, int32_t keeppath)
{
    D2F_GUARD("d2fobsc_SubClass");
    return subclass(object, parent, keeppath);
}

// Cuts the link to the parent while keeping the values the object shows now.
D2F_EXPORT d2fstatus d2fobus_UnSubClass(d2fctx *ctx, d2fob object)
{
    D2F_GUARD("d2fobus_UnSubClass");
    Object *o = runtime().object(object);
    if (!o)
        return S().badhandle;
    if (!subclassed(*o))
        return S().fail;
    // Removes each property whose name starts with D2FP_PAR_, which includes the file name and
    // path of the parent as well as its name and module.
    auto &props = o->properties;
    props.erase(std::remove_if(props.begin(), props.end(),
                               [](const standin::Property &p) { return p.name.rfind("D2FP_PAR_", 0) == 0; }),
                props.end());
    // Values taken from the parent become the object's own. Left as Inherited, they would claim a
    // source that is no longer recorded.
    for (standin::Property &p : props)
        if (p.state == PropState::Inherited || p.state == PropState::ChangedInherited)
            p.state = PropState::Changed;
    runtime().changed(o);
    return S().success;
}

D2F_EXPORT d2fstatus d2fobra_Reattach(d2fctx *ctx, d2fob object)
{
    D2F_GUARD("d2fobra_Reattach");
    Object *o = runtime().object(object);
    if (!o)
        return S().badhandle;
    // Updates values still marked Inherited from the source; local changes stay. Finding no source
    // is not an error, so the call also succeeds on an object that has nothing to reattach to.
    if (Object *source = source_of(*o)) {
        objects::refresh_inherited(*o, *source, false);
        runtime().changed(o);
    }
    return S().success;
}

// ---------------------------------------------------------------- property metadata

D2F_EXPORT d2fstatus d2fprgn_GetName(d2fctx *ctx, d2fpnum property, char **name)
{
    D2F_GUARD("d2fprgn_GetName");
    const md::Property *p = meta().property(property);
    if (!name)
        return S().badargument;
    if (!p)
        return S().badproperty;
    // The first label is used if there is one, otherwise the constant name with its prefix. The
    // cast passes the UTF-8 bytes on unchanged.
    const char8_t *label = p->label.text[0];
    *name = give(ctx, label ? reinterpret_cast<const char *>(label) : p->name);
    return S().success;
}

D2F_EXPORT int32_t d2fprgt_GetType(d2fctx *ctx, d2fpnum property)
{
    // The result is a type constant and not a status, so a refused call cannot return an error
    // code. It answers D2FP_TYP_UNKNOWN, as an unknown property does.
    d2fsim::Guard guard(ctx, "d2fprgt_GetType");
    const md::Property *p = meta().property(property);
    if (guard.refused() || !p)
        return meta().constant("D2FP_TYP_UNKNOWN");
    switch (p->type) {
    case md::DataType::Boolean: return meta().constant("D2FP_TYP_BOOLEAN");
    case md::DataType::Number: return meta().constant("D2FP_TYP_NUMBER");
    case md::DataType::Text: return meta().constant("D2FP_TYP_TEXT");
    case md::DataType::Object: return meta().constant("D2FP_TYP_OBJECT");
    default: return meta().constant("D2FP_TYP_UNKNOWN");
    }
}

D2F_EXPORT d2fstatus d2fprgcv_GetConstValue(d2fctx *ctx, const char *name, d2fpnum *property)
{
    D2F_GUARD("d2fprgcv_GetConstValue");
    if (!name || !property)
        return S().badargument;
    // The name is expected without its prefix and in any case: "name" is looked up as D2FP_NAME.
    // This is the form d2fprgcn_GetConstName gives out.
    const md::Property *p = meta().property("D2FP_" + upper(name));
    if (!p)
        return S().fail;
    *property = p->number;
    return S().success;
}

D2F_EXPORT d2fstatus d2fprgcn_GetConstName(d2fctx *ctx, d2fpnum property, char **name)
{
    D2F_GUARD("d2fprgcn_GetConstName");
    const md::Property *p = meta().property(property);
    if (!name)
        return S().badargument;
    // The five characters cut off below are the prefix D2FP_, so D2FP_NAME is given as NAME.
    // Property names must be at least that long, or substr throws.
    if (!p)
        return S().badproperty;
    *name = give(ctx, std::string_view(p->name).substr(5));
    return S().success;
}

D2F_EXPORT d2fstatus d2fprgvn_GetValueName(d2fctx *ctx, d2fpnum property, int32_t value, char **name)
{
    D2F_GUARD("d2fprgvn_GetValueName");
    const md::Property *p = meta().property(property);
    if (!name)
        return S().badargument;
    if (!p)
        return S().badproperty;
    // Properties without a group of named values end in fail, as does a value that the group does
    // not list.
    if (const md::ValueGroup *g = meta().group(*p))
        for (std::size_t i = 0; i < g->count; ++i)
            if (g->values[i].value == value) {
                const char8_t *label = g->values[i].label.text[0];
                *name = give(ctx, label ? reinterpret_cast<const char *>(label) : g->values[i].name);
                return S().success;
            }
    return S().fail;
}
