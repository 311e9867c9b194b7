// Typing and finding as a programmer does it, with real keys on the window: a
// script typed line by line with Return (no Escape) compiles and runs as
// written, and Return pressed again and again in the find bar of the script
// editor, the property viewer and the difference viewer walks the hits while
// the text stays as it was. Questions and completion take typing key by key.
#include "quelvar_window_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <iterator>
#include <optional>

#include <gtest/gtest.h>

namespace {

using quelvarwindow::QuelvarWindow;

using quelvarwindow::MainWindowTitle;

// The lines of a text, each without its line break and the blanks at its ends.
QStringList trimmedLines(const QByteArray &text)
{
    QStringList lines = QString::fromUtf8(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

class QuelvarTypingWindow : public QuelvarWindow
{
protected:
    // The text the clipboard holds once it is no longer the one given (the
    // program takes the copy key in its own time); the last seen after 10 s.
    QByteArray clipboardOtherThan(const e2etest::VirtualDisplay &display, const QByteArray &previous)
    {
        const QString file = m_work.file(QStringLiteral("clipboard.txt"));
        QByteArray text;
        for (int round = 0; round < 50; ++round) {
            text = display.clipboard(file);
            if (text != previous)
                break;
            QThread::msleep(200);
        }
        return text;
    }

    // In the page's text, focused by a click at x, y: from the top, Ctrl+F,
    // "hit" typed into the find bar, Return five times, Escape. Then the text
    // from the selected hit to the end of its line and the whole text, each
    // copied with Ctrl+C.
    struct Found
    {
        QByteArray fromHitToLineEnd;
        QByteArray wholeText;
    };
    Found returnFiveTimesInTheFindBar(const e2etest::VirtualDisplay &display, const QString &window, int x, int y,
                                      const QString &shotName)
    {
        display.click(window, x, y);
        display.key(window, QStringLiteral("ctrl+Home"));
        display.key(window, QStringLiteral("ctrl+f"));
        display.type(window, QStringLiteral("hit"), 50);
        for (int i = 0; i < 5; ++i)
            display.key(window, QStringLiteral("Return"));
        display.shot(shotName);
        display.key(window, QStringLiteral("Escape"));
        Found found;
        display.key(window, QStringLiteral("shift+End"));
        display.key(window, QStringLiteral("ctrl+c"));
        found.fromHitToLineEnd = clipboardOtherThan(display, QByteArray());
        display.key(window, QStringLiteral("ctrl+Home"));
        display.key(window, QStringLiteral("ctrl+shift+End"));
        display.key(window, QStringLiteral("ctrl+c"));
        found.wholeText = clipboardOtherThan(display, found.fromHitToLineEnd);
        return found;
    }

    // Seven lines, each with one hit: "hit 1" to "hit 7" in the pattern.
    static QByteArray sevenHits(const char *pattern)
    {
        QByteArray text;
        for (int i = 1; i <= 7; ++i)
            text += QByteArray(pattern).replace("%1", QByteArray::number(i)) + "\r\n";
        return text;
    }

    // The script's run log once it says the run finished, waiting up to 30 s.
    QByteArray runLogOnceFinished(QProcess &quelvar, const QString &runLog)
    {
        QByteArray written;
        for (int round = 0; round < 300 && !written.contains("Script execution finished"); ++round) {
            quelvar.waitForFinished(100);
            written = testsupport::readAll(runLog);
        }
        return written;
    }
};

TEST_F(QuelvarTypingWindow, AScriptTypedLineByLineWithReturnCompilesAndRunsAsWritten)
{
    // Typed flush left, one line at a time, each ended with Return: keywords
    // that end a line (then, do, else, try, finally, BEGIN, declare, begin),
    // calls and words the proposal list matches exactly.
    const QStringList lines = {
        QStringLiteral("declare"),
        QStringLiteral("total integer := 0;"),
        QStringLiteral("i integer;"),
        QStringLiteral("s string;"),
        QStringLiteral("names TStringList;"),
        QStringLiteral("function Twice(x integer) return integer is"),
        QStringLiteral("begin"),
        QStringLiteral("return x * 2;"),
        QStringLiteral("end;"),
        QStringLiteral("procedure Note(msg string) is"),
        QStringLiteral("begin"),
        QStringLiteral("LogAdd('note: ' + msg);"),
        QStringLiteral("end;"),
        QStringLiteral("BEGIN"),
        QStringLiteral("for i := 1 to 4 do"),
        QStringLiteral("total := total + Twice(i);"),
        QStringLiteral("if total > 10 then"),
        QStringLiteral("Note('big')"),
        QStringLiteral("else"),
        QStringLiteral("Note('small');"),
        QStringLiteral("names := TStringList.Create;"),
        QStringLiteral("try"),
        QStringLiteral("names.Add('alpha');"),
        QStringLiteral("s := IntToStr(names.Count);"),
        QStringLiteral("finally"),
        QStringLiteral("names.Free;"),
        QStringLiteral("end;"),
        QStringLiteral("if s = '1' then"),
        QStringLiteral("begin"),
        QStringLiteral("LogAdd('one name');"),
        QStringLiteral("end;"),
        QStringLiteral("while total > 0 do"),
        QStringLiteral("total := total - 5;"),
        QStringLiteral("case total of"),
        QStringLiteral("0: LogAdd('zero');"),
        QStringLiteral("else"),
        QStringLiteral("LogAdd('other ' + IntToStr(total));"),
        QStringLiteral("end;"),
        QStringLiteral("LogAdd('total ' + s);"),
        QStringLiteral("END;"),
    };
    ASSERT_EQ(lines.size(), 40);
    saveSettings({{settingsKey(), QStringLiteral("ScriptAutosaveLog"), RegistryValue::fromInteger(1)}});
    const QString script = m_work.write(QStringLiteral("typed.p2s"), "");
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {script});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    ASSERT_TRUE(waitForLog(quelvar, "TFrameScript.create").contains("TFrameScript.create"));

    display.click(window, 300, 300);
    for (const QString &line : lines) {
        display.type(window, line, 40);
        display.key(window, QStringLiteral("Return"));
    }
    display.shot(QStringLiteral("window-typed-script.png"));

    // Saved, the file holds the 40 lines as typed (the editor may indent them).
    display.key(window, QStringLiteral("ctrl+s"));
    for (int round = 0; round < 300 && trimmedLines(testsupport::readAll(script)).size() < lines.size(); ++round)
        quelvar.waitForFinished(100);
    EXPECT_EQ(trimmedLines(testsupport::readAll(script)), lines);

    // F9 compiles and runs it; the autosaved log shows what it computed.
    display.key(window, QStringLiteral("F9"));
    const QString runLog = m_work.file(QStringLiteral("typed.log"));
    for (int round = 0; round < 300 && !testsupport::readAll(runLog).contains("finished"); ++round)
        quelvar.waitForFinished(100);
    const QByteArray written = testsupport::readAll(runLog);
    EXPECT_FALSE(written.contains("COMPILE ERROR")) << written.toStdString();
    for (const char *expected : {"note: big", "one name", "zero", "total 1", "Script execution finished"})
        EXPECT_TRUE(written.contains(expected)) << expected << '\n' << written.toStdString();
    display.shot(QStringLiteral("window-typed-script-run.png"));

    closeAndExpectEnd(quelvar, display, window);
}

// A script written with CR LF stays CR LF when lines are typed into it with
// Return, and a line left empty after an indented one keeps no blanks.
TEST_F(QuelvarTypingWindow, ACrLfScriptEditedWithReturnStaysCrLfThroughout)
{
    const QString script =
        m_work.write(QStringLiteral("crlf.p2s"), "begin\r\n  LogAdd('one');\r\nend.\r\n");
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {script});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    ASSERT_TRUE(waitForLog(quelvar, "TFrameScript.create").contains("TFrameScript.create"));

    // After "  LogAdd('one');": Return, a typed line, Return twice (an empty
    // line between), another typed line.
    display.click(window, 300, 300);
    display.key(window, QStringLiteral("ctrl+Home"));
    display.key(window, QStringLiteral("Down"));
    display.key(window, QStringLiteral("End"));
    display.key(window, QStringLiteral("Return"));
    display.type(window, QStringLiteral("LogAdd('two');"), 100);
    display.key(window, QStringLiteral("Return"));
    display.key(window, QStringLiteral("Return"));
    display.type(window, QStringLiteral("LogAdd('three');"), 100);
    display.key(window, QStringLiteral("ctrl+s"));
    const QByteArray expected = "begin\r\n  LogAdd('one');\r\n  LogAdd('two');\r\n\r\n  LogAdd('three');\r\nend.\r\n";
    QByteArray saved;
    for (int round = 0; round < 300; ++round) {
        saved = testsupport::readAll(script);
        if (saved.contains("three"))
            break;
        quelvar.waitForFinished(100);
    }
    display.shot(QStringLiteral("window-crlf-script.png"));
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(saved.count('\n'), saved.count("\r\n")) << "a bare line feed in " << saved.toStdString();

    closeAndExpectEnd(quelvar, display, window);
}

// Each question of a script takes what is typed into it at once, key by key,
// and Return answers with it: the script logs the typed answers, never the
// defaults.
TEST_F(QuelvarTypingWindow, EveryQuestionAnswersWhatIsTypedIntoIt)
{
    const struct
    {
        const char *question;
        const char *call;
        const char *typed;
    } questions[] = {
        {"Open which file?", "AskFilename('Open which file?', 'out.txt')", "mine.txt"},
        {"Save as?", "AskSaveFilename('Save as?', 'out.txt')", "/tmp/saved.txt"},
        {"Which folder?", "AskDirectory('Which folder?', '/tmp')", "/var/data"},
        {"Your name?", "AskString('Your name?', 'dflt')", "bob"},
    };
    QByteArray text;
    for (const auto &q : questions)
        text += QByteArray("LogAdd('answer=' + ") + q.call + ");\r\n";
    const QString script = m_work.write(QStringLiteral("ask.p2s"), text);
    const QString runLog = m_work.file(QStringLiteral("ask.log"));
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + script, QStringLiteral("LOG=") + runLog,
           QStringLiteral("SHOWSCRIPTLOG")});
    for (const auto &q : questions) {
        SCOPED_TRACE(q.question);
        const QByteArray asked = QByteArray("TScriptApplicationModule.ask ") + q.question;
        ASSERT_TRUE(waitForLog(quelvar, asked.constData()).contains(asked)) << quelvar.readAllStandardError().toStdString();
        const QString dialog = display.waitForWindow(QStringLiteral("^User Input Required"));
        ASSERT_FALSE(dialog.isEmpty()) << "no question window appeared";
        display.type(dialog, QString::fromLatin1(q.typed), 100);
        display.key(dialog, QStringLiteral("Return"));
    }
    const QByteArray written = runLogOnceFinished(quelvar, runLog);
    for (const auto &q : questions)
        EXPECT_TRUE(written.contains(QByteArray("answer=") + q.typed)) << q.typed << '\n' << written.toStdString();
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    closeAndExpectEnd(quelvar, display, window);
}

// A script's parameter screen takes typing at once: the first field has the
// keys without a click, Tab moves to the next field and Return answers; the
// script logs both typed values, never the defaults.
TEST_F(QuelvarTypingWindow, AParameterScreenAnswersWhatIsTypedIntoItsFields)
{
    const QString script = m_work.write(QStringLiteral("params.p2s"),
                                        "var s := TParamScreen.Create;\r\n"
                                        "var b := s.AddBoard('Run', picNone);\r\n"
                                        "b.AddParam(parSaveFilename, 'Out', 'Out', 'out.txt');\r\n"
                                        "b.AddParam(parString, 'Name', 'Name', 'dflt');\r\n"
                                        "if s.ShowParamScreen('Typed parameters') then LogAdd('answered');\r\n"
                                        "LogAdd('OUT=[' + s.ParamValue('Out') + '] NAME=[' + s.ParamValue('Name') + ']');\r\n");
    const QString runLog = m_work.file(QStringLiteral("params.log"));
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + script, QStringLiteral("LOG=") + runLog,
           QStringLiteral("SHOWSCRIPTLOG"), QStringLiteral("SHOWPARAMSCREEN")});
    const QString screen = display.waitForWindow(QStringLiteral("^Typed parameters$"));
    ASSERT_FALSE(screen.isEmpty()) << "no parameter screen appeared\n" << testsupport::readAll(log()).toStdString();
    display.type(screen, QStringLiteral("mine.txt"), 100);
    display.key(screen, QStringLiteral("Tab"));
    display.type(screen, QStringLiteral("bob"), 100);
    display.shot(QStringLiteral("window-typed-parameters.png"));
    display.key(screen, QStringLiteral("Return"));
    const QByteArray written = runLogOnceFinished(quelvar, runLog);
    EXPECT_TRUE(written.contains("answered")) << written.toStdString();
    EXPECT_TRUE(written.contains("OUT=[mine.txt] NAME=[bob]")) << written.toStdString();
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    closeAndExpectEnd(quelvar, display, window);
}

// The start page's Search and Compare tiles open pages that take typing at
// once: what is typed right after the click lands in the first box ("Search
// for", "Old Filename"), and Return there starts the task, whose result page
// then takes the tab. The files the task needs besides are those an earlier
// run left in the settings.
TEST_F(QuelvarTypingWindow, TheSearchAndCompareTilesTakeTypingAtOnceAndReturnStarts)
{
    e2etest::copySamples(m_work);
    const QString form = m_work.file(QStringLiteral("orders.fmb"));
    copyForm(QStringLiteral("new/orders.fmb"), {});
    const QString newer = m_work.file(QStringLiteral("new/orders.fmb"));
    const struct
    {
        const char *tile;
        int x; // of the tile, centred at y 295 in the window of 1062 x 707
        const char *setting; // where the page keeps what was typed
        QString typed;
        const char *resultPage;
    } tiles[] = {
        {"search", 870, "PowerSearchSimpleSearch", QStringLiteral("ORDER_ID"), "TFramePowerSearch.create"},
        {"compare", 530, "DevCompareFilenameOld", form, "TFrameDevCompare.create"},
    };
    saveSettings({{settingsKey(), QStringLiteral("PowerSearchLastSearchMode"), RegistryValue::fromInteger(0)},
                  {settingsKey(), QStringLiteral("PowerSearchSelMode"), RegistryValue::fromInteger(1)},
                  {settingsKey(), QStringLiteral("PowerSearchFiles"), RegistryValue::fromString(form)},
                  {settingsKey(), QStringLiteral("DevCompareLastCompareMode"), RegistryValue::fromInteger(0)},
                  {settingsKey(), QStringLiteral("DevCompareFilenameNew"), RegistryValue::fromString(newer)}});
    for (const auto &t : tiles) {
        SCOPED_TRACE(t.tile);
        QFile::remove(log());
        const e2etest::VirtualDisplay display;
        QProcess quelvar;
        const QString window = startMainWindow(quelvar, display);
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(waitForLog(quelvar, "TFrameNew.create").contains("TFrameNew.create"));
        display.click(window, t.x, 295);
        ASSERT_TRUE(waitForLog(quelvar, "TNewApplicationModule.destroy").contains("TNewApplicationModule.destroy"))
            << testsupport::readAll(log()).toStdString();
        display.type(window, t.typed, 100);
        display.shot(QStringLiteral("window-typed-%1-tile.png").arg(QLatin1String(t.tile)));
        EXPECT_FALSE(testsupport::readAll(log()).contains(t.resultPage)) << "the task started before Return";
        display.key(window, QStringLiteral("Return"));
        const QByteArray started = waitForLog(quelvar, t.resultPage);
        EXPECT_TRUE(started.contains(t.resultPage)) << started.toStdString();
        display.shot(QStringLiteral("window-typed-%1-result.png").arg(QLatin1String(t.tile)));
        closeAndExpectEnd(quelvar, display, window);
        // The start kept the typed text as what the box held.
        const std::optional<RegistryValue> kept = storedValue(QLatin1String(t.setting));
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->text, t.typed);
    }
}

TEST_F(QuelvarTypingWindow, CompletionTypedKeyByKeyGivesTheIntendedLines)
{
    // Each case works on its own line of the script: the caret goes to the
    // line's end and left by the given columns, then the steps are typed. A
    // step in angle brackets is a key; the others are typed key by key.
    struct Case
    {
        const char *name;
        const char *before;
        int left; // columns left of the line's end where the typing starts
        QStringList steps;
        const char *after;
    };
    const Case cases[] = {
        {"memberGetsBracketsOnRequest", "  names", 0, {".Ad", "<ctrl+space>", "<Return>", "'y');"},
         "  names.Add('y');"},
        {"memberListTakesReturn", "  names", 0, {".Ad", "<Return>", "'x');"}, "  names.Add('x');"},
        {"memberListTakesTab", "  names", 0, {".Cle", "<Tab>", ";"}, "  names.Clear;"},
        {"requestInsideAWord", "  s := UpperCase(s);", 10, {"<ctrl+space>", "<Return>"}, "  s := UpperCase(s);"},
        {"backSpaceTakesBackTheBrackets", "  s := UpperC", 0, {"<ctrl+space>", "<Return>", "<BackSpace>", "(s);"},
         "  s := UpperCase(s);"},
        {"endGoesToTheLine", "  s := (n)", 3, {"IntToStr", "<End>", ";"}, "  s := IntToStr(n);"},
    };
    QByteArray text = "var names: TStringList;\r\nvar s: String;\r\nvar n: Integer;\r\nbegin\r\n";
    const int firstLine = 5;
    for (const Case &c : cases)
        text += QByteArray(c.before) + "\r\n";
    text += "end.\r\n";
    const QString script = m_work.write(QStringLiteral("complete.p2s"), text);
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {script});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    ASSERT_TRUE(waitForLog(quelvar, "TFrameScript.create").contains("TFrameScript.create"));

    display.click(window, 300, 300);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        display.key(window, QStringLiteral("Escape"));
        display.key(window, QStringLiteral("ctrl+Home"));
        for (int line = 1; line < firstLine + i; ++line)
            display.key(window, QStringLiteral("Down"));
        display.key(window, QStringLiteral("End"));
        for (int column = 0; column < c.left; ++column)
            display.key(window, QStringLiteral("Left"));
        for (const QString &step : c.steps) {
            if (step.startsWith(QLatin1Char('<')))
                display.key(window, step.mid(1, step.size() - 2));
            else
                display.type(window, step, 100);
        }
    }
    display.key(window, QStringLiteral("Escape"));
    display.shot(QStringLiteral("window-completion.png"));

    display.key(window, QStringLiteral("ctrl+s"));
    for (int round = 0; round < 300 && testsupport::readAll(script) == text; ++round)
        quelvar.waitForFinished(100);
    const QList<QByteArray> lines = testsupport::readAll(script).split('\n');
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_LT(firstLine - 1 + i, lines.size());
        EXPECT_EQ(QByteArray(lines.at(firstLine - 1 + i)).replace('\r', "").toStdString(), cases[i].after);
    }

    closeAndExpectEnd(quelvar, display, window);
}

TEST_F(QuelvarTypingWindow, ReturnInTheScriptEditorsFindBarWalksTheHitsAndLeavesTheTextAlone)
{
    const QByteArray text = sevenHits("LogAdd('hit %1');");
    const QString script = m_work.write(QStringLiteral("hits.p2s"), text);
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {script});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    ASSERT_TRUE(waitForLog(quelvar, "TFrameScript.create").contains("TFrameScript.create"));

    const Found found = returnFiveTimesInTheFindBar(display, window, 300, 300, QStringLiteral("window-find-script.png"));
    EXPECT_EQ(found.fromHitToLineEnd.toStdString(), "hit 5');");
    EXPECT_EQ(trimmedLines(found.wholeText), trimmedLines(text));
    EXPECT_EQ(testsupport::readAll(script), text);

    closeAndExpectEnd(quelvar, display, window);
}

TEST_F(QuelvarTypingWindow, ReturnInThePropertyViewersFindBarWalksTheHitsAndLeavesTheTextAlone)
{
    // The sample form with a program unit of seven hits.
    const QString form = m_work.file(QStringLiteral("orders.fmb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/orders.fmb"), form));
    ASSERT_EQ(brevant(form), 0);
    const QString source = m_work.file(QStringLiteral("orders.fmt"));
    QByteArray module = testsupport::readAll(source);
    const QByteArray unitStart = "<<\"PROCEDURE check_order IS";
    const QByteArray unitEnd = "END check_order;\">>";
    const qsizetype from = module.indexOf(unitStart);
    const qsizetype to = module.indexOf(unitEnd, from);
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    const QByteArray unit = "PROCEDURE check_order IS\r\nBEGIN\r\n" + sevenHits("  NULL; -- hit %1") + "END check_order;";
    module.replace(from + 3, to + unitEnd.size() - 3 - (from + 3), unit);
    QFile::remove(form);
    {
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(module);
    }
    ASSERT_EQ(brevant(source), 0);

    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {form});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    ASSERT_TRUE(waitForLog(quelvar, "TFramePropExplorer.create").contains("TFramePropExplorer.create"));

    // In the explorer's tree, as a person does with the keys alone: Home to the
    // module's row, "Program Unit" typed to reach its group, "*" to open all of it,
    // the text property of its first unit CHECK_ORDER reached by typing its name
    // and opened with Return. The tree is filled again once the module's
    // references were looked up, keeping its current row where it was: until the
    // viewer opens, the keys are sent again, from wherever the tree stands.
    const auto viewerOpen = [this] { return pagesCreated() >= 2; };
    for (int attempt = 0; attempt < 20 && !viewerOpen(); ++attempt) {
        display.click(window, 148, 200);
        display.key(window, QStringLiteral("Home"));
        display.type(window, QStringLiteral("Program Unit"));
        display.key(window, QStringLiteral("asterisk"));
        // A pause longer than the tree's keyboard search takes as one word.
        QThread::msleep(800);
        display.type(window, QStringLiteral("Program Unit Text"));
        display.key(window, QStringLiteral("Return"));
        for (int round = 0; round < 50 && !viewerOpen(); ++round) {
            if (quelvar.waitForFinished(100))
                break;
        }
    }
    ASSERT_TRUE(waitForLog(quelvar, "TFramePropertyShow.create").contains("TFramePropertyShow.create"));

    const Found found = returnFiveTimesInTheFindBar(display, window, 300, 400, QStringLiteral("window-find-property.png"));
    EXPECT_EQ(found.fromHitToLineEnd.toStdString(), "hit 5");
    EXPECT_EQ(trimmedLines(found.wholeText), trimmedLines(unit));

    closeAndExpectEnd(quelvar, display, window);
}

TEST_F(QuelvarTypingWindow, ReturnInTheDifferenceViewersFindBarWalksTheHitsAndLeavesTheTextAlone)
{
    const QByteArray older = sevenHits("select 'hit %1' from dual;");
    const QByteArray newer = QByteArray(older).replace("'hit 7'", "'hit 7 changed'");
    const QString left = m_work.write(QStringLiteral("a.sql"), older);
    const QString right = m_work.write(QStringLiteral("b.sql"), newer);
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=") + left, QStringLiteral("MODULE2=") + right});
    const QString window = display.waitForWindow(MainWindowTitle);
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    ASSERT_TRUE(waitForLog(quelvar, "TFrameDiffPropertyShow.create").contains("TFrameDiffPropertyShow.create"));

    // The left side's text, below its lines.
    const Found found = returnFiveTimesInTheFindBar(display, window, 250, 400, QStringLiteral("window-find-difference.png"));
    EXPECT_EQ(found.fromHitToLineEnd.toStdString(), "hit 5' from dual;");
    EXPECT_EQ(trimmedLines(found.wholeText), trimmedLines(older));
    EXPECT_EQ(testsupport::readAll(left), older);
    EXPECT_EQ(testsupport::readAll(right), newer);

    closeAndExpectEnd(quelvar, display, window);
}

} // namespace
