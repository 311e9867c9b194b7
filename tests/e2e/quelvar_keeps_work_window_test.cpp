// Whole-program runs in a window where a person's work is at stake: a button of
// the merge editor pressed on a canvas's picture row, Abort pressed while a search
// shows its first hits, F5 and Del with unsaved edits, and merges saved under new
// names on the compare page.
#include "quelvar_window_fixture.h"

#include "core/system/sanitizedbuild.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QRegularExpressionMatchIterator>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <utility>

namespace {

using quelvarwindow::QuelvarWindow;

using quelvarwindow::MainWindowTitle;

// Places in the 1062 x 707 window: "Delete" of the new module's row in the merge
// editor.
constexpr int DeleteNewX = 914;
constexpr int DeleteNewY = 691;
// The search result page's first row (the file) and the property viewer's "Ok".
constexpr int FileRowY = 144;
constexpr int OkX = 991;
constexpr int OkY = 687;
// The first line of the property viewer's editor.
constexpr int EditorLineY = 116;
// The merge editor's copy buttons of a compare of two modules (old to new at the
// left of the values, new to old at their right), a row of the compare tree below
// the file's row, the first tab of the window and the difference canvas viewer's
// "Old Module" tab.
constexpr int CopyOldToNewX = 80;
constexpr int CopyNewToOldX = 829;
constexpr int CopyY = 678;
constexpr int TreeRowY = 157;
constexpr int FirstTabX = 100;
constexpr int TabY = 14;
constexpr int OldModuleTabX = 48;
constexpr int OldModuleTabY = 122;

class QuelvarKeepsWorkWindow : public QuelvarWindow
{
protected:
    QString sample() const { return QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/orders.fmb"); }

    // Where the task panel shows "Abort" once the first hits came in, as the
    // debug log tells (the panel's place depends on the panels above it); a
    // null point when the search ended first.
    QPoint abortOnceHitsCameIn(QProcess &quelvar)
    {
        const QByteArray written = waitForLog(quelvar, "TFramePowerSearch.firstHits");
        static const QRegularExpression place(QStringLiteral("TApplicationFrameMessage\\.abortAt: (\\d+) (\\d+)"));
        QPoint last;
        QRegularExpressionMatchIterator it = place.globalMatch(QString::fromUtf8(written));
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            last = QPoint(match.captured(1).toInt(), match.captured(2).toInt());
        }
        if (!written.contains("TFramePowerSearch.firstHits") || written.contains("TFramePowerSearch.searchEnded"))
            return {};
        return last;
    }

    // The program's search holds at the middle file until it is stopped: Abort is
    // pressed while files are left, however fast the build searches.
    void holdSearchHalfway(int files) { m_env.insert(QStringLiteral("QUELVAR_TEST_HOLD_SEARCH"), QString::number(files / 2)); }

    // Folder "many" of the work folder with the files, each a copy of the form.
    QString manyForms(const QString &form, int files)
    {
        const QString folder = m_work.file(QStringLiteral("many"));
        EXPECT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < files; ++i)
            EXPECT_TRUE(QFile::copy(form, folder + QStringLiteral("/orders%1.fmb").arg(i, 3, 10, QLatin1Char('0'))));
        return folder;
    }

    // Abort pressed while the search runs, once hits came in: the hits found so far
    // stay on the result page, which says that the search was stopped, and the tab
    // does not go back to the parameters. The time from the click to the page's
    // answer.
    qint64 abortAndExpectHitsKept(QProcess &quelvar, const e2etest::VirtualDisplay &display, const QString &window,
                                  int files, const QString &shots)
    {
        const QPoint abort = abortOnceHitsCameIn(quelvar);
        if (abort.isNull()) {
            ADD_FAILURE() << "no hits came in while the search ran: " << testsupport::readAll(log()).toStdString();
            return -1;
        }
        // Photographed after the click: a photograph waits until the window is at rest.
        QElapsedTimer clock;
        clock.start();
        display.click(window, abort.x(), abort.y());
        const QByteArray written = waitForLog(quelvar, "TFramePowerSearch.searchStopped");
        const qint64 answered = clock.elapsed();
        display.shot(shots + QStringLiteral("-stopped.png"));
        static const QRegularExpression stopped(
            QStringLiteral("searchStopped: Stopped after searching \\[(\\d+) of (\\d+) files\\].* and located (\\d+) hits\\."));
        const QRegularExpressionMatch match = stopped.match(QString::fromUtf8(written));
        if (!match.hasMatch()) {
            ADD_FAILURE() << written.toStdString();
            return -1;
        }
        EXPECT_GT(match.captured(1).toInt(), 0);
        EXPECT_LT(match.captured(1).toInt(), files);
        EXPECT_EQ(match.captured(2).toInt(), files);
        EXPECT_GT(match.captured(3).toInt(), 0);
        // No parameter page took the result page's place.
        EXPECT_FALSE(written.contains("TFramePowerSearchParam")) << written.toStdString();
        return answered;
    }
};

// The picture row below a canvas stands on the canvas's own object: its "Delete"
// in the merge editor deletes nothing, so the module stays unchanged and closing
// the window asks nothing.
TEST_F(QuelvarKeepsWorkWindow, DeleteOnACanvasPictureRowLeavesTheCanvas)
{
    // The libraries the form refers to lie beside it: no message about missing
    // references takes room from the merge editor, whose buttons stay in place.
    for (const QString &library : {QStringLiteral("orders_lib.pll"), QStringLiteral("standard.olb")})
        ASSERT_TRUE(QFile::copy(QFileInfo(sample()).dir().filePath(library), m_work.file(library)));
    copyForm(QStringLiteral("orders.fmb"), {});
    // The order total moves left: the main canvas's picture differs.
    copyForm(QStringLiteral("moved.fmb"), [](QByteArray &source) {
        const qsizetype at = source.indexOf("<<\"TOTAL\">>");
        ASSERT_GE(at, 0);
        const qsizetype x = source.indexOf("X_POS = 480", at);
        ASSERT_GT(x, at);
        source.replace(x, 11, "X_POS = 380");
    });
    const QByteArray before = testsupport::readAll(m_work.file(QStringLiteral("moved.fmb")));
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=") + m_work.file(QStringLiteral("orders.fmb")),
           QStringLiteral("MODULE2=") + m_work.file(QStringLiteral("moved.fmb"))});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForLog(quelvar, "TFrameDevCompare.create").contains("TFrameDevCompare.create"));
    // The picture row reached from the tree opens its viewer, which shows that the
    // picture row is the current one; Escape closes the viewer again.
    ASSERT_TRUE(openMainCanvasPictureViewer(quelvar, display, window)) << testsupport::readAll(log()).toStdString();
    display.key(window, QStringLiteral("Escape"));
    ASSERT_TRUE(waitForLog(quelvar, "TFrameDiffCanvasShow.destroy").contains("TFrameDiffCanvasShow.destroy"))
        << testsupport::readAll(log()).toStdString();
    display.shot(QStringLiteral("window-compare-picture-row.png"));
    // "Delete" of the new module's row in the merge editor below the tree.
    display.click(window, DeleteNewX, DeleteNewY);
    quelvar.waitForFinished(1000);
    display.shot(QStringLiteral("window-compare-picture-row-delete.png"));

    closeAndExpectEnd(quelvar, display, window);
    EXPECT_EQ(testsupport::readAll(m_work.file(QStringLiteral("moved.fmb"))), before);
}

// Abort while the search runs: the hits found so far stay on the result page, which
// says that the search was stopped, and the tab does not go back to the parameters.
TEST_F(QuelvarKeepsWorkWindow, AbortKeepsTheHitsFoundSoFar)
{
    const int files = 300;
    const QString folder = manyForms(sample(), files);
    holdSearchHalfway(files);
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("SEARCH"), QStringLiteral("SEARCHTERM=order_total"), QStringLiteral("DIRECTORY=") + folder});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
    abortAndExpectHitsKept(quelvar, display, window, files, QStringLiteral("window-search"));
    closeAndExpectEnd(quelvar, display, window);
}

// A search of many forms with a great many hits: Abort pressed while the rows come
// in is answered at once, and what was found stays. The forms and hits a run takes
// can be set (QUELVAR_ABORT_FORMS, QUELVAR_ABORT_HITS); 300 forms with 100,000
// hits by hand, fewer on a small test machine.
TEST_F(QuelvarKeepsWorkWindow, AbortWhileAGreatManyHitsComeInAnswersAtOnce)
{
    const int files = qEnvironmentVariableIsSet("QUELVAR_ABORT_FORMS") ? qEnvironmentVariableIntValue("QUELVAR_ABORT_FORMS") : 60;
    const int hits = qEnvironmentVariableIsSet("QUELVAR_ABORT_HITS") ? qEnvironmentVariableIntValue("QUELVAR_ABORT_HITS") : 20000;
    // One form whose package body holds a line with a hit for each of its share.
    const int perForm = (hits + files - 1) / files;
    copyForm(QStringLiteral("hits.fmb"), [perForm](QByteArray &source) {
        const QByteArray line = "    :orders.total := orders_util.order_total(:orders.id);";
        const qsizetype at = source.indexOf(line);
        ASSERT_GE(at, 0);
        QByteArray lines;
        for (int i = 0; i < perForm; ++i)
            lines += "    zqxhit_" + QByteArray::number(i) + " := 1;\n";
        source.replace(at, line.size(), lines.chopped(1));
    });
    const QString folder = manyForms(m_work.file(QStringLiteral("hits.fmb")), files);
    holdSearchHalfway(files);
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {QStringLiteral("SEARCH"), QStringLiteral("SEARCHTERM=zqxhit"), QStringLiteral("DIRECTORY=") + folder});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
    const qint64 answered = abortAndExpectHitsKept(quelvar, display, window, files, QStringLiteral("window-search-many"));
    RecordProperty("answered ms", int(answered));
    std::cout << "[          ] " << files << " forms, " << perForm * files << " hits: Abort answered in " << answered
              << " ms\n";
    // A second for the page, some more for a sanitizer build on a busy machine.
    EXPECT_GE(answered, 0);
    EXPECT_LT(answered, SanitizedBuild ? 5000 : 1000);
    closeAndExpectEnd(quelvar, display, window);
}

// F5 and Del on the search result page with an unsaved edit of the file: each asks
// first, and "No" keeps the edit, which closing the window then asks about.
TEST_F(QuelvarKeepsWorkWindow, RefreshAndRemoveAskBeforeTheyDropAnEdit)
{
    const QString folder = m_work.file(QStringLiteral("forms"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(sample(), folder + QStringLiteral("/orders.fmb")));
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("SEARCH"), QStringLiteral("SEARCHTERM=Order Entry"), QStringLiteral("DIRECTORY=") + folder});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForLog(quelvar, "TFramePowerSearch.searchEnded").contains("TFramePowerSearch.searchEnded"));
    // The hit (the window's title) is the last row: Enter opens it in the property
    // viewer, where the value gets a word more and "Ok" applies it.
    display.click(window, 200, FileRowY);
    display.key(window, QStringLiteral("End"));
    display.key(window, QStringLiteral("Return"));
    ASSERT_TRUE(waitForLog(quelvar, "TFramePropertyShow.create").contains("TFramePropertyShow.create"));
    display.click(window, 200, EditorLineY);
    display.key(window, QStringLiteral("End"));
    display.type(window, QStringLiteral(" edited"));
    display.shot(QStringLiteral("window-search-edit.png"));
    display.click(window, OkX, OkY);
    ASSERT_TRUE(waitForLog(quelvar, "TFramePropertyShow.destroy").contains("TFramePropertyShow.destroy"));

    // The file's row, then F5 and Del: each asks, and "No" keeps the edit.
    for (const char *key : {"F5", "Delete"}) {
        SCOPED_TRACE(key);
        display.click(window, 200, FileRowY);
        display.key(window, QString::fromLatin1(key));
        const QString question = display.waitForWindow(QStringLiteral("^Question$"));
        ASSERT_FALSE(question.isEmpty()) << "nothing was asked";
        display.shot(QStringLiteral("window-search-%1-question.png").arg(QString::fromLatin1(key)));
        display.key(question, QStringLiteral("n"));
        quelvar.waitForFinished(1000);
    }
    display.shot(QStringLiteral("window-search-edit-kept.png"));

    // The edit is still there: closing asks whether to save it; "No" lets the window go.
    display.close(window);
    const QString save = display.waitForWindow(QStringLiteral("^Question$"));
    ASSERT_FALSE(save.isEmpty()) << "the edit was gone: closing asked nothing";
    display.key(save, QStringLiteral("n"));
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "the window did not close";
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}

// A compare of two forms that differ in the prompt of the order number (drawn on the
// main canvas) and in the text of the lines' heading: the prompt is merged into the
// old module, which is saved under a new name; the heading into the new module, where
// F5 asks before it would drop that merge and "No" keeps it; that module is saved
// under a new name too. The canvas pictures then show what the saved files hold, and
// F5 compares the saved files: they are alike.
TEST_F(QuelvarKeepsWorkWindow, MergesSavedUnderNewNamesShowInThePicturesAndTheReload)
{
    for (const QString &library : {QStringLiteral("orders_lib.pll"), QStringLiteral("standard.olb")})
        ASSERT_TRUE(QFile::copy(QFileInfo(sample()).dir().filePath(library), m_work.file(library)));
    const auto changed = [](const QByteArray &prompt, const QByteArray &heading) {
        return [prompt, heading](QByteArray &source) {
            for (const auto &[from, to] : {std::pair{QByteArray("D2FP_PRMPT = <<\"Order\">>"), prompt},
                                           std::pair{QByteArray("D2FP_GRA_TEXT = <<\"Order lines\">>"), heading}}) {
                const qsizetype at = source.indexOf(from);
                ASSERT_GE(at, 0) << from.toStdString();
                source.replace(at, from.size(), to);
            }
        };
    };
    copyForm(QStringLiteral("one.fmb"), changed("D2FP_PRMPT = <<\"Order #\">>", "D2FP_GRA_TEXT = <<\"Order lines\">>"));
    copyForm(QStringLiteral("two.fmb"), changed("D2FP_PRMPT = <<\"Order No\">>", "D2FP_GRA_TEXT = <<\"Order items\">>"));
    const QString oneSaved = m_work.file(QStringLiteral("one_saved.fmb"));
    const QString twoSaved = m_work.file(QStringLiteral("two_saved.fmb"));
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=") + m_work.file(QStringLiteral("one.fmb")),
           QStringLiteral("MODULE2=") + m_work.file(QStringLiteral("two.fmb"))});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForLog(quelvar, "TFrameDevCompare.compareEnded").contains("TFrameDevCompare.compareEnded"))
        << testsupport::readAll(log()).toStdString();
    // Saves the one changed module under the name, through the page's Ctrl+S.
    const auto saveAs = [&](const QString &target) {
        display.key(window, QStringLiteral("ctrl+s"));
        const QString dialog = display.waitForWindow(QStringLiteral("^Save file as"));
        ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+S offered no save";
        display.type(dialog, target);
        display.key(dialog, QStringLiteral("Return"));
        ASSERT_TRUE(waitForFile(quelvar, target)) << target.toStdString();
    };
    // A row reached by typing its name into the tree, and a copy button of the merge editor.
    const auto merge = [&](const QString &row, int copyX) {
        display.click(window, 200, TreeRowY);
        display.type(window, row);
        display.click(window, copyX, CopyY);
        quelvar.waitForFinished(1000);
    };

    merge(QStringLiteral("ID"), CopyNewToOldX);
    display.shot(QStringLiteral("window-compare-merged-prompt.png"));
    saveAs(oneSaved);
    merge(QStringLiteral("HEADING"), CopyOldToNewX);
    display.key(window, QStringLiteral("F5"));
    const QString question = display.waitForWindow(QStringLiteral("^Question$"));
    ASSERT_FALSE(question.isEmpty()) << "F5 asked nothing before it would drop the merge";
    display.shot(QStringLiteral("window-compare-reload-question.png"));
    display.key(question, QStringLiteral("n"));
    quelvar.waitForFinished(1000);
    // The merge is still there: Ctrl+S saves it.
    saveAs(twoSaved);

    // Both sides' pictures of the main canvas show the merged prompt and heading:
    // the pictures of the two tabs are alike.
    ASSERT_TRUE(openMainCanvasPictureViewer(quelvar, display, window)) << testsupport::readAll(log()).toStdString();
    display.shot(QStringLiteral("window-compare-merged-picture.png"));
    const auto savePicture = [&](const QString &target) {
        display.key(window, QStringLiteral("ctrl+s"));
        const QString dialog = display.waitForWindow(QStringLiteral("^Save picture as"));
        ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+S offered no save";
        display.type(dialog, target);
        display.key(dialog, QStringLiteral("Return"));
        ASSERT_TRUE(waitForFile(quelvar, target)) << target.toStdString();
    };
    savePicture(m_work.file(QStringLiteral("new.png")));
    display.click(window, OldModuleTabX, OldModuleTabY);
    savePicture(m_work.file(QStringLiteral("old.png")));
    EXPECT_TRUE(testsupport::readAll(m_work.file(QStringLiteral("old.png")))
                == testsupport::readAll(m_work.file(QStringLiteral("new.png"))))
        << "a picture does not show its module's merge";

    // F5 on the compare page asks nothing now and compares the saved files.
    display.click(window, FirstTabX, TabY);
    display.key(window, QStringLiteral("F5"));
    const QByteArray written = waitForLog(quelvar, "TFrameDevCompare.compareEnded", 2);
    display.shot(QStringLiteral("window-compare-reloaded.png"));
    const QList<QByteArray> ends = written.split('\n');
    QByteArray reloaded;
    for (const QByteArray &line : ends)
        if (line.contains("TFrameDevCompare.compareEnded"))
            reloaded = line.trimmed();
    EXPECT_TRUE(reloaded.contains("one_saved.fmb <--> ") && reloaded.contains("two_saved.fmb"))
        << written.toStdString();
    EXPECT_TRUE(reloaded.endsWith(": no changes")) << "the reload did not compare the saved files' content: "
                                                    << reloaded.toStdString();

    closeAndExpectEnd(quelvar, display, window);
}

} // namespace
