/*
 * Holds the process-wide state behind TFormsAPI: library handle, context, connect string, lock and
 * log. The function-local statics are created on first use, so code running during static
 * initialization can already reach them. Unloading drops reports and the module list before
 * closing the library.
 */
#include "oracleapi/api/formsapishared.h"

#include "core/text/dateformat.h"
#include "oracleapi/api/loadedmodulelist.h"
#include "oracleapi/reports/reportsapi.h"

#include <QDateTime>

#include <dlfcn.h>

void *FormsAPILibraryHandle = nullptr;
void *FormsAPIContext = nullptr;
std::atomic<int> FormsAPIInstanceCount{0};

namespace formsapishared {

QString &log()
{
    static QString text;
    return text;
}

} // namespace formsapishared

QString &FormsAPIContextConnection()
{
    static QString connection;
    return connection;
}

std::recursive_mutex &FormsAPILock()
{
    static std::recursive_mutex lock;
    return lock;
}

QString FormsAPILog()
{
    FormsAPILocker lock(FormsAPILock());
    return formsapishared::log();
}

void FormsAPILogClear()
{
    FormsAPILocker lock(FormsAPILock());
    formsapishared::log().clear();
}

void FormsAPILogAdd(const QString &text)
{
    FormsAPILocker lock(FormsAPILock());
    // Appending under the lock keeps entries from different threads whole.
    formsapishared::log() += FormatDateTime(QStringLiteral("ddddd tt"), QDateTime::currentDateTime())
                             + QStringLiteral(" => ") + text + QStringLiteral("\r\n");
}

void UnloadFormsAPILibrary()
{
    FormsAPILocker lock(FormsAPILock());
    if (!FormsAPILibraryHandle)
        return;
    try {
        // Open reports live only while the library is loaded, like Forms modules.
        FreeAllReports();
        LoadedModuleList().clear();
        dlclose(FormsAPILibraryHandle);
    } catch (...) {
        // Whatever failed, the library is gone for this process.
    }
    // Reached after a failure too, so a later call finds null and returns at once.
    FormsAPILibraryHandle = nullptr;
}
