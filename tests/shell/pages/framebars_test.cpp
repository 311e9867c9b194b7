/*
 * Exercises the find, replace and go-to bars against a page that docks them and journals each call
 * it gets from them. A test opens a bar with an OpenFrame function, drives it by clicks, keys or
 * direct calls, and compares the journal with the expected calls. Settings are kept in a temporary
 * store, so saved histories can be read back, and unwanted writes show up as changed bytes. Tests
 * that depend on the keyboard focus activate the window first. The journal and the list of
 * searches that miss last for a whole test and are reset between cases.
 */
#include "pages_test_support.h"

#include "shell/pages/framebars.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace pagestest;

namespace barstest {

// A page that offers all three bars, docks them at its top and writes every call
// into its journal.
class SearchablePage : public TApplicationFrame, public IApplicationFrameExtensionFind,
                       public IApplicationFrameExtensionReplace, public IApplicationFrameExtensionGoto
{
    Q_OBJECT
public:
    // The journal belongs to the caller and has to outlive the page, which keeps only the pointer.
    SearchablePage(TApplicationModule *owner, QStringList *journal) : TApplicationFrame(owner), m_journal(journal) {}

    // When false, the page refuses every bar, and the functions that open one answer null.
    bool acceptBars = true;
    // Takes the focus on every search, as pages show what they found.
    QWidget *showsHits = nullptr;
    // Filled into a new find bar after it is focused, as editor pages do with
    // the word at the caret.
    QString findSeed;

    bool CanFind() override { return true; }
    bool ShowFindDialog(TFrameFindDialog *bar) override
    {
        if (!dock(bar))
            return false;
        if (!findSeed.isEmpty())
            bar->cbFind->setEditText(findSeed);
        return true;
    }
    // Writes the flags as 0 or 1, case first and whole words second: "start alpha 1 0" is a
    // case-sensitive search for alpha. The same text serves as the key in misses.
    bool FindFromStart(const QString &text, bool cs, bool ww, TFrameFindDialog *) override
    {
        return answer(QStringLiteral("start %1 %2 %3").arg(text).arg(cs).arg(ww));
    }
    // Has no result to report, so it is only journalled; misses and showsHits apply to the
    // searches that are given a text.
    void FindNext() override { note(QStringLiteral("next")); }
    bool FindNextText(const QString &text, bool cs, bool ww, TFrameFindDialog *) override
    {
        return answer(QStringLiteral("next %1 %2 %3").arg(text).arg(cs).arg(ww));
    }
    void FindPrevious() override { note(QStringLiteral("previous")); }
    bool FindPreviousText(const QString &text, bool cs, bool ww, TFrameFindDialog *) override
    {
        return answer(QStringLiteral("previous %1 %2 %3").arg(text).arg(cs).arg(ww));
    }
    // The searches that find nothing, as journalled ("next alpha 0 0").
    QStringList misses;
    void FindDialogClosed(TFrameFindDialog *) override { note(QStringLiteral("find closed")); }
    bool CanReplace() override { return true; }
    bool ShowReplaceDialog(TFrameReplaceDialog *bar) override { return dock(bar); }
    void ReplaceAll(const QString &findText, const QString &replaceText, bool cs, bool ww,
                    TFrameReplaceDialog *) override
    {
        // The brackets keep empty texts visible in the journal, as in "replace [] [] 0 0".
        note(QStringLiteral("replace [%1] [%2] %3 %4").arg(findText, replaceText).arg(cs).arg(ww));
    }
    void ReplaceDialogClosed(TFrameReplaceDialog *) override { note(QStringLiteral("replace closed")); }
    bool CanGoto() override { return true; }
    bool ShowGotoDialog(TFrameGotoDialog *bar) override { return dock(bar); }
    void GotoLine(int line, TFrameGotoDialog *) override { note(QStringLiteral("goto %1").arg(line)); }
    void GotoDialogClosed(TFrameGotoDialog *) override { note(QStringLiteral("goto closed")); }

private:
    void showHits()
    {
        if (showsHits)
            showsHits->setFocus();
    }
    // Shared by the three bars. Giving a widget a new parent hides it, so it has to be shown
    // again, and only a visible widget can take the focus, which fixes the order of these steps.
    bool dock(TFrameBar *bar)
    {
        if (!acceptBars)
            return false;
        bar->setParent(ClientWidget());
        bar->show();
        bar->SetFocus();
        return true;
    }
    void note(const QString &s) { m_journal->append(s); }
    // Journals the call before deciding, so a miss is recorded as well. A miss leaves the focus
    // alone; a hit hands it to showsHits, as a page does when it moves to the place it found.
    bool answer(const QString &call)
    {
        note(call);
        if (misses.contains(call))
            return false;
        showHits();
        return true;
    }
    QStringList *m_journal;
};

class Bars : public PageFixture
{
protected:
    // The settings are created before the page and its bars, which read their history from them.
    // The temporary registry is a member, so it exists before this body runs and is still there
    // when the destructor takes the settings down.
    Bars()
    {
        CreateQvarSettings();
        searchable = TApplicationFrame::create<SearchablePage>(module, &calls);
        searchable->Show();
        host.show();
    }
    ~Bars() override { DestroyQvarSettings(); }

    // The raw bytes of the settings file; comparing two readings shows whether something has been
    // written in between.
    QByteArray store() const { return testsupport::readAll(m_registry.storeFile()); }

    static void press(QWidget *target, Qt::Key key)
    {
        QTest::keyClick(target, key);
    }

    // Keys go where a person's keys go: to the widget that has the focus.
    bool activate()
    {
        // Key presses follow the focus only in an active window, so tests that type into the
        // focused widget assert this first.
        host.activateWindow();
        return QTest::qWaitForWindowActive(&host);
    }
    static QWidget *focused() { return QApplication::focusWidget(); }

    shelltest::TemporaryRegistry m_registry;
    QStringList calls;
    SearchablePage *searchable = nullptr;
};

} // namespace barstest

using namespace barstest;

TEST_F(Bars, FindHistoryKeepsOneEntryPerTextAtMostFifteen)
{
    TFrameFindDialog *bar = OpenFrameFindDialog(searchable);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->size(), QSize(628, 34));
    EXPECT_EQ(bar->minimumWidth(), 628);
    EXPECT_EQ(bar->cbFind->width(), 179);
    EXPECT_EQ(bar->btnFindNext->toolTip(), "Find next (F3)");
    EXPECT_EQ(bar->btnFindPrevious->toolTip(), "Find previous (Shift+F3)");
    EXPECT_EQ(bar->btnFindFromStart->toolTip(), "Find from the beginning");

    bar->cbFind->setEditText("alpha");
    bar->cbCaseSensitive->setChecked(true);
    bar->findNextClicked();
    bar->cbFind->setEditText("beta");
    bar->findPreviousClicked();
    bar->cbFind->setEditText("alpha");
    bar->findFromStartClicked();
    // The page gets one call for each click, with case sensitivity on and whole words off, in the
    // order of the clicks.
    EXPECT_EQ(calls, (QStringList{"next alpha 1 0", "previous beta 1 0", "start alpha 1 0"}));
    // Three searches but two entries: the repeated alpha moves to the front and is not added
    // again.
    EXPECT_EQ(bar->cbFind->count(), 2);
    EXPECT_EQ(bar->cbFind->itemText(0), "alpha");
    EXPECT_EQ(bar->cbFind->currentText(), "alpha");
    // Newest first, with a line break after each entry, the last one included.
    EXPECT_EQ(QvarSettings().RCUFindString(), "alpha\r\nbeta\r\n");

    // Sixteen new texts against a limit of fifteen. The newest stands at index 0, so index 14
    // holds text2; text1 and the older alpha and beta have dropped out.
    for (int i = 1; i <= 16; ++i) {
        bar->cbFind->setEditText(QStringLiteral("text%1").arg(i));
        bar->findNextClicked();
    }
    EXPECT_EQ(bar->cbFind->count(), 15);
    EXPECT_EQ(bar->cbFind->itemText(0), "text16");
    EXPECT_EQ(bar->cbFind->itemText(14), "text2");
    const QStringList stored = HistoryFromSetting(QvarSettings().RCUFindString());
    EXPECT_EQ(stored.size(), 15);
    EXPECT_FALSE(stored.contains("alpha"));

    // The saved history is what a new bar starts with; an empty text is not recorded.
    TFrameFindDialog *second = OpenFrameFindDialog(searchable);
    EXPECT_EQ(second->cbFind->count(), 15);
    second->cbFind->setEditText(QString());
    const QByteArray before = store();
    second->findNextClicked();
    // Equal bytes prove that searching for an empty text has not written to the store.
    EXPECT_EQ(store(), before);
}

TEST_F(Bars, FilterModeFiltersAsTheUserTypesAndLeavesTheStoreAlone)
{
    TFrameFindDialog *bar = OpenFrameFindDialog(searchable);
    // One ordinary search fills the store, so that the later comparison is with a history that
    // really exists.
    bar->cbFind->setEditText("seed");
    bar->findNextClicked();
    const QByteArray before = store();
    ASSERT_FALSE(before.isEmpty());
    calls.clear();

    bar->setMode(fdFilter);
    bar->cbFind->setEditText(QString());
    // Cleared once more, because emptying the box in filter mode may itself start a search.
    calls.clear();
    EXPECT_EQ(bar->lblFind->text(), "Filter Text");
    // Filtering has no next or previous hit and ignores both options, which is why the calls below
    // carry 0 0.
    for (QWidget *w : std::initializer_list<QWidget *>{bar->btnFindNext, bar->btnFindPrevious, bar->btnFindFromStart,
                                                       bar->cbCaseSensitive, bar->cbWholeWords})
        EXPECT_FALSE(w->isEnabled());
    bar->cbFind->lineEdit()->setFocus();
    QTest::keyClicks(bar->cbFind->lineEdit(), "ab");
    // Each key filters from the start with the text typed so far, one call per character.
    EXPECT_EQ(calls, (QStringList{"start a 0 0", "start ab 0 0"}));
    press(bar->cbFind->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(calls.last(), "start ab 0 0");
    // Neither typing nor Enter in filter mode may add to the history.
    EXPECT_EQ(store(), before);

    bar->setMode(fdSearch);
    EXPECT_EQ(bar->lblFind->text(), "Find Text");
    EXPECT_TRUE(bar->cbWholeWords->isEnabled());
    calls.clear();
    QTest::keyClicks(bar->cbFind->lineEdit(), "c");
    // Back in search mode, typing alone starts nothing.
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Bars, ReplaceAllWithEmptyBoxesStillSavesAndCalls)
{
    TFrameReplaceDialog *bar = OpenFrameReplaceDialog(searchable);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->size(), QSize(788, 34));
    EXPECT_EQ(bar->cbFind->width(), 145);
    EXPECT_EQ(bar->cbReplace->width(), 145);
    // Opening a bar does not write to the store; the first write comes with the replace below.
    EXPECT_TRUE(store().isEmpty());
    // Unlike a find with an empty text, this one reaches the page and writes the settings, though
    // an empty text adds no history entry.
    bar->replaceAllClicked();
    EXPECT_FALSE(store().isEmpty());
    EXPECT_EQ(calls, QStringList{"replace [] [] 0 0"});
    EXPECT_TRUE(QvarSettings().RCUReplaceFindString().isEmpty());

    bar->cbFind->setEditText("old");
    bar->cbWholeWords->setChecked(true);
    bar->replaceAllClicked();
    EXPECT_EQ(calls.last(), "replace [old] [] 0 1");
    EXPECT_EQ(QvarSettings().RCUReplaceFindString(), "old\r\n");
    // Deleting by replacing with nothing is allowed: old is remembered as the text to find, while
    // the empty replacement leaves its own history empty.
    EXPECT_TRUE(QvarSettings().RCUReplaceWithString().isEmpty());
}

TEST_F(Bars, GotoStartsAtOneAndEnterGoes)
{
    TFrameGotoDialog *bar = OpenFrameGotoDialog(searchable);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->size(), QSize(706, 34));
    EXPECT_EQ(bar->minimumWidth(), 240);
    EXPECT_EQ(bar->edLine->value(), 1);
    bar->edLine->setValue(0);
    // Lines count from 1, so 0 is raised to 1.
    EXPECT_EQ(bar->edLine->value(), 1);
    bar->edLine->setValue(2000000000);
    // A spin box stops at 99 unless told otherwise, so the bar has to set a far higher limit for
    // long files.
    EXPECT_EQ(bar->edLine->value(), 2000000000);
    bar->edLine->setValue(40);
    press(bar->edLine, Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{"goto 40"});
}

TEST_F(Bars, EscapeAndTheCloseButtonTellThePageThenTheBarGoes)
{
    QPointer<TFrameFindDialog> find = OpenFrameFindDialog(searchable);
    press(find->cbFind->lineEdit(), Qt::Key_Escape);
    QPointer<TFrameReplaceDialog> replace = OpenFrameReplaceDialog(searchable);
    // Escape is pressed in the second box this time: both boxes of the replace bar have to close
    // it.
    press(replace->cbReplace->lineEdit(), Qt::Key_Escape);
    QPointer<TFrameGotoDialog> go = OpenFrameGotoDialog(searchable);
    go->btnClose->click();
    // The bars disappear through the event loop, after the page has been told; the journal must
    // name them in the order they were closed.
    ASSERT_TRUE(processUntil([&] { return find.isNull() && replace.isNull() && go.isNull(); }));
    EXPECT_EQ(calls, (QStringList{"find closed", "replace closed", "goto closed"}));

    // Close is at once; a second close of the same bar is impossible, a Release
    // queued before a Close is dropped with the bar.
    QPointer<TFrameGotoDialog> closed = OpenFrameGotoDialog(searchable);
    closed->Release();
    closed->Close();
    EXPECT_TRUE(closed.isNull());
    processPending();
    // One entry from the go-to bar closed above and one from this bar. If the queued Release still
    // had an effect, there would be a third.
    EXPECT_EQ(calls.count("goto closed"), 2);
}

TEST_F(Bars, RefusedBarsAndBarsFreedWithTheirPage)
{
    searchable->acceptBars = false;
    EXPECT_EQ(OpenFrameFindDialog(searchable), nullptr);
    EXPECT_EQ(OpenFrameReplaceDialog(searchable), nullptr);
    EXPECT_EQ(OpenFrameGotoDialog(searchable), nullptr);
    // A refused bar must not stay behind as a hidden child of the page.
    EXPECT_TRUE(searchable->findChildren<TFrameBar *>().isEmpty());
    // The fixture's own page gets no find bar either, and the searchable page hears nothing of it.
    EXPECT_EQ(OpenFrameFindDialog(page), nullptr);
    EXPECT_TRUE(calls.isEmpty());

    searchable->acceptBars = true;
    QPointer<TFrameFindDialog> bar = OpenFrameFindDialog(searchable);
    QPointer<SearchablePage> watched(searchable);
    // The page is released first and the bar after it, so the bar can go by its own release or
    // along with its parent. Neither way may report "find closed" to a page that is itself going.
    searchable->Release();
    bar->Release();
    ASSERT_TRUE(processUntil([&] { return watched.isNull() && bar.isNull(); }));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Bars, EnterAndEscapeTypedIntoTheFocusedBoxReachTheBar)
{
    ASSERT_TRUE(activate());
    enum Kind { Find, Replace, Goto };
    struct Case
    {
        const char *name;
        Kind kind;
        const char *typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList expected;
        bool closes;
    };
    // Enter searches forward, with the keypad key as well, and Shift+Enter backward, and both
    // leave the bar open; Escape closes it. The go-to box starts at 1, so "goto 7" also shows that
    // the typed digit replaced the 1 and did not make it 17.
    const Case cases[] = {
        {"find Enter", Find, "alpha", Qt::Key_Return, Qt::NoModifier, {"next alpha 0 0"}, false},
        {"find keypad Enter", Find, "alpha", Qt::Key_Enter, Qt::KeypadModifier, {"next alpha 0 0"}, false},
        {"find Shift+Enter", Find, "beta", Qt::Key_Return, Qt::ShiftModifier, {"previous beta 0 0"}, false},
        {"find Escape", Find, "gamma", Qt::Key_Escape, Qt::NoModifier, {"find closed"}, true},
        {"replace Escape", Replace, "old", Qt::Key_Escape, Qt::NoModifier, {"replace closed"}, true},
        {"goto Enter", Goto, "7", Qt::Key_Return, Qt::NoModifier, {"goto 7"}, false},
        {"goto Escape", Goto, "7", Qt::Key_Escape, Qt::NoModifier, {"goto closed"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // A pointer to the common base serves all three kinds, and it turns null when the bar is
        // destroyed, which the checks below rely on.
        QPointer<TFrameBar> bar;
        QWidget *box = nullptr;
        if (c.kind == Find) {
            auto *find = OpenFrameFindDialog(searchable);
            bar = find;
            box = find->cbFind;
        } else if (c.kind == Replace) {
            auto *replace = OpenFrameReplaceDialog(searchable);
            bar = replace;
            box = replace->cbFind;
        } else {
            auto *go = OpenFrameGotoDialog(searchable);
            bar = go;
            box = go->edLine;
        }
        ASSERT_FALSE(bar.isNull());
        // The bar must have put the focus into its first box by itself; the test does not help. An
        // editable combo box holds the focus itself and not through its line edit, so the box is
        // what is compared.
        ASSERT_EQ(focused(), box);
        QTest::keyClicks(focused(), c.typed);
        QTest::keyClick(focused(), c.key, c.modifiers);
        if (c.closes) {
            ASSERT_TRUE(processUntil([&] { return bar.isNull(); }));
            // The focus is back on the page, not left to chance.
            ASSERT_NE(focused(), nullptr);
            EXPECT_TRUE(focused() == searchable || searchable->isAncestorOf(focused()));
        }
        EXPECT_EQ(calls, c.expected);
        // Bars that Escape has closed are null by now. The others are closed so that the next case
        // starts without a bar, and the entry this adds to the journal is cleared there.
        if (bar)
            bar->Close();
    }
}

TEST_F(Bars, TypingIntoANewBarReplacesWhatThePageFilledIn)
{
    ASSERT_TRUE(activate());
    // Stands for the word at the caret. Typing has to replace it: if the x stayed, the search
    // would not be for source alone, and the go-to case would turn its 1 and the typed 12 into
    // 112.
    searchable->findSeed = QStringLiteral("x");
    struct Case
    {
        const char *name;
        bool goto_;
        const char *typed;
        QString expected;
    };
    const Case cases[] = {
        {"find box seeded with the word at the caret", false, "source", "next source 0 0"},
        {"go-to box starting at one", true, "12", "goto 12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // The two functions return unrelated pointer types, so both results are cast to the common
        // base to fit one expression.
        QPointer<TFrameBar> bar = c.goto_ ? static_cast<TFrameBar *>(OpenFrameGotoDialog(searchable))
                                          : static_cast<TFrameBar *>(OpenFrameFindDialog(searchable));
        ASSERT_FALSE(bar.isNull());
        ASSERT_NE(focused(), nullptr);
        QTest::keyClicks(focused(), c.typed);
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(calls, QStringList{c.expected});
        if (bar)
            bar->Close();
    }
}

#include "framebars_test.moc"

TEST_F(Bars, TheFocusStaysInTheFindBarWhileEnterWalksTheHitsAndNoKeyReachesThePage)
{
    ASSERT_TRUE(activate());
    auto *text = new QPlainTextEdit(searchable->ClientWidget());
    text->show();
    // Every hit now moves the focus into this editor, so the bar has to take it back after each
    // search. If it did not, the next Enter would put a line break into the editor, which the
    // check for empty text would show.
    searchable->showsHits = text;
    // A page action on Escape (a viewer closes itself with it) must not take
    // the key from the bar.
    auto *pageEscape = new QAction(searchable);
    pageEscape->setShortcut(QKeySequence(Qt::Key_Escape));
    // This context covers the page and the widgets inside it, the docked bar included, so the
    // action really competes with the bar for Escape.
    pageEscape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    searchable->addAction(pageEscape);
    int pageEscapes = 0;
    QObject::connect(pageEscape, &QAction::triggered, [&pageEscapes] { ++pageEscapes; });

    QPointer<TFrameFindDialog> bar = OpenFrameFindDialog(searchable);
    ASSERT_FALSE(bar.isNull());
    QTest::keyClicks(focused(), QStringLiteral("alpha"));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(focused(), Qt::Key_Return);
        // Checked after each Enter and not only at the end, because a lost focus would send the
        // following key to the wrong widget.
        ASSERT_EQ(focused(), bar->cbFind) << i;
    }
    QTest::keyClick(focused(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(focused(), bar->cbFind);
    EXPECT_EQ(calls, (QStringList{"next alpha 0 0", "next alpha 0 0", "next alpha 0 0", "previous alpha 0 0"}));
    EXPECT_TRUE(text->toPlainText().isEmpty());

    // A search from a button keeps the focus where the person typed, too.
    bar->btnFindFromStart->click();
    EXPECT_EQ(focused(), bar->cbFind);

    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(processUntil([&] { return bar.isNull(); }));
    // The bar has closed and the action has not fired: Escape was used up by the bar.
    EXPECT_EQ(pageEscapes, 0);
    EXPECT_TRUE(text->toPlainText().isEmpty());
    searchable->showsHits = nullptr;
}

// What the bar shows after a search: its status text and whether the text box
// is marked as not found.
struct FindOutcomeCase
{
    const char *name;
    // The searches of the page that miss.
    QStringList misses;
    // Which button: 'n' next, 'p' previous, 's' from the beginning.
    char button;
    // The calls expected in the journal, in order. A second entry shows that the bar wrapped.
    QStringList calls;
    QString status;
    // Stays false after a successful wrap, although the status text is set then.
    bool notFound;
};

TEST_F(Bars, FindSaysWhenNothingIsFoundAndWrapsForwardOnce)
{
    // Only the next button wraps: when the forward search misses, the bar makes one search from
    // the start, and a miss there ends it as not found. The previous button and the search from
    // the beginning are not repeated by the bar, so their first miss is final.
    const FindOutcomeCase cases[] = {
        {"hit", {}, 'n', {"next alpha 0 0"}, QString(), false},
        {"next misses, from the start hits", {"next alpha 0 0"}, 'n', {"next alpha 0 0", "start alpha 0 0"},
         QStringLiteral("Continued from the start"), false},
        {"next and the wrap miss", {"next alpha 0 0", "start alpha 0 0"}, 'n',
         {"next alpha 0 0", "start alpha 0 0"}, QStringLiteral("Not found"), true},
        {"previous misses", {"previous alpha 0 0"}, 'p', {"previous alpha 0 0"}, QStringLiteral("Not found"), true},
        {"from the beginning misses", {"start alpha 0 0"}, 's', {"start alpha 0 0"}, QStringLiteral("Not found"),
         true},
    };
    for (const FindOutcomeCase &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<TFrameFindDialog> bar = OpenFrameFindDialog(searchable);
        ASSERT_FALSE(bar.isNull());
        bar->cbFind->setEditText(QStringLiteral("alpha"));
        // Set anew for each case, because the page keeps the list until it is replaced.
        searchable->misses = c.misses;
        calls.clear();
        QToolButton *button = c.button == 'n'   ? bar->btnFindNext
                              : c.button == 'p' ? bar->btnFindPrevious
                                                : bar->btnFindFromStart;
        button->click();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(bar->lblStatus->text(), c.status);
        EXPECT_EQ(bar->NotFound(), c.notFound);
        // A changed text has not been searched: the mark goes.
        bar->cbFind->setEditText(QStringLiteral("alph"));
        // The shorter text has not been searched, so both the status and the mark must go as soon
        // as the box changes, after a hit as well as after a miss.
        EXPECT_TRUE(bar->lblStatus->text().isEmpty());
        EXPECT_FALSE(bar->NotFound());
        bar->Close();
    }
    searchable->misses.clear();
}

TEST_F(Bars, EnterThatFindsNothingSaysSoInTheBar)
{
    ASSERT_TRUE(activate());
    QPointer<TFrameFindDialog> bar = OpenFrameFindDialog(searchable);
    ASSERT_FALSE(bar.isNull());
    // Both searches have to miss. With only the forward one listed, the search from the start
    // would hit and the bar would say that it continued from there.
    searchable->misses = {QStringLiteral("next zeta 0 0"), QStringLiteral("start zeta 0 0")};
    QTest::keyClicks(focused(), QStringLiteral("zeta"));
    // Emptied after the typing, so the comparison covers only what Enter sets off.
    calls.clear();
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(calls, (QStringList{"next zeta 0 0", "start zeta 0 0"}));
    EXPECT_EQ(bar->lblStatus->text(), QStringLiteral("Not found"));
    EXPECT_TRUE(bar->NotFound());
    searchable->misses.clear();
    bar->Close();
}
