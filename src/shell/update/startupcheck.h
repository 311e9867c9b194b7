#pragma once

#include "shell/update/versionchecker.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>

// The daily update check of an interactive start. When the check is switched
// on and the last one lies more than a day before or after now, the newest
// build is fetched in the background (without change log), stored in the
// settings and the start page's banner is asked to show; otherwise a build
// known from an earlier check goes to the banner at once.
class TStartupUpdateCheck : public QObject
{
    Q_OBJECT

public:
    explicit TStartupUpdateCheck(QObject *owner = nullptr);
    ~TStartupUpdateCheck() override;

    // Runs the rule for now; returns whether a fetch was started.
    bool Run(const QDateTime &now = QDateTime::currentDateTime());
    // The result on the main thread: fetched is true after a successful fetch.
    void DoVersionDataFetched(bool fetched);

    TZEMUVersionChecker *Checker() const { return m_checker; }

    // Shows the start page's update banner when the running build is older
    // than the newest one stored; set by the start page module.
    static std::function<void()> &NewVersionBanner();

private:
    QPointer<TZEMUVersionChecker> m_checker;
};
