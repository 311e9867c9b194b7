// Parameter screens and the ParameterScreen library: the modal dialog, the
// embedded screen of a window manager, saved values and the screen's errors.
#include "runtime_test_support.h"
#include "ui_test_support.h"

#include "script/runtime/paramscreen/paramscreen.h"
#include "script/runtime/paramscreen/scriptwindowmanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using runtimetest::noneLine;

namespace paramscreentest {

// Embeds screens into a container of its own and counts the releases.
class TestWindowManager : public IScriptWindowManager
{
public:
    // The layout installs itself on the container it gets as parent and is deleted with it, so no
    // pointer is kept.
    TestWindowManager() { new QVBoxLayout(&container); }

    // Hands out the same widget for each screen and keeps its ownership.
    QWidget *GetParamScreenParent() override { return &container; }
    // Only counts the call and checks that the widget handed out comes back. It must not delete
    // the parent, which is a member of this object.
    void ReleaseParamScreenParent(QWidget *parent) override
    {
        ++released;
        EXPECT_EQ(parent, &container);
    }

    // Searches the children afresh on each call and returns null when no button has the text. The
    // embedded test uses this both to wait until the screen has appeared and to check that it has
    // gone.
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : container.findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    QWidget container;
    // Runs on across screens, so a test compares it with the value noted before its run.
    int released = 0;
};

// A saved script whose screens read and write the registry store.
class ParamScreenTest : public runtimetest::ScriptModuleTest
{
protected:
    // The base fixture comes first because m_module and m_files are used right after it. The file
    // name makes this a saved script, which lets its parameters be stored.
    void SetUp() override
    {
        ScriptModuleTest::SetUp();
        m_module->SetFilename(m_files.file(QStringLiteral("job.p2s")));
    }

    // The marker text keeps a parameter that was never stored apart from one stored as an empty
    // string.
    QString saved(const QString &name) const
    {
        QString value;
        return m_module->TryGetParameter(name, value) ? value : QStringLiteral("<none>");
    }

    // A screen of one board with a field of every kind but the label.
    static QString everyKind()
    {
        // Several defaults are written unlike the form in which they are kept, so confirming shows
        // the conversion: 'yes' becomes Y, the comma list becomes one name per line, 'TWO' takes
        // the list's spelling, and the quoted path loses its quotes and gains a slash. Name must
        // stay third, since a test reads its height through Param[2].
        return QStringLiteral(
            "var s := TParamScreen.Create;\r\n"
            "var b := s.AddBoard('Input', picModules);\r\n"
            "b.AddParam(parCheckBox, 'Check', 'Check it', 'yes');\r\n"
            "b.AddParam(parFiles, 'Files', 'Files', 'a.fmb,b.fmb', C_FD_FMB);\r\n"
            "b.AddParam(parString, 'Name', 'Name', 'n').IsNewGroup := True;\r\n"
            "b.AddParam(parInteger, 'Count', 'Count', '5', '1-10');\r\n"
            "b.AddParam(parRadioGroup, 'Mode', 'Mode', '', 'one'#13#10'two');\r\n"
            "b.AddParam(parComboListbox, 'Pick', 'Pick', 'TWO', 'one'#13#10'two');\r\n"
            "b.AddParam(parDatabaseLogon, 'Logon', 'Logon', 'scott/ti@ger@db');\r\n"
            "b.AddParam(parPathname, 'Dir', 'Dir', '\"/tmp\"');\r\n"
            "b.AddParam(parLabel, 'Info', '<b>Read</b> <a href=\"x\">this</a>');\r\n");
    }
};

} // namespace paramscreentest

using paramscreentest::ParamScreenTest;
using paramscreentest::TestWindowManager;

TEST_F(ParamScreenTest, ConfirmingTheDialogShowsAndSavesEveryKind)
{
    QvarSettings().setSaveDatabasePasswords(true);
    uitest::WindowAnswers answers;
    // The handler has to be registered before the run, because ShowParamScreen does not return to
    // the script until the dialog is closed.
    answers.modal<TParamScreenFRM>([](TParamScreenFRM &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Run"));
        EXPECT_TRUE(form.findChild<QCheckBox *>()->isChecked());
        EXPECT_EQ(form.findChild<QListWidget *>()->count(), 2);
        EXPECT_EQ(form.findChild<QSpinBox *>()->value(), 5);
        // The upper end of the range '1-10' given to AddParam.
        EXPECT_EQ(form.findChild<QSpinBox *>()->maximum(), 10);
        const QList<QLineEdit *> edits = form.findChildren<QLineEdit *>();
        // The logon is spread over several edits. All texts are collected so that the check does
        // not depend on the order of the children. The password ti@ger shows that the last @
        // separates the database.
        QStringList texts;
        for (const QLineEdit *edit : edits)
            texts.append(edit->text());
        EXPECT_TRUE(texts.contains(QStringLiteral("ti@ger"))) << texts.join(QLatin1Char(',')).toStdString();
        // BitBtn2 confirms the screen and BitBtn1, used in other tests, cancels it.
        form.BitBtn2->click();
    });
    // Param[2] is Name, which opens a group. Its height of 33 includes the 7 pixels a group start
    // adds, the same 7 that turn 50 into 57 in FieldsKeepWhatTheScriptSetsOnThem.
    ASSERT_TRUE(run(everyKind() + QStringLiteral("LogAdd(s.ShowParamScreen('Run')); LogAdd(s.Param[2].DisplayHeight);\r\n"
                                                 "LogAdd(s.Caption); LogAdd(s.ParamByName('Info').DisplayHeight > 10);")));
    EXPECT_EQ(answers.answered(), 1);
    // The label measured its text: more than its border.
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("33")),
                                          noneLine(QStringLiteral("Run")), noneLine(QStringLiteral("-1"))}));
    // The map's keys are in upper case, whatever the script wrote.
    const QMap<QString, QString> values = m_module->Parameters();
    EXPECT_EQ(values.value(QStringLiteral("CHECK")), QStringLiteral("Y"));
    EXPECT_EQ(values.value(QStringLiteral("FILES")), QStringLiteral("a.fmb\r\nb.fmb\r\n"));
    EXPECT_EQ(values.value(QStringLiteral("NAME")), QStringLiteral("n"));
    EXPECT_EQ(values.value(QStringLiteral("COUNT")), QStringLiteral("5"));
    // No button was chosen, so the value stays empty instead of falling to the first entry.
    EXPECT_EQ(values.value(QStringLiteral("MODE")), QString());
    EXPECT_EQ(values.value(QStringLiteral("PICK")), QStringLiteral("two"));
    EXPECT_EQ(values.value(QStringLiteral("DIR")), QStringLiteral("/tmp/"));
    // value() gives an empty string for an absent key too, so this holds whether or not the label
    // has an entry.
    EXPECT_EQ(values.value(QStringLiteral("INFO")), QString());
    // The logon is stored scrambled and reads back whole.
    EXPECT_NE(saved(QStringLiteral("Logon")), QStringLiteral("scott/ti@ger@db"));
    EXPECT_EQ(QvarSettings().DecodeDB(saved(QStringLiteral("Logon"))), QStringLiteral("scott/ti@ger@db"));
    EXPECT_EQ(saved(QStringLiteral("Files")), QStringLiteral("a.fmb\r\nb.fmb\r\n"));

    // The next run starts from the saved values.
    ASSERT_TRUE(run(everyKind() + QStringLiteral("LogAdd(s.ParamValue('logon')); LogAdd(s.ParamValue('Pick'));")));
    // No screen is shown in this run. The lower-case 'two' proves that the store was read, since
    // the script's default is 'TWO', and the logon reaches the script unscrambled.
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("scott/ti@ger@db")), noneLine(QStringLiteral("two"))}));
}

TEST_F(ParamScreenTest, ALogonIsSavedWithoutItsPasswordWhenPasswordsAreNotKept)
{
    QvarSettings().setSaveDatabasePasswords(false);
    uitest::WindowAnswers answers;
    answers.modal<TParamScreenFRM>([](TParamScreenFRM &form) { form.BitBtn2->click(); });
    // The script still gets the full logon it needs to connect; only the stored copy loses the
    // password, so u/p@db is kept as u@db.
    ASSERT_TRUE(run(QStringLiteral("var s := TParamScreen.Create;\r\n"
                                   "s.AddBoard('b', picNone).AddParam(parDatabaseLogon, 'Logon', 'Logon', 'u/p@db');\r\n"
                                   "s.ShowParamScreen; LogAdd(s.ParamValue('Logon'));")));
    EXPECT_EQ(scriptLines(), QStringList{noneLine(QStringLiteral("u/p@db"))});
    EXPECT_EQ(QvarSettings().DecodeDB(saved(QStringLiteral("Logon"))), QStringLiteral("u@db"));
}

TEST_F(ParamScreenTest, ControlsShowTheValueAndReadBackTheirOwnForm)
{
    // One field shown and confirmed: kind is the script's name for the field type, value is what
    // was saved before, values is the list or range argument, change inspects or edits the open
    // form, and expected is what the module holds afterwards.
    struct Case
    {
        QString kind;
        QString value;
        QString values;
        std::function<void(TParamScreenFRM &)> change;
        QString expected;
    };
    // The pairs matter: parCombobox keeps text outside its list while parComboListbox drops it to
    // empty, and parRadioGroup finds 'B' regardless of case but returns the list's own 'b'. An
    // empty path stays empty and gets no slash.
    const QList<Case> cases{
        {QStringLiteral("parCheckBox"), QStringLiteral("yes"), QString(), [](TParamScreenFRM &f) {
             EXPECT_TRUE(f.findChild<QCheckBox *>()->isChecked());
         }, QStringLiteral("Y")},
        {QStringLiteral("parCheckBox"), QStringLiteral("No"), QString(), [](TParamScreenFRM &) {}, QStringLiteral("N")},
        {QStringLiteral("parDatabaseLogon"), QStringLiteral("scott/tiger@db"), QString(), [](TParamScreenFRM &f) {
             for (QLineEdit *edit : f.findChildren<QLineEdit *>()) {
                 // The password edit is recognised by its echo mode, not by its position. Clearing
                 // it also drops the slash from the result: scott/tiger@db reads back as scott@db.
                 if (edit->echoMode() == QLineEdit::Password) {
                     EXPECT_EQ(edit->text(), QStringLiteral("tiger"));
                     edit->clear();
                 }
             }
         }, QStringLiteral("scott@db")},
        {QStringLiteral("parDatabaseLogon"), QStringLiteral("scott"), QString(), [](TParamScreenFRM &) {},
         QStringLiteral("scott")},
        {QStringLiteral("parFiles"), QStringLiteral("x.fmb\r\ny.fmb\r\n"), QString(), [](TParamScreenFRM &f) {
             EXPECT_EQ(f.findChild<QListWidget *>()->count(), 2);
         }, QStringLiteral("x.fmb\r\ny.fmb\r\n")},
        {QStringLiteral("parInteger"), QStringLiteral("not a number"), QStringLiteral("-"), [](TParamScreenFRM &f) {
             // Text that is no number gives way to the field's default of 7. The range '-' has
             // neither end, so the spin box spans the whole int range.
             EXPECT_EQ(f.findChild<QSpinBox *>()->value(), 7);
             EXPECT_EQ(f.findChild<QSpinBox *>()->minimum(), INT_MIN);
         }, QStringLiteral("7")},
        {QStringLiteral("parInteger"), QStringLiteral("40"), QStringLiteral("5-"), [](TParamScreenFRM &f) {
             // '5-' sets only the lower end, so the maximum is the largest int and 40 is left as
             // it is.
             EXPECT_EQ(f.findChild<QSpinBox *>()->minimum(), 5);
             EXPECT_EQ(f.findChild<QSpinBox *>()->maximum(), INT_MAX);
         }, QStringLiteral("40")},
        {QStringLiteral("parCombobox"), QStringLiteral("free text"), QStringLiteral("a"), [](TParamScreenFRM &) {},
         QStringLiteral("free text")},
        {QStringLiteral("parComboListbox"), QStringLiteral("free text"), QStringLiteral("a"), [](TParamScreenFRM &) {},
         QString()},
        {QStringLiteral("parRadioGroup"), QStringLiteral("B"), QStringLiteral("a\r\nb"), [](TParamScreenFRM &) {},
         QStringLiteral("b")},
        {QStringLiteral("parMemo"), QStringLiteral("l1\r\nl2"), QString(), [](TParamScreenFRM &) {}, QStringLiteral("l1\r\nl2")},
        {QStringLiteral("parFilename"), QStringLiteral("\"/a b/c.fmb\""), QString(), [](TParamScreenFRM &) {},
         QStringLiteral("/a b/c.fmb")},
        {QStringLiteral("parPathname"), QString(), QString(), [](TParamScreenFRM &) {}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString() + " " + c.value.toStdString());
        // The saved value stands in for the default of 7.
        m_module->SetParameter(QStringLiteral("F"), c.kind == QLatin1String("parDatabaseLogon")
                                                        ? QvarSettings().EncodeDB(c.value) : c.value, true);
        uitest::WindowAnswers answers;
        // The handler holds c by reference, which is valid because the run ends within this pass
        // of the loop.
        answers.modal<TParamScreenFRM>([&c](TParamScreenFRM &form) {
            c.change(form);
            form.BitBtn2->click();
        });
        // A line break cannot stand inside a script string, so each one closes the string, adds
        // #13#10 and opens it again: a and b become 'a'#13#10'b'.
        m_module->SetScript(QStringLiteral("var s := TParamScreen.Create;\r\n"
                                           "s.AddBoard('b', picNone).AddParam(%1, 'F', 'F', '7', '%2');\r\n"
                                           "s.ShowParamScreen;")
                                .arg(c.kind, QString(c.values).replace(QStringLiteral("\r\n"), QStringLiteral("'#13#10'"))));
        ASSERT_TRUE(m_module->Execute());
        // The module's parameters are read only after the run has ended.
        m_module->WaitForRunEnd();
        EXPECT_EQ(answers.answered(), 1);
        // The module keeps a logon as it stores it: scrambled.
        const QString kept = m_module->Parameters().value(QStringLiteral("F"));
        // Only a logon is decoded before the comparison; other kinds are compared as they are
        // kept.
        EXPECT_EQ(c.kind == QLatin1String("parDatabaseLogon") ? QvarSettings().DecodeDB(kept) : kept, c.expected)
            << m_module->LogText().toStdString();
    }
}

TEST_F(ParamScreenTest, CancelLeavesValuesAndStorageAlone)
{
    uitest::WindowAnswers answers;
    answers.modal<TParamScreenFRM>([](TParamScreenFRM &form) {
        // The edit is changed before cancelling, so a value of 'kept' proves that the typed text
        // was thrown away and not merely never entered.
        form.findChild<QLineEdit *>()->setText(QStringLiteral("changed"));
        form.BitBtn1->click();
    });
    ASSERT_TRUE(run(QStringLiteral("var s := TParamScreen.Create;\r\n"
                                   "s.AddBoard('b', picOptions).AddParam(parString, 'Name', 'Name', 'kept');\r\n"
                                   "LogAdd(s.ShowParamScreen); LogAdd(s.ParamValue('NAME'));")));
    // Cancelling returns false (0) and leaves the field with its default, so a script that ignores
    // the result goes on with 'kept'.
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("0")), noneLine(QStringLiteral("kept"))}));
    EXPECT_TRUE(m_module->Parameters().isEmpty());
    EXPECT_EQ(saved(QStringLiteral("Name")), QStringLiteral("<none>"));
    // A cancelled dialog leaves the result at 0, whereas Cancel on an embedded screen gives 2.
    EXPECT_EQ(m_module->ParamScreenResult(), 0);
}

// The screen opens with the keyboard in its first input field; Tab moves to
// the next field and Return answers with what was typed.
TEST_F(ParamScreenTest, TypingGoesIntoTheFirstFieldTabMovesOnAndReturnAnswers)
{
    // The script in fields must declare the board b and a field 'Out' that is first in line for
    // the keyboard. typed goes into it, and out is the value expected back.
    struct Case
    {
        const char *name;
        QString fields; // the fields before 'Name', on the board b
        QString typed;
        QString out;
    };
    // Typing replaces the default as a whole: 'out.txt' becomes 'mine.txt' with nothing left over.
    // A folder gains its closing slash, as '/data' becomes '/data/'. In the last two cases a label
    // with a link, a disabled field or a hidden board comes first and must not take the focus.
    const QList<Case> cases{
        {"save file name", QStringLiteral("var b := s.AddBoard('Run', picNone); b.AddParam(parSaveFilename, 'Out', 'Out', 'out.txt');"),
         QStringLiteral("mine.txt"), QStringLiteral("mine.txt")},
        {"file name", QStringLiteral("var b := s.AddBoard('Run', picNone);"
                                     "b.AddParam(parFilename, 'Out', 'Out', 'in.txt', 'Text (*.txt)|*.txt|');"),
         QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/a.txt")},
        {"folder", QStringLiteral("var b := s.AddBoard('Run', picNone); b.AddParam(parPathname, 'Out', 'Out', '/tmp');"),
         QStringLiteral("/data"), QStringLiteral("/data/")},
        {"text", QStringLiteral("var b := s.AddBoard('Run', picNone); b.AddParam(parString, 'Out', 'Out', 'x');"),
         QStringLiteral("typed"), QStringLiteral("typed")},
        {"after a label and a disabled field",
         QStringLiteral("var b := s.AddBoard('Run', picNone); b.AddParam(parLabel, 'Info', '<b>Read</b> <a href=\"x\">this</a>');"
                        "b.AddParam(parString, 'Off', 'Off', 'o').Enabled := False;"
                        "b.AddParam(parSaveFilename, 'Out', 'Out', 'out.txt');"),
         QStringLiteral("mine.txt"), QStringLiteral("mine.txt")},
        {"after a hidden board",
         QStringLiteral("var h := s.AddBoard('Hidden', picNone); h.AddParam(parString, 'Hid', 'Hid', 'h'); h.Visible := False;"
                        "var b := s.AddBoard('Run', picNone); b.AddParam(parSaveFilename, 'Out', 'Out', 'out.txt');"),
         QStringLiteral("mine.txt"), QStringLiteral("mine.txt")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uitest::WindowAnswers answers;
        // The keys go to whichever widget has the focus, without looking up a field. If the screen
        // opened elsewhere, or Tab stopped at anything before Name, 'bob' would end up in the
        // wrong place and the values below would differ.
        answers.activeModal<TParamScreenFRM>([&c](TParamScreenFRM &) {
            uitest::typeIntoFocus(c.typed);
            uitest::pressIntoFocus(Qt::Key_Tab);
            uitest::typeIntoFocus(QStringLiteral("bob"));
            uitest::pressIntoFocus(Qt::Key_Return);
        });
        // Name is added after the case's own fields, so it is the next stop for Tab. Its default
        // 'dflt' would show up if the typing missed it.
        ASSERT_TRUE(run(QStringLiteral("var s := TParamScreen.Create;\r\n%1\r\n"
                                       "b.AddParam(parString, 'Name', 'Name', 'dflt');\r\n"
                                       "LogAdd(s.ShowParamScreen('Run'));\r\n"
                                       "LogAdd('OUT=[' + s.ParamValue('Out') + '] NAME=[' + s.ParamValue('Name') + ']');")
                            .arg(c.fields)));
        EXPECT_EQ(answers.answered(), 1);
        // Both lines are compared as one std::string so that a failure prints them readably.
        EXPECT_EQ(scriptLines().join(QLatin1Char('\n')).toStdString(),
                  (noneLine(QStringLiteral("-1")) + QLatin1Char('\n') + noneLine(QStringLiteral("OUT=[%1] NAME=[bob]").arg(c.out)))
                      .toStdString());
    }
}

TEST_F(ParamScreenTest, TheDialogIsAsHighAsItsBandsAndButtonsWithinItsBounds)
{
    struct Case
    {
        QString boards;
        int height;
    };
    // Bands: their rows, the 40-pixel strip and 4; then the button panel (43) and 25.
    const QList<Case> cases{
        {QString(), 200},
        {QStringLiteral("b.AddParam(parString, 'a', 'a');"), 200},
        {QStringLiteral("b.AddParam(parMemo, 'a', 'a'); b.AddParam(parMemo, 'b', 'b'); b.AddParam(parMemo, 'c', 'c');"),
         300 + 44 + 43 + 25},
        {QStringLiteral("b.AddParam(parMemo, 'a', 'a').IsNewGroup := True; b.AddParam(parFiles, 'b', 'b');"
                        "b.AddParam(parCheckBox, 'c', 'c').DisplayHeight := 40;"),
         107 + 150 + 40 + 44 + 43 + 25},
        {QStringLiteral("b.AddParam(parMemo, 'a', 'a'); b.AddParam(parMemo, 'b', 'b'); b.Visible := False;"), 200},
    };
    for (const Case &c : cases) {
        int height = 0;
        uitest::WindowAnswers answers;
        answers.modal<TParamScreenFRM>([&height](TParamScreenFRM &form) {
            // The height is copied out while the form exists, since it is compared only after the
            // run.
            height = form.height();
            // ShowParamScreen is called without a title here, so the window takes the Caption set
            // by the script.
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Parameters ..."));
            form.BitBtn1->click();
        });
        const QString board = c.boards.isEmpty() ? QString() : QStringLiteral("var b := s.AddBoard('b', picNone); ") + c.boards;
        ASSERT_TRUE(run(QStringLiteral("var s := TParamScreen.Create; s.Caption := 'Parameters ...'; %1\r\n"
                                       "LogAdd(s.ShowParamScreen);").arg(board)));
        EXPECT_EQ(height, c.height) << c.boards.toStdString();
        EXPECT_EQ(scriptLines(), QStringList{noneLine(QStringLiteral("0"))});
    }
}

// A prompt longer than the screen's LeftStart moves the controls right: no
// prompt is cut, and every control starts after every prompt.
TEST_F(ParamScreenTest, PromptsAreShownWholeBeforeTheirControls)
{
    // The labels belong to the dialog, so after the run only the number of collected pointers may
    // be used, not the pointers.
    QList<QLabel *> prompts;
    QList<QRect> controls;
    uitest::WindowAnswers answers;
    answers.modal<TParamScreenFRM>([&](TParamScreenFRM &form) {
        // The two prompts are picked by their text, because the form has other labels that these
        // rules do not concern.
        for (QLabel *label : form.findChildren<QLabel *>())
            if (label->text() == QLatin1String("Database connection") || label->text() == QLatin1String("Name"))
                prompts.append(label);
        // An edit may sit inside another widget, so its position is converted to the form's
        // coordinates before it is compared with a label's.
        for (QLineEdit *edit : form.findChildren<QLineEdit *>())
            controls.append(QRect(edit->mapTo(&form, QPoint(0, 0)), edit->size()));
        for (QLabel *label : std::as_const(prompts))
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        // Only edits that overlap the label's rows are compared, as an edit on another line cannot
        // cover it. The label's size hint, not its actual width, marks where the text ends, so a
        // label squeezed too narrow would not hide an overlap.
        for (QLabel *label : std::as_const(prompts))
            for (const QRect &control : std::as_const(controls))
                if (control.top() <= label->mapTo(&form, QPoint(0, 0)).y() + label->height()
                    && control.bottom() >= label->mapTo(&form, QPoint(0, 0)).y()) {
                    EXPECT_GE(control.left(), label->mapTo(&form, QPoint(0, 0)).x() + label->sizeHint().width())
                        << label->text().toStdString();
                }
        form.BitBtn1->click();
    });
    ASSERT_TRUE(run(QStringLiteral("var s := TParamScreen.Create; var b := s.AddBoard('b', picNone);\r\n"
                                   "b.AddParam(parString, 'NAME', 'Name', 'n');\r\n"
                                   "b.AddParam(parDatabaseLogon, 'DATABASE', 'Database connection', '');\r\n"
                                   "LogAdd(s.ShowParamScreen);")));
    // If the prompts were not found, the loops above would have checked nothing and still passed;
    // this makes that a failure.
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(ParamScreenTest, AnEmbeddedScreenWaitsForItsPageAndIsReleasedInEveryCase)
{
    TestWindowManager manager;
    // With a manager set, the screen is placed in the manager's container instead of opening as a
    // dialog.
    m_module->SetWindowManager(&manager);
    // The result is 1 for OK, 2 for Cancel and 0 for a run halted while the screen is up. Only OK
    // stores the value.
    struct Case
    {
        QString press; // a button's text, or empty to halt the run
        int result;
        QString saved;
    };
    const QList<Case> cases{{QStringLiteral("OK"), 1, QStringLiteral("value")},
                            {QStringLiteral("Cancel"), 2, QStringLiteral("<none>")},
                            {QString(), 0, QStringLiteral("<none>")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        // The first case stores 'value'. Without clearing, the later cases would find it there and
        // could not show that they stored nothing.
        m_module->ClearParameters();
        const int released = manager.released;
        uitest::WindowAnswers answers;
        // The screen is there once its buttons are in the page.
        answers.when([this, &manager, &c] {
            // Returning false means the screen is not there yet and the condition is to be tried
            // again; true counts as the one answer expected below.
            if (!manager.button(QStringLiteral("OK")))
                return false;
            if (c.press.isEmpty())
                m_module->Halt();
            else
                manager.button(c.press)->click();
            return true;
        });
        ASSERT_TRUE(run(QStringLiteral("var s := TParamScreen.Create;\r\n"
                                       "s.AddBoard('b', picDisplay).AddParam(parString, 'Name', 'Name', 'value');\r\n"
                                       "LogAdd(s.ShowParamScreen);\r\n")));
        EXPECT_EQ(answers.answered(), 1);
        // The log is checked only for runs that were answered, since a halted run need not get as
        // far as its LogAdd.
        if (!c.press.isEmpty()) {
            EXPECT_EQ(scriptLines(), QStringList{noneLine(c.result == 1 ? QStringLiteral("-1") : QStringLiteral("0"))});
        }
        EXPECT_EQ(m_module->ParamScreenResult(), c.result);
        // Exactly one release for each screen, including the halted one, so the parent is neither
        // kept nor given back twice.
        EXPECT_EQ(manager.released, released + 1);
        EXPECT_EQ(saved(QStringLiteral("Name")), c.saved);
        // The screen's widgets must have left the container, or the next case would press the
        // buttons of the old screen.
        EXPECT_EQ(manager.button(QStringLiteral("OK")), nullptr);
    }
    // The manager is local to this test while the module belongs to the fixture and lives longer,
    // so the pointer is taken back before the manager goes.
    m_module->SetWindowManager(nullptr);
}

TEST_F(ParamScreenTest, RunsThatShowNoScreenUseDefaultsAndStoreNothing)
{
    // A stored value is put in place first, so that an empty result below can only mean that the
    // store was not read.
    m_module->SetParameter(QStringLiteral("Name"), QStringLiteral("saved"), true);
    m_module->SetShowParameterScreens(false);
    ASSERT_TRUE(run(QStringLiteral("var s := TParamScreen.Create(True); LogAdd(s.UseRegistry);\r\n"
                                   "s.AddBoard('b', picNone).AddParam(parString, 'Name', 'Name');\r\n"
                                   "LogAdd(s.ShowParamScreen); LogAdd(s.ParamValue('Name') = '');")));
    // With screens switched off, UseRegistry is false even though the script asked for True.
    // ShowParamScreen still answers true (-1) without a dialog, so the script goes on as if
    // confirmed, with the default, here empty, instead of 'saved'.
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("0")), noneLine(QStringLiteral("-1")),
                                          noneLine(QStringLiteral("-1"))}));
}

TEST_F(ParamScreenTest, ScreenErrorsReachTheScript)
{
    QStringList script{QStringLiteral("var s := TParamScreen.Create; var b := s.AddBoard('b', picNone);\r\n"
                                      "b.AddParam(parString, 'Name', 'Name');")};
    // Each call gets a try of its own, so one error does not keep the rest from running. The call
    // that frees the screen has to be last, because the others still use s and b.
    for (const QString &call : {QStringLiteral("b.AddParam(parMemo, 'NAME', 'x')"), QStringLiteral("s.ParamByName('other')"),
                                QStringLiteral("LogAdd(s.ParamValue('other'))"), QStringLiteral("LogAdd(s.Param[1].Name)"),
                                QStringLiteral("LogAdd(s.Board[-1].Title)"), QStringLiteral("LogAdd(b.Param[3].Name)"),
                                QStringLiteral("var f := b.Param[0]; s.Free; LogAdd(f.Name)")})
        script.append(QStringLiteral("try %1; except LogAdd(GetError(ErrPlain)); end;").arg(call));
    ASSERT_TRUE(run(script.join(QStringLiteral("\r\n"))));
    // Names clash regardless of case, and the message repeats the spelling of the rejected call.
    // That call adds no field, so Param[1] is out of bounds with only index 0 in use. Freeing the
    // screen frees its fields too, which is why f reports a freed object.
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("Field with Name NAME already exists!")),
                                          noneLine(QStringLiteral("Parameter other not found!")),
                                          noneLine(QStringLiteral("Parameter other not found!")),
                                          noneLine(QStringLiteral("List index out of bounds (1)")),
                                          noneLine(QStringLiteral("List index out of bounds (-1)")),
                                          noneLine(QStringLiteral("List index out of bounds (3)")),
                                          noneLine(QStringLiteral("Object of class \"TParamField\" was already freed"))}));
}

TEST_F(ParamScreenTest, LoggedScreensHideLogonPasswordsAndKeepLongNamesWhole)
{
    ASSERT_TRUE(run(QStringLiteral(
        "var s := TParamScreen.Create; var b := s.AddBoard('b', picNone);\r\n"
        "b.AddParam(parString, 'Short', 'p', 'v');\r\n"
        "b.AddParam(parDatabaseLogon, 'ALogonFieldNameOver20', 'p', 'scott/tiger@db');\r\n"
        "s.LogParamScreen; LogParamScreen(s);")));
    // Names are padded to 20 characters, so 'Short' is followed by 15 spaces. The second name has
    // 21 characters and is written whole with one space after it.
    const QStringList once{noneLine(QStringLiteral("Short               v")),
                           noneLine(QStringLiteral("ALogonFieldNameOver20 scott@db"))};
    // The method and the global function of the same name must write identical lines.
    EXPECT_EQ(scriptLines(), once + once);
}

TEST_F(ParamScreenTest, FieldsKeepWhatTheScriptSetsOnThem)
{
    // Setting DefaultValue on an existing field leaves its Value empty; the default given to
    // AddParam is the one that fills it. The height reads 0 until it is set, and starting a group
    // then adds 7 to what is read back.
    ASSERT_TRUE(run(QStringLiteral(
        "var s := TParamScreen.Create; var b := s.AddBoard('t', picRegistry);\r\n"
        "var f := b.AddParam(parString, 'F', 'p');\r\n"
        "LogAdd(f.Value = ''); LogAdd(f.Values = ''); LogAdd(f.Enabled); LogAdd(f.DisplayHeight);\r\n"
        "f.DefaultValue := 'd'; LogAdd(f.Value = ''); f.Mandantory := True; LogAdd(f.Mandantory);\r\n"
        "f.DisplayHeight := 50; f.IsNewGroup := True; LogAdd(f.DisplayHeight);\r\n"
        "b.Visible := False; b.Title := 'u'; b.PictureType := picProperties;\r\n"
        "LogAdd(b.ParamCount); LogAdd(s.BoardCount); LogAdd(s.ParamCount); LogAdd(s.LeftStart); LogAdd(s.DefaultWidth);\r\n"
        "LogAdd(s.Board[0].Title); LogAdd(Ord(s.Board[0].PictureType)); LogAdd(b.Param[0].Name);")));
    QStringList expected;
    // The values follow the order of the LogAdd calls: -1 stands for true, 57 is the height of 50
    // plus 7 for the group, 100 and 600 are the screen's default LeftStart and DefaultWidth, and 5
    // is picProperties, counted from picNone as 0.
    for (const char *line : {"-1", "-1", "-1", "0", "-1", "-1", "57", "1", "1", "1", "100", "600", "u", "5", "F"})
        expected.append(noneLine(QString::fromLatin1(line)));
    EXPECT_EQ(scriptLines(), expected);
}

TEST_F(ParamScreenTest, TheParameterScreenLibraryRegistersNinetyFiveElements)
{
    const TScriptGlobalUnit &unit = m_module->ScriptUnit();
    // The library is taken by its position, so registering another one ahead of it shifts this
    // index and the counts below go wrong.
    const TScriptFunctionsUnit *library = m_module->Libraries().at(17).get();
    ASSERT_NE(library, nullptr);
    // One running total for the whole test: 13 constants first, then the enumeration entries, then
    // the classes with their members, up to 95. Adding an element to the library means changing
    // the sums here.
    int count = 0;
    for (auto it = unit.ConstantMap.cbegin(); it != unit.ConstantMap.cend(); ++it)
        count += it.value() == library ? 1 : 0;
    EXPECT_EQ(count, 13);
    for (auto it = unit.EnumerationMap.cbegin(); it != unit.EnumerationMap.cend(); ++it)
        count += it.value() == library ? 1 : 0;
    // The filter is a chain of description and pattern pairs separated by bars, and it ends with a
    // bar as well.
    EXPECT_EQ(unit.findConstant(QStringLiteral("C_FD_FMBMMB"))->value.toString(),
              QStringLiteral("Forms Files (*.FMB,*.MMB)|*.FMB;*.MMB|Forms Modules (*.FMB)|*.FMB|Menu Modules (*.MMB)|*.MMB|"));
    for (const char *name : {"TParamField", "TParamBoard", "TParamScreen"}) {
        const script::HostClass *cls = unit.findClass(QString::fromLatin1(name));
        ASSERT_NE(cls, nullptr) << name;
        // The 1 stands for the class itself, next to its methods and properties.
        count += 1 + int(cls->methods.size() + cls->properties.size());
        // A leading underscore marks a method that scripts may not call, so it has to be
        // registered as private.
        for (const script::HostMethod &m : cls->methods)
            EXPECT_EQ(m.visibility, m.name.startsWith(QLatin1Char('_')) ? script::Visibility::Private : script::Visibility::Public)
                << name << "." << m.name.toStdString();
    }
    EXPECT_EQ(count, 95);
}

TEST_F(ParamScreenTest, AScriptUsingEveryElementOfTheThreeLibrariesCompiles)
{
    // The script is compiled but not run, so its alerts and questions open no window and using
    // entries that are nil does no harm. It calls ModuleLogRemoveItem with an entry and with a
    // text to cover both forms. A new library element should get a use here as well.
    m_module->SetScript(QStringLiteral(
        "var e: TModuleLogEntry; var t: TModuleLogTaskItem; var ii: TModuleLogInfoItem; var inf: TModuleLogInfo;\r\n"
        "var ic: TModuleLogIcon := mliDirectory; var st: TModuleLogTaskStatus := mltsCompletedInfo;\r\n"
        "var dm: TModuleLogDisplayMode := mldmShow; var s: string; var n: integer; var b: boolean;\r\n"
        "e := ModuleLogAddTaskItem('a', '', 'x', 'n', mliFileFMB); e := ModuleLogAddInfoItem('b', 'a', 'y');\r\n"
        "ModuleLogSave('x.txt', ''); b := ModuleLogRemoveItem(e); b := ModuleLogRemoveItem('a'); ModuleLogClear;\r\n"
        "ModuleLogDisplayMode(dm); ModuleLogSetTaskProgress('a', st, 't', 'n', 5); ModuleLogShowColumn(1, 'c', -1);\r\n"
        "n := ModuleLogLoadCustomIcon('f.png'); b := ModuleLogFindItem('a', e);\r\n"
        "s := e.ID; e.Text := s; e.TextHTML := s; e.IconCustomIndex := 1; e.Progress := 2; e.Icon := ic; st := e.Status;\r\n"
        "e.StatusIcon := ic; e.StatusText := s; e.StatusNote := s; e.Note := s; e.Data1 := s; e.Data2HTML := s;\r\n"
        "e.Data3Note := s; e.Data4 := e.Data5 + e.Data5HTML + e.Data5Note + e.Data1HTML + e.Data1Note;\r\n"
        "e := e.Parent; e := e.AddTaskItem('c', 'x'); e := e.AddInfoItem('d', 'y', 'n', mliInfo); e.SetTaskProgress(st, 's');\r\n"
        "t := nil; ii := nil; inf := nil;\r\n"
        "Debug('m'); WarnAlert('m'); ErrorAlert('m'); b := ConfirmAlert('m'); b := YesNoAlert('m');\r\n"
        "s := AskString('p', 'd'); s := AskMemo('p', 'd'); s := AskPassword('p', 'd'); n := AskNumber('p', 1);\r\n"
        "var f: float := AskFloat('p', 1.5); var d: tdatetime := AskDate('p', Now); s := AskDirectory('p', 'd');\r\n"
        "s := AskFilename('p', 'd', C_FD_ALL + C_FD_FMB + C_FD_MMB + C_FD_PLL + C_FD_OLB + C_FD_FORMS + C_FD_DEV);\r\n"
        "s := AskSaveFilename('p', 'd', C_FD_RDF + C_FD_REPORTS + C_FD_XML + C_FD_TXT + C_FD_SQL + C_FD_FMBMMB);\r\n"
        "var ps := TParamScreen.Create(False); var pb: TParamBoard := ps.AddBoard('t', picProperties);\r\n"
        "var pf: TParamField := pb.AddParam(parPLSQL, 'a', 'b', 'c', 'd');\r\n"
        "pf.Enabled := pf.IsNewGroup and pf.Mandantory; pf.DisplayHeight := 3; s := pf.Name; pf.Hint := s;\r\n"
        "pf.Value := pf.Values; pf.Values := pf.Prompt; pf.Prompt := pf.DefaultValue; pf.DefaultValue := s;\r\n"
        "pb.Title := pb.Title; pb.Visible := not pb.Visible; pb.PictureType := picNone; pf := pb.Param[0]; n := pb.ParamCount;\r\n"
        "b := ps.ShowParamScreen('c'); ps.ClearRegistry; ps.LogParamScreen; s := ps.ParamValue('a'); pf := ps.ParamByName('a');\r\n"
        "n := ps.ParamCount + ps.BoardCount; pf := ps.Param[0]; pb := ps.Board[0]; ps.Caption := 'c'; ps.DefaultWidth := 1;\r\n"
        "ps.LeftStart := 2; ps.CanCancel := ps.CanDefault; ps.CanDefault := True; ps.UseRegistry := False; ps.Destroy;\r\n"
        "var kinds: array of TParamTypeX := [parCheckBox, parFilename, parSaveFilename, parFiles, parPathname, parString,\r\n"
        "  parInteger, parRadioGroup, parCombobox, parComboListbox, parDatabaseLogon, parMemo, parPLSQL, parLabel];\r\n"
        "var pics: array of TPictureType := [picNone, picModules, picOptions, picRegistry, picDisplay, picProperties];\r\n"));
    // EXPECT rather than ASSERT lets the loop below run after a failure and report each error with
    // its script line; messages of other types are passed over.
    EXPECT_TRUE(m_module->Compile());
    for (const TCompileErrorEntry &entry : m_module->CompileErrors()) {
        if (entry.MessageType() == smError)
            ADD_FAILURE() << entry.Line() << ": " << entry.Error().toStdString();
    }
}
