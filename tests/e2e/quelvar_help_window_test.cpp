// F1 on a page as a person presses it: the program opens the help page of the
// page in front. The desktop's opener of files is replaced by a script that
// writes down what it was asked to open.
#include "quelvar_window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using quelvarwindow::QuelvarWindow;

namespace {

class HelpWindow : public QuelvarWindow
{
protected:
    // The last URL opened, waiting up to 15 s for one.
    QString waitForOpened(QProcess &quelvar)
    {
        for (int round = 0; round < 60 && !QFile::exists(opened()); ++round)
            quelvar.waitForFinished(250);
        const QStringList lines =
            QString::fromUtf8(testsupport::readAll(opened())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }
};

} // namespace

TEST_F(HelpWindow, F1OnEachPageOpensThatPagesHelp)
{
    replaceTheOpener();
    const QString samples = QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/");
    // The caret stands on the empty first line: no word for the script reference.
    const QString script = m_work.write(QStringLiteral("job.p2s"), "\nLogAdd('hello');\n");
    const struct
    {
        const char *page;
        QStringList arguments;
        const char *shownWhen; // in the debug log
        const char *help;
    } cases[] = {
        {"start", {}, "TNewApplicationModule", "/Help/startpage.htm"},
        {"explorer", {samples + QStringLiteral("orders.fmb")}, "TFramePropExplorer.create", "/Help/explorer.htm"},
        {"compare",
         {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=") + samples + QStringLiteral("orders.fmb"),
          QStringLiteral("MODULE2=") + samples + QStringLiteral("customers.fmb")},
         "TFrameDevCompare.create",
         "/Help/compare.htm"},
        {"batch",
         {QStringLiteral("BATCH"), QStringLiteral("MODE=CHECKVERSION"),
          QStringLiteral("FILES=") + samples + QStringLiteral("orders.fmb")},
         "TFrameBatchAdmin.create",
         "/Help/batch.htm"},
        {"script", {script}, "TFrameScript.create", "/Help/scripteditor.htm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        QFile::remove(opened());
        QFile::remove(log());
        const e2etest::VirtualDisplay display;
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        QProcess quelvar;
        start(quelvar, display, c.arguments);
        const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
        ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
        waitForLog(quelvar, c.shownWhen);
        display.key(window, QStringLiteral("F1"));
        const QString url = waitForOpened(quelvar);
        EXPECT_TRUE(url.startsWith(QStringLiteral("file://"))) << url.toStdString();
        EXPECT_TRUE(url.endsWith(QLatin1String(c.help))) << url.toStdString();
        display.close(window);
        EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
        e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
    }
}
