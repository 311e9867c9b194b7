// Property-search criteria: texts of conditions and relations, type tests, matching
// against module trees, and the ".psx" form.

#include "../tree/fakemodulehost.h"
#include "model/search/powersearchproperties.h"
#include "model/search/powersearchtypes.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace searchtest {

using treetest::FakeModuleHost;

// Gives the message of a PowerSearchException, or a fixed text when nothing is raised, so that a
// missing error fails a comparison visibly. Exceptions of other types pass through and fail the
// test.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const PowerSearchException &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Builds one criterion from texts, as the search file holds them. The setters raise on an unknown
// condition or relation, so a misspelt one in a test shows up at once.
std::unique_ptr<TOraclePowerSearchProperty> criterion(const QString &name, const QString &condition,
                                                      const QStringList &values,
                                                      const QString &relation = QStringLiteral("Self"))
{
    auto prop = std::make_unique<TOraclePowerSearchProperty>();
    prop->SetPropertyName(name);
    prop->SetConditionText(condition);
    prop->SetRelationText(relation);
    // The first value goes through SetValue and the others are appended: {"1", "2"} makes a
    // criterion with two values. An empty list leaves the criterion as it was constructed.
    for (int i = 0; i < values.size(); ++i) {
        if (i == 0)
            prop->SetValue(values[i]);
        else
            prop->AddValue(values[i]);
    }
    return prop;
}

TEST(PowerSearchCriteria, ConditionAndRelationTexts)
{
    TOraclePowerSearchProperty prop;
    EXPECT_EQ(prop.GetConditionText(), QLatin1String("="));
    EXPECT_EQ(prop.GetRelationText(), QLatin1String("Self"));
    for (const char *text : {"=", "<>", ">", ">=", "<", "<=", "in", "not in", "contains", "not contains", "between"}) {
        prop.SetConditionText(QLatin1String(text));
        EXPECT_EQ(prop.GetConditionText(), QLatin1String(text));
    }
    for (const char *text : {"Self", "Parent", "Parents Parent"}) {
        prop.SetRelationText(QLatin1String(text));
        EXPECT_EQ(prop.GetRelationText(), QLatin1String(text));
    }
    // Texts must match exactly, case included: "IN" and "parent" are refused although "in" and
    // "Parent" are known.
    EXPECT_EQ(errorOf([&] { prop.SetConditionText(QStringLiteral("like")); }), QLatin1String("invalid condition text!"));
    EXPECT_EQ(errorOf([&] { prop.SetConditionText(QStringLiteral("IN")); }), QLatin1String("invalid condition text!"));
    EXPECT_EQ(errorOf([&] { prop.SetRelationText(QStringLiteral("parent")); }),
              QLatin1String("invalid relationtext : [parent]"));
    // A refused text leaves the relation alone; this is still the last one the loop above set.
    EXPECT_EQ(prop.GetRelationText(), QLatin1String("Parents Parent"));
    // The enum setters take numbers outside their range without raising. The text getters then
    // answer with a fixed message, so such a value must not be written out as if it were a
    // condition.
    prop.SetCondition(TPowerSearchPropertyCondition(40));
    prop.SetRelation(TPowerSearchPropertyRelation(9));
    EXPECT_EQ(prop.GetConditionText(), QLatin1String("invalid condition type"));
    EXPECT_EQ(prop.GetRelationText(), QLatin1String("invalid relation type"));
}

// The metadata is loaded first because the type tests and the numbers of a label come from its
// tables. Each case pairs a label with the kinds it counts as and the products that know it.
TEST(PowerSearchCriteria, TypeTestsAndNamedValues)
{
    treetest::loadMetadata11g();
    struct Case
    {
        const char *name;
        bool isBool, isNumber, isText, isEnum;
        TPowerSearchPropertyType type;
    };
    // The kinds are not exclusive: "Item Type" is a number and an enum at once, while
    // "*ObjectType" is an enum and neither number nor text. Code that picks an editor or a
    // comparison by kind depends on the order in which it asks.
    const Case cases[] = {
        {"Visible", true, false, false, false, psptFormsReports},
        {"Enabled", true, false, false, false, psptForms},
        {"Width", false, true, false, false, psptFormsReports},
        {"Name", false, false, true, false, psptFormsReports},
        {"Item Type", false, true, false, true, psptForms},
        {"SQL Query Statement", false, false, true, false, psptReports},
        {"*ObjectName", false, false, true, false, psptFormsReports},
        {"*SourceCode", false, false, true, false, psptFormsReports},
        {"*ObjectType", false, false, false, true, psptFormsReports},
    };
    for (const Case &c : cases) {
        TOraclePowerSearchProperty prop;
        prop.SetPropertyName(QLatin1String(c.name));
        EXPECT_EQ(prop.IsBool(), c.isBool) << c.name;
        EXPECT_EQ(prop.IsNumber(), c.isNumber) << c.name;
        EXPECT_EQ(prop.IsText(), c.isText) << c.name;
        EXPECT_EQ(prop.IsEnum(), c.isEnum) << c.name;
        EXPECT_EQ(prop.PropertyType(), c.type) << c.name;
    }

    TOraclePowerSearchProperty prop;
    prop.SetPropertyName(QStringLiteral("Enabled"));
    // The number is an index into the table and -1 stands for a label the product lacks. The
    // assertion stops the test before a -1 cast to size_t would index far outside the table.
    ASSERT_GE(prop.GetFormsPropertyConst(), 0);
    EXPECT_EQ(FormsPropertyTable[size_t(prop.GetFormsPropertyConst())].propname, QLatin1String("D2FP_ENABLED"));
    EXPECT_EQ(prop.GetReportsPropertyConst(), -1);
    // A bool is kept as its label, so setting true and setting the label text end in the same kind
    // of value.
    prop.SetValue(true);
    EXPECT_EQ(prop.GetValue(), BooleanTrueLabel);
    prop.SetValue(BooleanFalseLabel);
    EXPECT_EQ(prop.GetValue(), BooleanFalseLabel);

    std::vector<TOraclePowerSearchEnum> enums;
    prop.SetPropertyName(QStringLiteral("Item Type"));
    prop.GetEnums(enums);
    ASSERT_FALSE(enums.empty());
    EXPECT_EQ(enums.front().PropertyType, psptForms);

    prop.SetPropertyName(QStringLiteral("*ObjectType"));
    prop.GetEnums(enums);
    // A label is offered once: kinds of one product that share it (a form's and
    // a library's program unit), and a Reports kind a Forms kind names too.
    for (const TOraclePowerSearchEnum &e : enums) {
        EXPECT_EQ(std::count_if(enums.begin(), enums.end(),
                                [&](const TOraclePowerSearchEnum &o) { return o.Caption == e.Caption; }),
                  1)
            << e.Caption.toStdString();
    }
    // Looks for a label known to both products, which must be one entry marked for both instead of
    // one entry for each.
    const auto shared = std::find_if(enums.begin(), enums.end(), [](const TOraclePowerSearchEnum &e) {
        return e.PropertyType == psptFormsReports;
    });
    EXPECT_NE(shared, enums.end()) << "a kind both tables name is offered once, for both";

    // Setting an unknown label raises nothing; the error comes when its type or its enums are
    // asked for. The value set under "Enabled" has survived the changes of name since then.
    prop.SetPropertyName(QStringLiteral("Breite"));
    EXPECT_EQ(errorOf([&] { prop.IsBool(); }), QLatin1String("unknown property!"));
    EXPECT_EQ(errorOf([&] { prop.GetEnums(enums); }), QLatin1String("unknown enum for property [Breite]"));
    EXPECT_EQ(prop.GetValue(), BooleanFalseLabel) << "an unknown label keeps its first value";
}

// A form (1) with a block Emp_Block (10) holding the items TEMP (20), DEPTNO (21)
// and SAL (22), each with a width.
class CriteriaMatching : public ::testing::Test
{
protected:
    // Builds the tree from the top down, because a node comes from its parent object and an object
    // from its node. The widths 15, 20 and 21 are close together so that the tests can probe
    // rounding and inclusive limits.
    void SetUp() override
    {
        root = std::make_unique<TOracleModuleFile>(&host, 1);
        root->SetObjectType(ootD2FFO_FORM_MODULE);
        root->SetD2XXO(D2FFO_FORM_MODULE);
        host.names[1] = QStringLiteral("ORDERS");
        root->AddProperty(D2FP_NAME, QStringLiteral("ORDERS"));
        block = add(root->AddNode(ootD2FFO_BLOCK, D2FP_BLOCK), 10, QStringLiteral("Emp_Block"), D2FFO_BLOCK);
        TOracleModuleNode *items = block->AddNode(ootD2FFO_ITEM, D2FP_ITEM);
        temp = add(items, 20, QStringLiteral("TEMP"), D2FFO_ITEM, 15);
        deptno = add(items, 21, QStringLiteral("DEPTNO"), D2FFO_ITEM, 20);
        sal = add(items, 22, QStringLiteral("SAL"), D2FFO_ITEM, 21);
    }

    // Adds an object of the node's type, with its name both in the host's map and as its Name
    // property. A width below zero, the default, adds no Width property at all, which is not the
    // same as a width of 0.
    TOracleModuleObject *add(TOracleModuleNode *node, qint64 handle, const QString &name, qint32 d2ffo,
                             int width = -1)
    {
        TOracleModuleObject *object = node->AddObject(handle);
        object->SetObjectType(node->ObjectType());
        object->SetD2XXO(d2ffo);
        host.names[handle] = name;
        object->AddProperty(D2FP_NAME, name);
        if (width >= 0)
            object->AddProperty(D2FP_WIDTH, width);
        return object;
    }

    // The objects of the tree the list accepts.
    QStringList hits(const TOraclePowerSearchProperties &list)
    {
        // Names are collected in a fixed order: form, block, then the items. The expected lists
        // follow this order, not that of the criterion's values: searching for "sal" and "deptno"
        // gives DEPTNO first.
        QStringList names;
        for (TOracleModuleObject *object : {static_cast<TOracleModuleObject *>(root.get()), block, temp, deptno, sal}) {
            QList<TOracleModuleProperty *> props;
            if (list.Matches(object, props))
                names << object->DisplayName();
        }
        return names;
    }

    // Wraps a single criterion in a list of its own, which takes ownership of it. Case is ignored
    // unless the caller says otherwise.
    QStringList hits(std::unique_ptr<TOraclePowerSearchProperty> prop, bool ignoreCase = true)
    {
        TOraclePowerSearchProperties list;
        list.IgnoreCase = ignoreCase;
        list.Add(std::move(prop));
        return hits(list);
    }

    // Declared before the tree that points to it: members are destroyed in reverse order, so the
    // tree goes first and its host is still there.
    FakeModuleHost host{mtOracleForms, QStringLiteral("/m/orders.fmb")};
    std::unique_ptr<TOracleModuleFile> root;
    // These point into the tree that root owns and must not be deleted.
    TOracleModuleObject *block = nullptr;
    TOracleModuleObject *temp = nullptr;
    TOracleModuleObject *deptno = nullptr;
    TOracleModuleObject *sal = nullptr;
};

TEST_F(CriteriaMatching, Conditions)
{
    const QString name = QStringLiteral("*ObjectName");
    const QString width = QStringLiteral("Width");
    const QStringList all = {root->DisplayName(), "Emp_Block", "TEMP", "DEPTNO", "SAL"};
    // "EMP" is found in Emp_Block when case is ignored, and in TEMP either way. DEPTNO holds the
    // letters E and P but not in this sequence.
    EXPECT_EQ(hits(criterion(name, "contains", {"EMP"})), QStringList({"Emp_Block", "TEMP"}));
    EXPECT_EQ(hits(criterion(name, "contains", {"EMP"}), false), QStringList({"TEMP"}));
    EXPECT_EQ(hits(criterion(name, "not contains", {"emp"})), QStringList({root->DisplayName(), "DEPTNO", "SAL"}));
    EXPECT_EQ(hits(criterion(name, "=", {"temp"})), QStringList({"TEMP"}));
    EXPECT_EQ(hits(criterion(name, "=", {"temp"}), false), QStringList());
    EXPECT_EQ(hits(criterion(name, "in", {"sal", "deptno"})), QStringList({"DEPTNO", "SAL"}));
    // Five objects less the two named leaves the form, the block and DEPTNO.
    EXPECT_EQ(hits(criterion(name, "not in", {"TEMP", "SAL"})).size(), 3);
    // SAL counts as greater than "S" because it starts with the same letter and is longer. For the
    // "between" below, DEPTNO lies above "d" and Emp_Block below "f" in the same way.
    EXPECT_EQ(hits(criterion(name, ">", {"S"})), QStringList({"TEMP", "SAL"}));
    EXPECT_EQ(hits(criterion(name, "between", {"d", "f"})), QStringList({"Emp_Block", "DEPTNO"}));

    // Numbers compare as rounded numbers, halves to the even neighbour.
    EXPECT_EQ(hits(criterion(width, "between", {"10", "20"})), QStringList({"TEMP", "DEPTNO"}));
    EXPECT_EQ(hits(criterion(width, "between", {"15.5", "20.5"})), QStringList({"DEPTNO"}));
    EXPECT_EQ(hits(criterion(width, "between", {"14.5", "21.5"})), QStringList({"TEMP", "DEPTNO", "SAL"}));
    // Shows that widths compare as numbers: as texts, "15" would come before "9" and nothing would
    // match. The same goes for "100" in the last check.
    EXPECT_EQ(hits(criterion(width, ">", {"9"})), QStringList({"TEMP", "DEPTNO", "SAL"}));
    EXPECT_EQ(hits(criterion(width, "<=", {"20"})), QStringList({"TEMP", "DEPTNO"}));
    // 20.4 rounds to 20, so the width 20 passes although it is below the limit as written.
    EXPECT_EQ(hits(criterion(width, ">=", {"20.4"})), QStringList({"DEPTNO", "SAL"}));
    EXPECT_EQ(hits(criterion(width, "<", {"100"})), QStringList({"TEMP", "DEPTNO", "SAL"}))
        << "the form and the block have no width";
}

TEST_F(CriteriaMatching, RelationsTypesAndLists)
{
    // Relations: the items' parent is the block, whose parent is the form.
    EXPECT_EQ(hits(criterion("*ObjectName", "=", {"Emp_Block"}, "Parent")), QStringList({"TEMP", "DEPTNO", "SAL"}));
    EXPECT_EQ(hits(criterion("*ObjectName", "=", {"ORDERS"}, "Parents Parent")),
              QStringList({"TEMP", "DEPTNO", "SAL"}));
    // The block and the three items pass. A missing parent fails the criterion even for "<>", so
    // an object without anything to compare is not a hit.
    EXPECT_EQ(hits(criterion("*ObjectName", "<>", {"x"}, "Parent")).size(), 4) << "the form has no parent";

    const QString blockLabel = FormsObjectTypeTable[size_t(D2FFO_BLOCK)].labelname;
    ASSERT_FALSE(blockLabel.isEmpty());
    EXPECT_EQ(hits(criterion("*ObjectType", "=", {blockLabel})), QStringList({"Emp_Block"}));
    EXPECT_EQ(hits(criterion("Breite", "<>", {"x"})), QStringList()) << "an unknown label has no candidates";

    // All criteria must hold; the passing properties are handed back.
    TOraclePowerSearchProperties list;
    // Both criteria together leave one object: TEMP has an E but its width of 15 is not above 15,
    // and SAL is wide enough but has no E.
    list.Add(criterion("*ObjectName", "contains", {"E"}));
    list.Add(criterion("Width", ">", {"15"}));
    EXPECT_EQ(hits(list), QStringList({"DEPTNO"}));
    QList<TOracleModuleProperty *> props;
    ASSERT_TRUE(list.Matches(deptno, props));
    // One property comes back for each criterion, in the order of the criteria. "*ObjectName"
    // hands back the object's Name property.
    EXPECT_EQ(props, (QList<TOracleModuleProperty *>{deptno->GetProperty(D2FP_NAME), deptno->GetProperty(D2FP_WIDTH)}));
    // The list is filled beforehand to show that a failed match empties it, so callers cannot take
    // old properties for hits.
    props = {deptno->GetProperty(D2FP_NAME)};
    EXPECT_FALSE(list.Matches(sal, props));
    EXPECT_TRUE(props.isEmpty());

    TOraclePowerSearchProperties empty;
    // Without criteria there is nothing to fail, so an empty list accepts all five objects.
    EXPECT_EQ(hits(empty).size(), 5);
}

TEST(PowerSearchCriteriaList, OrderAndCopies)
{
    TOraclePowerSearchProperties list;
    TOraclePowerSearchProperty *a = list.GetSearchProperty(list.Add(criterion("A", "=", {"1"})));
    TOraclePowerSearchProperty *b = list.GetSearchProperty(list.Add(criterion("B", "in", {"1", "2"})));
    EXPECT_EQ(a->Owner(), &list);
    TOraclePowerSearchProperty *neighbour = nullptr;
    // The first entry cannot move up: the call answers false and leaves neighbour null. A move
    // that works reports the entry it changed places with.
    EXPECT_FALSE(list.MoveUp(a, neighbour));
    EXPECT_EQ(neighbour, nullptr);
    EXPECT_TRUE(list.MoveDown(a, neighbour));
    EXPECT_EQ(neighbour, b);
    EXPECT_TRUE(list.IsFirst(b));
    EXPECT_TRUE(list.IsLast(a));

    // The copy holds criteria of its own, in the current order with B first, and they name the
    // copy as their owner. Sharing them would tie it to the list, from which B is deleted next.
    TOraclePowerSearchProperties copy;
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.SearchProperty(0)->GetPropertyName(), QLatin1String("B"));
    EXPECT_EQ(copy.SearchProperty(0)->GetValueCount(), 2);
    EXPECT_EQ(copy.SearchProperty(0)->Owner(), &copy);
    list.Delete(b);
    EXPECT_EQ(list.Count(), 1);
}

TEST(PowerSearchCriteriaFile, LayoutOfTheText)
{
    TOraclePowerSearchProperties list;
    // The layout is compared character by character: lines end in CR LF, the last one has no line
    // end, and an empty list is written as a single closed element.
    EXPECT_EQ(list.GetDataAsString(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                                                     "<PROPERTYSEARCH>\r\n"
                                                     "  <ITEMS/>\r\n"
                                                     "</PROPERTYSEARCH>"));
    // The condition and the second value hold characters that XML reserves, so "<>" has to appear
    // as entities and the quote must not end the attribute.
    list.Add(criterion("Width", "<>", {"1", "a\"b"}, "Parents Parent"));
    EXPECT_EQ(list.GetDataAsString(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                             "<PROPERTYSEARCH>\r\n"
                             "  <ITEMS>\r\n"
                             "    <ITEM PROPERTY=\"Width\" CONDITION=\"&lt;&gt;\" RELATION=\"Parents Parent\">\r\n"
                             "      <VALUES>\r\n"
                             "        <VALUE VAL=\"1\"/>\r\n"
                             "        <VALUE VAL=\"a&quot;b\"/>\r\n"
                             "      </VALUES>\r\n"
                             "    </ITEM>\r\n"
                             "  </ITEMS>\r\n"
                             "</PROPERTYSEARCH>"));
}

TEST(PowerSearchCriteriaFile, RoundTripThroughAFile)
{
    TOraclePowerSearchProperties list;
    // The eleven conditions each get a criterion and the relations take turns by n % 3, so the
    // fourth, ">=", has "Self" again. The values add markup and non-ASCII letters, to test the
    // escaping and the encoding of the file.
    const char *conditions[] = {"=", "<>", ">", ">=", "<", "<=", "in", "not in", "contains", "not contains", "between"};
    const char *relations[] = {"Self", "Parent", "Parents Parent"};
    int n = 0;
    for (const char *condition : conditions) {
        list.Add(criterion(QStringLiteral("P%1").arg(n), condition, {QStringLiteral("v%1").arg(n), "<&>", "äö"},
                           relations[n % 3]));
        ++n;
    }
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("criteria.psx"));
    list.Save(file);
    EXPECT_EQ(list.Filename(), file);

    TOraclePowerSearchProperties read;
    read.Load(file);
    EXPECT_EQ(read.Filename(), file);
    ASSERT_EQ(read.Count(), list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        const TOraclePowerSearchProperty *a = list.SearchProperty(i);
        const TOraclePowerSearchProperty *b = read.SearchProperty(i);
        EXPECT_EQ(b->GetPropertyName(), a->GetPropertyName());
        EXPECT_EQ(b->Condition(), a->Condition());
        EXPECT_EQ(b->Relation(), a->Relation());
        QVariantList va, vb;
        a->GetEditValues(va);
        b->GetEditValues(vb);
        EXPECT_EQ(vb, va) << i;
    }
    // Comparing the whole texts also covers the order of the criteria and whatever the loop does
    // not look at.
    EXPECT_EQ(read.GetDataAsString(), list.GetDataAsString());
}

TEST(PowerSearchCriteriaFile, ReadingOddAndDamagedTexts)
{
    const QString head = QStringLiteral("<?xml version=\"1.0\"?><PROPERTYSEARCH><ITEMS>");
    const QString tail = QStringLiteral("</ITEMS></PROPERTYSEARCH>");
    TOraclePowerSearchProperties list;
    list.SetDataAsString(head
                         + "<ITEM PROPERTY=\"Name\" CONDITION=\"in\" RELATION=\"Parent\"><VALUES><X VAL=\"skipped\"/>"
                           "<VALUE VAL=\"B\"/><VALUE/></VALUES><OTHER/></ITEM><NOTANITEM/>"
                         + tail);
    // Unknown elements are passed over at each level, so one criterion remains of this text.
    ASSERT_EQ(list.Count(), 1);
    QVariantList values;
    list.SearchProperty(0)->GetEditValues(values);
    // X is skipped, and a VALUE without its attribute counts as an empty value. It comes first
    // here although the text has it after "B".
    EXPECT_EQ(values, (QVariantList{QString(), QStringLiteral("B")}));
    EXPECT_EQ(list.SearchProperty(0)->Relation(), psprParent);

    // A failure leaves the criteria as they were.
    const QString good = list.GetDataAsString();
    const struct
    {
        QString text;
        // Null stands for a text that must fail with some message, whose wording is left open
        // because it concerns broken XML.
        const char *error;
    } failures[] = {
        {head + "<ITEM PROPERTY=\"A\" CONDITION=\"=\" RELATION=\"Self\"/>"
                "<ITEM PROPERTY=\"B\" CONDITION=\"like\" RELATION=\"Self\"/>" + tail,
         "invalid condition text!"},
        {head + "<ITEM PROPERTY=\"A\" CONDITION=\"=\"/>" + tail, "invalid relationtext : []"},
        {good.left(good.size() - 30), nullptr},
    };
    // The first text has a valid item before the bad one, which must not stay in the list. In the
    // second a missing RELATION reads as an empty text. The third is cut by 30 characters, which
    // takes off the closing tags of ITEMS and PROPERTYSEARCH but leaves the item whole.
    for (const auto &f : failures) {
        const QString error = errorOf([&] { list.SetDataAsString(f.text); });
        if (f.error)
            EXPECT_EQ(error, QLatin1String(f.error));
        else
            EXPECT_NE(error, QLatin1String("(no error)"));
        EXPECT_EQ(list.GetDataAsString(), good);
    }

    testsupport::TempDir dir;
    dir.write(QStringLiteral("cut.psx"), good.left(good.size() - 30).toUtf8());
    // Gives the list a known file name first, so that the failed load can be seen to keep the name
    // as well as the criteria.
    list.Save(dir.file(QStringLiteral("kept.psx")));
    EXPECT_NE(errorOf([&] { list.Load(dir.file(QStringLiteral("cut.psx"))); }), QLatin1String("(no error)"));
    EXPECT_EQ(list.Filename(), dir.file(QStringLiteral("kept.psx")));
    EXPECT_EQ(list.Count(), 1);

    // An empty text is no damage: it clears the list, unlike the cut text above, which raises and
    // changes nothing.
    list.SetDataAsString(QString());
    EXPECT_EQ(list.Count(), 0);
}

} // namespace searchtest
