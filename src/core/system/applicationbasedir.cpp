/*
 * Derives the base folder from the running program's path, falling back two levels up when the
 * language file is not beside it.
 */
#include "core/system/applicationbasedir.h"

#include <QCoreApplication>
#include <QFileInfo>

QString GetApplicationBaseDir()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // Without an application object dir still holds the program file's own path.
    if (!QCoreApplication::instance())
        dir = QFileInfo(dir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    if (!QFileInfo::exists(dir + QStringLiteral("languages.xml")))
        dir += QStringLiteral("../../");
    return dir;
}
