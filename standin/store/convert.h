// Conversions between the forms of a module file, shared by the library and the tools.
#pragma once

#include "formats.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

enum class ModuleForm { Binary, Text, Xml };

// Reads a module file in whichever form it is; text files may also be the plain
// text of a PL/SQL library (".attach" lines and program units), which then gets
// the name of the file and the given saving version.
bool load_module_file(const std::string &path, Module &module, ModuleForm &form, std::string &error,
                      std::uint32_t plainSavedBy = 0);
// The text form of a library read from plain text and not changed since is that
// plain text again, character for character.
std::string encode(const Module &module, ModuleForm form);
// Reads the bytes of a module file, as load_module_file does; name is the file's
// name without folder and extension.
bool decode(std::string_view bytes, const std::string &name, std::uint32_t plainSavedBy, Module &module,
            ModuleForm &form, std::string &error);

// The library module of a plain PL/SQL library text: its ".attach" lines and its
// program units, every character of the text kept in the units, the text itself kept
// on the module (kPlainSourceExtra) so that it converts back unchanged.
bool read_plain_library(std::string_view text, const std::string &name, std::uint32_t savedBy, Module &module,
                        std::string &error);
inline constexpr const char *kPlainSourceExtra = "PLAIN_SOURCE";
// The plain text a library was read from, while its attachments and units are still
// what that text gives; empty otherwise.
std::string unchanged_plain_source(const Module &module);

// The file name with its extension replaced ("a/b.fmb", ".fmt" gives "a/b.fmt").
std::string replace_extension(const std::string &path, const std::string &extension);
std::string base_name(const std::string &path);  // without folder and extension

}  // namespace standin
