/*
 * Reports failures are logged during construction, before a handler can see them.
 */
#include "oracleapi/metadata/apiexceptions.h"

#include "core/cli/logger.h"

ReportsAPIException::ReportsAPIException(const QString &message)
    : OracleApiError(message)
{
    DebugLog().Debug(QStringLiteral("***Error: ") + message);
}
