// The program as a person uses it on a desktop: started without a command on a
// virtual X display, its first window shows the start page; a click on a tile
// opens that module's page in the start page's tab, and closing the window ends
// the program with 0. The display is an Xvfb of the test's own; the mouse and
// keys come from xdotool. Without either program the test is skipped.
#include "e2e_test_support.h"
#include "quelvar_run_support.h"
#include "test_support.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace quelvarwindow {

// A virtual display that lives as long as the object.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        // Xvfb picks a free display number and writes it to the given descriptor once it is ready.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(30000)) {
        }
        const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
        if (!number.isEmpty())
            m_display = QLatin1Char(':') + number;
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

    QString name() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

class QuelvarWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/setup.sh installs them)";
        m_env = e2etest::environmentWithoutDisplayOrOracle();
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
    }

    // Runs xdotool on the display; its standard output, trimmed.
    QString xdotool(const QString &display, const QStringList &arguments)
    {
        QProcess tool;
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("DISPLAY"), display);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), arguments);
        const bool finished = tool.waitForFinished(30000);
        EXPECT_TRUE(finished) << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString();
        if (!finished) {
            tool.kill();
            tool.waitForFinished();
        }
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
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
    const quelvarwindow::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("DISPLAY"), display.name());
    const QString log = m_work.file(QStringLiteral("debug.log"));

    QProcess quelvar;
    quelvar.setProcessEnvironment(env);
    quelvar.setWorkingDirectory(m_work.path());
    quelvar.start(QStringLiteral(QUELVAR_QUELVAR), {QStringLiteral("DEBUGLOG=") + log});
    ASSERT_TRUE(quelvar.waitForStarted());

    const QString window = xdotool(display.name(), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                    QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                    QStringLiteral("^Quelvar V.* using Forms12c\\)$")})
                               .section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    EXPECT_TRUE(testsupport::readAll(log).contains("TFrameNew.create"));

    // The window is 1062 x 707 with five tiles in two rows of three columns: the
    // third tile of the first row is "Search", centred about 870, 295.
    xdotool(display.name(), {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("870"),
                             QStringLiteral("295"), QStringLiteral("click"), QStringLiteral("1")});
    for (int round = 0; round < 300 && !testsupport::readAll(log).contains("TFrameNew.destroy"); ++round)
        quelvar.waitForFinished(100);
    const QByteArray afterClick = testsupport::readAll(log);
    EXPECT_TRUE(afterClick.contains("TPowerSearchApplicationModule.create")) << afterClick.toStdString();
    // The module's page took the start page's tab, and the start page went.
    EXPECT_TRUE(afterClick.contains("TFrameNew.destroy")) << afterClick.toStdString();

    xdotool(display.name(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool(display.name(), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
    const bool ended = quelvar.waitForFinished(60000);
    EXPECT_TRUE(ended) << "closing the last window did not end the program";
    if (!ended) {
        quelvar.kill();
        quelvar.waitForFinished();
    }
    EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quelvar.exitCode(), 0);
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}
