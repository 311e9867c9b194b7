// Whole-program runs in a window started as a person starts them: a compare
// without a report shows its result page, and a machine with two installations
// and no saved choice asks for one in the API selector first; a setting changed
// on the settings page is saved and read back at the next start.
#include "quelvar_window_fixture.h"

#include "core/system/registrystore.h"
#include "core/system/sanitizedbuild.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <string>

namespace {

using quelvarwindow::QuelvarWindow;

using quelvarwindow::MainWindowTitle;

class QuelvarCompareWindow : public QuelvarWindow
{
protected:
    using QuelvarWindow::copyForm;

    // Copies the sample form to the path below the work folder and, when the
    // title is given, changes the form's title through its text form.
    void copyForm(const QString &target, const QByteArray &title = {})
    {
        if (title.isEmpty()) {
            copyForm(target, std::function<void(QByteArray &)>());
            return;
        }
        copyForm(target, [&title](QByteArray &source) {
            ASSERT_TRUE(source.contains("<<\"Order Entry\">>"));
            source.replace("<<\"Order Entry\">>", "<<\"" + title + "\">>");
        });
    }

    // Runs quelvar COMPARE with the arguments until its result page shows, photographs
    // it and closes the window; the debug log.
    QByteArray showResultPage(const QStringList &arguments, const QString &shotName)
    {
        const e2etest::VirtualDisplay display;
        if (display.name().isEmpty()) {
            ADD_FAILURE() << "Xvfb did not start";
            return {};
        }
        QProcess quelvar;
        start(quelvar, display, QStringList{QStringLiteral("COMPARE")} + arguments);
        const QString window = display.waitForWindow(MainWindowTitle);
        if (window.isEmpty()) {
            ADD_FAILURE() << "no main window appeared: " << quelvar.readAllStandardError().toStdString();
            return {};
        }
        const QByteArray shown = waitForLog(quelvar, "TFrameDevCompare.create");
        EXPECT_TRUE(shown.contains("TFrameDevCompare.create")) << shown.toStdString();
        display.shot(shotName);

        closeAndExpectEnd(quelvar, display, window);
        const QByteArray written = testsupport::readAll(log());
        EXPECT_TRUE(written.contains("TDevCompareApplicationModule.destroy")) << written.toStdString();
        return written;
    }
};

TEST_F(QuelvarCompareWindow, AFileCompareWithoutAReportShowsItsResultPage)
{
    copyForm(QStringLiteral("orders.fmb"));
    copyForm(QStringLiteral("copy.fmb"), "Order Entry (edited)");
    showResultPage({QStringLiteral("MODULE1=") + m_work.file(QStringLiteral("orders.fmb")),
                    QStringLiteral("MODULE2=") + m_work.file(QStringLiteral("copy.fmb"))},
                   QStringLiteral("window-compare-files.png"));
}

TEST_F(QuelvarCompareWindow, AThreeWayFolderCompareWithADamagedFileShowsItsResultPage)
{
    copyForm(QStringLiteral("base/orders.fmb"));
    copyForm(QStringLiteral("old/orders.fmb"), "Order Entry (old)");
    copyForm(QStringLiteral("new/orders.fmb"), "Order Entry (new)");
    // One changed byte breaks the new form's check: it fails to load.
    QByteArray damaged = testsupport::readAll(m_work.file(QStringLiteral("new/orders.fmb")));
    ASSERT_TRUE(damaged.contains("Order Entry (new)"));
    damaged.replace("Order Entry (new)", "Order Entry (nex)");
    m_work.write(QStringLiteral("new/orders.fmb"), damaged);

    showResultPage({QStringLiteral("DIRECTORY1=") + m_work.file(QStringLiteral("old")),
                    QStringLiteral("DIRECTORY2=") + m_work.file(QStringLiteral("new")),
                    QStringLiteral("DIRECTORYBASE=") + m_work.file(QStringLiteral("base"))},
                   QStringLiteral("window-compare-folders-damaged.png"));
}

TEST_F(QuelvarCompareWindow, MovedItemsShowInTheDifferenceCanvasViewerOfTheCanvas)
{
    copyForm(QStringLiteral("orders.fmb"));
    // The order total and the paid box move left on the main canvas.
    copyForm(QStringLiteral("moved.fmb"), [](QByteArray &source) {
        for (const char *name : {"TOTAL", "PAID"}) {
            const qsizetype at = source.indexOf("<<\"" + QByteArray(name) + "\">>");
            ASSERT_GE(at, 0) << name;
            const qsizetype x = source.indexOf("X_POS = 480", at);
            ASSERT_GT(x, at) << name;
            source.replace(x, 11, "X_POS = 380");
        }
    });
    // "Mark Differences" as an earlier run left it: on.
    saveSettings({{settingsKey(), QStringLiteral("DevCompareDiffMapVisible"), RegistryValue::fromInteger(1)}});
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=") + m_work.file(QStringLiteral("orders.fmb")),
           QStringLiteral("MODULE2=") + m_work.file(QStringLiteral("moved.fmb"))});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForLog(quelvar, "TFrameDevCompare.create").contains("TFrameDevCompare.create"));

    ASSERT_TRUE(openMainCanvasPictureViewer(quelvar, display, window)) << testsupport::readAll(log()).toStdString();

    // Both pictures, the new one in front, each tinted red where the items moved.
    const auto photograph = [&display](const QString &name) {
        const QString file = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots/") + name;
        QFile::remove(file);
        display.shot(name);
        return QImage(file);
    };
    const auto tinted = [](const QImage &screen) {
        int count = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const QColor c = screen.pixelColor(x, y);
                if (c.red() > c.green() + 50 && c.red() > c.blue() + 50)
                    ++count;
            }
        return count;
    };
    const QImage newSide = photograph(QStringLiteral("window-compare-canvas-difference.png"));
    ASSERT_FALSE(newSide.isNull());
    EXPECT_GT(tinted(newSide), 500) << "no difference map on the new picture";
    // The tab "Old Module" at the page's top left.
    display.click(window, 48, 122);
    const QImage oldSide = photograph(QStringLiteral("window-compare-canvas-difference-old.png"));
    ASSERT_FALSE(oldSide.isNull());
    EXPECT_GT(tinted(oldSide), 500) << "no difference map on the old picture";
    EXPECT_NE(oldSide, newSide) << "the old picture did not come to the front";

    closeAndExpectEnd(quelvar, display, window);
}

} // namespace

namespace {

// Waits on the pages the debug log shows as created.
class QuelvarPagesWindow : public quelvarwindow::QuelvarWindow
{
protected:
    // Waits until the debug log shows the count of pages of the class created; the log.
    QByteArray waitForPages(QProcess &quelvar, const char *pageClass, qsizetype count)
    {
        const QByteArray created = QByteArray(pageClass) + ".create";
        const QByteArray written = waitForLog(quelvar, created.constData(), count);
        EXPECT_GE(written.count(created), count) << written.toStdString();
        return written;
    }
    using QuelvarWindow::pagesCreated;
    qsizetype pagesCreated(const char *pageClass) const
    {
        return testsupport::readAll(log()).count(QByteArray(pageClass) + ".create");
    }
};

} // namespace

namespace {

class QuelvarSelectorWindow : public QuelvarPagesWindow
{
protected:
    void SetUp() override
    {
        QuelvarPagesWindow::SetUp();
        // The 12c home is ORACLE_HOME; the 6i home is found on the PATH.
        m_env.insert(QStringLiteral("PATH"),
                     e2etest::homeOf(QStringLiteral("6i")) + QStringLiteral("/bin:/usr/bin:/bin"));
    }
};

TEST_F(QuelvarSelectorWindow, WithoutAChoiceTheSelectorAsksAndTheChosenInstallationIsUsedAndKept)
{
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {});
    const QString selector = display.waitForWindow(QStringLiteral("^Quelvar V"));
    ASSERT_FALSE(selector.isEmpty()) << "no selector window appeared: " << quelvar.readAllStandardError().toStdString();
    waitForLog(quelvar, "TFrameAPISelector.create");
    display.shot(QStringLiteral("window-api-selector.png"));

    // "Always use this API version ..." at the bottom left, then the second
    // installation's button (60 pixels high, 90 apart from 210 down): the 6i home's.
    // The start page takes the selector's tab.
    display.click(selector, 57, 687);
    display.click(selector, 520, 330);
    const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms6i\\)$"));
    EXPECT_FALSE(window.isEmpty()) << "the chosen installation was not used: " << testsupport::readAll(log()).toStdString();
    waitForPages(quelvar, "TFrameNew", 1);
    display.shot(QStringLiteral("window-api-selector-chosen.png"));
    // Closing the window that took the choice ends the program.
    closeAndExpectEnd(quelvar, display, window);

    const auto location = storedValue(QStringLiteral("FormsAPI_Location"));
    ASSERT_TRUE(location.has_value());
    EXPECT_TRUE(location->text.startsWith(e2etest::homeOf(QStringLiteral("6i")))) << location->text.toStdString();
    const auto dontAsk = storedValue(QStringLiteral("FormsAPI_VersionDontAsk"));
    ASSERT_TRUE(dontAsk.has_value());
    EXPECT_EQ(dontAsk->number, 1);

    // The next start uses the kept choice without asking.
    const QByteArray firstLog = testsupport::readAll(log());
    EXPECT_TRUE(firstLog.contains("TAPISelectorApplicationModule")) << firstLog.toStdString();
    QFile::remove(log());
    QProcess again;
    start(again, display, {});
    const QString next = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms6i\\)$"));
    EXPECT_FALSE(next.isEmpty()) << "the kept choice was not used: " << again.readAllStandardError().toStdString();
    waitForPages(again, "TFrameNew", 1);
    EXPECT_FALSE(testsupport::readAll(log()).contains("TAPISelectorApplicationModule"))
        << testsupport::readAll(log()).toStdString();
    closeAndExpectEnd(again, display, next);
}

// A file on the command line, the installation chosen in the selector: the file's
// page opens, and the start page that took the selector's tab goes, as in a
// start that needs no choice.
// The selector waits for a person in a loop of its own: a stop signal there ends
// the program at once, with the signal's exit code, for a plain start and for a
// command waiting for its installation.
TEST_F(QuelvarSelectorWindow, AStopSignalAtTheSelectorEndsTheProgramAtOnce)
{
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString script = m_work.write(QStringLiteral("job.p2s"), "LogAdd('ran');");
    const QList<QStringList> runs{{}, {QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + script, QStringLiteral("SHOWSCRIPTLOG")}};
    for (const QStringList &arguments : runs) {
        for (const int signalNumber : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString() + " signal " + std::to_string(signalNumber));
            QFile::remove(log());
            QProcess quelvar;
            start(quelvar, display, arguments);
            const QByteArray shown = waitForLog(quelvar, "TFrameAPISelector.create");
            ASSERT_TRUE(shown.contains("TFrameAPISelector.create")) << quelvar.readAllStandardError().toStdString();
            QElapsedTimer clock;
            clock.start();
            ::kill(pid_t(quelvar.processId()), signalNumber);
            // The selector's module goes once the program's loop has ended: the
            // stop's own time, without the end of the process (which a sanitizer
            // build spends checking for leaks).
            const qint64 stopped =
                e2etest::msUntilFileHolds(quelvar, log(), "TAPISelectorApplicationModule.destroy", clock);
            ASSERT_TRUE(e2etest::waitForEnd(quelvar)) << "the selector held the program";
            const qint64 took = clock.elapsed();
            const QString errors = QString::fromUtf8(quelvar.readAllStandardError());
            EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(quelvar.exitCode(), 128 + signalNumber) << errors.toStdString();
            e2etest::expectNoSanitizerReport(errors);
            EXPECT_FALSE(QFileInfo::exists(m_work.file(QStringLiteral("job.log")))) << "the script ran";
            EXPECT_GE(stopped, 0) << testsupport::readAll(log()).toStdString();
            // Within a second; a sanitizer build on a busy machine is given more,
            // the selector that did not listen held the program for ever.
            EXPECT_LT(stopped, SanitizedBuild ? 15000 : 1000);
            if (!SanitizedBuild) {
                EXPECT_LT(took, 1000);
            }
            std::cout << "[          ] stopped " << stopped << " ms after the signal, ended after " << took << " ms\n";
        }
    }
}

TEST_F(QuelvarSelectorWindow, AFileOpensInPlaceOfTheStartPageTheSelectorLeaves)
{
    const QString form = m_work.file(QStringLiteral("orders.fmb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/orders.fmb"), form));
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {form});
    const QString selector = display.waitForWindow(QStringLiteral("^Quelvar V"));
    ASSERT_FALSE(selector.isEmpty()) << "no selector window appeared: " << quelvar.readAllStandardError().toStdString();
    waitForLog(quelvar, "TFrameAPISelector.create");
    // The first installation's button: the 12c home's.
    display.click(selector, 520, 240);
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << "the chosen installation was not used: " << testsupport::readAll(log()).toStdString();
    // The selector's page, the start page in its place and the file's page.
    waitForPagesCreated(quelvar, 3);
    const QByteArray written = waitForLog(quelvar, "TNewApplicationModule.destroy");
    EXPECT_TRUE(written.contains("TNewApplicationModule.destroy")) << "the start page stayed beside the file's page";
    display.shot(QStringLiteral("window-api-selector-file.png"));
    closeAndExpectEnd(quelvar, display, window);
}

} // namespace

namespace {

class QuelvarSettingsWindow : public QuelvarPagesWindow
{
protected:
    // Opens the settings page through the start page's "Options" button (right
    // in the header) and its first entry, "Options & Settings", just below it.
    void openSettings(QProcess &quelvar, const e2etest::VirtualDisplay &display, const QString &window)
    {
        waitForLog(quelvar, "TFrameNew.create");
        const qsizetype pages = pagesCreated("TFrameSettings");
        // Right after the start page was made its band may not take clicks yet (a
        // sanitizer build on a busy machine draws late), so the menu is asked again
        // until the page comes; a click on the band's button closes a menu left open.
        for (int attempt = 0; attempt < 5 && pagesCreated("TFrameSettings") <= pages; ++attempt) {
            display.click(window, 1013, 71);
            display.click(window, 1040, 120);
            for (int round = 0; round < 100 && pagesCreated("TFrameSettings") <= pages; ++round) {
                if (quelvar.waitForFinished(100))
                    break;
            }
        }
        EXPECT_GT(pagesCreated("TFrameSettings"), pages) << "the settings page did not open";
    }
};

TEST_F(QuelvarSettingsWindow, ASettingChangedOnItsPageIsSavedAndReadBackAtTheNextStart)
{
    const e2etest::VirtualDisplay display;
    {
        QProcess quelvar;
        const QString window = startMainWindow(quelvar, display);
        ASSERT_FALSE(window.isEmpty());
        openSettings(quelvar, display, window);
        // "Disable installation path warning ...", the second check box, then "OK":
        // the start page takes the tab again.
        const qsizetype pages = pagesCreated("TFrameNew");
        display.click(window, 242, 252);
        display.click(window, 866, 679);
        waitForPages(quelvar, "TFrameNew", pages + 1);
        closeAndExpectEnd(quelvar, display, window);
    }
    const auto saved = storedValue(QStringLiteral("IgnoreInstallPathWarning"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->number, 1);

    // The next start reads it back: the page shows the box ticked (see the
    // screenshot), and leaving with "Cancel" keeps it.
    QFile::remove(log());
    QProcess again;
    const QString window = startMainWindow(again, display);
    ASSERT_FALSE(window.isEmpty());
    openSettings(again, display, window);
    display.shot(QStringLiteral("window-settings-read-back.png"));
    const qsizetype pages = pagesCreated("TFrameNew");
    display.click(window, 966, 679);
    waitForPages(again, "TFrameNew", pages + 1);
    closeAndExpectEnd(again, display, window);
    EXPECT_EQ(storedValue(QStringLiteral("IgnoreInstallPathWarning"))->number, 1);
}

} // namespace
