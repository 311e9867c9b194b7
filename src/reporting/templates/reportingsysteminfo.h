#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// The host's name; empty when it cannot be read.
QString GetLocalComputerName();
// The user's login name; "Unknown" when it cannot be read.
QString GetLocalUserName();

// The "SystemInfo" object of every report: the program's name and version and
// the moment the report was made, with the computer and user it was made on.
class TReportingSystemInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ApplicationName READ ApplicationName)
    Q_PROPERTY(QString ApplicationVersion READ ApplicationVersion)
    Q_PROPERTY(QString ReportDate READ ReportDate)
    Q_PROPERTY(QString ReportTime READ ReportTime)
    Q_PROPERTY(QString ReportDateTime READ ReportDateTime)
    Q_PROPERTY(QString ComputerName READ ComputerName)
    Q_PROPERTY(QString UserName READ UserName)

public:
    explicit TReportingSystemInfo(QObject *parent = nullptr);

    // The product's name and the version text of this build.
    QString ApplicationName() const;
    QString ApplicationVersion() const;
    QString ReportDate() const;
    QString ReportTime() const;
    QString ReportDateTime() const;
    QString ComputerName() const { return GetLocalComputerName(); }
    QString UserName() const { return GetLocalUserName(); }

private:
    QDateTime fDateTime;
};
