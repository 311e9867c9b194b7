/*
 * Checks the calls that move through a module's object tree: building paths, resolving them again,
 * and listing all objects, children, canvas contents, items and source code. The walks return
 * ordered lists of handles with optional path texts, and the tests compare names, order or counts
 * with the sample modules, so a change to a sample can change the expected numbers here. Further
 * tests cover item kinds across versions and the reading and writing of PL/SQL text, where the
 * tests on one menu item build on text written earlier in the same test.
 */
#include "objects_fixture.h"

#include "core/plsql/plsqlparser.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QSet>

#include <gtest/gtest.h>

using objectsfixture::FormsObjectsTest;

namespace walkstest {

// The order of the walk is kept, so comparing the result with a list checks the sequence as well
// as the contents.
QStringList textsOf(const TFormsObjectList &list)
{
    QStringList texts;
    for (const TFormsObjectEntry &entry : list)
        texts.append(entry.text);
    return texts;
}

// Gives the word that paths use for an object type. The type is used as a table index unchecked,
// so it has to be a valid type number.
QString plural(int type)
{
    return FormsObjectTypeTable[size_t(type)].labelnamePlural;
}

} // namespace walkstest

using walkstest::textsOf;

TEST_F(FormsObjectsTest, ObjectPaths)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob id = item(form, QStringLiteral("ORDERS"), QStringLiteral("ID"));
    // Taking the type words from the table keeps the expectation independent of their wording;
    // only the names ORDERS and ID are fixed.
    const QString shortPath = walkstest::plural(D2FFO_BLOCK) + QStringLiteral(".ORDERS.")
                              + walkstest::plural(D2FFO_ITEM) + QStringLiteral(".ID");
    EXPECT_EQ(m_api->api_getobjectpath(id, false, false),
              walkstest::plural(D2FFO_FORM_MODULE) + QStringLiteral(".ORDERS.") + shortPath);
    // The first flag drops the leading module type and name, the second replaces the type words
    // with bracketed constants. For the form itself, dropping the module part leaves an empty
    // path.
    EXPECT_EQ(m_api->api_getobjectpath(id, true, false), shortPath);
    EXPECT_EQ(m_api->api_getobjectpath(id, true, true), QStringLiteral("[D2FFO_BLOCK].ORDERS.[D2FFO_ITEM].ID"));
    EXPECT_EQ(m_api->api_getobjectpath(form, true, false), QString());
    // List elements have no name, and so no path.
    const d2fob status = item(form, QStringLiteral("ORDERS"), QStringLiteral("STATUS"));
    EXPECT_EQ(m_api->api_getobjectpath(m_api->Generic_GetObjProp(status, D2FP_LIST_ELEM), false, false), QString());
}

TEST_F(FormsObjectsTest, ObjectsFromPaths)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob id = item(form, QStringLiteral("ORDERS"), QStringLiteral("ID"));
    // A path is read as pairs of type and name. The type may be an object type or the matching
    // list property, with or without brackets, and the two forms can be mixed in one path.
    EXPECT_EQ(m_api->API_GetObject(form, QStringLiteral("[D2FFO_BLOCK].ORDERS.[D2FP_ITEM].ID")), id);
    // After the pairs for the block and the item one segment is left without a partner. It is
    // ignored, and the item already found is returned.
    EXPECT_EQ(m_api->API_GetObject(form, QStringLiteral("D2FP_BLOCK.ORDERS.D2FFO_ITEM.ID.trailing")), id);
    // With no pairs to follow, the starting object itself is the result.
    EXPECT_EQ(m_api->API_GetObject(form, QString()), form);

    FormsAPIException e = raisedBy([&] { m_api->API_GetObject(form, QStringLiteral("[D2FFO_BLOCK].ORDERS.[D2FP_ITEM].NOPE")); });
    EXPECT_EQ(e.message(), statusLine(D2FS_OBJNOTFOUND));
    EXPECT_EQ(e.ErrorCode, D2FS_OBJNOTFOUND);
    // An unknown constant is a mistake in the path, not a missing object, so it has its own
    // message and the code 1 in place of a library status.
    e = raisedBy([&] { m_api->API_GetObject(form, QStringLiteral("[D2FFO_NOTHING].X")); });
    EXPECT_EQ(e.message(), QStringLiteral("constant \"D2FFO_NOTHING\" not found"));
    EXPECT_EQ(e.ErrorCode, 1);
    // A type without a name completes no pair. That counts as not found, unlike the empty path,
    // which returns the form.
    e = raisedBy([&] { m_api->API_GetObject(form, QStringLiteral("D2FFO_BLOCK")); });
    EXPECT_EQ(e.ErrorCode, D2FS_OBJNOTFOUND);
}

TEST_F(FormsObjectsTest, WholeModuleWalk)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const TFormsObjectList plain = m_api->api_getallobjects(form, false);
    const TFormsObjectList withPaths = m_api->api_getallobjects(form, true);
    // The loop indexes both lists with the same counter, so differing sizes have to end the test
    // here.
    ASSERT_EQ(plain.size(), withPaths.size());
    EXPECT_EQ(plain[0], (TFormsObjectEntry{walkstest::plural(D2FFO_FORM_MODULE) + QStringLiteral(".ORDERS"), form}));
    QSet<d2fob> seen;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].object, withPaths[i].object);
        // Even without paths the first entry, the module, carries its text; the others are left
        // empty.
        if (i > 0) {
            EXPECT_EQ(plain[i].text, QString());
        }
        // Following a reference as if it were ownership would list an object twice. The path
        // printed on failure comes from the other list, since this one has no texts.
        EXPECT_FALSE(seen.contains(plain[i].object)) << withPaths[i].text.toStdString();
        seen.insert(plain[i].object);
    }
    // Every object once, at every depth.
    const QStringList paths = textsOf(withPaths);
    // filter() keeps the paths that contain the fragment anywhere, so a count of 1 means that the
    // object is listed once and that no path leads on below it.
    for (const QString &expected : {QStringLiteral(".Block.ORDER_LINES.Item.QUANTITY.Trigger.WHEN-VALIDATE-ITEM"),
                                    QStringLiteral(".Tab Page.PAGE_NOTES.Graphic.NOTES_BOX"),
                                    QStringLiteral(".Column Mapping.CITY")})
        EXPECT_EQ(paths.filter(expected).size(), 1) << expected.toStdString();
}

TEST_F(FormsObjectsTest, ChildrenAndSubtrees)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob lines = find(form, QStringLiteral("ORDER_LINES"), D2FFO_BLOCK);
    // Owned children only: not the canvas or the visual attribute the block refers to.
    EXPECT_EQ(textsOf(m_api->API_GetSubObjects(lines, 0, true)),
              (QStringList{QStringLiteral("ORDER_ID"), QStringLiteral("LINE_NO"), QStringLiteral("PRODUCT"),
                           QStringLiteral("QUANTITY"), QStringLiteral("PRICE"), QStringLiteral("ORDERS_LINES")}));
    // The block has six children, but ORDERS_LINES is not an item, which leaves five. A property
    // that holds no objects, such as the name, gives an empty list and no exception.
    EXPECT_EQ(m_api->API_GetSubObjects(lines, D2FP_ITEM, false).size(), 5);
    EXPECT_EQ(m_api->API_GetSubObjects(lines, D2FP_NAME, true), TFormsObjectList());

    // The block itself is not part of its subtree. The seven entries are its six children and the
    // trigger below QUANTITY; restricted to items, the start is five and the same trigger makes
    // six.
    const TFormsObjectList subtree = m_api->API_GetSubObjectsRecursive(lines, 0, true);
    EXPECT_EQ(subtree.size(), 7);
    for (const TFormsObjectEntry &entry : subtree)
        EXPECT_EQ(entry.text, m_api->api_getobjectpath(entry.object, false, false));
    EXPECT_EQ(m_api->API_GetSubObjectsRecursive(lines, D2FP_ITEM, false).size(), 6);
    // The link to the next sibling does lead to an object, but not to an owned one, so the walk
    // must not follow it.
    EXPECT_EQ(m_api->API_GetSubObjectsRecursive(lines, d2fp_next, false), TFormsObjectList());
}

TEST_F(FormsObjectsTest, ObjectsShownOnACanvas)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob tabs = find(form, QStringLiteral("DETAIL_TABS"), D2FFO_CANVAS);
    const d2fob notes = find(tabs, QStringLiteral("PAGE_NOTES"), D2FFO_TAB_PAGE);
    // Reduces the walk to object names in their order, so the expectations stay readable; the walk
    // itself is asked for no paths.
    auto names = [&](d2fob cnv, d2fob tab) {
        QStringList list;
        for (const TFormsObjectEntry &entry : m_api->API_GetCanvasItems(cnv, tab, false))
            list.append(m_api->API_GetObjectName(entry.object));
        return list;
    };
    // The handle -1 asks for the contents of all tab pages, together with the pages themselves. A
    // real page limits the result to what sits on it, and the page is then not listed.
    EXPECT_EQ(names(tabs, d2fob(-1)),
              (QStringList{QStringLiteral("PAGE_LINES"), QStringLiteral("PAGE_NOTES"), QStringLiteral("NOTES_BOX"),
                           QStringLiteral("ORDER_LINES"), QStringLiteral("NOTES"), QStringLiteral("LINE_NO"),
                           QStringLiteral("PRODUCT"), QStringLiteral("QUANTITY"), QStringLiteral("PRICE")}));
    EXPECT_EQ(names(tabs, notes), (QStringList{QStringLiteral("NOTES_BOX"), QStringLiteral("NOTES")}));
    // Without a tab page: only what sits on the canvas itself, nothing on its pages.
    EXPECT_EQ(names(tabs, 0), QStringList());
    // This canvas is asked with 0 for the tab page, as its objects sit on it directly. Only the
    // first four names are compared, and NOTES must be missing because it belongs to a page of the
    // other canvas.
    const QStringList main = names(find(form, QStringLiteral("MAIN_CANVAS"), D2FFO_CANVAS), 0);
    EXPECT_EQ(main.mid(0, 4), (QStringList{QStringLiteral("ORDER_FRAME"), QStringLiteral("LOGO"),
                                           QStringLiteral("HEADING"), QStringLiteral("ID")}));
    EXPECT_FALSE(main.contains(QStringLiteral("NOTES")));
    const TFormsObjectList withPaths = m_api->API_GetCanvasItems(tabs, notes, true);
    EXPECT_TRUE(withPaths[0].text.endsWith(QStringLiteral(".NOTES_BOX")));
}

TEST_F(FormsObjectsTest, SourceAndItemWalksByModuleKind)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob menu = load(QStringLiteral("orders_menu.mmb"));
    const d2fob library = load(QStringLiteral("orders_lib.pll"));
    const d2fob olb = load(QStringLiteral("standard.olb"));
    auto names = [&](const TFormsObjectList &list) {
        QStringList result;
        for (const TFormsObjectEntry &entry : list)
            result.append(m_api->API_GetObjectName(entry.object));
        return result;
    };
    // Names are compared in walk order, so repeated names are expected: ORDER_PKG stands for two
    // separate objects, as do the two WHEN-VALIDATE-ITEM triggers. Record groups count as source
    // too, because of their query.
    EXPECT_EQ(names(m_api->api_getallsourceobjects(form, false)),
              (QStringList{QStringLiteral("CHECK_ORDER"), QStringLiteral("ORDER_PKG"), QStringLiteral("ORDER_PKG"),
                           QStringLiteral("WHEN-NEW-FORM-INSTANCE"), QStringLiteral("KEY-COMMIT"),
                           QStringLiteral("RG_CUSTOMERS"), QStringLiteral("RG_STATUS"), QStringLiteral("POST-QUERY"),
                           QStringLiteral("WHEN-VALIDATE-ITEM"), QStringLiteral("WHEN-BUTTON-PRESSED"),
                           QStringLiteral("WHEN-VALIDATE-ITEM")}));
    const TFormsObjectList menuSources = m_api->api_getallsourceobjects(menu, true);
    EXPECT_EQ(names(menuSources).mid(0, 3), (QStringList{QStringLiteral("OPEN_FORM_BY_NAME"),
                                                         QStringLiteral("ORDERS_MENU"), QStringLiteral("FILE")}));
    // The menu module carries code of its own and so appears among its own sources, after the
    // program unit.
    EXPECT_EQ(menuSources[1].text, walkstest::plural(D2FFO_MENU_MODULE) + QStringLiteral(".ORDERS_MENU"));
    EXPECT_EQ(m_api->api_getallsourceobjects(library, false).size(), 3);
    // An object library is refused outright. An empty list would look like a module that simply
    // has no source.
    EXPECT_EQ(raisedBy([&] { m_api->api_getallsourceobjects(olb, false); }).message(),
              QStringLiteral("Wrong type of module passed into api_getallsourceobjects"));

    EXPECT_EQ(m_api->API_GetAllItemObjects(form, false).size(), 25);
    EXPECT_EQ(m_api->API_GetAllItemObjects(menu, false).size(), 7);
    EXPECT_EQ(m_api->API_GetAllItemObjects(library, false).size(), 3);
    const FormsAPIException e = raisedBy([&] { m_api->API_GetAllItemObjects(olb, false); });
    EXPECT_EQ(e.message(), QStringLiteral("Wrong type of module passed into api_getallitemobjects"));
    // The wrapper raises this itself, so the code is -1 and the message has no library status
    // line.
    EXPECT_EQ(e.ErrorCode, -1);
}

TEST_F(FormsObjectsTest, ItemKindsFollowEachVersionsNumbering)
{
    // Ties an item of the sample form to the kind it must be reported as, whatever number the
    // version in use gives that kind.
    struct Case
    {
        const char *item;
        const char *kindConstant;  // the item kind's value constant
        TOracleBlockItemType kind;
    };
    const Case items[] = {
        {"ID", "D2FC_ITTY_TEXT", ittyTextItem},
        {"TOTAL", "D2FC_ITTY_DISPLAY", ittyDisplayItem},
        {"STATUS", "D2FC_ITTY_LIST", ittyListItem},
        {"PRIORITY", "D2FC_ITTY_RADIO", ittyRadioGroup},
        {"PAID", "D2FC_ITTY_CHECKBOX", ittyCheckbox},
        {"SIGNATURE", "D2FC_ITTY_IMAGE", ittyImage},
        {"MAP_VIEW", "D2FC_ITTY_BEAN", ittyBeanArea},
        {"CATEGORY_TREE", "D2FC_ITTY_TREE", ittyTree},
        {"SALES_CHART", "D2FC_ITTY_CHART", ittyChartArea},
        {"SCANNER", "D2FC_ITTY_USER_AREA", ittyUserArea},
        {"CALENDAR", "D2FC_ITTY_OCX", ittyOCXControl},
        {"DOCUMENT", "D2FC_ITTY_OLE", ittyOLEContainer},
        {"BEEP", "D2FC_ITTY_SOUND", ittySound},
        {"GAUGE", "D2FC_ITTY_VBX", ittyVBXControl},
        {"BTN_SAVE", "D2FC_ITTY_PB", ittyButton},
    };
    // Item-type number 3 is an image item on 6i, a display item on 10g and a tree on 11g.
    for (const char *version : {"50", "6i", "9i", "10g", "11g", "12c"}) {
        SCOPED_TRACE(version);
        open(QString::fromLatin1(version));
        // The form is loaded again in each round, since the handles and item-type numbers of one
        // version say nothing about the next.
        const d2fob form = load(QStringLiteral("orders.fmb"));
        for (const Case &c : items) {
            // Kinds a version does not know yet are left out.
            if (TryGetConstantValue(QString::fromLatin1(c.kindConstant)) < 0)
                continue;
            // The expected kind is the same in all versions that know it. A fixed mapping from
            // number to kind would fail here as soon as the numbering shifts.
            EXPECT_EQ(m_api->API_GetItemType(item(form, QStringLiteral("ORDERS"), QString::fromLatin1(c.item))),
                      c.kind)
                << c.item;
        }
        m_api.reset();
    }
}

TEST_F(FormsObjectsTest, PLSQLTextOfTheObjectsThatCarryIt)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob menu = load(QStringLiteral("orders_menu.mmb"));
    const d2fob library = load(QStringLiteral("orders_lib.pll"));
    const d2fob unit = find(library, QStringLiteral("FORMAT_AMOUNT"), D2FFO_LIB_PROG_UNIT);
    // A menu item is reached in two steps, first the menu and then the item inside it.
    const d2fob save = find(find(menu, QStringLiteral("FILE_MENU"), D2FFO_MENU), QStringLiteral("SAVE"),
                            D2FFO_MENU_ITEM);
    // These objects keep their code in different properties, so running the same checks over them
    // shows that the right one is chosen for each type.
    const d2fob objects[] = {find(form, QStringLiteral("CHECK_ORDER"), D2FFO_PROG_UNIT),
                             find(form, QStringLiteral("KEY-COMMIT"), D2FFO_TRIGGER),
                             menu,
                             save,
                             unit};
    for (const d2fob obj : objects) {
        ASSERT_TRUE(m_api->API_HasPLSQL(obj));
        EXPECT_FALSE(m_api->API_GetPLSQL(obj).isEmpty());
        // Writing ends with a CR LF and reading must return the line feed alone, as for other text
        // properties. This also leaves NULL; in the menu item, which the parser check below relies
        // on.
        m_api->API_SetPLSQL(obj, QStringLiteral("NULL;\r\n"));
        EXPECT_EQ(m_api->API_GetPLSQL(obj), QStringLiteral("NULL;\n"));
    }
    // A record group's query is set exactly as given, without being parsed.
    const d2fob group = find(form, QStringLiteral("RG_CUSTOMERS"), D2FFO_REC_GROUP);
    ASSERT_TRUE(m_api->API_HasPLSQL(group));
    m_api->API_SetPLSQL(group, QStringLiteral("SELECT 1 FROM dual\r\n"));
    EXPECT_EQ(m_api->API_GetPLSQL(group), QStringLiteral("SELECT 1 FROM dual\r\n"));

    // A library's program units change in the program's cache until it is saved.
    EXPECT_TRUE(m_api->Generic_GetLibraryTextProp(unit, D2FP_PGU_TXT).startsWith(QStringLiteral("FUNCTION")));

    const std::unique_ptr<TPLSQLParser> parser = m_api->API_GetPLSQLParser(save);
    EXPECT_EQ(parser->Text(), QStringLiteral("NULL;\n"));
    // The changed text gets into the menu item through API_SetPLSQLParser, and reading the item's
    // code property directly confirms that it arrived there.
    parser->SetText(QStringLiteral("EXIT_FORM;"));
    m_api->API_SetPLSQLParser(save, *parser);
    EXPECT_EQ(m_api->Generic_GetTextProp(save, D2FP_MNU_ITM_CODE), QStringLiteral("EXIT_FORM;"));

    const d2fob block = find(form, QStringLiteral("ORDERS"), D2FFO_BLOCK);
    EXPECT_FALSE(m_api->API_HasPLSQL(block));
    // Asking for code where there is none is an error, not an empty text, so callers should ask
    // API_HasPLSQL first. Only the message for reading names the object type.
    FormsAPIException e = raisedBy([&] { m_api->API_GetPLSQL(block); });
    EXPECT_EQ(e.message(), QStringLiteral("This objecttype(%1) is not handled by API_GetPLSQL function!").arg(D2FFO_BLOCK));
    EXPECT_EQ(e.ErrorCode, 1);
    e = raisedBy([&] { m_api->API_SetPLSQL(block, QStringLiteral("NULL;")); });
    EXPECT_EQ(e.message(), QStringLiteral("This objecttype is not handled by API_SetPLSQL function!"));
    EXPECT_EQ(e.ErrorCode, 1);
}

TEST_F(FormsObjectsTest, BuiltInsOnlyWhereTheLibraryListsThem)
{
    open(QStringLiteral("50"));
    // A version that cannot list its built-ins gives an empty list and raises nothing.
    EXPECT_EQ(m_api->API_GetBuiltIns(), QStringList());
    m_api.reset();

    open();
    const QStringList builtIns = m_api->API_GetBuiltIns();
    ASSERT_FALSE(builtIns.isEmpty());
    // Exactly one dot means that each name is qualified once, with the part before the dot and the
    // name after it.
    for (const QString &name : builtIns)
        EXPECT_EQ(name.count(QLatin1Char('.')), 1) << name.toStdString();
    // A second call must return the same names in the same order, without adding to the first
    // result.
    EXPECT_EQ(m_api->API_GetBuiltIns(), builtIns);
}

TEST_F(FormsObjectsTest, SourceCodeProperties)
{
    open();
    // Pairs a property's constant name with the expected answer; the number is looked up when the
    // loop runs, so no property numbers are fixed here.
    const std::pair<const char *, bool> cases[] = {
        {"D2FP_WHERE_CLAUSE", true}, {"D2FP_PGU_TXT", true}, {"D2FP_TRG_TXT", true},
        // A name contained in a listed one counts too.
        {"D2FP_REC_GRP", true},      {"D2FP_MNU_ITM", true}, {"D2FP_NAME", false},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(TFormsAPI::IsSourceCodeProperty(TryGetConstantValue(QString::fromLatin1(name))), expected) << name;
    // A number that is no property is answered with false and must not be used to look up a name.
    EXPECT_FALSE(m_api->API_IsSourceCodeProperty(-1));
}
