// Entry points that exist for one kind of module or object: lists of list items,
// record-group rows, roles, object-library entries, fonts, coordinates, images,
// compilation of single objects and the per-type creation of older versions.
#include "runtime.h"

#include "../store/services.h"

namespace d2fsim {
namespace kinds {

Object *typed(d2fob handle, std::initializer_list<std::string_view> types, d2fstatus &status)
{
    // The handle is checked before the type, so an unknown handle gives badhandle and a known
    // object of another type gives badargument. status is set on every path, which lets callers
    // return it as it is when the result is null.
    Object *o = runtime().object(handle);
    if (!o) {
        status = S().badhandle;
        return nullptr;
    }
    for (std::string_view t : types)
        if (o->type == t) {
            status = S().success;
            return o;
        }
    status = S().badargument;
    return nullptr;
}

// Positions count from 1; an insert may also go one past the end.
bool position(int32_t index, std::size_t count, bool insert)
{
    // The test against 1 comes first, so a negative index never reaches the unsigned cast. With
    // three entries an insert accepts 1 to 4 and other calls 1 to 3; with none, only an insert at
    // 1 passes.
    return index >= 1 && static_cast<std::size_t>(index) <= count + (insert ? 1 : 0);
}

// Lists kept in an object's extras (roles, associated menus).
std::vector<std::size_t> extra_slots(const Object &o, std::string_view key)
{
    // The extras are one flat vector shared by all keys, so a position within one key has to be
    // mapped to a vector index. With ROLE, DESCRIPTION, ROLE stored in that order, the slots for
    // ROLE are 0 and 2.
    std::vector<std::size_t> slots;
    for (std::size_t i = 0; i < o.extras.size(); ++i)
        if (o.extras[i].first == key)
            slots.push_back(i);
    return slots;
}

d2fstatus add_extra(Object *o, std::string_view key, int32_t index, const char *value)
{
    if (!value)
        return S().badargument;
    auto slots = extra_slots(*o, key);
    if (!position(index, slots.size(), true))
        return S().badargument;
    // The new pair takes the place of the one now at that position and pushes it back. With slots
    // 0 and 2, index 2 inserts at vector index 2, while index 3 is one past the last slot and goes
    // to the end of the vector.
    std::size_t at = static_cast<std::size_t>(index) <= slots.size() ? slots[static_cast<std::size_t>(index) - 1]
                                                                     : o->extras.size();
    o->extras.insert(o->extras.begin() + static_cast<std::ptrdiff_t>(at), {std::string(key), value});
    runtime().changed(o);
    return S().success;
}

d2fstatus remove_extra(Object *o, std::string_view key, int32_t index)
{
    auto slots = extra_slots(*o, key);
    if (!position(index, slots.size(), false))
        return S().badargument;
    // Pairs behind the erased one move forward, so the computed slots are out of date after this
    // line and later positions of the key drop by one.
    o->extras.erase(o->extras.begin() + static_cast<std::ptrdiff_t>(slots[static_cast<std::size_t>(index) - 1]));
    runtime().changed(o);
    return S().success;
}

d2fstatus get_extra(d2fctx *ctx, Object *o, std::string_view key, int32_t index, char **value)
{
    auto slots = extra_slots(*o, key);
    // The position has to be checked before the slot is read below, since the subscript does no
    // range check of its own.
    if (!value || !position(index, slots.size(), false))
        return S().badargument;
    *value = give(ctx, o->extras[slots[static_cast<std::size_t>(index) - 1]].second);
    return S().success;
}

// Objects of a list (list elements, record-group rows) by position.
standin::Chain *list(Object &o, std::string_view property)
{
    // The result is null when the object has no such list, so callers test it before use.
    return o.chain(property);
}

d2fstatus insert_entry(Object *o, std::string_view listName, std::string_view type, int32_t index,
                       std::initializer_list<std::pair<const char *, const char *>> values)
{
    standin::Chain *c = list(*o, listName);
    // A missing list counts as empty, so a first insert is accepted at position 1 only.
    std::size_t count = c ? c->objects.size() : 0;
    if (!position(index, count, true))
        return S().badargument;
    auto entry = std::make_unique<Object>();
    entry->type = type;
    // A null label or value from the caller is stored as an empty string, because a string cannot
    // be built from a null pointer.
    for (const auto &[name, value] : values)
        entry->set(name, Value::str(value ? value : ""));
    Object &added = o->add(listName, std::move(entry));
    // The list is looked up again because the pointer from above is null when add has just created
    // the list.
    c = list(*o, listName);
    // add has put the entry at the end; the rotation moves it to its position and shifts the rest
    // back by one. For A, B, C, new and index 2 the result is A, new, B, C. Only the owning
    // pointers move, so the reference in added stays valid.
    std::rotate(c->objects.begin() + index - 1, c->objects.end() - 1, c->objects.end());
    if (!runtime().register_tree(added))
        return S().internal;
    runtime().changed(o);
    return S().success;
}

Object *entry_at(Object *o, std::string_view listName, int32_t index)
{
    // A missing list and a position out of range both give null, so callers cannot tell them
    // apart. The list keeps ownership of the returned object.
    standin::Chain *c = list(*o, listName);
    if (!c || !position(index, c->objects.size(), false))
        return nullptr;
    return c->objects[static_cast<std::size_t>(index) - 1].get();
}

d2fstatus delete_entry(Object *o, std::string_view listName, int32_t index)
{
    Object *e = entry_at(o, listName, index);
    if (!e)
        return S().badargument;
    // The handles are withdrawn while the entry still exists. After detach the entry must not be
    // touched, so the change is reported on the parent.
    runtime().unregister_tree(*e);
    o->detach(e);
    runtime().changed(o);
    return S().success;
}

// Object-library entries across the tabs, in order.
std::vector<Object *> library_entries(Object &olb)
{
    // Positions run on from one tab to the next. With two entries in the first tab and three in
    // the second, position 4 is the second entry of the second tab. The pointers are borrowed and
    // go stale once an entry is removed.
    std::vector<Object *> out;
    if (standin::Chain *tabs = olb.chain("D2FP_OBJ_LIB_TAB"))
        for (auto &tab : tabs->objects)
            if (standin::Chain *e = tab->chain("OBJECTS"))
                for (auto &x : e->objects)
                    out.push_back(x.get());
    return out;
}

Object *library_entry(d2fob library, d2fob entry, d2fstatus &status)
{
    Object *olb = typed(library, {"D2FFO_OBJ_LIB"}, status);
    if (!olb)
        return nullptr;
    // The library is resolved first, so a bad library handle is reported even when the entry
    // handle is bad too.
    Object *e = runtime().object(entry);
    if (!e) {
        status = S().badhandle;
        return nullptr;
    }
    // An entry sits directly in a tab of this very library. Objects nested deeper inside an entry,
    // and entries of another library, are refused. Callers rely on this check when they use the
    // entry's owner without testing it.
    if (!e->owner || e->owner->type != "D2FFO_OBJ_LIB_TAB" || e->owner->owner != olb) {
        status = S().badargument;
        return nullptr;
    }
    return e;
}

// Font properties of an object by visual-attribute kind.
struct FontSet {
    // These are property names, looked up in the metadata at the time of use. copy_font pairs the
    // five fields one to one between two sets.
    const char *name, *size, *style, *weight, *spacing;
};
// The order is fixed by font_set, which returns index 0 for common, 1 for prompt and 2 for title.
// Index 0 also names the properties of a font object itself, so the extract and apply calls use it
// directly.
const FontSet kFontSets[] = {
    {"D2FP_FONT_NAM", "D2FP_FONT_SIZ", "D2FP_FONT_STY", "D2FP_FONT_WGHT", "D2FP_FONT_SPCING"},
    {"D2FP_PRMPT_FONT_NAM", "D2FP_PRMPT_FONT_SIZ", "D2FP_PRMPT_FONT_STY", "D2FP_PRMPT_FONT_WGHT",
     "D2FP_PRMPT_FONT_SPCING"},
    {"D2FP_FRAME_TTL_FONT_NAM", "D2FP_FRAME_TTL_FONT_SIZ", "D2FP_FRAME_TTL_FONT_STY", "D2FP_FRAME_TTL_FONT_WGHT",
     "D2FP_FRAME_TTL_FONT_SPCING"},
};

const FontSet *font_set(int32_t kind)
{
    // The kinds are compared with metadata values at run time. A kind that matches none of the
    // three gives null, which callers report as badargument.
    if (kind == meta().value("D2FC_VATY_COMMON"))
        return &kFontSets[0];
    if (kind == meta().value("D2FC_VATY_PROMPT"))
        return &kFontSets[1];
    if (kind == meta().value("D2FC_VATY_TITLE"))
        return &kFontSets[2];
    return nullptr;
}

d2fstatus copy_font(Object &from, const FontSet &fromSet, Object &to, const FontSet &toSet)
{
    const char *const fromNames[] = {fromSet.name, fromSet.size, fromSet.style, fromSet.weight, fromSet.spacing};
    const char *const toNames[] = {toSet.name, toSet.size, toSet.style, toSet.weight, toSet.spacing};
    // All five pairs are checked on both objects before the first one is written, so a badproperty
    // result leaves the target as it was. The second loop depends on this pass and uses the
    // properties without testing them again.
    for (int i = 0; i < 5; ++i) {
        const md::Property *fp = meta().property(fromNames[i]);
        const md::Property *tp = meta().property(toNames[i]);
        if (!fp || !tp || !has(from, fp->number) || !has(to, tp->number))
            return S().badproperty;
    }
    for (int i = 0; i < 5; ++i) {
        const md::Property *fp = meta().property(fromNames[i]);
        const md::Property *tp = meta().property(toNames[i]);
        // The value is read through current and stored on the target as Changed, under the
        // target's own property name.
        to.set(tp->name, current(from, *fp), PropState::Changed);
    }
    runtime().changed(&to);
    return S().success;
}

d2fstatus free_object(d2fob *object, const char *type)
{
    if (!object)
        return S().badargument;
    // The new object becomes the root of a module of its own. That gives it a handle and a holder
    // without a parent, which is what coordinate and font objects need before they are applied to
    // anything.
    standin::Module m;
    m.root = std::make_unique<Object>();
    m.root->type = type;
    Loaded *l = runtime().adopt(std::move(m), {});
    if (!l)
        return S().internal;
    *object = l->module.root->handle;
    return S().success;
}

// Points per unit of a coordinate system's real unit; character cells count as one.
double unit_scale(Object *coord)
{
    // The result is a factor for a size in points: 72 points become 96 pixels, 2.54 centimeters, 1
    // inch or 720 decipoints. Without a coordinate object the size stays in points.
    if (!coord)
        return 1.0;
    const md::Property *sys = meta().property("D2FP_COORD_SYS");
    const md::Property *unit = meta().property("D2FP_REAL_UNIT");
    // Zero is a marker for character cells and not a factor. Callers have to test for it before
    // multiplying, or every size would come out as 0.
    if (sys && current(*coord, *sys).number == meta().value("D2FC_COSY_CHARACTER"))
        return 0.0;
    // -1 stands for a real unit that the metadata does not know. Units not matched below are
    // treated as points.
    int u = unit ? current(*coord, *unit).number : -1;
    if (u == meta().value("D2FC_REUN_PIXEL"))
        return 96.0 / 72.0;
    if (u == meta().value("D2FC_REUN_CENTIMETER"))
        return 2.54 / 72.0;
    if (u == meta().value("D2FC_REUN_INCH"))
        return 1.0 / 72.0;
    if (u == meta().value("D2FC_REUN_DECIPOINT"))
        return 10.0;
    return 1.0;
}

int32_t font_size(Object *font)
{
    const md::Property *size = meta().property("D2FP_FONT_SIZ");
    // The size is stored in hundredths of a point and the division drops the remainder: 1250 gives
    // 12. A missing font, a zero or negative size and anything below 100 end up as the default of
    // 10.
    int32_t points = font && size ? current(*font, *size).number / 100 : 0;
    return points > 0 ? points : 10;
}

d2fstatus compile_object(d2fob handle)
{
    Object *o = runtime().object(handle);
    if (!o)
        return S().badhandle;
    // Only the presence of errors is reported. Unlike compile_module, this writes neither a log
    // nor an executable, and it needs no file name.
    return standin::compile_errors(*o).empty() ? S().success : S().fail;
}

}  // namespace kinds
}  // namespace d2fsim

using namespace d2fsim;
using namespace d2fsim::kinds;

// ---------------------------------------------------------------- list items

D2F_EXPORT d2fstatus d2fitmile_InsertListElem(d2fctx *ctx, d2fob item, int32_t index, const char *label,
                                              const char *value)
{
    D2F_GUARD("d2fitmile_InsertListElem");
    d2fstatus s;
    Object *o = typed(item, {"D2FFO_ITEM"}, s);
    // typed has already set s when o is null, so the handle error is passed on unchanged. The
    // other entry points here follow the same pattern.
    return o ? insert_entry(o, "D2FP_LIST_ELEM", "D2FFO_LIST_ELEMENT", index,
                            {{"D2FP_LABEL", label}, {"D2FP_VALUE", value}})
             : s;
}

D2F_EXPORT d2fstatus d2fitmdle_DeleteListElem(d2fctx *ctx, d2fob item, int32_t index)
{
    D2F_GUARD("d2fitmdle_DeleteListElem");
    d2fstatus s;
    Object *o = typed(item, {"D2FFO_ITEM"}, s);
    return o ? delete_entry(o, "D2FP_LIST_ELEM", index) : s;
}

D2F_EXPORT d2fstatus d2fitmgle_GetListElem(d2fctx *ctx, d2fob item, int32_t index, char **label, char **value)
{
    D2F_GUARD("d2fitmgle_GetListElem");
    d2fstatus s;
    Object *o = typed(item, {"D2FFO_ITEM"}, s);
    if (!o)
        return s;
    Object *e = entry_at(o, "D2FP_LIST_ELEM", index);
    // Both outputs are checked together with the entry, so neither is written unless both can be.
    if (!e || !label || !value)
        return S().badargument;
    *label = give(ctx, text(*e, "D2FP_LABEL"));
    *value = give(ctx, text(*e, "D2FP_VALUE"));
    return S().success;
}

// ---------------------------------------------------------------- record groups

D2F_EXPORT d2fstatus d2frcgs_qry_noparse(d2fctx *ctx, d2fob group, const char *query)
{
    D2F_GUARD("d2frcgs_qry_noparse");
    d2fstatus s;
    Object *o = typed(group, {"D2FFO_REC_GROUP"}, s);
    if (!o)
        return s;
    // A null query is stored as an empty string, which clears the old text. The query is not
    // examined here.
    assign(*o, *meta().property("D2FP_REC_GRP_QRY"), Value::str(query ? query : ""));
    return S().success;
}

namespace d2fsim::kinds {
d2fstatus insert_row(d2fob column, int32_t index, const char *data)
{
    // Values hang on a single column, so filling a row across several columns takes one call for
    // each column. Nothing here keeps the columns equally long.
    d2fstatus s;
    Object *o = typed(column, {"D2FFO_RG_COLSPEC"}, s);
    return o ? insert_entry(o, "D2FP_COL_VALUE", "D2FFO_COLUMN_VALUE", index, {{"D2FP_VALUE", data}}) : s;
}
}  // namespace d2fsim::kinds

D2F_EXPORT d2fstatus d2frcsir_InsertRow(d2fctx *ctx, d2fob column, int32_t index, const char *data, const char *)
{
    D2F_GUARD("d2frcsir_InsertRow");
    return insert_row(column, index, data);
}

D2F_EXPORT d2fstatus d2frcsir_InsertRow_Int(d2fctx *ctx, d2fob column, int32_t index, const char *data, const char *)
{
    D2F_GUARD("d2frcsir_InsertRow_Int");
    // The data stays text here as well; no conversion to a number takes place, and the last
    // argument is ignored as in the plain variant.
    return insert_row(column, index, data);
}

D2F_EXPORT d2fstatus d2frcsdr_DeleteRow(d2fctx *ctx, d2fob column, int32_t index)
{
    D2F_GUARD("d2frcsdr_DeleteRow");
    d2fstatus s;
    Object *o = typed(column, {"D2FFO_RG_COLSPEC"}, s);
    // Later values of this column move up by one, so a caller deleting several rows should go from
    // the highest index down.
    return o ? delete_entry(o, "D2FP_COL_VALUE", index) : s;
}

D2F_EXPORT d2fstatus d2frcsgr_GetRow(d2fctx *ctx, d2fob column, int32_t index, char **data)
{
    D2F_GUARD("d2frcsgr_GetRow");
    d2fstatus s;
    Object *o = typed(column, {"D2FFO_RG_COLSPEC"}, s);
    if (!o)
        return s;
    Object *e = entry_at(o, "D2FP_COL_VALUE", index);
    // A bad position and a null output pointer give the same status, and the output is left
    // unwritten in both cases.
    if (!e || !data)
        return S().badargument;
    *data = give(ctx, text(*e, "D2FP_VALUE"));
    return S().success;
}

// ---------------------------------------------------------------- roles and menu associations

#define D2F_ROLE_ENTRIES(prefix, typeName, key)                                                                \
    D2F_EXPORT d2fstatus prefix##ar_AddRole(d2fctx *ctx, d2fob object, int32_t index, const char *role)   \
    {                                                                                                      \
        D2F_GUARD(#prefix "ar_AddRole");                                                                   \
        d2fstatus s;                                                                                       \
        Object *o = typed(object, {typeName}, s);                                                          \
        return o ? add_extra(o, key, index, role) : s;                                                     \
    }                                                                                                      \
    D2F_EXPORT d2fstatus prefix##rr_RemoveRole(d2fctx *ctx, d2fob object, int32_t index)                  \
    {                                                                                                      \
        D2F_GUARD(#prefix "rr_RemoveRole");                                                                \
        d2fstatus s;                                                                                       \
        Object *o = typed(object, {typeName}, s);                                                          \
        return o ? remove_extra(o, key, index) : s;                                                        \
    }                                                                                                      \
    D2F_EXPORT d2fstatus prefix##gr_GetRole(d2fctx *ctx, d2fob object, int32_t index, char **role)        \
    {                                                                                                      \
        D2F_GUARD(#prefix "gr_GetRole");                                                                   \
        d2fstatus s;                                                                                       \
        Object *o = typed(object, {typeName}, s);                                                          \
        return o ? get_extra(ctx, o, key, index, role) : s;                                               \
    }
// Each use defines three exported functions, here d2fmmdar_AddRole, d2fmmdrr_RemoveRole and
// d2fmmdgr_GetRole. The guard name is built from the same prefix, so the two cannot drift apart.
// The key is what keeps roles separate from other extras of the object.
D2F_ROLE_ENTRIES(d2fmmd, "D2FFO_MENU_MODULE", "ROLE")
D2F_ROLE_ENTRIES(d2fmni, "D2FFO_MENU_ITEM", "ROLE")

D2F_EXPORT d2fstatus d2fmpmaam_AddAssocMenu(d2fctx *ctx, d2fob param, int32_t index, const char *menu)
{
    D2F_GUARD("d2fmpmaam_AddAssocMenu");
    d2fstatus s;
    Object *o = typed(param, {"D2FFO_MENU_PARAM"}, s);
    // Menus are kept as plain text under a key of their own. The text is not matched against
    // existing menus here.
    return o ? add_extra(o, "ASSOCIATED_MENU", index, menu) : s;
}

D2F_EXPORT d2fstatus d2fmpmram_RemoveAssocMenu(d2fctx *ctx, d2fob param, int32_t index)
{
    D2F_GUARD("d2fmpmram_RemoveAssocMenu");
    d2fstatus s;
    Object *o = typed(param, {"D2FFO_MENU_PARAM"}, s);
    return o ? remove_extra(o, "ASSOCIATED_MENU", index) : s;
}

D2F_EXPORT d2fstatus d2fmpmgam_GetAssocMenu(d2fctx *ctx, d2fob param, int32_t index, char **menu)
{
    D2F_GUARD("d2fmpmgam_GetAssocMenu");
    d2fstatus s;
    Object *o = typed(param, {"D2FFO_MENU_PARAM"}, s);
    return o ? get_extra(ctx, o, "ASSOCIATED_MENU", index, menu) : s;
}

// ---------------------------------------------------------------- object libraries

D2F_EXPORT d2fstatus d2folbf2_Findobjbypos(d2fctx *ctx, d2fob library, int32_t position, d2fob *object)
{
    D2F_GUARD("d2folbf2_Findobjbypos");
    d2fstatus s;
    Object *olb = typed(library, {"D2FFO_OBJ_LIB"}, s);
    if (!olb)
        return s;
    if (!object)
        return S().badargument;
    auto entries = library_entries(*olb);
    // The parameter hides the function of the same name, so the call has to be qualified. A
    // position out of range gives objnotfound here, not the badargument used for list elements.
    if (!kinds::position(position, entries.size(), false))
        return S().objnotfound;
    *object = entries[static_cast<std::size_t>(position) - 1]->handle;
    return S().success;
}

D2F_EXPORT d2fstatus d2foltf2_Findobjbypos(d2fctx *ctx, d2fob tab, int32_t position, d2fob *object)
{
    D2F_GUARD("d2foltf2_Findobjbypos");
    d2fstatus s;
    Object *t = typed(tab, {"D2FFO_OBJ_LIB_TAB"}, s);
    if (!t)
        return s;
    // This position counts within the one tab, whereas d2folbf2_Findobjbypos counts across the
    // whole library.
    Object *e = entry_at(t, "OBJECTS", position);
    if (!object)
        return S().badargument;
    if (!e)
        return S().objnotfound;
    *object = e->handle;
    return S().success;
}

D2F_EXPORT d2fstatus d2folbao_AddObj(d2fctx *ctx, d2fob library, d2fob tab, d2fob object, d2fob *entry,
                                     int32_t replace)
{
    D2F_GUARD("d2folbao_AddObj");
    d2fstatus s;
    Object *olb = typed(library, {"D2FFO_OBJ_LIB"}, s);
    // The tab is resolved only after the library, so s holds the first failure of the two.
    Object *t = olb ? typed(tab, {"D2FFO_OBJ_LIB_TAB"}, s) : nullptr;
    if (!t)
        return s;
    Object *src = runtime().object(object);
    if (!src)
        return S().badhandle;
    // The tab must belong to the library that was passed in; otherwise the duplicate search below
    // would look through a different library from the one being changed.
    if (!entry || t->owner != olb)
        return S().badargument;
    // Duplicates are sought in every tab, not only in the target one. Type and name must both
    // match, so a block and an item with the same name can coexist.
    for (Object *existing : library_entries(*olb))
        if (existing->type == src->type && existing->name() == src->name()) {
            if (!replace)
                return S().duplicatename;
            // The old entry may sit in another tab, so it is detached through its own owner. Its
            // replacement goes into the requested tab and does not inherit the old position.
            runtime().unregister_tree(*existing);
            existing->owner->detach(existing);
            break;
        }
    // The library receives a clone, so the source object stays where it is. The clone is
    // registered before its handle is returned.
    Object &added = t->add("OBJECTS", src->clone());
    if (!runtime().register_tree(added))
        return S().internal;
    runtime().changed(olb);
    *entry = added.handle;
    return S().success;
}

D2F_EXPORT d2fstatus d2folbro_RemoveObj(d2fctx *ctx, d2fob library, d2fob entry)
{
    D2F_GUARD("d2folbro_RemoveObj");
    d2fstatus s;
    Object *e = library_entry(library, entry, s);
    if (!e)
        return s;
    // The change is reported first, while the entry is still alive and attached to its library.
    // After detach neither the entry nor its owner pointer may be used.
    runtime().changed(e);
    runtime().unregister_tree(*e);
    e->owner->detach(e);
    return S().success;
}

D2F_EXPORT d2fstatus d2folbsd_SetDesc(d2fctx *ctx, d2fob library, d2fob entry, const char *description)
{
    D2F_GUARD("d2folbsd_SetDesc");
    d2fstatus s;
    Object *e = library_entry(library, entry, s);
    if (!e)
        return s;
    // A null description is stored as an empty one; the extra itself is not removed.
    e->set_extra("DESCRIPTION", description ? description : "");
    runtime().changed(e);
    return S().success;
}

D2F_EXPORT d2fstatus d2folbgd_GetDesc(d2fctx *ctx, d2fob library, d2fob entry, char **description)
{
    D2F_GUARD("d2folbgd_GetDesc");
    d2fstatus s;
    Object *e = library_entry(library, entry, s);
    if (!e)
        return s;
    if (!description)
        return S().badargument;
    *description = give(ctx, e->extra("DESCRIPTION"));
    return S().success;
}

D2F_EXPORT d2fstatus d2folbot_ObjTabname(d2fctx *ctx, d2fob library, d2fob entry, char **tab)
{
    D2F_GUARD("d2folbot_ObjTabname");
    d2fstatus s;
    Object *e = library_entry(library, entry, s);
    if (!e)
        return s;
    if (!tab)
        return S().badargument;
    *tab = give(ctx, e->owner->name());
    return S().success;
}

D2F_EXPORT d2fstatus d2folbss_SetSmartclass(d2fctx *ctx, d2fob library, d2fob entry, int32_t state)
{
    D2F_GUARD("d2folbss_SetSmartclass");
    d2fstatus s;
    Object *e = library_entry(library, entry, s);
    if (!e)
        return s;
    // Any nonzero state is stored as "1". Zero erases the mark instead of storing "0", so an entry
    // that was switched off looks the same as one never marked.
    if (state)
        e->set_extra("SMARTCLASS", "1");
    else
        std::erase_if(e->extras, [](const auto &x) { return x.first == "SMARTCLASS"; });
    runtime().changed(e);
    return S().success;
}

D2F_EXPORT d2fstatus d2folbis_IsSmartclassed(d2fctx *ctx, d2fob library, d2fob entry)
{
    D2F_GUARD("d2folbis_IsSmartclassed");
    d2fstatus s;
    Object *e = library_entry(library, entry, s);
    if (!e)
        return s;
    // The answer is the status itself, yes or no, so a caller must not test this call for success
    // alone.
    return e->extra("SMARTCLASS") == "1" ? S().yes : S().no;
}

// ---------------------------------------------------------------- attachments, relations, property classes

D2F_EXPORT d2fstatus d2falbdt_Detach(d2fctx *ctx, d2fob attachment)
{
    D2F_GUARD("d2falbdt_Detach");
    d2fstatus s;
    Object *o = typed(attachment, {"D2FFO_ATT_LIB"}, s);
    if (!o)
        return s;
    // The owner is reached through the attachment, so reporting the change and withdrawing the
    // handles both come before detach.
    runtime().changed(o);
    runtime().unregister_tree(*o);
    o->owner->detach(o);
    return S().success;
}

D2F_EXPORT d2fstatus d2frelup_Update(d2fctx *ctx, d2fob relation)
{
    D2F_GUARD("d2frelup_Update");
    d2fstatus s;
    // Only the handle and its type are checked; the relation is not altered.
    return typed(relation, {"D2FFO_RELATION"}, s) ? S().success : s;
}

D2F_EXPORT d2fstatus d2fppcrp_RemoveProp(d2fctx *ctx, d2fob propertyClass, d2fpnum property)
{
    D2F_GUARD("d2fppcrp_RemoveProp");
    d2fstatus s;
    Object *o = typed(propertyClass, {"D2FFO_PROP_CLASS"}, s);
    if (!o)
        return s;
    const md::Property *p = meta().property(property);
    // A property the class does not carry gives badproperty, the same as an unknown number. The
    // change is reported only after something was really removed.
    if (!p || !o->remove(p->name))
        return S().badproperty;
    runtime().changed(o);
    return S().success;
}

// ---------------------------------------------------------------- data sources

namespace d2fsim::kinds {
d2fstatus data_source(d2fob block, d2fob *object, d2fpnum owningProperty, const char *suffix, const char *type)
{
    d2fstatus s;
    Object *o = typed(block, {"D2FFO_BLOCK"}, s);
    if (!o)
        return s;
    const md::Property *p = meta().property(owningProperty);
    // The caller chooses which list of the block receives the object, so the property must exist
    // on the block and its name must end in the suffix. A property ending in "_DAT_SRC_COL" is
    // thus refused when an argument is to be created.
    if (!object || !p || !std::string_view(p->name).ends_with(suffix) || !has(*o, p->number))
        return S().badargument;
    Object &added = o->add(p->name, type, {});
    if (!runtime().register_tree(added))
        return S().internal;
    runtime().changed(o);
    *object = added.handle;
    return S().success;
}
}  // namespace d2fsim::kinds

D2F_EXPORT d2fstatus d2fdsacr_Create(d2fctx *ctx, d2fob block, d2fob *object, d2fpnum owningProperty)
{
    D2F_GUARD("d2fdsacr_Create");
    return data_source(block, object, owningProperty, "_DAT_SRC_ARG", "D2FFO_DAT_SRC_ARG");
}

D2F_EXPORT d2fstatus d2fdsccr_Create(d2fctx *ctx, d2fob block, d2fob *object, d2fpnum owningProperty)
{
    D2F_GUARD("d2fdsccr_Create");
    return data_source(block, object, owningProperty, "_DAT_SRC_COL", "D2FFO_DAT_SRC_COL");
}

// ---------------------------------------------------------------- coordinates and fonts

D2F_EXPORT d2fstatus d2fcrdcr_Create(d2fctx *ctx, d2fob *object)
{
    D2F_GUARD("d2fcrdcr_Create");
    // The object belongs to no form. Its settings reach one only when d2fcrdap_Apply copies them.
    return free_object(object, "D2FFO_COORD");
}

D2F_EXPORT d2fstatus d2fcrdex_Extract(d2fctx *ctx, d2fob coord, d2fob form)
{
    D2F_GUARD("d2fcrdex_Extract");
    d2fstatus s;
    Object *c = typed(coord, {"D2FFO_COORD"}, s);
    Object *f = c ? typed(form, {"D2FFO_FORM_MODULE"}, s) : nullptr;
    if (!f)
        return s;
    // The form's settings are the first object of its D2FP_COORD list; front relies on a list that
    // exists holding at least one object. Without the list, source stays null and the loop below
    // clears the properties.
    Object *source = nullptr;
    if (standin::Chain *list = f->chain("D2FP_COORD"))
        source = list->objects.front().get();
    for (const char *name : {"D2FP_COORD_SYS", "D2FP_REAL_UNIT", "D2FP_CHAR_MODE_LOGICAL_ATTR"}) {
        const md::Property *p = meta().property(name);
        if (!p)
            continue;
        // A property the form does not set is removed from the coordinate object, so nothing is
        // left over from an earlier extract.
        if (source && source->find(name))
            c->set(name, source->find(name)->value);
        else
            c->remove(name);
    }
    return S().success;
}

D2F_EXPORT d2fstatus d2fcrdap_Apply(d2fctx *ctx, d2fob coord, d2fob form)
{
    D2F_GUARD("d2fcrdap_Apply");
    d2fstatus s;
    Object *c = typed(coord, {"D2FFO_COORD"}, s);
    Object *f = c ? typed(form, {"D2FFO_FORM_MODULE"}, s) : nullptr;
    if (!f)
        return s;
    standin::Chain *list = f->chain("D2FP_COORD");
    Object *target = list ? list->objects.front().get() : nullptr;
    // A form without a coordinate object gets one now, registered so that it has a handle like
    // other objects.
    if (!target) {
        target = &f->add("D2FP_COORD", "D2FFO_COORD", {});
        if (!runtime().register_tree(*target))
            return S().internal;
    }
    // The whole property set is replaced, not merged: a property that coord lacks disappears from
    // the form's object too.
    target->properties = c->properties;
    runtime().changed(f);
    return S().success;
}

D2F_EXPORT d2fstatus d2ffntcr_Create(d2fctx *ctx, d2fob *object)
{
    D2F_GUARD("d2ffntcr_Create");
    return free_object(object, "D2FFO_FONT");
}

D2F_EXPORT d2fstatus d2ffntex_Extract(d2fctx *ctx, d2fob font, d2fob object, int32_t kind)
{
    D2F_GUARD("d2ffntex_Extract");
    d2fstatus s;
    Object *f = typed(font, {"D2FFO_FONT"}, s);
    Object *o = f ? runtime().object(object) : nullptr;
    if (!f)
        return s;
    if (!o)
        return S().badhandle;
    const FontSet *set = font_set(kind);
    // The object's set for this kind is copied to the font's common names. For a title,
    // D2FP_FRAME_TTL_FONT_SIZ ends up in D2FP_FONT_SIZ.
    return set ? copy_font(*o, *set, *f, kFontSets[0]) : S().badargument;
}

D2F_EXPORT d2fstatus d2ffntap_Apply(d2fctx *ctx, d2fob font, d2fob object, int32_t kind)
{
    D2F_GUARD("d2ffntap_Apply");
    d2fstatus s;
    Object *f = typed(font, {"D2FFO_FONT"}, s);
    Object *o = f ? runtime().object(object) : nullptr;
    if (!f)
        return s;
    if (!o)
        return S().badhandle;
    const FontSet *set = font_set(kind);
    // This is the reverse of the extract: the font's common names feed the object's set for this
    // kind. An object lacking one of the five properties gives badproperty and stays unchanged.
    return set ? copy_font(*f, kFontSets[0], *o, *set) : S().badargument;
}

D2F_EXPORT d2fstatus d2fobss_StringSize(d2fctx *ctx, const char *text, d2fob font, d2fob coord, int32_t *width,
                                        int32_t *height)
{
    D2F_GUARD("d2fobss_StringSize");
    d2fstatus s;
    Object *f = typed(font, {"D2FFO_FONT"}, s);
    Object *c = f ? typed(coord, {"D2FFO_COORD"}, s) : nullptr;
    if (!c)
        return s;
    if (!text || !width || !height)
        return S().badargument;
    double scale = unit_scale(c);
    // The length is counted in bytes, so a character encoded in several bytes adds its width
    // several times.
    double len = static_cast<double>(std::string_view(text).size());
    if (scale == 0.0) {
        *width = static_cast<int32_t>(len);
        *height = 1;
    } else {
        // The size is an estimate from the point size alone: 0.6 of it per byte in width and 1.2
        // in height, with 0.5 added to round to the nearest unit. Five letters at 10 points in
        // pixels give 5 * 10 * 0.6 * 96 / 72 = 40 wide and 16 high.
        double points = font_size(f);
        *width = static_cast<int32_t>(len * points * 0.6 * scale + 0.5);
        *height = static_cast<int32_t>(points * 1.2 * scale + 0.5);
    }
    return S().success;
}

D2F_EXPORT d2fstatus d2fobcs_CharSize(d2fctx *ctx, int32_t, int32_t, d2fob font, d2fob coord, int32_t *charWidth,
                                      int32_t *charHeight)
{
    D2F_GUARD("d2fobcs_CharSize");
    d2fstatus s;
    Object *f = typed(font, {"D2FFO_FONT"}, s);
    Object *c = f ? typed(coord, {"D2FFO_COORD"}, s) : nullptr;
    if (!c)
        return s;
    if (!charWidth || !charHeight)
        return S().badargument;
    // Rounding happens per character here, so a multiple of this width can differ from
    // d2fobss_StringSize. At 11 points in pixels one character is 8.8, rounded to 9, while five in
    // a string are 44 and not 45.
    double scale = unit_scale(c);
    double points = font_size(f);
    *charWidth = scale == 0.0 ? 1 : static_cast<int32_t>(points * 0.6 * scale + 0.5);
    *charHeight = scale == 0.0 ? 1 : static_cast<int32_t>(points * 1.2 * scale + 0.5);
    return S().success;
}

// ---------------------------------------------------------------- images

D2F_EXPORT d2fstatus d2fgraim_importImage(d2fctx *ctx, d2fob graphic, const char *file, int32_t format)
{
    D2F_GUARD("d2fgraim_importImage");
    d2fstatus s;
    Object *o = typed(graphic, {"D2FFO_GRAPHIC", "D2FFO_ITEM"}, s);
    if (!o)
        return s;
    std::string bytes, error;
    // The limit passed for the read is 16 << 20, or 16777216 bytes. A null file name is reported
    // as fileerror here, while the export gives badargument.
    if (!file || !standin::read_file(file, bytes, error, 16u << 20))
        return S().fileerror;
    o->set_extra("IMAGE", bytes);
    // The format is recorded as the caller states it and is not compared with the bytes. If the
    // metadata has no such property, the image is stored without it.
    if (const md::Property *p = meta().property("D2FP_IMG_FMT"))
        assign(*o, *p, Value::num(format));
    runtime().changed(o);
    return S().success;
}

D2F_EXPORT d2fstatus d2fgraex_exportImage(d2fctx *ctx, d2fob graphic, const char *file)
{
    D2F_GUARD("d2fgraex_exportImage");
    d2fstatus s;
    Object *o = typed(graphic, {"D2FFO_GRAPHIC", "D2FFO_ITEM"}, s);
    if (!o)
        return s;
    if (!file)
        return S().badargument;
    // The first stored image is written byte for byte, without converting it to another format. An
    // object that never received an image gives fail, and no file is created.
    auto image = o->extras_of("IMAGE");
    if (image.empty())
        return S().fail;
    std::string error;
    return standin::write_file_atomic(file, image.front(), error, {}, standin::Durability::Unsynced)
               ? S().success
               : S().fileerror;
}

// ---------------------------------------------------------------- compilation of single objects

#define D2F_COMPILE_ENTRY(name)                                                                            \
    D2F_EXPORT d2fstatus name(d2fctx *ctx, d2fob object)                                                   \
    {                                                                                                      \
        D2F_GUARD(#name);                                                                                  \
        return compile_object(object);                                                                     \
    }
// These names share one body. The name does not narrow what is accepted: compile_object takes any
// known handle, whatever its type.
D2F_COMPILE_ENTRY(d2ffmdco_CompileObj)
D2F_COMPILE_ENTRY(d2fblkco_CompileObj)
D2F_COMPILE_ENTRY(d2fitmco_CompileObj)
D2F_COMPILE_ENTRY(d2fmmdco_CompileObj)
D2F_COMPILE_ENTRY(d2fmnico_CompileObj)
D2F_COMPILE_ENTRY(d2fpguco_CompileObj)
D2F_COMPILE_ENTRY(d2ftrgco_CompileObj)

// ---------------------------------------------------------------- per-type creation and subclassing

#define D2F_CREATE_ENTRY(name, typeName)                                                                   \
    D2F_EXPORT d2fstatus name(d2fctx *ctx, d2fob parent, d2fob *object, const char *objectName)           \
    {                                                                                                      \
        D2F_GUARD(#name);                                                                                  \
        const md::ObjectType *t = meta().type(typeName);                                                   \
        return t ? create_object(parent, object, objectName, t) : S().fail;                                \
    }
D2F_CREATE_ENTRY(d2fogccr_Create, "D2FFO_OBG_CHILD")
D2F_CREATE_ENTRY(d2faltcr_Create, "D2FFO_ALERT")
D2F_CREATE_ENTRY(d2fblkcr_Create, "D2FFO_BLOCK")
D2F_CREATE_ENTRY(d2fcnvcr_Create, "D2FFO_CANVAS")
D2F_CREATE_ENTRY(d2fedtcr_Create, "D2FFO_EDITOR")
D2F_CREATE_ENTRY(d2ffpmcr_Create, "D2FFO_FORM_PARAM")
D2F_CREATE_ENTRY(d2fgracr_Create, "D2FFO_GRAPHIC")
D2F_CREATE_ENTRY(d2fitmcr_Create, "D2FFO_ITEM")
D2F_CREATE_ENTRY(d2flovcr_Create, "D2FFO_LOV")
D2F_CREATE_ENTRY(d2flcmcr_Create, "D2FFO_LV_COLMAP")
D2F_CREATE_ENTRY(d2fmnucr_Create, "D2FFO_MENU")
D2F_CREATE_ENTRY(d2fmnicr_Create, "D2FFO_MENU_ITEM")
D2F_CREATE_ENTRY(d2fmpmcr_Create, "D2FFO_MENU_PARAM")
D2F_CREATE_ENTRY(d2fobgcr_Create, "D2FFO_OBJ_GROUP")
D2F_CREATE_ENTRY(d2fpgucr_Create, "D2FFO_PROG_UNIT")
D2F_CREATE_ENTRY(d2fppccr_Create, "D2FFO_PROP_CLASS")
D2F_CREATE_ENTRY(d2frdbcr_Create, "D2FFO_RADIO_BUTTON")
D2F_CREATE_ENTRY(d2frcgcr_Create, "D2FFO_REC_GROUP")
D2F_CREATE_ENTRY(d2frelcr_Create, "D2FFO_RELATION")
D2F_CREATE_ENTRY(d2frptcr_Create, "D2FFO_REPORT")
D2F_CREATE_ENTRY(d2frcscr_Create, "D2FFO_RG_COLSPEC")
D2F_CREATE_ENTRY(d2ftbpcr_Create, "D2FFO_TAB_PAGE")
D2F_CREATE_ENTRY(d2ftrgcr_Create, "D2FFO_TRIGGER")
D2F_CREATE_ENTRY(d2fvatcr_Create, "D2FFO_VIS_ATTR")
D2F_CREATE_ENTRY(d2fwincr_Create, "D2FFO_WINDOW")

#define D2F_SUBCLASS_ENTRY(name, typeName)                                                                 \
    D2F_EXPORT d2fstatus name(d2fctx *ctx, d2fob object, d2fob parent, int32_t keeppath)                  \
    {                                                                                                      \
        D2F_GUARD(#name);                                                                                  \
        d2fstatus s;                                                                                       \
        return typed(object, {typeName}, s) ? subclass(object, parent, keeppath) : s;                      \
    }
D2F_SUBCLASS_ENTRY(d2faltsc_SubClass, "D2FFO_ALERT")
D2F_SUBCLASS_ENTRY(d2fblksc_SubClass, "D2FFO_BLOCK")
D2F_SUBCLASS_ENTRY(d2fcnvsc_SubClass, "D2FFO_CANVAS")
D2F_SUBCLASS_ENTRY(d2fedtsc_SubClass, "D2FFO_EDITOR")
D2F_SUBCLASS_ENTRY(d2ffpmsc_SubClass, "D2FFO_FORM_PARAM")
D2F_SUBCLASS_ENTRY(d2fgrasc_SubClass, "D2FFO_GRAPHIC")
D2F_SUBCLASS_ENTRY(d2fitmsc_SubClass, "D2FFO_ITEM")
D2F_SUBCLASS_ENTRY(d2flovsc_SubClass, "D2FFO_LOV")
D2F_SUBCLASS_ENTRY(d2fmnusc_SubClass, "D2FFO_MENU")
D2F_SUBCLASS_ENTRY(d2fmnisc_SubClass, "D2FFO_MENU_ITEM")
D2F_SUBCLASS_ENTRY(d2fmpmsc_SubClass, "D2FFO_MENU_PARAM")
D2F_SUBCLASS_ENTRY(d2fobgsc_SubClass, "D2FFO_OBJ_GROUP")
D2F_SUBCLASS_ENTRY(d2fpgusc_SubClass, "D2FFO_PROG_UNIT")
D2F_SUBCLASS_ENTRY(d2fppcsc_SubClass, "D2FFO_PROP_CLASS")
D2F_SUBCLASS_ENTRY(d2frdbsc_SubClass, "D2FFO_RADIO_BUTTON")
D2F_SUBCLASS_ENTRY(d2frcgsc_SubClass, "D2FFO_REC_GROUP")
D2F_SUBCLASS_ENTRY(d2frptsc_SubClass, "D2FFO_REPORT")
D2F_SUBCLASS_ENTRY(d2ftbpsc_SubClass, "D2FFO_TAB_PAGE")
D2F_SUBCLASS_ENTRY(d2ftrgsc_SubClass, "D2FFO_TRIGGER")
D2F_SUBCLASS_ENTRY(d2fvatsc_SubClass, "D2FFO_VIS_ATTR")
D2F_SUBCLASS_ENTRY(d2fwinsc_SubClass, "D2FFO_WINDOW")
