// Whole-program runs in a window where a module's file is written by someone
// else while the page holds it: the save asks before it replaces the file.
#include "quelvar_window_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using quelvarwindow::QuelvarWindow;

using quelvarwindow::MainWindowTitle;
const QString QuestionTitle = QStringLiteral("^Changed on disk$");

// The merge editor's copy button from the new module to the old one, and a row
// of the compare tree below the file's row, in the 1062 x 707 window.
constexpr int CopyNewToOldX = 829;
constexpr int CopyY = 678;
constexpr int TreeRowY = 157;
// The side bar's "Expand all" button, level with that row.
constexpr int ExpandAllX = 20;

class QuelvarChangedOnDiskWindow : public QuelvarWindow
{
protected:
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    // The libraries the sample orders form attaches and subclasses from, beside the forms.
    void copyLibraries()
    {
        for (const QString &library : {QStringLiteral("orders_lib.pll"), QStringLiteral("standard.olb")})
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/") + library,
                                    m_work.file(library)));
    }

    // A change of the order number's prompt to the text form's line `to`, for copyForm.
    static std::function<void(QByteArray &)> prompt(const QByteArray &to)
    {
        return [to](QByteArray &source) {
            const QByteArray from("D2FP_PRMPT = <<\"Order\">>");
            const qsizetype at = source.indexOf(from);
            ASSERT_GE(at, 0);
            source.replace(at, from.size(), to);
        };
    }

    // The text form of a form module, through a copy.
    QByteArray textOf(const QString &form)
    {
        const QString copy = m_work.file(QStringLiteral("check.fmb"));
        QFile::remove(copy);
        QFile::remove(m_work.file(QStringLiteral("check.fmt")));
        EXPECT_TRUE(QFile::copy(form, copy));
        EXPECT_EQ(brevant(copy), 0);
        return testsupport::readAll(m_work.file(QStringLiteral("check.fmt")));
    }
};

// A compare of two forms that differ in the order number's prompt: the prompt is
// merged into the old module, and then a colleague writes another version over
// the old module's file. Ctrl+S asks; Cancel (Escape) leaves the colleague's file
// byte for byte and keeps the merge, which a second Ctrl+S then writes with
// Overwrite.
TEST_F(QuelvarChangedOnDiskWindow, SavingAMergeOverAFileChangedOnDiskAsksFirst)
{
    copyLibraries();
    copyForm(QStringLiteral("one.fmb"), prompt("D2FP_PRMPT = <<\"Order #\">>"));
    copyForm(QStringLiteral("two.fmb"), prompt("D2FP_PRMPT = <<\"Order No\">>"));
    copyForm(QStringLiteral("theirs.fmb"), prompt("D2FP_PRMPT = <<\"Order Ref\">>"));
    const QString one = m_work.file(QStringLiteral("one.fmb"));
    const QByteArray theirs = testsupport::readAll(m_work.file(QStringLiteral("theirs.fmb")));
    ASSERT_FALSE(theirs.isEmpty());
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=") + one,
           QStringLiteral("MODULE2=") + m_work.file(QStringLiteral("two.fmb"))});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForLog(quelvar, "TFrameDevCompare.compareEnded").contains("TFrameDevCompare.compareEnded"))
        << testsupport::readAll(log()).toStdString();
    display.click(window, 200, TreeRowY);
    display.type(window, QStringLiteral("ID"));
    display.click(window, CopyNewToOldX, CopyY);
    quelvar.waitForFinished(1000);

    writeFile(one, theirs);
    display.key(window, QStringLiteral("ctrl+s"));
    QString question = display.waitForWindow(QuestionTitle);
    ASSERT_FALSE(question.isEmpty()) << "the save asked nothing before it replaced the file";
    display.shot(QStringLiteral("window-compare-changed-on-disk.png"));
    display.key(question, QStringLiteral("Escape"));
    quelvar.waitForFinished(1000);
    EXPECT_EQ(testsupport::readAll(one), theirs) << "Cancel wrote the file";

    display.key(window, QStringLiteral("ctrl+s"));
    question = display.waitForWindow(QuestionTitle);
    ASSERT_FALSE(question.isEmpty()) << "the merge was gone after Cancel, or the second save asked nothing";
    display.key(question, QStringLiteral("o"));
    for (int round = 0; round < 300 && testsupport::readAll(one) == theirs; ++round)
        if (quelvar.waitForFinished(100))
            break;
    const QByteArray written = textOf(one);
    EXPECT_TRUE(written.contains("D2FP_PRMPT = <<\"Order No\">>")) << "Overwrite did not write the merge";
    EXPECT_FALSE(written.contains("D2FP_PRMPT = <<\"Order Ref\">>"));

    // Saved: closing the window asks nothing.
    closeAndExpectEnd(quelvar, display, window);
}

// The same in a folder compare: the file's rows are made when it is expanded, the
// prompt merged into the old folder's form, and a colleague's version written over
// it. Ctrl+S asks; Cancel leaves the colleague's file; Overwrite writes the merge.
TEST_F(QuelvarChangedOnDiskWindow, SavingAFolderCompareMergeOverAFileChangedOnDiskAsksFirst)
{
    for (const QString &side : {QStringLiteral("old"), QStringLiteral("new")}) {
        QDir(m_work.path()).mkpath(side);
        for (const QString &library : {QStringLiteral("orders_lib.pll"), QStringLiteral("standard.olb")})
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/") + library,
                                    m_work.file(side + QLatin1Char('/') + library)));
    }
    copyForm(QStringLiteral("old/orders.fmb"), prompt("D2FP_PRMPT = <<\"Order #\">>"));
    copyForm(QStringLiteral("new/orders.fmb"), prompt("D2FP_PRMPT = <<\"Order No\">>"));
    copyForm(QStringLiteral("theirs.fmb"), prompt("D2FP_PRMPT = <<\"Order Ref\">>"));
    const QString old = m_work.file(QStringLiteral("old/orders.fmb"));
    const QByteArray theirs = testsupport::readAll(m_work.file(QStringLiteral("theirs.fmb")));
    ASSERT_FALSE(theirs.isEmpty());
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("COMPARE"), QStringLiteral("DIRECTORY1=") + m_work.file(QStringLiteral("old")),
           QStringLiteral("DIRECTORY2=") + m_work.file(QStringLiteral("new"))});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForLog(quelvar, "TFrameDevCompare.compareEnded").contains("TFrameDevCompare.compareEnded"))
        << testsupport::readAll(log()).toStdString();
    // The form's row (below the folders' row), all of it opened with the side bar's
    // "++", the order number's item reached by typing its name.
    display.click(window, 200, TreeRowY);
    display.click(window, ExpandAllX, TreeRowY);
    quelvar.waitForFinished(1500);
    display.click(window, 200, TreeRowY);
    display.type(window, QStringLiteral("ID"));
    display.shot(QStringLiteral("window-folder-compare-merge.png"));
    display.click(window, CopyNewToOldX, CopyY);
    quelvar.waitForFinished(1000);

    writeFile(old, theirs);
    display.key(window, QStringLiteral("ctrl+s"));
    QString question = display.waitForWindow(QuestionTitle);
    ASSERT_FALSE(question.isEmpty()) << "the save asked nothing before it replaced the file";
    display.key(question, QStringLiteral("Escape"));
    quelvar.waitForFinished(1000);
    EXPECT_EQ(testsupport::readAll(old), theirs) << "Cancel wrote the file";

    display.key(window, QStringLiteral("ctrl+s"));
    question = display.waitForWindow(QuestionTitle);
    ASSERT_FALSE(question.isEmpty()) << "the merge was gone after Cancel, or the second save asked nothing";
    display.key(question, QStringLiteral("o"));
    for (int round = 0; round < 300 && testsupport::readAll(old) == theirs; ++round)
        if (quelvar.waitForFinished(100))
            break;
    const QByteArray written = textOf(old);
    EXPECT_TRUE(written.contains("D2FP_PRMPT = <<\"Order No\">>")) << "Overwrite did not write the merge";
    EXPECT_FALSE(written.contains("D2FP_PRMPT = <<\"Order Ref\">>"));

    closeAndExpectEnd(quelvar, display, window);
}

// A form open in the explorer, and a colleague writes another version over its
// file: Ctrl+S asks; Cancel (Escape) leaves the colleague's file byte for byte;
// a second Ctrl+S with Overwrite writes the module the page shows.
TEST_F(QuelvarChangedOnDiskWindow, SavingInTheExplorerOverAFileChangedOnDiskAsksFirst)
{
    copyLibraries();
    copyForm(QStringLiteral("one.fmb"), prompt("D2FP_PRMPT = <<\"Order #\">>"));
    copyForm(QStringLiteral("theirs.fmb"), prompt("D2FP_PRMPT = <<\"Order Ref\">>"));
    const QString one = m_work.file(QStringLiteral("one.fmb"));
    const QByteArray theirs = testsupport::readAll(m_work.file(QStringLiteral("theirs.fmb")));
    ASSERT_FALSE(theirs.isEmpty());
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {one});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << quelvar.readAllStandardError().toStdString();
    // The colleague writes once the page read the file.
    ASSERT_TRUE(waitForLog(quelvar, "TFramePropExplorer.moduleShown").contains("TFramePropExplorer.moduleShown"));

    writeFile(one, theirs);
    display.click(window, 148, 200);
    display.key(window, QStringLiteral("ctrl+s"));
    QString question = display.waitForWindow(QuestionTitle);
    ASSERT_FALSE(question.isEmpty()) << "the save asked nothing before it replaced the file";
    display.shot(QStringLiteral("window-explorer-changed-on-disk.png"));
    display.key(question, QStringLiteral("Escape"));
    quelvar.waitForFinished(1000);
    EXPECT_EQ(testsupport::readAll(one), theirs) << "Cancel wrote the file";

    display.key(window, QStringLiteral("ctrl+s"));
    question = display.waitForWindow(QuestionTitle);
    ASSERT_FALSE(question.isEmpty()) << "the second save asked nothing";
    display.key(question, QStringLiteral("o"));
    for (int round = 0; round < 300 && testsupport::readAll(one) == theirs; ++round)
        if (quelvar.waitForFinished(100))
            break;
    const QByteArray written = textOf(one);
    EXPECT_TRUE(written.contains("D2FP_PRMPT = <<\"Order #\">>")) << "Overwrite did not write the page's module";
    EXPECT_FALSE(written.contains("D2FP_PRMPT = <<\"Order Ref\">>"));

    closeAndExpectEnd(quelvar, display, window);
}

// A script open in the editor, edited on the page and rewritten on disk: F9's
// save before the run asks; Cancel (Escape) runs nothing and leaves the file as
// the other writer left it, the edit still on the page; a second F9 with
// Overwrite writes the page's text and runs it.
TEST_F(QuelvarChangedOnDiskWindow, F9AsksBeforeItSavesOverAScriptChangedOnDisk)
{
    const QString script = m_work.write(QStringLiteral("x.p2s"), "LogAdd('old');\r\n");
    const QByteArray theirs("LogAdd('theirs');\r\n");
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {script});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    ASSERT_TRUE(waitForLog(quelvar, "TFrameScript.create").contains("TFrameScript.create"));
    display.click(window, 300, 300);
    display.key(window, QStringLiteral("ctrl+End"));
    display.type(window, QStringLiteral("LogAdd('mine');"), 40);

    writeFile(script, theirs);
    display.key(window, QStringLiteral("F9"));
    QString question = display.waitForWindow(QuestionTitle);
    ASSERT_FALSE(question.isEmpty()) << "F9 saved over the file without a question";
    display.shot(QStringLiteral("window-script-changed-on-disk.png"));
    display.key(question, QStringLiteral("Escape"));
    quelvar.waitForFinished(1000);
    EXPECT_EQ(testsupport::readAll(script), theirs) << "Cancel wrote the file";

    display.key(window, QStringLiteral("F9"));
    question = display.waitForWindow(QuestionTitle);
    ASSERT_FALSE(question.isEmpty()) << "the edit was gone after Cancel, or the second F9 asked nothing";
    display.key(question, QStringLiteral("o"));
    for (int round = 0; round < 300 && !testsupport::readAll(script).contains("mine"); ++round)
        if (quelvar.waitForFinished(100))
            break;
    const QByteArray written = testsupport::readAll(script);
    EXPECT_TRUE(written.contains("LogAdd('old');") && written.contains("LogAdd('mine');")) << written.toStdString();
    EXPECT_FALSE(written.contains("theirs"));
    // The page's text ran: the window closes once the run ended.
    EXPECT_TRUE(waitForLog(quelvar, "TFrameScript.runEnded").contains("TFrameScript.runEnded"));
    display.shot(QStringLiteral("window-script-changed-on-disk-saved.png"));

    closeAndExpectEnd(quelvar, display, window);
}

} // namespace
