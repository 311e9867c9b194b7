// "Expand All" on a folder compare of many changed forms, with real keys: the page
// reads each form again as it opens it, and lets go of the forms beyond its budget.
// While it runs the window answers a key at once; it ends in about the time the
// rows took to show; and the page's memory stays near that of the command-line
// compare of the same folders.
//
// The key that tells whether the window answers is F1: the page opens its help
// through the desktop's opener of files, which is replaced by a script that writes
// down each URL it is given.
#include "quelvar_window_fixture.h"

#include "core/system/sanitizedbuild.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

using quelvarwindow::MainWindowTitle;
using quelvarwindow::QuelvarWindow;

// The folders' row of the compare tree (the first) and the side bar's "Expand all"
// button, in the 1062 x 707 window.
constexpr int ComparedFoldersRowX = 200;
constexpr int ComparedFoldersRowY = 139;
constexpr int ExpandAllButtonX = 20;
constexpr int ExpandAllButtonY = 157;
// A second for the window to answer; a sanitizer build on a busy machine is given more
// (see keyAnswerLimitMs).
constexpr qint64 KeyAnswerLimitMs = SanitizedBuild ? 5000 : 1000;

// The sanitizer build checks our code many times over and not Qt's layout, so on a
// loaded machine it opens a form in seconds: its limit grows with the pace of the run,
// measured by the time the rows took (an eighth of it; on an idle machine the rows of
// 40 forms take 18 s and the slowest answer 0.1 s, on one running eight tests beside
// it 54 s and 6.3 s). The release build keeps its one second.
qint64 keyAnswerLimitMs(qint64 rowsTook)
{
    return SanitizedBuild ? std::max(KeyAnswerLimitMs, rowsTook / 8) : KeyAnswerLimitMs;
}
// The pause between an answer and the next key.
constexpr qint64 KeyPauseMs = 500;
// How many changed forms the folders hold: a sanitizer build, many times slower at
// reading forms, has fewer.
constexpr int ChangedForms = SanitizedBuild ? 40 : 300;

class QuelvarComparePageWindow : public QuelvarWindow
{
protected:
    // The folders old and new of the work folder with the forms, each a copy of the
    // sample order form with an item width of its own on both sides (no two forms are
    // the same files) and two more widths changed in the new one. The forms are
    // written in their text form and made modules by one batch run per folder.
    void changedForms(int count)
    {
        ASSERT_TRUE(QDir(m_work.path()).mkpath(QStringLiteral("source")));
        const QString source = m_work.file(QStringLiteral("source/orders.fmb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/orders.fmb"), source));
        ASSERT_EQ(brevant(source), 0);
        const QList<QByteArray> lines = testsupport::readAll(m_work.file(QStringLiteral("source/orders.fmt"))).split('\n');
        ASSERT_GT(lines.size(), 10);
        static const QRegularExpression widthLine(QStringLiteral("^(\\s*D2FP_WIDTH = )(\\d+)(\r?)$"));
        QList<int> widths;
        for (int l = 0; l < lines.size(); ++l)
            if (widthLine.match(QString::fromUtf8(lines[l])).hasMatch())
                widths << l;
        ASSERT_GT(widths.size(), 3);
        const auto widened = [&](QList<QByteArray> text, int line, int by) {
            const QRegularExpressionMatch m = widthLine.match(QString::fromUtf8(text[line]));
            text[line] = (m.captured(1) + QString::number(m.captured(2).toInt() + by) + m.captured(3)).toUtf8();
            return text;
        };
        for (const QString &side : {QStringLiteral("old"), QStringLiteral("new")}) {
            ASSERT_TRUE(QDir(m_work.path()).mkpath(QStringLiteral("text") + side));
            ASSERT_TRUE(QDir(m_work.path()).mkpath(side));
            // The forms find the library they attach beside them.
            for (const QString &library : {QStringLiteral("orders_lib.pll"), QStringLiteral("standard.olb")})
                ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/") + library,
                                        m_work.file(side + QLatin1Char('/') + library)));
        }
        const qsizetype n = widths.size();
        for (int f = 0; f < count; ++f) {
            // Width f % n widened by 10 + f / n: each form its own pair.
            const QList<QByteArray> old = widened(lines, widths[f % n], 10 + int(f / n));
            const QList<QByteArray> changed = widened(widened(old, widths[(f * 7 + 1) % n], 1), widths[(f * 7 + 3) % n], 2);
            const QString name = QStringLiteral("orders_%1.fmt").arg(f, 3, 10, QLatin1Char('0'));
            m_work.write(QStringLiteral("textold/") + name, old.join('\n'));
            m_work.write(QStringLiteral("textnew/") + name, changed.join('\n'));
        }
        for (const QString &side : {QStringLiteral("old"), QStringLiteral("new")}) {
            QProcess batch;
            batch.setProcessEnvironment(m_env);
            batch.setWorkingDirectory(m_work.path());
            batch.start(QStringLiteral(QUELVAR_QUELVAR),
                        {QStringLiteral("BATCH"), QStringLiteral("MODE=CONVERT"), QStringLiteral("CONVERTMODE=TextToBinary"),
                         QStringLiteral("DIRECTORY=") + m_work.file(QStringLiteral("text") + side),
                         QStringLiteral("FILEMASK=*.fmt"), QStringLiteral("TARGETDIR=") + m_work.file(side),
                         QStringLiteral("OUT=") + m_work.file(QStringLiteral("convert-") + side + QStringLiteral(".txt"))});
            ASSERT_TRUE(batch.waitForFinished(600000));
            ASSERT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
            ASSERT_EQ(QDir(m_work.file(side)).entryList({QStringLiteral("orders_*.fmb")}, QDir::Files).size(), count);
        }
    }

    // The command-line compare of the folders with a text report, as a person runs it;
    // its peak memory in kB as /usr/bin/time gives it, -1 when that failed.
    qint64 commandPeakKb()
    {
        const QString peak = m_work.file(QStringLiteral("command-peak.txt"));
        QProcess command;
        command.setProcessEnvironment(m_env);
        command.setWorkingDirectory(m_work.path());
        command.start(QStringLiteral("/usr/bin/time"),
                      {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), peak,
                       QStringLiteral(QUELVAR_QUELVAR), QStringLiteral("COMPARE"),
                       QStringLiteral("DIRECTORY1=") + m_work.file(QStringLiteral("old")),
                       QStringLiteral("DIRECTORY2=") + m_work.file(QStringLiteral("new")),
                       QStringLiteral("OUT=") + m_work.file(QStringLiteral("report.txt"))});
        if (!command.waitForFinished(600000) || command.exitCode() != 0) {
            ADD_FAILURE() << command.readAllStandardError().toStdString();
            return -1;
        }
        bool ok = false;
        const qint64 kb = testsupport::readAll(peak).trimmed().split('\n').last().toLongLong(&ok);
        return ok ? kb : -1;
    }

    // The peak memory of the running program in kB (VmHWM), -1 when it cannot be read.
    static qint64 peakKbOf(const QProcess &process)
    {
        static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
        const QRegularExpressionMatch m = hwm.match(QString::fromUtf8(
            testsupport::readAll(QStringLiteral("/proc/%1/status").arg(process.processId()))));
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    }

    qsizetype logged(const char *text) const { return testsupport::readAll(log()).count(text); }
};

TEST_F(QuelvarComparePageWindow, ExpandAllOnManyChangedFormsKeepsTheWindowAnsweringAndSmall)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable())
        GTEST_SKIP() << "/usr/bin/time measures the command's memory";
    replaceTheOpener();
    changedForms(ChangedForms);
    if (HasFatalFailure())
        return;
    const qint64 commandKb = commandPeakKb();
    ASSERT_GT(commandKb, 0);
    EXPECT_TRUE(testsupport::readAll(m_work.file(QStringLiteral("report.txt")))
                    .contains(QStringLiteral("orders_%1.fmb").arg(ChangedForms - 1, 3, 10, QLatin1Char('0')).toUtf8()));

    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QFile::remove(log());
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("COMPARE"), QStringLiteral("DIRECTORY1=") + m_work.file(QStringLiteral("old")),
           QStringLiteral("DIRECTORY2=") + m_work.file(QStringLiteral("new"))});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
    QElapsedTimer rowsClock;
    rowsClock.start();
    // The run of every form may take minutes on a slow build: up to ten are waited for.
    for (int round = 0; round < 6000 && !logged("TFrameDevCompare.compareEnded"); ++round)
        if (quelvar.waitForFinished(100))
            break;
    const qint64 rowsTook = rowsClock.elapsed();
    const QByteArray ended = testsupport::readAll(log());
    ASSERT_TRUE(ended.contains("TFrameDevCompare.compareEnded")) << ended.toStdString();
    ASSERT_GE(answerToAKey(quelvar, display, window), 0) << "F1 opened no help";

    // The folders' row, then "Expand all" in the side bar.
    display.click(window, ComparedFoldersRowX, ComparedFoldersRowY);
    QElapsedTimer expandClock;
    expandClock.start();
    display.click(window, ExpandAllButtonX, ExpandAllButtonY);
    QList<qint64> answers;
    bool shot = false;
    while (!logged("TFrameDevCompare.expandedAll") && expandClock.elapsed() < 20 * 60000) {
        const qint64 answer = answerToAKey(quelvar, display, window);
        if (answer < 0)
            break;
        answers << answer;
        if (!shot && logged("TFrameDevCompare.expandedAll") == 0) {
            display.shot(QStringLiteral("window-compare-expand-all.png"));
            shot = true;
        }
        // The next key half a second later, as a person presses them: each help opened
        // starts a process from the page's, which costs the window's thread time of its own.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < KeyPauseMs && !logged("TFrameDevCompare.expandedAll"))
            if (quelvar.waitForFinished(20))
                break;
    }
    const qint64 expandTook = expandClock.elapsed();
    const qint64 pageKb = peakKbOf(quelvar);
    const QByteArray written = testsupport::readAll(log());
    // The forms and the two libraries beside them.
    ASSERT_TRUE(written.contains("TFrameDevCompare.expandedAll: " + QByteArray::number(ChangedForms + 2) + " files opened"))
        << written.toStdString();
    const qint64 slowest = answers.isEmpty() ? -1 : *std::max_element(answers.begin(), answers.end());
    std::cout << "[          ] " << ChangedForms << " forms: rows shown in " << rowsTook << " ms, Expand All in " << expandTook
              << " ms, " << answers.size() << " keys answered, the slowest in " << slowest << " ms; peak "
              << pageKb / 1024 << " MB, the command's " << commandKb / 1024 << " MB\n";
    RecordProperty("expand all ms", int(expandTook));
    RecordProperty("page peak kB", int(pageKb));
    RecordProperty("command peak kB", int(commandKb));

    EXPECT_FALSE(answers.isEmpty());
    EXPECT_GE(slowest, 0);
    EXPECT_LT(slowest, keyAnswerLimitMs(rowsTook));
    // Opening every form costs about what showing the rows cost.
    EXPECT_LT(expandTook, 2 * rowsTook + KeyAnswerLimitMs);
    // The page keeps the forms it opens within the command's budget.
    ASSERT_GT(pageKb, 0);
    EXPECT_LE(pageKb, commandKb * 3 / 2);
    const qint64 afterwards = answerToAKey(quelvar, display, window);
    EXPECT_GE(afterwards, 0);
    EXPECT_LT(afterwards, keyAnswerLimitMs(rowsTook));
    closeAndExpectEnd(quelvar, display, window);
}

} // namespace
