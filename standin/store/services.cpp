/*
 * Runs the PL/SQL check over a module's object tree, frames the executable, resolves a connect
 * string to an SQLite file and its users table, and reads the fault settings from the environment.
 * check_connect gets its file from tns_database_file, where an empty string stands for failure,
 * from an unreadable tnsnames.ora to an entry without SQLITE_FILE. The fault settings are read
 * anew at each call, unless the caller passes the value in.
 */
#include "services.h"

#include "formats.h"
#include "plsql.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sqlite3.h>
#include <sstream>

namespace standin {
namespace services {

// The properties collect_errors passes to check_plsql; code held under another name is not
// checked.
constexpr const char *kSourceProperties[] = {"D2FP_TRG_TXT", "D2FP_PGU_TXT", "D2FP_MNU_ITM_CODE", "D2FP_STRTUP_CODE"};

// Each message names its object as a person does, by the names from the
// module down ("ORDERS.CHECK_ORDER").
void collect_errors(const Object &o, const std::string &path, std::vector<std::string> &errors)
{
    std::string here = path.empty() ? o.name() : path + "." + o.name();
    for (const char *name : kSourceProperties) {
        const Property *p = o.find(name);
        if (!p || p->value.kind != Value::Kind::Text)
            continue;
        for (const std::string &e : check_plsql(p->value.text))
            errors.push_back(here + ": " + e);
    }
    for (const Chain &c : o.chains)
        for (const auto &child : c.objects)
            collect_errors(*child, here, errors);
}

std::vector<std::string> split_list(const char *value)
{
    std::vector<std::string> out;
    if (!value)
        return out;
    std::stringstream in(value);
    std::string item;
    // Empty items are dropped, so "a,,b" gives a and b; blanks around an item stay.
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool same_tool(const std::string &wanted, const std::string &tool)
{
    if (wanted == tool)
        return true;
    // Cuts at the first dot, so "conv" matches "conv.exe", and so do two names that differ only in
    // their extensions. Upper and lower case stay distinct.
    auto stem = [](const std::string &s) { return s.substr(0, s.find('.')); };
    return stem(wanted) == stem(tool);
}

std::string tnsnames_path(const std::string &home)
{
    // A TNS_ADMIN that is set but empty counts as unset.
    if (const char *tns = std::getenv("TNS_ADMIN"); tns && *tns)
        return std::string(tns) + "/tnsnames.ora";
    return home + "/network/admin/tnsnames.ora";
}

}  // namespace services

std::vector<std::string> compile_errors(const Object &root)
{
    std::vector<std::string> errors;
    services::collect_errors(root, {}, errors);
    return errors;
}

std::string write_executable(const Module &module)
{
    // The executable carries the module itself behind a header of its own.
    return "\x89SFX\r\n\x1a\n" + write_binary(module);
}

std::string tns_database_file(const std::string &alias, const std::string &home)
{
    std::string text, error;
    if (!read_file(services::tnsnames_path(home), text, error, 1u << 20))
        return {};
    // The search runs on an upper-case copy, while the file name is cut from the original to keep
    // its case. upper changes bytes in place, so an offset found in one string holds in the other.
    std::string up = services::upper(text);
    std::string key = services::upper(alias);
    std::size_t pos = 0;
    while ((pos = up.find(key, pos)) != std::string::npos) {
        bool lineStart = pos == 0 || up[pos - 1] == '\n';
        std::size_t after = pos + key.size();
        while (after < up.size() && up[after] == ' ')
            ++after;
        // The alias must begin a line and be followed by "=", with only blanks between. When DB is
        // sought, "DB2 =" is passed over because of the 2, and so is a DB in the middle of a line.
        if (!lineStart || after >= up.size() || up[after] != '=') {
            pos = after;
            continue;
        }
        // The entry runs to the next line that starts without a blank or "(".
        std::size_t end = after;
        while ((end = up.find('\n', end + 1)) != std::string::npos) {
            if (end + 1 < up.size() && up[end + 1] != ' ' && up[end + 1] != '(' && up[end + 1] != '\t'
                && up[end + 1] != ')' && up[end + 1] != '\r' && up[end + 1] != '\n')
                break;
        }
        std::string entry = text.substr(after, end == std::string::npos ? std::string::npos : end - after);
        std::string entryUp = services::upper(entry);
        // The first matching entry decides: without a complete SQLITE_FILE in it the result is
        // empty, and later entries of the same name are not tried.
        std::size_t f = entryUp.find("SQLITE_FILE");
        if (f == std::string::npos)
            return {};
        std::size_t eq = entry.find('=', f);
        std::size_t close = entry.find(')', f);
        if (eq == std::string::npos || close == std::string::npos || close < eq)
            return {};
        std::string file = entry.substr(eq + 1, close - eq - 1);
        while (!file.empty() && file.front() == ' ')
            file.erase(file.begin());
        while (!file.empty() && file.back() == ' ')
            file.pop_back();
        return file;
    }
    return {};
}

bool check_connect(const std::string &connect, const std::string &home, std::string &error)
{
    std::size_t slash = connect.find('/');
    std::size_t at = connect.find('@');
    // The alias is required here. In "u/pw@db" the slash is at 1 and the at sign at 4, so the
    // password is the 2 characters from 2 on; the first "@" ends the password.
    if (slash == std::string::npos || at == std::string::npos || at < slash) {
        error = "connect string must read user/password@alias";
        return false;
    }
    std::string user = connect.substr(0, slash);
    std::string password = connect.substr(slash + 1, at - slash - 1);
    std::string alias = connect.substr(at + 1);
    std::string file = tns_database_file(alias, home);
    if (file.empty()) {
        error = "alias " + alias + " not found in tnsnames.ora";
        return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "database of " + alias + " cannot be opened";
        // SQLite can hand back a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt *stmt = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db, "SELECT password FROM users WHERE upper(name) = upper(?1)", -1, &stmt, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, user.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // stored belongs to the statement, so the comparison must come before
            // sqlite3_finalize. A NULL password never matches.
            const unsigned char *stored = sqlite3_column_text(stmt, 0);
            ok = stored && password == reinterpret_cast<const char *>(stored);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (!ok)
        error = "invalid user name or password";
    return ok;
}

std::optional<std::string> injected_failure(std::string_view entryPoint)
{
    return injected_failure(entryPoint, std::getenv("STANDIN_FAIL"));
}

std::optional<std::string> injected_failure(std::string_view entryPoint, const char *value)
{
    // The usual case (nothing injected) returns before any allocation, and the list
    // is walked in place rather than split.
    if (!value || !*value)
        return std::nullopt;
    std::string_view rest(value);
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (item.empty())
            continue;
        std::size_t colon = item.find(':');
        // Whole names are compared, with case. The first item for the entry point wins: "A:5,A:7"
        // gives "5" for A, while "A" alone gives D2FS_FAIL.
        if (item.substr(0, colon) != entryPoint)
            continue;
        return colon == std::string_view::npos ? std::string("D2FS_FAIL") : std::string(item.substr(colon + 1));
    }
    return std::nullopt;
}

std::optional<long long> injected_hang(const std::string &tool)
{
    for (const std::string &item : services::split_list(std::getenv("STANDIN_HANG_MS"))) {
        std::size_t colon = item.find(':');
        // In "500:conv" the tool follows the colon, and strtoll stops there and yields 500. An
        // item without a colon is skipped.
        if (colon == std::string::npos || !services::same_tool(item.substr(colon + 1), tool))
            continue;
        return std::strtoll(item.c_str(), nullptr, 10);
    }
    return std::nullopt;
}

bool injected_no_output(const std::string &tool)
{
    for (const std::string &item : services::split_list(std::getenv("STANDIN_NO_OUTPUT")))
        if (services::same_tool(item, tool))
            return true;
    return false;
}

}  // namespace standin
