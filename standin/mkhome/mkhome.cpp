// Lays out a simulated Oracle home for one Forms version:
//
//   mkhome --version 12c --home DIR --library LIB --tool TOOL [--data DIR]
//          [--registry-dir DIR [--home-number N]] [--foreign-builder]
//
// The home gets bin/ with the Forms API library, the tools (links to one copy
// of the tool program), the builder with its ".version" side file and
// "oracle.key"; the XML conversion scripts where the version keeps them;
// network/admin/tnsnames.ora naming the simulated database db/orcl.db; the
// version's metadata files in data/; and "standin.conf", which tells the tools
// their version. With --registry-dir the home is also entered in the registry
// store's HKEY_LOCAL_MACHINE.json there (below SOFTWARE\ORACLE\<key name>, and
// HOME<N> when a number is given). --foreign-builder makes the builder a 32-bit
// ELF file, as a home built for another platform would have. With
// --register-only an existing home is only entered in the registry store.
#include "store/formats.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace mkhome {

namespace fs = std::filesystem;

// One row per Forms version. The main function picks a row by its key and takes from it each file
// name, folder and registry name that differs between versions, so a new version needs only a new
// row as long as it keeps the same layout.
struct VersionInfo {
    const char *key;
    int code;
    // Five dotted numbers. They go as text into the ".version" side files and, packed by
    // builder_number, into standin.conf.
    const char *versionText;
    const char *builder;
    const char *library;
    const char *compiler;
    const char *converter;
    // Relative to the home. When it is nullptr the two script names after it are not read.
    const char *xmlFolder;  // nullptr: no XML scripts
    const char *toXml;
    const char *fromXml;
    // Name of the registry value that register_home points at the home's forms folder.
    const char *pathVariable;
    const char *registryKey;
};

// Some neighbouring versions share their file names (50 and 52, for example), so two such versions
// laid out in the same home would overwrite each other's library and builder. Keys are matched
// exactly, including case: "10gR2" is found, "10gr2" is not.
constexpr VersionInfo kVersions[] = {
    {"50", 0, "5.0.6.8.0", "f50des32", "libF50D2F32.so", "f50gen32", "r30con32", nullptr, "", "", "FORMS50_PATH",
     "KEY_DEV2000_50"},
    {"52", 1, "5.2.1.1.0", "f50des32", "libF50D2F32.so", "f50gen32", "r30con32", nullptr, "", "", "FORMS50_PATH",
     "KEY_DEV2000_52"},
    {"60", 2, "6.0.5.35.3", "ifbld60", "libifd2f60.so", "ifcmp60", "rwcon60", nullptr, "", "", "FORMS60_PATH",
     "KEY_DEV6_60"},
    {"6i", 3, "6.0.8.27.0", "ifbld60", "libifd2f60.so", "ifcmp60", "rwcon60", nullptr, "", "", "FORMS60_PATH",
     "KEY_DEV6I"},
    {"9i", 4, "9.0.2.9.0", "ifbld90", "libifd2f90.so", "ifcmp90", "rwconverter", "bin", "iff2xml90.sh",
     "ifxml2f90.sh", "FORMS90_PATH", "KEY_DEVSUITE9I"},
    {"10g", 5, "9.0.4.0.19", "ifbld90", "libifd2f90.so", "ifcmp90", "rwconverter", "FORM1/bin", "frmf2xml.sh",
     "frmxml2f.sh", "FORMS90_PATH", "KEY_DEVSUITE10G"},
    {"10gR2", 6, "10.1.2.3.0", "frmbld", "libfrmd2f.so", "frmcmp", "rwconverter", "bin", "frmf2xml.sh",
     "frmxml2f.sh", "FORMS_PATH", "KEY_DEVSUITE10GR2"},
    {"11g", 7, "11.1.2.2.0", "frmbld", "libfrmd2f.so", "frmcmp", "rwconverter", "FORM1/bin", "frmf2xml.sh",
     "frmxml2f.sh", "FORMS_PATH", "KEY_FMW11G"},
    {"12c", 8, "12.2.1.4.0", "frmbld", "libfrmd2f.so", "frmcmp", "rwconverter", "FORM1/bin", "frmf2xml.sh",
     "frmxml2f.sh", "FORMS_PATH", "KEY_FMW12C"},
};

std::string standin_upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, so a char above 127 must pass
    // through unsigned char first.
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "10.1.2.3.0" as the 9-digit builder version number 101020300 (digit groups 2, 1, 2, 2, 2).
std::string builder_number(const char *versionText)
{
    // Parts that the text lacks stay 0, because sscanf stops at the first one it cannot read.
    int part[5] = {};
    std::sscanf(versionText, "%d.%d.%d.%d.%d", &part[0], &part[1], &part[2], &part[3], &part[4]);
    char buf[16];
    // The second part gets one digit without padding, so it must stay below 10 or the later groups
    // would shift. "12.2.1.4.0" gives "12", "2", "01", "04", "00", which is 122010400.
    std::snprintf(buf, sizeof buf, "%02d%d%02d%02d%02d", part[0], part[1], part[2], part[3], part[4]);
    // The trip through a number drops a leading zero: "5.0.6.8.0" is first "050060800" and comes
    // back as "50060800".
    return std::to_string(std::stoul(buf));
}

// Ends the program with status 1. Callers rely on it not returning and have no error path of their
// own; whatever was written to the home before stays there.
[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "mkhome: %s\n", message.c_str());
    std::exit(1);
}

// Writes a whole file or ends the program.
void write(const fs::path &path, const std::string &text, bool executable = false)
{
    std::string error;
    if (!standin::write_file_atomic(path.string(), text, error))
        die(error);
    // The mode replaces all permission bits, so a file written again gets the same mode as a new
    // one.
    fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
}

void install_file(const fs::path &from, const fs::path &to)
{
    std::string bytes, error;
    if (!standin::read_file(from.string(), bytes, error, 1u << 30))
        die(error);
    write(to, bytes, true);
}

// The target is stored as given. A bare name such as "standin_tool" resolves from the link's own
// directory, so these links still work when the home is moved.
void link(const fs::path &dir, const std::string &name, const std::string &target)
{
    fs::path p = dir / name;
    std::error_code ec;
    // create_symlink fails when the name exists, so a link from an earlier run has to go first. A
    // failed removal needs no check of its own: the link creation then fails and sets ec again.
    fs::remove(p, ec);
    fs::create_symlink(target, p, ec);
    if (ec)
        die(p.string() + ": " + ec.message());
}

std::string version_file(const VersionInfo &v, const char *description)
{
    std::string productVersion = v.versionText;
    return std::string("FileVersion=") + v.versionText + "\nProductVersion=" + productVersion
           + "\nFileDescription=" + description + "\nProductName=Oracle Forms " + v.key
           + "\nOriginalFilename=" + description + "\n";
}

// A 32-bit ELF header and nothing else: enough for a platform check to see a
// binary of another platform.
std::string foreign_builder()
{
    // 52 bytes is the size of a 32-bit ELF header. All fields not set below stay zero.
    std::string elf(52, '\0');
    const unsigned char ident[] = {0x7F, 'E', 'L', 'F', 1 /*32-bit*/, 1 /*little endian*/, 1 /*version*/};
    for (std::size_t i = 0; i < sizeof ident; ++i)
        elf[i] = static_cast<char>(ident[i]);
    // These fields are two or four bytes wide and little endian, as the identification bytes say,
    // so setting the lowest byte is enough for such small values.
    elf[16] = 2;     // executable
    elf[18] = 3;     // i386
    elf[20] = 1;     // version
    return elf;
}

// Accepts several statements in one string; SQLite stops at the first that fails, and the program
// ends with its message.
void exec(sqlite3 *db, const std::string &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite and must be released with sqlite3_free, so it is copied
        // before that.
        std::string m = message ? message : "?";
        sqlite3_free(message);
        die("database: " + m);
    }
}

// The simulated database: its users and the tables the sample application uses.
void create_database(const fs::path &file)
{
    std::error_code ec;
    // The CREATE TABLE statements would fail on tables that exist, so each run starts from a new
    // file and discards changes made to the old one. A missing file is no error here.
    fs::remove(file, ec);
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK)
        die(file.string() + ": cannot create the database");
    // Only users, dept and emp get rows; customers, orders and order_lines start empty.
    exec(db,
         "CREATE TABLE users (name TEXT PRIMARY KEY, password TEXT NOT NULL);"
         "INSERT INTO users VALUES ('SCOTT', 'tiger'), ('SYSTEM', 'manager'), ('ORDERS', 'orders');"
         "CREATE TABLE dept (deptno INTEGER PRIMARY KEY, dname TEXT, loc TEXT);"
         "INSERT INTO dept VALUES (10, 'ACCOUNTING', 'NEW YORK'), (20, 'RESEARCH', 'DALLAS'),"
         " (30, 'SALES', 'CHICAGO'), (40, 'OPERATIONS', 'BOSTON');"
         "CREATE TABLE emp (empno INTEGER PRIMARY KEY, ename TEXT, job TEXT, mgr INTEGER, hiredate TEXT,"
         " sal REAL, comm REAL, deptno INTEGER REFERENCES dept);"
         "INSERT INTO emp VALUES (7839, 'KING', 'PRESIDENT', NULL, '1981-11-17', 5000, NULL, 10),"
         " (7566, 'JONES', 'MANAGER', 7839, '1981-04-02', 2975, NULL, 20),"
         " (7698, 'BLAKE', 'MANAGER', 7839, '1981-05-01', 2850, NULL, 30),"
         " (7499, 'ALLEN', 'SALESMAN', 7698, '1981-02-20', 1600, 300, 30),"
         " (7902, 'FORD', 'ANALYST', 7566, '1981-12-03', 3000, NULL, 20);"
         "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT);"
         "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers,"
         " order_date TEXT, status TEXT);"
         "CREATE TABLE order_lines (order_id INTEGER REFERENCES orders, line_no INTEGER, product TEXT,"
         " quantity INTEGER, price REAL, PRIMARY KEY (order_id, line_no));");
    sqlite3_close(db);
}

using Json = nlohmann::ordered_json;

// Finds the node at the end of the path and creates the missing ones on the way. The reference
// points into root, and an ordered_json object keeps its members in a vector, so adding a sibling
// key later can move the node: use the result before the next call.
Json &key_node(Json &root, const std::vector<std::string> &path)
{
    Json *node = &root;
    for (const std::string &part : path) {
        // Indexing creates a null member when "keys" is missing; that null, or another value that
        // is no object, is then replaced by an empty object.
        Json &keys = (*node)["keys"];
        if (!keys.is_object())
            keys = Json::object();
        Json *found = nullptr;
        // Key names are compared without case, as in the registry: an existing "Software" serves
        // for "SOFTWARE" and keeps its spelling, where an exact lookup would add a second key.
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (standin_upper(it.key()) == standin_upper(part))
                found = &it.value();
        if (!found) {
            keys[part] = Json{{"keys", Json::object()}, {"values", Json::object()}};
            found = &keys[part];
        }
        node = found;
    }
    // Nodes made above already have "values"; this is for nodes that came from the file without
    // it.
    if (!(*node)["values"].is_object())
        (*node)["values"] = Json::object();
    return *node;
}

void register_home(const fs::path &registryDir, const VersionInfo &v, const fs::path &home, int number)
{
    fs::create_directories(registryDir);
    fs::path file = registryDir / "HKEY_LOCAL_MACHINE.json";
    // Starting point when there is no store file yet. An existing file replaces it, so other homes
    // and keys in that file are kept.
    Json root = Json{{"keys", Json::object()}, {"values", Json::object()}};
    std::string text, error;
    if (fs::exists(file)) {
        if (!standin::read_file(file.string(), text, error))
            die(error);
        // The false argument turns parse exceptions off; broken JSON then gives a discarded value,
        // which is tested next.
        root = Json::parse(text, nullptr, false);
        if (root.is_discarded())
            die(file.string() + ": not a registry store file");
    }
    auto string = [](const std::string &s) { return Json{{"type", "string"}, {"data", s}}; };
    std::vector<std::vector<std::string>> keys{{"SOFTWARE", "ORACLE", v.registryKey}};
    // A negative number means that no HOME<N> key is wanted. With one, both keys get the same four
    // values.
    if (number >= 0)
        keys.push_back({"SOFTWARE", "ORACLE", "HOME" + std::to_string(number)});
    for (const auto &k : keys) {
        Json &node = key_node(root, k);
        node["values"]["ORACLE_HOME"] = string(home.string());
        node["values"]["ORACLE_HOME_NAME"] = string(std::string("StandIn") + v.key);
        node["values"]["NLS_LANG"] = string("AMERICAN_AMERICA.WE8MSWIN1252");
        node["values"][v.pathVariable] = string((home / "forms").string());
    }
    write(file, root.dump(2) + "\n");
    // write has just set 0644, so narrowing the file to its owner has to come after it.
    fs::permissions(file, fs::perms(0600));
}

int main(int argc, char **argv)
{
    std::map<std::string, std::string> options;
    bool foreign = false, registerOnly = false;
    // An option takes the next argument as its value, whatever it looks like, and a repeated
    // option keeps the last value. An option that stands last without a value ends in die.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--foreign-builder")
            foreign = true;
        else if (a == "--register-only")
            registerOnly = true;
        else if (a.rfind("--", 0) == 0 && i + 1 < argc)
            options[a.substr(2)] = argv[++i];
        else
            die("unexpected argument " + a);
    }
    // Looking up an option that was not given yields an empty string, which matches no key and
    // leaves v null.
    const VersionInfo *v = nullptr;
    for (const VersionInfo &info : kVersions)
        if (options["version"] == info.key)
            v = &info;
    // Handled before the general check because registering needs neither library nor tool. Without
    // a known version or a home it falls through to the usage message.
    if (v && !options["home"].empty() && registerOnly) {
        if (options["registry-dir"].empty())
            die("--register-only needs --registry-dir");
        register_home(options["registry-dir"], *v, fs::absolute(options["home"]).lexically_normal(),
                      options["home-number"].empty() ? -1 : std::atoi(options["home-number"].c_str()));
        return 0;
    }
    if (!v || options["home"].empty() || options["library"].empty() || options["tool"].empty())
        die("usage: mkhome --version KEY --home DIR --library LIB --tool TOOL [--data DIR] "
            "[--registry-dir DIR [--home-number N]] [--foreign-builder]\n"
            "       mkhome --register-only --version KEY --home DIR --registry-dir DIR [--home-number N]");

    // The path ends up in the registry store and in tnsnames.ora, where a relative one would
    // depend on the reader's working directory.
    fs::path home = fs::absolute(options["home"]).lexically_normal();
    fs::path bin = home / "bin";
    fs::create_directories(bin);
    fs::create_directories(home / "network" / "admin");
    fs::create_directories(home / "db");
    fs::create_directories(home / "forms");

    install_file(options["library"], bin / v->library);
    write(bin / (std::string(v->library) + ".version"), version_file(*v, v->library));
    install_file(options["tool"], bin / "standin_tool");
    link(bin, v->compiler, "standin_tool");
    link(bin, v->converter, "standin_tool");
    if (foreign) {
        // An earlier run may have left a link to standin_tool under this name; it is removed so
        // that the header becomes a file of its own.
        std::error_code ec;
        fs::remove(bin / v->builder, ec);
        write(bin / v->builder, foreign_builder(), true);
    } else {
        link(bin, v->builder, "standin_tool");
    }
    write(bin / (std::string(v->builder) + ".version"), version_file(*v, v->builder));

    if (v->xmlFolder) {
        fs::path dir = home / v->xmlFolder;
        fs::create_directories(dir);
        // The way from the script's folder back to bin. The longer form fits folders two levels
        // below the home, such as FORM1/bin; a version with another depth would need another path.
        std::string toTool = dir == bin ? "standin_tool" : "../../bin/standin_tool";
        for (const char *script : {v->toXml, v->fromXml}) {
            // The script name up to its first dot becomes the tool's first argument: "frmf2xml.sh"
            // passes "frmf2xml", followed by the script's own arguments.
            std::string tool = std::string(script).substr(0, std::string(script).find('.'));
            write(dir / script, "#!/bin/sh\n# Forms XML conversion of the stand-in home.\nexec \"$(dirname \"$0\")/"
                                    + toTool + "\" " + tool + " \"$@\"\n",
                  true);
        }
    }

    fs::path db = home / "db" / "orcl.db";
    create_database(db);
    write(home / "network" / "admin" / "tnsnames.ora",
          "# Aliases of the simulated installation; SQLITE_FILE names the database behind an alias.\n"
          "ORCL =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)(HOST = localhost)(PORT = 1521))\n"
          "    (CONNECT_DATA = (SERVICE_NAME = ORCL))\n    (SQLITE_FILE = "
              + db.string() + ")\n  )\n");

    if (!options["data"].empty()) {
        fs::create_directories(home / "data");
        // For 12c these are forms12c.xml and reports12c.xml; one that does not exist is skipped
        // without a message.
        for (const char *prefix : {"forms", "reports"}) {
            fs::path f = fs::path(options["data"]) / (std::string(prefix) + v->key + ".xml");
            if (fs::exists(f))
                install_file(f, home / "data" / f.filename());
        }
    }

    // One key=value pair a line. The sample generator finds the number it saves modules with by
    // the "builder_version=" prefix.
    write(home / "standin.conf", std::string("version=") + v->key + "\ncode=" + std::to_string(v->code)
                                     + "\nbuilder_version=" + builder_number(v->versionText) + "\n");
    if (!options["registry-dir"].empty())
        register_home(options["registry-dir"], *v, home,
                      options["home-number"].empty() ? -1 : std::atoi(options["home-number"].c_str()));
    // Written last: its presence marks a complete home.
    write(bin / "oracle.key", std::string("SOFTWARE\\ORACLE\\") + v->registryKey + "\n");
    return 0;
}

}  // namespace mkhome

int main(int argc, char **argv)
{
    return mkhome::main(argc, argv);
}
