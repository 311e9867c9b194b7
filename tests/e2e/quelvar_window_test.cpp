// The program as a person uses it on a desktop: started without a command on a
// virtual X display, its first window shows the start page; a click on a tile
// opens that module's page in the start page's tab, and closing the window ends
// the program with 0.
#include "e2e_test_support.h"
#include "e2e_window_support.h"
#include "quelvar_run_support.h"
#include "test_support.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace quelvarwindow {

class QuelvarWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString missing = e2etest::windowRunsUnavailable();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        m_env = e2etest::environmentWithoutDisplayOrOracle();
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
    }

    // Starts quelvar with the arguments on the display, its debug log written to debug.log.
    void start(QProcess &quelvar, const e2etest::VirtualDisplay &display, QStringList arguments)
    {
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("DISPLAY"), display.name());
        quelvar.setProcessEnvironment(env);
        quelvar.setWorkingDirectory(m_work.path());
        arguments << QStringLiteral("DEBUGLOG=") + log();
        quelvar.start(QStringLiteral(QUELVAR_QUELVAR), arguments);
        ASSERT_TRUE(quelvar.waitForStarted());
    }

    QString log() const { return m_work.file(QStringLiteral("debug.log")); }

    // Waits until the debug log holds the text or the program ended; the log.
    QByteArray waitForLog(QProcess &quelvar, const char *text)
    {
        for (int round = 0; round < 300 && !testsupport::readAll(log()).contains(text); ++round) {
            if (quelvar.waitForFinished(100))
                break;
        }
        return testsupport::readAll(log());
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

} // namespace quelvarwindow

using quelvarwindow::QuelvarWindow;

TEST_F(QuelvarWindow, TheStartPageOpensATileAndClosingTheWindowEndsTheProgram)
{
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {});

    const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";

    // The window is 1062 x 707 with five tiles in two rows of three columns: the
    // third tile of the first row is "Search", centred about 870, 295.
    display.click(window, 870, 295);
    const QByteArray afterClick = waitForLog(quelvar, "TNewApplicationModule.destroy");
    // The module's page took the start page's tab, and the start page's module went.
    EXPECT_TRUE(afterClick.contains("TNewApplicationModule.destroy")) << afterClick.toStdString();
    display.shot(QStringLiteral("window-search-tile.png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the last window did not end the program";
    EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quelvar.exitCode(), 0);
    EXPECT_TRUE(testsupport::readAll(log()).contains("TPowerSearchApplicationModule.destroy"));
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}
