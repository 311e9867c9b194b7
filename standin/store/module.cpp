/*
 * Implements the object tree of a module: lookup and editing of properties, child lists and
 * extras, plus deep copying and comparison. Ownership runs downwards through the unique pointers
 * in the chains, while owner is a plain back link that add, detach, clone and link_owners
 * maintain. Lookups are linear and take the first match, and comparison depends on order, so edits
 * keep existing entries in place. The remaining functions translate between module kinds, root
 * types, file extensions and list properties through fixed tables.
 */
#include "module.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace standin {

// The pointer leads into the properties vector, so adding or removing a property can invalidate
// it.
const Property *Object::find(std::string_view name) const
{
    for (const Property &p : properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

Property *Object::find(std::string_view name)
{
    // Casting const away is allowed here because this call started from a non-const object.
    return const_cast<Property *>(static_cast<const Object *>(this)->find(name));
}

// An existing property keeps its position, which matters because same_content compares properties
// in order; a new one goes to the end. Both value and state are replaced, so a caller that omits
// state marks the property Changed.
void Object::set(std::string_view name, Value value, PropState state)
{
    if (Property *p = find(name)) {
        p->value = std::move(value);
        p->state = state;
        return;
    }
    properties.push_back({std::string(name), state, std::move(value)});
}

bool Object::remove(std::string_view name)
{
    auto it = std::find_if(properties.begin(), properties.end(), [&](const Property &p) { return p.name == name; });
    if (it == properties.end())
        return false;
    properties.erase(it);
    return true;
}

std::string Object::name() const
{
    const Property *p = find("D2FP_NAME");
    return p ? p->value.text : std::string();
}

// The result points into the chains vector: adding a new chain or dropping one can invalidate it.
Chain *Object::chain(std::string_view property)
{
    for (Chain &c : chains)
        if (c.property == property)
            return &c;
    return nullptr;
}

const Chain *Object::chain(std::string_view property) const
{
    // The non-const overload only searches, so nothing is modified through the cast.
    return const_cast<Object *>(this)->chain(property);
}

// Takes ownership of child, which must not be null, and appends it to the list. The returned
// reference survives later additions, because the vector moves only the unique pointers and not
// the objects.
Object &Object::add(std::string_view property, std::unique_ptr<Object> child)
{
    Chain *c = chain(property);
    if (!c) {
        chains.push_back({std::string(property), {}});
        // Taken after the push, since growing the vector may move all its chains.
        c = &chains.back();
    }
    child->owner = this;
    c->objects.push_back(std::move(child));
    return *c->objects.back();
}

Object &Object::add(std::string_view property, std::string_view type, std::string_view name)
{
    auto child = std::make_unique<Object>();
    child->type = type;
    // An empty name leaves the property out altogether. name() returns an empty string in either
    // case, but same_content would see a difference.
    if (!name.empty())
        child->set("D2FP_NAME", Value::str(std::string(name)));
    return add(property, std::move(child));
}

// Hands ownership back to the caller. Only direct children are searched; a deeper descendant or a
// foreign object gives null and changes nothing.
std::unique_ptr<Object> Object::detach(Object *child)
{
    for (auto c = chains.begin(); c != chains.end(); ++c) {
        auto it = std::find_if(c->objects.begin(), c->objects.end(), [&](const auto &o) { return o.get() == child; });
        if (it == c->objects.end())
            continue;
        // Moved out before the erase, which would otherwise destroy the object.
        std::unique_ptr<Object> taken = std::move(*it);
        c->objects.erase(it);
        // same_content counts chains, so an empty one left behind would make this object differ
        // from one that never had it. The erase invalidates c, but the loop is left right after.
        if (c->objects.empty())
            chains.erase(c);
        taken->owner = nullptr;
        return taken;
    }
    return nullptr;
}

// A missing key and a key with an empty value both give an empty string.
std::string Object::extra(std::string_view key) const
{
    for (const auto &[k, v] : extras)
        if (k == key)
            return v;
    return {};
}

// Keys may occur more than once in extras; this returns every value in stored order, while extra
// and set_extra deal with the first one only.
std::vector<std::string> Object::extras_of(std::string_view key) const
{
    std::vector<std::string> out;
    for (const auto &[k, v] : extras)
        if (k == key)
            out.push_back(v);
    return out;
}

void Object::set_extra(std::string_view key, std::string value)
{
    for (auto &[k, v] : extras)
        if (k == key) {
            v = std::move(value);
            return;
        }
    extras.emplace_back(std::string(key), std::move(value));
}

// The copy's handle stays 0 and its own owner null; links inside the copied tree lead to the
// copies, not to the originals.
std::unique_ptr<Object> Object::clone() const
{
    auto copy = std::make_unique<Object>();
    copy->type = type;
    copy->properties = properties;
    copy->extras = extras;
    for (const Chain &c : chains) {
        Chain cc{c.property, {}};
        for (const auto &o : c.objects) {
            cc.objects.push_back(o->clone());
            cc.objects.back()->owner = copy.get();
        }
        copy->chains.push_back(std::move(cc));
    }
    return copy;
}

// Recursive and sensitive to order: the same properties or children in another sequence count as
// different. Owner and handle are left out.
bool Object::same_content(const Object &other) const
{
    // Comparing the chain counts here, and the object counts below, keeps the indexing of other
    // within bounds.
    if (type != other.type || properties != other.properties || extras != other.extras
        || chains.size() != other.chains.size())
        return false;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        const Chain &a = chains[i], &b = other.chains[i];
        if (a.property != b.property || a.objects.size() != b.objects.size())
            return false;
        for (std::size_t j = 0; j < a.objects.size(); ++j)
            if (!a.objects[j]->same_content(*b.objects[j]))
                return false;
    }
    return true;
}

bool Module::same_content(const Module &other) const
{
    // The negations turn the pointers into booleans, so this finds the case where just one module
    // has a root. Two modules without a root can still be equal.
    if (savedBy != other.savedBy || palette != other.palette || !root != !other.root)
        return false;
    return !root || root->same_content(*other.root);
}

Module Module::clone() const
{
    Module m;
    m.savedBy = savedBy;
    m.palette = palette;
    if (root)
        m.root = root->clone();
    return m;
}

// Fills in the links for a tree built without add. The owner of root itself is left as it is.
void link_owners(Object &root)
{
    for (Chain &c : root.chains)
        for (auto &o : c.objects) {
            o->owner = &root;
            link_owners(*o);
        }
}

namespace {
struct KindInfo {
    ModuleKind kind;
    const char *type;
    const char *binary;
    const char *text;
};
// The kind lookups below all read this table. Unknown has no row, so asking for its type or
// extension gives an empty string.
constexpr KindInfo kKinds[] = {
    {ModuleKind::Form, "D2FFO_FORM_MODULE", ".fmb", ".fmt"},
    {ModuleKind::Menu, "D2FFO_MENU_MODULE", ".mmb", ".mmt"},
    {ModuleKind::ObjectLibrary, "D2FFO_OBJ_LIB", ".olb", ".olt"},
    {ModuleKind::PlsqlLibrary, "D2FFO_LIBRARY_MODULE", ".pll", ".pld"},
};

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    // The sizes must match first, because std::equal reads as many characters from b as a has. The
    // casts are needed since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

ModuleKind kind_from_type(std::string_view rootType)
{
    for (const KindInfo &k : kKinds)
        if (rootType == k.type)
            return k.kind;
    return ModuleKind::Unknown;
}

ModuleKind kind_of(const Module &module)
{
    return module.root ? kind_from_type(module.root->type) : ModuleKind::Unknown;
}

const char *root_type(ModuleKind kind)
{
    for (const KindInfo &k : kKinds)
        if (k.kind == kind)
            return k.type;
    return "";
}

const char *binary_extension(ModuleKind kind)
{
    for (const KindInfo &k : kKinds)
        if (k.kind == kind)
            return k.binary;
    return "";
}

const char *text_extension(ModuleKind kind)
{
    for (const KindInfo &k : kKinds)
        if (k.kind == kind)
            return k.text;
    return "";
}

// The extension includes its dot: ".FMB" and ".fmt" both give Form, while "fmb" gives Unknown.
ModuleKind kind_from_extension(std::string_view extension)
{
    for (const KindInfo &k : kKinds)
        if (equals_ignoring_case(extension, k.binary) || equals_ignoring_case(extension, k.text))
            return k.kind;
    return ModuleKind::Unknown;
}

std::string list_property_of(std::string_view type)
{
    // A table is needed because the names do not follow from the prefix alone: D2FFO_MENU_ITEM
    // maps to D2FP_MNU_ITM. The string_view keys refer to literals, which outlive the map.
    static const std::unordered_map<std::string_view, const char *> kLists = {
        {"D2FFO_ALERT", "D2FP_ALERT"},           {"D2FFO_ATT_LIB", "D2FP_ATT_LIB"},
        {"D2FFO_BLOCK", "D2FP_BLOCK"},           {"D2FFO_CANVAS", "D2FP_CANVAS"},
        {"D2FFO_EDITOR", "D2FP_EDITOR"},         {"D2FFO_FORM_PARAM", "D2FP_FORM_PARAM"},
        {"D2FFO_GRAPHIC", "D2FP_GRAPHIC"},       {"D2FFO_ITEM", "D2FP_ITEM"},
        {"D2FFO_LIB_PROG_UNIT", "D2FP_LIB_PROG_UNIT"}, {"D2FFO_LOV", "D2FP_LOV"},
        {"D2FFO_LV_COLMAP", "D2FP_LV_COLMAP"},   {"D2FFO_MENU", "D2FP_MENU"},
        {"D2FFO_MENU_ITEM", "D2FP_MNU_ITM"},     {"D2FFO_OBJ_GROUP", "D2FP_OBJ_GRP"},
        {"D2FFO_OBG_CHILD", "D2FP_OG_CHILD"},    {"D2FFO_OBJ_LIB_TAB", "D2FP_OBJ_LIB_TAB"},
        {"D2FFO_PROG_UNIT", "D2FP_PROG_UNIT"},   {"D2FFO_PROP_CLASS", "D2FP_PROP_CLASS"},
        {"D2FFO_RADIO_BUTTON", "D2FP_RAD_BUT"},  {"D2FFO_REC_GROUP", "D2FP_REC_GRP"},
        {"D2FFO_RELATION", "D2FP_RELATION"},     {"D2FFO_RG_COLSPEC", "D2FP_COL_SPEC"},
        {"D2FFO_TRIGGER", "D2FP_TRIGGER"},       {"D2FFO_VIS_ATTR", "D2FP_VIS_ATTR"},
        {"D2FFO_WINDOW", "D2FP_WINDOW"},         {"D2FFO_TAB_PAGE", "D2FP_TAB_PAGE"},
        {"D2FFO_REPORT", "D2FP_REPORT"},         {"D2FFO_EVENT", "D2FP_EVENT"},
        {"D2FFO_POINT", "D2FP_POINT"},           {"D2FFO_TRIG_STEP", "D2FP_TRIG_STEP"},
        {"D2FFO_COLUMN_VALUE", "D2FP_COL_VALUE"}, {"D2FFO_LIST_ELEMENT", "D2FP_LIST_ELEM"},
        {"D2FFO_COORD", "D2FP_COORD"},           {"D2FFO_CMPTXT", "D2FP_CMPTXT"},
        {"D2FFO_TEXT_SEG", "D2FP_TEXT_SEG"},     {"D2FFO_MENU_PARAM", "MENU_PARAMETERS"},
    };
    auto it = kLists.find(type);
    // A type outside the table gives an empty string, which callers have to expect.
    return it == kLists.end() ? std::string() : std::string(it->second);
}

}  // namespace standin
