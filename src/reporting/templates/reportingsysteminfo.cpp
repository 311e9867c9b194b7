#include "reporting/templates/reportingsysteminfo.h"

#include "core/text/stringcollection.h"

#include <QCoreApplication>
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
    return QCoreApplication::applicationName();
}

QString TReportingSystemInfo::ApplicationVersion() const
{
    return QCoreApplication::applicationVersion();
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
