// The script page on the real module: opening, titles, actions, saving,
// compile errors, runs with pause, resume and stop, the live run log and
// closing.

#include "scriptpage_test_support.h"

#include "core/cli/cliparser.h"
#include "core/text/stringcollection.h"
#include "shell/startup/exitcode.h"
#include "script/workbench/scriptstructure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace scriptpagetest;

namespace {

// A null entry is written as "-", so a whole menu, gaps included, can be compared as one list of
// strings.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts.append(action ? action->text() : QStringLiteral("-"));
    return texts;
}

} // namespace

// Checks the state of a page on which nothing was loaded or run: without a file name the subtitle
// and the main editor's unit name fall back to placeholders.
TEST_F(ScriptPageTest, ANewScriptShowsItsTitlesTabsAndActions)
{
    TFrameScript *frame = page();
    EXPECT_EQ(frame->Title(), QStringLiteral("Script"));
    EXPECT_EQ(frame->TabTitle(), QStringLiteral("Script"));
    EXPECT_EQ(frame->SubTitle(), QStringLiteral("<new script>"));
    // Smaller than its minimum, the page scrolls in its tab.
    EXPECT_GE(frame->ClientWidget()->minimumWidth(), 600);
    EXPECT_GE(frame->ClientWidget()->minimumHeight(), 200);
    // An ASSERT rather than an EXPECT, because the tab texts below are read by index.
    ASSERT_EQ(frame->Tabs()->count(), 2);
    EXPECT_EQ(frame->Tabs()->tabText(0), QStringLiteral("Source"));
    EXPECT_EQ(frame->Tabs()->tabText(1), QStringLiteral("Execution Log"));
    EXPECT_EQ(frame->GetEditor(), frame->MainEditor());
    EXPECT_EQ(frame->MainEditor()->UnitName(), QStringLiteral("<main>"));
    EXPECT_TRUE(frame->MainEditor()->IsMain());

    struct ActionCase
    {
        QAction *action;
        QString caption;
        QKeySequence key;
    };
    // An empty key sequence states that the action has no shortcut, so giving "Save as ..." one
    // would fail here.
    const ActionCase actions[] = {
        {frame->acRunPause, "Execute (F9)", QKeySequence(Qt::Key_F9)},
        {frame->acStop, "Stop Script Execution", QKeySequence(Qt::ALT | Qt::Key_F10)},
        {frame->acSaveAs, "Save as ...", QKeySequence()},
        {frame->acSaveAll, "Save all...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {frame->acLoadScript, "Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {frame->acPrint, "Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
    };
    for (const ActionCase &c : actions) {
        EXPECT_EQ(c.action->text(), c.caption);
        EXPECT_EQ(c.action->shortcut(), c.key) << c.caption.toStdString();
    }
    // There is no run to stop yet; the pause and stop test below sees this action enabled during a
    // run.
    EXPECT_FALSE(frame->acStop->isEnabled());
    // Actions bound to no operation never look as if they did something.
    for (const QAction *idle : {frame->acAddUnit, frame->acExportEncrypted, frame->acPrint})
        EXPECT_FALSE(idle->isEnabled()) << idle->text().toStdString();

    // The four entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(frame->MenuButtons().size(), 4u);
    EXPECT_EQ(frame->MenuButtons()[0]->Action, frame->acFile);
    EXPECT_EQ(actionTexts(frame->MenuButtons()[0]->MenuItems),
              (QStringList{"Open", "-", "Save", "Save as ...", "Save all...", "-", "Add new unit ...", "-",
                           "Export Encrypted Script", "-", "Print"}));
    EXPECT_EQ(frame->MenuButtons()[1]->Action, frame->acRunPause);
    EXPECT_EQ(frame->MenuButtons()[2]->Action, frame->acStop);
    EXPECT_TRUE(frame->MenuButtons()[3]->ShowCheckMark);
    EXPECT_EQ(actionTexts(frame->MenuButtons()[3]->MenuItems),
              (QStringList{"Hide Sidebar", "Show Script Builtin Functions", "Show Code Snippets",
                           "Show Editor Quick Codes", "-", "Autosave Script", "Autosave Execution Log"}));
    // These compare action pointers, not captions: the frame must hand out the very actions that
    // its own menu holds, so that enabling or renaming one shows in both places.
    EXPECT_EQ(frame->FrameActionSave(), frame->acSave);
    EXPECT_EQ(frame->FrameActionSaveAs(), frame->acSaveAs);
    EXPECT_EQ(frame->FrameActionPrint(), frame->acPrint);
}

TEST_F(ScriptPageTest, ALoadedScriptShowsItsNameAndTheCursorMarkerPlacesTheCaret)
{
    const QString file = writeScript(QStringLiteral("job.p2s"),
                                     QStringLiteral("begin\r\n  {#CursorMarker}x;\r\n{#cursormarker}end;"));
    m_module->Load(file);
    TFrameScript *frame = page();
    EXPECT_EQ(frame->TabTitle(), QStringLiteral("Script [job.p2s]"));
    EXPECT_EQ(frame->SubTitle(), file);
    // The first marker goes, the second stays.
    EXPECT_EQ(mainEditor()->Text(), QStringLiteral("begin\r\n  x;\r\n{#cursormarker}end;"));
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{3, 2}));
    // Taking the marker out must not count as an edit, or an untouched script would bring up the
    // question about unsaved changes.
    EXPECT_FALSE(mainEditor()->Editor()->isModified());
    EXPECT_EQ(mainEditor()->FileName(), file);
}

// Runs a script that was never saved, straight from the editor's text, and follows the page from
// the start of the run back to its idle state.
TEST_F(ScriptPageTest, ARunShowsItsLogLiveAndTurnsTheActionsBack)
{
    page();
    mainEditor()->SetText(QStringLiteral("LogAdd('first'); LogAdd('second');"));
    runToEnd();
    EXPECT_EQ(page()->Tabs()->currentIndex(), 1);
    // The log view may fill after the run has ended, so the test waits for the last line before it
    // compares the whole text.
    EXPECT_TRUE(waitUntil([this] { return page()->ExecLog()->LogView()->text().contains(QStringLiteral("second")); }));
    EXPECT_EQ(page()->ExecLog()->LogView()->text(), m_module->LogText().trimmed());
    // One for each of the two LogAdd calls in the script.
    EXPECT_EQ(page()->ExecLog()->Nones(), 2);
    EXPECT_FALSE(page()->acStop->isEnabled());
    EXPECT_EQ(page()->acRunPause->shortcut(), QKeySequence(Qt::Key_F9));
    // The empty list stays hidden on the source tab.
    EXPECT_EQ(page()->ErrorList()->topLevelItemCount(), 0);
    // Going back to the source tab is the case that matters here, since that is where a filled
    // list would show itself.
    page()->Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(page()->ErrorsShown());
}

// Starts from an empty file so that the script has a name: the list's unit column then shows
// "bad.p2s" and not "<main>". The faulty text is set in the editor afterwards.
TEST_F(ScriptPageTest, CompileErrorsAreListedAndJumpedTo)
{
    const QString file = writeScript(QStringLiteral("bad.p2s"), QString());
    m_module->Load(file);
    page();
    mainEditor()->SetText(QStringLiteral("var a: Integer;\r\nbegin\r\n  a := ;\r\nend;"));
    page()->acRunPause->trigger();
    // No wait is needed: a script that does not compile starts no run, and the list is already
    // filled when the trigger returns.
    EXPECT_FALSE(m_module->IsExecuting());
    ASSERT_TRUE(page()->ErrorsShown());
    QTreeWidget *errors = page()->ErrorList();
    ASSERT_GE(errors->topLevelItemCount(), 1);
    QTreeWidgetItem *first = errors->topLevelItem(0);
    EXPECT_EQ(first->text(1), QStringLiteral("bad.p2s"));
    // The incomplete assignment is on the third line. Only the line part of "line:column" is
    // checked, which leaves the exact column to the compiler.
    EXPECT_TRUE(first->text(0).startsWith(QStringLiteral("3:"))) << first->text(0).toStdString();
    // The first message is selected and the caret moved to its line without a click.
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()).line, 3);

    // From the run log tab, a double click goes back to the source.
    setEditorCaret(*mainEditor()->Editor(), EditorPos{1, 1});
    page()->Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(page()->ErrorsShown());
    // The signal is emitted directly, which spares the test from aiming a mouse event at a list
    // that is hidden at this moment.
    emit errors->itemDoubleClicked(first, 0);
    EXPECT_EQ(page()->Tabs()->currentIndex(), 0);
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()).line, 3);
    EXPECT_TRUE(page()->ErrorsShown());
}

// A command-line run that shows its page and does not compile lists its
// compile messages and goes to the offending line as F9 does; its log and
// its failure stay those of any command-line run.
TEST_F(ScriptPageTest, ACommandLineRunShowingItsPageListsCompileErrorsAndJumpsToThem)
{
    // The error is in the file itself this time, because a command-line run reads the script from
    // disk and has no editor text to start from.
    const QString file = writeScript(QStringLiteral("job.p2s"),
                                     QStringLiteral("var a: Integer;\r\nbegin\r\n  a := ;\r\nend;"));
    // Starts as true so that the false expected below must come from RunFromCLI: with its page on
    // show the program stays open even after a failure.
    bool exitAfter = true;
    {
        // The parser reads this command line, so the object has to live until RunFromCLI has
        // returned; the block ends its life right after.
        const shelltest::CommandLine commandLine(
            {QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + file, QStringLiteral("SHOWSCRIPTLOG")});
        m_module->RunFromCLI(CLIParser(), exitAfter);
    }
    EXPECT_FALSE(exitAfter);
    EXPECT_TRUE(RunFailed());
    // The failure is kept outside the fixture's objects, so it is cleared once checked and cannot
    // reach a later test.
    ResetExitCodes();
    EXPECT_FALSE(m_module->IsExecuting());
    // Here the module opened the page, not the fixture. The page is taken from the module's list
    // and stored in m_page so that page() and mainEditor() below refer to it.
    ASSERT_EQ(m_module->Frames().size(), 1);
    m_page = qobject_cast<TFrameScript *>(m_module->Frames().constFirst());
    ASSERT_TRUE(m_page);

    // Although the log page was asked for, a compile failure brings the source tab to the front,
    // where the error list is visible.
    EXPECT_EQ(page()->Tabs()->currentIndex(), 0);
    ASSERT_TRUE(page()->ErrorsShown());
    QTreeWidget *errors = page()->ErrorList();
    // Each compile message of the module has its row, and the rows follow the module's order, as
    // the text check on the first one shows.
    ASSERT_EQ(errors->topLevelItemCount(), m_module->CompileErrors().size());
    ASSERT_GE(errors->topLevelItemCount(), 1);
    QTreeWidgetItem *first = errors->topLevelItem(0);
    EXPECT_EQ(first->text(1), QStringLiteral("job.p2s"));
    EXPECT_TRUE(first->text(0).startsWith(QStringLiteral("3:"))) << first->text(0).toStdString();
    EXPECT_EQ(first->text(3), m_module->CompileErrors().constFirst().Error());
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()).line, 3);

    // The run log, on the page and in its file, holds the compile error lines.
    const QString logFile = QFileInfo(file).absolutePath() + QStringLiteral("/job.log");
    const QString log = StringCollection->LoadStr(logFile);
    EXPECT_TRUE(log.contains(QStringLiteral("***SCRIPT COMPILE ERROR: job.p2s [L:3] "))) << log.toStdString();
    // The file is complete when the call returns, but the page's view may catch up later and is
    // waited for.
    EXPECT_TRUE(waitUntil([this] {
        return page()->ExecLog()->LogView()->text().contains(QStringLiteral("***SCRIPT COMPILE ERROR: job.p2s [L:3] "));
    }));
}

// The endless loop keeps the run alive until it is stopped. One action serves as execute, pause
// and resume, so its caption tells which state the page is in, and the test waits on that caption
// after each step.
TEST_F(ScriptPageTest, F9PausesAndResumesARunAndStopHaltsIt)
{
    page();
    mainEditor()->SetText(QStringLiteral("LogAdd('go'); while true do ;"));
    page()->acRunPause->trigger();
    ASSERT_TRUE(waitUntil([this] { return page()->acRunPause->text() == QStringLiteral("Pause (F10)"); }));
    EXPECT_EQ(page()->acRunPause->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_TRUE(page()->acStop->isEnabled());
    // Loading is blocked during a run and comes back at the end.
    EXPECT_FALSE(page()->acLoadScript->isEnabled());

    // A pause takes once the script runs its statements.
    const auto running = [this] { return m_module->ScriptDebugger().state() == script::Debugger::State::Running; };
    // The caption can change before the debugger is running, so waiting for the caption alone
    // would let the pause come too early.
    ASSERT_TRUE(waitUntil(running));
    page()->acRunPause->trigger();
    ASSERT_TRUE(waitUntil([this] { return page()->acRunPause->text() == QStringLiteral("Resume (F9)"); }));
    EXPECT_EQ(page()->acRunPause->shortcut(), QKeySequence(Qt::Key_F9));
    // The third trigger of the same action resumes; it must not start a second run.
    page()->acRunPause->trigger();
    ASSERT_TRUE(waitUntil([this] { return page()->acRunPause->text() == QStringLiteral("Pause (F10)"); }));
    // The pause leaves a line in the log, which is still there after the resume.
    EXPECT_TRUE(m_module->LogText().contains(QStringLiteral("Script execution paused")));

    page()->acStop->trigger();
    // Two waits, because the module's end of the run and the page's return to its idle caption are
    // separate steps.
    ASSERT_TRUE(waitUntil([this] { return !m_module->IsExecuting(); }));
    ASSERT_TRUE(waitUntil([this] { return page()->acRunPause->text() == QStringLiteral("Execute (F9)"); }));
    EXPECT_TRUE(page()->acRunPause->isEnabled());
    EXPECT_FALSE(page()->acStop->isEnabled());
    EXPECT_TRUE(page()->acLoadScript->isEnabled());
    // A new run after the end.
    mainEditor()->SetText(QStringLiteral("LogAdd('again');"));
    runToEnd();
    EXPECT_TRUE(waitUntil([this] { return page()->ExecLog()->LogView()->text().contains(QStringLiteral("again")); }));
}

// The same edit is run from a writable and from a locked file. Both runs must use the editor's new
// text, but only the writable file may receive it; the locked one keeps 'old' and the run goes on
// regardless.
TEST_F(ScriptPageTest, AutosaveBeforeARunSkipsSamplesAndReadOnlyFiles)
{
    // Set before the page is first asked for; the action's check mark below shows that the page
    // took the setting over.
    QvarSettings().setScript_Autosave(true);
    const QString writable = writeScript(QStringLiteral("job.p2s"), QStringLiteral("LogAdd('old');"));
    const QString locked = writeScript(QStringLiteral("locked.p2s"), QStringLiteral("LogAdd('old');"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    struct Case
    {
        QString file;
        bool saved;
    };
    const Case cases[] = {{writable, true}, {locked, false}};
    for (const Case &c : cases) {
        m_module->Load(c.file);
        page();
        ASSERT_TRUE(page()->acAutosaveScript->isChecked());
        mainEditor()->SetText(QStringLiteral("LogAdd('new');"));
        runToEnd();
        // Comparing with c.saved covers both directions: the writable file must contain "new" and
        // the locked one must not.
        EXPECT_EQ(StringCollection->LoadStr(c.file).contains(QStringLiteral("new")), c.saved) << c.file.toStdString();
        EXPECT_TRUE(m_module->LogText().contains(QStringLiteral("new"))) << c.file.toStdString();
    }
    // A script without a file name does not count as read-only.
    EXPECT_FALSE(IsReadOnlyScriptFile(QString()));
    EXPECT_TRUE(IsReadOnlyScriptFile(locked));
    EXPECT_FALSE(IsShippedSampleScript(writable));
}

// Covers one log that can be written and two that cannot. A log that cannot be saved ends in a
// warning panel on the page, not in a failed run.
TEST_F(ScriptPageTest, TheRunLogIsAutosavedBesideTheScript)
{
    QvarSettings().setScript_AutosaveLog(true);
    const QString file = writeScript(QStringLiteral("job.p2s"), QStringLiteral("LogAdd('kept');"));
    m_module->Load(file);
    page();
    runToEnd();
    EXPECT_TRUE(StringCollection->LoadStr(m_files.file(QStringLiteral("job.log"))).contains(QStringLiteral("kept")));
    EXPECT_TRUE(panelTitles().isEmpty());

    // A folder of the log's name: a warning, and the page goes on.
    const QString blocked = writeScript(QStringLiteral("other.p2s"), QStringLiteral("LogAdd('x');"));
    // A folder cannot be opened as a file for writing, so this makes the save of other.log fail on
    // every platform.
    ASSERT_TRUE(QDir(m_files.path()).mkdir(QStringLiteral("other.log")));
    m_module->Load(blocked);
    runToEnd();
    EXPECT_EQ(panelTitles(), QStringList{QStringLiteral("Execution log not saved")});

    // A script named ".log" is never overwritten by its own log.
    page()->ClearMessages();
    // The log's name is the script's name with its suffix replaced by ".log", which for self.log
    // is the script itself.
    const QString logScript = writeScript(QStringLiteral("self.log"), QStringLiteral("LogAdd('y');"));
    m_module->Load(logScript);
    runToEnd();
    EXPECT_EQ(StringCollection->LoadStr(logScript), QStringLiteral("LogAdd('y');"));
    EXPECT_EQ(panelTitles(), QStringList{QStringLiteral("Execution log not saved")});
}

// The fixture records each file dialog in m_fileRequests and answers it from m_fileAnswers; with
// no answer left the dialog counts as cancelled.
TEST_F(ScriptPageTest, SavingAskesForANameOnlyWithoutOne)
{
    page();
    mainEditor()->SetText(QStringLiteral("LogAdd('saved');"));
    // Cancelled: nothing changes.
    page()->acSave->trigger();
    ASSERT_EQ(m_fileRequests.size(), 1);
    EXPECT_EQ(m_fileRequests[0].title, QStringLiteral("Save Script File .. "));
    EXPECT_EQ(m_fileRequests[0].filters,
              (QStringList{QStringLiteral("Script Files(*.p2s)"), QStringLiteral("All Files (*.*)")}));
    // A cancelled dialog must leave the edit marked as unsaved, or the text could be lost without
    // a question on closing.
    EXPECT_TRUE(mainEditor()->Editor()->isModified());
    EXPECT_TRUE(m_module->Filename().isEmpty());

    // A name without suffix gets ".p2s"; the tab loses its star.
    m_fileAnswers = {m_files.file(QStringLiteral("fresh"))};
    page()->acSave->trigger();
    // The answer was "fresh", so the name checked here carries the added suffix, and the tab title
    // follows it.
    const QString saved = m_files.file(QStringLiteral("fresh.p2s"));
    EXPECT_EQ(m_module->Filename(), saved);
    EXPECT_EQ(StringCollection->LoadStr(saved), QStringLiteral("LogAdd('saved');"));
    EXPECT_FALSE(mainEditor()->Editor()->isModified());
    EXPECT_EQ(page()->Tabs()->tabText(0), QStringLiteral("Source"));
    EXPECT_EQ(page()->TabTitle(), QStringLiteral("Script [fresh.p2s]"));

    // Save writes to the known name without asking; a failing write keeps it.
    mainEditor()->SetText(QStringLiteral("LogAdd('again');"));
    // The star comes with the first change after a save and marks the tab as modified.
    EXPECT_EQ(page()->Tabs()->tabText(0), QStringLiteral("Source*"));
    page()->acSave->trigger();
    // Still the two requests from before: the third save opened no dialog.
    EXPECT_EQ(m_fileRequests.size(), 2);
    EXPECT_EQ(StringCollection->LoadStr(saved), QStringLiteral("LogAdd('again');"));
    mainEditor()->SetText(QStringLiteral("LogAdd('lost');"));
    // The folder "no" does not exist, so the write fails. SaveEditor returns false, shows one
    // error, and leaves both the old file name and the modified mark in place, so the text can
    // still be saved elsewhere.
    EXPECT_FALSE(page()->SaveEditor(mainEditor(), m_files.file(QStringLiteral("no/folder/x.p2s"))));
    EXPECT_EQ(m_module->Filename(), saved);
    EXPECT_EQ(m_boxes->errors.size(), 1);
    EXPECT_TRUE(mainEditor()->Editor()->isModified());
}

// A script file without its write bit opens read-only, takes no edits, and no
// save ever replaces it: Save asks for another name, a read-only name chosen
// in the dialog is refused.
TEST_F(ScriptPageTest, AReadOnlyScriptOpensReadOnlyAndIsNeverReplaced)
{
    // The content is compared byte for byte after each attempt, so even a rewrite with other line
    // ends would show.
    const QString locked = writeScript(QStringLiteral("locked.p2s"), QStringLiteral("LogAdd('old');"));
    const QFile::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther;
    QFile::setPermissions(locked, readOnly);
    const QByteArray before = testsupport::readAll(locked);
    m_module->Load(locked);
    page();
    EXPECT_TRUE(mainEditor()->IsReadOnly());
    EXPECT_EQ(mainEditor()->StatusText(2), QStringLiteral("Read Only"));
    // Real key events are needed here, because SetText also changes a read-only editor, as the
    // autosave test above relies on.
    QTest::keyClicks(mainEditor()->Editor(), QStringLiteral("xyz"));
    EXPECT_EQ(mainEditor()->Text(), QStringLiteral("LogAdd('old');"));
    EXPECT_FALSE(mainEditor()->Editor()->isModified());

    // Ctrl+S: the dialog for another name, cancelled here; the file stays.
    page()->acSave->trigger();
    ASSERT_EQ(m_fileRequests.size(), 1);
    // The dialog starts from the locked file's own name, and a panel on the page says why a name
    // is asked for at all.
    EXPECT_EQ(m_fileRequests[0].fileName, locked);
    EXPECT_EQ(panelTitles(), QStringList{QStringLiteral("Read Only")});
    // A read-only file picked as the new name is refused too.
    m_fileAnswers = {locked};
    page()->acSaveAs->trigger();
    // The refusal comes after the dialog has returned a name, as an error box, and the script
    // keeps its old file name.
    EXPECT_EQ(m_boxes->errors.size(), 1);
    EXPECT_EQ(testsupport::readAll(locked), before);
    // A save that first made the file writable would pass the content check if it wrote the same
    // text; this catches it by the permissions.
    EXPECT_FALSE(QFile::permissions(locked) & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    EXPECT_EQ(m_module->Filename(), locked);

    // Saved under another name, the script is editable again.
    const QString copy = m_files.file(QStringLiteral("copy.p2s"));
    m_fileAnswers = {copy};
    // Plain Save is enough: the script still has the locked name, so the dialog opens again and
    // this time gets a usable answer.
    page()->acSave->trigger();
    EXPECT_EQ(m_module->Filename(), copy);
    EXPECT_EQ(StringCollection->LoadStr(copy), QStringLiteral("LogAdd('old');"));
    // Read-only follows the file the script is saved to, so the editor is released as soon as the
    // name changes.
    EXPECT_FALSE(mainEditor()->IsReadOnly());
    EXPECT_EQ(mainEditor()->StatusText(2), QStringLiteral("Insert"));
    EXPECT_EQ(testsupport::readAll(locked), before);
}

// Opening goes through up to three steps: the question, the save dialog when the script has no
// name, and the open dialog. Cancelling either of the first two must leave the text in the editor
// and open nothing.
TEST_F(ScriptPageTest, OpeningAsksAboutUnsavedChangesFirst)
{
    const QString other = writeScript(QStringLiteral("other.p2s"), QStringLiteral("LogAdd('other');"));
    const QString target = m_files.file(QStringLiteral("mine.p2s"));
    struct Case
    {
        TQuestionAnswer answer;
        QStringList fileAnswers; // the save name, then the file to open
        bool opened;
        bool savedMine;
    };
    // In the last case the first answer names the save target and the second the file to open, so
    // both flags are true. With No the save step is skipped and the one answer goes to the open
    // dialog.
    const Case cases[] = {
        {TQuestionAnswer::Cancel, {}, false, false},
        {TQuestionAnswer::Yes, {}, false, false}, // the save dialog is cancelled
        {TQuestionAnswer::No, {other}, true, false},
        {TQuestionAnswer::Yes, {target, other}, true, true},
    };
    for (const Case &c : cases) {
        m_module->Load(writeScript(QStringLiteral("start.p2s"), QString()));
        // Without a file name a Yes has to go through the save dialog, which is what the second
        // case cancels.
        m_module->SetFilename(QString());
        page();
        mainEditor()->SetText(QStringLiteral("LogAdd('mine');"));
        // Removed before each case, so that the file exists afterwards only if this case saved it.
        QFile::remove(target);
        m_questions.clear();
        m_questionAnswer = c.answer;
        m_fileAnswers = c.fileAnswers;
        page()->acLoadScript->trigger();
        EXPECT_EQ(m_questions, QStringList{QStringLiteral("There are unsaved source files open.\nDo you want to save "
                                                          "them now?")});
        // The comparison yields a bool, so one line checks both that the other script was opened
        // and that it was not.
        EXPECT_EQ(mainEditor()->Text() == QStringLiteral("LogAdd('other');"), c.opened) << int(c.answer);
        EXPECT_EQ(QFileInfo::exists(target), c.savedMine) << int(c.answer);
        if (c.opened) {
            EXPECT_FALSE(mainEditor()->Editor()->isModified());
            // The dialog for opening comes last, after a possible save dialog, so the last request
            // is the one to look at.
            EXPECT_EQ(m_fileRequests.last().title, QStringLiteral("Load Script File"));
            EXPECT_EQ(m_fileRequests.last().okText, QStringLiteral("Load"));
        }
    }
}

// An unchanged page closes without a question, while a changed one depends on the answer.
TEST_F(ScriptPageTest, ClosingAsksAboutUnsavedSources)
{
    page();
    EXPECT_TRUE(page()->CanClose());
    EXPECT_TRUE(m_questions.isEmpty());
    mainEditor()->SetText(QStringLiteral("x"));
    // Yes does not close here, because the new script has no name and no file answer is set: the
    // save dialog is cancelled and the close with it.
    const std::pair<TQuestionAnswer, bool> cases[] = {
        {TQuestionAnswer::Cancel, false}, {TQuestionAnswer::No, true}, {TQuestionAnswer::Yes, false}};
    for (const auto &[answer, closes] : cases) {
        m_questionAnswer = answer;
        EXPECT_EQ(page()->CanClose(), closes) << int(answer);
    }
    // The same answer with a name to save to lets the page close, and the file is then on disk.
    m_questionAnswer = TQuestionAnswer::Yes;
    m_fileAnswers = {m_files.file(QStringLiteral("closing.p2s"))};
    EXPECT_TRUE(page()->CanClose());
    EXPECT_TRUE(QFileInfo::exists(m_files.file(QStringLiteral("closing.p2s"))));
}

// The abort question goes through m_boxes, unlike the unsaved-sources question, which is answered
// from m_questionAnswer.
TEST_F(ScriptPageTest, ClosingDuringARunAsksToAbortIt)
{
    page();
    mainEditor()->SetText(QStringLiteral("while true do ;"));
    // Clears the modified mark, so that the question about unsaved sources does not come into play
    // and the abort question stands alone.
    mainEditor()->Editor()->setModified(false);
    page()->acRunPause->trigger();
    ASSERT_TRUE(waitUntil([this] { return m_module->IsExecuting(); }));

    m_boxes->answer = false;
    EXPECT_FALSE(page()->CanClose());
    EXPECT_EQ(m_boxes->questions, QStringList{QStringLiteral("Are you sure you want to abbort this script execution?")});
    // Answering no must leave the run untouched, not merely keep the page open.
    EXPECT_TRUE(m_module->IsExecuting());

    m_boxes->answer = true;
    EXPECT_TRUE(page()->CanClose());
    // Checked without waiting: CanClose returns true only after the run has ended, so the page is
    // not closed under a running script.
    EXPECT_FALSE(m_module->IsExecuting());
    // A QPointer turns null when its object is destroyed. The deletion may come after CloseForced
    // has returned, so the test waits for it and does not touch the page again.
    QPointer<TFrameScript> closing(page());
    page()->CloseForced();
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
}

TEST_F(ScriptPageTest, TheSidebarFollowsItsChoiceAndStoresIt)
{
    struct Case
    {
        tSidebar value;
        QString pageName;
        bool visible;
        bool outline;
    };
    // The structure view and the hidden side bar share the page "nppNone", so the visible and
    // outline flags are what tells them apart. The list ends with a visible choice, because the
    // tab checks below need a side bar to hide.
    const Case cases[] = {
        {sbarSnippets, "nppCodeSnippets", true, false},
        {sbarQuickCodes, "nppQuickCodes", true, false},
        {sbarStructure, "nppNone", true, true},
        {sbarNone, "nppNone", false, false},
        {sbarBuiltins, "nppScriptFunctions", true, false},
    };
    for (const Case &c : cases) {
        page()->SetSidebar(c.value);
        EXPECT_EQ(page()->SidebarPages()->currentWidget()->objectName(), c.pageName) << c.value;
        // Asks for visibility relative to the page, which does not depend on whether the page
        // itself is on screen.
        EXPECT_EQ(page()->SidebarPanel()->isVisibleTo(page()), c.visible) << c.value;
        // The outline is kept up to date only while the structure view is chosen.
        EXPECT_EQ(page()->StructureThread()->Enabled(), c.outline) << c.value;
        EXPECT_EQ(page()->acHideSidebar->isChecked(), c.value == sbarNone);
        EXPECT_EQ(page()->acShowStructureView->isChecked(), c.value == sbarStructure);
        // A new settings object shows what was stored, not what the page holds in memory.
        TQvarSettings stored;
        EXPECT_EQ(stored.ScriptSidebar(), int(c.value));
    }
    // The log tab hides the side bar; the editor tab brings it back.
    page()->Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(page()->SidebarPanel()->isVisibleTo(page()));
    // One save action serves both tabs: on the log tab it is renamed to save the log, and "Save as
    // ..." is off until the source is in front again.
    EXPECT_EQ(page()->acSave->text(), QStringLiteral("Save Log"));
    EXPECT_FALSE(page()->acSaveAs->isEnabled());
    page()->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(page()->SidebarPanel()->isVisibleTo(page()));
    EXPECT_EQ(page()->acSave->text(), QStringLiteral("Save"));
    EXPECT_TRUE(page()->acSaveAs->isEnabled());
}

// Each trigger flips a switch that starts off. The values are read back through a new settings
// object while the page is still open, so storing them only on closing would fail.
TEST_F(ScriptPageTest, AutosaveSwitchesAreStoredAtOnce)
{
    page()->acAutosaveLog->trigger();
    page()->acAutosaveScript->trigger();
    TQvarSettings stored;
    EXPECT_TRUE(stored.Script_AutosaveLog());
    EXPECT_TRUE(stored.Script_Autosave());
}

TEST_F(ScriptPageTest, EditorResourcesComeFromTheSnippetPathOrWarn)
{
    m_files.write(QStringLiteral("res/p2complete.xml"),
                  "<Nodes><Node Text=\"ife\" Data=\"if x then\" Data2=\"an if\"/></Nodes>");
    // The second node's ImageIndex is not a number. The whole file is refused for it, so the tree
    // stays empty although the first node is well formed.
    m_files.write(QStringLiteral("res/p2snippets.xml"), "<Nodes><Node Text=\"a\"/><Node Text=\"b\" ImageIndex=\"x\"/></Nodes>");
    // The blanks around the path must be trimmed, or neither file would be found and the quick
    // code below would be missing too.
    QvarSettings().setScript_SnippetPath(QStringLiteral("  ") + m_files.file(QStringLiteral("res")) + QStringLiteral(" "));
    page();
    ASSERT_EQ(page()->QuickCodes().size(), 1);
    EXPECT_EQ(page()->QuickCodes()[0].token, QStringLiteral("ife"));
    EXPECT_EQ(page()->SnippetTree()->model()->rowCount(), 0);
    // A broken snippet file gives one warning and does not stop the quick codes from loading.
    EXPECT_EQ(panelTitles(), QStringList{QStringLiteral("Code snippets not loaded")});
}

// A drop is accepted only with a payload the page made itself; the text inserted is what the
// snippet preview holds at that moment.
TEST_F(ScriptPageTest, SnippetDropsIndentAndForeignDropsAreRefused)
{
    page();
    mainEditor()->SetText(QStringLiteral("begin\r\n    \r\nend;"));
    setEditorCaret(*mainEditor()->Editor(), EditorPos{5, 2});
    page()->SnippetPreview()->setText(QStringLiteral("a;\nb;\nc;"));
    page()->DropOnEditor(mainEditor(), QStringLiteral("0|snippets"));
    // The made-up payload names the snippet tree too, yet it changes nothing.
    EXPECT_EQ(mainEditor()->Text(), QStringLiteral("begin\r\n    \r\nend;"));
    page()->DropOnEditor(mainEditor(), page()->DragPayload(QStringLiteral("snippets")));
    // The inserted line ends are those the editor reports, so the expected text is built from that
    // value instead of a fixed CR LF.
    const QString eol = editorLineEnd(*mainEditor()->Editor());
    EXPECT_EQ(mainEditor()->Text(),
              QStringLiteral("begin\r\n    a;") + eol + QStringLiteral("    b;") + eol + QStringLiteral("    c;\r\nend;"));
}

// A file step that fails shows an error box and keeps the text and the file name as they were.
TEST_F(ScriptPageTest, FailuresOfFileStepsAreShownAndChangeNothing)
{
    page();
    mainEditor()->SetText(QStringLiteral("LogAdd('kept');"));
    // Without this, opening would first ask about unsaved changes and might not reach the missing
    // file.
    mainEditor()->Editor()->setModified(false);
    m_fileAnswers = {m_files.file(QStringLiteral("absent.p2s"))};
    page()->acLoadScript->trigger();
    EXPECT_EQ(m_boxes->errors.size(), 1);
    EXPECT_EQ(mainEditor()->Text(), QStringLiteral("LogAdd('kept');"));
    EXPECT_TRUE(m_module->Filename().isEmpty());

    // The log tab's "Save Log" button saves the log; a folder as target fails
    // with a message.
    runToEnd();
    // A run leaves the log tab in front, which the button below belongs to.
    ASSERT_EQ(page()->Tabs()->currentIndex(), 1);
    ASSERT_TRUE(QDir(m_files.path()).mkdir(QStringLiteral("taken.log")));
    m_fileAnswers = {m_files.file(QStringLiteral("taken.log"))};
    QToolButton *saveLog = page()->ExecLog()->findChild<QToolButton *>(QStringLiteral("btnSaveLog"));
    ASSERT_NE(saveLog, nullptr);
    saveLog->click();
    EXPECT_EQ(m_fileRequests.last().title, QStringLiteral("Save execution log .. "));
    // The count covers the whole test: one error from the missing script and one from the folder.
    EXPECT_EQ(m_boxes->errors.size(), 2);
    m_fileAnswers = {m_files.file(QStringLiteral("run"))};
    saveLog->click();
    // The second click succeeds after the failed one, and the name "run" without a suffix becomes
    // run.log.
    EXPECT_TRUE(StringCollection->LoadStr(m_files.file(QStringLiteral("run.log"))).contains(QStringLiteral("kept")));
}
