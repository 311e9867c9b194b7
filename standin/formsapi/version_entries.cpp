// The entry points whose argument lists changed with Forms 9i (version code 4).
// This file is compiled once per library file with STANDIN_API_CODE set to the
// version code that library file stands for.
#include "runtime.h"

#ifndef STANDIN_API_CODE
#error "STANDIN_API_CODE must name the version code of the library"
#endif

// Hands the compile-time version code to the rest of the library as a run-time value. The entry
// points below use the same code in another way: the preprocessor picks their parameter lists by
// it.
int d2fsim::api_code()
{
    return STANDIN_API_CODE;
}

using namespace d2fsim;

#if STANDIN_API_CODE < 4
// The leading comma is part of the macro, so a parameter list that ends in it stays well formed
// when the macro is empty. With code 3 a form load takes (ctx, module, file, int32_t); with code 4
// it takes the first three only. The extra parameter has no name because its value is accepted and
// ignored.
#define D2F_DB_ARG , int32_t
#else
#define D2F_DB_ARG
#endif

// #name turns the exported symbol into a string, so the guard and load_module get the very name
// that callers link against. The guard object lives until the return, which keeps the lock held
// during the whole load. load_module takes file before module, the reverse of the exported order.
#define D2F_LOAD_ENTRY(name, kind)                                                                         \
    D2F_EXPORT d2fstatus name(d2fctx *ctx, d2fob *module, const char *file D2F_DB_ARG)                    \
    {                                                                                                      \
        D2F_GUARD(#name);                                                                                  \
        return load_module(ctx, kind, file, module, #name);                                                \
    }
// The four loads all take the version-dependent argument, while among the saves below only the
// form save does.
D2F_LOAD_ENTRY(d2ffmdld_Load, FileKind::Form)
D2F_LOAD_ENTRY(d2fmmdld_Load, FileKind::Menu)
D2F_LOAD_ENTRY(d2folbld_Load, FileKind::ObjectLibrary)
D2F_LOAD_ENTRY(d2flibld_Load, FileKind::Library)

// Saves check injected failures themselves, after the temporary file is written.
#define D2F_SAVE_ENTRY(name, kind, dbArgument)                                                             \
    D2F_EXPORT d2fstatus name(d2fctx *ctx, d2fob module, const char *file dbArgument)                     \
    {                                                                                                      \
        d2fsim::Guard guard(ctx, #name, false);                                                            \
        if (guard.refused())                                                                               \
            return guard.status();                                                                         \
        return save_module(ctx, kind, module, file, #name);                                                \
    }
#define D2F_NO_ARG
D2F_SAVE_ENTRY(d2ffmdsv_Save, FileKind::Form, D2F_DB_ARG)
D2F_SAVE_ENTRY(d2fmmdsv_Save, FileKind::Menu, D2F_NO_ARG)
D2F_SAVE_ENTRY(d2folbsv_Save, FileKind::ObjectLibrary, D2F_NO_ARG)

#if STANDIN_API_CODE < 4
#define D2F_FILEVERSION_ENTRY(name)                                                                        \
    D2F_EXPORT d2fstatus name(d2fctx *ctx, const char *file, int32_t, int32_t *version)                   \
    {                                                                                                      \
        D2F_GUARD(#name);                                                                                  \
        return file_version(file, version);                                                                \
    }
#else
#define D2F_FILEVERSION_ENTRY(name)                                                                        \
    D2F_EXPORT d2fstatus name(d2fctx *ctx, const char *file, int32_t *version)                            \
    {                                                                                                      \
        D2F_GUARD(#name);                                                                                  \
        return file_version(file, version);                                                                \
    }
#endif
D2F_FILEVERSION_ENTRY(d2ffmdfv_FileVersion)
D2F_FILEVERSION_ENTRY(d2fmmdfv_FileVersion)
D2F_FILEVERSION_ENTRY(d2folbfv_FileVersion)

#if STANDIN_API_CODE < 4
D2F_EXPORT d2fstatus d2falbat_Attach(d2fctx *ctx, d2fob module, d2fob *attachment, int32_t, const char *name)
#else
D2F_EXPORT d2fstatus d2falbat_Attach(d2fctx *ctx, d2fob module, d2fob *attachment, const char *name)
#endif
{
    // Both signatures above share this body, since the older one's extra integer is unnamed. The
    // guard has to come first, so that attach_library runs with the lock held.
    D2F_GUARD("d2falbat_Attach");
    return attach_library(ctx, module, attachment, name);
}
