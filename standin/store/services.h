// Services shared by the stand-in library and the stand-in tools: generating a
// module's executable, checking a connect string against the simulated database
// of a home, and the fault injection that tests switch on through the
// environment.
#pragma once

#include "module.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// "path: message" lines for every object whose PL/SQL does not compile; empty
// when the module compiles. The path names the object by type and name.
std::vector<std::string> compile_errors(const Object &root);
// The generated executable (".fmx", ".mmx", ".plx") of a module that compiles.
std::string write_executable(const Module &module);

// A connect string "user/password[@alias]" succeeds when the alias is in the
// home's "network/admin/tnsnames.ora" (or $TNS_ADMIN/tnsnames.ora) with a
// "(SQLITE_FILE = path)" entry, and that SQLite database has the user with that
// password in its table "users" (columns name, password; names ignore case).
bool check_connect(const std::string &connect, const std::string &home, std::string &error);
// The SQLite file an alias names, empty when the alias is unknown.
std::string tns_database_file(const std::string &alias, const std::string &home);

// Fault injection.
// STANDIN_FAIL=<entry point>[:<status>][,...]: that entry point fails with the
// status (a number or a D2FS_ name; D2FS_FAIL when left out). A save fails after
// its temporary file was written, so the target file stays as it was.
// STANDIN_HANG_MS=<ms>:<tool>[,...]: the tool waits that long before it works;
// a negative time makes it wait until it is killed.
// STANDIN_NO_OUTPUT=<tool>[,...]: the tool does its work but writes no output file.
// Tools are named by their file name, with or without its extension.
std::optional<std::string> injected_failure(std::string_view entryPoint);
// The same for a STANDIN_FAIL value read before (nullptr when unset).
std::optional<std::string> injected_failure(std::string_view entryPoint, const char *setting);
std::optional<long long> injected_hang(const std::string &tool);
bool injected_no_output(const std::string &tool);

}  // namespace standin
