/*
 * Exercises the Forms API wrapper m_api on roles, object libraries, attached libraries, images,
 * lists, record groups, fonts and data sources. A test calls open first, loads a sample module,
 * reaches objects by name through find or item, then makes a change and reads it back through the
 * same wrapper. Expected failures run inside raisedBy, which hands back the FormsAPIException so
 * that its message and ErrorCode can be checked. Positions count from 1, and a negative one is
 * answered with ErrorCode -1.
 */
#include "objects_fixture.h"

#include "core/system/environment.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using objectsfixture::FormsObjectsTest;

TEST_F(FormsObjectsTest, RolesOfMenusAndMenuItems)
{
    open();
    const d2fob menu = load(QStringLiteral("orders_menu.mmb"));
    EXPECT_EQ(m_api->Menu_GetRole(menu, 1), QStringLiteral("CLERK"));
    // The menu starts with two roles, so position 3 adds at the end and the count becomes 3.
    m_api->Menu_AddRole(menu, 3, QStringLiteral("ADMIN"));
    EXPECT_EQ(m_api->Generic_GetNumProp(menu, D2FP_ROLE_COUNT), 3);
    // Later roles move up: CLERK, MANAGER, ADMIN becomes MANAGER, ADMIN, which puts MANAGER at
    // position 1.
    m_api->Menu_RemoveRole(menu, 1);
    EXPECT_EQ(m_api->Menu_GetRole(menu, 1), QStringLiteral("MANAGER"));

    const d2fob windows = find(menu, QStringLiteral("WINDOW_MENU"), D2FFO_MENU);
    const d2fob orders = find(windows, QStringLiteral("ORDERS"), D2FFO_MENU_ITEM);
    EXPECT_EQ(m_api->MenuItem_GetRole(orders, 1), QStringLiteral("CLERK"));
    m_api->MenuItem_AddRole(orders, 2, QStringLiteral("MANAGER"));
    m_api->MenuItem_RemoveRole(orders, 1);
    EXPECT_EQ(m_api->MenuItem_GetRole(orders, 1), QStringLiteral("MANAGER"));

    // Two roles are left, so position 9 is past the end. The message is the wrapper's own text, CR
    // LF, and then the line with the library's status.
    FormsAPIException e = raisedBy([&] { m_api->Menu_GetRole(menu, 9); });
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("failed to get role from menu\r\nAPI-00")));
    // A negative position never reaches the library.
    e = raisedBy([&] { m_api->MenuItem_GetRole(orders, -1); });
    EXPECT_EQ(e.ErrorCode, -1);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("failed to get role from menuitem")));
}

TEST_F(FormsObjectsTest, MenuParameterAssociationsOnlyBeforeForms9i)
{
    open(QStringLiteral("6i"));
    const d2fob menu = load(QStringLiteral("orders_menu.mmb"));
    const d2fob param = m_api->Generic_Create(menu, QStringLiteral("P_MODE"), D2FFO_MENU_PARAM);
    m_api->MenuParam_AddAssocMenu(param, 1, QStringLiteral("MAIN_MENU"));
    EXPECT_EQ(m_api->MenuParam_GetAssocMenu(param, 1), QStringLiteral("MAIN_MENU"));
    m_api->MenuParam_RemoveAssocMenu(param, 1);
    // Ends the 6i session before another version is opened. The handles menu and param belong to
    // that session, which is why the menu is loaded again below.
    m_api.reset();

    open(QStringLiteral("9i"));
    // A menu is enough for the question below although it asks about a parameter, since the
    // refusal comes before the object is used.
    const d2fob menu9 = load(QStringLiteral("orders_menu.mmb"));
    // Refused with D2FS_FAIL before any call (the 9i library has no such entry point,
    // which would answer another status).
    const FormsAPIException e = raisedBy([&] { m_api->MenuParam_GetAssocMenu(menu9, 1); });
    EXPECT_EQ(e.message(), QStringLiteral("failed to get associated menu from param\r\n") + statusLine(D2FS_FAIL));
    EXPECT_EQ(e.ErrorCode, D2FS_FAIL);
}

TEST_F(FormsObjectsTest, ObjectLibraryEntries)
{
    open();
    const d2fob olb = load(QStringLiteral("standard.olb"));
    // The entry is named STD_BUTTON; the lower-case spelling shows that the search ignores case.
    // The next line reaches the same handle by position.
    const d2fob button = m_api->ObjectLib_FindObjByName(olb, QStringLiteral("std_button"), D2FFO_ITEM);
    EXPECT_EQ(m_api->ObjectLib_FindObjByPos(olb, 1), button);
    EXPECT_EQ(m_api->ObjectLib_GetDesc(olb, button), QStringLiteral("Standard push button"));
    EXPECT_EQ(m_api->ObjectLib_ObjTabname(olb, button), QStringLiteral("BUTTONS"));
    EXPECT_TRUE(m_api->ObjectLib_IsSmartclassed(olb, button));
    const d2fob exit = m_api->ObjectLib_FindObjByName(olb, QStringLiteral("STD_EXIT"), D2FFO_ANY);
    EXPECT_FALSE(m_api->ObjectLib_IsSmartclassed(olb, exit));
    // The flag is off at first, as checked just above, so the later true can come only from this
    // call.
    m_api->ObjectLib_SetSmartclass(olb, exit, true);
    EXPECT_TRUE(m_api->ObjectLib_IsSmartclassed(olb, exit));
    m_api->ObjectLib_SetDesc(olb, exit, QStringLiteral("Leaves"));
    EXPECT_EQ(m_api->ObjectLib_GetDesc(olb, exit), QStringLiteral("Leaves"));
    const d2fob tab = m_api->Generic_FindObj(olb, QStringLiteral("BUTTONS"), D2FFO_OBJ_LIB_TAB);
    // Here the position counts within the one tab, where STD_EXIT is the second entry.
    EXPECT_EQ(m_api->ObjectLibTab_Findobjbypos(tab, 2), exit);

    // A visual attribute of the same name on another tab: two entries of that name.
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob attribute = m_api->Generic_Create(form, QStringLiteral("STD_BUTTON"), D2FFO_VIS_ATTR);
    const d2fob attributes = m_api->Generic_FindObj(olb, QStringLiteral("ATTRIBUTES"), D2FFO_OBJ_LIB_TAB);
    const d2fob added = m_api->ObjectLib_AddObj(olb, attributes, attribute, false);
    // The type settles which of the two entries is meant, so the shared name is no obstacle.
    EXPECT_EQ(m_api->ObjectLib_FindObjByName(olb, QStringLiteral("STD_BUTTON"), D2FFO_VIS_ATTR), added);
    // With D2FFO_ANY both the button and the visual attribute match, and the wrapper raises an
    // error instead of picking one. The message repeats the name as it was typed, and ErrorCode
    // stays 0, unlike the -1 for a negative position.
    FormsAPIException e = raisedBy([&] { m_api->ObjectLib_FindObjByName(olb, QStringLiteral("std_button"), D2FFO_ANY); });
    EXPECT_EQ(e.message(), QStringLiteral("2 objects found with this name \"std_button\" !"));
    EXPECT_EQ(e.ErrorCode, 0);
    e = raisedBy([&] { m_api->ObjectLib_FindObjByName(olb, QStringLiteral("NOTHING"), D2FFO_ANY); });
    EXPECT_EQ(e.message(), QStringLiteral("No object found with this name \"NOTHING\" !"));
    EXPECT_EQ(e.ErrorCode, 0);

    // Once the visual attribute is gone the name is unique again, so the same search with
    // D2FFO_ANY finds the button.
    m_api->ObjectLib_RemoveObj(olb, added);
    EXPECT_EQ(m_api->ObjectLib_FindObjByName(olb, QStringLiteral("STD_BUTTON"), D2FFO_ANY), button);
    EXPECT_EQ(raisedBy([&] { m_api->ObjectLib_FindObjByPos(olb, -1); }).ErrorCode, -1);
}

TEST_F(FormsObjectsTest, SmartclassQuestionFailsOnAnUnexpectedStatus)
{
    open();
    const d2fob olb = load(QStringLiteral("standard.olb"));
    const d2fob button = m_api->ObjectLib_FindObjByPos(olb, 1);
    // Set only after the button has been found, so that opening and loading run normally. The
    // value names a library function and the status it is to return; the wrapper must raise that
    // status rather than answer false.
    m_env.set("STANDIN_FAIL", "d2folbis_IsSmartclassed:D2FS_FAIL");
    const FormsAPIException e = raisedBy([&] { m_api->ObjectLib_IsSmartclassed(olb, button); });
    EXPECT_EQ(e.message(), QStringLiteral("failed to get smartclass\r\n") + statusLine(D2FS_FAIL));
}

TEST_F(FormsObjectsTest, AttachingLibraries)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob existing = find(form, QStringLiteral("ORDERS_LIB"), D2FFO_ATT_LIB);
    // The library's name is taken from the file name, so this path also means ORDERS_LIB. That one
    // is already attached, and its handle comes back instead of a second attachment.
    EXPECT_EQ(m_api->PLSQLLib_Attach(form, QStringLiteral("/elsewhere/orders_lib.pll"), false), existing);
    // The existing attachment keeps its old location; the new path is not written over it.
    EXPECT_EQ(m_api->Generic_GetTextProp(existing, D2FP_LIB_LOC), QStringLiteral("orders_lib.pll"));

    // The name comes from the part after the last backslash, without the extension and in upper
    // case: MYLIB. The location is stored exactly as given.
    const QString location = QStringLiteral("C:\\libs\\mylib.pll");
    const d2fob attached = m_api->PLSQLLib_Attach(form, location, false);
    EXPECT_EQ(m_api->API_GetObjectName(attached), QStringLiteral("MYLIB"));
    EXPECT_EQ(m_api->Generic_GetTextProp(attached, D2FP_LIB_LOC), location);
    m_api->PLSQLLib_Detach(attached);
    // Generic_FindObj answers 0 for a name that is not there and does not raise.
    EXPECT_EQ(m_api->Generic_FindObj(form, QStringLiteral("MYLIB"), D2FFO_ATT_LIB), 0u);
}

TEST_F(FormsObjectsTest, ImagesOfImageGraphics)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob logo = find(find(form, QStringLiteral("MAIN_CANVAS"), D2FFO_CANVAS), QStringLiteral("LOGO"),
                            D2FFO_GRAPHIC);
    const QImage image = m_api->Graphic_GetImage(logo);
    EXPECT_EQ(image.size(), QSize(64, 48));
    // The picture is fetched by way of an exported file, so no file with this prefix may be left
    // in the temporary directory.
    const QStringList leftovers = QDir(GetTempDirectory()).entryList({QStringLiteral("~QVR*")}, QDir::Files);
    EXPECT_EQ(leftovers, QStringList());

    m_api->Graphic_ExportImage(logo, m_work.file(QStringLiteral("logo.bmp")));
    // Imports the same BMP file but declares it as PICT. The import is accepted; it is the next
    // export that fails, and D2FS_NOTIMPLEMENTED gets a message of its own.
    m_api->Graphic_ImportImage(logo, m_work.file(QStringLiteral("logo.bmp")), D2FC_IMFM_PICT);
    const FormsAPIException e = raisedBy([&] { m_api->Graphic_GetImage(logo); });
    EXPECT_EQ(e.message(), QStringLiteral("failed to export graphic, fileformat not supported\r\n")
                               + statusLine(D2FS_NOTIMPLEMENTED));
}

// A BMP whose pixels end early does not decode: the reader would hand back the
// picture with its rows unfilled, so the same image would draw differently each time.
TEST_F(FormsObjectsTest, ImagesThatEndEarlyDoNotDecode)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob logo = find(find(form, QStringLiteral("MAIN_CANVAS"), D2FFO_CANVAS), QStringLiteral("LOGO"),
                            D2FFO_GRAPHIC);
    QImage whole(64, 48, QImage::Format_RGB32);
    whole.fill(QColor(10, 200, 30));
    const QString wholeFile = m_work.file(QStringLiteral("whole.bmp"));
    ASSERT_TRUE(whole.save(wholeFile, "BMP"));
    QFile wholeBmp(wholeFile);
    ASSERT_TRUE(wholeBmp.open(QIODevice::ReadOnly));
    const QByteArray bytes = wholeBmp.readAll();
    // 14 bytes of file header and 40 of info header before the pixels.
    const qsizetype headers = 54;
    // Makes sure that the cases below really cut something off: were the file no longer than 64
    // bytes, the first case would pass on the whole picture.
    ASSERT_GT(bytes.size(), headers + 10);

    struct Case
    {
        const char *name;
        qsizetype size;
    };
    // The sizes are 64 bytes, 54 bytes and the full length less one, so even a single missing byte
    // has to be noticed.
    for (const Case &c : {Case{"ten pixel bytes", headers + 10}, Case{"no pixel bytes", headers},
                          Case{"one byte short", bytes.size() - 1}}) {
        SCOPED_TRACE(c.name);
        const QString file = m_work.file(QStringLiteral("short.bmp"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.left(c.size));
        // Closed before the import, so that buffered bytes are in the file when it is read.
        out.close();
        // The import itself must accept the short file; the error is expected only when the
        // picture is fetched.
        m_api->Graphic_ImportImage(logo, file, D2FC_IMFM_BMP);
        const FormsAPIException e = raisedBy([&] { m_api->Graphic_GetImage(logo); });
        // Only the text before the first CR LF is compared, leaving the detail after it free to
        // differ.
        EXPECT_EQ(e.message().section(QStringLiteral("\r\n"), 0, 0),
                  QStringLiteral("failed to read the exported graphic image"));
    }

    // The complete file goes through the same steps, which shows that the failures came from the
    // missing bytes and that the graphic still works after them.
    m_api->Graphic_ImportImage(logo, wholeFile, D2FC_IMFM_BMP);
    const QImage image = m_api->Graphic_GetImage(logo);
    EXPECT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(image.pixelColor(5, 40), QColor(10, 200, 30));
}

TEST_F(FormsObjectsTest, ListElementsAndRecordGroupRows)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob status = item(form, QStringLiteral("ORDERS"), QStringLiteral("STATUS"));
    QString label;
    QString value;
    m_api->item_getlistelement(status, 2, label, value);
    EXPECT_EQ(label, QStringLiteral("Shipped"));
    EXPECT_EQ(value, QStringLiteral("S"));
    // The list has three elements, so position 4 adds at the end.
    m_api->item_insertlistelement(status, 4, QStringLiteral("Held"), QStringLiteral("H"));
    EXPECT_EQ(m_api->Generic_GetNumProp(status, D2FP_LST_ELEMENT_COUNT), 4);
    // Removing the first element moves the others up, so Held goes from position 4 to 3.
    m_api->item_deletelistelement(status, 1);
    m_api->item_getlistelement(status, 3, label, value);
    EXPECT_EQ(label, QStringLiteral("Held"));
    EXPECT_EQ(raisedBy([&] { m_api->item_getlistelement(status, -2, label, value); }).ErrorCode, -1);

    const d2fob group = find(form, QStringLiteral("RG_STATUS"), D2FFO_REC_GROUP);
    const d2fob code = find(group, QStringLiteral("CODE"), D2FFO_RG_COLSPEC);
    EXPECT_EQ(m_api->recgroup_getrow(code, 1), QStringLiteral("O"));
    m_api->recgroup_insertrow(code, 4, QStringLiteral("H"), QString());
    EXPECT_EQ(m_api->recgroup_getrow(code, 4), QStringLiteral("H"));
    // The same shift applies to rows: S was second and is now first.
    m_api->recgroup_deleterow(code, 1);
    EXPECT_EQ(m_api->recgroup_getrow(code, 1), QStringLiteral("S"));
    // Row 99 is positive but past the end, so this failure carries the message for a refused read.
    EXPECT_TRUE(raisedBy([&] { m_api->recgroup_getrow(code, 99); })
                    .message()
                    .startsWith(QStringLiteral("failed to get record group column row\r\n")));

    const d2fob customers = find(form, QStringLiteral("RG_CUSTOMERS"), D2FFO_REC_GROUP);
    // The text is not valid SQL on purpose: it must be stored unchanged, where a parsing call
    // would have to reject it.
    m_api->recgroup_qry_noparse(customers, QStringLiteral("SELECT nonsense FROM"));
    EXPECT_EQ(m_api->Generic_GetTextProp(customers, D2FP_REC_GRP_QRY), QStringLiteral("SELECT nonsense FROM"));
}

TEST_F(FormsObjectsTest, CoordinatesFontsAndDataSources)
{
    open();
    const d2fob form = load(QStringLiteral("orders.fmb"));
    const d2fob coord = m_api->Generic_Create(form, QString(), D2FFO_COORD);
    EXPECT_EQ(m_api->Generic_QueryType(coord), D2FFO_COORD);
    m_api->coord_apply(coord, form);

    const d2fob customer = item(form, QStringLiteral("ORDERS"), QStringLiteral("CUSTOMER_ID"));
    // Creates a font object that the caller owns; it is destroyed below, after its last use.
    const d2fob font = m_api->API_GetFont(customer, D2FC_VATY_COMMON);
    int width = 0;
    int height = 0;
    m_api->font_stringsize(QStringLiteral("Customer"), font, coord, width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    m_api->font_charsize(1, 1, font, coord, width, height);
    EXPECT_GT(width, 0);
    m_api->Font_Apply(font, item(form, QStringLiteral("ORDERS"), QStringLiteral("TOTAL")), D2FC_VATY_COMMON);
    // The font and the coordinate object go only now, because the measurements need both and
    // Font_Apply needs the font.
    m_api->Generic_Destroy(font);
    m_api->Generic_Destroy(coord);

    // An object without font properties: the extraction fails and takes its font object along.
    const d2fob trigger = find(form, QStringLiteral("KEY-COMMIT"), D2FFO_TRIGGER);
    EXPECT_TRUE(raisedBy([&] { m_api->API_GetFont(trigger, D2FC_VATY_COMMON); })
                    .message()
                    .startsWith(QStringLiteral("failed to extract font from object\r\n")));

    const d2fob block = find(form, QStringLiteral("ORDERS"), D2FFO_BLOCK);
    // The property passed decides what is created on the block: this one gives an argument, and
    // D2FP_QRY_DAT_SRC_COL further down gives a column.
    const d2fob argument = m_api->DataSourceArgument_Create(block, D2FP_QRY_DAT_SRC_ARG);
    EXPECT_EQ(m_api->Generic_QueryType(argument), D2FFO_DAT_SRC_ARG);
    // The argument is created without a name; this property is what API_GetObjectName then reads
    // back.
    m_api->Generic_SetTextProp(argument, D2FP_DSA_NAM, QStringLiteral("P_ID"));
    EXPECT_EQ(m_api->API_GetObjectName(argument), QStringLiteral("P_ID"));
    const d2fob column = m_api->DataSourceColumn_Create(block, D2FP_QRY_DAT_SRC_COL);
    EXPECT_EQ(m_api->Generic_QueryType(column), D2FFO_DAT_SRC_COL);

    const d2fob lines = find(form, QStringLiteral("ORDER_LINES"), D2FFO_BLOCK);
    // Nothing is read back here; the step passes if the call raises no error.
    m_api->Relation_Update(find(lines, QStringLiteral("ORDERS_LINES"), D2FFO_RELATION));
    const d2fob propertyClass = find(form, QStringLiteral("PC_TEXT_ITEM"), D2FFO_PROP_CLASS);
    const int comment = TryGetConstantValue(QStringLiteral("D2FP_COM_TXT"));
    // The class must hold its own comment to begin with, or the check after the removal would
    // prove nothing.
    ASSERT_FALSE(m_api->Generic_IspropDefault(propertyClass, comment));
    m_api->PropClass_RemoveProp(propertyClass, comment);
    EXPECT_TRUE(m_api->Generic_IspropDefault(propertyClass, comment));
}
