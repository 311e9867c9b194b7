/*
 * Asks an update server for the newest build and turns its XML answer into the checker's fields.
 * Both ways of fetching run the same chain: fetchText gets the text, readAnswer parses it into a
 * separate Answer, and take copies that into the object. FetchDetails does this on the calling
 * thread, while FetchDetailsAsync fetches and parses in a task and hands over the result on the
 * main thread. The shared flag m_cancel links Cancel and Stop to a request in progress.
 * SaveFetchedToSettings reads the fields, so it belongs after a successful fetch.
 */
#include "shell/update/versionchecker.h"

#include "core/system/mainthread.h"
#include "core/system/registry.h"
#include "core/tasks/tasklist.h"
#include "core/text/stringcollection.h"
#include "core/xml/xmlparser.h"
#include "shell/settings/qvarsettings.h"

#include <QAuthenticator>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <any>

// The flag exists from the start because Cancel dereferences it, and the destructor gets there
// through Stop even when nothing was ever fetched.
TZEMUVersionChecker::TZEMUVersionChecker(QObject *owner)
    : QObject(owner), m_tasks(new TTaskList(this)), m_cancel(std::make_shared<std::atomic<bool>>(false))
{
}

TZEMUVersionChecker::~TZEMUVersionChecker()
{
    // The worker writes into the checker: it ends before the checker goes.
    Stop();
}

QString TZEMUVersionChecker::CheckBaseAddress()
{
    // Trimming makes a value of blanks count as not configured, which fetchText reports as an
    // error.
    return RegReadString(QvarSettings().RegistryKey() + QStringLiteral("OnlineCheckURL"), QString()).trimmed();
}

QString TZEMUVersionChecker::RequestAddress(const QString &base, bool changelog)
{
    // A base with or without its final slash gives the same address: "srv/up" and "srv/up/" with
    // changelog false both become "srv/up/checkversion/QUELVAR/N/".
    QString address = base;
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    return address + QStringLiteral("checkversion/QUELVAR/") + (changelog ? QLatin1Char('Y') : QLatin1Char('N'))
        + QLatin1Char('/');
}

QString TZEMUVersionChecker::MakerWebSite()
{
    return QStringLiteral("https://www.karvel.example");
}

QString TZEMUVersionChecker::DownloadAddress(const QString &link)
{
    // The final slash makes the site's root the base for relative links, so "files/a.exe" resolves
    // to "/files/a.exe" on that host.
    const QUrl site(MakerWebSite() + QLatin1Char('/'));
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QUrl resolved = site.resolved(QUrl(trimmed));
    // An absolute link, or one such as "//other/a.exe", replaces the host while resolving, so the
    // check looks at the result and not at the text. Ports are compared as written: a link that
    // spells out a port is refused even if it is the scheme's default, because the site names none
    // and port() then gives -1.
    if (!resolved.isValid() || resolved.scheme() != site.scheme() || resolved.host() != site.host()
        || resolved.port() != site.port() || !resolved.userInfo().isEmpty())
        return QString();
    return resolved.toString();
}

QString TZEMUVersionChecker::fetchText(bool changelog, const std::atomic<bool> *cancel)
{
    const QString base = CheckBaseAddress();
    if (base.isEmpty())
        throw VersionCheckException(QStringLiteral("No address of the update server is configured."));
    const QUrl url(RequestAddress(base, changelog));
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw VersionCheckException(QStringLiteral("Invalid address of the update server: ") + base);

    // The manager is local, so it belongs to the thread that runs this call, be it the caller's or
    // the worker's.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Redirects are followed, but never from https to http; no cookies go out or are kept.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(RequestTimeout);
    int authentications = 0;
    QObject::connect(&network, &QNetworkAccessManager::authenticationRequired, &network,
                     [&authentications, url](QNetworkReply *, QAuthenticator *authenticator) {
                         // The address's own credentials, tried once; a second request fails.
                         if (++authentications > 1 || url.userName().isEmpty())
                             return;
                         authenticator->setUser(url.userName());
                         authenticator->setPassword(url.password());
                     });
    // The local loop makes the asynchronous request block until the reply finishes; it also drives
    // the timer below.
    QEventLoop loop;
    QNetworkReply *reply = network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A page or program that ends meanwhile cancels the request.
    QTimer watch;
    if (cancel) {
        QObject::connect(&watch, &QTimer::timeout, reply, [reply, cancel] {
            if (cancel->load())
                reply->abort();
        });
        // The flag sends no signal, so it is polled: a cancel takes effect about 20 ms later at
        // most while the loop runs. With a null flag the timer never starts.
        watch.start(20);
    }
    if (!reply->isFinished())
        loop.exec();
    // Declared after the manager, so the reply is deleted before it, also when the next lines
    // throw.
    const std::unique_ptr<QNetworkReply> owned(reply);
    // An aborted request ends here too, so a cancel reaches the caller as a VersionCheckException,
    // like a time-out or an HTTP error status.
    if (reply->error() != QNetworkReply::NoError)
        throw VersionCheckException(reply->errorString());
    return QString::fromUtf8(reply->readAll());
}

// Holds a parsed answer apart from the checker, so a failure halfway through leaves the earlier
// result whole.
struct TZEMUVersionChecker::Answer
{
    int LatestBuild = 0;
    QString DownloadPath;
    QString LatestVersion;
    std::vector<std::unique_ptr<TZEMUVersionBuild>> builds;
};

TZEMUVersionChecker::Answer TZEMUVersionChecker::readAnswer(const QString &text, bool changelog)
{
    const QString invalid = QStringLiteral("Data returned from webserver is not a valid XML response.");
    // Turns away other replies, such as an HTML page, before parsing; the text must begin with the
    // declaration, without even a blank before it.
    if (!text.startsWith(QLatin1String("<?xml")))
        throw VersionCheckException(invalid);
    TXMLParser document;
    document.Setxml(text);
    if (!document.parseError().isEmpty())
        throw VersionCheckException(invalid);
    // " 120 " gives 120, while empty text, "12a" or a number beyond int throws. One bad build
    // number in the change log therefore rejects the whole answer.
    const auto number = [](const QString &value) {
        bool ok = false;
        const int result = value.trimmed().toInt(&ok);
        if (!ok)
            throw VersionCheckException(QStringLiteral("'") + value + QStringLiteral("' is not a valid integer value"));
        return result;
    };
    Answer answer;
    answer.LatestBuild = number(document.getAttribute(QStringLiteral("build")));
    answer.DownloadPath = document.getAttribute(QStringLiteral("downloadlink"));
    answer.LatestVersion = document.getAttribute(QStringLiteral("version"));
    if (!changelog)
        return answer;
    // An answer without a change log gives an empty one.
    for (const TXMLNode *node : document.nodes()) {
        if (node->name() != QLatin1String("ChangeLog"))
            continue;
        for (const TXMLNode *buildNode : node->nodes()) {
            auto build = std::make_unique<TZEMUVersionBuild>();
            build->Version = buildNode->getAttribute(QStringLiteral("version"));
            // The invalid QDate() is passed as the fallback date, so a date, unlike a build
            // number, has no check here that rejects the answer.
            build->Date = StringCollection->StringToShortDate(buildNode->getAttribute(QStringLiteral("date")), QDate());
            build->Build = number(buildNode->getAttribute(QStringLiteral("build")));
            build->DownloadLink = buildNode->getAttribute(QStringLiteral("downloadlink"));
            for (const TXMLNode *change : buildNode->nodes())
                build->Items.append({change->getAttribute(QStringLiteral("change"))});
            answer.builds.push_back(std::move(build));
        }
        // Just the first ChangeLog node counts; later ones are ignored.
        break;
    }
    return answer;
}

// Empties the answer's build list by moving it. References obtained from GetBuild before this call
// are no longer valid after it.
void TZEMUVersionChecker::take(Answer &answer)
{
    LatestBuild = answer.LatestBuild;
    DownloadPath = answer.DownloadPath;
    LatestVersion = answer.LatestVersion;
    // A new answer replaces the change log of an earlier fetch.
    m_builds = std::move(answer.builds);
}

void TZEMUVersionChecker::ReadAnswer(const QString &text, bool changelog)
{
    Answer answer = readAnswer(text, changelog);
    take(answer);
}

void TZEMUVersionChecker::FetchDetails(bool changelog)
{
    ReadAnswer(fetchText(changelog, m_cancel.get()), changelog);
}

void TZEMUVersionChecker::FetchDetailsAsync(bool changelog)
{
    Stop();
    m_tasks->Clear();
    m_withChangeLog = changelog;
    ErrorMessage.clear();
    // Each asynchronous fetch gets a fresh flag, since Stop has just set the old one. The task
    // holds its own shared pointer, so a flag replaced here lives on for the task that still reads
    // it.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_tasks->OnError = [this](TTaskList *, TTaskItem *, const std::exception *error) {
        if (!error)
            return;
        // The program's own exceptions carry their text as a QString, which is taken directly;
        // others go through what(), read as UTF-8.
        if (const auto *known = dynamic_cast<const QuelvarException *>(error))
            ErrorMessage = known->message();
        else
            ErrorMessage = QString::fromUtf8(error->what());
    };
    m_tasks->AddTask(
        [this, changelog, cancel = m_cancel](TTaskItem *, const std::any &) {
            Answer answer = readAnswer(fetchText(changelog, cancel.get()), changelog);
            // Catches a cancel that came after the download had finished, when there was no longer
            // a request to abort.
            if (cancel->load())
                return;
            // The checker is read and written on the main thread only, while
            // the worker waits.
            RunInMainThread([this, &answer] {
                take(answer);
                if (OnDataFetchedAsync)
                    OnDataFetchedAsync(this);
            });
        },
        QStringLiteral("Checking for up to date version ... "), 100);
    m_tasks->StartAsync();
}

void TZEMUVersionChecker::Cancel()
{
    m_cancel->store(true);
}

void TZEMUVersionChecker::Stop()
{
    // The flag is set first so that a worker inside its request leaves it at the next poll instead
    // of staying until the answer or the time-out.
    Cancel();
    if (m_tasks->Running())
        m_tasks->Stop();
}

bool TZEMUVersionChecker::Running() const
{
    return m_tasks->Running();
}

void TZEMUVersionChecker::SaveFetchedToSettings() const
{
    TQvarSettings &settings = QvarSettings();
    // The fields are stored as they stand, DownloadPath without going through DownloadAddress, and
    // written out by the one SaveSettings at the end.
    settings.setOnlineLastCheckDate(QDateTimeToTDateTime(QDateTime::currentDateTime()));
    settings.setOnlineCheckLatestBuild(LatestBuild);
    settings.setOnlineCheckDownloadPath(DownloadPath);
    settings.setOnlineCheckProductName(ProductName);
    settings.setOnlineCheckLatestVersion(LatestVersion);
    settings.SaveSettings();
}
