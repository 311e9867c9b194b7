// The side bar's built-ins tree: what it lists of the libraries' registrations,
// the texts, pictures and hints of each kind, the order below the top level,
// the search and what drags and help take from it.

#include "scriptpage_test_support.h"

#include "core/system/systemexception.h"
#include "script/page/builtinstree.h"
#include "script/runtime/scriptfunctionsunit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSet>
#include <QToolTip>
#include <QTreeView>

#include <functional>

using namespace scriptpagetest;

// A library with one element of every kind the tree shows differently.
class TTreeTestLibrary : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    using TScriptFunctionsUnit::Describe;

    // Covers the cases in which the tree's texts differ: function and procedure, parameter modes,
    // a default, an internal name prefix, visibilities, indexed and plain properties, and
    // constants with and without a group. The tests below expect these exact names and values, so
    // a change here has to be followed there.
    void Init() override
    {
        SetScriptUnitName(QStringLiteral("Tree Test"));
        // The mode is set through params.last(), so it must follow the ExposeParam call for Count
        // and come before any further parameter. Together with the default this yields "Count in
        // out number default 0".
        script::HostFunction &nameCount = ExposeFunction(QStringLiteral("NameCount"), QStringLiteral("String"), {});
        ExposeParam(nameCount, QStringLiteral("Name"), QStringLiteral("String"));
        ExposeParam(nameCount, QStringLiteral("Count"), QStringLiteral("Integer"), qint64(0));
        nameCount.params.last().mode = script::ParamMode::Var;
        ExposeParam(ExposeProcedure(QStringLiteral("n____xTreeHelper"), {}), QStringLiteral("Text"),
                    QStringLiteral("String"))
            .params.last()
            .mode = script::ParamMode::Const;

        // The members are registered out of alphabetical order, so the sorted list Alpha, Create,
        // Items, Size, zeta cannot come from registration order. Hidden and Destroy are there to
        // be left out of the tree.
        script::HostClass &cls = ScriptUnit().hostClass(QStringLiteral("TTreeThing"));
        ExposeMethod(cls, QStringLiteral("zeta"), QStringLiteral("Integer"), {}, script::Visibility::Public);
        ExposeMethod(cls, QStringLiteral("Alpha"), {}, script::Visibility::Published);
        ExposeMethod(cls, QStringLiteral("Hidden"), {}, script::Visibility::Private);
        ExposeDestructor(cls, QStringLiteral("Destroy"), {});
        ExposeConstructor(cls, QStringLiteral("Create"), {}).param(QStringLiteral("AName"), QStringLiteral("String"));
        ExposeProperty(cls, QStringLiteral("Items"), QStringLiteral("String"), QStringLiteral("zeta"), QString(),
                       script::Visibility::Public)
            .index(QStringLiteral("Index"), QStringLiteral("Integer"));
        ExposeProperty(cls, QStringLiteral("Size"), QStringLiteral("Integer"), QStringLiteral("zeta"), QString(),
                       script::Visibility::Public);

        ScriptUnit().enumeration(QStringLiteral("TTreeKind")).element(QStringLiteral("tkTreeOne"), 0);
        // The first constant has the key D2FP and lands in a group below Constants. The second has
        // no group and stands directly below Constants. Their values also differ in display: a
        // number appears as (=42), a string in quotes as (='x').
        ExposeConstant(QStringLiteral("D2FP_TREETEST_TEXT"), 42);
        ExposeConstantString(QStringLiteral("C_TREETEST"), QStringLiteral("x"));

        // Descriptions by name, case ignored; an engine routine by its plain name.
        static constexpr TScriptElementText texts[] = {
            {"NameCount", "Counts <names> & more."},
            {"TreeHelper", "Helps."},
            {"ttreething", "A thing."},
            {"TTreeThing.Alpha", "The first."},
            {"TTreeThing.Create", "Makes one."},
            {"TTreeThing.Size", "How big."},
            {"TTreeKind", "Kinds."},
            {"C_TREETEST", "An x."},
        };
        // This has to be the last step, because an entry whose element is not yet registered
        // raises an error.
        Describe(texts);
    }
};

class BuiltinsTreeTest : public ScriptPageTest
{
protected:
    // The base class provides m_module, which the library's constructor needs. Init runs before a
    // test first asks for page(), so the elements are registered by the time the tree is looked
    // at.
    void SetUp() override
    {
        ScriptPageTest::SetUp();
        m_library = std::make_unique<TTreeTestLibrary>(*m_module);
        m_library->Init();
    }

    TScriptBuiltinsModel &model() { return page()->Builtins()->model(); }

    // The node at a path of main texts below the top level's groups.
    QModelIndex at(const QStringList &path)
    {
        // An invalid index stands for the model's root, so the search starts at the top level. It
        // is also the result for a path that leads nowhere, which callers test with isValid().
        QModelIndex index;
        for (const QString &text : path) {
            QModelIndex found;
            for (int row = 0; row < model().rowCount(index) && !found.isValid(); ++row) {
                const QModelIndex child = model().index(row, 0, index);
                // The top level also holds a flat entry for each listed element. Without the
                // check, a path could end at such an entry instead of at the group or element in
                // the hierarchy.
                if (!model().nodeOf(child)->flat && child.data().toString() == text)
                    found = child;
            }
            if (!found.isValid())
                return {};
            index = found;
        }
        return index;
    }

    // Every node below a parent, depth first.
    void walk(const TBuiltinNode &node, const std::function<void(const TBuiltinNode &)> &visit)
    {
        // The starting node itself is not visited, only what lies below it.
        for (const auto &child : node.children) {
            visit(*child);
            walk(*child, visit);
        }
    }

    // The library has to live as long as the test reads the unit: FunctionMap holds pointers to
    // it, and ScriptUnitName() is called through them.
    std::unique_ptr<TTreeTestLibrary> m_library;
};

TEST_F(BuiltinsTreeTest, EveryRegisteredElementStandsOnceInTheHierarchyAndOnceFlat)
{
    const TScriptGlobalUnit &unit = m_module->ScriptUnit();
    // Counting by address keeps elements of the same name apart, such as equally named methods of
    // two classes. Nodes without an element, like the groups, have a null address and are not
    // counted.
    QHash<const void *, int> placed;
    QHash<const void *, int> flat;
    walk(model().root(), [&](const TBuiltinNode &node) {
        if (const void *element = node.elementAddress())
            ++(node.flat ? flat : placed)[element];
    });
    // An address that was never counted gives 0, so an element absent from the tree fails here
    // just like one listed twice.
    const auto expectTwice = [&](const void *element, const QString &name) {
        EXPECT_EQ(placed.value(element), 1) << name.toStdString();
        EXPECT_EQ(flat.value(element), 1) << name.toStdString();
    };
    qsizetype elements = 0;
    for (const script::HostFunction &f : unit.functions())
        expectTwice(&f, f.name);
    for (const script::HostClass &c : unit.classes()) {
        expectTwice(&c, c.name);
        for (const script::HostMethod &m : c.methods) {
            // Constructors are listed whatever their visibility, other methods from Public
            // upwards, destructors not at all. This relies on the order of the Visibility values.
            // Of TTreeThing's methods, zeta, Alpha and Create count, while Hidden and Destroy must
            // have no node.
            const bool listed = m.kind == script::MethodKind::Constructor
                                || (m.kind == script::MethodKind::Method
                                    && m.visibility >= script::Visibility::Public);
            EXPECT_EQ(placed.value(&m), listed ? 1 : 0) << (c.name + QLatin1Char('.') + m.name).toStdString();
            elements += listed;
        }
        elements += c.properties.size();
    }
    for (const script::HostEnumeration &e : unit.enumerations()) {
        expectTwice(&e, e.name);
        elements += e.elements.size();
    }
    for (const script::HostConstant &c : unit.constants())
        expectTwice(&c, c.name);
    elements += qsizetype(unit.functions().size() + unit.classes().size() + unit.enumerations().size()
                          + unit.constants().size());
    // The number of distinct flat addresses must equal the number of listed elements, which rules
    // out flat entries for anything else. Properties and enumeration elements are checked only
    // through this total. TTreeThing adds 6 to it: the class, three methods and two properties.
    EXPECT_EQ(flat.size(), elements);

    // One group per library that registered a function, named as the library.
    QSet<QString> libraries;
    // The set keeps one name per library, and a library that registered only classes or constants
    // does not enter it.
    for (const script::HostFunction &f : unit.functions())
        libraries.insert(unit.FunctionMap.value(&f)->ScriptUnitName());
    const QModelIndex functions = at({QStringLiteral("Functions/Procedures")});
    ASSERT_TRUE(functions.isValid());
    EXPECT_EQ(model().rowCount(functions), libraries.size());
    EXPECT_TRUE(at({QStringLiteral("Functions/Procedures"), QStringLiteral("String Handling")}).isValid());
    EXPECT_TRUE(libraries.contains(QStringLiteral("Tree Test")));

    // The top level: the four groups in adding order among the flat entries.
    QStringList groups;
    for (const auto &node : model().root().children)
        if (!node->flat)
            groups << BuiltinMainText(*node);
    EXPECT_EQ(groups, (QStringList{"Functions/Procedures", "Classes", "Enumerations", "Constants"}));
}

TEST_F(BuiltinsTreeTest, EachKindShowsItsTextsPictureAndHint)
{
    // An empty text means that the role must deliver nothing to show. The last two members have
    // defaults, so a row names them only where it expects bold type or a description.
    struct Case
    {
        QStringList path;
        QString staticText;
        int image;
        QString hint;
        bool bold = false;
        QString description{};
    };
    const QString fp = QStringLiteral("Functions/Procedures");
    const QString lib = QStringLiteral("Tree Test");
    const QString cls = QStringLiteral("TTreeThing");
    // The hint aligns parameters in columns while the text in the row does not. In NameCount's
    // hint, Name is padded to the five characters of Count, and "in" to the six of "in out". Bold
    // does not follow from having children: TTreeKind contains tkTreeOne and is still shown plain.
    const Case cases[] = {
        {{fp}, {}, 0, {}, true},
        {{fp, lib}, {}, 0, {}, true},
        {{fp, lib, "NameCount"},
         "(Name in varchar2, Count in out number default 0) return varchar2",
         2,
         "function NameCount\r\n    (Name  in     varchar2, \r\n     Count in out number default 0) return varchar2",
         false,
         "Counts <names> & more."},
        // The prefix of the engine's built-ins is not shown; a const
        // parameter is "nocopy".
        {{fp, lib, "TreeHelper"}, "(Text in nocopy varchar2)", 1, "procedure TreeHelper\r\n    (Text in nocopy varchar2)", false, "Helps."},
        {{"Classes"}, {}, 5, {}, true},
        {{"Classes", cls}, {}, 6, {}, true, "A thing."},
        {{"Classes", cls, "zeta"}, " return number", 2, "function zeta return number"},
        {{"Classes", cls, "Alpha"}, {}, 1, "procedure Alpha", false, "The first."},
        {{"Classes", cls, "Create"}, "(AName in varchar2)", 9, "constructor Create\r\n    (AName in varchar2)", false,
         "Makes one."},
        {{"Classes", cls, "Items"}, "[Index  number]varchar2", 11, {}},
        {{"Classes", cls, "Size"}, "number", 11, {}, false, "How big."},
        {{"Enumerations"}, {}, 3, {}, true},
        {{"Enumerations", "TTreeKind"}, {}, 4, {}, false, "Kinds."},
        {{"Enumerations", "TTreeKind", "tkTreeOne"}, {}, 4, {}},
        {{"Constants"}, {}, 7, {}, true},
        {{"Constants", "D2FP"}, "(Forms Properties)", 7, {}, true},
        {{"Constants", "D2FP", "D2FP_TREETEST_TEXT"}, "(=42)", 8, {}},
        {{"Constants", "C_TREETEST"}, "(='x')", 8, {}, false, "An x."},
    };
    page();
    for (const Case &c : cases) {
        const QString where = c.path.join(QLatin1Char('/'));
        const QModelIndex index = at(c.path);
        // The test stops at the first path that is not found, since the checks below need the node
        // behind the index.
        ASSERT_TRUE(index.isValid()) << where.toStdString();
        EXPECT_EQ(index.data(TScriptBuiltinsModel::StaticTextRole).toString(), c.staticText) << where.toStdString();
        EXPECT_EQ(BuiltinImageIndex(*model().nodeOf(index)), c.image) << where.toStdString();
        // The tooltip role holds just the declaration. C_TREETEST has a description but no
        // declaration, so its hint is empty here and the description comes through its own role.
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), c.hint) << where.toStdString();
        EXPECT_EQ(index.data(TScriptBuiltinsModel::DescriptionRole).toString(), c.description) << where.toStdString();
        EXPECT_EQ(index.data(Qt::FontRole).value<QFont>().bold(), c.bold) << where.toStdString();
        EXPECT_FALSE(index.data(Qt::DecorationRole).value<QIcon>().isNull()) << where.toStdString();
    }
    // The private method and the destructor are not listed.
    EXPECT_FALSE(at({"Classes", cls, "Hidden"}).isValid());
    EXPECT_FALSE(at({"Classes", cls, "Destroy"}).isValid());
    EXPECT_EQ(BuiltinHintDisplayTime(QStringLiteral("short")), 40000);
}

// The hint of a row: the declaration monospaced, the description below it,
// both escaped; an element without a declaration shows its description alone.
TEST_F(BuiltinsTreeTest, TheHintShowsTheDeclarationAndBelowItTheDescription)
{
    page();
    // The hint is requested at a position on the screen, so the view must be shown and laid out
    // for the row to have a usable rectangle.
    m_window->show();
    QTreeView *view = page()->BuiltinsTree();
    // The search brings the element up as a flat row, so looking through the top level is enough.
    // Rows that do not match stay in the model and are merely hidden, hence the isRowHidden check.
    // The results "no row" and "no hint" let the comparison say which step failed.
    const auto hintOf = [&](const QString &name) {
        page()->BuiltinsSearch()->setText(name);
        QModelIndex found;
        for (int row = 0; row < model().rowCount() && !found.isValid(); ++row) {
            if (!view->isRowHidden(row, {}) && model().index(row, 0).data().toString() == name)
                found = model().index(row, 0);
        }
        if (!found.isValid())
            return QStringLiteral("no row");
        view->scrollTo(found);
        // visualRect works in viewport coordinates, so the event goes to the viewport and not to
        // the view, and the position is mapped to the screen from there.
        const QPoint pos = view->visualRect(found).center();
        QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view->viewport(), &help);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QStringLiteral("no hint");
        QToolTip::hideText();
        return text;
    };
    // The declaration's CR LF breaks from the tooltip role arrive here as plain line feeds, and
    // the column padding survives because the text stands in a pre block.
    EXPECT_EQ(hintOf(QStringLiteral("NameCount")),
              QStringLiteral("<pre>function NameCount\n    (Name  in     varchar2, \n     Count in out number default 0) "
                             "return varchar2</pre><p>Counts &lt;names&gt; &amp; more.</p>"));
    EXPECT_EQ(hintOf(QStringLiteral("C_TREETEST")), QStringLiteral("<p>An x.</p>"));
}

// A description for a name that the library did not register is a stale
// table: it surfaces when the library registers, naming the entry.
TEST_F(BuiltinsTreeTest, DescribingANameThatNamesNothingRaises)
{
    // The first entry is valid and the class of the second exists, so only the unknown member Gone
    // can be the cause, and the message must name that entry.
    static constexpr TScriptElementText stale[] = {{"NameCount", "Counts."}, {"TTreeThing.Gone", "Was here."}};
    try {
        m_library->Describe(stale);
        FAIL() << "no error";
    } catch (const SystemException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("no element to describe: TTreeThing.Gone"));
    }
}

TEST(BuiltinsTreeParts, ConstantsAreGroupedByTheirKey)
{
    // For the D2 names the key is the part before the first underscore: D2FFO_BLOCK gives D2FFO. A
    // leading C_ is no key of its own, as C_API_F11g, C_FD_FMB and C_CR show by giving three
    // different results. An empty result means no group.
    const std::pair<QString, QString> cases[] = {
        {"D2FP_TYP_TEXT", "D2FP"},
        {"D2FFO_BLOCK", "D2FFO"},
        {"D2RRO_FRAME", "D2RRO"},
        {"C_API_F11g", "Oracle FormsAPI"},
        {"BINTOTEXT", "Oracle FormsAPI"},
        {"C_FD_FMB", "File Selection"},
        {"faReadOnly", "File Handling"},
        {"fmOpenRead", "File Handling"},
        {"Null", "Variants"},
        {"Unassigned", "Variants"},
        {"varInteger", "Variants"},
        // The internal prefix is not part of the key.
        {"n____xD2FS_ERROR", "D2FS"},
        {"C_CR", ""},
        {"FOO", ""},
    };
    for (const auto &[name, group] : cases)
        EXPECT_EQ(BuiltinConstantGroup(name), group) << name.toStdString();
}

TEST_F(BuiltinsTreeTest, BelowTheTopLevelParentsComeFirstThenNamesIgnoringCase)
{
    page();
    int parentsChecked = 0;
    // Comparing neighbours is enough to prove the order of a whole list. walk does not visit the
    // root, so the top level, which keeps its adding order, is left out. A failed assertion ends
    // only the visit of that node, and the walk goes on.
    walk(model().root(), [&](const TBuiltinNode &node) {
        for (size_t i = 1; i < node.children.size(); ++i) {
            const TBuiltinNode &a = *node.children[i - 1];
            const TBuiltinNode &b = *node.children[i];
            const bool aParent = !a.children.empty();
            const bool bParent = !b.children.empty();
            // This fails for one combination only: a node without children directly before one
            // that has some.
            ASSERT_TRUE(aParent || !bParent) << BuiltinMainText(b).toStdString();
            if (aParent == bParent) {
                // Upper case decides where the underscore goes: it sorts after the capitals but
                // before the small letters, so AB comes before A_B here and would come after it in
                // lower case. Equal names are allowed.
                ASSERT_LE(BuiltinMainText(a).toUpper().compare(BuiltinMainText(b).toUpper()), 0)
                    << BuiltinMainText(a).toStdString() << " " << BuiltinMainText(b).toStdString();
            }
        }
        parentsChecked += !node.children.empty();
    });
    // Without a minimum the test would also pass on a tree that is nearly empty.
    EXPECT_GT(parentsChecked, 30);
    // The class's members by name, ignoring case.
    QStringList members;
    const QModelIndex thing = at({"Classes", "TTreeThing"});
    for (int row = 0; row < model().rowCount(thing); ++row)
        members << model().index(row, 0, thing).data().toString();
    EXPECT_EQ(members, (QStringList{"Alpha", "Create", "Items", "Size", "zeta"}));
}

TEST_F(BuiltinsTreeTest, SearchShowsAFlatListAndClearingItTheHierarchyAsItWas)
{
    page();
    QTreeView *view = page()->BuiltinsTree();
    // These indexes are kept across the search, which works only as long as searching hides rows
    // and does not rebuild the model.
    const QModelIndex functions = at({"Functions/Procedures"});
    const QModelIndex classes = at({"Classes"});
    EXPECT_TRUE(view->isExpanded(functions));
    // The two groups are put into opposite states, so a return from the search that expands or
    // collapses everything fails for one of them.
    view->collapse(functions);
    view->expand(classes);

    const auto shownTopLevel = [&] {
        QStringList shown;
        for (int row = 0; row < model().rowCount(); ++row)
            if (!view->isRowHidden(row, {}))
                shown << model().index(row, 0).data().toString();
        return shown;
    };
    EXPECT_EQ(shownTopLevel(), (QStringList{"Functions/Procedures", "Classes", "Enumerations", "Constants"}));

    page()->BuiltinsSearch()->setText(QStringLiteral("uPPer"));
    const QStringList found = shownTopLevel();
    // The expected number is taken from the model's flat entries, so it follows the registered
    // libraries. Requiring more than one keeps the comparison from passing on an empty result.
    int expected = 0;
    for (const auto &node : model().root().children) {
        if (node->flat && BuiltinMainText(*node).contains(QStringLiteral("upper"), Qt::CaseInsensitive))
            ++expected;
    }
    EXPECT_EQ(found.size(), expected);
    EXPECT_GT(expected, 1);
    for (const QString &name : found)
        EXPECT_TRUE(name.contains(QStringLiteral("upper"), Qt::CaseInsensitive)) << name.toStdString();
    EXPECT_FALSE(found.contains(QStringLiteral("Classes")));

    page()->BuiltinsSearch()->clear();
    EXPECT_EQ(shownTopLevel(), (QStringList{"Functions/Procedures", "Classes", "Enumerations", "Constants"}));
    EXPECT_FALSE(view->isExpanded(functions));
    EXPECT_TRUE(view->isExpanded(classes));
}

TEST_F(BuiltinsTreeTest, DragsAndHelpTakeTheNameAsShown)
{
    page();
    m_window->show();
    QTreeView *view = page()->BuiltinsTree();
    view->setCurrentIndex(at({"Functions/Procedures", "Tree Test", "TreeHelper"}));
    // The editor is emptied first, so that its text afterwards is exactly what the drop inserted.
    // The element is registered as n____xTreeHelper, and the prefix must not reach the script.
    mainEditor()->SetText(QString());
    page()->DropOnEditor(mainEditor(), page()->DragPayload(QStringLiteral("builtins")));
    EXPECT_EQ(mainEditor()->Text(), QStringLiteral("TreeHelper"));

    page()->SetSidebar(sbarBuiltins);
    view->setFocus();
    // Focus arrives through the event loop, so the test waits for it. The help keyword is asked
    // for only once the tree has the focus.
    ASSERT_TRUE(waitUntil([&] { return view->hasFocus(); }));
    EXPECT_EQ(page()->HelpKeyword(), QStringLiteral("TreeHelper"));
}
