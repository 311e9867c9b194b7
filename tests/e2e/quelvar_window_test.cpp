// The program as a person uses it on a desktop: started without a command on a
// virtual X display, its first window shows the start page; a click on a tile
// opens that module's page in the start page's tab, and closing the window ends
// the program with 0.
#include "quelvar_window_fixture.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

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
