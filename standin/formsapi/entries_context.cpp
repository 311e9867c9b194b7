// Context, connection, conversion and module-level entry points.
#include "runtime.h"

#include "../store/convert.h"
#include "../store/services.h"

#include <dlfcn.h>

namespace d2fsim {
namespace context {

// The Oracle home this library file belongs to: the folder above its bin/ or lib/.
std::string home()
{
    // dladdr maps this function's own address back to the binary that contains it, so no
    // environment variable or fixed path is needed. When the lookup fails the result is ".".
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&home), &info) || !info.dli_fname)
        return ".";
    std::string path = info.dli_fname;
    std::string dir = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    // When dir holds no slash, rfind gives npos and npos + 1 wraps to 0, so all of dir counts as
    // its last part. For "/opt/ora/lib/libx.so", dir is "/opt/ora/lib", last is "lib" and the
    // result is "/opt/ora".
    std::string last = dir.substr(dir.rfind('/') + 1);
    if (last == "bin" || last == "lib")
        return dir.substr(0, dir.rfind('/'));
    return dir.empty() ? "." : dir;
}

standin::ModuleKind kind_of_type(d2fotyp type)
{
    // A number the metadata does not know becomes Unknown, which d2fctxcf_ConvertFile answers with
    // badargument.
    const md::ObjectType *t = meta().type(type);
    return t ? standin::kind_from_type(t->name) : standin::ModuleKind::Unknown;
}

Object *module(d2fob handle, const char *type, d2fstatus &status)
{
    Object *o = runtime().object(handle);
    // An object with an owner sits inside a module, so only an ownerless root of the wanted type
    // passes. status is written on every path, and the result is null exactly when status is not
    // success.
    status = !o ? S().badhandle : (o->owner || o->type != type) ? S().badargument : S().success;
    return status == S().success ? o : nullptr;
}

d2fstatus destroy_module(d2fob handle, const char *type)
{
    d2fstatus s;
    // The handle names the root object while unload takes the record holding the whole module,
    // hence the step through loaded_of. After a failed lookup nothing is unloaded.
    if (Object *o = module(handle, type, s))
        runtime().unload(runtime().loaded_of(o));
    return s;
}

d2fstatus delete_file(const char *file)
{
    if (!file)
        return S().badargument;
    // A file that does not exist also ends as fileerror, because std::remove reports failure for
    // it.
    return std::remove(file) == 0 ? S().success : S().fileerror;
}

// Generates the executable of a module beside its file, or its ".err" log.
d2fstatus compile_module(d2fob handle, const char *type, const char *extension)
{
    d2fstatus s;
    Object *o = module(handle, type, s);
    if (!o)
        return s;
    Loaded *l = runtime().loaded_of(o);
    // The output path is derived from the module's own file, so a module without one has nowhere
    // to write and fails before it is checked for errors.
    if (l->file.empty())
        return S().fail;
    std::vector<std::string> errors = standin::compile_errors(*o);
    std::string error;
    // The log gets one message per line. The status is genfailed whether or not the log could be
    // written, and no executable is written on this path.
    if (!errors.empty()) {
        std::string log;
        for (const std::string &e : errors)
            log += e + "\n";
        standin::write_file_atomic(standin::replace_extension(l->file, ".err"), log, error);
        return S().genfailed;
    }
    return standin::write_file_atomic(standin::replace_extension(l->file, extension),
                                      standin::write_executable(l->module), error)
               ? S().success
               : S().fileerror;
}

}  // namespace context
}  // namespace d2fsim

using namespace d2fsim;

D2F_EXPORT d2fstatus d2fctxcr_Create(d2fctx **ctx, d2fctxa *attributes)
{
    // No context exists yet, so the lock and the injected status are handled here directly instead
    // of through D2F_GUARD. An injected status ends the call before the arguments are looked at.
    std::lock_guard<std::recursive_mutex> lock(runtime().mutex);
    if (auto s = injected("d2fctxcr_Create"))
        return *s;
    if (!ctx || !attributes)
        return S().badargument;
    // The mask must match exactly: the memory bit, plus the version bit from API code 5 on. An
    // extra or a missing bit gives badcontext, as does a null pointer for one of the three memory
    // callbacks.
    std::uint32_t expected = D2FCTXAMMEM | (api_code() >= 5 ? D2FCTXAV10 : 0u);
    if (attributes->mask_d2fctxa != expected || !attributes->d2fmalc_d2fctxa || !attributes->d2fmfre_d2fctxa
        || !attributes->d2fmrlc_d2fctxa)
        return S().badcontext;
    auto *c = new d2fctx;
    // The attributes are copied by value, so the caller's structure need not outlive this call.
    c->attributes = *attributes;
    runtime().contexts.insert(c);
    *ctx = c;
    return S().success;
}

D2F_EXPORT d2fstatus d2fctxde_Destroy(d2fctx *ctx)
{
    D2F_GUARD("d2fctxde_Destroy");
    // The pointer leaves the set before the delete, so the set does not keep the address of a
    // freed context.
    runtime().contexts.erase(ctx);
    delete ctx;
    return S().success;
}

D2F_EXPORT d2fstatus d2fctxcn_Connect(d2fctx *ctx, const char *connect, void *)
{
    D2F_GUARD("d2fctxcn_Connect");
    if (!connect)
        return S().badargument;
    std::string error;
    if (!standin::check_connect(connect, context::home(), error)) {
        // A failed attempt also drops an earlier connection, so the context counts as not
        // connected afterwards. A null argument returns sooner and leaves the old connection in
        // place.
        ctx->connection.clear();
        return S().connectfailed;
    }
    ctx->connection = connect;
    return S().success;
}

D2F_EXPORT d2fstatus d2fctxdc_Disconnect(d2fctx *ctx)
{
    D2F_GUARD("d2fctxdc_Disconnect");
    // An empty string is the mark for "not connected", so a second disconnect in a row returns
    // notconnected.
    if (ctx->connection.empty())
        return S().notconnected;
    ctx->connection.clear();
    return S().success;
}

D2F_EXPORT d2fstatus d2fctxbv_BuilderVersion(d2fctx *ctx, int32_t *version)
{
    D2F_GUARD("d2fctxbv_BuilderVersion");
    if (!version)
        return S().badargument;
    *version = builder_version(api_code());
    return S().success;
}

D2F_EXPORT d2fstatus d2fctxcf_ConvertFile(d2fctx *ctx, const char *file, d2fotyp kind, int32_t direction)
{
    D2F_GUARD("d2fctxcf_ConvertFile");
    standin::ModuleKind k = context::kind_of_type(kind);
    // Only two directions exist. A value that is neither BINTOTEXT nor TEXTTOBIN is refused below
    // and not taken as the default.
    bool toText = direction == meta().constant("BINTOTEXT");
    if (!file || k == standin::ModuleKind::Unknown || (!toText && direction != meta().constant("TEXTTOBIN")))
        return S().badargument;
    standin::Module m;
    standin::ModuleForm form;
    std::string error;
    std::uint32_t version = static_cast<std::uint32_t>(builder_version(api_code()));
    if (!standin::load_module_file(file, m, form, error, version))
        return S().badfile;
    // The file must hold the kind the caller named and be in the opposite form to the one asked
    // for: binary input for text output, and input that is not binary for binary output.
    if (standin::kind_of(m) != k || (toText != (form == standin::ModuleForm::Binary)))
        return S().badfile;
    // A module saved by a newer builder than the one for the current API code is refused before
    // anything is written.
    if (m.savedBy > version)
        return S().newversion;
    std::string target = standin::replace_extension(file, toText ? standin::text_extension(k)
                                                                 : standin::binary_extension(k));
    auto out = standin::encode(m, toText ? standin::ModuleForm::Text : standin::ModuleForm::Binary);
    return standin::write_file_atomic(target, out, error, {}, standin::Durability::Unsynced) ? S().success
                                                                                              : S().fileerror;
}

D2F_EXPORT d2fstatus d2fctxbi_BuiltIns(d2fctx *ctx, char ****packages)
{
    D2F_GUARD("d2fctxbi_BuiltIns");
    if (!packages)
        return S().badargument;
    // Each list starts with the package name, goes on with its members and ends with a null
    // pointer, which is how a reader finds the end.
    static const char *standard[] = {"STANDARD", "ADD_GROUP_COLUMN", "CLEAR_BLOCK", "COMMIT_FORM", "EXECUTE_QUERY",
                                     "EXIT_FORM", "FIND_ITEM", "GO_BLOCK", "GO_ITEM", "MESSAGE", "NEXT_RECORD",
                                     "SET_ITEM_PROPERTY", "SHOW_LOV", nullptr};
    static const char *text_io[] = {"TEXT_IO", "FCLOSE", "FOPEN", "GET_LINE", "PUT_LINE", nullptr};
    static const char *ora_ffi[] = {"ORA_FFI", "LOAD_LIBRARY", "REGISTER_FUNCTION", nullptr};
    // The lists are static, so the pointers stay valid after the return and the caller must not
    // free them. The casts only fit the API's type: the strings are literals and must not be
    // written to.
    static char **list[] = {const_cast<char **>(standard), const_cast<char **>(text_io),
                            const_cast<char **>(ora_ffi), nullptr};
    *packages = list;
    return S().success;
}

// ---------------------------------------------------------------- module entry points shared by all versions

D2F_EXPORT d2fstatus d2ffmdcr_Create(d2fctx *ctx, d2fob *module, const char *name)
{
    D2F_GUARD("d2ffmdcr_Create");
    // The three creators differ only in the type of root object they pass on.
    return create_module(module, name, "D2FFO_FORM_MODULE");
}
D2F_EXPORT d2fstatus d2fmmdcr_Create(d2fctx *ctx, d2fob *module, const char *name)
{
    D2F_GUARD("d2fmmdcr_Create");
    return create_module(module, name, "D2FFO_MENU_MODULE");
}
D2F_EXPORT d2fstatus d2folbcr_Create(d2fctx *ctx, d2fob *module, const char *name)
{
    D2F_GUARD("d2folbcr_Create");
    return create_module(module, name, "D2FFO_OBJ_LIB");
}

D2F_EXPORT d2fstatus d2ffmdde_Destroy(d2fctx *ctx, d2fob module)
{
    D2F_GUARD("d2ffmdde_Destroy");
    // The type name makes the entry point refuse other modules: a menu module's handle passed here
    // gives badargument and stays loaded.
    return context::destroy_module(module, "D2FFO_FORM_MODULE");
}
D2F_EXPORT d2fstatus d2fmmdde_Destroy(d2fctx *ctx, d2fob module)
{
    D2F_GUARD("d2fmmdde_Destroy");
    return context::destroy_module(module, "D2FFO_MENU_MODULE");
}
D2F_EXPORT d2fstatus d2folbde_Destroy(d2fctx *ctx, d2fob module)
{
    D2F_GUARD("d2folbde_Destroy");
    return context::destroy_module(module, "D2FFO_OBJ_LIB");
}
D2F_EXPORT d2fstatus d2flibde_Destroy(d2fctx *ctx, d2fob module)
{
    D2F_GUARD("d2flibde_Destroy");
    return context::destroy_module(module, "D2FFO_LIBRARY_MODULE");
}

D2F_EXPORT d2fstatus d2ffmddl_Delete(d2fctx *ctx, const char *file, int32_t)
{
    D2F_GUARD("d2ffmddl_Delete");
    return context::delete_file(file);
}
D2F_EXPORT d2fstatus d2fmmddl_Delete(d2fctx *ctx, const char *file, int32_t)
{
    D2F_GUARD("d2fmmddl_Delete");
    return context::delete_file(file);
}
D2F_EXPORT d2fstatus d2folbdl_Delete(d2fctx *ctx, const char *file, int32_t)
{
    D2F_GUARD("d2folbdl_Delete");
    return context::delete_file(file);
}

D2F_EXPORT d2fstatus d2ffmddu_Duplicate(d2fctx *ctx, d2fob source, d2fob *copy, const char *name)
{
    D2F_GUARD("d2ffmddu_Duplicate");
    d2fstatus s;
    Object *o = context::module(source, "D2FFO_FORM_MODULE", s);
    if (!o)
        return s;
    if (!copy || !name || !*name)
        return S().badargument;
    // The copy is made from the whole loaded module, so later edits to either one do not go
    // through the other's module record. Only the name is changed, and it is stored in upper case.
    standin::Module m = runtime().loaded_of(o)->module.clone();
    m.root->set("D2FP_NAME", Value::str(upper(name)));
    // adopt takes over the module, so m must not be used after this line; the new handle is read
    // from the adopted record.
    Loaded *l = runtime().adopt(std::move(m), {});
    if (!l)
        return S().internal;
    *copy = l->module.root->handle;
    return S().success;
}

D2F_EXPORT d2fstatus d2ffmdcf_CompileFile(d2fctx *ctx, d2fob module)
{
    D2F_GUARD("d2ffmdcf_CompileFile");
    // For a module loaded from "orders.fmb" the result goes to "orders.fmx", or the messages go to
    // "orders.err".
    return context::compile_module(module, "D2FFO_FORM_MODULE", ".fmx");
}
D2F_EXPORT d2fstatus d2fmmdcf_CompileFile(d2fctx *ctx, d2fob module)
{
    D2F_GUARD("d2fmmdcf_CompileFile");
    return context::compile_module(module, "D2FFO_MENU_MODULE", ".mmx");
}

D2F_EXPORT d2fstatus d2flibld_Load_pllDetails(d2fctx *ctx, const char *file, char **details)
{
    D2F_GUARD("d2flibld_Load_pllDetails");
    if (!file || !details)
        return S().badargument;
    standin::Module m;
    standin::ModuleForm form;
    std::string error;
    if (!standin::load_module_file(file, m, form, error) || form != standin::ModuleForm::Binary
        || standin::kind_of(m) != standin::ModuleKind::PlsqlLibrary)
        return S().badfile;
    // A list the module does not have counts as 0. With savedBy 5, three program units and no
    // attached library, the details read "5 3 0".
    auto count = [&](const char *list) {
        const standin::Chain *c = m.root->chain(list);
        return std::to_string(c ? c->objects.size() : 0);
    };
    *details = give(ctx, std::to_string(m.savedBy) + " " + count("D2FP_LIB_PROG_UNIT") + " " + count("D2FP_ATT_LIB"));
    return S().success;
}
