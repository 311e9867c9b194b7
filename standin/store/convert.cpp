#include "convert.h"

#include "plsql.h"

#include <cctype>

namespace standin {

std::string replace_extension(const std::string &path, const std::string &extension)
{
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}

std::string base_name(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string encode(const Module &module, ModuleForm form)
{
    switch (form) {
    case ModuleForm::Binary: return write_binary(module);
    case ModuleForm::Text: return write_text(module);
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
    ReadResult r;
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
        form = ModuleForm::Text;
        PlainLibraryText plain;
        if (!split_plain_library(bytes, plain, error)) {
            error = path + ": " + error;
            return false;
        }
        module = Module{};
        module.savedBy = plainSavedBy;
        module.root = std::make_unique<Object>();
        module.root->type = "D2FFO_LIBRARY_MODULE";
        std::string name;
        for (char c : base_name(path))
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        module.root->set("D2FP_NAME", Value::str(name));
        for (const std::string &loc : plain.attachments) {
            std::string libName;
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
    if (!r.ok) {
        error = path + ": " + r.message;
        return false;
    }
    return true;
}

}  // namespace standin
