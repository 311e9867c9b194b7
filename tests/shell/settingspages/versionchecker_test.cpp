// The update check against a local server: the request, the answer and its failures.
#include "settingspages_test_support.h"

#include "localhttpserver.h"

#include "core/system/registry.h"
#include "shell/update/versionchecker.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace versionchecktest {

// The outer element and the first log entry agree on build 1250. The second build has neither a
// link nor entries, which tests what a missing attribute gives. The dates are day, month, year.
const QByteArray answerWithLog =
    "<?xml version=\"1.0\"?>\n"
    "<Quelvar build=\"1250\" downloadlink=\"/download/quelvar-4.2.zip\" version=\"4.2\">\n"
    " <ChangeLog>\n"
    "  <Build version=\"4.2\" date=\"3/11/2026\" build=\"1250\" downloadlink=\"/download/quelvar-4.2.zip\">\n"
    "   <Entry change=\"Compare, faster for big folders\"/>\n"
    "   <Entry change=\"A change with &lt;script&gt;alert(1)&lt;/script&gt;\"/>\n"
    "  </Build>\n"
    "  <Build version=\"4.1\" date=\"20/1/2026\" build=\"1234\"/>\n"
    " </ChangeLog>\n"
    "</Quelvar>\n";

class VersionCheck : public settingspagestest::ShellPageFixture
{
protected:
    // The address has no slash at its end, yet the request must go to /update/checkversion/, so
    // the checker has to put one in.
    VersionCheck() { setAddress(server.base() + QStringLiteral("update")); }

    static void setAddress(const QString &address)
    {
        // Written straight to the registry. A checker that already exists picks up the change at
        // its next fetch, which the failure test relies on.
        RegWriteString(QvarSettings().RegistryKey() + QStringLiteral("OnlineCheckURL"), address);
    }
    void expectFailure(TZEMUVersionChecker &checker, bool changelog, const QString &message)
    {
        testsupport::expectRaises<QuelvarException>([&] { checker.FetchDetails(changelog); }, message);
    }

    LocalHttpServer server;
};

} // namespace versionchecktest

using namespace versionchecktest;

TEST_F(VersionCheck, TheAnswerGivesTheNewestBuildAndOnRequestTheChangeLog)
{
    // Queued once, though three fetches follow: the server goes on giving its last answer.
    server.queue(200, answerWithLog);
    TZEMUVersionChecker checker;
    // Blocks until the answer is read, so the results can be checked on the next lines. The
    // argument decides between N and Y in the request.
    checker.FetchDetails(false);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests.at(0).startsWith("GET /update/checkversion/QUELVAR/N/ HTTP/1.1"))
        << server.requests.at(0).toStdString();
    EXPECT_EQ(checker.LatestBuild, 1250);
    EXPECT_EQ(checker.LatestVersion, QStringLiteral("4.2"));
    EXPECT_EQ(checker.DownloadPath, QStringLiteral("/download/quelvar-4.2.zip"));
    EXPECT_EQ(checker.GetBuildCount(), 0) << "no change log unasked";

    checker.FetchDetails(true);
    EXPECT_TRUE(server.requests.at(1).startsWith("GET /update/checkversion/QUELVAR/Y/ "));
    ASSERT_EQ(checker.GetBuildCount(), 2);
    const TZEMUVersionBuild &newest = checker.GetBuild(0);
    // 3/11/2026 is the third of November; read month first it would be the eleventh of March.
    EXPECT_EQ(newest.Date, QDate(2026, 11, 3));
    EXPECT_EQ(newest.Build, 1250);
    ASSERT_EQ(newest.GetCount(), 2);
    // The checker keeps the plain text as XML decodes it. Escaping for HTML is left to whoever
    // shows it.
    EXPECT_EQ(newest.GetBuildEntry(1).Text, QStringLiteral("A change with <script>alert(1)</script>"));
    EXPECT_EQ(checker.GetBuild(1).DownloadLink, QString());
    EXPECT_EQ(checker.GetBuild(1).Version, QStringLiteral("4.1"));

    // a second fetch does not append the log again
    checker.FetchDetails(true);
    EXPECT_EQ(checker.GetBuildCount(), 2);
    // an answer without a change log is an empty one
    checker.ReadAnswer(QStringLiteral("<?xml version=\"1.0\"?><Q build=\"7\" downloadlink=\"\" version=\"1\"/>"), true);
    // The two builds of the former fetch are gone: each reading replaces the log, even with
    // nothing.
    EXPECT_EQ(checker.GetBuildCount(), 0);
    EXPECT_EQ(checker.LatestBuild, 7);
}

TEST_F(VersionCheck, FailuresRaiseAndLeaveTheResultAsItWas)
{
    TZEMUVersionChecker checker;
    // Gives the checker a good result first, against which the loop can tell whether a failure
    // changed anything.
    checker.ReadAnswer(QString::fromUtf8(answerWithLog), true);
    const QString invalid = QStringLiteral("Data returned from webserver is not a valid XML response.");
    // The first two bodies are not XML, the next two have a build that is no number, and the last
    // is well-formed but comes with status 500, so the status alone must make it fail.
    const struct
    {
        int status;
        QByteArray body;
        QString message;  // empty: any message
    } cases[] = {
        {200, "<html><body>Service unavailable</body></html>", invalid},
        {200, "", invalid},
        {200, "<?xml version=\"1.0\"?><Q build=\"12a\" version=\"1\"/>", QStringLiteral("'12a' is not a valid integer value")},
        {200, "<?xml version=\"1.0\"?><Q build=\"\" version=\"1\"/>", QStringLiteral("'' is not a valid integer value")},
        {500, "<?xml version=\"1.0\"?><Q build=\"1\"/>", QString()},
    };
    for (const auto &c : cases) {
        server.answers = {{c.status, c.body, {}}};
        // Caught by hand and not through expectFailure(), because an empty message in the table
        // accepts any text.
        try {
            checker.FetchDetails(true);
            ADD_FAILURE() << "no failure for " << c.body.toStdString();
        } catch (const QuelvarException &e) {
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.message(), c.message) << c.body.toStdString();
            }
        }
        // Still the values read before the loop. An answer applied in part, for instance with its
        // log cleared before the bad build number was noticed, would show here.
        EXPECT_EQ(checker.LatestBuild, 1250);
        EXPECT_EQ(checker.GetBuildCount(), 2);
    }

    setAddress(QString());
    expectFailure(checker, false, QStringLiteral("No address of the update server is configured."));
    // Only the scheme is wrong here: an address that is present but does not lead to a web server
    // is refused by name.
    setAddress(QStringLiteral("file:///etc/"));
    expectFailure(checker, false, QStringLiteral("Invalid address of the update server: file:///etc/"));
}

TEST_F(VersionCheck, RedirectsAreFollowedWithoutCookies)
{
    // The header block is passed as raw text, so each line needs its own line end. The new address
    // differs in its path, which lets the second request be told from the first.
    server.queue(302, "", "Location: " + server.base().toUtf8() + "moved/\r\nSet-Cookie: session=abc; Path=/\r\n");
    server.queue(200, answerWithLog);
    TZEMUVersionChecker checker;
    checker.FetchDetails(false);
    EXPECT_EQ(checker.LatestBuild, 1250);
    ASSERT_EQ(server.requests.size(), 2);
    // The target is requested as given; the checkversion part is not added again.
    EXPECT_TRUE(server.requests.at(1).startsWith("GET /moved/ "));
    // Header names may come in any case, so the request is lowered before the search.
    EXPECT_FALSE(server.requests.at(1).toLower().contains("cookie")) << server.requests.at(1).toStdString();
}

TEST_F(VersionCheck, TheAsynchronousFetchReportsOnTheMainThreadOrKeepsTheError)
{
    server.queue(200, answerWithLog);
    TZEMUVersionChecker checker;
    int fetched = 0;
    // Runs on the main thread even though the fetch does not block it, and only after the results
    // are filled in. It can therefore arrive only while the wait below processes events.
    checker.OnDataFetchedAsync = [&](TZEMUVersionChecker *sender) {
        EXPECT_EQ(sender, &checker);
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        EXPECT_EQ(sender->LatestBuild, 1250);
        ++fetched;
    };
    checker.FetchDetailsAsync(false);
    // Waits for the end of the run as well as for the report, so that the next fetch does not
    // start while this one is still finishing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched == 1 && !checker.Running(); }, 60000));

    server.answers = {{200, "<html/>", {}}};
    checker.FetchDetailsAsync(false);
    // A failed fetch throws nothing at the caller. It leaves its text in ErrorMessage and does not
    // call the handler, so fetched stays at 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.ErrorMessage.isEmpty() && !checker.Running(); }, 60000));
    EXPECT_EQ(checker.ErrorMessage, QStringLiteral("Data returned from webserver is not a valid XML response."));
    EXPECT_EQ(fetched, 1);
}

TEST_F(VersionCheck, AStoppedFetchReportsNothing)
{
    // the server never answers: the request is pending when the checker stops
    LocalHttpServer silent;
    QObject::disconnect(&silent, &QTcpServer::newConnection, nullptr, nullptr);
    setAddress(silent.base());
    int fetched = 0;
    {
        // Lives only in this block, so it is destroyed with its request still open. The counter
        // and the server are declared outside and outlast it, as a late report would still need
        // the counter.
        TZEMUVersionChecker checker;
        checker.OnDataFetchedAsync = [&](TZEMUVersionChecker *) { ++fetched; };
        checker.FetchDetailsAsync(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 60000));
    }
    EXPECT_EQ(fetched, 0);
}

TEST_F(VersionCheck, DownloadLinksResolveBelowTheMakersSiteOnly)
{
    const QString site = TZEMUVersionChecker::MakerWebSite();
    // A path counts with or without its leading slash. A full link must match the maker's site in
    // scheme and host and carry no user name; "//" followed by a host names another site although
    // it starts like a path. Whatever is refused gives an empty string.
    const struct
    {
        const char *link;
        QString expected;
    } cases[] = {
        {"/download/q.zip", site + QStringLiteral("/download/q.zip")},
        {"download/q.zip", site + QStringLiteral("/download/q.zip")},
        {"https://www.karvel.example/files/q.zip", site + QStringLiteral("/files/q.zip")},
        {"https://evil.example/q.zip", QString()},
        {"//evil.example/q.zip", QString()},
        {"javascript:alert(1)", QString()},
        {"http://www.karvel.example/q.zip", QString()},
        {"https://user@www.karvel.example/q.zip", QString()},
        {"", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TZEMUVersionChecker::DownloadAddress(QString::fromUtf8(c.link)), c.expected) << c.link;
}

TEST_F(VersionCheck, TheFetchedResultGoesIntoTheSettings)
{
    TZEMUVersionChecker checker;
    checker.ReadAnswer(QString::fromUtf8(answerWithLog), false);
    // One second of slack, as the stored date is converted to a TDateTime and back and may lose a
    // fraction on the way.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    checker.SaveFetchedToSettings();
    // Created after the saving, so it shows what was stored and not what the checker holds.
    const TQvarSettings stored;
    EXPECT_EQ(stored.OnlineCheckLatestBuild(), 1250);
    EXPECT_EQ(stored.OnlineCheckLatestVersion(), QStringLiteral("4.2"));
    EXPECT_EQ(stored.OnlineCheckDownloadPath(), QStringLiteral("/download/quelvar-4.2.zip"));
    EXPECT_EQ(stored.OnlineCheckProductName(), QString());
    EXPECT_GE(TDateTimeToQDateTime(stored.OnlineLastCheckDate()), before);
}
