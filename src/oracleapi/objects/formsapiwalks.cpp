// Walks over a loaded module, object paths, item kinds, PL/SQL text and the
// built-ins list.
#include "oracleapi/api/formsapi.h"

#include "core/plsql/plsqlparser.h"
#include "core/text/ansicodepage.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/objects/formsapicall.h"
#include "oracleapi/objects/formsbuiltins.h"

using formsobjects::call;
using formsobjects::isProp;

namespace formsapiwalks {

// An inclusive bound, so the property loops run with <=. The smaller of the two limits is taken
// because the property number also serves as a row index, and the last valid row is
// FormsPropertyRows - 1.
int lastPropertyNumber()
{
    return std::min(D2FP_MAX, FormsPropertyRows - 1);
}

// Object properties that the whole-module walk does not follow: references to
// objects listed elsewhere, and the sibling links.
bool excludedFromFullWalk(int pnum)
{
    // The lower-case names are variables, and their addresses are listed so that each call
    // compares pnum with the values they hold at that moment.
    for (const qint32 *constant : {&d2fp_frst_navigation_blk_obj, &d2fp_console_win, &d2fp_rec_vat_grp_obj,
                                   &d2fp_horz_tlbr_cnv, &d2fp_vert_tlbr_cnv, &d2fp_main_mnu, &d2fp_next,
                                   &d2fp_previous})
        if (isProp(pnum, *constant))
            return true;
    return false;
}

// Item-type numbers of each group of versions, in TOracleBlockItemType terms.
constexpr TOracleBlockItemType ItemTypesTo6i[15] = {
    ittyChartArea, ittyCheckbox, ittyDisplayItem, ittyImage, ittyListItem, ittyOCXControl, ittyOLEContainer,
    ittyButton, ittyRadioGroup, ittySound, ittyTextItem, ittyUserArea, ittyVBXControl, ittyTree, ittyBeanArea};
// The position in each array is the number that Forms reports for the item, so the order of the
// entries must not change. A text item, for instance, is number 10 in the array above, 9 in this
// one and 8 in the next.
constexpr TOracleBlockItemType ItemTypes9iTo10gR2[15] = {
    ittyBeanArea, ittyChartArea, ittyCheckbox, ittyDisplayItem, ittyTree, ittyImage, ittyListItem, ittyButton,
    ittyRadioGroup, ittyTextItem, ittyUserArea, ittyOCXControl, ittyOLEContainer, ittySound, ittyVBXControl};
// Compared with the array before it, the chart area moves from position 1 to 11. The entries that
// stood at 2 to 11 therefore each move down by one, and 12 to 14 stay where they were.
constexpr TOracleBlockItemType ItemTypesFrom11g[15] = {
    ittyBeanArea, ittyCheckbox, ittyDisplayItem, ittyTree, ittyImage, ittyListItem, ittyButton, ittyRadioGroup,
    ittyTextItem, ittyUserArea, ittyOCXControl, ittyChartArea, ittyOLEContainer, ittySound, ittyVBXControl};

} // namespace formsapiwalks

// ---- the built-ins cache

QStringList &FormsBuiltInsCache()
{
    // Created on the first call. The language guards only that creation against concurrent
    // threads, so reading or changing the content needs FormsAPILock, which both users in this
    // file take first.
    static QStringList cache;
    return cache;
}

void ClearFormsBuiltInsCache()
{
    // Keeps the list from being emptied while API_GetBuiltIns fills or copies it. An empty cache
    // is also the signal that makes the next API_GetBuiltIns call ask the library again.
    FormsAPILocker lock(FormsAPILock());
    FormsBuiltInsCache().clear();
}

// ---- paths

QString TFormsAPI::api_getobjectpath(d2fob obj, bool getshortpath, bool rawconstants)
{
    // An object without a name property has no path. When it is the owner of another object, the
    // empty result leaves a leading dot in the longer path, which is removed further down.
    if (!Generic_HasProp(obj, D2FP_NAME))
        return QString();
    // This placeholder stays only when the type query returns a negative number. A type beyond the
    // table gets an empty label instead.
    QString element = QStringLiteral("???.");
    const int type = Generic_QueryType(obj);
    if (type >= 0) {
        const tQVARd2ffol *row = type < FormsObjectTypeRows ? &FormsObjectTypeTable[size_t(type)] : nullptr;
        // The raw form is "[constant].NAME", and API_GetObject takes the brackets off again when
        // it resolves a path. The other form carries the plural label, meant for reading.
        if (rawconstants)
            element = QLatin1Char('[') + (row ? row->constname : QString()) + QStringLiteral("].");
        else
            element = (row ? row->labelnamePlural : QString()) + QLatin1Char('.');
    }
    element += Generic_GetTextProp(obj, D2FP_NAME);

    const d2fob owner = Generic_HasProp(obj, D2FP_OWNER) ? Generic_GetObjProp(obj, D2FP_OWNER) : 0;
    if (owner != 0) {
        // The path is built from the top down by recursing into the owner first. With a short
        // path, the module at the top returns an empty text, so an element "[X].B1" directly below
        // it first becomes ".[X].B1" and then loses its leading dot.
        QString path = api_getobjectpath(owner, getshortpath, rawconstants) + QLatin1Char('.') + element;
        while (path.startsWith(QLatin1Char('.')))
            path.remove(0, 1);
        return path;
    }
    // Reached only by an object without an owner. The short form leaves the module itself out,
    // while the long form begins with it.
    if (getshortpath && formsobjects::isModuleType(type))
        return QString();
    return element;
}

// ---- children and subtrees

TFormsObjectList TFormsAPI::API_GetSubObjects(d2fob parentobject, int prop_num, bool withnames)
{
    TFormsObjectList list;
    auto addChain = [&](d2fob child) {
        // Follows the sibling links from the first child. A child that lacks the next property
        // ends the chain just as a zero link does.
        for (; child != 0; child = Generic_HasProp(child, d2fp_next) ? Generic_GetObjProp(child, d2fp_next) : 0)
            list.append({withnames ? API_GetObjectName(child) : QString(), child});
    };
    // A property asked for by number is followed without an ownership test, so it may also be a
    // reference to an object owned elsewhere. A property that is not of object type, or that the
    // parent lacks, gives an empty list.
    if (prop_num != 0) {
        if (formsobjects::propertyTableType(prop_num) == D2FP_TYP_OBJECT && Generic_HasProp(parentobject, prop_num))
            addChain(Generic_GetObjProp(parentobject, prop_num));
        return list;
    }
    for (int pnum = 0; pnum <= formsapiwalks::lastPropertyNumber(); ++pnum) {
        if (formsobjects::propertyTableType(pnum) != D2FP_TYP_OBJECT || !Generic_HasProp(parentobject, pnum))
            continue;
        // Only the first object of a chain is tested for its owner, and the rest of the chain is
        // then taken as it comes. The test also keeps out the parent's own siblings, which the
        // next and previous properties would otherwise bring in.
        const d2fob first = Generic_GetObjProp(parentobject, pnum);
        // Only properties that list the object's own children, not references.
        if (first != 0 && Generic_HasProp(first, D2FP_OWNER) && Generic_GetObjProp(first, D2FP_OWNER) == parentobject)
            addChain(first);
    }
    return list;
}

namespace formsapiwalks {

// Adds the objects below parentobject through one object property (0: through every
// owned one), each followed by its own subtree.
void collectSubtree(TFormsAPI &api, d2fob parentobject, int prop_num, TFormsObjectList &list)
{
    // The sibling links are left out because following them would lead sideways to the parent's
    // neighbours instead of down to its children.
    auto qualifies = [&](int pnum) {
        return formsobjects::propertyTableType(pnum) == D2FP_TYP_OBJECT && !isProp(pnum, d2fp_next)
               && !isProp(pnum, d2fp_previous) && api.Generic_HasProp(parentobject, pnum);
    };
    auto walkChain = [&](int pnum, bool ownedOnly) {
        for (d2fob child = api.Generic_GetObjProp(parentobject, pnum); child != 0;
             child = api.Generic_HasProp(child, d2fp_next) ? api.Generic_GetObjProp(child, d2fp_next) : 0) {
            // Unlike API_GetSubObjects, this tests every object of the chain. One with another
            // owner is skipped together with its subtree, but the walk goes on to its next
            // sibling.
            if (ownedOnly
                && !(api.Generic_HasProp(child, D2FP_OWNER) && api.Generic_GetObjProp(child, D2FP_OWNER) == parentobject))
                continue;
            list.append({QString(), child});
            // Passing 0 limits all deeper levels to owned objects. The recursion thus runs from
            // owner to owned and does not follow references, which could lead back to an object
            // already visited.
            collectSubtree(api, child, 0, list);
        }
    };
    if (prop_num != 0) {
        // The named property is followed without the ownership test, so a caller who needs only
        // owned objects must check that first, as api_getallobjects does.
        if (qualifies(prop_num))
            walkChain(prop_num, false);
        return;
    }
    for (int pnum = 0; pnum <= formsapiwalks::lastPropertyNumber(); ++pnum)
        if (qualifies(pnum))
            walkChain(pnum, true);
}

// Replaces the text of every entry with its long, labelled path. Each path climbs the whole owner
// chain anew, so the walks do this once, on the finished list, and only when paths are asked for.
void fillPaths(TFormsAPI &api, TFormsObjectList &list)
{
    for (TFormsObjectEntry &entry : list)
        entry.text = api.api_getobjectpath(entry.object, false, false);
}

} // namespace formsapiwalks

TFormsObjectList TFormsAPI::API_GetSubObjectsRecursive(d2fob parentobject, int prop_num, bool withpaths)
{
    TFormsObjectList list;
    // The parent itself is not part of the result, only what lies below it, each object ahead of
    // its own subtree.
    formsapiwalks::collectSubtree(*this, parentobject, prop_num, list);
    if (withpaths)
        formsapiwalks::fillPaths(*this, list);
    return list;
}

TFormsObjectList TFormsAPI::api_getallobjects(d2fob frm, bool withpaths)
{
    TFormsObjectList list;
    // The module comes first and gets its path even when withpaths is false. All other entries
    // then have an empty text.
    list.append({api_getobjectpath(frm, false, false), frm});
    for (int pnum = 0; pnum <= formsapiwalks::lastPropertyNumber(); ++pnum) {
        if (formsapiwalks::excludedFromFullWalk(pnum) || !Generic_HasProp(frm, pnum)
            || Property_GetPropType(pnum) != D2FP_TYP_OBJECT)
            continue;
        // Only lists of the module's own objects: a reference such as the module's
        // D2FP_MODULE, which names the module itself, would list everything twice.
        const d2fob first = Generic_GetObjProp(frm, pnum);
        // The recursive call below applies no ownership test to its first level, so this check on
        // the first object decides for the whole list.
        if (first == 0 || first == frm || !Generic_HasProp(first, D2FP_OWNER)
            || Generic_GetObjProp(first, D2FP_OWNER) != frm)
            continue;
        list += API_GetSubObjectsRecursive(frm, pnum, false);
    }
    if (withpaths)
        formsapiwalks::fillPaths(*this, list);
    return list;
}

TFormsObjectList TFormsAPI::api_getallsourceobjects(d2fob module, bool withpaths)
{
    TFormsObjectList list;
    // Adds the items of each menu but not the menus, since API_GetPLSQL has no text for a menu
    // object.
    auto addMenuItems = [&] {
        for (const TFormsObjectEntry &menu : API_GetSubObjects(module, D2FP_MENU, false))
            list += API_GetSubObjects(menu.object, D2FP_MNU_ITM, false);
    };
    const int type = Generic_QueryType(module);
    // The order for a form is its program units, its own triggers and its record groups, then for
    // each block the block's triggers followed by those of its items.
    if (type == D2FFO_FORM_MODULE) {
        list += API_GetSubObjects(module, D2FP_PROG_UNIT, false);
        list += API_GetSubObjects(module, D2FP_TRIGGER, false);
        list += API_GetSubObjects(module, D2FP_REC_GRP, false);
        for (const TFormsObjectEntry &block : API_GetSubObjects(module, D2FP_BLOCK, false)) {
            list += API_GetSubObjects(block.object, D2FP_TRIGGER, false);
            for (const TFormsObjectEntry &item : API_GetSubObjects(block.object, D2FP_ITEM, false))
                list += API_GetSubObjects(item.object, D2FP_TRIGGER, false);
        }
        addMenuItems();
    } else if (type == D2FFO_LIBRARY_MODULE) {
        list += API_GetSubObjects(module, D2FP_LIB_PROG_UNIT, false);
    } else if (type == D2FFO_MENU_MODULE) {
        list += API_GetSubObjects(module, D2FP_PROG_UNIT, false);
        // The menu module is listed as a source object itself because API_GetPLSQL reads its
        // startup code.
        list.append({QString(), module});
        addMenuItems();
    } else {
        RaiseFormsAPIError(QStringLiteral("Wrong type of module passed into api_getallsourceobjects"), -1);
    }
    if (withpaths)
        formsapiwalks::fillPaths(*this, list);
    return list;
}

TFormsObjectList TFormsAPI::API_GetAllItemObjects(d2fob module, bool withpaths)
{
    TFormsObjectList list;
    const int type = Generic_QueryType(module);
    if (type == D2FFO_FORM_MODULE) {
        for (const TFormsObjectEntry &block : API_GetSubObjects(module, D2FP_BLOCK, false))
            list += API_GetSubObjects(block.object, D2FP_ITEM, false);
    } else if (type == D2FFO_LIBRARY_MODULE) {
        // A library has no blocks or menus to look into, so its program units stand in as the
        // items.
        list += API_GetSubObjects(module, D2FP_LIB_PROG_UNIT, false);
    } else if (type == D2FFO_MENU_MODULE) {
        for (const TFormsObjectEntry &menu : API_GetSubObjects(module, D2FP_MENU, false))
            list += API_GetSubObjects(menu.object, D2FP_MNU_ITM, false);
    } else {
        RaiseFormsAPIError(QStringLiteral("Wrong type of module passed into api_getallitemobjects"), -1);
    }
    if (withpaths)
        formsapiwalks::fillPaths(*this, list);
    return list;
}

TFormsObjectList TFormsAPI::API_GetCanvasItems(d2fob cnv, d2fob tab, bool withpaths)
{
    // The tab argument has three meanings: this value takes in all tab pages, 0 means the canvas
    // outside any page, and any other value is one particular page.
    constexpr d2fob AllTabPages = d2fob(-1);
    const d2fob form = Generic_GetObjProp(cnv, D2FP_OWNER);
    // Blocks are candidates as well as items, and all blocks come before the first item. The
    // result keeps that order after the pages and graphics.
    TFormsObjectList candidates = API_GetSubObjects(form, D2FP_BLOCK, false);
    for (const TFormsObjectEntry &block : API_GetSubObjects(form, D2FP_BLOCK, false))
        candidates += API_GetSubObjects(block.object, D2FP_ITEM, false);

    TFormsObjectList result;
    if (tab == AllTabPages) {
        // In this mode the pages themselves are listed, followed by the graphics of each page.
        // Graphics that hang directly on the canvas are not collected.
        const TFormsObjectList pages = API_GetSubObjects(cnv, D2FP_TAB_PAGE, false);
        result = pages;
        for (const TFormsObjectEntry &page : pages)
            result += API_GetSubObjectsRecursive(page.object, D2FP_GRAPHIC, false);
    } else {
        result = API_GetSubObjectsRecursive(tab != 0 ? tab : cnv, D2FP_GRAPHIC, false);
    }
    // The recursive walk can bring in other kinds of objects below a graphic. Going backwards
    // keeps the index right: removing entry 1 of 3 shifts only entry 2, which has already been
    // looked at.
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        const int type = Generic_QueryType(result[i].object);
        if (type != D2FFO_GRAPHIC && type != D2FFO_TAB_PAGE)
            result.removeAt(i);
    }

    for (const TFormsObjectEntry &candidate : candidates) {
        const d2fob obj = candidate.object;
        d2fob canvas = 0;
        if (Generic_HasProp(obj, D2FP_CNV_OBJ))
            canvas = Generic_GetObjProp(obj, D2FP_CNV_OBJ);
        // A block stands on the canvas of its scroll bar.
        if (Generic_HasProp(obj, D2FP_SCRLBR_CNV_OBJ))
            canvas = Generic_GetObjProp(obj, D2FP_SCRLBR_CNV_OBJ);
        // Works like the canvas above: the scroll bar's page, where the object has that property,
        // replaces the ordinary one even if it is 0.
        d2fob page = 0;
        if (Generic_HasProp(obj, D2FP_TBP_OBJ))
            page = Generic_GetObjProp(obj, D2FP_TBP_OBJ);
        if (Generic_HasProp(obj, D2FP_SCRLBR_TBP_OBJ))
            page = Generic_GetObjProp(obj, D2FP_SCRLBR_TBP_OBJ);
        // With tab 0 only objects without a tab page match, because page is then 0 too. With all
        // pages asked for, the canvas alone decides.
        if (canvas == cnv && (tab == AllTabPages || page == tab))
            result.append({QString(), obj});
    }
    if (withpaths)
        formsapiwalks::fillPaths(*this, result);
    return result;
}

d2fob TFormsAPI::API_GetObject(d2fob frm, const QString &pth)
{
    if (pth.isEmpty())
        return frm;
    const QStringList elements = pth.split(QLatin1Char('.'));
    // A path alternates constants and names, so "A.B.C.D" makes 2 pairs. A lone element still
    // counts as one pair, so that the loop runs and reports it as not found instead of returning
    // the module.
    const qsizetype pairs = elements.size() == 1 ? 1 : elements.size() / 2;
    d2fob p = frm;
    for (qsizetype k = 0; k < pairs; ++k) {
        QString constant = elements[2 * k];
        while (constant.startsWith(QLatin1Char('[')))
            constant.remove(0, 1);
        while (constant.endsWith(QLatin1Char(']')))
            constant.chop(1);
        const qint32 number = FindConstantValue(constant);
        // A single element has no name: nothing can be found.
        if (2 * k + 1 >= elements.size())
            RaiseFormsAPIError(D2FS_OBJNOTFOUND);
        const QString &name = elements[2 * k + 1];
        // A property constant selects one list of children, which is searched by exact name; if
        // several match, the last one wins. Any other constant is taken as an object type and left
        // to Generic_FindObj. Either way the object found is the start for the next pair.
        if (constant.toUpper().startsWith(QLatin1String("D2FP"))) {
            d2fob next = 0;
            for (const TFormsObjectEntry &entry : API_GetSubObjects(p, number, true))
                if (entry.text == name)
                    next = entry.object;
            p = next;
        } else {
            p = Generic_FindObj(p, name, number);
        }
        if (p == 0)
            RaiseFormsAPIError(D2FS_OBJNOTFOUND);
    }
    return p;
}

TOracleBlockItemType TFormsAPI::API_GetItemType(d2fob itm)
{
    const int number = Generic_GetNumProp(itm, D2FP_ITM_TYP);
    // Each table has 15 entries, so 0 to 14 are the only numbers that may be used as an index.
    if (number < 0 || number > 14)
        return ittyUnknown;
    // The same number means different things by version: 10 is a text item for versions 0 to 3, a
    // user area for 4 to 6 and an OCX control for 7 and 8. A new version needs a branch here, or
    // its items all come back as unknown.
    const int version = CurrentFormsAPIVersion;
    if (version >= 0 && version <= 3)
        return formsapiwalks::ItemTypesTo6i[number];
    if (version >= 4 && version <= 6)
        return formsapiwalks::ItemTypes9iTo10gR2[number];
    if (version == 7 || version == 8)
        return formsapiwalks::ItemTypesFrom11g[number];
    return ittyUnknown;
}

// ---- PL/SQL text

bool TFormsAPI::API_HasPLSQL(d2fob obj)
{
    // These six types are the ones that API_GetPLSQL and API_SetPLSQL handle. The three lists must
    // change together, because the other two throw for a type they do not know.
    const int type = Generic_QueryType(obj);
    return type == D2FFO_LIB_PROG_UNIT || type == D2FFO_PROG_UNIT || type == D2FFO_MENU_ITEM || type == D2FFO_TRIGGER
           || type == D2FFO_REC_GROUP || type == D2FFO_MENU_MODULE;
}

QString TFormsAPI::API_GetPLSQL(d2fob obj)
{
    const int type = Generic_QueryType(obj);
    // Library program units go through the text property, which reads the library's cache.
    if (type == D2FFO_LIB_PROG_UNIT || type == D2FFO_PROG_UNIT)
        return Generic_GetTextProp(obj, D2FP_PGU_TXT);
    if (type == D2FFO_MENU_ITEM)
        return Generic_GetTextProp(obj, D2FP_MNU_ITM_CODE);
    if (type == D2FFO_TRIGGER)
        return Generic_GetTextProp(obj, D2FP_TRG_TXT);
    if (type == D2FFO_REC_GROUP)
        return Generic_GetTextProp(obj, D2FP_REC_GRP_QRY);
    if (type == D2FFO_MENU_MODULE)
        return Generic_GetTextProp(obj, D2FP_STRTUP_CODE);
    throw FormsAPIException(
        QStringLiteral("This objecttype(%1) is not handled by API_GetPLSQL function!").arg(type), 1);
}

void TFormsAPI::API_SetPLSQL(d2fob obj, const QString &src)
{
    // Each type is written to the property that API_GetPLSQL reads, except that a record group's
    // query goes through recgroup_qry_noparse instead of the plain text property.
    const int type = Generic_QueryType(obj);
    if (type == D2FFO_LIB_PROG_UNIT || type == D2FFO_PROG_UNIT)
        Generic_SetTextProp(obj, D2FP_PGU_TXT, src);
    else if (type == D2FFO_MENU_ITEM)
        Generic_SetTextProp(obj, D2FP_MNU_ITM_CODE, src);
    else if (type == D2FFO_TRIGGER)
        Generic_SetTextProp(obj, D2FP_TRG_TXT, src);
    else if (type == D2FFO_REC_GROUP)
        recgroup_qry_noparse(obj, src);
    else if (type == D2FFO_MENU_MODULE)
        Generic_SetTextProp(obj, D2FP_STRTUP_CODE, src);
    else
        throw FormsAPIException(QStringLiteral("This objecttype is not handled by API_SetPLSQL function!"), 1);
}

std::unique_ptr<TPLSQLParser> TFormsAPI::API_GetPLSQLParser(d2fob obj)
{
    // The caller owns the parser. Nothing here ties it to the object, so changed text must be
    // handed to API_SetPLSQLParser to be stored.
    auto parser = std::make_unique<TPLSQLParser>(psPLSQL);
    parser->SetText(API_GetPLSQL(obj));
    return parser;
}

void TFormsAPI::API_SetPLSQLParser(d2fob obj, const TPLSQLParser &src)
{
    API_SetPLSQL(obj, src.Text());
}

// ---- built-ins

QStringList TFormsAPI::API_GetBuiltIns()
{
    FormsAPILocker lock(FormsAPILock());
    QStringList &cache = FormsBuiltInsCache();
    // The library is asked only while the cache is empty. If it has no such entry point, the
    // result is an empty list and no error.
    if (cache.isEmpty() && Entry(FormsEntry::d2fctxbi_BuiltIns)) {
        char ***packages = nullptr;
        const d2fstatus status = call<d2fctxbi_BuiltIns_t>(*this, FormsEntry::d2fctxbi_BuiltIns, &packages);
        if (status != D2FS_SUCCESS)
            RaiseFormsAPIError(QStringLiteral("failed to get Oracle Forms Builtins list"), status);
        // Each package is a null-terminated array of C strings with the package name first and its
        // built-ins after it. An array of "P", "A", "B" and null therefore yields "P.A" and "P.B".
        if (packages) {
            // A null first package is passed over; the next null one ends the list.
            char ***package = packages;
            if (*package == nullptr)
                ++package;
            for (; *package != nullptr; ++package) {
                char **names = *package;
                // A package with no name is skipped, but unlike a null package pointer it does not
                // end the list.
                if (names[0] == nullptr)
                    continue;
                const CodePageConverter &codePage = ThreadModuleCodePage();
                const QString packageName = codePage.decode(QByteArray(names[0]));
                for (char **name = names + 1; *name != nullptr; ++name)
                    cache.append(packageName + QLatin1Char('.') + codePage.decode(QByteArray(*name)));
            }
        }
    }
    // Returned by value, so the caller's list stays intact when the cache is cleared after the
    // lock is released.
    return cache;
}

bool TFormsAPI::IsSourceCodeProperty(int pnum)
{
    if (pnum < 0 || pnum >= FormsPropertyRows)
        return false;
    const QString name = FormsPropertyTable[size_t(pnum)].propname.toUpper();
    // Needed because contains() is true for an empty text, which would make every unnamed row
    // count as source code.
    if (name.isEmpty())
        return false;
    static const QString listed = QStringLiteral(
        "D2FP_COM_TXT,D2FP_WHERE_CLAUSE,D2FP_FORMULA,D2FP_JOIN_COND,D2FP_ORDR_BY_CLAUSE,D2FP_REC_GRP_QRY,"
        "D2FP_STRTUP_CODE,D2FP_TRIG_STEP_TXT,D2FP_TRG_TXT,D2FP_PGU_TXT,D2FP_MNU_ITM_CODE,");
    return listed.contains(name);
}
