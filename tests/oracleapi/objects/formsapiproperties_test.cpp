/*
 * Checks how object properties are read, written, inherited and described through m_api, using
 * sample modules. A typical test calls open() to pick a library version, load() to get a module
 * handle, and item() or find() to get from there to an object, then makes Generic_ or Property_
 * calls on that handle. Expected failures run inside raisedBy(), which returns the
 * FormsAPIException so that its message and ErrorCode can be compared. Tests that loop over
 * versions reset m_api at the end of a round and load everything again. The later tests also
 * provoke failures, either with handles that have gone stale or by setting STANDIN_FAIL.
 */
#include "objects_fixture.h"

#include "oracleapi/metadata/formsmetadata.h"

#include <gtest/gtest.h>

#include <functional>

using objectsfixture::FormsObjectsTest;

namespace propertiestest {

// Every property an object has, with its value as the library types it.
QList<QPair<int, QVariant>> valuesOf(TFormsAPI &api, d2fob obj)
{
    QList<QPair<int, QVariant>> values;
    // Property numbers run from 1 up to and including D2FP_MAX. The pairs come out in ascending
    // order, so two snapshots of one object can be compared directly with ==.
    for (int pnum = 1; pnum <= D2FP_MAX; ++pnum)
        if (api.Generic_HasProp(obj, pnum))
            values.append({pnum, api.Generic_GetValue(obj, pnum, false)});
    return values;
}

// Properties the library computes or keeps itself: they read but never write.
bool isComputed(int pnum)
{
    // The number is used as a table index without a check, so it must be a valid property number;
    // a negative one would turn into a huge size_t.
    const QString name = FormsPropertyTable[size_t(pnum)].propname;
    // The decision rests on the name alone: D2FP_PAR_FLNAM matches by its prefix, while D2FP_NAME
    // matches neither pattern and has to be excluded by the caller.
    return name.endsWith(QLatin1String("_COUNT")) || name.startsWith(QLatin1String("D2FP_PAR_"));
}

} // namespace propertiestest

// A round trip over the sample files: take a snapshot of an object's properties, ask for the
// status of each, write the values back, and compare with a second snapshot. The nested traces put
// version, file and property into a failure message, which the bare values would not reveal.
TEST_F(FormsObjectsTest, EveryPropertyOfTheSamplesReadsWithItsStateAndWritesBack)
{
    for (const char *version : {"6i", "10gR2", "12c"}) {
        open(QString::fromLatin1(version));
        for (const QString &name : {QStringLiteral("orders.fmb"), QStringLiteral("orders_menu.mmb"),
                                   QStringLiteral("standard.olb"), QStringLiteral("orders_lib.pll")}) {
            SCOPED_TRACE(std::string(version) + ' ' + name.toStdString());
            const d2fob module = load(name);
            // Only the handles are needed here, so the walk is asked to leave out the path texts.
            const TFormsObjectList objects = m_api->api_getallobjects(module, false);
            // The walk lists the module itself first, so a size above 1 means it has contents too.
            // Without this check an empty walk would let the loops below pass with nothing tested.
            ASSERT_GT(objects.size(), 1);
            for (const TFormsObjectEntry &entry : objects) {
                // The loop below runs over this copy, so the writes inside it cannot disturb the
                // iteration, and the copy remains as the reference for the final comparison.
                const auto before = propertiestest::valuesOf(*m_api, entry.object);
                for (const auto &[pnum, value] : before) {
                    SCOPED_TRACE(FormsPropertyTable[size_t(pnum)].propname.toStdString());
                    // The value must arrive in the Qt type that matches the property's declared
                    // type. Types other than number, text and Boolean are read but not checked
                    // here.
                    const int type = m_api->Property_GetPropType(pnum);
                    if (type == D2FP_TYP_NUMBER) {
                        EXPECT_EQ(value.typeId(), QMetaType::Int);
                    } else if (type == D2FP_TYP_TEXT) {
                        EXPECT_EQ(value.typeId(), QMetaType::QString);
                    } else if (type == D2FP_TYP_BOOLEAN) {
                        EXPECT_EQ(value.typeId(), QMetaType::Bool);
                    }
                    // The returned status is ignored on purpose. Finding it out can involve
                    // changing the property for a moment and restoring it, and the comparison
                    // after the loop would show a value that was not put back.
                    m_api->Generic_GetPropertyStatus(entry.object, pnum);
                    // Object references, computed properties and the name are only read. The rest
                    // are handed back exactly the QVariant that was read, so a conversion that
                    // loses something on the way shows up in the second snapshot.
                    if (type != D2FP_TYP_OBJECT && !propertiestest::isComputed(pnum) && pnum != D2FP_NAME)
                        m_api->Generic_SetValue(entry.object, pnum, value);
                }
                // Neither the status questions nor writing the same values changed anything.
                EXPECT_EQ(propertiestest::valuesOf(*m_api, entry.object), before);
            }
        }
        // The next round opens another version, so this one's API is let go first. The module
        // handles from this round must not be used after this point.
        m_api.reset();
    }
}

// Compares an item defined in the form itself with one subclassed from the module STANDARD.
// Without a parent, the text property reads as an empty string and the number as -1; neither read
// raises an exception.
TEST_F(FormsObjectsTest, ParentModulePropertiesOfObjectsThatAreNotSubclassed)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob plain = item(form, QStringLiteral("ORDERS"), QStringLiteral("TOTAL"));
    const d2fob subclassed = item(form, QStringLiteral("ORDERS"), QStringLiteral("BTN_SAVE"));
    // Both preconditions come from the sample form. If either item changed its nature there, the
    // expectations below would no longer test the difference.
    ASSERT_FALSE(m_api->Generic_IsSubclassed(plain));
    ASSERT_TRUE(m_api->Generic_IsSubclassed(subclassed));

    EXPECT_EQ(m_api->Generic_GetTextProp(plain, D2FP_PAR_FLNAM), QString());
    EXPECT_EQ(m_api->Generic_GetNumProp(plain, D2FP_PAR_MODSTR), -1);
    EXPECT_EQ(m_api->Generic_GetTextProp(subclassed, D2FP_PAR_MODULE), QStringLiteral("STANDARD"));
    EXPECT_NE(m_api->Generic_GetNumProp(subclassed, D2FP_PAR_MODSTR), -1);
    // Parent-module properties are never inherited and are default before Forms 6i.
    EXPECT_FALSE(m_api->Generic_IspropInherited(subclassed, D2FP_PAR_MODULE));
}

TEST_F(FormsObjectsTest, TextsAreStoredWithLineFeedsOnly)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob trigger = find(form, QStringLiteral("KEY-COMMIT"), D2FFO_TRIGGER);
    // The text holds two CR LF pairs, one between the statements and one at the very end. Both
    // must come back as a single line feed, so the text read is two characters shorter than the
    // text written.
    m_api->Generic_SetTextProp(trigger, D2FP_TRG_TXT, QStringLiteral("check_order;\r\nCOMMIT_FORM;\r\n"));
    EXPECT_EQ(m_api->Generic_GetTextProp(trigger, D2FP_TRG_TXT), QStringLiteral("check_order;\nCOMMIT_FORM;\n"));
}

TEST_F(FormsObjectsTest, ClearingAReferenceClearsItsName)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob customer = item(form, QStringLiteral("ORDERS"), QStringLiteral("CUSTOMER_ID"));
    // The item has to start out with a reference, otherwise clearing it would change nothing and
    // the checks below would pass for the wrong reason.
    ASSERT_NE(m_api->Generic_GetObjProp(customer, D2FP_LOV_OBJ), 0u);
    // Handle 0 stands for no object. Only the reference is written; the name property has to
    // follow without a write of its own.
    m_api->Generic_SetObjProp(customer, D2FP_LOV_OBJ, 0);
    EXPECT_EQ(m_api->Generic_GetTextProp(customer, D2FP_LOV_NAM), QString());
    EXPECT_EQ(m_api->Generic_GetObjProp(customer, D2FP_LOV_OBJ), 0u);

    // A list property has no name to clear: the library's refusal stands.
    const FormsAPIException e = raisedBy([&] { m_api->Generic_SetObjProp(form, D2FP_BLOCK, 0); });
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("failed to set object property ")));
}

TEST_F(FormsObjectsTest, ListElementsReportTheirOwnType)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob status = item(form, QStringLiteral("ORDERS"), QStringLiteral("STATUS"));
    // Passing a list property limits the result to that one list; 0 in its place would return the
    // owned children of all kinds.
    const TFormsObjectList elements = m_api->API_GetSubObjects(status, D2FP_LIST_ELEM, true);
    // This has to stop the test on a mismatch, because the next lines index the list directly.
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(m_api->Generic_QueryType(elements[0].object), D2FFO_LIST_ELEMENT);
    // Named by their label; their type has no constant name.
    EXPECT_EQ(elements[1].text, QStringLiteral("Shipped"));
    EXPECT_EQ(m_api->Generic_GetConstName(D2FFO_LIST_ELEMENT), QString());
    EXPECT_EQ(m_api->Generic_GetConstName(D2FFO_BLOCK), QStringLiteral("D2FFO_BLOCK"));
}

TEST_F(FormsObjectsTest, FindingObjects)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    // A name that does not exist is an ordinary answer of 0, not an exception, so callers have to
    // test the handle before using it.
    EXPECT_EQ(m_api->Generic_FindObj(form, QStringLiteral("NO_SUCH_BLOCK"), D2FFO_BLOCK), 0u);
    const d2fob block = find(form, QStringLiteral("ORDERS"), D2FFO_BLOCK);
    // The owning module is found from any depth, here from a block directly below the form and
    // from an item one level further down. The form itself has no module above it and gives 0.
    EXPECT_EQ(m_api->API_GetModule(block), form);
    EXPECT_EQ(m_api->API_GetModule(item(form, QStringLiteral("ORDERS"), QStringLiteral("ID"))), form);
    EXPECT_EQ(m_api->API_GetModule(form), 0u);

    // The first sibling, in chain order, whose item type is a push button.
    const int button = TryGetConstantValue(QStringLiteral("D2FC_ITTY_PB"));
    // The name says where in the chain to start, not what to find: from TOTAL onwards the search
    // reaches BTN_SAVE, the first item whose type matches.
    EXPECT_EQ(m_api->Generic_FindObjByType(block, QStringLiteral("TOTAL"), D2FFO_ITEM, D2FP_ITM_TYP, button),
              item(form, QStringLiteral("ORDERS"), QStringLiteral("BTN_SAVE")));
    // Two ways to find nothing, both answered with 0: a value that no sibling from TOTAL onwards
    // has, and a starting name that does not exist in the block.
    EXPECT_EQ(m_api->Generic_FindObjByType(block, QStringLiteral("TOTAL"), D2FFO_ITEM, D2FP_ITM_TYP, 4711), 0u);
    EXPECT_EQ(m_api->Generic_FindObjByType(block, QStringLiteral("NOPE"), D2FFO_ITEM, D2FP_ITM_TYP, button), 0u);
}

TEST_F(FormsObjectsTest, CreatingMovingCopyingAndDestroying)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob block = m_api->Generic_Create(form, QStringLiteral("extra"), D2FFO_BLOCK);
    // The name was given in lower case and is stored in upper case, so later lookups and
    // comparisons have to use EXTRA.
    EXPECT_EQ(m_api->API_GetObjectName(block), QStringLiteral("EXTRA"));
    const d2fob first = m_api->Generic_Create(block, QStringLiteral("A"), D2FFO_ITEM);
    const d2fob second = m_api->Generic_Create(block, QStringLiteral("B"), D2FFO_ITEM);
    // The first argument is moved to stand directly before the second. The items were created as
    // A, B and the chain then reads B, A.
    m_api->Generic_Move(second, first);
    EXPECT_EQ(m_api->API_GetSubObjects(block, D2FP_ITEM, true),
              (TFormsObjectList{{QStringLiteral("B"), second}, {QStringLiteral("A"), first}}));

    // Both ways of copying take the new owner, the source and the new name, and for an item both
    // use that name. Replicating a subclassed object group behaves differently, as a later test
    // shows.
    const d2fob copy = m_api->Generic_Duplicate(block, first, QStringLiteral("C"));
    const d2fob replica = m_api->Generic_Replicate(block, first, QStringLiteral("D"));
    EXPECT_EQ(m_api->API_GetObjectName(copy), QStringLiteral("C"));
    EXPECT_EQ(m_api->API_GetObjectName(replica), QStringLiteral("D"));

    // Only the block is destroyed explicitly. Its items go with it, which is why the handles of
    // first and copy are expected to be refused as well.
    m_api->Generic_Destroy(block);
    // The destroyed objects are gone: their handles are refused, not crashed on.
    for (const d2fob gone : {block, first, copy}) {
        const FormsAPIException e = raisedBy([&] { m_api->Generic_QueryType(gone); });
        // The message is built from the wrapper's own line, a CR LF and the library's status text.
        // Only the start of that status is compared, so the exact code may differ between the
        // handles.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("failed to query type\r\nAPI-00"))) << e.message().toStdString();
        EXPECT_GT(e.ErrorCode, 0);
    }
    EXPECT_EQ(m_api->Generic_FindObj(form, QStringLiteral("EXTRA"), D2FFO_BLOCK), 0u);
}

TEST_F(FormsObjectsTest, CreatingThroughThePerTypeEntryPointsOfOldVersions)
{
    open(QStringLiteral("60"));
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob block = m_api->Generic_Create(form, QStringLiteral("EXTRA"), D2FFO_BLOCK);
    // This local name hides the fixture's item() helper for the rest of the test, so further
    // lookups here have to go through find().
    const d2fob item = m_api->Generic_Create(block, QStringLiteral("X"), D2FFO_ITEM);
    EXPECT_EQ(m_api->Generic_QueryType(item), D2FFO_ITEM);
    const d2fob source = find(form, QStringLiteral("PC_TEXT_ITEM"), D2FFO_PROP_CLASS);
    // The source is a property class and not another item, so subclassing has to accept a source
    // of a different type from its target.
    m_api->Generic_SubClass(item, source, false);
    EXPECT_TRUE(m_api->Generic_IsSubclassed(item));
    // A type without a create entry point is refused with the library's failure.
    const FormsAPIException e = raisedBy([&] { m_api->Generic_Create(form, QStringLiteral("P"), D2FFO_POINT); });
    EXPECT_EQ(e.message(), QStringLiteral("failed to create object\r\n") + statusLine(D2FS_FAIL));
}

TEST_F(FormsObjectsTest, VersionGatesOfCopiesAndUnsubclassing)
{
    // What a version is expected to support: duplicates tells whether Generic_Duplicate works,
    // unsubclasses whether Generic_UnSubClass does. The three rows cover neither, only the first,
    // and both.
    struct Case
    {
        const char *version;
        bool duplicates;
        bool unsubclasses;
    };
    for (const Case c : {Case{"52", false, false}, Case{"10gR2", true, false}, Case{"11g", true, true}}) {
        SCOPED_TRACE(c.version);
        open(QString::fromLatin1(c.version));
        const d2fob form = load(QStringLiteral("orders.fmb"));
        const d2fob block = find(form, QStringLiteral("ORDERS"), D2FFO_BLOCK);
        // The sample's ID item must already be subclassed, because the refused case below checks
        // that it still is.
        const d2fob id = item(form, QStringLiteral("ORDERS"), QStringLiteral("ID"));
        if (c.duplicates) {
            EXPECT_NE(m_api->Generic_Duplicate(block, id, QStringLiteral("ID2")), 0u);
        } else {
            const FormsAPIException e = raisedBy([&] { m_api->Generic_Duplicate(block, id, QStringLiteral("ID2")); });
            // The status is the one for a function that is not implemented, which distinguishes a
            // missing feature from a copy that was tried and failed.
            EXPECT_EQ(e.message(), QStringLiteral("failed to duplicate\r\n") + statusLine(D2FS_NOTIMPLEMENTED));
        }
        if (c.unsubclasses) {
            // Where the call is supported it returns normally and the link to the source is gone
            // afterwards.
            m_api->Generic_UnSubClass(id);
            EXPECT_FALSE(m_api->Generic_IsSubclassed(id));
        } else {
            const FormsAPIException e = raisedBy([&] { m_api->Generic_UnSubClass(id); });
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Not Implemented in versions before Forms11g\r\n")));
            EXPECT_EQ(e.ErrorCode, D2FS_NOTIMPLEMENTED);
            // A refusal must leave the object as it was, so the item is still subclassed after the
            // exception.
            EXPECT_TRUE(m_api->Generic_IsSubclassed(id));
        }
        m_api.reset();
    }
}

TEST_F(FormsObjectsTest, SubclassingRecordsTheSourceFile)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob olb = load(QStringLiteral("standard.olb"));
    // The lookup is given a lower-case name and still has to find the library's item, as the label
    // check at the end of the loop confirms.
    const d2fob source = m_api->ObjectLib_FindObjByName(olb, QStringLiteral("std_exit"), D2FFO_ITEM);
    const d2fob block = find(form, QStringLiteral("ORDERS"), D2FFO_BLOCK);
    // Each round creates its own target, so what the first one recorded cannot carry over into the
    // second.
    for (const bool keeppath : {true, false}) {
        const d2fob target = m_api->Generic_Create(block, keeppath ? QStringLiteral("KEEP") : QStringLiteral("NOKEEP"),
                                                   D2FFO_ITEM);
        m_api->Generic_SubClass(target, source, keeppath);
        EXPECT_TRUE(m_api->Generic_IsSubclassed(target));
        // The file name is recorded in both rounds; the flag decides only about the directory.
        // With it the path is the work directory including a closing slash, without it the path
        // stays empty.
        EXPECT_EQ(m_api->Generic_GetTextProp(target, D2FP_PAR_FLNAM), QStringLiteral("standard.olb"));
        EXPECT_EQ(m_api->Generic_GetTextProp(target, D2FP_PAR_FLPATH), keeppath ? m_work.path() + QLatin1Char('/')
                                                                                 : QString());
        // The label was never set on the target, so reading Exit shows that the value comes from
        // the source object.
        EXPECT_EQ(m_api->Generic_GetTextProp(target, D2FP_LABEL), QStringLiteral("Exit"));
    }
}

TEST_F(FormsObjectsTest, PropertyStatusOfDefaultChangedAndInheritedProperties)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob olb = load(QStringLiteral("standard.olb"));
    const d2fob source = m_api->ObjectLib_FindObjByName(olb, QStringLiteral("STD_BUTTON"), D2FFO_ITEM);
    // A subclassed button whose source lives in this process, so that the
    // library can inherit from it.
    const d2fob button = m_api->Generic_Create(find(form, QStringLiteral("ORDERS"), D2FFO_BLOCK),
                                               QStringLiteral("PROBE"), D2FFO_ITEM);
    m_api->Generic_SubClass(button, source, false);
    // Written after subclassing, so that it overrides the inherited width. The height is left
    // alone and stays inherited, which gives the test one property of each kind on the same
    // button.
    m_api->Generic_SetNumProp(button, D2FP_WIDTH, 123);
    const d2fob total = item(form, QStringLiteral("ORDERS"), QStringLiteral("TOTAL"));

    // One question and its answer: the object, the property number and the status expected for
    // that pair.
    struct Case
    {
        d2fob obj;
        qint32 pnum;
        TPropertyStatus expected;
    };
    // The button supplies the two statuses that need a source: height inherited, width overridden.
    // TOTAL supplies the two without inheritance: a width that was set and a required flag still
    // at its default.
    for (const Case c : {Case{button, D2FP_HEIGHT, ppsInherited}, Case{button, D2FP_WIDTH, ppsChangeInherited},
                         Case{total, D2FP_WIDTH, ppsChanged}, Case{total, D2FP_REQUIRED, ppsDefault}}) {
        SCOPED_TRACE(FormsPropertyTable[size_t(c.pnum)].propname.toStdString());
        const QVariant before = m_api->Generic_GetValue(c.obj, c.pnum, false);
        EXPECT_EQ(m_api->Generic_GetPropertyStatus(c.obj, c.pnum), c.expected);
        // The question leaves the value as it was.
        EXPECT_EQ(m_api->Generic_GetValue(c.obj, c.pnum, false), before);
    }
    EXPECT_EQ(m_api->Generic_GetNumProp(button, D2FP_WIDTH), 123);
    EXPECT_TRUE(m_api->Generic_IspropChangeInherited(button, D2FP_WIDTH));
    // The button is called PROBE and its source STD_BUTTON, yet a differing name does not count as
    // a change to an inherited property.
    EXPECT_FALSE(m_api->Generic_IspropChangeInherited(button, D2FP_NAME));
}

TEST_F(FormsObjectsTest, ValueLabelsAndTheirNumbers)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob id = item(form, QStringLiteral("ORDERS"), QStringLiteral("ID"));
    // The stored numbers of D2FC_TRUE and D2FC_FALSE.
    const int trueValue = 1;
    const int falseValue = 0;

    // A Boolean's stored numbers carry the label of their own state.
    EXPECT_EQ(m_api->Property_getvaluename(D2FP_REQUIRED, trueValue), BooleanTrueLabel);
    EXPECT_EQ(m_api->Property_getvaluename(D2FP_REQUIRED, falseValue), BooleanFalseLabel);
    // A Boolean has only the two states, so 2 has no label and is refused. The message joins
    // property number and value with a dash, which makes it end in -2 before the status line.
    FormsAPIException e = raisedBy([&] { m_api->Property_getvaluename(D2FP_REQUIRED, 2); });
    EXPECT_EQ(e.message(), QStringLiteral("Failed to get property value name %1-2\r\n").arg(D2FP_REQUIRED)
                               + statusLine(D2FS_FAIL));
    EXPECT_EQ(m_api->Property_getnamevalue(D2FP_REQUIRED, BooleanFalseLabel), falseValue);

    // Enumerated numbers: label, constant name and back.
    const int dateType = TryGetConstantValue(QStringLiteral("D2FC_DATY_DATE"));
    const QString dateLabel = m_api->Property_getvaluename(D2FP_DAT_TYP, dateType);
    EXPECT_FALSE(dateLabel.isEmpty());
    EXPECT_EQ(m_api->Property_getnamevalue(D2FP_DAT_TYP, dateLabel), dateType);
    // An unknown label gives -1 and no exception, unlike an unknown number above, so callers have
    // to check the result.
    EXPECT_EQ(m_api->Property_getnamevalue(D2FP_DAT_TYP, QStringLiteral("no such label")), -1);
    EXPECT_EQ(m_api->Property_GetvalueConstantName(D2FP_DAT_TYP, dateType), QStringLiteral("D2FC_DATY_DATE"));
    // The width has no named values, so the number itself comes back as text.
    EXPECT_EQ(m_api->Property_GetvalueConstantName(D2FP_WIDTH, 80), QStringLiteral("80"));
    QString label;
    // The result tells whether a label was found; the text is filled in either case. The date type
    // gives true and its label, the width gives false and the plain 80.
    EXPECT_TRUE(m_api->Property_GetValueNameOrValue(D2FP_DAT_TYP, dateType, label));
    EXPECT_EQ(label, dateLabel);
    EXPECT_FALSE(m_api->Property_GetValueNameOrValue(D2FP_WIDTH, 80, label));
    EXPECT_EQ(label, QStringLiteral("80"));
    EXPECT_TRUE(m_api->Property_HasValueNames(D2FP_DAT_TYP));
    EXPECT_FALSE(m_api->Property_HasValueNames(D2FP_WIDTH));

    // Writing by label, by value constant and by number.
    m_api->Generic_SetValue(id, D2FP_DAT_TYP, dateLabel);
    EXPECT_EQ(m_api->Generic_GetNumProp(id, D2FP_DAT_TYP), dateType);
    EXPECT_EQ(m_api->Generic_GetValue(id, D2FP_DAT_TYP, true), QVariant(dateLabel));
    EXPECT_EQ(m_api->Generic_GetTranslatedValue(id, D2FP_DAT_TYP), QVariant(dateLabel));
    // With false the stored number is returned, but as a string: Generic_GetProperty deals in text
    // where Generic_GetValue returns the typed value.
    EXPECT_EQ(m_api->Generic_GetProperty(id, D2FP_DAT_TYP, false), QVariant(QString::number(dateType)));
    // The same call also takes the name of a value constant, which is resolved to its number
    // before it is stored.
    m_api->Generic_SetValue(id, D2FP_DAT_TYP, QStringLiteral("D2FC_DATY_NUMBER"));
    EXPECT_EQ(m_api->Generic_GetNumProp(id, D2FP_DAT_TYP), TryGetConstantValue(QStringLiteral("D2FC_DATY_NUMBER")));
    m_api->Generic_SetValue(id, D2FP_WIDTH, QStringLiteral("12"));
    EXPECT_EQ(m_api->Generic_GetNumProp(id, D2FP_WIDTH), 12);
    // The word is neither a label nor a constant nor a number, so nothing can be stored and the
    // width has to keep the 12 written just before.
    e = raisedBy([&] { m_api->Generic_SetValue(id, D2FP_WIDTH, QStringLiteral("wide")); });
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("failed to get constant value \"wide\"")));
    EXPECT_EQ(m_api->Generic_GetNumProp(id, D2FP_WIDTH), 12);
    // Here it matters only that an exception is raised, since the message is not compared. The
    // property must still hold the value set through the constant name.
    e = raisedBy([&] { m_api->Generic_SetProperty(id, D2FP_DAT_TYP, QStringLiteral("no such label")); });
    EXPECT_EQ(m_api->Generic_GetNumProp(id, D2FP_DAT_TYP), TryGetConstantValue(QStringLiteral("D2FC_DATY_NUMBER")));

    // Booleans by their labels.
    m_api->Generic_SetProperty(id, D2FP_REQUIRED, BooleanFalseLabel);
    EXPECT_FALSE(m_api->Generic_GetBoolProp(id, D2FP_REQUIRED));
    EXPECT_EQ(m_api->Generic_GetProperty(id, D2FP_REQUIRED, true), QVariant(BooleanFalseLabel));
    m_api->Generic_SetProperty(id, D2FP_REQUIRED, BooleanTrueLabel);
    EXPECT_TRUE(m_api->Generic_GetBoolProp(id, D2FP_REQUIRED));
    EXPECT_EQ(m_api->Generic_GetBoolPropString(id, D2FP_REQUIRED), BooleanTrueLabel);
}

TEST_F(FormsObjectsTest, PropertyMetadata)
{
    open();
    EXPECT_EQ(m_api->Property_GetPropName(D2FP_NAME), FormsPropertyTable[size_t(D2FP_NAME)].labelname);
    // A number outside the table has to be refused with an exception that names it, not used as an
    // index.
    const FormsAPIException e = raisedBy([&] { m_api->Property_GetPropName(-1); });
    EXPECT_EQ(e.message(), QStringLiteral("failed to get property name -1\r\n") + statusLine(D2FS_FAIL));
    EXPECT_EQ(e.ErrorCode, D2FS_FAIL);
    // The two lookups are inverses of each other: constant name to number, then the number back to
    // the same name.
    EXPECT_EQ(m_api->Property_getconstvalue(QStringLiteral("D2FP_ITEM")), D2FP_ITEM);
    EXPECT_EQ(m_api->property_getconstname(D2FP_ITEM), QStringLiteral("D2FP_ITEM"));
    // This name comes from the library, so its wording is not fixed here; it only must not be
    // empty.
    EXPECT_FALSE(m_api->Property_GetPropNameAPI(D2FP_ITEM).isEmpty());
    EXPECT_TRUE(raisedBy([&] { m_api->Property_getconstvalue(QStringLiteral("D2FP_NOTHING")); })
                    .message()
                    .startsWith(QStringLiteral("failed to get constant value \"D2FP_NOTHING\"\r\n")));
    // These questions take just a property number, so they can be answered without an object.
    EXPECT_TRUE(m_api->Generic_IsText(D2FP_NAME));
    EXPECT_TRUE(m_api->Generic_IsBool(D2FP_REQUIRED));
    EXPECT_TRUE(m_api->Generic_IsNum(D2FP_WIDTH));
    EXPECT_TRUE(m_api->Generic_IsObj(D2FP_ITEM));
    EXPECT_EQ(m_api->Generic_GetConstValue(QStringLiteral("D2FFO_BLOCK")), D2FFO_BLOCK);
}

TEST_F(FormsObjectsTest, StaleHandlesAreRefused)
{
    open();
    const d2fob form = load(QStringLiteral("customers.fmb"));
    const d2fob block = find(form, QStringLiteral("CUSTOMERS"), D2FFO_BLOCK);
    // Destroying the module invalidates its own handle and those of the objects inside it. Both
    // form and block are used below to cover the two cases.
    m_api->API_DestroyModule(form);
    // The calls are stored unexecuted so that each can run in its own raisedBy(); the first
    // exception would otherwise hide the rest. They cover reads, questions, a write, walks and a
    // search.
    const std::function<void()> calls[] = {
        [&] { m_api->Generic_GetTextProp(block, D2FP_NAME); },
        [&] { m_api->Generic_HasProp(block, D2FP_NAME); },
        [&] { m_api->Generic_IsSubclassed(block); },
        [&] { m_api->Generic_GetPropertyStatus(block, D2FP_NAME); },
        [&] { m_api->Generic_SetNumProp(block, D2FP_WIDTH, 1); },
        [&] { m_api->API_GetSubObjects(block, 0, true); },
        [&] { m_api->api_getallobjects(form, true); },
        [&] { m_api->api_getobjectpath(block, false, false); },
        [&] { m_api->Generic_FindObj(form, QStringLiteral("CUSTOMERS"), D2FFO_BLOCK); },
    };
    for (const auto &call : calls)
        EXPECT_GT(raisedBy(call).ErrorCode, 0);
}

TEST_F(FormsObjectsTest, PropertyQuestionsAnswerNoForALiveObjectWhateverTheStatus)
{
    open();
    const d2fob form = load(QStringLiteral("customers.fmb"));
    const d2fob block = find(form, QStringLiteral("CUSTOMERS"), D2FFO_BLOCK);
    // The variable lists library entry points with the status they should return, as name:status
    // pairs separated by commas.
    m_env.set("STANDIN_FAIL", "d2fobhp_HasProp:D2FS_FAIL,d2fobid_IspropDefault:D2FS_FAIL");
    // The block does have a name, so the false answer comes from the failing status. While the
    // object is alive, such a failure is taken as a no.
    EXPECT_FALSE(m_api->Generic_HasProp(block, D2FP_NAME));
    EXPECT_FALSE(m_api->Generic_IspropDefault(block, D2FP_NAME));
    m_api->API_DestroyModule(form);
    // The same failing status now raises an exception, because the handle no longer belongs to a
    // living object. A stale handle must not look like an object that merely lacks the property.
    const FormsAPIException e = raisedBy([&] { m_api->Generic_HasProp(block, D2FP_NAME); });
    EXPECT_EQ(e.message(), QStringLiteral("failed to test property %1\r\n").arg(D2FP_NAME) + statusLine(D2FS_FAIL));
}

TEST_F(FormsObjectsTest, AnInheritanceProbeThatCannotRestoreReportsAFailure)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob olb = load(QStringLiteral("standard.olb"));
    const d2fob button = m_api->Generic_Create(find(form, QStringLiteral("ORDERS"), D2FFO_BLOCK),
                                               QStringLiteral("PROBE"), D2FFO_ITEM);
    m_api->Generic_SubClass(button, m_api->ObjectLib_FindObjByName(olb, QStringLiteral("STD_BUTTON"), D2FFO_ITEM),
                            false);
    // The override gives the probe a value it has to put back. It must be written before the
    // failure is switched on, since the same entry point does the writing.
    m_api->Generic_SetNumProp(button, D2FP_WIDTH, 123);
    // The probe inherits the width; writing it back is refused.
    m_env.set("STANDIN_FAIL", "d2fobsn_SetNumProp");
    const FormsAPIException e = raisedBy([&] { m_api->Generic_IspropChangeInherited(button, D2FP_WIDTH); });
    // The probe must report the failed restore and not return an answer, because the button may be
    // left with the inherited width in place of 123.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("failed to set numerical property %1\r\n").arg(D2FP_WIDTH)));
}

TEST_F(FormsObjectsTest, ASubclassedObjectGroupIsRebuiltWhenReplicated)
{
    open();
    const d2fob customers = load(QStringLiteral("customers.fmb"));
    const d2fob orders = load(QStringLiteral("orders.fmb"));
    const d2fob source = m_api->Generic_Create(customers, QStringLiteral("OG_SHARED"), D2FFO_OBJ_GROUP);
    const d2fob group = m_api->Generic_Create(orders, QStringLiteral("OG_SHARED"), D2FFO_OBJ_GROUP);
    // The path is kept here so that the copy can be compared in all three parent properties,
    // D2FP_PAR_FLPATH among them.
    m_api->Generic_SubClass(group, source, true);
    const d2fob target = m_api->Form_Create(QStringLiteral("TARGET"));

    // The requested name is not used for a subclassed object group: the copy keeps OG_SHARED, and
    // callers cannot rely on the name they passed.
    const d2fob copy = m_api->Generic_Replicate(target, group, QStringLiteral("IGNORED"));
    EXPECT_EQ(m_api->API_GetObjectName(copy), QStringLiteral("OG_SHARED"));
    EXPECT_TRUE(m_api->Generic_IsSubclassed(copy));
    EXPECT_EQ(m_api->Generic_GetTextProp(group, D2FP_PAR_FLNAM), QStringLiteral("customers.fmb"));
    // The copy must point to the same source as the original group, customers.fmb, and not to the
    // group in orders that it was replicated from.
    for (const qint32 pnum : {D2FP_PAR_FLNAM, D2FP_PAR_FLPATH, D2FP_PAR_MODULE})
        EXPECT_EQ(m_api->Generic_GetTextProp(copy, pnum), m_api->Generic_GetTextProp(group, pnum));
    m_api->API_DestroyModule(target);
}
