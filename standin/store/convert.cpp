/*
 * Picks the reader or writer for a module's form and builds the object tree for plain library
 * text. decode chooses by the leading bytes, not by the file's extension, and takes anything it
 * doesn't recognise as a plain library. Such a module carries its source as an extra, and encode
 * gives that source back verbatim in text form as long as a tree rebuilt from it still matches the
 * module.
 */
#include "convert.h"

#include "plsql.h"

#include <cctype>

namespace standin {

std::string replace_extension(const std::string &path, const std::string &extension)
{
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: a.d/file gets the extension appended,
    // while a.d/file.x has .x replaced.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}

std::string base_name(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: lib/a.b.pll gives a.b.
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string encode(const Module &module, ModuleForm form)
{
    switch (form) {
    case ModuleForm::Binary: return write_binary(module);
    case ModuleForm::Text: {
        // A library read from plain text goes back to exactly that text.
        std::string plain = unchanged_plain_source(module);
        return plain.empty() ? write_text(module) : plain;
    }
    case ModuleForm::Xml: return write_xml(module);
    }
    return {};
}

bool load_module_file(const std::string &path, Module &module, ModuleForm &form, std::string &error,
                      std::uint32_t plainSavedBy)
{
    std::string bytes;
    if (!read_file(path, bytes, error))
        return false;
    if (!decode(bytes, base_name(path), plainSavedBy, module, form, error)) {
        // Only decode's message gets the path in front; the one from read_file is passed on as it
        // is.
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool decode(std::string_view bytes, const std::string &name, std::uint32_t plainSavedBy, Module &module,
            ModuleForm &form, std::string &error)
{
    ReadResult r;
    // Each branch sets form before parsing, so it names the detected form even when the read
    // fails.
    if (looks_binary(bytes)) {
        form = ModuleForm::Binary;
        r = read_binary(bytes, module);
    } else if (bytes.rfind("DEFINE  F50MODULE", 0) == 0) {
        form = ModuleForm::Text;
        r = read_text(bytes, module);
    } else if (bytes.rfind("<?xml", 0) == 0 || bytes.rfind("<Module", 0) == 0) {
        form = ModuleForm::Xml;
        r = read_xml(bytes, module);
    } else {
        // Empty input ends up here too. name and plainSavedBy matter only in this branch.
        form = ModuleForm::Text;
        return read_plain_library(bytes, name, plainSavedBy, module, error);
    }
    if (!r.ok) {
        error = r.message;
        return false;
    }
    return true;
}

namespace {

// The library module that a plain text gives, without its kept source.
bool library_from_plain(std::string_view text, const std::string &name, std::uint32_t savedBy, Module &module,
                        std::string &error)
{
    PlainLibraryText plain;
    // Splitting comes before module is touched, so a failure leaves the caller's module as it was.
    if (!split_plain_library(text, plain, error))
        return false;
    module = Module{};
    module.savedBy = savedBy;
    module.root = std::make_unique<Object>();
    module.root->type = "D2FFO_LIBRARY_MODULE";
    std::string upperName;
    for (char c : name)
        upperName += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    module.root->set("D2FP_NAME", Value::str(upperName));
    for (const std::string &loc : plain.attachments) {
        std::string libName;
        // An attachment lib/util.pll is named UTIL, while D2FP_LIB_LOC keeps the location as
        // given.
        for (char c : base_name(loc))
            libName += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        module.root->add("D2FP_ATT_LIB", "D2FFO_ATT_LIB", libName).set("D2FP_LIB_LOC", Value::str(loc));
    }
    for (const ProgramUnitText &u : plain.units) {
        Object &unit = module.root->add("D2FP_LIB_PROG_UNIT", "D2FFO_LIB_PROG_UNIT", u.name);
        unit.set("D2FP_PGU_TYP", Value::str("D2FC_PGTY_" + u.kind));
        unit.set("D2FP_PGU_TXT", Value::str(u.text));
    }
    return true;
}

}  // namespace

bool read_plain_library(std::string_view text, const std::string &name, std::uint32_t savedBy, Module &module,
                        std::string &error)
{
    if (!library_from_plain(text, name, savedBy, module, error))
        return false;
    // Empty text is not kept, because unchanged_plain_source takes an empty extra as no source.
    if (!text.empty())
        module.root->set_extra(kPlainSourceExtra, std::string(text));
    return true;
}

std::string unchanged_plain_source(const Module &module)
{
    if (!module.root || kind_of(module) != ModuleKind::PlsqlLibrary)
        return {};
    const std::string source = module.root->extra(kPlainSourceExtra);
    if (source.empty())
        return {};
    Module fromSource;
    std::string error;
    if (!library_from_plain(source, "", module.savedBy, fromSource, error))
        return {};
    // The name comes from the file, not from the text.
    fromSource.root->set("D2FP_NAME", Value::str(module.root->name()));
    // Source and palette are copied like the name, and the saving version was passed in above, so
    // none of them can count as an edit in the comparison.
    fromSource.root->set_extra(kPlainSourceExtra, source);
    fromSource.palette = module.palette;
    return fromSource.same_content(module) ? source : std::string();
}

}  // namespace standin
