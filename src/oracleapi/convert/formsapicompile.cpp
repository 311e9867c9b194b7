/*
 * Compiles Forms objects, generates module executables and gathers the compiler's messages into a
 * log. The compile methods go through two helpers that hold the API lock, select the object's own
 * connection and call a library entry. API_GenerateModuleLog2 ties them together: it chooses a
 * route by module type, collects failures and then reads the error file. PL/SQL libraries are
 * instead built by the external compiler process.
 */
#include "oracleapi/api/formsapi.h"

#include "core/process/childprocess.h"
#include "core/system/filedeleting.h"
#include "core/system/fileopening.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/api/loadedmodulelist.h"
#include "oracleapi/convert/conversiontimeout.h"
#include "oracleapi/convert/formscompiler.h"
#include "oracleapi/convert/toolrunfolder.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace modulecompile {

d2fstatus compileWith(TFormsAPI &api, FormsEntry entry, d2fob obj)
{
    // The lock spans both the connection switch and the call: the context is shared, so another
    // object could otherwise put it on a different connection in between.
    FormsAPILocker lock(FormsAPILock());
    api.useOwnConnection();
    return api.EntryAs<d2fxxxco_CompileObj_t>(entry)(TFormsAPI::Context(), obj);
}

// The file name with its last extension replaced.
QString besideModule(const QString &filename, const QString &extension)
{
    // Only the last extension goes: "/a/x.y.fmb" with ".err" gives "/a/x.y.err". A bare "x.fmb"
    // gives "./x.err".
    const QFileInfo info(filename);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + extension;
}

// Generates a module's executable. The library names what it writes after the
// file it read; for a module read through a shadow copy (a module loaded twice)
// that is the copy's name, so the executable and the error file are moved to
// the module's own names, and nothing under the copy's name stays beside it.
d2fstatus compileFile(TFormsAPI &api, FormsEntry entry, d2fob frm, const QString &extension)
{
    FormsAPILocker lock(FormsAPILock());
    api.useOwnConnection();
    QString filename;
    QString libraryFile;
    // Both names are copied out before the compile, so no reference into the shared list is held
    // during the library call. A handle that is not listed leaves them empty, and then nothing is
    // moved.
    if (const int index = api.ModuleList_Find(frm); index >= 0) {
        filename = LoadedModuleList()[size_t(index)].filename;
        libraryFile = LoadedModuleList()[size_t(index)].libraryfile;
    }
    const d2fstatus status = api.EntryAs<d2fmodcf_CompileFile_t>(entry)(TFormsAPI::Context(), frm);
    if (libraryFile.isEmpty() || filename.isEmpty() || libraryFile == filename)
        return status;
    // Runs whatever the status was, because a failed compile's error file is needed too. For a
    // copy "c.fmb" of "a.fmb", "c.fmx" becomes "a.fmx" and "c.err" becomes "a.err".
    for (const QString &written : {extension, QStringLiteral(".err")}) {
        const QString output = besideModule(libraryFile, written);
        if (!QFileInfo::exists(output))
            continue;
        if (!MoveOutputOver(output, besideModule(filename, written)))
            DeleteOwnFile(output);
    }
    return status;
}

// The compiler's error file as the log (line breaks CR LF), removed once read.
QString takeErrorFile(const QString &errorFile)
{
    if (errorFile.isEmpty() || !QFileInfo::exists(errorFile))
        return {};
    QString text;
    try {
        text = QString::fromLocal8Bit(ReadFileChecked(errorFile));
    } catch (const FileReadError &) {
        // An unreadable file gives an empty log and stays on disk, since deletion follows only a
        // successful read.
        return {};
    }
    DeleteOwnFile(errorFile);
    // Line breaks are first reduced to LF and then expanded. Expanding directly would turn an
    // existing CR LF into CR CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace modulecompile

void TFormsAPI::block_compile(d2fob obj)
{
    // The status is dropped, as in the item, form, menu and menu item methods, so a failed status
    // raises nothing. Program units and triggers do raise, which is what compileOne catches below.
    modulecompile::compileWith(*this, FormsEntry::d2fblkco_CompileObj, obj);
}

void TFormsAPI::item_compile(d2fob obj)
{
    modulecompile::compileWith(*this, FormsEntry::d2fitmco_CompileObj, obj);
}

void TFormsAPI::form_compile(d2fob obj)
{
    modulecompile::compileWith(*this, FormsEntry::d2ffmdco_CompileObj, obj);
}

void TFormsAPI::menu_compile(d2fob obj)
{
    modulecompile::compileWith(*this, FormsEntry::d2fmmdco_CompileObj, obj);
}

void TFormsAPI::menuitem_compile(d2fob obj)
{
    modulecompile::compileWith(*this, FormsEntry::d2fmnico_CompileObj, obj);
}

void TFormsAPI::programunit_compile(d2fob obj)
{
    const d2fstatus status = modulecompile::compileWith(*this, FormsEntry::d2fpguco_CompileObj, obj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to compile program unit"), status);
}

void TFormsAPI::trigger_compile(d2fob obj)
{
    const d2fstatus status = modulecompile::compileWith(*this, FormsEntry::d2ftrgco_CompileObj, obj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to compile trigger object"), status);
}

void TFormsAPI::Form_CompileFile(d2fob frm)
{
    // The extension must be the one this entry writes, because compileFile uses it to find the
    // output of a shadow copy.
    const d2fstatus status = modulecompile::compileFile(*this, FormsEntry::d2ffmdcf_CompileFile, frm,
                                                        QStringLiteral(".fmx"));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(status);
}

void TFormsAPI::Menu_CompileFile(d2fob frm)
{
    const d2fstatus status = modulecompile::compileFile(*this, FormsEntry::d2fmmdcf_CompileFile, frm,
                                                        QStringLiteral(".mmx"));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to compile menufile"), status);
}

bool TFormsAPI::API_GenerateModuleLog2(d2fob frm, bool compileall, int &errcode, QString &log)
{
    errcode = 0;
    log.clear();
    const QString filename = API_GetModuleFilename(frm);
    // A module without a file (created, never saved) has no error file either.
    const QString errorFile =
        filename.isEmpty() ? QString() : modulecompile::besideModule(filename, QStringLiteral(".err"));
    const int type = Generic_QueryType(frm);
    bool ok = true;
    // The objects that did not compile, with what the compiler said: they go
    // into the log, and the module is still generated for its error file.
    QStringList failures;

    if (type == D2FFO_FORM_MODULE) {
        // A leftover error file from an earlier run would otherwise be read below as this run's
        // log.
        if (!errorFile.isEmpty())
            DeleteOwnFile(errorFile);
        if (compileall) {
            // Catching per object lets the remaining objects compile after a failure. Each failure
            // adds a line with the object's path, while errcode keeps only the latest code.
            const auto compileOne = [&](d2fob obj, void (TFormsAPI::*compile)(d2fob)) {
                try {
                    (this->*compile)(obj);
                } catch (const FormsAPIException &e) {
                    failures << api_getobjectpath(obj, false, false) + QStringLiteral(": ") + e.message();
                    errcode = LastErrorCode();
                    ok = false;
                }
            };
            // Serves items, blocks and the form alike, since each keeps its triggers in a chain
            // under D2FP_TRIGGER.
            const auto compileTriggers = [&](d2fob owner) {
                for (d2fob t = Generic_GetObjProp(owner, D2FP_TRIGGER); t != 0; t = Generic_GetObjProp(t, d2fp_next))
                    compileOne(t, &TFormsAPI::trigger_compile);
            };
            for (d2fob unit = Generic_GetObjProp(frm, D2FP_PROG_UNIT); unit != 0;
                 unit = Generic_GetObjProp(unit, d2fp_next))
                compileOne(unit, &TFormsAPI::programunit_compile);
            for (d2fob block = Generic_GetObjProp(frm, D2FP_BLOCK); block != 0;
                 block = Generic_GetObjProp(block, d2fp_next)) {
                block_compile(block);
                compileTriggers(block);
                for (d2fob item = Generic_GetObjProp(block, D2FP_ITEM); item != 0;
                     item = Generic_GetObjProp(item, d2fp_next)) {
                    item_compile(item);
                    compileTriggers(item);
                }
            }
            compileTriggers(frm);
        }
        try {
            Form_CompileFile(frm);
        } catch (const FormsAPIException &) {
            // When an object has already failed, its code is kept, as it says more about the cause
            // than the failed generation that follows.
            if (ok)
                errcode = LastErrorCode();
            ok = false;
        }
    } else if (type == D2FFO_MENU_MODULE) {
        try {
            // The compileall flag has no effect for menus.
            Menu_CompileFile(frm);
        } catch (const FormsAPIException &) {
            errcode = LastErrorCode();
            ok = false;
        }
    } else if (type == D2FFO_LIBRARY_MODULE) {
        const QString executable = modulecompile::besideModule(filename, QStringLiteral(".plx"));
        // Success is judged below by whether this file exists, so an old executable must go first
        // or it would pass for a new one.
        DeleteOwnFile(executable);
        if (!errorFile.isEmpty())
            DeleteOwnFile(errorFile);
        QStringList arguments{QStringLiteral("MODULE=") + filename, QStringLiteral("USERID=") + fConnection,
                              QStringLiteral("MODULE_TYPE=LIBRARY"), QStringLiteral("COMPILE_ALL=YES"),
                              QStringLiteral("BATCH=YES")};
        // Sources stay in the executable from Forms 11g on.
        if (l_apiversion < 7)
            arguments << QStringLiteral("STRIP_SOURCE=YES");
        arguments << QStringLiteral("OUTPUT_FILE=") + executable;
        RunAndWait(GetFormsCompilerPath(l_apiversion), arguments, ShowModeHidden, ToolRunTimeoutMs);
        // There is no library status for an external run, so a missing executable is reported as
        // D2FS_GENFAILED.
        if (!QFileInfo(executable).isFile()) {
            errcode = D2FS_GENFAILED;
            ok = false;
        }
    } else {
        // An unsupported type raises an exception with code -1 instead of returning false with a
        // log.
        RaiseFormsAPIError(QStringLiteral("Sorry, this type is not valid to generate an executable!"), -1);
    }

    // Read after a success as well, so the caller may get messages in the log although the result
    // is true.
    QString errors = modulecompile::takeErrorFile(errorFile);
    if (!failures.isEmpty())
        errors.prepend(failures.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    log = ok ? errors : QStringLiteral("##Compile Error:\r\n") + errors;
    return ok;
}

void TFormsAPI::API_GenerateModule(d2fob frm, bool compileall)
{
    int errcode = 0;
    QString log;
    // The log is discarded here; the exception carries only the error code.
    if (!API_GenerateModuleLog2(frm, compileall, errcode, log))
        RaiseFormsAPIError(QStringLiteral("Failed to generate executable"), errcode);
}

QString TFormsAPI::API_GenerateModuleLog(d2fob frm, bool compileall)
{
    int errcode = 0;
    QString log;
    // The condition is evaluated before log is read, so the log is filled by then. An empty result
    // means success: a failure's log starts with the "##Compile Error:" line and is never empty.
    // Messages from a successful run are dropped.
    return API_GenerateModuleLog2(frm, compileall, errcode, log) ? QString() : log;
}
