// The result page and the files on disk: moving files with and without edits,
// replacing in the searched files themselves, and the questions before a save
// or a refresh would replace what another program wrote.

#include "searchpages_test_support.h"

#include "model/search/powersearchmodule.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/common/resultpagehelpers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

using namespace searchpagestest;

namespace {

class SearchResultDisk : public SearchPagesTest
{
protected:
    // A question a case does not expect fails it rather than waiting for a click.
    SearchResultDisk()
    {
        PowerSearchPageDialogs().askChangedOnDisk = [](QWidget *, const QString &file) {
            ADD_FAILURE() << "asked about " << file.toStdString();
            return TDiskChangeAnswer::Cancel;
        };
        PowerSearchPageDialogs().confirmRebuildChangedCopies = [](QWidget *, const QStringList &copies) {
            ADD_FAILURE() << "asked about " << copies.join(u' ').toStdString();
            return false;
        };
        DiscardEditsQuestion() = [](QWidget *, const QString &q) {
            ADD_FAILURE() << q.toStdString();
            return int(QMessageBox::No);
        };
    }
    ~SearchResultDisk() override
    {
        PowerSearchPageDialogs() = saved;
        DiscardEditsQuestion() = savedDiscard;
    }

    // The first property of a searched file: a text file's whole content.
    TOracleModuleProperty *content(int file) const
    {
        TOraclePowerSearchModule *item = module->Search()->Modules().at(file);
        TOracleModuleFile *root = item->ModuleLoader() ? item->ModuleLoader()->ModuleObject() : nullptr;
        return root && !root->Properties().empty() ? root->Properties().front().get() : nullptr;
    }

    // The file's row in the given column.
    static QModelIndex rowOf(TFramePowerSearch *page, const TOraclePowerSearchModule *file, int column = 0)
    {
        QAbstractItemModel *model = page->Tree()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == file->Filename())
                return model->index(r, column);
        return {};
    }

    static void select(TFramePowerSearch *page, const TOraclePowerSearchModule *file)
    {
        const QModelIndex row = rowOf(page, file);
        ASSERT_TRUE(row.isValid()) << file->Filename().toStdString();
        page->Tree()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        processPending();
    }

    // A click on the "Save changes" button of the file's row.
    static void clickSave(TFramePowerSearch *page, const TOraclePowerSearchModule *file)
    {
        const QModelIndex cell = rowOf(page, file, TPowerSearchResultModel::colValue);
        ASSERT_TRUE(cell.isValid()) << file->Filename().toStdString();
        const QRect rect = page->Tree()->visualRect(cell);
        QTest::mouseClick(page->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.right() - 80, rect.center().y()));
        processPending();
    }

    static void rewrite(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    bool runEnded()
    {
        const bool ended = processUntil([&] { return !module->Search()->Tasklist()->Running(); });
        processPending();
        return ended;
    }

    TPowerSearchPageDialogs saved = PowerSearchPageDialogs();
    std::function<int(QWidget *, const QString &)> savedDiscard = DiscardEditsQuestion();
};

// A moved file's row, its loader and its save name the file where it went. An
// edit is not moved along: the move asks first, as F5 and Del do, and searches
// the file again where it went.
TEST_F(SearchResultDisk, MoveFilesAsksBeforeItDropsAnEditAndASaveWritesTheMovedFile)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    processPending();
    TOraclePowerSearchModule *orders = module->Search()->Modules().front();
    const QString original = files.front();
    const QByteArray before = testsupport::readAll(original);
    QString folder = dir.file(QStringLiteral("first"));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("first"))) && QDir().mkpath(dir.file(QStringLiteral("second"))));
    PowerSearchPageDialogs().chooseFolder = [&](QWidget *, const QString &) { return folder; };
    QStringList questions;
    int answer = QMessageBox::No;
    DiscardEditsQuestion() = [&](QWidget *, const QString &q) {
        questions << q;
        return answer;
    };

    // Without an edit nothing is asked; an edit after the move is saved into the moved file.
    select(page, orders);
    page->acMoveSelectedModuleFiles->trigger();
    processPending();
    EXPECT_TRUE(questions.isEmpty());
    const QString first = dir.file(QStringLiteral("first/orders.sql"));
    ASSERT_EQ(orders->Filename(), first);
    EXPECT_FALSE(QFileInfo::exists(original));
    EXPECT_EQ(testsupport::readAll(first), before);
    const QString edited = QStringLiteral("select order_total, 2 from orders;\n");
    ASSERT_NE(content(0), nullptr);
    content(0)->SetValue(nullptr, edited);
    processPending();
    clickSave(page, orders);
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(first)), edited);
    EXPECT_FALSE(QFileInfo::exists(original)) << "the edit went into the old folder";
    EXPECT_FALSE(page->acSave->isEnabled());

    // With an edit: "No" keeps the file and the edit where they are.
    const QString again = QStringLiteral("select order_total, 3 from orders;\n");
    content(0)->SetValue(nullptr, again);
    processPending();
    folder = dir.file(QStringLiteral("second"));
    select(page, orders);
    page->acMoveSelectedModuleFiles->trigger();
    processPending();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().contains(QStringLiteral("Moving the selected files"))) << questions.front().toStdString();
    EXPECT_EQ(orders->Filename(), first);
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("second"))).isEmpty());
    EXPECT_EQ(content(0)->Value().toString(), again);
    EXPECT_TRUE(page->acSave->isEnabled());

    // "Yes": the file moves and is searched again there; the edit is gone.
    answer = QMessageBox::Yes;
    page->acMoveSelectedModuleFiles->trigger();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(questions.size(), 2);
    const QString second = dir.file(QStringLiteral("second/orders.sql"));
    EXPECT_EQ(orders->Filename(), second);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(second)), edited);
    EXPECT_EQ(orders->ItemState(), pisSuccess) << orders->DisplayGrayText().toStdString();
    ASSERT_NE(content(0), nullptr);
    EXPECT_EQ(content(0)->Value().toString(), edited);
    EXPECT_FALSE(page->acSave->isEnabled());
}

// Search & Replace with the target folder left empty writes the replacements
// into the searched files, by the write rule: a read-only file stays as it
// was and is an error row with the reason.
TEST_F(SearchResultDisk, ReplaceWithoutATargetFolderChangesTheSourceFiles)
{
    const QString pkg = files.at(2);
    ASSERT_EQ(::chmod(QFile::encodeName(pkg).constData(), 0444), 0);
    const QByteArray pkgBefore = testsupport::readAll(pkg);
    const QByteArray notesBefore = testsupport::readAll(files.at(1));
    auto *params = showPage<TFramePowerSearchParamSearchReplace>();
    params->edSearch()->setText(QStringLiteral("order_total"));
    params->edReplace()->setText(QStringLiteral("order_sum"));
    params->edTargetFolder()->setText(QString());
    selectFiles();
    ASSERT_TRUE(startAndWait(params));
    TFramePowerSearch *page = module->ContainsFrameClass<TFramePowerSearch>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForRun(page));
    processPending();

    const QList<TOraclePowerSearchModule *> items = module->Search()->Modules();
    EXPECT_EQ(testsupport::readAll(files.front()), QByteArray("select order_sum from orders;\nupdate x set y = 1;\n"));
    EXPECT_EQ(items[0]->Filename(), files.front());
    EXPECT_EQ(items[0]->ItemState(), pisSuccess) << items[0]->DisplayGrayText().toStdString();
    EXPECT_EQ(testsupport::readAll(files.at(1)), notesBefore);
    EXPECT_EQ(testsupport::readAll(pkg), pkgBefore);
    EXPECT_EQ(QFileInfo(pkg).permissions() & QFile::WriteOwner, QFile::Permissions());
    EXPECT_EQ(items[2]->ItemState(), pisError);
    const QModelIndex pkgRow = rowOf(page, items[2], TPowerSearchResultModel::colValue);
    ASSERT_TRUE(pkgRow.isValid());
    EXPECT_EQ(pkgRow.data().toString(), QStringLiteral("Error"));
    const QString reason = pkgRow.data(TPowerSearchResultModel::GrayTextRole).toString();
    EXPECT_TRUE(reason.contains(QStringLiteral("Cannot write file")) && reason.contains(QStringLiteral("Permission denied")))
        << reason.toStdString();
    // Nothing else was written, and nothing is left to save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), files.size());
    EXPECT_FALSE(page->acSave->isEnabled());
}

// F5 on a replace copy builds it again from its source: a copy changed since
// the run wrote it (by another program or by the page's own save) is not
// rebuilt without a question.
TEST_F(SearchResultDisk, RefreshAsksBeforeItRebuildsACopyChangedOnDisk)
{
    auto *params = showPage<TFramePowerSearchParamSearchReplace>();
    params->edSearch()->setText(QStringLiteral("order_total"));
    params->edReplace()->setText(QStringLiteral("order_sum"));
    params->edTargetFolder()->setText(dir.file(QStringLiteral("target")));
    selectFiles();
    ASSERT_TRUE(startAndWait(params));
    TFramePowerSearch *page = module->ContainsFrameClass<TFramePowerSearch>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForRun(page));
    processPending();
    TOraclePowerSearchModule *orders = module->Search()->Modules().front();
    const QString copy = orders->Filename();
    ASSERT_EQ(QDir::cleanPath(copy), QDir::cleanPath(dir.file(QStringLiteral("target/orders.sql"))));
    const QByteArray written = testsupport::readAll(copy);

    QStringList asked;
    bool goOn = false;
    PowerSearchPageDialogs().confirmRebuildChangedCopies = [&](QWidget *, const QStringList &copies) {
        asked << copies;
        return goOn;
    };
    const QByteArray noted = written + "-- a note of mine\n";
    rewrite(copy, noted);
    select(page, orders);
    page->acRefreshItem->trigger();
    processPending();
    EXPECT_EQ(asked, QStringList{copy});
    EXPECT_FALSE(module->Search()->Tasklist()->Running());
    EXPECT_EQ(testsupport::readAll(copy), noted);

    goOn = true;
    page->acRefreshItem->trigger();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(testsupport::readAll(copy), written);

    // Rebuilt: nothing to ask. A note saved by the page itself is asked about too.
    select(page, orders);
    page->acRefreshItem->trigger();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(asked.size(), 2);
    ASSERT_NE(content(0), nullptr);
    content(0)->SetValue(nullptr, QString::fromUtf8(noted));
    processPending();
    clickSave(page, orders);
    ASSERT_EQ(testsupport::readAll(copy), noted);
    goOn = false;
    select(page, orders);
    page->acRefreshItem->trigger();
    processPending();
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(testsupport::readAll(copy), noted);
}

// A save over a file that changed on disk since the page read it asks
// "Overwrite / Save as / Cancel": Cancel keeps the edit and the other
// writer's file, Save as opens the save dialog, Overwrite writes the edit.
TEST_F(SearchResultDisk, ASaveOverAFileChangedOnDiskAsksFirst)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    processPending();
    TOraclePowerSearchModule *orders = module->Search()->Modules().front();
    QStringList asked;
    TDiskChangeAnswer answer = TDiskChangeAnswer::Cancel;
    PowerSearchPageDialogs().askChangedOnDisk = [&](QWidget *, const QString &file) {
        asked << file;
        return answer;
    };
    int dialogs = 0;
    PowerSearchPageDialogs().runFileDialog = [&](QFileDialog &) {
        ++dialogs;
        return false;
    };
    const QString edited = QStringLiteral("select order_total, 2 from orders;\n");
    const QByteArray theirs = "select order_total from theirs;\n-- written by someone else\n";
    ASSERT_NE(content(0), nullptr);
    content(0)->SetValue(nullptr, edited);
    processPending();
    rewrite(files.front(), theirs);

    const struct
    {
        TDiskChangeAnswer answer;
        int dialogs;
        QByteArray file;
    } cases[] = {
        {TDiskChangeAnswer::Cancel, 0, theirs},
        {TDiskChangeAnswer::SaveAs, 1, theirs},
        {TDiskChangeAnswer::Overwrite, 1, edited.toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        asked.clear();
        answer = c.answer;
        clickSave(page, orders);
        EXPECT_EQ(asked, QStringList{files.front()});
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(testsupport::readAll(files.front()), c.file);
        EXPECT_EQ(content(0)->Value().toString(), edited);
        processPending();
        EXPECT_EQ(page->acSave->isEnabled(), c.answer != TDiskChangeAnswer::Overwrite);
    }

    // Written by the page: the next save asks nothing.
    asked.clear();
    const QString more = QStringLiteral("select order_total, 3 from orders;\n");
    content(0)->SetValue(nullptr, more);
    processPending();
    clickSave(page, orders);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(files.front())), more);
}

} // namespace
