/*
 * Settles at start-up whether to fetch version data, use a build already stored, or do nothing.
 * Both active paths end in DoVersionDataFetched, which saves fresh data before it calls the
 * banner, since the banner reads the stored build.
 */
#include "shell/update/startupcheck.h"

#include "core/cli/logger.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startup/formapplication.h"
#include "shell/update/versionchecker.h"

TStartupUpdateCheck::TStartupUpdateCheck(QObject *owner) : QObject(owner) {}

TStartupUpdateCheck::~TStartupUpdateCheck() = default;

std::function<void()> &TStartupUpdateCheck::NewVersionBanner()
{
    static std::function<void()> banner;
    return banner;
}

bool TStartupUpdateCheck::Run(const QDateTime &now)
{
    const TQvarSettings &settings = QvarSettings();
    if (!settings.OnlineVersionCheckEnabled())
        return false;
    if (IsUpdateCheckDue(now, TDateTimeToQDateTime(settings.OnlineLastCheckDate()))) {
        if (TZEMUVersionChecker::CheckBaseAddress().isEmpty()) {
            DebugLog().Debug(QStringLiteral("No address of the update server is configured: no update check"));
            return false;
        }
        // The pointer is null on the first run, where delete does nothing; later runs drop the old
        // checker.
        delete m_checker;
        m_checker = new TZEMUVersionChecker(this);
        m_checker->OnDataFetchedAsync = [this](TZEMUVersionChecker *) { DoVersionDataFetched(true); };
        m_checker->FetchDetailsAsync(false);
        return true;
    }
    // A stored build of 0 or less means that none is known, so the banner is left alone.
    if (settings.OnlineCheckLatestBuild() > 0)
        DoVersionDataFetched(false);
    return false;
}

void TStartupUpdateCheck::DoVersionDataFetched(bool fetched)
{
    if (fetched && m_checker)
        m_checker->SaveFetchedToSettings();
    if (NewVersionBanner())
        NewVersionBanner()();
}
