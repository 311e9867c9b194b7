/*
 * Keeps one process-wide handler and passes escaped exceptions to it, or prints their text to
 * standard error when none is set.
 */
#include "core/system/escapedexceptions.h"

#include "core/system/quelvarexception.h"

#include <QString>

#include <cstdio>
#include <utility>

namespace escapedexceptions {

TEscapedExceptionHandler &handler()
{
    // Built at the first call, so it is ready even for code that runs during static
    // initialisation.
    static TEscapedExceptionHandler installed;
    return installed;
}

} // namespace escapedexceptions

void SetEscapedExceptionHandler(TEscapedExceptionHandler handler)
{
    escapedexceptions::handler() = std::move(handler);
}

void HandleEscapedException(const std::exception &e)
{
    // Also covers the installed handler: whatever it throws is swallowed.
    try {
        if (const TEscapedExceptionHandler &installed = escapedexceptions::handler()) {
            installed(e);
            return;
        }
        const auto *own = dynamic_cast<const QuelvarException *>(&e);
        const QByteArray text = own ? own->message().toLocal8Bit() : QByteArray(e.what());
        std::fprintf(stderr, "%s\n", text.constData());
    } catch (...) {
        // Telling of a failure must not fail in turn.
    }
}
