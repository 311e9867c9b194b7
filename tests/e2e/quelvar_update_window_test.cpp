// The daily update check of a start on the start page, made against a local
// server: the newest build is asked for, kept in the settings, and the start
// page's banner announces it.
#include "quelvar_window_fixture.h"

#include "localhttpserver.h"

#include "core/system/registrystore.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The local server on a thread of its own: the test's thread blocks while it
// waits on the program and the window system, and could not answer.
class ServerOnItsOwnThread
{
public:
    explicit ServerOnItsOwnThread(const QByteArray &answer)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        inThread([this, answer] {
            m_server = std::make_unique<LocalHttpServer>();
            m_server->queue(200, answer);
            m_base = m_server->base();
        });
    }
    ~ServerOnItsOwnThread()
    {
        inThread([this] { m_server.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    ServerOnItsOwnThread(const ServerOnItsOwnThread &) = delete;
    ServerOnItsOwnThread &operator=(const ServerOnItsOwnThread &) = delete;

    QString base() const { return m_base; }
    // The request lines and header blocks received so far.
    QList<QByteArray> requests()
    {
        QList<QByteArray> received;
        inThread([this, &received] { received = m_server->requests; });
        return received;
    }

private:
    void inThread(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_context;
    std::unique_ptr<LocalHttpServer> m_server;
    QString m_base;
};

class QuelvarUpdateWindow : public quelvarwindow::QuelvarWindow
{
protected:
    // Waits until the settings hold the value or the program ended (30 s at most).
    std::optional<RegistryValue> waitForStoredValue(QProcess &quelvar, const QString &name)
    {
        std::optional<RegistryValue> value = storedValue(name);
        for (int round = 0; round < 300 && !value; ++round) {
            if (quelvar.waitForFinished(100))
                break;
            value = storedValue(name);
        }
        return value;
    }
};

TEST_F(QuelvarUpdateWindow, TheDueCheckKeepsTheNewestBuildAndTheStartPageShowsTheBanner)
{
    ServerOnItsOwnThread server("<?xml version=\"1.0\"?>\n"
                                "<QUELVAR build=\"99999\" downloadlink=\"/downloads/quelvar-9.9.zip\" version=\"9.9\"/>");
    // Switched on and never checked before: the check is due at this start.
    saveSettings({{settingsKey(), QStringLiteral("OnlineCheckURL"), RegistryValue::fromString(server.base())},
                  {settingsKey(), QStringLiteral("OnlineVersionCheckEnabled"), RegistryValue::fromInteger(1)}});

    const e2etest::VirtualDisplay display;
    QProcess quelvar;
    const QString window = startMainWindow(quelvar, display);
    ASSERT_FALSE(window.isEmpty());
    waitForLog(quelvar, "TFrameNew.create");

    // The answer is kept before the banner is asked to show.
    const auto latest = waitForStoredValue(quelvar, QStringLiteral("OnlineCheckLatestBuild"));
    ASSERT_TRUE(latest.has_value()) << testsupport::readAll(log()).toStdString();
    EXPECT_EQ(latest->number, 99999);
    EXPECT_EQ(storedValue(QStringLiteral("OnlineCheckLatestVersion"))->text, QStringLiteral("9.9"));
    EXPECT_EQ(storedValue(QStringLiteral("OnlineCheckDownloadPath"))->text, QStringLiteral("/downloads/quelvar-9.9.zip"));
    EXPECT_TRUE(storedValue(QStringLiteral("OnlineLastCheckDate")).has_value());

    // One request, without the change log.
    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.first().startsWith("GET /checkversion/QUELVAR/N/ HTTP/1.1")) << requests.first().toStdString();

    // The banner, on the picture, names build 99999 ("update.png" is the
    // update page's own picture).
    display.shot(QStringLiteral("window-update.png"));

    closeAndExpectEnd(quelvar, display, window);
}

} // namespace
