// Whole-page actions on a search result page of many thousands of hits, with real
// keys: every row selected with Ctrl+A, then removed with Delete, filtered with
// "Show Only Warnings" or searched again with F5. While the action runs and after
// it the window answers a key at once, and the action leaves the page as it should.
//
// The key that tells whether the window answers is F1: the page opens its help
// through the desktop's opener of files, which is replaced by a script that
// writes down each URL it is given.
#include "quelvar_window_fixture.h"

#include "core/system/sanitizedbuild.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

using quelvarwindow::MainWindowTitle;
using quelvarwindow::QuelvarWindow;

// The search result page's first row (the first file) in the 1062 x 707 window.
constexpr int FirstRowX = 200;
constexpr int FirstRowY = 144;
// A second for the window to answer; a sanitizer build on a busy machine is given
// more, a page that works through the rows one at a time holds the window for minutes.
constexpr qint64 AnswerLimitMs = SanitizedBuild ? 5000 : 1000;
// An action costs at most twice what showing the rows cost. A sanitizer build checks
// our code and not Qt's, so a refresh (our search run again) weighs more there
// against the rows (mostly Qt's layout) than in the build people run.
constexpr qint64 ActionTimesRows = SanitizedBuild ? 4 : 2;

class QuelvarWholePageWindow : public QuelvarWindow
{
protected:
    // A folder of the work folder with the text files, each with a hit on every line.
    QString textFilesWithHits(const QString &name, int files, int linesPerFile)
    {
        QByteArray text;
        for (int i = 0; i < linesPerFile; ++i)
            text += "    zqxhit_" + QByteArray::number(i) + " := " + QByteArray::number(i) + ";\n";
        const QString folder = m_work.file(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (int f = 0; f < files; ++f)
            m_work.write(name + QStringLiteral("/unit%1.sql").arg(f, 3, 10, QLatin1Char('0')), text);
        return folder;
    }

    // The file names the clipboard holds, waiting up to a minute for the program to
    // have taken the keys that copy them.
    QStringList copiedNames(QProcess &quelvar, const e2etest::VirtualDisplay &display)
    {
        QByteArray copied;
        for (int round = 0; round < 600 && copied.isEmpty(); ++round) {
            copied = display.clipboard(m_work.file(QStringLiteral("clipboard.txt")));
            if (copied.isEmpty() && quelvar.waitForFinished(100))
                break;
        }
        return QString::fromUtf8(copied).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Waits until the debug log holds the text more than count times; the time it took.
    qint64 waitForMore(QProcess &quelvar, const char *text, qsizetype count)
    {
        QElapsedTimer clock;
        clock.start();
        waitForLog(quelvar, text, count + 1);
        return clock.elapsed();
    }
};

TEST_F(QuelvarWholePageWindow, ActionsOnEveryRowKeepTheWindowAnswering)
{
    replaceTheOpener();
    const struct
    {
        const char *action;
        const char *keys;
        int files;
        int linesPerFile;
        // What the page logs when it is done, and what it then says of its top rows.
        const char *done;
        const char *leaves;
    } cases[] = {
        // Every file goes with its rows.
        {"Delete", "Delete", 40, 210, "TFramePowerSearch.removed: ", "TFramePowerSearch.removed: 0 top rows left"},
        // No file had a warning: no row stays shown. The filter passes over every row.
        {"Show Only Warnings", "ctrl+2", 240, 420, "TFramePowerSearch.filtered: ",
         "TFramePowerSearch.filtered: 0 top rows shown"},
        // Every file is searched again and its rows replaced; every file stays.
        {"Refresh", "F5", 120, 420, "TFramePowerSearch.refreshed: ",
         "TFramePowerSearch.refreshed: 120 top rows shown"},
    };
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        const int files = c.files;
        const QString folder = textFilesWithHits(QString::fromLatin1(c.keys), files, c.linesPerFile);
        QFile::remove(log());
        QProcess quelvar;
        start(quelvar, display,
              {QStringLiteral("SEARCH"), QStringLiteral("SEARCHTERM=zqxhit"), QStringLiteral("DIRECTORY=") + folder});
        const QString window = display.waitForWindow(MainWindowTitle);
        ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
        QElapsedTimer rowsClock;
        rowsClock.start();
        const QByteArray shown = waitForLog(quelvar, "TFramePowerSearch.rowsShown");
        const qint64 rowsTook = rowsClock.elapsed();
        ASSERT_TRUE(shown.contains(QByteArray("TFramePowerSearch.rowsShown: ") + QByteArray::number(files)))
            << shown.toStdString();
        ASSERT_TRUE(shown.contains(" and located " + QByteArray::number(files * c.linesPerFile) + " hits."))
            << shown.toStdString();
        // The probe itself works before the action.
        ASSERT_GE(answerToAKey(quelvar, display, window), 0) << "F1 opened no help";

        // Ctrl+A in the tree selects every file, as "Copy selected filenames" shows.
        display.click(window, FirstRowX, FirstRowY);
        display.key(window, QStringLiteral("ctrl+a"));
        display.key(window, QStringLiteral("ctrl+y"));
        EXPECT_EQ(copiedNames(quelvar, display).size(), files);

        const qsizetype doneBefore = testsupport::readAll(log()).count(c.done);
        QElapsedTimer actionClock;
        actionClock.start();
        display.key(window, QString::fromLatin1(c.keys));
        const qint64 whileRunning = answerToAKey(quelvar, display, window);
        waitForMore(quelvar, c.done, doneBefore);
        const qint64 actionTook = actionClock.elapsed();
        const qint64 afterwards = answerToAKey(quelvar, display, window);
        display.shot(QStringLiteral("window-search-whole-page-%1.png")
                         .arg(QString::fromLatin1(c.keys).replace(QLatin1Char('+'), QLatin1Char('-'))));
        std::cout << "[          ] " << c.action << ": rows shown in " << rowsTook << " ms, done in " << actionTook
                  << " ms, a key answered in " << whileRunning << " ms while it ran and " << afterwards
                  << " ms after\n";
        RecordProperty(std::string("action ms, ") + c.action, int(actionTook));

        const QByteArray written = testsupport::readAll(log());
        EXPECT_EQ(written.count(c.done), doneBefore + 1) << written.toStdString();
        EXPECT_TRUE(written.contains(c.leaves)) << written.toStdString();
        EXPECT_GE(whileRunning, 0);
        EXPECT_LT(whileRunning, AnswerLimitMs);
        EXPECT_GE(afterwards, 0);
        EXPECT_LT(afterwards, AnswerLimitMs);
        // The action costs about what showing the rows cost, not one pass per row.
        EXPECT_LT(actionTook, ActionTimesRows * rowsTook + AnswerLimitMs);
        closeAndExpectEnd(quelvar, display, window);
    }
}

} // namespace
