// The three forms of a module file and the file routines the stand-in uses.
//
// Binary (".fmb", ".mmb", ".olb", ".pll"): magic, format revision, the builder
// version that saved the file, the payload and a CRC-32 of everything before it.
// Text (".fmt", ".mmt", ".olt", ".pld"): "DEFINE" blocks, one per palette cell
// and one per object in tree order. XML: one element per object. All three hold
// the same content, so conversions between them lose nothing.
//
// Readers never trust their input: a damaged, truncated or hostile file gives a
// failure with a message, and no count or length read from a file is allocated
// before it has been checked against the bytes that are left.
#pragma once

#include "module.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace standin {

struct ReadResult {
    bool ok = true;
    std::string message;
    static ReadResult failure(std::string m) { return {false, std::move(m)}; }
};

inline constexpr std::uint16_t kFormatRevision = 1;
inline constexpr std::size_t kMaxModuleFileSize = 256u << 20;
inline constexpr int kMaxDepth = 200;

std::string write_binary(const Module &module);
ReadResult read_binary(std::string_view bytes, Module &module);
// The saving version from a binary file's header, without reading the rest.
bool peek_saved_by(std::string_view bytes, std::uint32_t &savedBy);
bool looks_binary(std::string_view bytes);

std::string write_text(const Module &module);
ReadResult read_text(std::string_view text, Module &module);

std::string write_xml(const Module &module);
ReadResult read_xml(std::string_view text, Module &module);

std::uint32_t crc32(std::string_view bytes);

// What every form accepts as a type, property, list or extra name: 1 to 200
// letters, digits, "_", "$" or "#". Readers refuse anything else, so whatever one
// form reads, every form can write.
bool valid_name(std::string_view name);
inline constexpr std::uint32_t kMaxSavedBy = 999999999;  // nine decimal digits

// Whole-file reading with a size limit; the error names the file.
bool read_file(const std::string &path, std::string &bytes, std::string &error,
               std::size_t limit = kMaxModuleFileSize);
// Whether a written file is waited for until it reaches the disk before it replaces
// the target: a saved module is; a file made from one (its text form, an exported
// image), which the library writes as plain output that can be made again, is not.
enum class Durability { Synced, Unsynced };

// Writes a temporary file beside path and renames it over path; on failure the
// target is left as it was and no temporary file remains. beforeRename, when
// given, may still refuse the save once the temporary file is complete.
bool write_file_atomic(const std::string &path, std::string_view bytes, std::string &error,
                       const std::function<bool(std::string &)> &beforeRename = {},
                       Durability durability = Durability::Synced);

}  // namespace standin
