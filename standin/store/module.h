// A Forms module as the stand-in installation keeps it: a tree of objects, each
// with its properties by constant name, their state and value, and the lists of
// objects it owns. The store knows no version numbers: the library maps names to
// the numbers of its version.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

enum class PropState : std::uint8_t { Default = 0, Changed = 1, Inherited = 2, ChangedInherited = 3 };

struct Value {
    enum class Kind : std::uint8_t { Boolean = 0, Number = 1, Text = 2 };
    Kind kind = Kind::Text;
    std::int32_t number = 0;  // Boolean: 0 or 1
    std::string text;

    static Value boolean(bool b) { return {Kind::Boolean, b ? 1 : 0, {}}; }
    static Value num(std::int32_t n) { return {Kind::Number, n, {}}; }
    static Value str(std::string s) { return {Kind::Text, 0, std::move(s)}; }
    bool operator==(const Value &) const = default;
};

struct Property {
    std::string name;  // "D2FP_..."
    PropState state = PropState::Changed;
    Value value;
    bool operator==(const Property &) const = default;
};

struct Object;

// The objects an object owns through one list property ("D2FP_BLOCK"), in order.
struct Chain {
    std::string property;
    std::vector<std::unique_ptr<Object>> objects;
};

struct Object {
    std::string type;  // "D2FFO_..."
    std::vector<Property> properties;
    std::vector<Chain> chains;
    // Data the library keeps outside properties: roles, descriptions, images.
    std::vector<std::pair<std::string, std::string>> extras;

    // Runtime links, not part of the module's content.
    Object *owner = nullptr;
    std::uint32_t handle = 0;

    const Property *find(std::string_view name) const;
    Property *find(std::string_view name);
    void set(std::string_view name, Value value, PropState state = PropState::Changed);
    bool remove(std::string_view name);
    std::string name() const;  // D2FP_NAME, empty when none

    Chain *chain(std::string_view property);
    const Chain *chain(std::string_view property) const;
    Object &add(std::string_view property, std::unique_ptr<Object> child);
    Object &add(std::string_view property, std::string_view type, std::string_view name);
    std::unique_ptr<Object> detach(Object *child);  // drops the chain when it becomes empty

    std::string extra(std::string_view key) const;
    std::vector<std::string> extras_of(std::string_view key) const;
    void set_extra(std::string_view key, std::string value);

    std::unique_ptr<Object> clone() const;  // deep copy without runtime links
    bool same_content(const Object &other) const;
};

struct PaletteCell {
    int cell = 0;
    std::string name;
    std::uint16_t red = 0, green = 0, blue = 0;
    bool operator==(const PaletteCell &) const = default;
};

struct Module {
    std::uint32_t savedBy = 0;  // builder version number of the version that saved it
    std::vector<PaletteCell> palette;
    std::unique_ptr<Object> root;

    bool same_content(const Module &other) const;
    Module clone() const;
};

// The list property under which an owner keeps objects of a type ("D2FFO_BLOCK"
// gives "D2FP_BLOCK"); lists that no property names have names of their own.
std::string list_property_of(std::string_view type);

// Sets owner links below root (handles untouched).
void link_owners(Object &root);

// Module kinds by root type, with their file extensions.
enum class ModuleKind { Form, Menu, ObjectLibrary, PlsqlLibrary, Unknown };
ModuleKind kind_of(const Module &module);
ModuleKind kind_from_type(std::string_view rootType);
const char *root_type(ModuleKind kind);
const char *binary_extension(ModuleKind kind);  // ".fmb" ...
const char *text_extension(ModuleKind kind);    // ".fmt" ...
ModuleKind kind_from_extension(std::string_view extension);  // either form, any case

}  // namespace standin
