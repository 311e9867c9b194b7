// Conversions between the forms of a module file, shared by the library and the tools.
#pragma once

#include "formats.h"

#include <string>

namespace standin {

enum class ModuleForm { Binary, Text, Xml };

// Reads a module file in whichever form it is; text files may also be the plain
// text of a PL/SQL library (".attach" lines and program units), which then gets
// the name of the file and the given saving version.
bool load_module_file(const std::string &path, Module &module, ModuleForm &form, std::string &error,
                      std::uint32_t plainSavedBy = 0);
std::string encode(const Module &module, ModuleForm form);

// The file name with its extension replaced ("a/b.fmb", ".fmt" gives "a/b.fmt").
std::string replace_extension(const std::string &path, const std::string &extension);
std::string base_name(const std::string &path);  // without folder and extension

}  // namespace standin
