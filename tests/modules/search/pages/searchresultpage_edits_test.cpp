// The result page after the search: a run refused at its start, a refresh after a
// search and replace, and edits of hits in text files, which are saved and asked
// about like the edits of modules.

#include "searchpages_test_support.h"

#include "core/tasks/tasklist.h"
#include "core/tasks/tasklisttesthook.h"
#include "model/search/powersearchmodule.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/common/resultpagehelpers.h"
#include "modules/viewers/propertyshow.h"
#include "modules/viewers/viewerroutes.h"
#include "shell/controls/vistabutton.h"
#include "shell/controls/zemusynedit.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <thread>

using namespace searchpagestest;

namespace {

class SearchResultEdits : public SearchPagesTest
{
protected:
    ~SearchResultEdits() override { PowerSearchPageDialogs() = saved; }

    // The first property of a searched file: a text file's whole content.
    TOracleModuleProperty *content(int file) const
    {
        TOraclePowerSearchModule *item = module->Search()->Modules().at(file);
        TOracleModuleFile *root = item->ModuleLoader() ? item->ModuleLoader()->ModuleObject() : nullptr;
        return root && !root->Properties().empty() ? root->Properties().front().get() : nullptr;
    }

    TPowerSearchPageDialogs saved = PowerSearchPageDialogs();
};

TEST_F(SearchResultEdits, ARefusedStartReturnsToItsParameterPageWithTheReason)
{
    const struct
    {
        const char *name;
        std::function<TFramePowerSearchParamPage *()> open;
    } cases[] = {
        {"unbalanced expression",
            [this] {
                auto *p = showPage<TFramePowerSearchParamAdvancedSearch>();
                p->meSearch()->setPlainText(QStringLiteral("emp("));
                return p;
            }},
        {"target is the source folder",
            [this] {
                auto *p = showPage<TFramePowerSearchParamSearchReplace>();
                p->edSearch()->setText(QStringLiteral("order_total"));
                p->edReplace()->setText(QStringLiteral("order_sum"));
                p->edTargetFolder()->setText(dir.path());
                return p;
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (module)
            module->dispose();
        processPending();
        module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
        module->setDestroyWhenLastFrameClosed(false);
        TFramePowerSearchParamPage *page = c.open();
        selectFiles();
        EXPECT_NO_THROW(page->StartSearch());
        processPending();
        // A parameter page that stays holds the tab and tells why the search did not run.
        auto *shown = dynamic_cast<TFramePowerSearchParamPage *>(window->currentPage());
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->Closing());
        const QStringList texts = messageTexts(shown);
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Error executing Search ... | "))) << texts.last().toStdString();
        // No copy was written anywhere.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), files.size());
    }
}

TEST_F(SearchResultEdits, RefreshAfterAReplaceSearchesTheSourcesAgain)
{
    auto *params = showPage<TFramePowerSearchParamSearchReplace>();
    params->edSearch()->setText(QStringLiteral("order_total"));
    params->edReplace()->setText(QStringLiteral("order_sum"));
    params->edTargetFolder()->setText(dir.file(QStringLiteral("target")));
    selectFiles();
    ASSERT_TRUE(startAndWait(params));
    QPointer<TFramePowerSearch> page = module->ContainsFrameClass<TFramePowerSearch>();
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(processUntil([&] { return !module->Search()->Tasklist()->Running() && !page->SubTitle2().isEmpty(); }));
    TOraclePowerSearchModule *orders = module->Search()->Modules().front();
    const QString copy = dir.file(QStringLiteral("target/orders.sql"));
    EXPECT_EQ(QDir::cleanPath(orders->Filename()), QDir::cleanPath(copy));
    const int hits = module->Search()->GetFindHits();
    ASSERT_EQ(hits, 2);

    // The file row of the saved copy, refreshed with F5's action.
    QTreeView *tree = page->Tree();
    QModelIndex fileRow;
    for (int r = 0; r < tree->model()->rowCount(); ++r)
        if (tree->model()->index(r, 0).data().toString() == orders->Filename())
            fileRow = tree->model()->index(r, 0);
    ASSERT_TRUE(fileRow.isValid());
    tree->selectionModel()->setCurrentIndex(fileRow, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    processPending();
    ASSERT_EQ(page->SelectedFiles(), QList<TOraclePowerSearchModule *>{orders});
    EXPECT_NO_THROW(page->acRefreshItem->trigger());
    ASSERT_TRUE(processUntil([&] { return !module->Search()->Tasklist()->Running(); }));
    processPending();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(module->ContainsFrameClass<TFramePowerSearch>(), page.data());
    EXPECT_EQ(orders->ItemState(), pisSuccess) << orders->DisplayGrayText().toStdString();
    EXPECT_EQ(module->Search()->GetFindHits(), hits);
    EXPECT_EQ(QDir::cleanPath(orders->Filename()), QDir::cleanPath(copy));
    // The source is untouched, the copy replaced once more.
    EXPECT_TRUE(testsupport::readAll(files.front()).contains("order_total"));
    EXPECT_TRUE(testsupport::readAll(copy).contains("order_sum"));
}

// Same-named files of two sub-folders: their copies keep their paths below the
// target, through a refresh of either file or of both.
TEST_F(SearchResultEdits, RefreshAfterAReplaceKeepsEachCopyAtItsRelativePath)
{
    const QString sourceA = dir.write(QStringLiteral("src/a/x.sql"), "select order_total from a;\n");
    const QString sourceB = dir.write(QStringLiteral("src/b/x.sql"), "select order_total from b;\n");
    auto *params = showPage<TFramePowerSearchParamSearchReplace>();
    params->edSearch()->setText(QStringLiteral("order_total"));
    params->edReplace()->setText(QStringLiteral("order_sum"));
    params->edTargetFolder()->setText(dir.file(QStringLiteral("target")));
    common()->FileSelection()->setFiles(sourceA + QStringLiteral("\r\n") + sourceB);
    ASSERT_TRUE(startAndWait(params));
    QPointer<TFramePowerSearch> page = module->ContainsFrameClass<TFramePowerSearch>();
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(waitForRun(page));
    const QList<TOraclePowerSearchModule *> items = module->Search()->Modules();
    ASSERT_EQ(items.size(), 2);
    const QString copyA = dir.file(QStringLiteral("target/a/x.sql"));
    const QString copyB = dir.file(QStringLiteral("target/b/x.sql"));
    const auto expectCopies = [&] {
        EXPECT_EQ(QDir::cleanPath(items[0]->Filename()), QDir::cleanPath(copyA));
        EXPECT_EQ(QDir::cleanPath(items[1]->Filename()), QDir::cleanPath(copyB));
        EXPECT_EQ(testsupport::readAll(copyA), QByteArray("select order_sum from a;\n"));
        EXPECT_EQ(testsupport::readAll(copyB), QByteArray("select order_sum from b;\n"));
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("target/x.sql"))));
    };
    expectCopies();

    QTreeView *tree = page->Tree();
    const auto rowOf = [&](const TOraclePowerSearchModule *item) {
        for (int r = 0; r < tree->model()->rowCount(); ++r)
            if (tree->model()->index(r, 0).data().toString() == item->Filename())
                return tree->model()->index(r, 0);
        return QModelIndex();
    };
    const QList<QList<TOraclePowerSearchModule *>> refreshes = {{items[0]}, {items[1]}, {items[0], items[1]}};
    for (const QList<TOraclePowerSearchModule *> &refresh : refreshes) {
        SCOPED_TRACE(refresh.size() == 2 ? "both" : refresh.front() == items[0] ? "a" : "b");
        tree->selectionModel()->clearSelection();
        for (const TOraclePowerSearchModule *item : refresh) {
            const QModelIndex row = rowOf(item);
            ASSERT_TRUE(row.isValid());
            tree->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        processPending();
        ASSERT_EQ(page->SelectedFiles().size(), refresh.size());
        page->acRefreshItem->trigger();
        ASSERT_TRUE(processUntil([&] { return !module->Search()->Tasklist()->Running(); }));
        processPending();
        for (const TOraclePowerSearchModule *item : refresh)
            EXPECT_EQ(item->ItemState(), pisSuccess) << item->DisplayGrayText().toStdString();
        expectCopies();
    }
    // The sources are untouched.
    EXPECT_EQ(testsupport::readAll(sourceA), QByteArray("select order_total from a;\n"));
    EXPECT_EQ(testsupport::readAll(sourceB), QByteArray("select order_total from b;\n"));
}

// "Save changes" on an edited file's row writes the edit back into the file
// the row came from: no dialog, no other file, the row keeps its file. "Save
// as" opens its dialog in the file's own folder.
TEST_F(SearchResultEdits, SaveChangesWritesAnEditedHitBackIntoItsOwnFile)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    processPending();
    TOracleModuleProperty *text = content(0);
    ASSERT_NE(text, nullptr);
    const QString edited = QStringLiteral("select order_total, 2 from orders;\nupdate x set y = 1;\n");
    text->SetValue(nullptr, edited);
    processPending();
    int dialogs = 0;
    PowerSearchPageDialogs().runFileDialog = [&](QFileDialog &) {
        ++dialogs;
        return false;
    };
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QTreeView *tree = page->Tree();
    QModelIndex fileRow;
    for (int r = 0; r < tree->model()->rowCount(); ++r)
        if (tree->model()->index(r, 0).data().toString() == files.front())
            fileRow = tree->model()->index(r, TPowerSearchResultModel::colValue);
    ASSERT_TRUE(fileRow.isValid());
    const QRect cell = tree->visualRect(fileRow);
    // Elsewhere in the row a click saves nothing.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 5, cell.center().y()));
    EXPECT_EQ(testsupport::readAll(files.front()), QByteArray("select order_total from orders;\nupdate x set y = 1;\n"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 80, cell.center().y()));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(files.front())), edited);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(module->Search()->Modules().at(0)->Filename(), files.front());
    processPending();
    EXPECT_FALSE(page->acSave->isEnabled());

    // Save as: the dialog starts in the file's folder with its name.
    text->SetValue(nullptr, QStringLiteral("select 3 from orders;\n"));
    processPending();
    QString folder;
    QString name;
    PowerSearchPageDialogs().runFileDialog = [&](QFileDialog &dialog) {
        folder = dialog.directory().absolutePath();
        name = dialog.selectedFiles().value(0);
        return false;
    };
    page->acSave->trigger();
    EXPECT_EQ(folder, QFileInfo(files.front()).absolutePath());
    EXPECT_EQ(QFileInfo(name).fileName(), QFileInfo(files.front()).fileName());
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(files.front())), edited);
}

TEST_F(SearchResultEdits, AnEditedTextFileIsSavedAndAskedAboutOnClose)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    processPending();
    EXPECT_FALSE(page->acSave->isEnabled());
    EXPECT_TRUE(page->CanClose());

    TOracleModuleProperty *text = content(0);
    ASSERT_NE(text, nullptr);
    const QString edited = QStringLiteral("select order_total, 2 from orders;\nupdate x set y = 1;\n");
    text->SetValue(nullptr, edited);
    processPending();
    EXPECT_TRUE(page->acSave->isEnabled());

    QStringList questions;
    int answer = QMessageBox::Cancel;
    PowerSearchPageDialogs().askYesNoCancel = [&](QWidget *, const QString &q) {
        questions << q;
        return answer;
    };
    QString suffix;
    PowerSearchPageDialogs().runFileDialog = [&](QFileDialog &dialog) {
        suffix = dialog.defaultSuffix();
        dialog.selectFile(files.front());
        return true;
    };
    // (The row's own save button writes back without a dialog: see
    // SaveChangesWritesAnEditedHitBackIntoItsOwnFile.)
    EXPECT_FALSE(page->CanClose());
    EXPECT_EQ(questions, QStringList{"There are unsaved changes. Do you want to save/apply them?"});
    EXPECT_EQ(testsupport::readAll(files.front()), QByteArray("select order_total from orders;\nupdate x set y = 1;\n"));

    answer = QMessageBox::Yes;
    EXPECT_TRUE(page->CanClose());
    EXPECT_EQ(suffix, QStringLiteral("sql"));
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(files.front())), edited);
    processPending();
    // Saved: nothing left to save or to ask about.
    EXPECT_FALSE(page->acSave->isEnabled());
    questions.clear();
    EXPECT_TRUE(page->CanClose());
    EXPECT_TRUE(questions.isEmpty());
}

// F5 and Del on a file with an unsaved edit ask first: "No" keeps the edit and the
// row, "Yes" lets the action go on. A refresh that ended leaves the row actions
// enabled at once, so the next F5 works.
TEST_F(SearchResultEdits, RefreshAndRemoveAskBeforeTheyDropAnEdit)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    processPending();
    TOraclePowerSearchModule *orders = module->Search()->Modules().front();
    QTreeView *tree = page->Tree();
    const auto selectOrders = [&] {
        for (int r = 0; r < tree->model()->rowCount(); ++r)
            if (tree->model()->index(r, 0).data().toString() == orders->Filename())
                tree->selectionModel()->setCurrentIndex(tree->model()->index(r, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        processPending();
    };
    selectOrders();
    ASSERT_TRUE(page->acRefreshItem->isEnabled());

    // Without an edit nothing is asked, and the actions come back with the end of the run.
    QStringList questions;
    int answer = QMessageBox::No;
    const auto saved = DiscardEditsQuestion();
    DiscardEditsQuestion() = [&](QWidget *, const QString &q) {
        questions << q;
        return answer;
    };
    page->acRefreshItem->trigger();
    ASSERT_TRUE(processUntil([&] { return !module->Search()->Tasklist()->Running(); }));
    processPending();
    EXPECT_TRUE(questions.isEmpty());
    selectOrders();
    EXPECT_TRUE(page->acRefreshItem->isEnabled());

    const QString edited = QStringLiteral("select order_total, 2 from orders;\n");
    content(0)->SetValue(nullptr, edited);
    processPending();
    ASSERT_TRUE(page->acSave->isEnabled());
    for (QAction *action : {page->acRefreshItem, page->acRemoveItem}) {
        SCOPED_TRACE(action->text().toStdString());
        questions.clear();
        selectOrders();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        processPending();
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions.front().startsWith(QStringLiteral("There are unsaved changes."))) << questions.front().toStdString();
        EXPECT_FALSE(module->Search()->Tasklist()->Running());
        ASSERT_TRUE(module->Search()->Modules().contains(orders));
        ASSERT_NE(content(0), nullptr);
        EXPECT_EQ(content(0)->Value().toString(), edited);
        EXPECT_TRUE(page->acSave->isEnabled());
    }

    // "Yes": the refresh reads the file again, the edit is gone.
    answer = QMessageBox::Yes;
    questions.clear();
    selectOrders();
    page->acRefreshItem->trigger();
    ASSERT_TRUE(processUntil([&] { return !module->Search()->Tasklist()->Running(); }));
    processPending();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(page->acSave->isEnabled());
    DiscardEditsQuestion() = saved;
}

// The viewer's Apply on a text file's hit changes the result, not the file:
// Cancel in the viewer then leaves the file as it was, and the page holds the
// edit until it is saved (or dropped when the page closes).
TEST_F(SearchResultEdits, TheViewersApplyChangesTheResultNotTheFile)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    processPending();
    ASSERT_NE(content(0), nullptr);
    const QByteArray before = testsupport::readAll(files.front());
    TFramePropertyShow *viewer = ShowPropertyViewer(module, content(0), 1);
    ASSERT_NE(viewer, nullptr);
    const QString edited = QStringLiteral("select order_total, 3 from orders;\n");
    viewer->Editor()->setText(edited);
    EXPECT_TRUE(viewer->Apply());
    viewer->Cancel();
    processPending();
    EXPECT_EQ(testsupport::readAll(files.front()), before);
    EXPECT_EQ(content(0)->Value().toString(), edited);
    EXPECT_TRUE(page->acSave->isEnabled());
    // Closing the page asks; "No" drops the edit and leaves the file as it was.
    QStringList questions;
    PowerSearchPageDialogs().askYesNoCancel = [&](QWidget *, const QString &q) {
        questions << q;
        return int(QMessageBox::No);
    };
    EXPECT_TRUE(page->CanClose());
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(testsupport::readAll(files.front()), before);
}

// The header's count of hits follows an edit, also under a display filter.
TEST_F(SearchResultEdits, TheHeaderCountsTheHitsAfterAnEdit)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    processPending();
    ASSERT_TRUE(page->SubTitle2().endsWith(QStringLiteral(" and located 2 hits."))) << page->SubTitle2().toStdString();
    content(0)->SetValue(nullptr, QStringLiteral("select order_total, order_total from orders;\n"));
    processPending();
    EXPECT_EQ(module->Search()->GetFindHits(), 3);
    EXPECT_TRUE(page->SubTitle2().endsWith(QStringLiteral(" and located 3 hits."))) << page->SubTitle2().toStdString();
    page->acShowFound->trigger();
    EXPECT_TRUE(page->SubTitle2().contains(QStringLiteral(" and located 3 hits."))) << page->SubTitle2().toStdString();
    page->acShowAll->trigger();
    EXPECT_TRUE(page->SubTitle2().endsWith(QStringLiteral(" and located 3 hits."))) << page->SubTitle2().toStdString();
}

// Abort during a run keeps what the run found on the page, which says that the
// search was stopped; the tab does not go back to the parameter page.
TEST_F(SearchResultEdits, AnAbortedSearchKeepsItsResultsAndSaysSo)
{
    for (int i = 0; i < 20; ++i)
        files << dir.write(QStringLiteral("more%1.sql").arg(i), "select order_total from t;\n");
    // The worker holds after its first file, however fast it is: the abort comes
    // while the run is still going.
    tasklisttesthook::setAfterAsyncStep([](TTaskList *list) { list->Pause(); });
    const auto dropHook = qScopeGuard([] { tasklisttesthook::setAfterAsyncStep(nullptr); });
    bool stopAsked = false;
    TOraclePowerSearchListener stopper(nullptr, module->Search());
    stopper.OnModuleChanged = [&](QObject *, TOraclePowerSearch *, TPowerSearchSignalEventType event,
                                  TOraclePowerSearchModule *, TOracleModuleBase *) {
        if (event != pseCompleted || stopAsked)
            return;
        stopAsked = true;
        QTimer::singleShot(0, [this] { module->Search()->Tasklist()->Stop(); });
    };
    module->SetFiles(files.join(QStringLiteral("\r\n")));
    module->SetSearchText(QStringLiteral("order_total"));
    module->SetIgnoreWildcardSeparators(false);
    ASSERT_TRUE(module->RunPowerSearch(nullptr, psSimpleSearch));
    QPointer<TFramePowerSearch> page = module->ContainsFrameClass<TFramePowerSearch>();
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(processUntil([&] { return page.isNull() || (!module->Search()->Tasklist()->Running() && stopAsked
                                                            && !page->SubTitle2().isEmpty()); }));
    processPending();
    ASSERT_FALSE(page.isNull()) << "the result page went";
    EXPECT_EQ(window->currentPage(), page.data());
    int searched = 0;
    for (const TOraclePowerSearchModule *file : module->Search()->Modules())
        searched += file->IsProcessed() ? 1 : 0;
    EXPECT_EQ(searched, 1);
    EXPECT_TRUE(page->SubTitle2().startsWith(QStringLiteral("Stopped after searching [%1 of %2 files]")
                                                 .arg(searched).arg(files.size())))
        << page->SubTitle2().toStdString();
    EXPECT_EQ(page->Tree()->model()->rowCount(), files.size());
    const QStringList texts = messageTexts(page);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Search aborted at your request ..."))) << texts.last().toStdString();
    EXPECT_EQ(page->messagePanels().last()->MessageType(), fmtWarning);
}

// Closing the page of a running search (the last tab of a window) stops the search
// inside the file it is searching: the module goes at once, not once the file is done.
TEST_F(SearchResultEdits, ClosingThePageStopsItsSearchInsideAFile)
{
    std::atomic<bool> inside{false};
    tasklisttesthook::setInsideStepCheck([&inside](TTaskList *list) {
        inside = true;
        // The file's search holds here until the closing page stops the run (longer
        // than the test waits for the module to go).
        const QDeadlineTimer deadline(120000);
        while (!list->StopRequested() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const auto dropHook = qScopeGuard([] { tasklisttesthook::setInsideStepCheck(nullptr); });
    module->setDestroyWhenLastFrameClosed(true);
    module->SetFiles(files.join(QStringLiteral("\r\n")));
    module->SetSearchText(QStringLiteral("order_total"));
    module->SetIgnoreWildcardSeparators(false);
    ASSERT_TRUE(module->RunPowerSearch(nullptr, psSimpleSearch));
    QPointer<TFramePowerSearch> page = module->ContainsFrameClass<TFramePowerSearch>();
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(processUntil([&] { return inside.load(); })) << "the search never checked for a stop inside a file";

    const QPointer<TPowerSearchApplicationModule> closing(module);
    ASSERT_TRUE(page->CloseIfCan());
    const bool gone = processUntil([&] { return closing.isNull(); });
    EXPECT_TRUE(gone) << "the module waited for the file's search";
    if (gone)
        module = nullptr; // else the fixture disposes of it
}

// A refresh stopped part way keeps the rows of the files it did not get to, and the
// new rows of those it did; the task panel says that it was stopped.
TEST_F(SearchResultEdits, AStoppedRefreshKeepsTheRowsOfTheFilesItDidNotGetTo)
{
    for (int i = 0; i < 30; ++i)
        files << dir.write(QStringLiteral("more%1.sql").arg(i, 3, 10, QLatin1Char('0')),
                           "select order_total from t;\n");
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    processPending();
    const QList<TOraclePowerSearchModule *> items = module->Search()->Modules();
    ASSERT_EQ(items.size(), files.size());
    const QStringList before = page->VisibleRowTexts();
    const int hits = module->Search()->GetFindHits();
    ASSERT_EQ(hits, 2 + 30);

    int refreshed = 0;
    TOraclePowerSearchListener stopper(nullptr, module->Search());
    stopper.OnModuleChanged = [&](QObject *, TOraclePowerSearch *, TPowerSearchSignalEventType event,
                                  TOraclePowerSearchModule *, TOracleModuleBase *) {
        if (event != pseCompleted || refreshed++ > 0)
            return;
        QTimer::singleShot(0, [this] { module->Search()->Tasklist()->Stop(); });
    };
    page->Tree()->selectAll();
    processPending();
    ASSERT_EQ(page->SelectedFiles().size(), files.size());
    // The worker holds after its first file, however fast it is.
    tasklisttesthook::setAfterAsyncStep([](TTaskList *list) { list->Pause(); });
    auto dropHook = qScopeGuard([] { tasklisttesthook::setAfterAsyncStep(nullptr); });
    page->acRefreshItem->trigger();
    ASSERT_TRUE(processUntil([&] { return refreshed > 0 && !module->Search()->Tasklist()->Running(); }));
    dropHook.dismiss();
    tasklisttesthook::setAfterAsyncStep(nullptr);
    processPending();

    // No file is left reset: each holds its earlier or its new result.
    QStringList reset;
    for (const TOraclePowerSearchModule *item : items)
        if (!item->IsProcessed() || item->ItemState() == pisNone)
            reset << QFileInfo(item->Filename()).fileName();
    EXPECT_TRUE(reset.isEmpty()) << reset.size() << " files reset: " << reset.join(u' ').left(200).toStdString();
    EXPECT_EQ(refreshed, 1) << "the stop came after the first file";
    EXPECT_EQ(module->Search()->GetFindHits(), hits);
    EXPECT_EQ(page->VisibleRowTexts(), before);
    const QStringList texts = messageTexts(page);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Refresh aborted at your request ..."))) << texts.last().toStdString();

    // The refresh the stop cut short is over: the next one searches only what it is given.
    refreshed = 0;
    stopper.OnModuleChanged = [&](QObject *, TOraclePowerSearch *, TPowerSearchSignalEventType event,
                                  TOraclePowerSearchModule *, TOracleModuleBase *) {
        refreshed += event == pseCompleted ? 1 : 0;
    };
    QTreeView *tree = page->Tree();
    tree->selectionModel()->setCurrentIndex(tree->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    processPending();
    ASSERT_EQ(page->SelectedFiles().size(), 1);
    page->acRefreshItem->trigger();
    ASSERT_TRUE(processUntil([&] { return !module->Search()->Tasklist()->Running(); }));
    processPending();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(page->VisibleRowTexts(), before);
}

// A file row with unsaved edits shows its save button beside its state and grey
// text: a warning stays in view after an edit.
TEST_F(SearchResultEdits, AnEditedFilesRowKeepsItsWarningBesideTheSaveButton)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    processPending();
    TOraclePowerSearchModule *orders = module->Search()->Modules().front();
    QTreeView *tree = page->Tree();
    tree->setColumnWidth(0, 300);
    tree->clearSelection();
    QModelIndex valueCell;
    for (int r = 0; r < tree->model()->rowCount(); ++r)
        if (tree->model()->index(r, 0).data().toString() == orders->Filename())
            valueCell = tree->model()->index(r, TPowerSearchResultModel::colValue);
    ASSERT_TRUE(valueCell.isValid());
    // Left of where the save button comes: the state and its grey text.
    const auto beside = [&] {
        processPending();
        const QRect cell = tree->visualRect(valueCell);
        return tree->viewport()->grab(QRect(cell.left(), cell.top(), cell.width() - 150 - 4, cell.height())).toImage();
    };
    orders->SetState(pisWarning, QStringLiteral("Warning"), QString());
    const QImage withoutWarning = beside();
    orders->SetState(pisWarning, QStringLiteral("Warning"), QStringLiteral("(a warning of the file)"));
    const QImage before = beside();
    ASSERT_GT(before.width(), 250);
    ASSERT_NE(before, withoutWarning) << "the grey text is not in view";

    content(0)->SetValue(nullptr, QStringLiteral("select order_total, 2 from orders;\n"));
    processPending();
    ASSERT_TRUE(page->acSave->isEnabled());
    EXPECT_EQ(beside(), before);
    EXPECT_EQ(orders->DisplayGrayText(), QStringLiteral("(a warning of the file)"));
}

} // namespace
