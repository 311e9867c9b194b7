// The dialog that lists changed modules with a save and a skip button each, on
// loaders of small SQL files (saved as text, without an Oracle installation).

#include "modal_answers.h"

#include "../../../shell/pages/pages_test_support.h"

#include "model/loader/moduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/compare/pages/devcomparesavedialog.h"
#include "shell/controls/vistabutton.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using comparepagestest::ModalAnswers;

// Gives each test a temporary folder, the loaders it reads from there and a recorder in place of
// real message boxes. Tests queue their answers in a ModalAnswers before they open a dialog,
// because the call that opens it returns only when the dialog has ended.
class SaveDialogTest : public ::testing::Test
{
protected:
    // The provider is global to the program, so the destructor has to put the headless one back or
    // later tests would go on using this recorder. The member initialisers have run before this
    // body, so messages is already set although it is declared further down.
    SaveDialogTest() { SetMessageBoxProvider(messages); }
    ~SaveDialogTest() override { SetMessageBoxProvider(std::make_shared<HeadlessMessageBoxProvider>()); }

    // Writes the text into the temporary folder and loads it from there. The fixture keeps the
    // loader; the returned pointer stays valid when the vector grows, since only the unique_ptr is
    // moved.
    TOracleModuleLoader *load(const QString &name, const QString &text)
    {
        auto loader = std::make_unique<TOracleModuleLoader>();
        loader->Load(dir.write(name, text.toUtf8()));
        loaders.push_back(std::move(loader));
        return loaders.back().get();
    }

    // The braces are evaluated from left to right, so orders.sql is always the first module. Each
    // call writes both files again and adds two new loaders.
    QList<TOracleModuleLoader *> twoModules()
    {
        return {load(QStringLiteral("orders.sql"), QStringLiteral("select 1 from dual;")),
                load(QStringLiteral("lines.sql"), QStringLiteral("select 2 from dual;"))};
    }

    // Answers the next file dialog with a name (empty: cancels it).
    static std::function<void(QFileDialog &)> fileDialogAnswer(const QString &name)
    {
        // The name is captured by value because the function runs later, when the caller's string
        // may be gone.
        return [name](QFileDialog &fd) {
            if (name.isEmpty()) {
                fd.reject();
                return;
            }
            // The name is set through the dialog and also typed into its name field, which only
            // Qt's own dialog has; hence the test for null.
            fd.selectFile(name);
            if (auto *edit = fd.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(name);
            // accept is protected in QFileDialog but public in QDialog. The call through the base
            // is virtual, so the file dialog's own accept still runs with its checks.
            static_cast<QDialog &>(fd).accept();
        };
    }

    // Declared before the loaders and so destroyed after them: the folder outlives the modules
    // read from it.
    testsupport::TempDir dir;
    std::vector<std::unique_ptr<TOracleModuleLoader>> loaders;
    std::shared_ptr<pagestest::RecordingMessages> messages = std::make_shared<pagestest::RecordingMessages>();
    QWidget owner;
};

TEST_F(SaveDialogTest, ListsEveryModuleInOrderWithItsButtons)
{
    TFormDevCompareSaveDialog dialog(&owner);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Saving changed modules ... "));
    EXPECT_EQ(dialog.size(), QSize(614, 269));
    const QList<TOracleModuleLoader *> mods = twoModules();
    // prepare fills the dialog without starting a modal loop, so the layout can be examined
    // directly. The second argument chooses the button bar: true gives Abort and Ignore all, false
    // a single Cancel.
    dialog.prepare(mods, true);
    dialog.show();
    // Must hold before the loop reads rows 0 and 1.
    ASSERT_EQ(dialog.rows().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const TMyDrawPanel *row = dialog.rows()[i];
        EXPECT_EQ(row->fTOracleModuleLoader(), mods[i]);
        EXPECT_EQ(row->height(), 50);
        EXPECT_EQ(row->saveButton()->Caption(), QStringLiteral("Save"));
        EXPECT_EQ(row->saveButton()->ImageIndex(), 4);
        // In a row 600 wide the save button covers 460 to 560 and the skip button 565 to 590,
        // which leaves 5 pixels between them and 10 at the right edge.
        EXPECT_EQ(row->saveButton()->geometry().left(), row->width() - 140);
        EXPECT_EQ(row->saveButton()->width(), 100);
        EXPECT_EQ(row->skipButton()->Caption(), QString());
        EXPECT_EQ(row->skipButton()->ImageIndex(), 1);
        EXPECT_EQ(row->skipButton()->geometry().left(), row->width() - 35);
        EXPECT_EQ(row->skipButton()->width(), 25);
        EXPECT_EQ(row->textRect().left(), 15);
        // The text may use the width up to the save button without touching it. In a row of 600
        // its right edge must lie from 450 to 459.
        EXPECT_LT(row->textRect().right(), row->saveButton()->x());
        EXPECT_GE(row->textRect().right(), row->width() - 150);
    }
    EXPECT_LT(dialog.rows()[0]->y(), dialog.rows()[1]->y());
    EXPECT_EQ(dialog.pnButtonBar()->height(), 54);
    const int bar = dialog.pnButtonBar()->width();
    ASSERT_NE(dialog.abortButton(), nullptr);
    ASSERT_NE(dialog.ignoreButton(), nullptr);
    EXPECT_EQ(dialog.cancelButton(), nullptr);
    EXPECT_EQ(dialog.abortButton()->Caption(), QStringLiteral("Abort"));
    // Abort ends 10 pixels before the right edge of the bar, and Ignore all ends 10 pixels before
    // Abort: 270 less its width of 150 is 120, against 110. The y value is read from the button
    // itself, so the vertical place is not checked.
    EXPECT_EQ(dialog.abortButton()->geometry(), QRect(bar - 110, dialog.abortButton()->y(), 100, 25));
    EXPECT_EQ(dialog.abortButton()->ImageIndex(), 1);
    EXPECT_EQ(dialog.ignoreButton()->Caption(), QStringLiteral("Ignore all ..."));
    EXPECT_EQ(dialog.ignoreButton()->geometry(), QRect(bar - 270, dialog.ignoreButton()->y(), 150, 25));

    TFormDevCompareSaveDialog noChoice(&owner);
    noChoice.prepare(mods, false);
    EXPECT_EQ(noChoice.abortButton(), nullptr);
    EXPECT_EQ(noChoice.ignoreButton(), nullptr);
    ASSERT_NE(noChoice.cancelButton(), nullptr);
    EXPECT_EQ(noChoice.cancelButton()->Caption(), QStringLiteral("Cancel"));
}

// How the dialog ends, and what the caller is told.
TEST_F(SaveDialogTest, ResultsOfEveryWayToEnd)
{
    struct Case
    {
        const char *name;
        bool choice;
        std::function<void(TFormDevCompareSaveDialog &)> answer;
        bool expected;
    };
    // The result tells the caller whether to go on. Cancel in the dialog without a choice gives
    // true, while the close box of the same dialog gives false. Skipping every row ends the dialog
    // by itself and counts as true.
    const std::vector<Case> cases{
        {"abort", true, [](TFormDevCompareSaveDialog &d) { d.abortButton()->Click(); }, false},
        {"ignore all", true, [](TFormDevCompareSaveDialog &d) { d.ignoreButton()->Click(); }, true},
        {"close box", true, [](TFormDevCompareSaveDialog &d) { d.close(); }, false},
        {"escape", true, [](TFormDevCompareSaveDialog &d) { d.reject(); }, false},
        {"cancel without choice", false, [](TFormDevCompareSaveDialog &d) { d.cancelButton()->Click(); }, true},
        {"close box without choice", false, [](TFormDevCompareSaveDialog &d) { d.close(); }, false},
        {"skip every row", true,
         [](TFormDevCompareSaveDialog &d) {
             for (TMyDrawPanel *row : d.rows())
                 row->skipButton()->Click();
         },
         true},
    };
    for (const Case &c : cases) {
        // A new dialog for each case, so that no result or skipped row carries over from the one
        // before.
        TFormDevCompareSaveDialog dialog(&owner);
        ModalAnswers answers;
        answers.modal<TFormDevCompareSaveDialog>(c.answer);
        EXPECT_EQ(dialog.ShowModulesToSave(twoModules(), c.choice), c.expected) << c.name;
        // Shows that the queued answer really ran; the expected result alone could also come from
        // a dialog that never opened.
        EXPECT_EQ(answers.answered(), 1) << c.name;
    }
}

TEST_F(SaveDialogTest, AltKeysClickTheBarButtons)
{
    TFormDevCompareSaveDialog dialog(&owner);
    ModalAnswers answers;
    answers.modal<TFormDevCompareSaveDialog>([](TFormDevCompareSaveDialog &d) {
        QTest::keyClick(&d, Qt::Key_I, Qt::AltModifier);
    });
    EXPECT_TRUE(dialog.ShowModulesToSave(twoModules(), true));
    EXPECT_EQ(dialog.result(), int(TFormDevCompareSaveDialog::ResultIgnore));
}

TEST_F(SaveDialogTest, SavingEveryRowClosesTheDialogAndWritesTheFiles)
{
    TFormDevCompareSaveDialog dialog(&owner);
    const QString first = dir.file(QStringLiteral("saved1.sql"));
    const QString second = dir.file(QStringLiteral("saved2.sql"));
    ModalAnswers answers;
    // The answers are used in this order. A click on Save opens a file dialog inside the modal
    // loop of the first dialog, and when that is done the save dialog is active again and takes
    // the next answer: four in all for two rows.
    answers.modal<TFormDevCompareSaveDialog>([](TFormDevCompareSaveDialog &d) { d.rows()[0]->saveButton()->Click(); })
        .modal<QFileDialog>([&](QFileDialog &fd) {
            EXPECT_EQ(fd.windowTitle(), QStringLiteral("Save file as .. "));
            EXPECT_EQ(fd.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(fd.defaultSuffix(), QStringLiteral("sql"));
            EXPECT_EQ(fd.labelText(QFileDialog::Accept), QStringLiteral("Save"));
            // The option is off, so the file dialog itself asks before an existing file is
            // replaced.
            EXPECT_FALSE(fd.testOption(QFileDialog::DontConfirmOverwrite));
            ASSERT_EQ(fd.nameFilters().size(), 2);
            EXPECT_TRUE(fd.nameFilters().first().startsWith(QStringLiteral("Module Files(*.sql)")));
            // A native dialog matches names as written: upper-case files stay listed.
            EXPECT_TRUE(fd.nameFilters().first().contains(QStringLiteral("*.SQL")));
            EXPECT_TRUE(fd.nameFilters().last().startsWith(QStringLiteral("All Files (*.*)")));
            EXPECT_EQ(fd.selectedNameFilter(), fd.nameFilters().first());
            fileDialogAnswer(first)(fd);
        })
        .modal<TFormDevCompareSaveDialog>([](TFormDevCompareSaveDialog &d) {
            // A saved row is hidden but stays in the list, so index 1 is still the second module.
            EXPECT_TRUE(d.rows()[0]->isHidden());
            EXPECT_FALSE(d.rows()[1]->isHidden());
            d.rows()[1]->saveButton()->Click();
        })
        .modal<QFileDialog>(fileDialogAnswer(second));
    // No button of the bar is clicked here; the dialog ends with true once its last row has been
    // saved.
    EXPECT_TRUE(dialog.ShowModulesToSave(twoModules(), true));
    EXPECT_EQ(answers.answered(), 4);
    EXPECT_EQ(testsupport::readAll(first), QByteArray("select 1 from dual;"));
    EXPECT_EQ(testsupport::readAll(second), QByteArray("select 2 from dual;"));
    // After the save the loader goes by the new file name.
    EXPECT_EQ(dialog.rows()[0]->fTOracleModuleLoader()->Filename(), first);
}

TEST_F(SaveDialogTest, CancelledOrFailedSaveKeepsTheRow)
{
    TFormDevCompareSaveDialog dialog(&owner);
    // The folders in this path do not exist, so the file cannot be created and the save fails.
    const QString unreachable = dir.file(QStringLiteral("no/such/folder/x.sql"));
    bool rowKept = false;
    ModalAnswers answers;
    // Five answers: a save cancelled in the file dialog, a second try that fails on writing, and
    // then Abort. Both tries click row 0, which has to be still there after the cancelled one.
    answers.modal<TFormDevCompareSaveDialog>([](TFormDevCompareSaveDialog &d) { d.rows()[0]->saveButton()->Click(); })
        .modal<QFileDialog>(fileDialogAnswer(QString()))
        .modal<TFormDevCompareSaveDialog>([](TFormDevCompareSaveDialog &d) { d.rows()[0]->saveButton()->Click(); })
        .modal<QFileDialog>(fileDialogAnswer(unreachable))
        .modal<TFormDevCompareSaveDialog>([&](TFormDevCompareSaveDialog &d) {
            rowKept = !d.rows()[0]->isHidden();
            d.abortButton()->Click();
        });
    EXPECT_FALSE(dialog.ShowModulesToSave(twoModules(), true));
    EXPECT_EQ(answers.answered(), 5);
    EXPECT_TRUE(rowKept);
    // Only the failed write reports an error; cancelling the file dialog is silent.
    EXPECT_EQ(messages->errors.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(unreachable));
}

// A module's file written by someone else after the load: saving the module asks
// before it replaces the file. Cancel keeps the edit and the other writer's
// bytes; Overwrite writes the module in place; Save as writes it elsewhere and
// leaves the file alone.
TEST_F(SaveDialogTest, AFileChangedOnDiskIsReplacedOnlyWhenThePersonSaysSo)
{
    // These two texts and the one loaded below all differ, so the bytes left in a file tell who
    // wrote it last.
    const QByteArray theirs("select 2 from dual; -- written by a colleague");
    const QByteArray ours("select 9 from dual;");
    for (const TDiskChangeAnswer answer :
         {TDiskChangeAnswer::Cancel, TDiskChangeAnswer::Overwrite, TDiskChangeAnswer::SaveAs}) {
        SCOPED_TRACE(int(answer));
        // Each answer gets its own file names, so one pass cannot find what an earlier one left
        // behind.
        const QString name = QStringLiteral("orders%1.sql").arg(int(answer));
        TOracleModuleLoader *loader = load(name, QStringLiteral("select 1 from dual;"));
        // The first property of a loaded SQL file holds its text; setting it makes the module
        // count as changed.
        loader->ModuleObject()->Properties().front()->SetValue(nullptr, QString::fromUtf8(ours));
        ASSERT_TRUE(loader->IsChanged());
        // Has to come after the load: the loader must have seen the older state to notice that the
        // file is different now.
        dir.write(name, theirs);
        const QString other = dir.file(QStringLiteral("other%1.sql").arg(int(answer)));
        pagestest::ScopedDiskChangeAnswer question(answer);
        ModalAnswers answers;
        // Only Save as opens a file dialog, so only then is an answer queued for it.
        if (answer == TDiskChangeAnswer::SaveAs)
            answers.modal<QFileDialog>(fileDialogAnswer(other));
        const bool saved = AskSaveModuleAs(&owner, *loader);
        // The question must come exactly once, and for the module's own file.
        EXPECT_EQ(question.asked, QStringList{dir.file(name)});
        switch (answer) {
        case TDiskChangeAnswer::Cancel:
            EXPECT_FALSE(saved);
            EXPECT_TRUE(loader->IsChanged());
            EXPECT_EQ(testsupport::readAll(dir.file(name)), theirs);
            break;
        case TDiskChangeAnswer::Overwrite:
            EXPECT_TRUE(saved);
            EXPECT_EQ(testsupport::readAll(dir.file(name)), ours);
            // The save itself changes the file. Without a new stamp the module would take its own
            // write for someone else's and ask again at the next save.
            EXPECT_FALSE(loader->ChangedOnDisk()) << "the save took no new stamp";
            break;
        case TDiskChangeAnswer::SaveAs:
            EXPECT_TRUE(saved);
            EXPECT_EQ(answers.answered(), 1);
            EXPECT_EQ(testsupport::readAll(other), ours);
            // Saving elsewhere must leave the other writer's text in the original file.
            EXPECT_EQ(testsupport::readAll(dir.file(name)), theirs);
            break;
        }
    }
}

} // namespace
