/*
 * Loads, saves, frees and versions the four kinds of module through the library, and keeps the one
 * library context on the right database session. A load passes from a kind-specific method through
 * loadModuleFile into the shared module list, which later supplies file names and tells whether a
 * file is already open. A save writes into a temporary folder and replaces the target only when
 * the library has finished, except for a form stored in the database. The list and the context's
 * connection are shared between TFormsAPI objects, so methods take the same lock, often nested,
 * and useOwnConnection must run before work that may need the database.
 */
#include "oracleapi/api/formsapi.h"

#include "core/system/conversions.h"
#include "core/system/environment.h"
#include "core/system/filedeleting.h"
#include "core/system/fileopening.h"
#include "core/system/filereader.h"
#include "core/system/filewriting.h"
#include "core/system/heapsettings.h"
#include "core/system/regularfile.h"
#include "core/system/usererror.h"
#include "core/text/ansicodepage.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/api/loadedmodulelist.h"
#include "oracleapi/api/moduleversion.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/install/formsapiversion.h"
#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cfenv>
#include <exception>
#include <utility>

namespace formsapimodules {

// The database refused the connection (a wrong user, password or alias): a
// failure of the library that is the user's to mend.
class ConnectRefused : public FormsAPIException, public UserErrorMark
{
public:
    using FormsAPIException::FormsAPIException;
};

// Deletes a shadow copy when the load that used it is over, however it ended.
class ShadowCopy
{
public:
    // An empty path means that no copy was made, and the destructor then deletes nothing.
    ShadowCopy() = default;
    ~ShadowCopy()
    {
        if (!m_path.isEmpty())
            DeleteOwnFile(m_path);
    }
    // Copying is ruled out because two owners of one path would both delete the file, the first
    // while the other may still need it.
    ShadowCopy(const ShadowCopy &) = delete;
    ShadowCopy &operator=(const ShadowCopy &) = delete;
    // Replaces the path without deleting a file named earlier, so call it once per object.
    void set(const QString &path) { m_path = path; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// Masks the processor's floating-point exceptions for one library call.
class FloatingPointMask
{
public:
    // feholdexcept saves the whole floating-point environment, clears the status flags and
    // switches to non-stop mode, so an invalid operation inside the library sets a flag instead of
    // raising a signal.
    FloatingPointMask() { std::feholdexcept(&m_saved); }
    // Restores the saved environment as it was, which also drops any flags the library call
    // raised.
    ~FloatingPointMask() { std::fesetenv(&m_saved); }
    FloatingPointMask(const FloatingPointMask &) = delete;
    FloatingPointMask &operator=(const FloatingPointMask &) = delete;

private:
    std::fenv_t m_saved;
};

// Notes the file the library read for a module when that was a shadow copy:
// what the library writes beside the module is named after it.
d2fob recordLibraryFile(TFormsAPI &api, d2fob module, const QString &libraryFile)
{
    FormsAPILocker lock(FormsAPILock());
    // The name is recorded even though the shadow copy has already been deleted when a load gets
    // here; it serves to derive other names, not to open the file. An empty libraryFile means the
    // library read the module's own file.
    if (const int index = api.ModuleList_Find(module); index >= 0)
        LoadedModuleList()[size_t(index)].libraryfile = libraryFile;
    return module;
}

// A module file the one write rule refuses is refused before any work.
void refuseUnwritable(TFormsAPI &api, const QString &filename, const QString &failure)
{
    // An empty reason means that writing is allowed. The code -1 marks failures found by this
    // program rather than statuses returned by the library.
    if (const QString reason = FileWriteRefusal(filename); !reason.isEmpty())
        api.RaiseFormsAPIError(QStringLiteral("%1: the file \"%2\" is read-only (%3)").arg(failure, filename, reason), -1);
}

// Writes the finished file over the target by the one write rule.
void replaceWithFile(TFormsAPI &api, const QString &finished, const QString &target, const QString &failure)
{
    // The finished file is read completely before the target is touched, so a read failure leaves
    // the old target as it was.
    QByteArray bytes;
    try {
        bytes = ReadFileChecked(finished);
    } catch (const FileReadError &) {
        api.RaiseFormsAPIError(failure, D2FS_FAIL);
    }
    try {
        WriteWholeFile(target, bytes);
    } catch (const FileWriteError &e) {
        api.RaiseFormsAPIError(QStringLiteral("%1: %2").arg(failure, e.reason()), -1);
    }
}

// These two statuses mean that the library may have built a module although something it refers to
// was not found. Loaders treat them apart from plain failures: the handle can be non-zero and then
// has to be kept or destroyed.
bool isMissingReference(int status)
{
    return status == D2FS_MISSINGSUBCLMOD || status == D2FS_MISSINGLIBMOD;
}

// Whether an attached library's file is there as the builder looks for it: as
// given when absolute, else in each of the folders; without an extension also
// with ".pll" (in the name's case and upper-cased); also in lower case.
bool libraryFound(const QString &name, const QStringList &folders)
{
    // An attachment without a name counts as found, so it is not reported as missing.
    if (name.isEmpty())
        return true;
    // For "Util" the candidates are Util, Util.pll, UTIL.PLL, util.pll and util. For "Util.pll"
    // they are just Util.pll and util.pll, because a name with an extension gets no other one.
    QStringList names{name};
    if (QFileInfo(name).suffix().isEmpty())
        names << name + QStringLiteral(".pll") << name.toUpper() + QStringLiteral(".PLL")
              << name.toLower() + QStringLiteral(".pll");
    names << name.toLower();
    for (const QString &candidate : std::as_const(names)) {
        if (QDir::isAbsolutePath(candidate)) {
            // isFile rather than a plain existence test, so a folder that happens to bear the
            // library's name is not taken for it.
            if (QFileInfo(candidate).isFile())
                return true;
            // An absolute candidate is tested as it stands and not joined to the folders; the next
            // spelling may still match.
            continue;
        }
        for (const QString &folder : folders)
            if (QFileInfo(QDir(folder).filePath(candidate)).isFile())
                return true;
    }
    return false;
}

// After a failed load, reports a module saved by a newer version as such.
void raiseIfNewerVersion(TFormsAPI &api, const QString &Filename, bool db)
{
    // Starting from success means that an exception below raises nothing here. A version that
    // fileVersion could not read comes back as 0, which compares as older than the builder, so
    // that case falls through to the caller's own error too.
    int compatibility = D2FS_SUCCESS;
    try {
        compatibility = api.API_ModuleVersionCompatibility(Filename, db);
    } catch (const FormsAPIException &) {
        // An unreadable version leaves the caller with the plain load failure.
    }
    if (compatibility == D2FS_NEWVERSIONMOD)
        api.RaiseFormsAPIError(D2FS_NEWVERSIONMOD);
}

} // namespace formsapimodules

QString TFormsAPI::missingReferenceDetail(d2fob module, int status, const QString &filename)
{
    // A missing subclassing source gets no detail, since the search below is about attached
    // libraries only.
    if (status != D2FS_MISSINGLIBMOD)
        return {};
    const QString variable = FormsPathVariableName(l_apiversion);
    const QString formsPath = GetEnvVar(variable);
    // The module's own folder comes first, then the entries of the path variable, then the current
    // directory. Empty entries are skipped, so "/a::/b" adds /a and /b.
    QStringList folders{QFileInfo(filename).absolutePath()};
    for (const QString &folder : formsPath.split(QRegularExpression(QStringLiteral("[:;]")), Qt::SkipEmptyParts))
        folders << folder;
    folders << QDir::currentPath();

    QStringList attached;
    QStringList missing;
    // This reads the attachments from the half-loaded module, so callers must ask for the detail
    // before they destroy it. With a zero handle there is nothing to walk and the text names the
    // path variable alone.
    if (module != 0) {
        try {
            // The attachments form a chain: D2FP_ATT_LIB gives the first, d2fp_next each following
            // one, and 0 ends it.
            for (d2fob lib = Generic_GetObjProp(module, D2FP_ATT_LIB); lib != 0;
                 lib = Generic_GetObjProp(lib, d2fp_next)) {
                const QString name = Generic_GetTextProp(lib, D2FP_LIB_LOC);
                if (name.isEmpty())
                    continue;
                attached << QLatin1Char('"') + name + QLatin1Char('"');
                if (!formsapimodules::libraryFound(name, folders))
                    missing << attached.last();
            }
        } catch (const FormsAPIException &) {
            // A module whose attachments cannot be read is told by the path alone.
        }
    }
    // The library may look where this search does not: then it missed one of them.
    const QStringList named = missing.isEmpty() ? attached : missing;
    const QString where = formsPath.isEmpty() ? variable + QStringLiteral(" is not set")
                                              : variable + QLatin1Char('=') + formsPath;
    // With a.pll and b.pll attached and only b.pll not found, the result is "b.pll" in quotes
    // followed by the path setting in brackets. If both were found, both are named.
    return named.isEmpty() ? where : named.join(QStringLiteral(", ")) + QStringLiteral(" (") + where + QLatin1Char(')');
}

QByteArray TFormsAPI::fileNameBytes(const QString &filename, bool db)
{
    // A file name reaches the library as the file system spells it (the
    // locale's encoding), whatever code page the module's texts are in; a
    // module stored in the database is named in the database's texts.
    return db ? ModuleCodePage().encode(filename) : QFile::encodeName(filename);
}

// ---- the loaded-module list

int TFormsAPI::ModuleList_Add()
{
    // Returns the index of a free slot but does not reserve it: a slot counts as free while its
    // basepointer is 0. The caller must set basepointer under the same lock, or the next call
    // hands out the same index again.
    FormsAPILocker lock(FormsAPILock());
    auto &list = LoadedModuleList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].basepointer == 0)
            return int(i);
    // Grows by eight slots when none is free: with 8 used slots the list becomes 16 long and 8 is
    // returned, leaving 9 to 15 for later calls. Growing may move the entries, so hold no
    // reference to one across this call.
    const size_t first = list.size();
    list.resize(first + 8);
    return int(first);
}

void TFormsAPI::ModuleList_delete(d2fob module, bool isform)
{
    FormsAPILocker lock(FormsAPILock());
    for (auto &entry : LoadedModuleList()) {
        // Both the handle and the isform mark must match. The methods here that add entries set
        // isform to true for each kind of module, menus and libraries included, and the destroy
        // methods pass true accordingly. A module that was never listed is passed over silently.
        if (entry.basepointer == module && entry.isform == isform) {
            entry.free();
            return;
        }
    }
}

int TFormsAPI::ModuleList_Find(d2fob module)
{
    FormsAPILocker lock(FormsAPILock());
    const auto &list = LoadedModuleList();
    for (size_t i = 0; i < list.size(); ++i)
        if (module != 0 && list[i].basepointer == module)
            return int(i);
    return -1;
}

bool TFormsAPI::ModuleList_Exists(const QString &filename)
{
    FormsAPILocker lock(FormsAPILock());
    // File names compare as the file system compares them: exactly.
    for (const auto &entry : LoadedModuleList())
        if (entry.basepointer != 0 && entry.filename == filename)
            return true;
    return false;
}

QString TFormsAPI::ModuleList_ShadowCopy(const QString &filename)
{
    // The copy goes beside the module when that folder is writable, so that the
    // library finds the module's attached libraries and subclassing sources
    // there as it does for the original; else into the temporary folder.
    QFile source(filename);
    if (!OpenRegularFileForReading(source))
        RaiseFormsAPIError(QStringLiteral("failed to read ") + filename, -1);
    const QByteArray bytes = source.readAll();
    // The X characters are replaced by a unique part and the extension is kept, so "/m/a.fmb" may
    // be copied to a name such as "/m/QVRtmpAbCdEf.fmb".
    const QString pattern = QStringLiteral("/QVRtmpXXXXXX") + FileExtensionWithDot(filename);
    for (const QString &folder : {QFileInfo(filename).absolutePath(), GetTempDirectory()}) {
        QTemporaryFile copy(QDir::cleanPath(folder) + pattern);
        // The copy has to outlive this local object, because the library reads it after the
        // return. Deleting it passes to the caller, which hands the path to a ShadowCopy.
        copy.setAutoRemove(false);
        if (!copy.open())
            continue;
        // The data is buffered, so a full disk may show only at the flush. Both checks must hold
        // before the copy is used.
        if (copy.write(bytes) == bytes.size() && copy.flush()) {
            // Writable by its owner even when the module file is read-only.
            copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return copy.fileName();
        }
        // With automatic removal switched off, an incomplete copy would stay behind unless it is
        // deleted here before the next folder is tried.
        DeleteOwnFile(copy.fileName());
    }
    RaiseFormsAPIError(QStringLiteral("failed to make a temporary copy of ") + filename, -1);
}

void TFormsAPI::ModuleList_Lock(d2fob module)
{
    FormsAPILocker lock(FormsAPILock());
    int index = ModuleList_Find(module);
    // A module from Form_Create or Form_Duplicate is not entered in the list by those methods, so
    // it gets its entry here when first locked.
    if (index < 0) {
        index = ModuleList_Add();
        LoadedModuleList()[size_t(index)].basepointer = module;
        LoadedModuleList()[size_t(index)].isform = true;
    }
    LoadedModuleList()[size_t(index)].keepflag = true;
}

void TFormsAPI::RecordModuleFileName(d2fob module, const QString &filename)
{
    FormsAPILocker lock(FormsAPILock());
    int index = ModuleList_Find(module);
    if (index < 0) {
        index = ModuleList_Add();
        LoadedModuleList()[size_t(index)].basepointer = module;
        LoadedModuleList()[size_t(index)].isform = true;
    }
    LoadedModuleList()[size_t(index)].filename = filename;
    // After a save the module belongs to the file just written, so the name of a shadow copy it
    // was once loaded from no longer applies.
    LoadedModuleList()[size_t(index)].libraryfile.clear();
}

QString TFormsAPI::API_GetModuleFilename(d2fob frm)
{
    FormsAPILocker lock(FormsAPILock());
    const int index = ModuleList_Find(frm);
    // An empty result stands both for an unlisted module and for one listed without a file name.
    return index < 0 ? QString() : LoadedModuleList()[size_t(index)].filename;
}

d2fob TFormsAPI::enterLoadedModule(d2fob module, const QString &filename)
{
    FormsAPILocker lock(FormsAPILock());
    // The element is looked up after ModuleList_Add has grown the list, so the reference is valid;
    // another Add before the last assignment could make it dangle.
    auto &entry = LoadedModuleList()[size_t(ModuleList_Add())];
    entry.basepointer = module;
    entry.filename = filename;
    entry.keepflag = false;
    entry.isform = true;
    return module;
}

// ---- loading

d2fob TFormsAPI::loadModuleFile(FormsEntry before9, FormsEntry from9, const QString &file, bool db, int &status)
{
    FormsAPILocker lock(FormsAPILock());
    const QByteArray name = fileNameBytes(file, db);
    d2fob module = 0;
    // Counted before the call, so failed attempts are included.
    ++m_modulesLoaded;
    // From version code 4 on, the export takes no database flag; before that it takes one as a
    // fourth argument. Calling one form through the other's type would pass the wrong arguments.
    // An entry that was not bound gives D2FS_FAIL instead of a call through a null pointer. The
    // handle is returned whatever the status, and the caller must judge both.
    if (l_apiversion >= 4) {
        auto load = EntryAs<d2fmodld_Load_t>(from9);
        status = load ? load(Context(), &module, name.constData()) : D2FS_FAIL;
    } else {
        auto load = EntryAs<d2fmodld_Load_pre9_t>(before9);
        status = load ? load(Context(), &module, name.constData(), db ? 1 : 0) : D2FS_FAIL;
    }
    return module;
}

d2fob TFormsAPI::API_LoadModule(const QString &filename, bool db, bool ignoremisslib)
{
    // A module in the database has a name but no file, so only file names are checked.
    if (!db)
        RequireRegularFile(filename);
    FormsAPILocker lock(FormsAPILock());
    switch (GetOracleFileType(filename)) {
    case oftFormsModule:
        return Form_Load(filename, db, ignoremisslib);
    case oftFormsMenuModule:
        return Menu_Load(filename, db, ignoremisslib);
    case oftFormsObjectLibrary:
        return ObjectLib_Load(filename, db, ignoremisslib);
    case oftFormsPLSQLLibrary:
        return PLSQLLib_Load(filename, db, ignoremisslib);
    default:
        RaiseFormsAPIError(QStringLiteral("Unknown file extension \"%1\", failed to load the module")
                               .arg(FileExtensionWithDot(filename)),
                           -1);
    }
}

d2fob TFormsAPI::Form_Load(const QString &Filename, bool db, bool ignoremisslib)
{
    FormsAPILocker lock(FormsAPILock());
    fLastErrorCode = D2FS_SUCCESS;
    FormsAPILogAdd(QStringLiteral("trying to load form ") + Filename);
    // The context may be left on another object's session by earlier work, and references in the
    // module would then be resolved there.
    useOwnConnection();

    // Starts as a failure, so that only an answer from the library can turn it into success.
    int status = D2FS_FAIL;
    d2fob module = 0;
    // Declared outside the block because the ShadowCopy inside it, together with the file, is gone
    // before the name is recorded.
    QString libraryFile;
    {
        formsapimodules::ShadowCopy shadow;
        // A file that is already listed is loaded through a copy under another name, so the
        // library does not meet the same path twice.
        if (ModuleList_Exists(Filename)) {
            shadow.set(ModuleList_ShadowCopy(Filename));
            libraryFile = shadow.path();
            FormsAPILogAdd(QStringLiteral("created a temporary copy due to multiple loads of this module: ")
                           + shadow.path());
        }
        try {
            module = loadModuleFile(FormsEntry::d2ffmdld_Load, FormsEntry::d2ffmdld_Load9,
                                    shadow.path().isEmpty() ? Filename : shadow.path(), db, status);
        } catch (const std::exception &e) {
            FormsAPILogAdd(QStringLiteral("loading failed: ") + QString::fromUtf8(e.what()));
            // The exception becomes a plain failure, so that the version check below can still
            // give a more telling error.
            status = D2FS_FAIL;
        }
    }

    if (status == D2FS_FAIL)
        formsapimodules::raiseIfNewerVersion(*this, Filename, db);
    if (formsapimodules::isMissingReference(status)) {
        FormsAPILogAdd(QStringLiteral("form has missing references/subclasses!"));
        // Either the argument or the object's own setting is enough to accept an incomplete
        // module.
        if (!ignoremisslib && !fIgnoreMissingReferences) {
            FormsAPILogAdd(QStringLiteral("form freed from memory"));
            const QString detail = missingReferenceDetail(module, status, Filename);
            // The module has not been entered in the list yet, so it must be destroyed here:
            // nobody else holds its handle once the exception leaves.
            if (module != 0)
                API_DestroyModule(module);
            RaiseFormsAPIError(QStringLiteral("failed to load ") + Filename, status, detail);
        }
        FormsAPILogAdd(QStringLiteral("missing references/subclasses surpressed!"));
        // The load counts as done, yet the status is kept so that a caller can see that references
        // are missing.
        fLastErrorCode = status;
    } else if (status != D2FS_SUCCESS) {
        RaiseFormsAPIError(QStringLiteral("failed to load ") + Filename, status);
    }
    // Entered under the original name, not that of the copy, so a third load of the file is
    // recognised as well.
    return formsapimodules::recordLibraryFile(*this, enterLoadedModule(module, Filename), libraryFile);
}

d2fob TFormsAPI::Menu_Load(const QString &Filename, bool db, bool ignoremisslib)
{
    return loadWithoutLog(FormsEntry::d2fmmdld_Load, FormsEntry::d2fmmdld_Load9, Filename, db, ignoremisslib,
                          QStringLiteral("failed to load Menu Module"));
}

d2fob TFormsAPI::ObjectLib_Load(const QString &Filename, bool db, bool ignoremisslib)
{
    return loadWithoutLog(FormsEntry::d2folbld_Load, FormsEntry::d2folbld_Load9, Filename, db, ignoremisslib,
                          QStringLiteral("failed to load Object Library"));
}

// Follows the same steps as Form_Load, but writes no log and lets an exception from the load
// itself pass to the caller. The ShadowCopy deletes its file in that case too.
d2fob TFormsAPI::loadWithoutLog(FormsEntry before9, FormsEntry from9, const QString &Filename, bool db,
                                bool ignoremisslib, const QString &failure)
{
    FormsAPILocker lock(FormsAPILock());
    fLastErrorCode = D2FS_SUCCESS;
    useOwnConnection();
    int status = D2FS_FAIL;
    d2fob module = 0;
    QString libraryFile;
    {
        formsapimodules::ShadowCopy shadow;
        if (ModuleList_Exists(Filename)) {
            shadow.set(ModuleList_ShadowCopy(Filename));
            libraryFile = shadow.path();
        }
        module = loadModuleFile(before9, from9, shadow.path().isEmpty() ? Filename : shadow.path(), db, status);
    }
    if (status == D2FS_FAIL)
        formsapimodules::raiseIfNewerVersion(*this, Filename, db);
    if (formsapimodules::isMissingReference(status)) {
        if (!ignoremisslib && !fIgnoreMissingReferences) {
            const QString detail = missingReferenceDetail(module, status, Filename);
            if (module != 0)
                API_DestroyModule(module);
            RaiseFormsAPIError(failure, status, detail);
        }
        fLastErrorCode = status;
    } else if (status != D2FS_SUCCESS) {
        RaiseFormsAPIError(failure, status);
    }
    return formsapimodules::recordLibraryFile(*this, enterLoadedModule(module, Filename), libraryFile);
}

d2fob TFormsAPI::PLSQLLib_Load(const QString &Filename, bool db, bool ignoremisslib)
{
    FormsAPILocker lock(FormsAPILock());
    // Set to failure first, so that the refusal of old versions below does not leave the success
    // of an earlier call behind.
    fLastErrorCode = D2FS_FAIL;
    if (l_apiversion < 3)
        RaiseFormsAPIError(QStringLiteral("PLSQL Library are only supported from Forms version 6i and onwards"), -1);
    fLastErrorCode = D2FS_SUCCESS;
    useOwnConnection();

    int status = D2FS_FAIL;
    d2fob module = 0;
    QString libraryFile;
    {
        // The library always reads a copy: it may keep the file it loaded.
        formsapimodules::ShadowCopy shadow;
        shadow.set(ModuleList_ShadowCopy(Filename));
        libraryFile = shadow.path();
        try {
            module = loadModuleFile(FormsEntry::d2flibld_Load, FormsEntry::d2flibld_Load9, shadow.path(), db, status);
        } catch (const std::exception &) {
            status = D2FS_FAIL;
        }
    }

    // No check for a newer version is made, as it could not find one: from version code 3 on,
    // API_ModuleVersion answers for a library with either the builder's own version or
    // UnknownModuleVersion, and both compare as compatible.
    if (formsapimodules::isMissingReference(status)) {
        // A zero handle is refused even when missing references are to be ignored, because the
        // steps after the load need a module to work on.
        if (!(ignoremisslib || fIgnoreMissingReferences) || module == 0) {
            const QString detail = missingReferenceDetail(module, status, Filename);
            if (module != 0)
                PLSQLLib_Destroy(module);
            RaiseFormsAPIError(QStringLiteral("failed to load PL/SQL Library"), status, detail);
        }
        fLastErrorCode = status;
    } else if (status != D2FS_SUCCESS) {
        if (!fConnection.isEmpty())
            RaiseFormsAPIError(QStringLiteral("failed to load PL/SQL Library"), status);
        RaiseFormsAPIError(QStringLiteral("failed to load PL/SQL Library <try again connected to a database!>"), status);
    }

    formsapimodules::recordLibraryFile(*this, enterLoadedModule(module, Filename), libraryFile);
    {
        FormsAPILocker listLock(FormsAPILock());
        // Relies on the entry made just above, since ModuleList_Find gives -1 for a module that is
        // not listed. The list entry owns the object, which PLSQLLib_Save later uses to get the
        // program unit sources.
        LoadedModuleList()[size_t(ModuleList_Find(module))].PLL_Object = std::make_unique<TFormsAPI_PLL>(this, module);
    }
    // The library has seen only the generated name of the copy, so the name is set from the real
    // file: "/m/my.util.pll" gives MY.UTIL.
    Generic_SetTextProp(module, D2FP_NAME, QFileInfo(Filename).completeBaseName().toUpper());
    return module;
}

// ---- saving

void TFormsAPI::API_SaveModule(d2fob frm, const QString &filename, bool db)
{
    FormsAPILocker lock(FormsAPILock());
    // The kind is asked of the module itself, so the extension of the target name plays no part.
    // Only a form passes db on; the other three kinds are written to a file.
    const int type = Generic_QueryType(frm);
    if (type == D2FFO_FORM_MODULE)
        return Form_Save(frm, filename, db);
    if (type == D2FFO_MENU_MODULE)
        return Menu_Save(frm, filename);
    if (type == D2FFO_OBJ_LIB)
        return ObjectLib_Save(frm, filename);
    if (type == D2FFO_LIBRARY_MODULE)
        return PLSQLLib_Save(frm, filename);
    RaiseFormsAPIError(QStringLiteral("unknown module type [D2FFO=%1], saving of this type is not supported").arg(type),
                       -1);
}

void TFormsAPI::saveModuleFile(FormsEntry before9, FormsEntry from9, d2fob frm, const QString &filename,
                               const QString &failure, bool passDb, bool db)
{
    FormsAPILocker lock(FormsAPILock());
    // The library stores a database module itself, so there is no file to protect and no temporary
    // folder. passDb says whether the kind knows database storage at all, and forms are the kind
    // that passes true.
    if (passDb && db) {
        useOwnConnection();
        const QByteArray name = fileNameBytes(filename, true);
        d2fstatus status;
        if (l_apiversion >= 4)
            status = EntryAs<d2fmodsv_Save_t>(from9)(Context(), frm, name.constData());
        else
            status = EntryAs<d2fmodsv_Save_pre9_t>(before9)(Context(), frm, name.constData(), 1);
        if (status != D2FS_SUCCESS)
            RaiseFormsAPIError(failure, status);
        RecordModuleFileName(frm, filename);
        return;
    }
    // Refused before the library is asked to write anything, so a read-only target costs no work.
    formsapimodules::refuseUnwritable(*this, filename, failure);
    // The library writes the module into a private folder; the file then
    // replaces the target by the one write rule, which keeps the target's mode
    // and writes in place where its folder takes no new file.
    QTemporaryDir work(QDir::cleanPath(GetTempDirectory()) + QStringLiteral("/QVRtmpXXXXXX"));
    if (!work.isValid())
        RaiseFormsAPIError(QStringLiteral("failed to create a temporary folder for ") + filename, -1);
    const QString written = work.filePath(QFileInfo(filename).fileName());
    const QByteArray name = fileNameBytes(written);
    d2fstatus status;
    // There are three call shapes. From version code 4 on, each kind passes context, module and
    // name. With version code 3, a form passes a fourth argument, 0 for a file, while a menu or an
    // object library keeps to three.
    if (l_apiversion >= 4)
        status = EntryAs<d2fmodsv_Save_t>(from9)(Context(), frm, name.constData());
    else if (passDb)
        status = EntryAs<d2fmodsv_Save_pre9_t>(before9)(Context(), frm, name.constData(), 0);
    else
        status = EntryAs<d2fmodsv_Save_t>(before9)(Context(), frm, name.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
    formsapimodules::replaceWithFile(*this, written, filename, failure);
    // Reached only after the target has been replaced, so a failed save leaves the module listed
    // under its former name. The temporary folder is removed when work goes out of scope, also
    // after an exception.
    RecordModuleFileName(frm, filename);
}

void TFormsAPI::Form_Save(d2fob frm, const QString &filename, bool db)
{
    saveModuleFile(FormsEntry::d2ffmdsv_Save, FormsEntry::d2ffmdsv_Save9, frm, filename,
                   QStringLiteral("failed to save to ") + filename, true, db);
}

void TFormsAPI::Menu_Save(d2fob frm, const QString &filename)
{
    saveModuleFile(FormsEntry::d2fmmdsv_Save, FormsEntry::d2fmmdsv_Save9, frm, filename,
                   QStringLiteral("failed to save menufile"), false, false);
}

void TFormsAPI::ObjectLib_Save(d2fob frm, const QString &filename)
{
    saveModuleFile(FormsEntry::d2folbsv_Save, FormsEntry::d2folbsv_Save9, frm, filename,
                   QStringLiteral("failed to save object library"), false, false);
}

void TFormsAPI::PLSQLLib_Save(d2fob genobj, const QString &filename)
{
    FormsAPILocker lock(FormsAPILock());
    formsapimodules::refuseUnwritable(*this, filename, QStringLiteral("failed to save to ") + filename);
    QString text;
    // The library is rebuilt from text instead of being saved directly: first one attach line per
    // attached library, in chain order, then the source of each program unit.
    for (d2fob lib = Generic_GetObjProp(genobj, D2FP_ATT_LIB); lib != 0; lib = Generic_GetObjProp(lib, d2fp_next))
        text += QStringLiteral(".attach LIBRARY ") + Generic_GetTextProp(lib, D2FP_LIB_LOC)
                + QStringLiteral(" END NOCONFIRM\r\n");
    const TFormsAPI_PLL *cache = nullptr;
    // The cache belongs to the list entry, and the pointer stays good because the lock is held to
    // the end. A library without such an entry has its sources read as a text property.
    if (const int index = ModuleList_Find(genobj); index >= 0)
        cache = LoadedModuleList()[size_t(index)].PLL_Object.get();
    for (d2fob unit = Generic_GetObjProp(genobj, D2FP_LIB_PROG_UNIT); unit != 0;
         unit = Generic_GetObjProp(unit, d2fp_next)) {
        QString source = cache ? cache->_get_plsql_progunit(*this, unit) : Generic_GetTextProp(unit, D2FP_PGU_TXT);
        // All line ends are first reduced to a line feed and then widened, so "a\r\nb\rc" ends as
        // "a\r\nb\r\nc". Widening directly would turn an existing "\r\n" into "\r\r\n".
        source.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text += QStringLiteral("\r\n\r\n") + source.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }

    // The text and the converted library live in a folder of their own until the
    // conversion has written the library; only then does it replace the target.
    QTemporaryDir work(QDir::cleanPath(GetTempDirectory()) + QStringLiteral("/QVRtmpXXXXXX"));
    if (!work.isValid())
        RaiseFormsAPIError(QStringLiteral("failed to create a temporary folder for ") + filename, -1);
    // Only the last extension is dropped, so "my.util.pll" gives my.util.pld as input and
    // my.util.pll as the expected result beside it.
    const QString baseName = QFileInfo(filename).completeBaseName();
    const QString pld = work.filePath(baseName + QStringLiteral(".pld"));
    const QString pll = work.filePath(baseName + QStringLiteral(".pll"));
    try {
        CreateNewFile(pld, W2A(text));
    } catch (const FileWriteError &) {
        RaiseFormsAPIError(QStringLiteral("failed to write ") + pld, -1);
    }
    // The conversion runs in a process of its own, so that a library that
    // crashes on the text cannot take this process down with it.
    API_ConvertFile(pld);
    // The presence of the converted file decides about success. The folder is new and private, so
    // the file cannot be left over from an earlier run.
    if (!QFileInfo(pll).isFile())
        RaiseFormsAPIError(QStringLiteral("failed to save to ") + filename, D2FS_FAIL);
    formsapimodules::replaceWithFile(*this, pll, filename, QStringLiteral("failed to save to ") + filename);
    RecordModuleFileName(genobj, filename);
}

// ---- freeing

int TFormsAPI::destroyStatus(FormsEntry entry, d2fob frm)
{
    FormsAPILocker lock(FormsAPILock());
    auto destroy = EntryAs<d2fmodde_Destroy_t>(entry);
    // Some destroy entries are optional in the entry table, so a null one is reported as a status.
    // Raising is left to the callers, which word the error differently.
    return destroy ? destroy(Context(), frm) : D2FS_NOTIMPLEMENTED;
}

void TFormsAPI::API_DestroyModule(d2fob frm)
{
    FormsAPILocker lock(FormsAPILock());
    // The type must be read while the handle is still valid, because each kind has its own destroy
    // export. Any other type goes to the generic one.
    const int type = Generic_QueryType(frm);
    FormsEntry entry = FormsEntry::d2fobde_Destroy;
    if (type == D2FFO_FORM_MODULE)
        entry = FormsEntry::d2ffmdde_Destroy;
    else if (type == D2FFO_MENU_MODULE)
        entry = FormsEntry::d2fmmdde_Destroy;
    else if (type == D2FFO_LIBRARY_MODULE)
        entry = FormsEntry::d2flibde_Destroy;
    else if (type == D2FFO_OBJ_LIB)
        entry = FormsEntry::d2folbde_Destroy;
    const int status = destroyStatus(entry, frm);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(status);
    // Freed modules leave memory the process can hand back now and then.
    if (++modulecounter % 64 == 0)
        ReleaseFreedHeap();
    // The entry goes last: when destroying fails, the exception above leaves the module listed, as
    // it still exists.
    ModuleList_delete(frm, true);
}

void TFormsAPI::destroyWith(FormsEntry entry, d2fob frm, const char *text)
{
    // The caller vouches for the kind, as no type is queried. This path does not count towards the
    // periodic heap release either.
    FormsAPILocker lock(FormsAPILock());
    const int status = destroyStatus(entry, frm);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QString::fromLatin1(text), status);
    ModuleList_delete(frm, true);
}

void TFormsAPI::Form_Destroy(d2fob frm)
{
    destroyWith(FormsEntry::d2ffmdde_Destroy, frm, "failed to destroy forms module");
}

void TFormsAPI::Menu_Destroy(d2fob frm)
{
    destroyWith(FormsEntry::d2fmmdde_Destroy, frm, "failed to destroy menu module");
}

void TFormsAPI::ObjectLib_Destroy(d2fob frm)
{
    destroyWith(FormsEntry::d2folbde_Destroy, frm, "failed to destroy objectlib module");
}

void TFormsAPI::PLSQLLib_Destroy(d2fob frm)
{
    destroyWith(FormsEntry::d2flibde_Destroy, frm, "failed to destroy plsqllib module");
}

// ---- form modules

d2fob TFormsAPI::Form_Create(const QString &formname)
{
    // The new module is not entered in the module list. It gets an entry when it is locked or
    // first saved under a file name.
    FormsAPILocker lock(FormsAPILock());
    const QByteArray name = W2A(formname);
    d2fob module = 0;
    const d2fstatus status =
        EntryAs<d2ffmdcr_Create_t>(FormsEntry::d2ffmdcr_Create)(Context(), &module, name.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to create formsobject"), status);
    return module;
}

void TFormsAPI::Form_Delete(const QString &filename, bool db)
{
    FormsAPILocker lock(FormsAPILock());
    // A module file goes only where the one write rule lets it go.
    if (!db) {
        // A refusal counts only for a file that exists. For one that does not, the library is
        // still called and its own status decides what is reported.
        if (const QString reason = FileDeleteRefusal(filename); !reason.isEmpty() && QFileInfo::exists(filename))
            RaiseFormsAPIError(QStringLiteral("failed to delete formsfile: %1").arg(reason), -1);
    }
    if (db)
        useOwnConnection();
    const QByteArray name = fileNameBytes(filename, db);
    const d2fstatus status =
        EntryAs<d2fmoddl_Delete_t>(FormsEntry::d2ffmddl_Delete)(Context(), name.constData(), db ? 1 : 0);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to delete formsfile"), status);
}

d2fob TFormsAPI::Form_Duplicate(d2fob frm_src, const QString &newformname)
{
    FormsAPILocker lock(FormsAPILock());
    const QByteArray name = W2A(newformname);
    // Like a created form, the duplicate is returned without an entry in the module list, and
    // destroying it is up to the caller.
    d2fob copy = 0;
    const d2fstatus status =
        EntryAs<d2ffmddu_Duplicate_t>(FormsEntry::d2ffmddu_Duplicate)(Context(), frm_src, &copy, name.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to duplicate forms"), status);
    return copy;
}

// ---- versions

int TFormsAPI::API_Version()
{
    FormsAPILocker lock(FormsAPILock());
    int32_t version = 0;
    const d2fstatus status =
        EntryAs<d2fctxbv_BuilderVersion_t>(FormsEntry::d2fctxbv_BuilderVersion)(Context(), &version);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get Builder Version"), status);
    return version;
}

int TFormsAPI::fileVersion(FormsEntry before9, FormsEntry from9, const QString &filename, bool db)
{
    FormsAPILocker lock(FormsAPILock());
    if (db)
        useOwnConnection();
    const QByteArray name = fileNameBytes(filename, db);
    int32_t version = 0;
    d2fstatus status;
    // The older export takes the database flag between the name and the result pointer, so the two
    // forms differ in the middle and not just in length.
    if (l_apiversion >= 4)
        status = EntryAs<d2fmodfv_FileVersion_t>(from9)(Context(), name.constData(), &version);
    else
        status = EntryAs<d2fmodfv_FileVersion_pre9_t>(before9)(Context(), name.constData(), db ? 1 : 0, &version);
    // Failure is given as 0 instead of an exception, so callers that compare versions must expect
    // 0 and not take it for a real one.
    return status == D2FS_SUCCESS ? version : 0;
}

int TFormsAPI::Form_GetFileVersion(const QString &formname, bool db)
{
    return fileVersion(FormsEntry::d2ffmdfv_FileVersion, FormsEntry::d2ffmdfv_FileVersion9, formname, db);
}

int TFormsAPI::Menu_FileVersion(const QString &filename, bool db)
{
    return fileVersion(FormsEntry::d2fmmdfv_FileVersion, FormsEntry::d2fmmdfv_FileVersion9, filename, db);
}

int TFormsAPI::ObjectLib_FileVersion(const QString &filename, bool db)
{
    return fileVersion(FormsEntry::d2folbfv_FileVersion, FormsEntry::d2folbfv_FileVersion9, filename, db);
}

int TFormsAPI::API_ModuleVersion(const QString &filename, bool db)
{
    if (!db)
        RequireRegularFile(filename);
    FormsAPILocker lock(FormsAPILock());
    switch (GetOracleFileType(filename)) {
    case oftFormsModule:
        return Form_GetFileVersion(filename, db);
    case oftFormsMenuModule:
        return Menu_FileVersion(filename, db);
    case oftFormsObjectLibrary:
        return ObjectLib_FileVersion(filename, db);
    case oftFormsPLSQLLibrary: {
        QFile file(filename);
        QByteArray head;
        try {
            OpenFileForReading(file);
            head = file.read(8);
        } catch (const FileReadError &) {
        }
        // Covers both a file shorter than the mark and one that could not be opened, since the
        // swallowed exception leaves head empty.
        if (head.size() < 8)
            RaiseFormsAPIError(D2FS_FAIL);
        // Libraries carry no version of their own: older ones start with this
        // mark. Without it the library is of the builder's own kind for the
        // oldest builders; for the others nothing tells its version.
        if (head == "ROS.6005")
            return l_apiversion < 3 ? 60080000 : API_Version();
        return l_apiversion < 3 ? API_Version() : UnknownModuleVersion;
    }
    default:
        RaiseFormsAPIError(QStringLiteral("Unknown file extension \"%1\", failed to get module version")
                               .arg(FileExtensionWithDot(filename)),
                           -1);
    }
}

int TFormsAPI::API_ModuleVersionCompatibility(const QString &filename, bool db)
{
    FormsAPILocker lock(FormsAPILock());
    const int module = API_ModuleVersion(filename, db);
    const int builder = API_Version();
    // Tested before the comparisons, because the marker is no version and its numeric value must
    // not decide the outcome.
    if (module == UnknownModuleVersion)
        return D2FS_SUCCESS;
    if (module < builder)
        return D2FS_OLDVERSIONMOD;
    if (module > builder)
        return D2FS_NEWVERSIONMOD;
    return D2FS_SUCCESS;
}

QString TFormsAPI::API_ModuleVersionToString(int ver)
{
    if (ver == UnknownModuleVersion)
        return QStringLiteral("unknown");
    // For 60080000 the padded text is 060080000, cut into 06, 0, 08, 00 and 00, which gives
    // "6.0.8.0.0". Padding keeps the groups in place when the first number has a single digit. A
    // negative value is treated as 0 and gives "0.0.0.0.0".
    const QString digits = QString::number(qMax(ver, 0)).rightJustified(9, QLatin1Char('0'));
    const int major = 2 + int(digits.size()) - 9;  // a tenth digit widens the first group
    return QStringLiteral("%1.%2.%3.%4.%5")
        .arg(digits.left(major).toInt())
        .arg(digits.mid(major, 1).toInt())
        .arg(digits.mid(major + 1, 2).toInt())
        .arg(digits.mid(major + 3, 2).toInt())
        .arg(digits.mid(major + 5, 2).toInt());
}

QString TFormsAPI::API_ModuleVersionString(const QString &filename, bool db)
{
    return API_ModuleVersionToString(API_ModuleVersion(filename, db));
}

// ---- the database connection

void TFormsAPI::API_Connect(const QString &Connectstring)
{
    // Nothing is done even if the shared context has meanwhile moved to another object's session;
    // useOwnConnection brings it back before the next work that needs it.
    if (Connectstring == fConnection)
        return;
    if (Connectstring.isEmpty())
        return API_Disconnect();
    FormsAPILocker lock(FormsAPILock());
    // Cleared first, so that a failed connect leaves this object without a connection instead of
    // still claiming the former one.
    fConnection.clear();
    connectContext(Connectstring);
    fConnection = Connectstring;
}

void TFormsAPI::API_Disconnect()
{
    if (fConnection.isEmpty())
        return;
    FormsAPILocker lock(FormsAPILock());
    // Another object's session on the shared context is not this object's to close.
    if (FormsAPIContextConnection() == fConnection)
        disconnectContext();
    fConnection.clear();
}

void TFormsAPI::useOwnConnection()
{
    FormsAPILocker lock(FormsAPILock());
    // Example: one object is connected as A and another as B. When B loads a module, the context
    // still on A is closed and connected as B; when A works next, it changes back. As long as the
    // same object keeps working, no reconnect takes place.
    if (FormsAPIContextConnection() == fConnection)
        return;
    // An object without a connection must not run on another's session, so that session is closed
    // first.
    if (fConnection.isEmpty())
        disconnectContext();
    else
        connectContext(fConnection);
}

void TFormsAPI::connectContext(const QString &connectString)
{
    FormsAPILocker lock(FormsAPILock());
    if (FormsAPIContextConnection() == connectString)
        return;
    // The context holds one session at a time. The old one is closed and its string cleared first,
    // so a refused connect leaves the context recorded as unconnected.
    disconnectContext();
    // The log is shown to users and kept in reports: never the password.
    FormsAPILogAdd(QStringLiteral("trying to connect to ") + StripConnectStringPassword(connectString));
    const QByteArray connect = ModuleCodePage().encode(connectString);
    d2fstatus status;
    {
        // The mask ends with this block, so the error handling below runs in the normal
        // floating-point environment again.
        formsapimodules::FloatingPointMask mask;
        status = EntryAs<d2fctxcn_Connect_t>(FormsEntry::d2fctxcn_Connect)(Context(), connect.constData(), nullptr);
    }
    if (status != D2FS_SUCCESS) {
        // Raised and caught on the spot to obtain the usual message and code, which are then
        // carried over into the other exception type.
        try {
            RaiseFormsAPIError(QStringLiteral("failed to connect to database"), status);
        } catch (const FormsAPIException &e) {
            // The same report, marked as the user's to mend.
            throw formsapimodules::ConnectRefused(e.message(), e.ErrorCode);
        }
    }
    // Recorded only after success, because the comparisons in useOwnConnection and API_Disconnect
    // take this string as proof of an open session.
    FormsAPIContextConnection() = connectString;
}

void TFormsAPI::disconnectContext()
{
    FormsAPILocker lock(FormsAPILock());
    // Makes a second disconnect harmless: the library is called only while a session is recorded.
    if (FormsAPIContextConnection().isEmpty())
        return;
    const d2fstatus status = EntryAs<d2fctxdc_Disconnect_t>(FormsEntry::d2fctxdc_Disconnect)(Context());
    // A session that would not close stays marked open: no other object works on it.
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to disconnect from database"), status);
    FormsAPIContextConnection().clear();
}
