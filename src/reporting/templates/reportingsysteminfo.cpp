#include "reporting/templates/reportingsysteminfo.h"

#include "core/text/stringcollection.h"

#include <QStringList>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

QString GetLocalComputerName()
{
    return QSysInfo::machineHostName();
}

QString GetLocalUserName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QStringLiteral("Unknown") : user;
}

TReportingSystemInfo::TReportingSystemInfo(QObject *parent) : QObject(parent), fDateTime(QDateTime::currentDateTime())
{
}

QString TReportingSystemInfo::ApplicationName() const
{
    return QStringLiteral("Quelvar");
}

QString TReportingSystemInfo::ApplicationVersion() const
{
    // The build's own version, in the form the programs show: "V" major.minor
    // and the build number in parentheses. Nothing at run time can mislabel a
    // report (Qt's application version is not set by either program).
    const QStringList parts = QStringLiteral(QUELVAR_FILE_VERSION).split(QLatin1Char('.'));
    return QStringLiteral("V%1.%2(%3)").arg(parts.value(0), parts.value(1), parts.value(3));
}

QString TReportingSystemInfo::ReportDate() const
{
    return StringCollection->DateShortOracle(fDateTime);
}

QString TReportingSystemInfo::ReportTime() const
{
    return StringCollection->TimeShortOracle(fDateTime);
}

QString TReportingSystemInfo::ReportDateTime() const
{
    return ReportDate() + QLatin1Char(' ') + ReportTime();
}
