// Loading and saving module files, and what the library checks on the way.
#include "runtime.h"

#include "../store/services.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace d2fsim {
namespace files {

// Accepts regular files, following symbolic links; a folder with a matching name does not count.
bool exists(const std::string &path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "forms/a.fmb" gives "forms" and "a.fmb" gives ".". For "/a.fmb" the result is empty, which still
// works in locate because it joins folder and name with a slash.
std::string folder_of(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

const char *path_variable()
{
    // Codes up to 1, 2 to 3, 4 to 5 and above 5 each have their own variable; code 4, for example,
    // reads FORMS90_PATH.
    int code = api_code();
    return code <= 1 ? "FORMS50_PATH" : code <= 3 ? "FORMS60_PATH" : code <= 5 ? "FORMS90_PATH" : "FORMS_PATH";
}

// Looks for a referenced module file the way the builder does: as given, in the
// folders named, beside the module, along the version's path variable and in
// the current folder; without an extension also with the one given.
bool locate(const std::string &name, const std::vector<std::string> &folders, const char *extension)
{
    // No name means there is nothing to look for, so it does not count as missing.
    if (name.empty())
        return true;
    std::vector<std::string> names{name};
    // A dot counts as an extension only after the last slash. In "dir.x/util" the dot is at 3 and
    // the file name starts at 6, so the extension is added. Without a slash, npos + 1 wraps to 0
    // and the second test is false.
    if (name.find('.') == std::string::npos || name.rfind('.') < name.rfind('/') + 1) {
        names.push_back(name + extension);
        names.push_back(upper(name) + upper(extension));
    }
    // File names may differ in case from the reference. "Util" with ".pll" is tried as Util,
    // Util.pll, UTIL.PLL and util.
    std::string lower = name;
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    names.push_back(lower);
    std::vector<std::string> dirs = folders;
    if (const char *var = std::getenv(path_variable())) {
        std::string list = var;
        std::size_t start = 0;
        // Splits at colons and semicolons and skips empty items. Allowing start to equal the size
        // handles a trailing separator: the last item is then empty and the loop ends.
        while (start <= list.size()) {
            std::size_t end = list.find_first_of(":;", start);
            std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!item.empty())
                dirs.push_back(item);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    dirs.push_back(".");
    for (const std::string &n : names) {
        // An absolute name is tested as it stands and not joined to the folders.
        if (!n.empty() && n[0] == '/') {
            if (exists(n))
                return true;
            continue;
        }
        for (const std::string &d : dirs)
            if (exists(d + "/" + n))
                return true;
    }
    return false;
}

// Walks the whole tree and sets the flags without ever clearing them, so the caller must start
// both as false.
void missing_references(const Object &o, const std::string &moduleFolder, bool &library, bool &subclass)
{
    if (o.type == "D2FFO_ATT_LIB" && !locate(text(o, "D2FP_LIB_LOC"), {moduleFolder}, ".pll"))
        library = true;
    if (const standin::Property *f = o.find("D2FP_PAR_FLNAM"); f && !f->value.text.empty()) {
        std::string path = text(o, "D2FP_PAR_FLPATH");
        std::vector<std::string> dirs;
        if (!path.empty())
            dirs.push_back(path);
        // A recorded path is searched before the module's own folder.
        dirs.push_back(moduleFolder);
        if (!locate(f->value.text, dirs, ".olb"))
            subclass = true;
    }
    for (const standin::Chain &c : o.chains)
        for (const auto &child : c.objects)
            missing_references(*child, moduleFolder, library, subclass);
}

const char *root_type(FileKind kind)
{
    switch (kind) {
    case FileKind::Form: return "D2FFO_FORM_MODULE";
    case FileKind::Menu: return "D2FFO_MENU_MODULE";
    case FileKind::ObjectLibrary: return "D2FFO_OBJ_LIB";
    case FileKind::Library: return "D2FFO_LIBRARY_MODULE";
    }
    // Matches no object type, so a kind outside the enum is refused by both load and save.
    return "";
}

void record_property_order(const Object &o, Loaded &l)
{
    // The order is kept by handle, so the tree must be registered first; load_module therefore
    // calls this after adopt.
    std::vector<std::string> &names = l.propertyOrder[o.handle];
    names.clear();
    for (const standin::Property &p : o.properties)
        names.push_back(p.name);
    for (const standin::Chain &c : o.chains)
        for (const auto &child : c.objects)
            record_property_order(*child, l);
}

// Puts the properties an object had when read back in their order; properties
// it gained since follow in the order they came.
void restore_property_order(Object &o, const Loaded &l)
{
    if (auto it = l.propertyOrder.find(o.handle); it != l.propertyOrder.end()) {
        const std::vector<std::string> &names = it->second;
        // A name not in the recorded list ranks at its size, after all known ones, and the stable
        // sort keeps such names in order. With A, B, C recorded, the list C, X, A has ranks 2, 3,
        // 0 and becomes A, C, X.
        const auto rank = [&names](const standin::Property &p) {
            return static_cast<std::size_t>(std::find(names.begin(), names.end(), p.name) - names.begin());
        };
        std::stable_sort(o.properties.begin(), o.properties.end(),
                         [&rank](const standin::Property &a, const standin::Property &b) { return rank(a) < rank(b); });
    }
    for (standin::Chain &c : o.chains)
        for (auto &child : c.objects)
            restore_property_order(*child, l);
}

}  // namespace files

d2fstatus load_module(d2fctx *ctx, FileKind kind, const char *file, d2fob *module, const char *)
{
    if (!file || !module)
        return S().badargument;
    *module = 0;
    std::string bytes, error;
    if (!standin::read_file(file, bytes, error))
        return S().fileerror;
    std::uint32_t savedBy = 0;
    // The version is read before the full parse, so a file from a newer builder gives fail and not
    // badfile.
    if (!standin::peek_saved_by(bytes, savedBy))
        return S().badfile;
    if (savedBy > static_cast<std::uint32_t>(builder_version(api_code())))
        return S().fail;  // saved by a newer version: the caller asks the file version why
    standin::Module m;
    // A readable file of another kind, such as a menu opened as a form, is a bad file too.
    if (!standin::read_binary(bytes, m).ok || m.root->type != files::root_type(kind))
        return S().badfile;
    if (kind == FileKind::Library && m.root->extra("REQUIRES_CONNECTION") == "1" && ctx->connection.empty())
        return S().notconnected;
    bool library = false, subclass = false;
    // Missing references do not stop the load. They are collected here, while m still holds the
    // tree, and change just the final status.
    files::missing_references(*m.root, files::folder_of(file), library, subclass);
    Loaded *l = runtime().adopt(std::move(m), file);
    if (!l)
        return S().internal;
    files::record_property_order(*l->module.root, *l);
    *module = l->module.root->handle;
    // The module is loaded and its handle set in all three cases. If both kinds are missing, the
    // subclass source is reported.
    return subclass ? S().missingsubcl : library ? S().missinglib : S().success;
}

d2fstatus save_module(d2fctx *, FileKind kind, d2fob module, const char *file, const char *entry)
{
    Object *o = runtime().object(module);
    if (!o)
        return S().badhandle;
    // Only a module root of the requested kind can be saved, not an object inside it.
    if (!file || o->owner || o->type != files::root_type(kind))
        return S().badargument;
    Loaded *l = runtime().loaded_of(o);
    // Reorders the live tree, not just the copy, so that unchanged properties are written in the
    // order they were read.
    files::restore_property_order(*l->module.root, *l);
    // The new version goes into a copy, so a failed save leaves the version of the loaded module
    // as it was.
    standin::Module copy = l->module.clone();
    copy.savedBy = static_cast<std::uint32_t>(builder_version(api_code()));
    std::string error;
    std::optional<d2fstatus> refused;
    bool written = standin::write_file_atomic(file, standin::write_binary(copy), error, [&](std::string &why) {
        refused = injected(entry);
        if (refused)
            why = "save refused";
        return !refused;
    });
    // Tested before written, so that a refusal returns its own status and not fileerror.
    if (refused)
        return *refused;
    if (!written)
        return S().fileerror;
    // The version, path and property order are updated after a successful write, so they describe
    // the file on disk. Properties gained since the load now have a fixed place for the next save.
    l->module.savedBy = copy.savedBy;
    l->file = file;
    files::record_property_order(*l->module.root, *l);
    return S().success;
}

d2fstatus file_version(const char *file, std::int32_t *version)
{
    if (!file || !version)
        return S().badargument;
    *version = 0;
    // Reads at most 32 bytes instead of the whole module. gcount gives the number really read, so
    // a shorter file is passed on at its true length and one that cannot be opened as empty.
    std::ifstream in(file, std::ios::binary);
    char header[32] = {};
    in.read(header, sizeof header);
    std::uint32_t savedBy = 0;
    if (!standin::peek_saved_by(std::string_view(header, static_cast<std::size_t>(in.gcount())), savedBy))
        return S().fail;
    *version = static_cast<std::int32_t>(savedBy);
    return S().success;
}

d2fstatus attach_library(d2fctx *, d2fob module, d2fob *attachment, const char *name)
{
    Object *o = runtime().object(module);
    if (!o)
        return S().badhandle;
    if (!attachment || !name || !*name || !has(*o, meta().number("D2FP_ATT_LIB")))
        return S().badargument;
    // The attachment is named in upper case, but D2FP_LIB_LOC keeps the name as given, since file
    // names can depend on case. The library file is not looked for here; missing_references does
    // that on a later load.
    std::string upperName = upper(name);
    if (standin::Chain *c = o->chain("D2FP_ATT_LIB"))
        for (auto &a : c->objects)
            if (a->name() == upperName)
                return S().duplicatename;
    Object &added = o->add("D2FP_ATT_LIB", "D2FFO_ATT_LIB", upperName);
    added.set("D2FP_LIB_LOC", Value::str(name));
    if (!runtime().register_tree(added))
        return S().internal;
    runtime().changed(o);
    *attachment = added.handle;
    return S().success;
}

}  // namespace d2fsim
