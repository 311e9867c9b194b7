// Property values: conversions, lines, edits, links, inheritance and comparison.

#include "fakemodulehost.h"
#include "model/tree/moduleerror.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"

#include <gtest/gtest.h>

namespace treetest {

// The message of the refusal an edit raises.
QString message(const std::function<void()> &edit)
{
    // An edit that goes through yields the text at the end, so a missing refusal fails the
    // comparison with a readable message. Other exception types pass on and fail the test.
    try {
        edit();
    } catch (const OracleModuleException &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// An item EMPNO (handle 20) of a block DEPT (10) in a form (1).
class PropertyValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadMetadata11g();
        root = std::make_unique<TOracleModuleFile>(&host, 1);
        root->SetObjectType(ootD2FFO_FORM_MODULE);
        block = addObject(root->AddNode(ootD2FFO_BLOCK, D2FP_BLOCK), 10, QStringLiteral("DEPT"));
        item = addObject(block->AddNode(ootD2FFO_ITEM, D2FP_ITEM), 20, QStringLiteral("EMPNO"));
    }

    TOracleModuleObject *addObject(TOracleModuleNode *node, qint64 handle, const QString &name)
    {
        TOracleModuleObject *object = node->AddObject(handle);
        object->SetObjectType(node->ObjectType());
        // The host gets the name before the property is added, both as the object's name and as
        // its name property, so that reading either way gives the same text.
        host.names[handle] = name;
        host.values[{handle, D2FP_NAME}] = name;
        object->AddProperty(D2FP_NAME, name);
        return object;
    }

    // A property of the item whose module value is value.
    TOracleModuleProperty *add(qint32 d2xp, const QVariant &value)
    {
        // Stored in the host as well, so that a later re-read finds this value. A second call for
        // the same number adds another property object but replaces the one value in the host.
        host.values[{20, d2xp}] = value;
        return item->AddProperty(d2xp, value);
    }

    // Declared before root, which points to it, so that the tree is destroyed first.
    FakeModuleHost host;
    std::unique_ptr<TOracleModuleFile> root;
    TOracleModuleObject *block = nullptr;
    TOracleModuleObject *item = nullptr;
};

TEST_F(PropertyValues, DisplayValueByDataType)
{
    // Handle 40 gets a name and 41 does not, so asking for the name of 41 throws in the host and
    // the property shows an empty text.
    host.names[40] = QStringLiteral("CANVAS1");
    struct Case
    {
        qint32 d2xp;
        QVariant value;
        TOracleModulePropertyDataType type;
        QString shown;
    };
    // An item type with a known label shows the label (11 is "Chart Item"); 99 has none and is
    // shown as the number.
    const Case cases[] = {
        {D2FP_VISIBLE, true, odtBoolean, BooleanTrueLabel},
        {D2FP_VISIBLE, false, odtBoolean, BooleanFalseLabel},
        {D2FP_ITM_TYP, 11, odtNumber, QStringLiteral("Chart Item")},
        {D2FP_ITM_TYP, 99, odtNumber, QStringLiteral("99")},
        {D2FP_WIDTH, QStringLiteral("120"), odtNumber, QStringLiteral("120")},
        {D2FP_CNV_OBJ, 40, odtObject, QStringLiteral("CANVAS1")},
        {D2FP_CNV_OBJ, 0, odtObject, QString()},
        {D2FP_CNV_OBJ, 41, odtObject, QString()},  // the name cannot be read
        {D2FP_COL_NAM, QStringLiteral("EMPNO"), odtText, QStringLiteral("EMPNO")},
        {0, 7, odtUnknown, QStringLiteral("7")},
    };
    for (const Case &c : cases) {
        TOracleModuleProperty *property = add(c.d2xp, c.value);
        EXPECT_EQ(property->DataType(), c.type) << c.d2xp;
        EXPECT_EQ(property->DisplayValue(), c.shown) << c.d2xp;
        EXPECT_EQ(property->EditValue(), c.shown) << c.d2xp;
    }
    // Values are converted to the data type: the text "120" is kept as the number 120 and the
    // handle 40 as a qint64. The canvas property was added three times (40, 0, 41), so reading 40
    // shows that GetProperty returns the first.
    EXPECT_EQ(item->GetProperty(D2FP_WIDTH)->Value(), QVariant(120));
    EXPECT_EQ(item->GetProperty(D2FP_CNV_OBJ)->Value(), QVariant(qint64(40)));
    EXPECT_EQ(item->GetProperty(D2FP_WIDTH)->DataTypeConstName(), QLatin1String("D2FP_TYP_NUMBER"));
    EXPECT_EQ(item->GetProperty(D2FP_WIDTH)->DisplayName(), QLatin1String("Width"));
    EXPECT_EQ(item->GetProperty(D2FP_ITM_TYP)->D2XPConstName(), QLatin1String("D2FP_ITM_TYP"));
    EXPECT_EQ(item->GetProperty(D2FP_ITM_TYP)->D2XCConstName(), QLatin1String("D2FC_ITTY_CHART"));
    EXPECT_EQ(item->GetProperty(D2FP_WIDTH)->D2XCConstName(), QString());
}

TEST_F(PropertyValues, ChangeStateAndValueImages)
{
    const std::pair<TOraclePropertyChangeType, std::pair<int, const char *>> cases[] = {
        {opctDefault, {53, "-"}}, {opctChanged, {54, "+"}}, {opctInherited, {60, "="}}, {opctChangeInherited, {61, "x"}}};
    for (const auto &[status, expected] : cases) {
        // The host has to hold the status before add(), because the new property is expected to
        // show it at once.
        host.statuses[{20, D2FP_WIDTH}] = status;
        TOracleModuleProperty *property = add(D2FP_WIDTH, 1);
        EXPECT_EQ(property->ChangeType(), status);
        EXPECT_EQ(property->ImageIndexValue(), expected.first);
        EXPECT_EQ(property->ImageValueText(), QLatin1String(expected.second));
        EXPECT_EQ(property->AddLine(QStringLiteral("x"), 0)->ImageIndexValue(), expected.first);
        property->Free();
    }

    // Objects the model adds itself have no handle and keep their state.
    TOracleModuleObject *role = root->AddNode(ootD2FFOEX_MNU_ROLE, d2fp_none)->AddObject(0);
    // The host would report a change for handle 0, yet the property must keep opctDefault: the
    // host's status does not count for objects without a handle.
    host.statuses[{0, D2FP_NAME}] = opctChanged;
    EXPECT_EQ(role->AddProperty(D2FP_NAME, QStringLiteral("CLERK"))->ChangeType(), opctDefault);

    FakeModuleHost sql(mtSQL, QStringLiteral("/s/run.sql"));
    // In a file module property 0 is the file's content, a text, whereas in the Forms module of
    // the fixture it is of unknown type. It shows no state picture even when marked as changed.
    TOracleModuleFile file(&sql, 0);
    TOracleModuleProperty *content = file.AddProperty(0, QStringLiteral("select 1 from dual"));
    content->SetChangeType(opctChanged);
    EXPECT_EQ(content->ImageIndexValue(), -1);
    EXPECT_EQ(content->DisplayName(), QLatin1String("Content"));
    EXPECT_EQ(content->DataType(), odtText);
    EXPECT_TRUE(content->IsSourceCode());

    // File contents are written by the loader's save, not through an API.
    content->SetEditValue(nullptr, QStringLiteral("select 2 from dual"));
    EXPECT_EQ(content->Value(), QVariant(QStringLiteral("select 2 from dual")));
    EXPECT_TRUE(sql.isChanged);
    EXPECT_TRUE(sql.writes.isEmpty());
    EXPECT_FALSE(content->CanInherit());

    // The module type decides what counts as source code: PL/SQL in a plain text file does not.
    FakeModuleHost text(mtText, QStringLiteral("/s/notes.txt"));
    TOracleModuleFile notes(&text, 0);
    EXPECT_FALSE(notes.AddProperty(0, QStringLiteral("begin null; end;"))->IsSourceCode());
}

TEST_F(PropertyValues, MultiLineValuesSplitIntoLines)
{
    // Set before add(), so that the value is split as soon as the property exists.
    host.extractLines = true;
    const QString trigger = QStringLiteral("begin\n  null;\nend;");
    TOracleModuleProperty *text = add(D2FP_TRG_TXT, trigger);
    ASSERT_EQ(text->Lines().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text->Lines()[size_t(i)]->Line(), i);
        EXPECT_EQ(text->Lines()[size_t(i)]->DisplayName(), QStringLiteral("Line (%1)").arg(i + 1));
    }
    EXPECT_EQ(text->Lines()[1]->Text(), QLatin1String("  null;"));
    EXPECT_NE(text->Lines()[0]->TextHL(), text->Lines()[0]->Text());  // "begin" is highlighted
    // Once split, the text is shown by the lines: the property itself displays nothing and is not
    // multi-line, while EditValue() still returns the whole text.
    EXPECT_EQ(text->DisplayValue(), QString());
    EXPECT_FALSE(text->IsMultiline());
    EXPECT_EQ(text->EditValue(), trigger);

    // Plain text lines carry no highlighting; a final line break adds no line.
    TOracleModuleProperty *plain = add(D2FP_COL_NAM, QStringLiteral("one\r\ntwo\n"));
    ASSERT_EQ(plain->Lines().size(), 2u);
    EXPECT_EQ(plain->Lines()[0]->Text(), QLatin1String("one"));
    EXPECT_EQ(plain->Lines()[0]->TextHL(), QLatin1String("one"));

    // A new value re-splits: old lines are announced as deleted, new ones as added,
    // without marking anything changed.
    host.relayed.clear();
    host.values[{20, D2FP_TRG_TXT}] = QStringLiteral("a\nb");
    // Reads the changed host value again. Three old lines go and two new ones come, which makes
    // five notifications with the deletions first.
    text->RevertNoChangeNotification();
    ASSERT_EQ(host.relayed.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(host.relayed[i].type, i < 3 ? omctDeleted : omctAdded);
        EXPECT_FALSE(host.relayed[i].marksChanged);
    }
    // A running load announces no new lines.
    host.relayed.clear();
    host.running = true;
    host.values[{20, D2FP_TRG_TXT}] = QStringLiteral("x\ny");
    text->RevertNoChangeNotification();
    // The two are the deletions of "a" and "b"; "x" and "y" arrive silently.
    EXPECT_EQ(host.relayed.size(), 2u);
    EXPECT_EQ(text->Lines().size(), 2u);
}

TEST_F(PropertyValues, SingleLineProgramTextIsHighlighted)
{
    TOracleModuleProperty *code = add(D2FP_TRG_TXT, QStringLiteral("begin null; end;"));
    TOracleModuleProperty *plain = add(D2FP_COL_NAM, QStringLiteral("begin null; end;"));
    EXPECT_TRUE(code->IsSourceCode());
    EXPECT_FALSE(plain->IsSourceCode());
    EXPECT_NE(code->DisplayValueHL(), code->DisplayValue());
    EXPECT_EQ(plain->DisplayValueHL(), plain->DisplayValue());
    // A highlighted text that is set explicitly takes the place of the derived one.
    plain->SetDisplayValueHL(QStringLiteral("hit"));
    EXPECT_EQ(plain->DisplayValueHL(), QLatin1String("hit"));
}

TEST_F(PropertyValues, BooleanAndNumberEdits)
{
    TOracleModuleProperty *visible = add(D2FP_VISIBLE, false);
    // The displayed label is accepted in another case too, as are "TRUE" and "1".
    for (const QString &text : {BooleanTrueLabel.toUpper(), QStringLiteral("TRUE"), QStringLiteral("1")}) {
        host.values[{20, D2FP_VISIBLE}] = false;
        visible->SetEditValue(nullptr, text);
        EXPECT_EQ(visible->Value(), QVariant(true)) << text.toStdString();
    }
    visible->SetEditValue(nullptr, BooleanFalseLabel.toLower());
    EXPECT_EQ(visible->DisplayValue(), BooleanFalseLabel);
    EXPECT_EQ(message([&] { visible->SetEditValue(nullptr, QStringLiteral("maybe")); }),
              QLatin1String("Invalid value for this property, value needs to be true or false!"));

    TOracleModuleProperty *type = add(D2FP_ITM_TYP, 0);
    // Digits are taken as the number itself; other text is looked up among the value labels
    // without regard to case, so "chart ITEM" gives 11.
    type->SetEditValue(nullptr, QStringLiteral("10"));
    EXPECT_EQ(type->Value(), QVariant(10));
    type->SetEditValue(nullptr, QStringLiteral("chart ITEM"));
    EXPECT_EQ(type->Value(), QVariant(11));
    EXPECT_EQ(type->DisplayValue(), QLatin1String("Chart Item"));
    EXPECT_EQ(message([&] { type->SetEditValue(nullptr, QStringLiteral("no such kind")); }),
              QLatin1String("Invalid value for this property!"));
    // 99999999999 exceeds the largest qint32, 2147483647, and is refused instead of being cut down
    // to a wrong number.
    EXPECT_EQ(message([&] { type->SetEditValue(nullptr, QStringLiteral("99999999999")); }),
              QLatin1String("Invalid value for this property!"));
    // The last write is still the 11, so neither refused edit reached the host.
    EXPECT_EQ(host.writes.last(), QStringLiteral("num 20 %1 11").arg(D2FP_ITM_TYP));
    EXPECT_TRUE(host.isChanged);
}

TEST_F(PropertyValues, ValidValues)
{
    TOraclePropertyValueList values;
    EXPECT_TRUE(add(D2FP_VISIBLE, true)->GetValidValues(values));
    EXPECT_EQ(values, (TOraclePropertyValueList{{BooleanTrueLabel, true}, {BooleanFalseLabel, false}}));

    EXPECT_TRUE(add(D2FP_ITM_TYP, 1)->GetValidValues(values));
    // The property number selects a table row and the row's enumeration selects the value group;
    // the list must follow that group's order.
    const TQVARd2fc_PropVal &group = FormsPropertyValueGroups[size_t(FormsPropertyTable[size_t(D2FP_ITM_TYP)].enumeration)];
    ASSERT_EQ(values.size(), qsizetype(group.values.size()));
    EXPECT_EQ(values[0].text, group.values[0].labelname);
    EXPECT_EQ(values[0].value, QVariant(group.values[0].value));

    // values still holds the item types here, so the check below shows that a refusal empties the
    // list.
    EXPECT_FALSE(add(D2FP_WIDTH, 1)->GetValidValues(values));
    EXPECT_TRUE(values.isEmpty());
    EXPECT_FALSE(add(D2FP_COL_NAM, QString())->GetValidValues(values));
}

TEST_F(PropertyValues, CanvasChosenByName)
{
    host.names[40] = QStringLiteral("CANVAS1");
    host.names[41] = QStringLiteral("CANVAS2");
    host.subObjects[{1, D2FP_CANVAS}] = {{QStringLiteral("CANVAS1"), 40}, {QStringLiteral("CANVAS2"), 41}};
    TOracleModuleProperty *canvas = add(D2FP_CNV_OBJ, 40);
    TOracleModuleProperty *canvasName = add(D2FP_CNV_NAM, QStringLiteral("CANVAS1"));

    TOraclePropertyValueList values;
    EXPECT_TRUE(canvasName->GetValidValues(values));
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0], (TOraclePropertyValueEntry{QString(), QVariant()}));
    EXPECT_EQ(values[2], (TOraclePropertyValueEntry{QStringLiteral("CANVAS2"), QVariant(qint64(41))}));

    // The library keeps the name property in step with the object property.
    host.values[{20, D2FP_CNV_NAM}] = QStringLiteral("CANVAS2");
    // The typed name is matched without regard to case and becomes handle 41, which is written
    // through the object property; the name property is read back, not written. That re-read
    // returns the host value set just above, because the fake does not link the two properties
    // itself.
    canvasName->SetEditValue(nullptr, QStringLiteral("canvas2"));
    EXPECT_EQ(host.writes, QStringList{QStringLiteral("obj 20 %1 41").arg(D2FP_CNV_OBJ)});
    EXPECT_EQ(canvas->Value(), QVariant(qint64(41)));
    EXPECT_EQ(canvas->DisplayValue(), QLatin1String("CANVAS2"));
    EXPECT_EQ(canvasName->Value(), QVariant(QStringLiteral("CANVAS2")));

    // The object property itself takes a name too; "" chooses no canvas.
    host.writes.clear();
    canvas->SetEditValue(nullptr, QString());
    EXPECT_EQ(host.writes, QStringList{QStringLiteral("obj 20 %1 0").arg(D2FP_CNV_OBJ)});
    // Unlike the name property, the object property needs a handle, so an unknown name is an error
    // here.
    EXPECT_EQ(message([&] { canvas->SetEditValue(nullptr, QStringLiteral("NOWHERE")); }),
              QLatin1String("No valid value found for this object-property, can't be edided!"));

    // A name that no canvas has is written as text.
    host.writes.clear();
    canvasName->SetEditValue(nullptr, QStringLiteral("LATER"));
    EXPECT_EQ(host.writes, QStringList{QStringLiteral("text 20 %1 LATER").arg(D2FP_CNV_NAM)});

    // Without the object property in the tree the handle is written directly.
    canvas->Free();
    // canvas points to a freed property from here until add() assigns a new one below.
    host.writes.clear();
    host.values[{20, D2FP_CNV_NAM}] = QStringLiteral("CANVAS1");
    canvasName->SetEditValue(nullptr, QStringLiteral("CANVAS1"));
    EXPECT_EQ(host.writes, QStringList{QStringLiteral("obj 20 %1 40").arg(D2FP_CNV_OBJ)});
    EXPECT_EQ(canvasName->Value(), QVariant(QStringLiteral("CANVAS1")));
    canvas = add(D2FP_CNV_OBJ, 40);

    // Object properties outside the link table cannot be edited.
    TOracleModuleProperty *owner = add(D2FP_OWNER, 10);
    EXPECT_EQ(owner->CanEdit(), opcNo);
    EXPECT_EQ(canvas->CanEdit(), opcYes);
    EXPECT_EQ(message([&] { owner->SetValue(nullptr, QVariant(qint64(11))); }), QLatin1String("Property is read only!"));
}

TEST_F(PropertyValues, SynchronizedItemListLeavesOutTheItemItself)
{
    // The siblings are listed under the block, handle 10. EMPNO is the item itself and drops out,
    // which leaves the empty entry and ENAME.
    host.subObjects[{10, D2FP_ITEM}] = {{QStringLiteral("EMPNO"), 20}, {QStringLiteral("ENAME"), 21}};
    TOraclePropertyValueList values;
    EXPECT_TRUE(add(D2FP_SYNC_ITM_NAM, QString())->GetValidValues(values));
    EXPECT_EQ(values, (TOraclePropertyValueList{{QString(), QVariant()}, {QStringLiteral("ENAME"), qint64(21)}}));
}

TEST_F(PropertyValues, RenamingThroughTheNameProperty)
{
    TOracleModuleProperty *name = item->GetProperty(D2FP_NAME);
    int propertyCalls = 0;
    int objectCalls = 0;
    // Just its address is used, as the identity of the sender that the callbacks must receive
    // unchanged.
    int editor = 0;
    TOracleModuleSubscriber view;
    name->Subscribe(view, [&](TOracleChangeSender s, TOracleModuleBase *, TOracleModuleChangeType) {
        EXPECT_EQ(s, &editor);
        ++propertyCalls;
    });
    item->Subscribe(view, [&](TOracleChangeSender s, TOracleModuleBase *, TOracleModuleChangeType) {
        EXPECT_EQ(s, &editor);
        ++objectCalls;
    });

    // One edit of the name reaches the subscribers of the property and those of the object, once
    // each. The display name can follow because the host renames the object when its name property
    // is written.
    name->SetValue(&editor, QStringLiteral("EMP_NO"));
    EXPECT_EQ(item->DisplayName(), QLatin1String("EMP_NO"));
    EXPECT_EQ(propertyCalls, 1);
    EXPECT_EQ(objectCalls, 1);
    EXPECT_EQ(host.writes, QStringList{QStringLiteral("text 20 %1 EMP_NO").arg(D2FP_NAME)});
}

TEST_F(PropertyValues, RefusedWrites)
{
    TOracleModuleProperty *width = add(D2FP_WIDTH, 1);
    TOracleModuleProperty *unknown = add(0, 7);
    host.readOnly = true;
    EXPECT_EQ(message([&] { width->SetValue(nullptr, 2); }), QLatin1String("Property is read only!"));
    EXPECT_FALSE(width->CanInherit());
    host.readOnly = false;
    EXPECT_EQ(message([&] { unknown->SetValue(nullptr, 2); }),
              QLatin1String("unknown property types can not be edited!"));
    EXPECT_EQ(message([&] { unknown->SetEditValue(nullptr, QStringLiteral("2")); }),
              QLatin1String("Unknown property datatype!"));
    // Refusals come before any write, so the log must be empty after the three refused edits.
    EXPECT_TRUE(host.writes.isEmpty());
}

TEST_F(PropertyValues, EditOfAFreedModuleReloadsFirst)
{
    TOracleModuleProperty *width = add(D2FP_WIDTH, 1);
    // No handle now but one earlier, in a freed module: that combination asks for a reload instead
    // of refusing the edit.
    item->SetOracleObject(0);
    item->SetHadOracleObject(true);
    host.freed = true;
    EXPECT_EQ(width->CanEdit(), opcNeedsReload);
    // Stands for the loader giving the object its handle back. Without it the edit would have no
    // object to write to after the reload.
    host.onReload = [&] { item->SetOracleObject(20); };
    width->SetValue(nullptr, 5);
    EXPECT_EQ(host.reloads, 1);
    EXPECT_EQ(host.writes, QStringList{QStringLiteral("num 20 %1 5").arg(D2FP_WIDTH)});

    // With no earlier handle on record there is nothing a reload could bring back, so the edit is
    // refused.
    item->SetOracleObject(0);
    item->SetHadOracleObject(false);
    EXPECT_EQ(message([&] { width->SetValue(nullptr, 6); }), QLatin1String("Property is read only!"));
}

TEST_F(PropertyValues, InheritResetsAndRereads)
{
    TOracleModuleProperty *width = add(D2FP_WIDTH, 50);
    host.inherited[{20, D2FP_WIDTH}] = 10;
    EXPECT_TRUE(width->CanInherit());
    // The host changes value and state, and the property must then take over both: 50 becomes 10
    // and the state opctInherited, with a single logged write.
    width->InheritProperty(nullptr);
    EXPECT_EQ(host.writes, QStringList{QStringLiteral("inherit 20 %1").arg(D2FP_WIDTH)});
    EXPECT_EQ(width->Value(), QVariant(10));
    EXPECT_EQ(width->ChangeType(), opctInherited);
}

TEST_F(PropertyValues, ComparisonOptions)
{
    struct Case
    {
        qint32 d2xp;
        const char *a;
        const char *b;
        bool ignCase;
        bool ignWhitespace;
        bool ignComments;
        bool different;
    };
    const Case cases[] = {
        {D2FP_TRG_TXT, "begin null; end;", "begin  null;   end;", false, false, false, true},
        {D2FP_TRG_TXT, "begin null; end;", "begin  null;   end;", false, true, false, false},
        {D2FP_TRG_TXT, "begin null; end;", "BEGIN NULL; END;", true, false, false, false},
        {D2FP_TRG_TXT, "begin null; /* x */ end;", "begin null;  end;", false, true, true, false},
        {D2FP_TRG_TXT, "begin null; end;", "begin nul; end;", false, true, true, true},
        {D2FP_COL_NAM, "a b", "a  b", false, true, true, true},
        {D2FP_COL_NAM, "Ab", "aB", true, false, false, false},
    };
    for (const Case &c : cases) {
        TOracleModuleProperty *a = add(c.d2xp, QString::fromLatin1(c.a));
        TOracleModuleProperty *b = add(c.d2xp, QString::fromLatin1(c.b));
        EXPECT_EQ(a->isValueDifferent(b, c.ignCase, c.ignWhitespace, c.ignComments), c.different) << c.a << " / " << c.b;
    }

    // The values are equal and just the state differs. isDifferent counts that as a difference
    // unless its last argument is true; isValueDifferent does not look at the state.
    TOracleModuleProperty *a = add(D2FP_WIDTH, 1);
    TOracleModuleProperty *b = add(D2FP_WIDTH, 1);
    b->SetChangeType(opctChanged);
    EXPECT_FALSE(a->isValueDifferent(b, false, false, false));
    EXPECT_TRUE(a->isDifferent(b, false, false, false, false));
    EXPECT_FALSE(a->isDifferent(b, false, false, false, true));
}

TEST_F(PropertyValues, SplitValuesCompareAndCopyInFull)
{
    host.extractLines = true;
    TOracleModuleProperty *mine = add(D2FP_TRG_TXT, QStringLiteral("begin\n  null;\nend;"));
    TOracleModuleObject *other = addObject(item->ParentNode(), 21, QStringLiteral("ENAME"));
    host.values[{21, D2FP_TRG_TXT}] = QStringLiteral("begin\n  x := 1;\nend;");
    // Marked as changed, so the copy writes the text directly; a default value would be inherited
    // first.
    host.statuses[{21, D2FP_TRG_TXT}] = opctChanged;
    TOracleModuleProperty *theirs = other->AddProperty(D2FP_TRG_TXT, host.values[{21, D2FP_TRG_TXT}]);
    ASSERT_EQ(mine->DisplayValue(), theirs->DisplayValue());  // both split, both empty

    // Comparing what is displayed would find the two equal, so the full texts have to be compared.
    EXPECT_TRUE(mine->isValueDifferent(theirs, false, false, false));
    mine->SetValue(nullptr, theirs);
    EXPECT_EQ(host.writes, QStringList{QStringLiteral("text 20 %1 begin\n  x := 1;\nend;").arg(D2FP_TRG_TXT)});
    EXPECT_EQ(mine->EditValue(), theirs->EditValue());
}

TEST_F(PropertyValues, CopyOfADefaultValueInheritsFirst)
{
    TOracleModuleProperty *mine = add(D2FP_WIDTH, 50);
    TOracleModuleObject *other = addObject(item->ParentNode(), 21, QStringLiteral("ENAME"));
    // The other property is in the default state, so inheriting must lead to that same state for
    // the first copy to need no further write.
    host.inheritedStatus = opctDefault;
    host.inherited[{20, D2FP_WIDTH}] = 10;

    // Inheriting already gives the same value and state: nothing more is written.
    host.values[{21, D2FP_WIDTH}] = 10;
    mine->SetValue(nullptr, other->AddProperty(D2FP_WIDTH, 10));
    EXPECT_EQ(host.writes, QStringList{QStringLiteral("inherit 20 %1").arg(D2FP_WIDTH)});
    EXPECT_EQ(mine->Value(), QVariant(10));

    // Otherwise the value is written after inheriting.
    host.writes.clear();
    host.values[{21, D2FP_WIDTH}] = 30;
    // Inheriting gives 10, which is not 30, so a write follows. The order matters: inheriting last
    // would put the 10 back.
    mine->SetValue(nullptr, other->AddProperty(D2FP_WIDTH, 30));
    EXPECT_EQ(host.writes, (QStringList{QStringLiteral("inherit 20 %1").arg(D2FP_WIDTH),
                                        QStringLiteral("num 20 %1 30").arg(D2FP_WIDTH)}));
    EXPECT_EQ(mine->Value(), QVariant(30));
}

class ReportsPropertyValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadMetadata11g();
        root = std::make_unique<TOracleModuleFile>(&host, 1);
        root->SetObjectType(ootD2RRO_REPORT_MODULE);
    }
    TOracleModuleProperty *add(qint32 d2xp, const QVariant &value)
    {
        // Handle 1 is the report itself; these tests need no objects below it.
        host.values[{1, d2xp}] = value;
        return root->AddProperty(d2xp, value);
    }
    FakeModuleHost host{mtOracleReports, QStringLiteral("/r/sales.rdf")};
    std::unique_ptr<TOracleModuleFile> root;
};

TEST_F(ReportsPropertyValues, ValuesTypesAndProgramText)
{
    // The numbers are looked up by constant name in the loaded metadata, so the fixture has to
    // load it first.
    const qint32 unitType = ReportsPropertyNumber(QStringLiteral("D2RP_PGU_TYPE"));
    const qint32 created = ReportsPropertyNumber(QStringLiteral("D2RP_CREATION_DATE"));
    const qint32 visible = ReportsPropertyNumber(QStringLiteral("D2RP_VISIBLE"));

    TOracleModuleProperty *type = add(unitType, 0);
    EXPECT_EQ(type->DataType(), odtNumber);
    EXPECT_EQ(type->DisplayValue(), ReportsValueLabel(unitType, 0));
    EXPECT_EQ(type->D2XCConstName(), ReportsValueConstantName(unitType, 0));
    EXPECT_EQ(add(unitType, 999)->DisplayValue(), QLatin1String("999"));
    EXPECT_EQ(add(D2RP_WIDTH, 612)->DisplayValue(), QLatin1String("612"));

    const QDateTime when(QDate(2024, 3, 1), QTime(12, 30, 15));
    TOracleModuleProperty *date = add(created, when);
    EXPECT_EQ(date->DataType(), odtDate);
    EXPECT_FALSE(date->DisplayValue().isEmpty());
    // The displayed text of a date must be accepted as input again; the log then holds exactly one
    // write. Just the start of that entry is compared, not its date text.
    date->SetEditValue(nullptr, date->DisplayValue());
    EXPECT_EQ(host.writes.size(), 1);
    EXPECT_TRUE(host.writes[0].startsWith(QStringLiteral("date 1 %1").arg(created)));
    EXPECT_EQ(message([&] { date->SetEditValue(nullptr, QStringLiteral("not a date")); }),
              QLatin1String("Invalid value for this property!"));

    EXPECT_EQ(add(visible, true)->DataTypeConstName(), QLatin1String("D2RP_TYP_NBOOLEAN"));
    EXPECT_TRUE(add(D2RP_PGU_TXT, QString())->IsSourceCode());
    EXPECT_FALSE(add(D2RP_NAME, QString())->IsSourceCode());
    // Reports numbers are looked up in the Reports table, not the Forms one.
    const qint32 formsProgramText = D2FP_PGU_TXT;
    // The check says something only if the Forms number also exists in Reports and is not one of
    // the three Reports properties named here.
    if (formsProgramText <= D2RP_MAX && formsProgramText != D2RP_PGU_TXT && formsProgramText != D2RP_QRY_TXT
        && formsProgramText != D2RP_LOV_QRY) {
        EXPECT_FALSE(add(formsProgramText, 0)->IsSourceCode());
    }
}

TEST_F(ReportsPropertyValues, InheritingIsRefused)
{
    TOracleModuleProperty *width = add(D2RP_WIDTH, 612);
    // The exception comes before the host is called: an inherit entry in the log would mean that
    // the module was touched.
    EXPECT_THROW(width->InheritProperty(nullptr), OracleModuleException);
    EXPECT_TRUE(host.writes.isEmpty());
}

} // namespace treetest
