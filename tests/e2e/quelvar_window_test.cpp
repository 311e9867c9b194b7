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
    QProcess quelvar;
    const QString window = startMainWindow(quelvar, display);
    ASSERT_FALSE(window.isEmpty());

    // The module's page took the start page's tab, and the start page's module went.
    EXPECT_TRUE(openSearchTile(quelvar, display, window)) << testsupport::readAll(log()).toStdString();
    display.shot(QStringLiteral("window-search-tile.png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the last window did not end the program";
    EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quelvar.exitCode(), 0);
    EXPECT_TRUE(testsupport::readAll(log()).contains("TPowerSearchApplicationModule.destroy"));
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}
