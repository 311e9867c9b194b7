#include "modules/common/reportexport.h"

#include "core/system/filewriting.h"
#include "core/system/runinterruption.h"
#include "core/system/systemexception.h"
#include "core/system/usererror.h"
#include "core/text/texterror.h"
#include "reporting/reportingerrors.h"

namespace {

[[noreturn]] void raiseUnwritten(const QString &out, const QString &reason)
{
    throw UserErrorException(QStringLiteral("The report \"%1\" could not be written: %2").arg(out, reason));
}

} // namespace

void WriteCommandLineReport(const QString &out, const std::function<void()> &write)
{
    // A run stopped by Ctrl+C or SIGTERM writes no report of its half.
    ThrowIfRunInterrupted();
    try {
        write();
    } catch (const InOutException &e) {
        // The write rule's refusal or the system's failure (FileWriteError among them).
        raiseUnwritten(out, e.message());
    } catch (const TextFileError &e) {
        raiseUnwritten(out, e.message());
    } catch (const EReportError &e) {
        raiseUnwritten(out, e.message());
    } catch (const EExportBuilderError &e) {
        raiseUnwritten(out, e.message());
    } catch (const ESynMustache &e) {
        raiseUnwritten(out, e.message());
    }
}
