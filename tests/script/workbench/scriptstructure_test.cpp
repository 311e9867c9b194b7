/*
 * Checks how script text becomes an outline tree, how a shown tree is brought in line with a newer
 * parse, and how a worker thread decides when to parse. The parser cases flatten a tree to text
 * lines and compare those. The reconcile cases keep one tree behind a Qt model and view and watch
 * which row signals a second parse causes. The thread cases request rescans, move a clock by hand
 * and poll the worker's counters until it has caught up, so they don't depend on real delays.
 */
#include "../runtime/runtime_test_support.h"

#include "core/plsql/highlightmarkers.h"
#include "script/workbench/scriptstructure.h"

#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using runtimetest::processUntil;

// One line per entry: indent, plain caption, static text in brackets, line.
void dumpInto(const TScriptStructureEntry &entry, int depth, QStringList &out)
{
    // The entry passed in is never printed itself, so depth 0 stands for the root's children, and
    // an empty list means the root has none.
    for (const auto &child : entry.Entries) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + HighlightMarkersToPlainText(child->Text);
        if (!child->StaticText.isEmpty())
            line += QStringLiteral(" [") + child->StaticText + QLatin1Char(']');
        line += QStringLiteral(" @") + QString::number(child->Line);
        // A negative index adds no suffix, so an expected line without "#" also checks that the
        // entry has no image.
        if (child->ImageIndex >= 0)
            line += QStringLiteral(" #") + QString::number(child->ImageIndex);
        out << line;
        dumpInto(*child, depth + 1, out);
    }
}

QStringList outline(const QString &text)
{
    // The root lives only for this call; what is returned is a pre-order copy in text form,
    // parents before their children.
    TScriptStructureEntry root;
    ScriptOutlineParser parser;
    parser.parse(text, root);
    QStringList out;
    dumpInto(root, 0, out);
    return out;
}

struct OutlineCase
{
    const char *name;
    const char *text;
    QStringList lines;
};

TEST(ScriptOutlineParse, Table)
{
    // Spacing is compared exactly. Two leading spaces are one level, so "    exit @3" lies under
    // "begin", which lies under "function Add". In "class  @1 #6" the caption is "class " with
    // nothing after the space, followed by " @1". An outline may also hold an entry the text
    // lacks: "begin else" still ends with "end @1".
    const OutlineCase cases[] = {
        {"empty", "", {}},
        {"forward", "procedure Run; forward;", {"procedure Run @1 #1"}},
        {"routineStaticText",
         "function Add(a, b: Integer): Integer;\nbegin\n  exit;\nend;\nprocedure P;\nbegin\nend;",
         {"function Add [(a,b:Integer):Integer] @1 #2", "  begin @2", "    exit @3", "  end @4", "procedure P @5 #1",
          "  begin @6", "  end @7"}},
        {"elseIf", "begin\nif a then x\nelse if b then y\nelse z;\nend.",
         {"begin @1", "  if a @2", "  else if b @3", "  else @4", "end @5"}},
        {"varDeclarations", "var a, b: Integer; c: String;\nbegin end.",
         {"var @1", "  a , b : integer  @1", "  c : string  @1", "begin @2", "end @2"}},
        {"whileAndFor", "begin\nwhile not Eof(f) do x;\nfor i := 1 to 3 do begin end;\nend.",
         {"begin @1", "  while not Eof(f) @2", "  for i:=1 to 3 @3", "    begin @3", "    end @3", "end @4"}},
        {"repeatUntil", "begin repeat\n x;\nuntil i > 3;\nend.",
         {"begin @1", "  repeat @1", "  until i>3 @3", "end @4"}},
        {"caseLabels", "begin case i of\n1, 2: x;\n3..5: y;\nend;\nend.",
         {"begin @1", "  case @1", "    1,2: @2", "    3..5: @3", "  end @4", "end @5"}},
        {"tryExcept", "begin try x; except y; end; end.",
         {"begin @1", "  try @1", "  except @1", "  end @1", "end @1"}},
        {"classWithProperty", "type TFoo = class\n  property Size: Integer;\n  procedure Go;\nend;",
         {"type @1", "  class TFoo @1 #6", "    property Size @2 #11", "    procedure Go @3 #1"}},
        {"recordType", "type TItem = record\n  Name: String;\nend;\nbegin end.",
         {"type @1", "  titem = record @1", "    name : string  @2", "begin @4", "end @4"}},
        {"afterMainEndIgnored", "begin end.\nprocedure Late; begin end;", {"begin @1", "end @1"}},
        {"unbalancedEndsEndTheScript", "end begin end.", {}},
        {"classAtStartHasNoName", "class", {"class  @1 #6"}},
        {"procedureAsLastToken", "procedure", {"procedure @1 #1"}},
        {"elseAsLastToken", "begin else", {"begin @1", "  else @1", "end @1"}},
    };
    for (const OutlineCase &c : cases)
        EXPECT_EQ(outline(QString::fromLatin1(c.text)), c.lines) << c.name;
}

TEST(ScriptOutlineParse, DeepNestingIsEnteredFlat)
{
    // Opens 100000 blocks and closes none. If the tree grew one level per block, code that
    // recurses through it could run out of stack.
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("begin ");
    TScriptStructureEntry root;
    ScriptOutlineParser parser;
    parser.parse(text, root);
    int depth = 0;
    // Following the first child is enough to measure the depth here, because the text holds
    // nothing but nested blocks.
    for (const TScriptStructureEntry *e = &root; !e->Entries.empty(); e = e->Entries.front().get())
        ++depth;
    EXPECT_LE(depth, ScriptOutlineParser::MaxDepth + 1);
    TScriptStructureEntry copy;
    // Copying, comparing and searching run on the same tree, so the depth limit has to be enough
    // for them too. The null model means there is no view to notify.
    copy.Reconcile(root, nullptr);
    EXPECT_TRUE(copy.IsSame(root, true));
    EXPECT_NE(copy.FindLine(1), nullptr);
}

TEST(ScriptOutlineEntries, FindLine)
{
    TScriptStructureEntry root;
    ScriptOutlineParser().parse(QStringLiteral("\nprocedure A;\nbegin\n  x;\nend;\n\nbegin\nend."), root);
    const std::pair<int, const char *> cases[] = {{1, ""}, {2, "procedure A"}, {4, "begin"}, {6, "end"}, {8, "end"}};
    for (const auto &[line, caption] : cases) {
        const TScriptStructureEntry *found = root.FindLine(line);
        EXPECT_EQ(HighlightMarkersToPlainText(found->Text), QString::fromLatin1(caption)) << line;
    }
    // An empty caption alone would not prove which entry came back, so the pointer is compared: a
    // line before the first entry gives the root.
    EXPECT_EQ(root.FindLine(1), &root);
}

// A view and a model fed by reconciling parses, as the worker's apply does.
class OutlineReconcile : public testing::Test
{
protected:
    OutlineReconcile() : model(&shown) { view.setModel(&model); }

    void show(const QString &text)
    {
        TScriptStructureEntry parsed;
        ScriptOutlineParser().parse(text, parsed);
        shown.Reconcile(parsed, &model);
        EXPECT_TRUE(shown.IsSame(parsed, true));
    }

    // The order matters: the model points at this tree and the view at the model, so destruction
    // runs view, model, tree.
    TScriptStructureEntry shown;
    ScriptOutlineModel model;
    QTreeView view;
};

TEST_F(OutlineReconcile, RenameKeepsNodeExpansionAndChildren)
{
    show(QStringLiteral("procedure Old;\nbegin\n  x;\nend;"));
    const QModelIndex routine = model.index(0, 0);
    view.expand(routine);
    const TScriptStructureEntry *entry = model.entryOf(routine);
    // The spies are created after the first show, so the rows it inserted are not counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    show(QStringLiteral("procedure Renamed;\nbegin\n  x;\nend;"));
    // The same address shows that the node was updated in place. Removing and reinserting the row
    // would make the view forget that it was expanded.
    EXPECT_EQ(model.entryOf(model.index(0, 0)), entry);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("procedure Renamed"));
    EXPECT_TRUE(view.isExpanded(model.index(0, 0)));
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
}

TEST_F(OutlineReconcile, InsertingADeclarationInsertsOneNode)
{
    show(QStringLiteral("var\n  b: Integer;\n  c: Integer;\nbegin end."));
    view.expand(model.index(0, 0));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    show(QStringLiteral("var\n  a: Integer;\n  b: Integer;\n  c: Integer;\nbegin end."));
    // This counts signals, not rows. Clearing and refilling the list would show up as a removal,
    // even though b and c have both moved down a line.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 3);
    EXPECT_TRUE(view.isExpanded(model.index(0, 0)));
    // An empty script removes every node.
    show(QString());
    EXPECT_EQ(model.rowCount(), 0);
}

// The worker with a clock the test moves, a view and a text the test sets.
class OutlineThread : public testing::Test
{
protected:
    OutlineThread() : thread(&view, [this] { return now.load(); })
    {
        // The getter is set before the thread starts, so the worker can't look for a text before
        // there is a way to get one.
        thread.SetOnGetText([this] { return text; });
        thread.start();
    }

    // Waits for the pass that parses for the count's time to finish.
    bool waitForParses(int count)
    {
        return processUntil([&] { return thread.parseCount() >= count && thread.passCount() >= count; });
    }
    // Lets the worker check its flags a few more times.
    bool letWorkerLoop()
    {
        // Used to show that something does not happen: after five further checks, a parse that was
        // due would have had its chance.
        const int checks = thread.checkCount();
        return processUntil([&] { return thread.checkCount() >= checks + 5; });
    }

    // Atomic because the worker reads it while the test moves it. The thread is declared last and
    // so destroyed first, while the clock, text and view its callbacks use still exist.
    std::atomic<std::uint32_t> now{1000};
    QString text;
    QTreeView view;
    TScriptStructureThread thread;
};

TEST_F(OutlineThread, ChangesWithin300MillisecondsGiveOneParse)
{
    thread.SetEnabled(true);
    text = QStringLiteral("begin end.");
    thread.Rescan();
    ASSERT_TRUE(waitForParses(1));
    EXPECT_EQ(view.model()->rowCount(), 2);
    text = QStringLiteral("var a: Integer;\nbegin end.");
    thread.Rescan();
    now += 100;
    thread.Rescan();
    ASSERT_TRUE(letWorkerLoop());
    EXPECT_EQ(thread.parseCount(), 1);
    // The clock goes from 1100 to 1350. That is 350 ms after the first of the two requests but
    // only 250 after the second, so the second must not restart the wait, which would then last
    // until 1400.
    now += 250;
    ASSERT_TRUE(waitForParses(2));
    // Gives a surplus parse for the second request time to appear before the count is checked.
    ASSERT_TRUE(letWorkerLoop());
    EXPECT_EQ(thread.parseCount(), 2);
    EXPECT_EQ(view.model()->rowCount(), 3);
}

TEST_F(OutlineThread, EnablingShowsTheLastParseAndServesPendingChanges)
{
    thread.SetEnabled(true);
    text = QStringLiteral("begin end.");
    thread.Rescan();
    ASSERT_TRUE(waitForParses(1));
    thread.SetEnabled(false);
    text = QStringLiteral("procedure P;\nbegin end;\nbegin end.");
    thread.Rescan();
    // Far more than 300 ms pass, so only the disabled state can be holding the parse back.
    now += 1000;
    ASSERT_TRUE(letWorkerLoop());
    EXPECT_EQ(thread.parseCount(), 1);
    // No new Rescan follows: the request made while disabled has to be remembered.
    thread.SetEnabled(true);
    ASSERT_TRUE(waitForParses(2));
    // The three rows are the procedure and the main begin and end; the procedure's own block lies
    // beneath it. Polling avoids relying on the view being filled the moment the counters reach 2.
    ASSERT_TRUE(processUntil([&] { return view.model()->rowCount() == 3; }));
}

TEST_F(OutlineThread, CaretLineFocusesItsEntry)
{
    thread.SetEnabled(true);
    text = QStringLiteral("\nprocedure P;\nbegin\n  exit;\nend;\nbegin end.");
    thread.Rescan();
    ASSERT_TRUE(waitForParses(1));
    now += 1000;
    thread.SetCurrentLine(4);
    ASSERT_TRUE(processUntil([&] { return view.currentIndex().isValid(); }));
    // The "exit" entry's parent is collapsed: its nearest shown ancestor gets the focus.
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("procedure P"));
    view.expandAll();
    now += 1000;
    // The caret line is the same as before, but "exit" is now visible after expandAll, so the
    // focus moves from the procedure to the entry itself.
    thread.SetCurrentLine(4);
    ASSERT_TRUE(processUntil([&] { return view.currentIndex().data().toString() == QLatin1String("exit"); }));
}

TEST(OutlineThreadLifetime, StopWhileAHandOffWaitsEndsCleanly)
{
    // Declared before the thread so that it outlives the callback that writes it, and atomic
    // because that callback may run on another thread than the test.
    std::atomic<bool> asked{false};
    auto thread = std::make_unique<TScriptStructureThread>();
    thread->SetOnGetText([&] {
        asked = true;
        return QStringLiteral("begin end.");
    });
    thread->SetEnabled(true);
    // Enabling and requesting come before start here, so both must survive until the worker runs.
    thread->Rescan();
    thread->start();
    ASSERT_TRUE(processUntil([&] { return thread->passCount() >= 1; }));
    thread->stop();
    // Checked straight after stop without polling, so stop has to return only once the thread has
    // ended.
    EXPECT_TRUE(thread->isFinished());
    thread.reset();
    EXPECT_TRUE(asked);
}

} // namespace
