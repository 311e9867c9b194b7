/*
 * Sets up and tears down the process's use of the Forms API library, and converts texts and errors
 * on the way. Construction loads the library, binds its entry points and creates the context, in
 * that order because each step needs the one before. The library handle, the context and its
 * connection are shared under one lock and counted by FormsAPIInstanceCount, while entry
 * addresses, converter and last error belong to one object. The last release destroys the context
 * and then unloads the library.
 */
#include "oracleapi/api/formsapi.h"

#include "core/system/systemexception.h"
#include "core/text/ansicodepage.h"
#include "oracleapi/api/charsetcodepage.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/install/formsapiversion.h"
#include "oracleapi/install/homesettings.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QFile>

#include <cstdlib>
#include <ctime>
#include <exception>

#include <dlfcn.h>

namespace formsapi {

struct EntryRow
{
    FormsEntry slot;
    // Commas separate alternatives for a required entry only; an optional one is looked up with
    // the whole string, so it must be a single export name.
    const char *names;
    const char *group;
    bool optional;
    int fromVersion;
};

constexpr EntryRow EntryRows[] = {
#define QUELVAR_FORMS_ENTRY_ROW(slot, names, group, optional, from) {FormsEntry::slot, names, group, optional, from},
    QUELVAR_FORMS_ENTRY_POINTS(QUELVAR_FORMS_ENTRY_ROW)
#undef QUELVAR_FORMS_ENTRY_ROW
};

// The library's memory routines. They keep no state, so the object handed to
// the library beside them is a process-wide marker rather than a TFormsAPI
// object that might be freed while the shared context lives on.
int allocatorMarker = 0;

void *ContextAllocate(void *, size_t size)
{
    // malloc may answer null for zero bytes, which a caller could take for exhausted memory.
    return std::malloc(size == 0 ? 1 : size);
}

void ContextRelease(void *, void *block)
{
    std::free(block);
}

void *ContextReallocate(void *, void *block, size_t size)
{
    // A null block makes this a plain allocation. Size zero is raised to one because realloc could
    // otherwise free the block and return null.
    return std::realloc(block, size == 0 ? 1 : size);
}

// A number inside the table answers its row's text, which is empty for a number the file skips.
QString statusLabel(int status)
{
    if (status >= 0 && size_t(status) < FormsErrorTable.size())
        return FormsErrorTable[size_t(status)].text;
    return QStringLiteral("<unknown errorcode!>");
}

} // namespace formsapi

TFormsAPI::TFormsAPI(QObject *)
{
    FormsAPILocker lock(FormsAPILock());
    FormsAPILogClear();
    FormsAPILogAdd(QStringLiteral("creating TFormsAPI object"));
    FormsAPILogAdd(QStringLiteral("Get NLS Settings"));
    readNLSSettings();
    std::srand(unsigned(std::time(nullptr)));

    l_apiversion = CurrentFormsAPIVersion;
    const QString path = FormsAPILibraryPath(CurrentOracleHome + QStringLiteral("/bin"), l_apiversion);
    FormsAPILogAdd(QStringLiteral("loading Forms Open API in ") + path);

    // Counted before loading starts, so that release() in the handler below has a count to take
    // back; a constructor that throws gets no destructor call.
    ++FormsAPIInstanceCount;
    m_counted = true;
    try {
        loadLibrary(path);
        bindEntryPoints();
        createContext();
    } catch (...) {
        release();
        throw;
    }
}

TFormsAPI::~TFormsAPI()
{
    FormsAPILocker lock(FormsAPILock());
    // Reports opened through this object may outlive it while another object
    // keeps the library loaded.
    DetachReportsFromAPI(this);
    // The session this object opened goes with it, also while others keep the
    // context.
    if (!fConnection.isEmpty() && FormsAPIContextConnection() == fConnection) {
        try {
            disconnectContext();
        } catch (...) {
            // Nothing more to do for a session that will not close; the next
            // object to work on a module tries again.
        }
    }
    release();
}

void TFormsAPI::release()
{
    if (!m_counted)
        return;
    // Cleared at once so that a second call cannot lower the count again. With two objects alive,
    // the first release takes the count from 2 to 1 and leaves the library and context alone.
    m_counted = false;
    if (--FormsAPIInstanceCount > 0)
        return;
    try {
        if (FormsAPIContext) {
            // The destroy routine lives in the library, so it has to run before the unload below.
            if (auto destroy = EntryAs<d2fctxde_Destroy_t>(FormsEntry::d2fctxde_Destroy))
                destroy(Context());
            FormsAPIContext = nullptr;
        }
        FormsAPIContextConnection().clear();
        UnloadFormsAPILibrary();
    } catch (...) {
        // The last object leaves nothing behind, whatever the library says.
        FormsAPIContext = nullptr;
        FormsAPIContextConnection().clear();
    }
}

// Splits the setting at its first underscore and first dot. AMERICAN_AMERICA.WE8MSWIN1252 has them
// at 8 and 16, so the territory is the 16 - 8 - 1 = 7 characters from 9 on, AMERICA, and the code
// page becomes 1252. Without a dot the character set is empty and the code page 0.
void TFormsAPI::readNLSSettings()
{
    try {
        fNLS = GetNLSLang(CurrentOracleHome + QStringLiteral("/bin")).toUpper();
        const int underscore = fNLS.indexOf(QLatin1Char('_'));
        const int dot = fNLS.indexOf(QLatin1Char('.'));
        fLanguage = fNLS.left(underscore < 0 ? fNLS.size() : underscore);
        fTerritory = underscore < 0 ? QString()
                                    : fNLS.mid(underscore + 1, dot < 0 ? -1 : dot - underscore - 1);
        fCharacterset = dot < 0 ? QString() : fNLS.mid(dot + 1);
        fCodePage = CharsetToCodePage(fCharacterset);
    } catch (const std::exception &) {
        // Without an NLS setting the object works in the code page of module texts.
    }
    if (fCodePage != 0) {
        CodePageConverter converter(CodePageIcuName(fCodePage));
        if (converter.isValid())
            m_converter.emplace(std::move(converter));
    }
    // Reached with code page 0 or a page whose converter did not open. Afterwards m_converter is
    // filled, which A2W and W2A rely on when they dereference it untested.
    if (!m_converter)
        m_converter.emplace(ModuleCodePage());
}

void TFormsAPI::loadLibrary(const QString &path)
{
    // The handle is shared by the process, so the path counts only for an object that finds
    // nothing loaded.
    if (FormsAPILibraryHandle)
        return;
    // RTLD_NOW resolves the library's function references here, so an unresolved one fails this
    // call with a message instead of a later API call. RTLD_LOCAL keeps its symbols from serving
    // libraries loaded afterwards.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const QString message = QStringLiteral("The Oracle Forms Open C++ API dynamic link library failed to load! - ")
                                + path + QStringLiteral(" - \r\n") + QString::fromLocal8Bit(dlerror());
        FormsAPILogAdd(message);
        throw FormsAPIException(message, 0);
    }
    FormsAPILibraryHandle = handle;
    FormsAPILogAdd(QStringLiteral("loaded library : %1 - Handle: %2").arg(path).arg(quintptr(handle)));
}

void *TFormsAPI::GetOptionalEntryPoint(const char *name)
{
    // A null handle must not reach dlsym, since glibc takes it as a request to search the global
    // scope.
    if (!FormsAPILibraryHandle)
        return nullptr;
    return dlsym(FormsAPILibraryHandle, name);
}

void *TFormsAPI::GetRequiredEntryPoint(const char *names)
{
    // Alternatives are tried from left to right and the first one exported wins.
    for (const QByteArray &name : QByteArray(names).split(',')) {
        if (void *address = GetOptionalEntryPoint(name.constData()))
            return address;
    }
    throw SystemException(QStringLiteral("Failed to locate \"%1\" in Oracle Forms Open API library!")
                              .arg(QString::fromLatin1(names)));
}

void TFormsAPI::bindEntryPoints()
{
    const char *group = nullptr;
    for (const auto &row : formsapi::EntryRows) {
        // A heading is logged when the group differs from the row before, so rows of one group
        // have to stand together to get a single heading.
        if (!group || qstrcmp(group, row.group) != 0) {
            group = row.group;
            FormsAPILogAdd(QStringLiteral("getting library functions entry addresses [%1 functions]")
                               .arg(QString::fromLatin1(group)));
        }
        if (l_apiversion < row.fromVersion)
            continue;
        m_entries[size_t(row.slot)] = row.optional ? GetOptionalEntryPoint(row.names) : GetRequiredEntryPoint(row.names);
    }
}

d2fctx *TFormsAPI::Context()
{
    return static_cast<d2fctx *>(FormsAPIContext);
}

qint32 TFormsAPI::API_GetConstantValue(const QString &name)
{
    return FindConstantValue(name);
}

qint32 TFormsAPI::API_GetTitleValue(const QString &title)
{
    return FindFormsPropertyByTitle(title);
}

void TFormsAPI::createContext()
{
    FormsAPILogAdd(QStringLiteral("creating real FormsAPI context ..."));
    if (FormsAPIContext) {
        FormsAPILogAdd(QStringLiteral("Reusing old API context!"));
        return;
    }
    fctxdata = {};
    fctxdata.mask_d2fctxa = l_apiversion < 5 ? D2FCTXAMMEM : (D2FCTXAMMEM | D2FCTXAV10);
    fctxdata.cdata_d2fctxa = nullptr;
    fctxdata.d2fmalc_d2fctxa = formsapi::ContextAllocate;
    fctxdata.d2fmalc_object = &formsapi::allocatorMarker;
    fctxdata.d2fmfre_d2fctxa = formsapi::ContextRelease;
    fctxdata.d2fmfre_object = &formsapi::allocatorMarker;
    fctxdata.d2fmrlc_d2fctxa = formsapi::ContextReallocate;
    fctxdata.d2fmrlc_object = &formsapi::allocatorMarker;

    // Held in a local until the status is known, so a failed creation leaves the shared pointer
    // null and release() has no context to destroy.
    d2fctx *context = nullptr;
    const d2fstatus status = EntryAs<d2fctxcr_Create_t>(FormsEntry::d2fctxcr_Create)(&context, &fctxdata);
    if (status != D2FS_SUCCESS) {
        FormsAPILogAdd(QStringLiteral("creation of FormsAPI context failed with errorcode : %1").arg(status));
        RaiseFormsAPIError(QStringLiteral("failed to create connection to the OracleForms API"), status);
    }
    FormsAPIContext = context;
    FormsAPILogAdd(QStringLiteral("API context successfully created!"));
}

QString TFormsAPI::A2W(const QByteArray &s) const
{
    return s.isEmpty() ? QString() : m_converter->decode(s);
}

QByteArray TFormsAPI::W2A(const QString &sw) const
{
    return sw.isEmpty() ? QByteArray() : m_converter->encode(sw);
}

void TFormsAPI::ReRaiseException() const
{
    throw FormsAPIException(fLastErrorText, fLastErrorCode);
}

void TFormsAPI::RaiseFormsAPIError(int status)
{
    RaiseFormsAPIError(QString(), status);
}

void TFormsAPI::RaiseFormsAPIError(const QString &text, int status)
{
    RaiseFormsAPIError(text, status, QString());
}

// Status 7 with text T and detail D gives T, a line break, then "API-007 : ", the label, ": " and
// D. The two zeros are literal and not padding, so status 12 reads API-0012. With status -1 the
// detail is dropped.
void TFormsAPI::RaiseFormsAPIError(const QString &text, int status, const QString &detail)
{
    QString message;
    if (status == -1) {
        message = text;
    } else {
        message = QStringLiteral("API-00%1 : %2").arg(status).arg(formsapi::statusLabel(status));
        if (!detail.isEmpty())
            message += QStringLiteral(": ") + detail;
        if (!text.isEmpty())
            message = text + QStringLiteral("\r\n") + message;
    }
    // Recorded before the throw so that LastErrorCode and ReRaiseException can still answer after
    // the exception has been caught.
    fLastErrorCode = status;
    fLastErrorText = text;
    FormsAPILogAdd(QStringLiteral("*** exception : %1, code: %2").arg(message).arg(status));
    throw FormsAPIException(message, status);
}
