#pragma once

#include "core/system/quelvarexception.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TTaskList;

// A failure of the update check: the network, the server or its answer.
class VersionCheckException : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

struct TZEMUVersionBuildEntry
{
    QString Text;
};

// One build of the change log with its changes, in answer order.
class TZEMUVersionBuild
{
public:
    QString Version;
    QDate Date;
    int Build = 0;
    QString DownloadLink;
    QList<TZEMUVersionBuildEntry> Items;

    const TZEMUVersionBuildEntry &GetBuildEntry(int index) const { return Items.at(index); }
    int GetCount() const { return int(Items.size()); }
};

// Asks the maker's update server which build is the newest, where to download
// it and, on request, what changed in each build. The request is one GET of
// the base address (the registry value "OnlineCheckURL" under the settings key)
// followed by "checkversion/QUELVAR/", "Y" or "N" (change log or not) and "/";
// the answer is a small XML document.
class TZEMUVersionChecker : public QObject
{
    Q_OBJECT

public:
    explicit TZEMUVersionChecker(QObject *owner = nullptr);
    ~TZEMUVersionChecker() override;

    // The base address of the update server; empty when none is configured,
    // and then no check is made.
    static QString CheckBaseAddress();
    // The request's address for a base address.
    static QString RequestAddress(const QString &base, bool changelog);
    // The maker's web site, below which download links must resolve.
    static QString MakerWebSite();
    // A download path or link resolved below the maker's site; empty when it
    // points anywhere else.
    static QString DownloadAddress(const QString &link);

    // Fetches and reads the answer on the calling thread; failures raise
    // VersionCheckException (network, server, answer) or the conversion error
    // of a bad build number. A fetch replaces the change log of the last one.
    void FetchDetails(bool changelog);
    // The same on the checker's own worker, as one step "Checking for up to date
    // version ... ". After a successful fetch OnDataFetchedAsync runs on the main
    // thread; a failure only stores its message in ErrorMessage.
    void FetchDetailsAsync(bool changelog);
    // Ends a running asynchronous fetch; no event fires afterwards.
    void Stop();
    // Makes a running fetch, of either form, fail at once.
    void Cancel();
    bool Running() const;
    // Reads an answer text as FetchDetails does; nothing changes when it fails.
    void ReadAnswer(const QString &text, bool changelog);

    // Copies the result into the process-wide settings and saves them.
    void SaveFetchedToSettings() const;

    int LatestBuild = 0;
    QString DownloadPath;
    QString LatestVersion;
    QString ProductName;
    QString ErrorMessage;

    const TZEMUVersionBuild &GetBuild(int index) const { return *m_builds.at(std::size_t(index)); }
    int GetBuildCount() const { return int(m_builds.size()); }

    std::function<void(TZEMUVersionChecker *sender)> OnDataFetchedAsync;

    // The time-out of one request in milliseconds.
    static constexpr int RequestTimeout = 30000;

private:
    struct Answer;
    static QString fetchText(bool changelog, const std::atomic<bool> *cancel);
    static Answer readAnswer(const QString &text, bool changelog);
    void take(Answer &answer);

    bool m_withChangeLog = false;
    std::vector<std::unique_ptr<TZEMUVersionBuild>> m_builds;
    TTaskList *m_tasks;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
