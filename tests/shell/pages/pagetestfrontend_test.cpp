/*
 * Checks that the front end's tabs follow the pages through showing, renaming, replacing and
 * releasing. Pages append their show and hide hooks to one journal under their own names, so the
 * order of events across pages can be compared as a single list.
 */
#include "pages_test_support.h"

#include "shell/pages/pagetestfrontend.h"

#include <QPointer>
#include <QTabWidget>

using namespace pagestest;

namespace {

// A page that writes its showing and hiding into a shared journal.
class TabPage : public TApplicationFrame
{
    Q_OBJECT
public:
    TabPage(TApplicationModule *owner, QStringList *journal, const QString &name)
        : TApplicationFrame(owner), m_journal(journal), m_name(name)
    {
        setTitle(name);
    }

protected:
    void DoShow() override { m_journal->append(m_name + QStringLiteral(" show")); }
    void DoHide() override { m_journal->append(m_name + QStringLiteral(" hide")); }

private:
    // Not owned and used without a null check, so the list must outlive the page. The test
    // declares it before the manager for that reason.
    QStringList *m_journal;
    QString m_name;
};

} // namespace

TEST(PageTestFrontEnd, TabsFollowThePagesTitlesShowingAndRelease)
{
    QStringList journal;
    TApplicationManager manager;
    TPageTestFrontEnd window(&manager);
    auto *module = TApplicationModule::create<PagesModule>(&manager);
    module->setDestroyWhenLastFrameClosed(false);
    auto *a = TApplicationFrame::create<TabPage>(module, &journal, QStringLiteral("a"));
    auto *b = TApplicationFrame::create<TabPage>(module, &journal, QStringLiteral("b"));
    a->Show();
    b->Show();
    a->Show();
    EXPECT_EQ(window.tabs()->count(), 2);
    EXPECT_EQ(window.currentPage(), a);
    // Showing a second time adds no tab. Each switch hides the old page before the new one shows,
    // hence "a hide" ahead of "b show".
    EXPECT_EQ(journal, (QStringList{"a show", "a hide", "b show", "b hide", "a show"}));

    b->setTabTitle(QStringLiteral("B tab"));
    // Page b was shown second, so its tab has index 1.
    EXPECT_EQ(window.tabs()->tabText(1), QStringLiteral("B tab"));

    // A replaced page leaves its tab but lives on; a released one goes.
    auto *c = TApplicationFrame::create<TabPage>(module, &journal, QStringLiteral("c"));
    QPointer<TApplicationFrame> replaced(a);
    EXPECT_EQ(a->ReplaceWith(c, false), c);
    // The new page takes over the index of the one it replaces, 0, leaving b at 1.
    EXPECT_EQ(window.tabs()->indexOf(c), 0);
    EXPECT_EQ(window.tabs()->indexOf(a), -1);
    EXPECT_FALSE(replaced.isNull());
    journal.clear();
    QPointer<TApplicationFrame> released(c);
    c->Release();
    // Deletion may need the event loop, so the test waits for the guarded pointer to become null
    // before it looks at the tabs.
    ASSERT_TRUE(processUntil([&] { return released.isNull(); }));
    EXPECT_EQ(window.tabs()->count(), 1);
    EXPECT_EQ(journal, (QStringList{"c hide", "b show"}));
}

#include "pagetestfrontend_test.moc"
