// The Dialogs library: message boxes, questions and every kind of the input
// form, answered on the main thread while the script waits, and the rules of
// a run nobody watches.
#include "runtime_test_support.h"
#include "ui_test_support.h"

#include "script/runtime/dialogs/askvalueform.h"
#include "script/runtime/scriptrunner.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

using runtimetest::ScriptModuleTest;
using runtimetest::noneLine;

namespace {

// Ends the form the way a user does. Closing it or pressing Escape does not end it, so an answer
// that neither calls this nor presses Return leaves the script waiting.
void clickOk(TFormAskValue &form)
{
    form.okButton()->click();
}

template <class Edit>
Edit &editOf(TFormAskValue &form)
{
    // The cast gives null when the call opened the form with another kind of edit, so it also
    // checks which control belongs to which script function.
    auto *edit = qobject_cast<Edit *>(form.editControl());
    if (!edit)
        throw std::runtime_error("the form holds another edit");
    // Throws because the gtest ASSERT macros need a function returning void. The reference is
    // meant for use while the form is open.
    return *edit;
}

} // namespace

TEST_F(ScriptModuleTest, EveryInputKindAnswersWhatTheUserLeftInIt)
{
    struct Case
    {
        // An expression, placed inside LogAdd(...) by the loop.
        QString call;
        // Runs on the open form before OK is clicked. An empty body accepts the default.
        std::function<void(TFormAskValue &)> answer;
        // The logged text. Rows that compare inside the script expect -1, which is True, and so do
        // not depend on how a float or date is written.
        QString expected;
    };
    const QList<Case> cases{
        {QStringLiteral("AskString('Name?', 'def')"), [](TFormAskValue &f) {
             // Checks that the default has reached the edit before it is overwritten.
             EXPECT_EQ(editOf<QLineEdit>(f).text(), QStringLiteral("def"));
             editOf<QLineEdit>(f).setText(QStringLiteral("typed"));
         }, QStringLiteral("typed")},
        {QStringLiteral("AskPassword('Secret?', 'pw')"), [](TFormAskValue &f) {
             EXPECT_EQ(editOf<QLineEdit>(f).echoMode(), QLineEdit::Password);
         }, QStringLiteral("pw")},
        {QStringLiteral("AskNumber('n', 5)"), [](TFormAskValue &f) {
             EXPECT_EQ(editOf<TAskSpinEdit>(f).integerValue(), 5);
             // 9000000000 lies above 4294967295, so a 32-bit step anywhere between the edit and
             // the script would change it.
             editOf<TAskSpinEdit>(f).setIntegerValue(9000000000LL);
         }, QStringLiteral("9000000000")},
        {QStringLiteral("AskNumber('n', -3)"), [](TFormAskValue &f) { editOf<TAskSpinEdit>(f).stepBy(-2); },
         QStringLiteral("-5")},
        {QStringLiteral("AskFloat('f', 1.23456789012345) = 1.23456789012345"), [](TFormAskValue &) {}, QStringLiteral("-1")},
        {QStringLiteral("AskFloat('f', 0) = 1234567.125"), [](TFormAskValue &f) { editOf<TAskSpinEdit>(f).setValue(1234567.125); },
         QStringLiteral("-1")},
        {QStringLiteral("AskDate('d', 45351.0) = 45352.0"), [](TFormAskValue &f) {
             QDateEdit &date = editOf<QDateEdit>(f);
             // Day 45351 is 29 February 2024, so adding a day must lead to 1 March, day 45352, and
             // not skip or repeat one.
             EXPECT_EQ(date.date(), QDate(2024, 2, 29));
             date.setDate(date.date().addDays(1));
         }, QStringLiteral("-1")},
        {QStringLiteral("Length(AskMemo('m', 'one'))"), [](TFormAskValue &f) {
             // The edit holds five characters, yet the script sees a length of 6: the line break
             // reaches it as two characters.
             editOf<QPlainTextEdit>(f).setPlainText(QStringLiteral("l1\nl2"));
         }, QStringLiteral("6")},
        {QStringLiteral("AskDirectory('d', '/tmp')"), [](TFormAskValue &f) {
             EXPECT_EQ(editOf<TAskPathEdit>(f).text(), QStringLiteral("/tmp"));
         }, QStringLiteral("/tmp")},
        {QStringLiteral("AskFilename('f', 'a.txt', 'Text (*.txt)|*.txt|')"), [](TFormAskValue &f) {
             editOf<TAskPathEdit>(f).setText(QStringLiteral("b.txt"));
         }, QStringLiteral("b.txt")},
        {QStringLiteral("AskSaveFilename('f', 'out.htm')"), [](TFormAskValue &) {}, QStringLiteral("out.htm")},
    };
    for (const Case &c : cases) {
        // New for each case, so the count of answered windows starts from zero and the callback's
        // reference to c stays valid.
        uitest::WindowAnswers answers;
        // Has to be registered before run, since the script waits in the form until this callback
        // has clicked OK.
        answers.modal<TFormAskValue>([&c](TFormAskValue &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("User Input Required..."));
            c.answer(form);
            clickOk(form);
        });
        ASSERT_TRUE(run(QStringLiteral("LogAdd(%1);").arg(c.call))) << c.call.toStdString();
        // Without this count, rows that leave the default alone would also pass if the call
        // returned it without showing a form.
        EXPECT_EQ(answers.answered(), 1) << c.call.toStdString();
        EXPECT_EQ(scriptLines(), QStringList{noneLine(c.expected)}) << c.call.toStdString();
    }
}

TEST_F(ScriptModuleTest, TypingGoesIntoTheEditAndReturnAnswersWhatWasTyped)
{
    struct Case
    {
        QString call;
        // Sent as key presses to whatever has the focus, not set on the edit directly.
        QString typed;
        QString expected;
    };
    // The default is selected when the form opens: typing replaces it.
    const QList<Case> cases{
        {QStringLiteral("AskFilename('Open?', 'out.txt', 'Text (*.txt)|*.txt|')"), QStringLiteral("mine.txt"),
         QStringLiteral("mine.txt")},
        {QStringLiteral("AskFilename('Open?', '')"), QStringLiteral("/tmp/in.txt"), QStringLiteral("/tmp/in.txt")},
        {QStringLiteral("AskSaveFilename('Save as?', 'out.txt')"), QStringLiteral("/tmp/saved.txt"),
         QStringLiteral("/tmp/saved.txt")},
        {QStringLiteral("AskSaveFilename('Save as?', '', 'All (*.*)|*.*|')"), QStringLiteral("new.htm"),
         QStringLiteral("new.htm")},
        {QStringLiteral("AskDirectory('Folder?', '/tmp')"), QStringLiteral("/var/data"), QStringLiteral("/var/data")},
        {QStringLiteral("AskDirectory('Folder?', '')"), QStringLiteral("work"), QStringLiteral("work")},
        {QStringLiteral("AskString('Name?', 'dflt')"), QStringLiteral("bob"), QStringLiteral("bob")},
        {QStringLiteral("AskFloat('f', 1.5) = 7"), QStringLiteral("7"), QStringLiteral("-1")},
    };
    for (const Case &c : cases) {
        // Adds the call to the failures reported in this pass, which is why the checks below do
        // not name it.
        SCOPED_TRACE(c.call.toStdString());
        uitest::WindowAnswers answers;
        // The callback leaves its form argument unused on purpose: the test covers where the focus
        // is when the form opens. Were the focus elsewhere, the typed text would miss the edit and
        // the default would come back.
        answers.activeModal<TFormAskValue>([&c](TFormAskValue &) {
            uitest::typeIntoFocus(c.typed);
            // Return alone has to end the form, as OK is not clicked here. For AskFloat the
            // default 1.5 must be gone by then: 7 typed beside it would make another number, and
            // the comparison would log 0.
            uitest::pressIntoFocus(Qt::Key_Return);
        });
        ASSERT_TRUE(run(QStringLiteral("LogAdd(%1);").arg(c.call)));
        EXPECT_EQ(answers.answered(), 1);
        EXPECT_EQ(scriptLines().join(QLatin1Char('\n')).toStdString(), noneLine(c.expected).toStdString());
    }
}

TEST_F(ScriptModuleTest, TheInputFormEndsOnlyWithOkAndLosesThePromptPanelWhenEmpty)
{
    // The callbacks fill in the heights and the test compares them after the run. Starting at 0,
    // they fail the strict comparisons if a callback did not run.
    int withPrompt = 0;
    int withoutPrompt = 0;
    int memoHeight = 0;
    uitest::WindowAnswers answers;
    // The three answers stand in the order of the three calls in the script: a prompt, an empty
    // prompt, the memo.
    answers.modal<TFormAskValue>([&](TFormAskValue &form) {
        withPrompt = form.height();
        EXPECT_FALSE(form.topPanel()->isHidden());
        // Neither the close nor the Escape key may end the form. The key event is sent
        // synchronously, so its effect is complete when visibility is checked.
        form.close();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &escape);
        EXPECT_TRUE(form.isVisible());
        clickOk(form);
    });
    answers.modal<TFormAskValue>([&](TFormAskValue &form) {
        withoutPrompt = form.height();
        // isHidden asks whether the panel itself was hidden, which isVisible would mix up with the
        // state of its parents.
        EXPECT_TRUE(form.topPanel()->isHidden());
        clickOk(form);
    });
    answers.modal<TFormAskValue>([&](TFormAskValue &form) {
        memoHeight = form.height();
        clickOk(form);
    });
    ASSERT_TRUE(run(QStringLiteral("LogAdd(AskString('a & b', 'x')); LogAdd(AskString('', 'y')); AskMemo('m', '');")));
    EXPECT_EQ(answers.answered(), 3);
    // Two lines for three calls, because the AskMemo result is not logged.
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("x")), noneLine(QStringLiteral("y"))}));
    EXPECT_GT(withPrompt, withoutPrompt);
    EXPECT_GT(memoHeight, withPrompt);
}

TEST_F(ScriptModuleTest, MessageBoxesAndQuestionsAnswerTheirButtons)
{
    struct Case
    {
        QString call;
        QMessageBox::Icon icon;
        // The button to click, which must exist on the box.
        QMessageBox::StandardButton press;
        // Empty when the call logs nothing.
        QString expected;
    };
    // The three message procedures differ in their icon and offer OK. ConfirmAlert is True for OK
    // and YesNoAlert for Yes; the other button gives 0, which is an answer and not an error.
    const QList<Case> cases{
        {QStringLiteral("Debug('i')"), QMessageBox::Information, QMessageBox::Ok, QString()},
        {QStringLiteral("WarnAlert('w')"), QMessageBox::Warning, QMessageBox::Ok, QString()},
        {QStringLiteral("ErrorAlert('e')"), QMessageBox::Critical, QMessageBox::Ok, QString()},
        {QStringLiteral("LogAdd(ConfirmAlert('c'))"), QMessageBox::Question, QMessageBox::Ok, QStringLiteral("-1")},
        {QStringLiteral("LogAdd(ConfirmAlert('c'))"), QMessageBox::Question, QMessageBox::Cancel, QStringLiteral("0")},
        {QStringLiteral("LogAdd(YesNoAlert('q'))"), QMessageBox::Question, QMessageBox::Yes, QStringLiteral("-1")},
        {QStringLiteral("LogAdd(YesNoAlert('q'))"), QMessageBox::Question, QMessageBox::No, QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        uitest::WindowAnswers answers;
        answers.modal<QMessageBox>([&c](QMessageBox &box) {
            EXPECT_EQ(box.icon(), c.icon);
            // Leaves the callback before a missing button would be dereferenced.
            ASSERT_NE(box.button(c.press), nullptr);
            box.button(c.press)->click();
        });
        ASSERT_TRUE(run(c.call + QLatin1Char(';')));
        EXPECT_EQ(answers.answered(), 1) << c.call.toStdString();
        // For the message boxes the empty list also states that an attended run shows the text
        // without logging it.
        EXPECT_EQ(scriptLines(), c.expected.isEmpty() ? QStringList() : QStringList{noneLine(c.expected)})
            << c.call.toStdString();
    }
}

TEST_F(ScriptModuleTest, AnUnattendedRunLogsItsMessagesAndRefusesEveryQuestion)
{
    // Must be set before the run. No window answers are registered in this test, so a dialog that
    // did open would have nobody to close it.
    m_module->SetUnattended(true);
    QStringList script{QStringLiteral("Debug('note'); WarnAlert('careful'); ErrorAlert('broken');")};
    // Each question gets its own try block, so that a refusal does not keep the following ones
    // from being asked.
    for (const QString &call : {QStringLiteral("ConfirmAlert('c')"), QStringLiteral("YesNoAlert('q')"),
                                QStringLiteral("AskString('p', 'd')"), QStringLiteral("AskMemo('p', 'd')"),
                                QStringLiteral("AskPassword('p', 'd')"), QStringLiteral("AskNumber('p', 1)"),
                                QStringLiteral("AskFloat('p', 1)"), QStringLiteral("AskDate('p', 1)"),
                                QStringLiteral("AskDirectory('p', 'd')"), QStringLiteral("AskFilename('p', 'd')"),
                                QStringLiteral("AskSaveFilename('p', 'd')")})
        script.append(QStringLiteral("try %1; except LogAdd(GetError(ErrPlain)); end;").arg(call));
    ASSERT_TRUE(run(script.join(QStringLiteral("\r\n"))));
    QStringList expected{runtimetest::infoLine(QStringLiteral("note")), QStringLiteral(" [Warning] careful"),
                         runtimetest::errorLine(QStringLiteral("broken"))};
    // One refusal for each of the eleven questions listed above; the two have to change together.
    for (int i = 0; i < 11; ++i)
        expected.append(noneLine(NoDialogInUnattendedRunText));
    EXPECT_EQ(scriptLines(), expected);
}

TEST(AskValueFilters, DialogFiltersBecomeQtNameFilters)
{
    // The input is a list of label and masks separated by bars. Masks are split at semicolons and
    // written with blanks, and the pairs are joined by two semicolons. A mask gains its lower-case
    // and upper-case forms where they differ, so *.Pld yields three. A label without masks is
    // dropped, which leaves an empty filter.
    const QList<std::pair<QString, QString>> cases{
        {QString(), QString()},
        {QStringLiteral("All Files (*.*)|*.*|"), QStringLiteral("All Files (*.*) (*.*)")},
        {QStringLiteral("Forms (*.FMB,*.MMB)|*.FMB;*.MMB|Text|*.txt"),
         QStringLiteral("Forms (*.FMB,*.MMB) (*.FMB *.fmb *.MMB *.mmb);;Text (*.txt *.TXT)")},
        // Masks match names in either case; "*.*" and repeated forms stay single.
        {QStringLiteral("Libraries|*.pll;*.PLL;*.Pld"), QStringLiteral("Libraries (*.pll *.PLL *.Pld *.pld *.PLD)")},
        {QStringLiteral("No masks|"), QString()},
    };
    for (const auto &[filter, expected] : cases)
        EXPECT_EQ(QtFileDialogFilter(filter), expected) << filter.toStdString();
}

TEST(AskValueDates, DaysCountFromTheLastDayOf1899)
{
    EXPECT_EQ(DateTimeFromDays(0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // 45351 days lead to 29 February 2024, and the half is noon.
    EXPECT_EQ(DateTimeFromDays(45351.5), QDateTime(QDate(2024, 2, 29), QTime(12, 0)));
    // Negative values here are plain distances: 18:00 on 29 December is a quarter of a day before
    // day 0. This differs from DateTimeToValue of the script library, where that day would have
    // the whole part -1.
    EXPECT_DOUBLE_EQ(DaysFromDateTime(QDateTime(QDate(1899, 12, 29), QTime(18, 0))), -0.25);
}
