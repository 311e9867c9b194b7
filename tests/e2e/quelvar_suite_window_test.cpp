// The installation that offers the partner script suite, used on a desktop:
// its start page shows the suite's tile, the tile opens the suite page, and a
// script chosen there asks for its parameters in the page and writes its output.
#include "quelvar_window_fixture.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

using quelvarwindow::QuelvarWindow;

// The window is 1062 x 707. Start page: six tiles in two rows of three, the
// suite's the last, centred about 870, 420. Suite page: "Count Lines" is the
// first script below the first folder, about 81, 163; its parameter screen has
// the file field across the top, about 564, 194, and OK at the bottom right,
// about 1012, 684.
TEST_F(QuelvarWindow, TheSuiteInstallationRunsASuiteScriptWithItsScreenInThePage)
{
    const QString input = m_work.write(QStringLiteral("notes.txt"), "one\ntwo\nthree\n");
    const e2etest::VirtualDisplay display;
    QProcess quelvar;
    const QString window = startMainWindow(quelvar, display, QStringLiteral(QUELVAR_SUITE_INSTALL));
    ASSERT_FALSE(window.isEmpty());
    waitForLog(quelvar, "TFrameNew.create");
    display.shot(QStringLiteral("script-suite-start.png"));

    display.click(window, 870, 420);
    ASSERT_TRUE(waitForLog(quelvar, "TNewApplicationModule.destroy").contains("TNewApplicationModule.destroy"))
        << "the suite's tile did not open the suite page";
    display.click(window, 81, 163);
    display.key(window, QStringLiteral("alt+e"));
    // The parameter screen is in the page once the screen has come to rest.
    display.shot(QStringLiteral("script-suite-screen.png"));
    display.click(window, 564, 194);
    display.drive({QStringLiteral("type"), window, input});
    display.shot(QStringLiteral("script-suite.png"));
    display.click(window, 1012, 684);

    const QString output = input + QStringLiteral(".lines.txt");
    ASSERT_TRUE(waitForFile(quelvar, output)) << "the script wrote no output";
    EXPECT_EQ(testsupport::readAll(output).trimmed(), QByteArray("notes.txt: 3 line(s)"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
    EXPECT_EQ(quelvar.exitCode(), 0);
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}
