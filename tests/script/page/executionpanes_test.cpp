// The run log pane and the progress pane on their own.

#include "scriptpage_test_support.h"

#include "core/text/stringcollection.h"
#include <QProgressBar>
#include "script/page/counterbar.h"
#include "script/page/scriptexecutionprogress.h"
#include "shell/controls/vistabutton.h"

#include <Qsci/qsciscintillabase.h>

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QPoint>
#include <QTest>
#include <QStyle>
#include <QFileInfo>

#include <optional>

using namespace scriptpagetest;

namespace {

// Checks the run log pane and the progress pane apart from a page, the reading of "Raised at"
// positions, and one run whose error leads back to the script. The helpers build log entries of a
// nine-character time, a kind padded to ten characters and a message from character 19 on, closed
// by CR LF. ExecutionLogTest feeds them to a bare pane with AddLog and reads counters, colours,
// caret and scrolling back. The full run goes through the page, because its links switch tabs and
// move the editor's caret.
QString head(const QString &kind, const QString &text)
{
    return QStringLiteral("10:11:12 ") + kind + text + QStringLiteral("\r\n");
}

QString info(const QString &text)
{
    return head(QStringLiteral("[Info]    "), text);
}

QString error(const QString &text)
{
    return head(QStringLiteral("[Error]   "), text);
}

// An entry without a kind has ten blanks in that place, which keeps its message in the same
// column. The pane counts it under NON.
QString plain(const QString &text)
{
    return head(QStringLiteral("          "), text);
}

// A pane of a given height, shown offscreen.
class ExecutionLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pane is a member, so it is built before the settings exist and destroyed after
        // TearDown has removed them. Only what happens between the two calls can count on the
        // settings.
        CreateQvarSettings();
        m_pane.resize(600, 300);
        m_pane.show();
    }
    void TearDown() override
    {
        // Takes back the dialog runner. The one set by the saving test captures that test's locals
        // by reference and must not outlive it.
        SetScriptFileDialogRunner({});
        DestroyQvarSettings();
    }

    long firstVisible() const
    {
        // Scintilla counts lines from 0, so 0 means the view stands at the top.
        return m_pane.LogView()->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    }

    void fill(int lines)
    {
        // The lines are gathered and handed over in one AddLog, so the choice between following
        // the end and staying put is made once for the whole block.
        QString text;
        for (int i = 0; i < lines; ++i)
            text += plain(QString::number(i));
        m_pane.AddLog(text);
    }

    // Members are built in this order and destroyed in reverse, so the registry and the folder are
    // there for the whole life of the pane.
    shelltest::TemporaryRegistry m_registry;
    testsupport::TempDir m_files;
    TFrameScriptExecutionLog m_pane;
};

// The line is counted from 0, unlike the EditorPos lines used with the script editor.
int caretLine(const TFrameScriptExecutionLog &pane)
{
    int line = 0, index = 0;
    pane.LogView()->getCursorPosition(&line, &index);
    return line;
}


// A counter whose text needs more than its least width widens: the text never
// runs into the counter's picture, and the bar grows with its counters.
TEST_F(ExecutionLogTest, CountersWidenToTheirTexts)
{
    QFont large = m_pane.font();
    // Large letters make the counter texts wide, so a fixed section width would show. The twelve
    // entries below also bring one counter to two digits.
    large.setPixelSize(30);
    m_pane.setFont(large);
    fill(12);
    const TCounterBar *bar = m_pane.Counters();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->texts(), m_pane.CounterTexts());
    // The room a counter needs beside its text: the small icon and one header margin, both taken
    // from the style and not as fixed numbers.
    const int picture = bar->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, bar)
                        + bar->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, bar);
    const QStringList texts = m_pane.CounterTexts();
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_GE(bar->sectionSize(i), picture + bar->fontMetrics().horizontalAdvance(texts.at(i))) << i;
        EXPECT_GE(bar->sectionSize(i), TCounterBar::MinimumCounterWidth) << i;
    }
    // The bar must be at least as wide as its sections together, or the last counter would be cut
    // off.
    EXPECT_GE(bar->width(), bar->length());
}

TEST_F(ExecutionLogTest, EntriesAreCountedAndErrorEntriesColoured)
{
    m_pane.AddLog(info(QStringLiteral("start")) + error(QStringLiteral("first\r\n                   second\r\n"
                                                                        "                   third"))
                  + plain(QStringLiteral("after")));
    // "short" has no time and is shorter than the columns before a message. It is no entry of its
    // own, so NON stays at 1 from "after", and it takes no error colour.
    m_pane.AddLog(QStringLiteral("10:11:13 [Warning] w\r\nshort\r\n"));
    EXPECT_EQ(m_pane.CounterTexts(), (QStringList{"ERR:1", "WRN:1", "INF:1", "NON:1"}));
    const bool colours[] = {false, true, true, true, false, false, false};
    // Five lines come from the first call and two from the second. The closing line break adds no
    // empty eighth line.
    ASSERT_EQ(m_pane.LogView()->lines(), 7);
    for (int line = 0; line < 7; ++line)
        EXPECT_EQ(m_pane.IsErrorLine(line), colours[line]) << line;

    m_pane.Clear();
    EXPECT_EQ(m_pane.CounterTexts(), (QStringList{"ERR:0", "WRN:0", "INF:0", "NON:0"}));
    EXPECT_TRUE(m_pane.LogView()->text().isEmpty());
}

// The pane as another page embeds it, without the script page's show step: each
// title stands over its column of the log lines.
TEST_F(ExecutionLogTest, TitlesStandOverTheirColumns)
{
    m_pane.resize(800, 300);
    m_pane.show();
    m_pane.AddLog(QStringLiteral("10:11:12 [Info]    start\r\n"));
    // Lets pending layout work finish, since the positions below are compared in pixels.
    QCoreApplication::processEvents();
    const QHeaderView *title = m_pane.TitleHeader();
    TZEMUSynEdit *log = m_pane.LogView();
    // Characters 0, 9 and 19 of the line begin the time, the kind and the message.
    const int columns[] = {0, 9, 19};
    for (int section = 0; section < 3; ++section) {
        // Scintilla positions count bytes from the start of the text. This is the first line and
        // plain ASCII, so the column can serve as the position.
        const long x = log->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(columns[section]));
        // Log and titles have separate coordinates, so both are mapped to the pane before they are
        // compared. Two pixels of difference are let through.
        const int columnX = log->viewport()->mapTo(&m_pane, QPoint(int(x), 0)).x();
        const int titleX = title->mapTo(&m_pane, QPoint(title->sectionViewportPosition(section), 0)).x();
        EXPECT_NEAR(titleX, columnX, 2) << "section " << section;
    }
}

TEST_F(ExecutionLogTest, TheViewFollowsTheEndOnlyWhenItWasInView)
{
    // Two hundred lines are more than the pane's 300 pixels can show, so following the end has to
    // scroll.
    fill(200);
    const int last = m_pane.LogView()->lines() - 1;
    EXPECT_EQ(caretLine(m_pane), last);
    EXPECT_GT(firstVisible(), 0);

    // Scrolled up with a selection: both stay.
    m_pane.LogView()->setSelection(3, 0, 4, 2);
    m_pane.LogView()->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 2UL);
    fill(10);
    EXPECT_EQ(firstVisible(), 2);
    int fromLine = 0, fromIndex = 0, toLine = 0, toIndex = 0;
    m_pane.LogView()->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    EXPECT_EQ((QList<int>{fromLine, fromIndex, toLine, toIndex}), (QList<int>{3, 0, 4, 2}));
}

TEST_F(ExecutionLogTest, NextAndPreviousErrorWalkTheErrors)
{
    m_pane.AddLog(plain(QStringLiteral("a")) + error(QStringLiteral("e1")) + plain(QStringLiteral("b"))
                  + error(QStringLiteral("e2")) + plain(QStringLiteral("c")) + plain(QStringLiteral("d")));
    // Adding the log has moved the caret to the end, so the walk has to be set back to the top
    // first.
    m_pane.LogView()->setCursorPosition(0, 0);
    m_pane.NextError();
    EXPECT_EQ(caretLine(m_pane), 1);
    m_pane.NextError();
    EXPECT_EQ(caretLine(m_pane), 3);
    m_pane.NextError(); // past the last error: the last line
    EXPECT_EQ(caretLine(m_pane), 5);
    m_pane.PreviousError();
    EXPECT_EQ(caretLine(m_pane), 3);
    m_pane.PreviousError();
    EXPECT_EQ(caretLine(m_pane), 1);
    m_pane.PreviousError(); // above the first error: line 1
    EXPECT_EQ(caretLine(m_pane), 0);
}

TEST_F(ExecutionLogTest, SavingAddsTheLogSuffixAndCancelWritesNothing)
{
    m_pane.AddLog(info(QStringLiteral("saved")));
    QList<TScriptFileDialogRequest> requests;
    // The runner returns this string by reference to the test's state. Unset, it stands for a
    // cancelled dialog; the second Save gets the name filled in further down.
    QString answer;
    SetScriptFileDialogRunner([&](QWidget *, const TScriptFileDialogRequest &request) {
        requests.append(request);
        return answer;
    });
    m_pane.Save();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, QStringLiteral("Save execution log .. "));
    EXPECT_EQ(requests[0].filters, (QStringList{"Script Log Files(*.log)", "All Files (*.*)"}));
    // The dialog was asked for, but a cancelled one must leave no file behind.
    EXPECT_TRUE(QDir(m_files.path()).isEmpty());

    // The chosen name has no suffix; the log is then found under run.log.
    answer = m_files.file(QStringLiteral("run"));
    m_pane.Save();
    // The text read back has no closing line break, although the entry was added with one.
    EXPECT_EQ(StringCollection->LoadStr(m_files.file(QStringLiteral("run.log"))),
              QStringLiteral("10:11:12 [Info]    saved"));
}

TEST(RunLogRaisedAt, ThePositionIsReadFromTheLine)
{
    struct Case
    {
        QString line;
        int lineNumber;
        int column;
        QString unit;
        QString link;
    };
    const QString blanks(19, QLatin1Char(' '));
    const Case cases[] = {
        {blanks + QStringLiteral("\u2502 Raised at [lin:8|col:8]"), 8, 8, QString(), QStringLiteral("[lin:8|col:8]")},
        {blanks + QStringLiteral("\u2502 Raised at [lin:12|col:3] in module [Helper]"), 12, 3, QStringLiteral("Helper"),
         QStringLiteral("[lin:12|col:3] in module [Helper]")},
        {blanks + QStringLiteral("Raised at nothing"), 0, 0, QString(), QString()},
    };
    for (const Case &c : cases) {
        const std::optional<TRaisedAt> at = RaisedAtOf(c.line);
        ASSERT_EQ(at.has_value(), c.lineNumber > 0) << c.line.toStdString();
        if (!at)
            continue;
        EXPECT_EQ(at->line, c.lineNumber);
        EXPECT_EQ(at->column, c.column);
        EXPECT_EQ(at->unit, c.unit);
        // The link's start and length count characters of the QString, so mid() can cut it out
        // directly. With a module named, the link reaches to the end of "in module [Helper]";
        // otherwise it ends with the position's bracket.
        EXPECT_EQ(c.line.mid(at->linkStart, at->linkLength), c.link);
    }
}

// A run that an error ends: its log reports the error before the finished line,
// the position is underlined, and a double-click or Enter on the error entry goes to the script's line and column.
TEST_F(ScriptPageTest, TheRaisedAtPositionOfARunLeadsToTheScriptLine)
{
    page();
    m_window->show();
    // Four blanks stand before RaiseException on the third line, which gives the [lin:3|col:5]
    // looked for in the log and the caret EditorPos{5, 3} after each jump.
    mainEditor()->SetText(QStringLiteral("LogAdd('before');\r\nLogAdd('more');\r\n    RaiseException('boom');\r\n"));
    runToEnd();
    TFrameScriptExecutionLog *log = page()->ExecLog();
    TZEMUSynEdit *view = log->LogView();
    const QString text = view->text();
    const qsizetype report = text.indexOf(QStringLiteral("Exception [UserdefinedException] - boom"));
    EXPECT_GE(report, 0) << text.toStdString();
    EXPECT_LT(report, text.indexOf(QStringLiteral("Script execution finished in "))) << text.toStdString();
    // Stays at -1 when no line matches. The check below asks for at least 1, because the entry's
    // head line is taken from the line above.
    int raisedLine = -1;
    for (int line = 0; line < view->lines(); ++line)
        if (view->text(line).contains(QStringLiteral("Raised at [lin:3|col:5]")))
            raisedLine = line;
    ASSERT_GE(raisedLine, 1) << text.toStdString();
    const long linkStart = view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, raisedLine)
                           + long(view->text(raisedLine).left(view->text(raisedLine).indexOf(QLatin1Char('['))).toUtf8().size());
    // One byte past the opening bracket is inside the link; two bytes before it is outside.
    EXPECT_TRUE(log->IsLinkAt(linkStart + 1));
    EXPECT_FALSE(log->IsLinkAt(linkStart - 2));

    // Tab 1 holds the run log. The view must be visible before pixel positions are taken from it
    // for the mouse.
    page()->Tabs()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    // A double-click on the entry's head line.
    const long headPos = view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, raisedLine - 1) + 12;
    // Turns a place twelve bytes into the head line into a point for the mouse, two pixels below
    // the top of that line. The position itself stands on the next line, so the jump must work
    // from the entry's head as well.
    const QPoint point(int(view->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, headPos)),
                       int(view->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, headPos)) + 2);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_EQ(page()->GetEditor(), mainEditor());
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{5, 3}));

    // Enter on the position's line.
    setEditorCaret(*mainEditor()->Editor(), EditorPos{1, 1});
    // The editor's caret has been set back to the start and the log is in front again, so the
    // double-click's result cannot pass for that of Enter.
    page()->Tabs()->setCurrentIndex(1);
    view->setCursorPosition(raisedLine, 0);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(page()->GetEditor(), mainEditor());
    EXPECT_EQ(editorCaret(*mainEditor()->Editor()), (EditorPos{5, 3}));

    // Elsewhere the keys do nothing of the kind.
    page()->Tabs()->setCurrentIndex(1);
    view->setCursorPosition(0, 0);
    QTest::keyClick(view, Qt::Key_Return);
    // GetEditor gives null while the log tab is in front, so null here means that Enter has not
    // switched tabs.
    EXPECT_EQ(page()->GetEditor(), nullptr);
}

TEST(ExecutionProgress, ButtonsFollowTheRunsEvents)
{
    CreateQvarSettings();
    TFrameScriptExecutionProgress pane;
    // The positions checked further down are worked out from this width and height.
    pane.resize(642, 36);
    // The script thread's event touches nothing, not even the buttons' making.
    pane.NotifyScriptEvent(sceLogAdded);
    // The buttons are made on demand, so they are still null here. The first step below brings
    // them into being, which is why the loop checks the pointer before using it.
    EXPECT_EQ(pane.PauseButton(), nullptr);
    struct Step
    {
        TScriptEvent event;
        bool enabled;
        QString caption;
        int image;
    };
    const Step steps[] = {
        {sceStarting, true, "Pause", 38}, {scePaused, true, "Resume", 37}, {sceResumed, true, "Pause", 38},
        {sceHalting, false, "Pause", 38}, {sceEnded, false, "Pause", 38}, {sceStarting, true, "Pause", 38},
    };
    // The steps run on one pane in this order. Ending greys both buttons out and the last step
    // shows that a new start enables them again.
    for (const Step &step : steps) {
        pane.NotifyScriptEvent(step.event);
        ASSERT_NE(pane.PauseButton(), nullptr);
        EXPECT_EQ(pane.PauseButton()->isEnabled(), step.enabled) << step.event;
        EXPECT_EQ(pane.CancelButton()->isEnabled(), step.enabled) << step.event;
        EXPECT_EQ(pane.PauseButton()->Caption(), step.caption) << step.event;
        EXPECT_EQ(pane.PauseButton()->ImageIndex(), step.image) << step.event;
    }
    // With the width of 642, Cancel begins at 542 and Pause at 457. Pause is 80 wide and ends at
    // 537, which leaves five pixels between them. The heights are centred with whole numbers: (36
    // - 23) / 2 gives 6.
    EXPECT_EQ(pane.CancelButton()->geometry(), QRect(642 - 100, (36 - 23) / 2, 80, 23));
    EXPECT_EQ(pane.PauseButton()->geometry(), QRect(642 - 185, (36 - 23) / 2, 80, 23));
    EXPECT_EQ(pane.ProgressBar()->geometry(), QRect(20, (36 - 21) / 2, 300, 21));

    int halts = 0, pauses = 0;
    pane.SetOnHalt([&](TFrameScriptExecutionProgress *) { ++halts; });
    pane.SetOnResumePause([&](TFrameScriptExecutionProgress *) { ++pauses; });
    // The signals are emitted directly, so the callbacks are tested without any mouse handling.
    // Each must be called once, and not for the other button.
    emit pane.CancelButton()->OnClick();
    emit pane.PauseButton()->OnClick();
    EXPECT_EQ(halts, 1);
    EXPECT_EQ(pauses, 1);
    DestroyQvarSettings();
}

} // namespace
