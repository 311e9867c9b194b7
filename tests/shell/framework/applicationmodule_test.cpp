// The module framework: registration, page bookkeeping, start and release of
// modules, and the errors of a manager without a front end.
#include "framework_test_support.h"

#include "core/cli/cliparser.h"
#include "core/system/systemexception.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace frameworktest;

namespace {

// Checks how the application manager, its modules and their pages live and die together. A module
// is listed with the manager on creation and a page with its module on construction; releasing
// goes the other way, pages before the module's cleanup. The modules write their init and cleanup
// into a journal, and handlers on the manager record what is shown or removed. Several releases
// are queued, so tests run the event loop before they look, and hold the objects concerned in
// QPointer, which turns null on deletion.
void expectRaises(const std::function<void()> &call, const QString &message)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected " << message.toStdString();
    } catch (const SystemException &e) {
        EXPECT_EQ(e.message(), message);
    }
}

} // namespace

class ModuleFramework : public ::testing::Test
{
protected:
    // The manager goes first, while the journal is still alive: the modules it frees write their
    // cleanup there, and the journal, declared later, would otherwise be destroyed before the
    // manager. Pending events are then run so that no queued release reaches the next test.
    void TearDown() override
    {
        m_manager.reset();
        processPending();
    }

    // Binds a front end that records what it is asked to show.
    void bindFrontEnd()
    {
        m_manager->OnShowFrame = [this](TApplicationManager *, TApplicationFrame *frame, QWidget *) {
            m_shown.append(frame);
        };
        m_manager->OnReplaceFrame = [this](TApplicationManager *, TApplicationFrame *frame, TApplicationFrame *) {
            m_shown.append(frame);
        };
    }

    // The caller does not own the result: the manager frees the modules it lists, unless dispose
    // is called earlier. Without a start page the module can be created, but starting it raises.
    JournalModule *newModule(bool withStartFrame = true)
    {
        return TApplicationModule::create<JournalModule>(m_manager.get(), &m_journal, withStartFrame);
    }

    std::unique_ptr<TApplicationManager> m_manager = std::make_unique<TApplicationManager>();
    QStringList m_journal;
    QList<TApplicationFrame *> m_shown;
};

TEST_F(ModuleFramework, CreationRegistersBeforeInitAndDisposeFreesPagesBeforeCleanup)
{
    QStringList events;
    m_manager->OnModuleAdded = [&](TApplicationManager *, TApplicationModule *) { events << QStringLiteral("module added"); };
    m_manager->OnFrameRemoved = [&](TApplicationManager *, TApplicationFrame *) { events << QStringLiteral("frame removed"); };
    m_manager->OnModuleRemoved = [&](TApplicationManager *, TApplicationModule *) { events << QStringLiteral("module removed"); };

    JournalModule *module = newModule();
    EXPECT_EQ(module->Title(), QStringLiteral("{noname}"));
    // The entry is written during init, so listed=1 shows that the module was already in the
    // manager's list by then.
    EXPECT_EQ(m_journal, QStringList{QStringLiteral("init, listed=1")});
    new PlainFrame(module);
    new PlainFrame(module);
    EXPECT_EQ(m_manager->Frames().size(), 2);

    // The handlers hold the local list by reference, and TearDown runs after that list is gone.
    // Disposing here leaves nothing to report later.
    module->dispose();
    EXPECT_EQ(m_journal.last(), QStringLiteral("cleanup, pages=0"));
    EXPECT_EQ(events, QStringList({QStringLiteral("module added"), QStringLiteral("frame removed"),
                                   QStringLiteral("frame removed"), QStringLiteral("module removed")}));
    EXPECT_TRUE(m_manager->Modules().isEmpty());
    EXPECT_TRUE(m_manager->Frames().isEmpty());
}

TEST_F(ModuleFramework, ManagerDestructionFreesEachModulesPagesBeforeItsCleanup)
{
    JournalModule *first = newModule();
    new PlainFrame(first);
    JournalModule *second = newModule();
    new PlainFrame(second);
    new PlainFrame(second);
    m_manager.reset();
    // The second module also logs listed=1, so the figure tells whether the module is listed, not
    // how many there are. Both cleanups see no pages, although neither module was disposed by
    // hand.
    EXPECT_EQ(m_journal, QStringList({QStringLiteral("init, listed=1"), QStringLiteral("init, listed=1"),
                                      QStringLiteral("cleanup, pages=0"), QStringLiteral("cleanup, pages=0")}));
}

// No front end is bound, which is what the errors about showing and replacing need.
TEST_F(ModuleFramework, FixedErrorTexts)
{
    JournalModule *module = newModule();
    JournalModule *withoutStart = newModule(false);
    PlainFrame *page = new PlainFrame(module);
    bool exitAfter = true;
    expectRaises([&] { module->RunFromCLI(CLIParser(), exitAfter); },
                 QStringLiteral("Running from Command Line not implemented in this module!"));
    expectRaises([&] { module->Start(); }, QStringLiteral("Application manager has no GUI frontend for showing frames"));
    expectRaises([&] { m_manager->ShowFrameAfter(page, page); },
                 QStringLiteral("Application manager has no GUI frontend for showing frames"));
    expectRaises([&] { module->StartReplace(page, true); },
                 QStringLiteral("Application manager has no GUI frontend for replacing frames"));
    // The missing start page is reported even though there is no front end either, so it is
    // checked first.
    expectRaises([&] { withoutStart->Start(); }, QStringLiteral("GetStartFrame did not return an ApplicationFrame"));
    expectRaises([&] { withoutStart->StartReplace(page, false); },
                 QStringLiteral("GetStartFrame did not return an ApplicationFrame"));

    // Created without a manager, so the list still holds just the two modules from above.
    JournalModule *orphan = TApplicationModule::create<JournalModule>(nullptr, &m_journal, true);
    EXPECT_TRUE(m_manager->Modules().size() == 2);
    try {
        orphan->ApplicationManager();
        ADD_FAILURE() << "no exception";
    } catch (const SystemException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Module has no parent applicationmanager"));
    }
    // No manager will free this module, so the test has to.
    orphan->dispose();
}

TEST_F(ModuleFramework, StartReplaceOffersTheWayBackOnlyOverAStartPage)
{
    bindFrontEnd();
    JournalModule *newTab = newModule();
    TFrameNew *startPage = new TFrameNew(newTab);
    PlainFrame *otherPage = new PlainFrame(newTab);
    JournalModule *module = newModule();

    module->StartReplace(startPage, false);
    // The page replaced is a TFrameNew, and that is what sets the flag; a PlainFrame in its place
    // clears it below.
    EXPECT_TRUE(module->CanReturnToNewTab());
    module->setReturnableToNewTab(false);
    EXPECT_FALSE(module->CanReturnToNewTab());
    module->setReturnableToNewTab(true);
    module->StartReplace(otherPage, false);
    EXPECT_FALSE(module->CanReturnToNewTab());
    // A replacement without a page keeps what the flag was.
    module->StartReplace(startPage, false);
    module->StartReplace(nullptr, false);
    EXPECT_TRUE(module->CanReturnToNewTab());
}

TEST_F(ModuleFramework, ReplaceFrameReleasesTheOldMainPage)
{
    bindFrontEnd();
    JournalModule *owner = newModule();
    // The old page is this module's last one; without this the module would be released along with
    // it and the final check would fail.
    owner->setDestroyWhenLastFrameClosed(false);
    QPointer<PlainFrame> oldPage = new PlainFrame(owner);
    owner->SetAsMainFrame(oldPage);
    JournalModule *module = newModule();
    TApplicationFrame *page = module->StartReplace(oldPage, true);
    EXPECT_EQ(m_shown, QList<TApplicationFrame *>{page});
    // The owner drops its main page at once, while the page itself is deleted later from the event
    // queue.
    EXPECT_EQ(owner->MainFrame(), nullptr);
    EXPECT_TRUE(processUntil([&] { return oldPage.isNull(); }));
    EXPECT_TRUE(m_manager->listsModule(owner));
}

TEST_F(ModuleFramework, LastPageGoneReleasesTheModuleOnlyWhenAsked)
{
    bindFrontEnd();
    // Keeps the default, which is to release the module with its last page.
    QPointer<JournalModule> released = newModule();
    new PlainFrame(released);
    QPointer<JournalModule> kept = newModule();
    kept->setDestroyWhenLastFrameClosed(false);
    new PlainFrame(kept);

    released->CloseAllForced();
    kept->CloseAllForced();
    EXPECT_TRUE(processUntil([&] { return released.isNull(); }));
    // By now the event loop has released the first module, so the second had the same chance to
    // go.
    ASSERT_FALSE(kept.isNull());
    EXPECT_TRUE(kept->Frames().isEmpty());

    // A module without pages starts afresh when shown.
    kept->Show();
    EXPECT_EQ(kept->Frames().size(), 1);
    // One entry: the pages made with new above were not shown through the manager.
    EXPECT_EQ(m_shown, QList<TApplicationFrame *>{kept->Frames().first()});
}

TEST_F(ModuleFramework, QueuedReleaseOfAModuleFreedMeanwhileDoesNothing)
{
    QPointer<JournalModule> module = newModule();
    // The queued request outlives the module, as dispose follows before the event loop runs. A
    // single cleanup entry shows that the late request does not release it a second time.
    module->postRelease();
    module->dispose();
    processPending();
    EXPECT_TRUE(m_manager->Modules().isEmpty());
    EXPECT_EQ(m_journal.count(QStringLiteral("cleanup, pages=0")), 1);
}

TEST_F(ModuleFramework, ClosingTheMainPageReleasesTheOtherPages)
{
    QPointer<JournalModule> module = newModule();
    module->setDestroyWhenLastFrameClosed(false);
    PlainFrame *main = new PlainFrame(module);
    QPointer<PlainFrame> second = new PlainFrame(module);
    QPointer<PlainFrame> third = new PlainFrame(module);
    module->SetAsMainFrame(main);
    EXPECT_EQ(module->MainFrame(), main);
    // Deleted directly, as when a window is destroyed from outside. MainFrame is null at once, but
    // the other pages go through the event queue.
    delete main;
    EXPECT_EQ(module->MainFrame(), nullptr);
    EXPECT_TRUE(processUntil([&] { return second.isNull() && third.isNull(); }));
    EXPECT_TRUE(module->Frames().isEmpty());
    EXPECT_TRUE(m_manager->Frames().isEmpty());
}

// Pages are asked from the newest to the oldest: skipped is passed over, last agrees and goes,
// refusing declines and ends the walk, and first stays untouched.
TEST_F(ModuleFramework, CloseAllIfCanExceptStopsAtTheFirstRefusal)
{
    class RefusingFrame : public TApplicationFrame
    {
    public:
        using TApplicationFrame::TApplicationFrame;
        bool CanClose() override { return false; }
    };
    // The refusing page is brought to the front, which raises an error when no front end is bound.
    bindFrontEnd();
    JournalModule *module = newModule();
    module->setDestroyWhenLastFrameClosed(false);
    QPointer<PlainFrame> first = new PlainFrame(module);
    QPointer<TApplicationFrame> refusing = new RefusingFrame(module);
    QPointer<PlainFrame> last = new PlainFrame(module);
    QPointer<PlainFrame> skipped = new PlainFrame(module);

    EXPECT_FALSE(module->CloseAllIfCanExcept(skipped));
    EXPECT_EQ(m_shown, QList<TApplicationFrame *>{refusing.data()});
    // The release of the page that agreed is queued, so it is still there until the events have
    // run.
    processPending();
    EXPECT_TRUE(last.isNull());
    EXPECT_FALSE(first.isNull());
    EXPECT_FALSE(refusing.isNull());
    EXPECT_FALSE(skipped.isNull());
}

TEST_F(ModuleFramework, ContainsClassAndSidebarItems)
{
    JournalModule *module = newModule();
    EXPECT_EQ(m_manager->ContainsModuleClass<JournalModule>(), module);
    EXPECT_EQ(module->ContainsFrameClass<OtherFrame>(), nullptr);
    OtherFrame *made = module->CreateFindFrameClass<OtherFrame>();
    // The second call finds the page made by the first instead of making another.
    EXPECT_EQ(module->CreateFindFrameClass<OtherFrame>(), made);
    // Asking for the base class finds a page of a derived class too.
    EXPECT_EQ(module->ContainsFrameClass<TApplicationFrame>(), made);

    bool called = false;
    // An item carries either a page class or a procedure. The page is not made here but when the
    // item's FrameClass is asked to create one.
    TMenuSideBarItem *pageItem = module->AddSidebarItem(QStringLiteral("Page"), TFrameClass::of<PlainFrame>(), 3);
    module->AddSidebarItem(QStringLiteral("Action"), [&](QObject *) { called = true; }, 4);
    ASSERT_EQ(module->SidebarMenuItems().size(), 2u);
    EXPECT_EQ(pageItem->ImageIndex, 3);
    TApplicationFrame *fromItem = pageItem->FrameClass.create(module);
    EXPECT_EQ(fromItem->metaObject(), &PlainFrame::staticMetaObject);
    // Items keep the order in which they were added, so the last one is the action.
    module->SidebarMenuItems().back()->ModuleProcedure(module);
    EXPECT_TRUE(called);
}
