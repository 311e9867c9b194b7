// The property search's summary markup, property list and comparison sets, and
// the condition editor's transitions, value chips and the values it writes.

#include "propertysearch_test_support.h"

#include "modules/search/pages/propertysearcheditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace propertysearchtest;

namespace {

// Pins down how a search condition becomes markup, which choices a property gets, and which values
// are written back from the controls. The plain tests compare the exact output of free functions.
// The fixture tests put a condition into a list, show it in an editor without a page, drive that
// editor through setters, links or controls, and then read either the editor's own values or,
// after applying them, the condition's. The metadata has to be loaded first, because the expected
// comparisons and panels depend on the property's type.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Turns values into texts so that a number and its text compare equal: 5 and "5" both give "5". An
// empty value stays as an empty text, so positions still match.
QStringList valueTexts(const QVariantList &values)
{
    QStringList texts;
    for (const QVariant &value : values)
        texts << value.toString();
    return texts;
}

TEST(PropertySearchSummary, EachComparisonRelationAndEscaping)
{
    loadMetadata();
    const QString open = QStringLiteral("<div class=\"proprow\"><div class=\"propmain\"><span>where ");
    const QString close = QStringLiteral("</span></div></div>");
    const struct
    {
        const char *name, *condition;
        QVariantList values;
        const char *relation;
        // The markup between the wrappers, written out exactly. Two spaces follow the bold name,
        // and in values &, < and > are escaped while a double quote is not, so a<b"c becomes
        // a&lt;b"c. Two list values come quoted as ["a","b"], the single value of the "not in"
        // case without quotes.
        QString expected;
    } cases[] = {
        {"Name", "=", {QStringLiteral("a<b\"c")}, "Self", QStringLiteral("<b class=\"red\">Name</b>  = \"a&lt;b\"c\"")},
        {"Name", "<>", {QStringLiteral("x")}, "Parent", QStringLiteral("parents <b class=\"red\">Name</b>  &lt;&gt; \"x\"")},
        {"Width", ">", {5}, "Parents Parent", QStringLiteral("parents parent <b class=\"red\">Width</b>  &gt; \"5\"")},
        {"Width", ">=", {5}, "Self", QStringLiteral("<b class=\"red\">Width</b>  &gt;= \"5\"")},
        {"Width", "<", {5}, "Self", QStringLiteral("<b class=\"red\">Width</b>  &lt; \"5\"")},
        {"Width", "<=", {5}, "Self", QStringLiteral("<b class=\"red\">Width</b>  &lt;= \"5\"")},
        {"Name", "in", {QStringLiteral("a"), QStringLiteral("b")}, "Self",
         QStringLiteral("<b class=\"red\">Name</b>  in [\"a\",\"b\"]")},
        {"Name", "not in", {QStringLiteral("a&b")}, "Self", QStringLiteral("<b class=\"red\">Name</b>  not in [a&amp;b]")},
        {"Name", "contains", {QStringLiteral("EMP")}, "Self",
         QStringLiteral("<b class=\"red\">Name</b>  contains \"EMP\"")},
        {"Name", "not contains", {QStringLiteral("EMP")}, "Self",
         QStringLiteral("<b class=\"red\">Name</b>  not contains \"EMP\"")},
        {"Width", "between", {1, QStringLiteral("<9")}, "Self",
         QStringLiteral("<b class=\"red\">Width</b>  between \"1\" and \"&lt;9\"")},
        {"Visible", "=", {QStringLiteral("-1")}, "Self",
         QStringLiteral("<b class=\"red\">Visible</b>  = \"") + BooleanTrueLabel + QLatin1Char('"')},
        {"Visible", "=", {QStringLiteral("0")}, "Self",
         QStringLiteral("<b class=\"red\">Visible</b>  = \"") + BooleanFalseLabel + QLatin1Char('"')},
        // A name no table knows is still escaped.
        {"a<b", "=", {QStringLiteral("1")}, "Self", QStringLiteral("<b class=\"red\">a&lt;b</b>  = \"1\"")},
    };
    for (const auto &c : cases) {
        // A fresh list for each case keeps the summary to one block; a shared one would add the
        // earlier cases.
        TOraclePowerSearchProperties props;
        props.Add(criterion(QLatin1String(c.name), QLatin1String(c.condition), c.values, QLatin1String(c.relation)));
        EXPECT_EQ(PropertySearchSummary(props), open + c.expected + close) << c.name << " " << c.condition;
    }

    // The blocks follow each other in list order.
    TOraclePowerSearchProperties two;
    two.Add(criterion(QStringLiteral("*ObjectType"), QStringLiteral("="), {QStringLiteral("Item")}));
    two.Add(criterion(QStringLiteral("Name"), QStringLiteral("in"), {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(PropertySearchSummary(two),
              open + QStringLiteral("<b class=\"red\">*ObjectType</b>  = \"Item\"") + close + open
                  + QStringLiteral("<b class=\"red\">Name</b>  in [\"a\",\"b\"]") + close);
    EXPECT_EQ(PropertySearchSummary(TOraclePowerSearchProperties()), QString());
}

TEST(PropertySearchPropertyList, PseudoPropertiesThenSortedUniqueLabelsWithProductImages)
{
    loadMetadata();
    const std::vector<TPropertyListEntry> entries = PropertySearchPropertyList();
    ASSERT_GT(entries.size(), 100u);
    const char *pseudo[] = {"*ObjectType", "*SourceCode", "*ObjectName", "*ColumnName"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[size_t(i)].Caption, QLatin1String(pseudo[i]));
        EXPECT_EQ(entries[size_t(i)].ImageIndex, 98);
    }
    // Starts at 5, so the first pair compared is entries 4 and 5, and the step from the last
    // pseudo property to the first label is left out. The strict less-than also fails for two
    // labels that are equal apart from case, which is how uniqueness is checked.
    for (size_t i = 5; i < entries.size(); ++i)
        EXPECT_LT(entries[i - 1].Caption.compare(entries[i].Caption, Qt::CaseInsensitive), 0)
            << entries[i - 1].Caption.toStdString() << " / " << entries[i].Caption.toStdString();
    const auto imageOf = [&](const QString &caption) {
        for (const TPropertyListEntry &entry : entries)
            if (entry.Caption == caption)
                return entry.ImageIndex;
        return -1;
    };
    // The image depends on the product: 93 for Enabled, a Forms only property, 97 for SQL Query
    // Statement, a Reports only one, and 98 for the other two.
    EXPECT_EQ(imageOf(QStringLiteral("Enabled")), 93);
    EXPECT_EQ(imageOf(QStringLiteral("SQL Query Statement")), 97);
    EXPECT_EQ(imageOf(QStringLiteral("Visible")), 98);
    EXPECT_EQ(imageOf(QStringLiteral("Width")), 98);
}

// One condition shown in an editor that is not inside a page.
class PropertyEditorTest : public ::testing::Test
{
protected:
    void SetUp() override { loadMetadata(); }

    // May be called several times in one test. Each call appends a condition to props, points prop
    // at it and replaces the editor. Earlier conditions stay in the list, so the old editor's
    // condition still exists while that editor is destroyed.
    void show(const QString &name, const QString &condition, const QVariantList &values)
    {
        const int idx = props.Add(criterion(name, condition, values));
        prop = props.SearchProperty(idx);
        editor = std::make_unique<TFramePropertySearchEditor>();
        editor->resize(900, 40);
        editor->setSearchProperty(prop);
        editor->show();
    }
    // Reads the editor's own values, which can differ from the condition's until ApplyEditValues
    // has run; applied() below returns the condition's side.
    QVariantList editValues() const
    {
        QVariantList values;
        editor->GetEditValues(values);
        return values;
    }
    QVariantList applied()
    {
        editor->ApplyEditValues();
        QVariantList values;
        prop->GetEditValues(values);
        return values;
    }
    // Returns the first panel that is not hidden, or null when all are. It asks isHidden() and not
    // isVisible(), because a child of a window that has not been shown is not visible, and one
    // test checks the panel without showing the editor.
    QWidget *shownPanel() const
    {
        for (QWidget *panel : {editor->pnNumber(), editor->pnText(), editor->pnBool(), editor->pnEnum(),
                 editor->pnMultiEnum2(), editor->pnBetween(), editor->pnMultiNumber(), editor->pnMultiText()})
            if (!panel->isHidden())
                return panel;
        return nullptr;
    }

    // Owns the conditions. It stands before editor because members are destroyed in reverse order,
    // so the editor goes first, while the condition it was given still exists.
    TOraclePowerSearchProperties props;
    TOraclePowerSearchProperty *prop = nullptr;
    std::unique_ptr<TFramePropertySearchEditor> editor;
};

// String lists compare element by element, so the order in the combo box is fixed too. Named
// values offer no greater or less, numbers no "contains", and a boolean just "=".
TEST_F(PropertyEditorTest, ComparisonsOfEachPropertyTypeInDisplayOrder)
{
    const struct
    {
        const char *name;
        QStringList conditions;
    } cases[] = {
        {"*ObjectType", {"=", "<>", "in", "not in"}},
        {"Item Type", {"=", "<>", "in", "not in"}},
        {"Width", {"=", "<>", ">", ">=", "<", "<=", "in", "not in", "between"}},
        {"Name", {"=", "<>", "contains", "not contains", "in", "not in"}},
        {"*SourceCode", {"=", "<>", "contains", "not contains", "in", "not in"}},
        {"Visible", {"="}},
    };
    for (const auto &c : cases) {
        show(QLatin1String(c.name), QStringLiteral("="), {QString()});
        EXPECT_EQ(comboTexts(editor->cbCondition()), c.conditions) << c.name;
    }
}

TEST_F(PropertyEditorTest, NewConditionShowsObjectTypeSelfEqualAndFirstNamedValue)
{
    const int idx = props.Add(std::make_unique<TOraclePowerSearchProperty>());
    prop = props.SearchProperty(idx);
    editor = std::make_unique<TFramePropertySearchEditor>();
    EXPECT_EQ(editor->cbProperty()->currentIndex(), 0);
    editor->setSearchProperty(prop);
    EXPECT_EQ(prop->GetPropertyName(), QStringLiteral("*ObjectType"));
    EXPECT_EQ(editor->cbProperty()->currentText(), QStringLiteral("*ObjectType"));
    EXPECT_EQ(editor->cbRelation()->currentText(), QStringLiteral("Self"));
    EXPECT_EQ(editor->cbCondition()->currentText(), QStringLiteral("="));
    EXPECT_EQ(shownPanel(), editor->pnEnum());
    ASSERT_GT(editor->cbEnum()->count(), 0);
    EXPECT_EQ(editor->cbEnum()->currentIndex(), 0);
    // Nothing has been picked, yet applying writes the first named value, because that entry is
    // already selected.
    EXPECT_EQ(applied(), QVariantList{editor->cbEnum()->itemText(0)});
}

// Reads the condition right after each setter, without ApplyEditValues, so name, comparison and
// relation have to be written through at once. Values are different: they are read from the
// editor.
TEST_F(PropertyEditorTest, PropertyChangesKeepOnlyWhatTheNewTypeAllows)
{
    // A comparison text does not offer falls back to "=".
    show(QStringLiteral("Width"), QStringLiteral(">"), {7});
    EXPECT_EQ(shownPanel(), editor->pnNumber());
    EXPECT_EQ(editor->seNumber()->value(), 7);
    editor->setPropertyName(QStringLiteral("Name"));
    EXPECT_EQ(prop->GetConditionText(), QStringLiteral("="));
    EXPECT_EQ(editor->cbCondition()->currentText(), QStringLiteral("="));
    EXPECT_EQ(shownPanel(), editor->pnText());
    // One both types offer stays.
    editor->setCondition(QStringLiteral("<>"));
    editor->setPropertyName(QStringLiteral("Height"));
    EXPECT_EQ(prop->GetConditionText(), QStringLiteral("<>"));

    // A number property drops every value that is not a number.
    show(QStringLiteral("Name"), QStringLiteral("in"), {QStringLiteral("5"), QStringLiteral("abc"), QStringLiteral("-3"),
                                                         QStringLiteral("1.5"), QString()});
    // Two of five values are left. "abc" and the empty text go, and so does "1.5", so just whole
    // numbers count, with a minus sign allowed. Width offers "in" as well, which is why the
    // multi-number panel follows.
    editor->setPropertyName(QStringLiteral("Width"));
    EXPECT_EQ(valueTexts(editValues()), QStringList({"5", "-3"}));
    EXPECT_EQ(shownPanel(), editor->pnMultiNumber());

    // An unknown relation text shows "Self".
    editor->setRelation(QStringLiteral("Grandparent"));
    EXPECT_EQ(prop->GetRelationText(), QStringLiteral("Self"));
    editor->setRelation(QStringLiteral("Parents Parent"));
    EXPECT_EQ(editor->Relation(), QStringLiteral("Parents Parent"));
}

// Covers the change from a single value to a list. A blank value must not turn into an empty chip,
// while a real one is carried over: 5 becomes the chip "5".
TEST_F(PropertyEditorTest, SwitchingToInDropsOnlyAnEmptyFirstValue)
{
    const struct
    {
        QVariantList values;
        QStringList chips;
    } cases[] = {
        {{QString()}, {}},
        {{5}, {"5"}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        show(QStringLiteral("Width"), QStringLiteral("="), c.values);
        editor->setCondition(QStringLiteral("in"));
        EXPECT_EQ(valueTexts(editValues()), c.chips);
        EXPECT_EQ(shownPanel(), editor->pnMultiNumber());
        EXPECT_TRUE(!editor->pnValuesDisplay()->isHidden());
        // Removal links are numbered from 0, so "del0" is in the markup exactly when at least one
        // value is left.
        EXPECT_EQ(editor->pnValuesDisplay()->toHtml().contains(QStringLiteral("del0")), !c.chips.isEmpty());
    }
    // Between the two multi-value comparisons nothing is dropped.
    show(QStringLiteral("Name"), QStringLiteral("in"), {QString(), QStringLiteral("b")});
    editor->setCondition(QStringLiteral("not in"));
    EXPECT_EQ(valueTexts(editValues()), QStringList({"", "b"}));
}

TEST_F(PropertyEditorTest, BooleanAndBetweenControls)
{
    show(QStringLiteral("Visible"), QStringLiteral("="), {BooleanFalseLabel});
    EXPECT_EQ(shownPanel(), editor->pnBool());
    EXPECT_EQ(editor->cbBool()->text(), BooleanTrueLabel);
    EXPECT_FALSE(editor->cbBool()->isChecked());
    // The value came in as the false label and goes out as "0", so applying also brings it into
    // stored form.
    EXPECT_EQ(applied(), QVariantList{QStringLiteral("0")});
    editor->cbBool()->setChecked(true);
    EXPECT_EQ(applied(), QVariantList{QStringLiteral("-1")});
    for (const QString &truth : {BooleanTrueLabel, QStringLiteral("-1"), QStringLiteral("true")}) {
        editor->SetEditValues({truth});
        EXPECT_TRUE(editor->cbBool()->isChecked()) << truth.toStdString();
    }

    const struct
    {
        QVariantList values;
        // The range expected after gaps are filled. An upper value that is missing or not a number
        // is expected ten above the lower one, so 3 gives 3 to 13. A lower value that is not a
        // number becomes 1, so "a" and 20 give 1 to 20.
        int from, to;
    } between[] = {
        {{3, QStringLiteral("x")}, 3, 13},
        {{3}, 3, 13},
        {{QStringLiteral("a"), 20}, 1, 20},
        {{-4, 2}, -4, 2},
    };
    for (const auto &c : between) {
        show(QStringLiteral("Width"), QStringLiteral("between"), c.values);
        EXPECT_EQ(shownPanel(), editor->pnBetween());
        EXPECT_EQ(editor->seBetweenFrom()->value(), c.from);
        EXPECT_EQ(editor->seBetweenTo()->value(), c.to);
        EXPECT_EQ(applied(), QVariantList({c.from, c.to}));
    }
}

TEST_F(PropertyEditorTest, ChipsAreEscapedRenumberedAndFeedTheInput)
{
    show(QStringLiteral("Name"), QStringLiteral("in"),
         {QStringLiteral("first"), QStringLiteral("<a href=\"del0\">x</a>"), QStringLiteral("third")});
    const QString chips = PropertySearchValueChips(editValues());
    // Three values with two links each give six. The second value holds link markup of its own,
    // but its quote is escaped, so it is not counted.
    EXPECT_EQ(chips.count(QStringLiteral("href=\"")), 6);
    EXPECT_TRUE(chips.contains(QStringLiteral("&lt;a href=&quot;del0&quot;&gt;x&lt;/a&gt;"))) << chips.toStdString();
    EXPECT_TRUE(chips.startsWith(
        QStringLiteral("<div><a href=\"val0\" class=\"val\">&nbsp;first</a><em><a href=\"del0\">x</a></em></div>\r\n")));

    // Index 2 is the third value, as counting starts at 0. The upper-case target shows that case
    // does not matter in link names.
    editor->ValueLinkClicked(QStringLiteral("VAL2"));
    EXPECT_EQ(editor->edMultiText()->text(), QStringLiteral("third"));

    // The removal waits for the click's end.
    editor->ValueLinkClicked(QStringLiteral("del1"));
    EXPECT_EQ(editValues().size(), 3);
    deliverPosted();
    EXPECT_EQ(valueTexts(editValues()), QStringList({"first", "third"}));
    // "third" has moved from index 2 to 1; a link that kept the old number would point past the
    // two values left.
    const QString after = PropertySearchValueChips(editValues());
    EXPECT_TRUE(after.contains(QStringLiteral("href=\"val1\" class=\"val\">&nbsp;third")));
    EXPECT_FALSE(after.contains(QStringLiteral("val2")));
    EXPECT_EQ(editor->pnValuesDisplay()->toPlainText().count(QStringLiteral("third")), 1);

    // A removal queued for an editor that is gone is dropped.
    editor->ValueLinkClicked(QStringLiteral("del0"));
    editor.reset();
    deliverPosted();
    // Three and not two: the earlier removal changed the editor's own list, and ApplyEditValues
    // was never called to pass it on to the condition.
    EXPECT_EQ(prop->GetValueCount(), 3);
}

TEST_F(PropertyEditorTest, MultiValueButtons)
{
    show(QStringLiteral("Name"), QStringLiteral("in"), {});
    editor->edMultiText()->setText(QStringLiteral("EMP"));
    editor->btnMultiTextAdd()->click();
    editor->edMultiText()->setText(QStringLiteral("DEPT"));
    editor->btnMultiTextAdd()->click();
    EXPECT_EQ(valueTexts(editValues()), QStringList({"EMP", "DEPT"}));
    EXPECT_TRUE(editor->edMultiText()->text().isEmpty());
    const int withChips = editor->height();
    editor->btnMultiTextClear()->click();
    EXPECT_TRUE(editValues().isEmpty());
    EXPECT_LT(editor->height(), withChips);

    show(QStringLiteral("Width"), QStringLiteral("not in"), {});
    editor->seMultiNumber()->setValue(12);
    editor->btnMultiNumberAdd()->click();
    EXPECT_EQ(editor->seMultiNumber()->value(), 1);
    EXPECT_EQ(valueTexts(editValues()), QStringList({"12"}));
    editor->ValueLinkClicked(QStringLiteral("val0"));
    EXPECT_EQ(editor->seMultiNumber()->value(), 12);
    // Clicking the value copied 12 into the input, but applying writes the list alone, so 12 is
    // not added twice.
    EXPECT_EQ(valueTexts(applied()), QStringList({"12"}));
    editor->btnMultiNumberClear()->click();
    EXPECT_TRUE(editValues().isEmpty());
}

TEST_F(PropertyEditorTest, ApplyEditValuesWritesTheShownPanel)
{
    const struct
    {
        const char *name, *condition;
        QVariantList values;
        // Acts as the user between showing and applying. An empty one checks that untouched values
        // come back unchanged, such as 1 and 2 for "in".
        std::function<void(TFramePropertySearchEditor &)> edit;
        QStringList expected;
    } cases[] = {
        {"Name", "contains", {QStringLiteral("a")}, [](auto &e) { e.edText()->setText(QStringLiteral("EMP%")); },
         {"EMP%"}},
        {"Width", "<=", {QStringLiteral("x")}, [](auto &e) { e.seNumber()->setValue(42); }, {"42"}},
        {"Width", "in", {1, 2}, [](auto &) {}, {"1", "2"}},
        {"Width", "between", {1, 2}, [](auto &e) { e.seBetweenTo()->setValue(9); }, {"1", "9"}},
        {"*ObjectType", "<>", {QStringLiteral("Canvas")}, [](auto &) {}, {"Canvas"}},
        {"*ObjectType", "in", {QStringLiteral("Canvas"), QStringLiteral("Block")},
         [](auto &e) {
             const auto found = e.lvMultiEnum()->findItems(QStringLiteral("Canvas"), Qt::MatchExactly);
             // A fatal check leaves just this lambda, not the test. It keeps first() from being
             // called on an empty list; the comparison after the edit still runs.
             ASSERT_EQ(found.size(), 1);
             found.first()->setCheckState(Qt::Unchecked);
         },
         {"Block"}},
    };
    for (const auto &c : cases) {
        show(QLatin1String(c.name), QLatin1String(c.condition), c.values);
        c.edit(*editor);
        EXPECT_EQ(valueTexts(applied()), c.expected) << c.name << " " << c.condition;
    }
}

TEST_F(PropertyEditorTest, NamedValuesListSortedAndTallEnoughForEveryValue)
{
    show(QStringLiteral("*ObjectType"), QStringLiteral("in"), {QStringLiteral("Item")});
    QListWidget *list = editor->lvMultiEnum();
    EXPECT_EQ(shownPanel(), editor->pnMultiEnum2());
    ASSERT_GT(list->count(), 10);
    // Equal neighbours are allowed, unlike in the property list, so this checks order and not
    // uniqueness.
    for (int i = 1; i < list->count(); ++i)
        EXPECT_LE(list->item(i - 1)->text().compare(list->item(i)->text(), Qt::CaseInsensitive), 0);
    const auto checked = list->findItems(QStringLiteral("Item"), Qt::MatchExactly);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked.first()->checkState(), Qt::Checked);
    const int height = editor->pnMultiEnum2()->height();
    EXPECT_LE(height, 400);
    EXPECT_GE(height, editor->cbProperty()->height());
    // The list's height has to reach the outer widget too: the editor is its value area plus one
    // pixel.
    EXPECT_EQ(editor->height(), editor->pnValues()->height() + 1);
    // Every value lies inside the list's width.
    for (int i = 0; i < list->count(); ++i)
        EXPECT_LE(list->visualItemRect(list->item(i)).right(), list->viewport()->width()) << i;
}

} // namespace
