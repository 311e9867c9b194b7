/*
 * Publishes the Oracle Forms API to scripts as one unit of constants, functions, an enumeration
 * and a palette class. Init does the registering; the handlers it stores run later, when a script
 * calls them, and typically read their arguments by name, call the API layer through API() and
 * hand the answer back as a result or through var parameters. Forms objects cross the border as
 * integers: handles go out through widen and come back through handleArg. A palette takes another
 * path, since the script holds a wrapper object that owns it and can lose it before the wrapper
 * itself goes. Constant names come from metadata tables that are filled for the active Forms
 * version, so that version has to be set before Init runs.
 */
#include "script/runtime/libraries/formsapilibrary.h"

#include "core/plsql/plsqlparser.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/install/homesettings.h"
#include "oracleapi/metadata/formsconstants.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/palette/oracleformscolorapi.h"
#include "script/runtime/libraries/stringlist.h"
#include "script/runtime/scriptmodule.h"
#include "script/runtime/scriptrunner.h"

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;
using script::HostCall;

namespace formsapilib {

// A palette cell index as the palette checks it: anything outside 0..255 is
// handed on as -1, so that a huge script integer never wraps into range.
int cellIndex(const HostCall &call)
{
    // The comparison is made on the full 64-bit value, before the cast. A script index of
    // 4294967296 would become 0 if it were cut to int first and would then hit the first cell;
    // here it becomes -1, as 256 and -5 do, while 255 passes unchanged.
    const qint64 index = call.asInteger(u"Index"_s);
    return index < 0 || index > 255 ? -1 : int(index);
}

// The palette methods and properties reach their palette through here, which brings them the check
// in palette(): once the palette is freed, they raise a script error instead of using a null
// pointer. The reference is borrowed from the script's object, so a handler should not keep it
// beyond its call.
TOracleFormsColorAPI &paletteOf(const HostCall &call)
{
    return call.self<TOracleFormsColorAPIObject>().palette();
}

// Fills the lines of the script's handle list in place: names, or labelled
// paths with the module step; the handles stay as they are.
void populateObjectNames(script::HostCall &call, TFormsAPI &api)
{
    TStringList *list = oraclelibs::listArg(call, u"objlist"_s);
    // The loop below uses the list without another test, so it relies on raiseNilParameter leaving
    // by an exception. An empty list is no error: the loop does not run and the list stays empty.
    if (!list)
        oraclelibs::raiseNilParameter(u"objlist"_s);
    const bool fullPath = call.asBoolean(u"FullPath"_s);
    for (int i = 0; i < list->Count(); ++i) {
        // The tag of a line is a script integer, and its low 32 bits make the handle. A handle
        // that was sign-extended on its way is therefore still found: the tags 0xFFFFFFFF90000010
        // and 0x90000010 give the same object.
        const auto handle = d2fob(quint32(quint64(list->Objects(i))));
        // an object without a name (a list element, a column) gets an empty one
        if (fullPath)
            list->SetStrings(i, api.api_getobjectpath(handle, false, false));
        else
            list->SetStrings(i, api.Generic_HasProp(handle, D2FP_NAME) ? api.Generic_GetTextProp(handle, D2FP_NAME)
                                                                       : QString());
    }
}

} // namespace formsapilib

// Takes over the palette, which then lives until freePalette or the end of this object. The
// pointer is not tested here; a null one shows up at the first call of palette().
TOracleFormsColorAPIObject::TOracleFormsColorAPIObject(std::unique_ptr<TOracleFormsColorAPI> palette)
    : m_palette(std::move(palette))
{
}

// Defined in this source file, where the header of TOracleFormsColorAPI is included, because
// unique_ptr needs the complete type at the point where it deletes the palette.
TOracleFormsColorAPIObject::~TOracleFormsColorAPIObject() = default;

// Gives up the palette but leaves this wrapper alive, since a script variable may still refer to
// it. Later palette calls through such a variable then meet the empty pointer test in palette().
// Calling this twice is harmless, as resetting an empty unique_ptr does nothing.
void TOracleFormsColorAPIObject::freePalette()
{
    m_palette.reset();
}

// Although the method is const, the reference it returns can be written through: the constness
// covers the pointer held here, not the palette behind it. A freed palette is reported as a script
// exception of the class EInvalidCast, which a script can tell apart by that name.
TOracleFormsColorAPI &TOracleFormsColorAPIObject::palette() const
{
    if (!m_palette)
        throw script::HostError(u"Invalid class typecast"_s, u"EInvalidCast"_s);
    return *m_palette;
}

// Turns the metadata tables into script constants, mostly by taking the row number as the
// constant's value. The tables are read once, during Init, so the names a script sees are those of
// the version that was active then.
void TScriptFunctions_FormsAPI::exposeConstants()
{
    using namespace oraclelibs;
    // Names from the metadata exist only while a version is active; without one
    // the tables are empty and the calls fail with the API layer's own error.
    const bool active = CurrentFormsAPIVersion >= 0;
    // Rows without a name (numbers the metadata leaves out) are skipped.
    const auto expose = [this](const QString &name, qint64 value) {
        if (!name.isEmpty())
            ExposeConstant(name, value);
    };
    if (active) {
        // The row number is the property number, so a row without a name leaves a gap and does not
        // shift the ones after it. The loop stops at the smaller of two limits: were D2FP_MAX 500
        // and the table 480 rows long, the last row read would be 479, and nothing behind the
        // table would be touched.
        for (int p = 0; p <= std::min(D2FP_MAX, FormsPropertyRows - 1); ++p)
            expose(FormsPropertyTable[size_t(p)].propname, p);
    }
    // The limits and type codes do not come from the tables and are exposed without an active
    // version too, so that a script naming them still finds them.
    ExposeConstant(u"D2FP_MAX"_s, D2FP_MAX);
    ExposeConstant(u"D2FP_MIN"_s, D2FP_MIN);
    ExposeConstant(u"D2FP_ALL_PROPERTIES"_s, D2FP_ALL_PROPERTIES);
    ExposeConstant(u"D2FP_TYP_UNKNOWN"_s, D2FP_TYP_UNKNOWN);
    ExposeConstant(u"D2FP_TYP_BOOLEAN"_s, D2FP_TYP_BOOLEAN);
    ExposeConstant(u"D2FP_TYP_NUMBER"_s, D2FP_TYP_NUMBER);
    ExposeConstant(u"D2FP_TYP_TEXT"_s, D2FP_TYP_TEXT);
    ExposeConstant(u"D2FP_TYP_OBJECT"_s, D2FP_TYP_OBJECT);
    ExposeConstant(u"D2FP_UNDEFINED"_s, D2FP_UNDEFINED);
    if (active) {
        // Works as the property loop does, with the object type number as the row, but takes
        // constname as the name. Both limits are inclusive, hence the 1 taken off the row count.
        for (int t = 0; t <= std::min(D2FFO_MAX, FormsObjectTypeRows - 1); ++t)
            expose(FormsObjectTypeTable[size_t(t)].constname, t);
    }
    ExposeConstant(u"D2FFO_MIN"_s, D2FFO_MIN);
    ExposeConstant(u"D2FFO_MAX"_s, D2FFO_MAX);
    ExposeConstant(u"D2FFO_UNDEFINED"_s, D2FFO_UNDEFINED);
    if (active) {
        // The table holds rows only up to the largest status the file lists.
        const qint64 lastStatus = std::min<qint64>(D2FS_MAX, qint64(FormsErrorTable.size()) - 1);
        // The size is converted to a signed number before 1 is subtracted. An empty table thus
        // gives a last status of -1 and the loop does not start; an unsigned subtraction would
        // wrap to a huge limit instead.
        for (qint64 s = 0; s <= lastStatus; ++s)
            expose(FormsErrorTable[size_t(s)].constname, s);
    }
    // Written as a plain 0 to agree with the loop above, whose first status is row 0.
    ExposeConstant(u"D2FS_MIN"_s, 0);
    ExposeConstant(u"D2FS_MAX"_s, D2FS_MAX);
    if (active) {
        // Here the number is stored in each entry and not derived from its position, so the order
        // of groups and entries has no influence on the values. Entries without a name are left
        // out by the same expose helper.
        for (const TQVARd2fc_PropVal &group : FormsPropertyValueGroups) {
            for (const TQVARd2fc_PropValE &entry : group.values)
                expose(entry.constname, entry.value);
        }
    }
    // These numbers are on the scale of CurrentFormsAPIVersion, which API_BigVersion returns, and
    // they rise with the release. A script can therefore compare by size: API_BigVersion >=
    // C_API_F9i holds for 4 to 7. As 0 stands for version 5.0, a missing version has to be a
    // negative number, which is why the test for an active one is >= 0. The value 1 has no
    // constant here.
    ExposeConstant(u"C_API_F50"_s, 0);
    ExposeConstant(u"C_API_F60"_s, 2);
    ExposeConstant(u"C_API_F6i"_s, 3);
    ExposeConstant(u"C_API_F9i"_s, 4);
    ExposeConstant(u"C_API_F10g"_s, 5);
    ExposeConstant(u"C_API_F10gR2"_s, 6);
    ExposeConstant(u"C_API_F11g"_s, 7);
    ExposeConstant(u"BINTOTEXT"_s, BINTOTEXT);
    ExposeConstant(u"TEXTTOBIN"_s, TEXTTOBIN);
}

// Flushes the Forms API object of whichever module the script works with: the runner's module when
// there is a runner, otherwise the application module. It is shared by API_SetFormsPath and
// API_FlushAPIContext.
void TScriptFunctions_FormsAPI::flushAPIContext()
{
    const TScriptRunner *runner = ApplicationModule().ScriptRunner();
    // Asks first whether an API object was created, because without one there is nothing to renew.
    // The question and the flush choose their target by the same runner test; a change to one of
    // them has to be made to the other, or the wrong module would be flushed.
    if (runner ? runner->APICreated() : ApplicationModule().APICreated())
        (runner ? runner->ScriptModule() : ApplicationModule()).FlushAPI();
}

// Describes the palette class to the script engine. Properties are tied to their accessors by
// name, so each one needs private methods for reading and, where it can be written, for writing.
// No constructor is exposed here; scripts get their palettes from API_GetFormsmoduleColors.
void TScriptFunctions_FormsAPI::exposePaletteClass()
{
    using namespace oraclelibs;
    using formsapilib::cellIndex;
    using formsapilib::paletteOf;
    using script::Visibility;
    script::HostClass &cls = ScriptUnit().hostClass(u"TOracleFormsColorAPI"_s);
    // Goes straight to freePalette and not through paletteOf, so that destroying an object whose
    // palette is already gone raises nothing.
    ExposeDestructor(cls, u"Destroy"_s, [](HostCall &call) {
        call.self<TOracleFormsColorAPIObject>().freePalette();
    });
    // Makes one script method out of a member function that takes a file name. The inner handler
    // copies the member pointer, because it is called long after this function has returned; the
    // outer lambda may capture by reference, as it is used just within this function. The
    // parameter's name has to equal the text the handler asks for.
    const auto fileMethod = [&](const QString &name, void (TOracleFormsColorAPI::*member)(const QString &)) {
        script::HostMethod &m = ExposeMethod(cls, name, [member](HostCall &call) {
            (paletteOf(call).*member)(call.asString(u"filename"_s));
        }, Visibility::Public);
        ExposeParam(m, u"filename"_s, String);
    };
    fileMethod(u"LoadForm"_s, &TOracleFormsColorAPI::LoadForm);
    fileMethod(u"SaveForm"_s, &TOracleFormsColorAPI::SaveForm);
    fileMethod(u"SaveAsFMT"_s, &TOracleFormsColorAPI::SaveAsFMT);
    fileMethod(u"SaveOriginalFMT"_s, &TOracleFormsColorAPI::SaveOriginalFMT);
    fileMethod(u"SaveColors"_s, &TOracleFormsColorAPI::SaveColors);
    fileMethod(u"LoadColors"_s, &TOracleFormsColorAPI::LoadColors);
    // The getter has to be exposed under exactly the name that the Count property gives below. It
    // is private, so scripts see the property and not the method.
    ExposeMethod(cls, u"_GetCount"_s, Integer, [](HostCall &call) {
        call.setResult(qint64(paletteOf(call).Count()));
    }, Visibility::Private);
    // Count gets no setter, in contrast to the indexed properties below, because the number of
    // cells is something to read and not to assign.
    ExposeProperty(cls, u"Count"_s, Integer, u"_GetCount"_s, QString(), Visibility::Published);

    // Getter and setter of one indexed property; setters read Value, then Index.
    const auto indexed = [&](const QString &name, const QString &type, script::HostHandler get,
                             script::HostHandler set) {
        // The accessor names are built from the property name: Red gives _GetRed and _SetRed, and
        // the property declared at the end refers to the same two texts. The handlers are taken by
        // value and moved into the methods, which keep them after this function has ended.
        ExposeParam(ExposeMethod(cls, u"_Get"_s + name, type, std::move(get), Visibility::Private), u"Index"_s,
                    Integer);
        // The setter is declared with Index first and Value last, and the property itself repeats
        // the Index parameter. Handlers fetch their arguments by name, so the order in which they
        // read them is free, but the names have to match these.
        script::HostMethod &setter = ExposeMethod(cls, u"_Set"_s + name, std::move(set), Visibility::Private);
        ExposeParam(setter, u"Index"_s, Integer);
        ExposeParam(setter, u"Value"_s, type);
        ExposeParam(ExposeProperty(cls, name, type, u"_Get"_s + name, u"_Set"_s + name, Visibility::Published),
                    u"Index"_s, Integer);
    };
    // The index is not rejected here: cellIndex hands on -1 for a number out of range and leaves
    // the answer to the palette's own check.
    indexed(u"ColorName"_s, String,
            [](HostCall &call) { call.setResult(paletteOf(call).GetColorName(cellIndex(call))); },
            [](HostCall &call) {
                // Value is taken into a local before the palette or the index is looked at. When
                // several of them are wrong, the script therefore hears about Value first.
                const QString value = call.asString(u"Value"_s);
                paletteOf(call).SetColorName(cellIndex(call), value);
            });
    // Builds an integer property from a pair of member functions, which lets the three colour
    // parts share one reading and one writing handler. Both pointers are copied into the handlers
    // for the same reason as in fileMethod.
    const auto intensity = [&](const QString &name, qint32 (TOracleFormsColorAPI::*get)(int) const,
                               void (TOracleFormsColorAPI::*set)(int, qint32)) {
        indexed(name, Integer,
                [get](HostCall &call) { call.setResult(qint64((paletteOf(call).*get)(cellIndex(call)))); },
                [set](HostCall &call) {
                    // Unlike the index, the value is cut to its low 32 bits: 4294967297 arrives as
                    // 1, while -1 stays -1. The steps through unsigned types make this narrowing
                    // the same on each compiler.
                    const auto value = qint32(quint32(quint64(call.asInteger(u"Value"_s))));
                    (paletteOf(call).*set)(cellIndex(call), value);
                });
    };
    intensity(u"Red"_s, &TOracleFormsColorAPI::GetColorRed, &TOracleFormsColorAPI::SetColorRed);
    intensity(u"Blue"_s, &TOracleFormsColorAPI::GetColorBlue, &TOracleFormsColorAPI::SetColorBlue);
    intensity(u"Green"_s, &TOracleFormsColorAPI::GetColorGreen, &TOracleFormsColorAPI::SetColorGreen);
}

namespace formsapilib {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TPropertyStatus", "Where a property's value comes from: its default, changed, inherited, or inherited and changed."},
    {"TOracleFormsColorAPI", "The colour palette of a form module: its cells' names and red, green and blue parts, to read, edit and write back."},
    {"TOracleFormsColorAPI.LoadForm", "Reads the palette of the form file filename."},
    {"TOracleFormsColorAPI.SaveForm", "Writes the edited palette into the form file filename."},
    {"TOracleFormsColorAPI.SaveAsFMT", "Writes the form's text form with the edited palette to filename."},
    {"TOracleFormsColorAPI.SaveOriginalFMT", "Writes the form's unchanged text form to filename."},
    {"TOracleFormsColorAPI.SaveColors", "Writes the palette to the INI file filename."},
    {"TOracleFormsColorAPI.LoadColors", "Reads the palette from the INI file filename."},
    {"TOracleFormsColorAPI.Count", "The number of cells of the palette."},
    {"TOracleFormsColorAPI.ColorName", "The name of the palette cell Index."},
    {"TOracleFormsColorAPI.Red", "The red part of the palette cell Index."},
    {"TOracleFormsColorAPI.Blue", "The blue part of the palette cell Index."},
    {"TOracleFormsColorAPI.Green", "The green part of the palette cell Index."},
    {"API_LoadModule", "Opens a form, menu, object library or PL/SQL library, by its file type, and returns the module."},
    {"API_DestroyModule", "Frees a loaded module."},
    {"API_FreeModule", "Frees a loaded module (as API_DestroyModule)."},
    {"API_SaveModule", "Saves the module to filename, making its folder where missing; returns 0."},
    {"API_ModuleVersion", "The version number stored in the module file."},
    {"API_ModuleVersionString", "The version stored in the module file, as dotted text."},
    {"API_ModuleVersionToString", "The version number ver as dotted text."},
    {"API_ModuleVersionCompatibility", "Compares the module file's version with the builder's: D2FS_OLDVERSIONMOD, D2FS_NEWVERSIONMOD or D2FS_SUCCESS."},
    {"API_GetModule", "The module that owns the object."},
    {"API_GetAllObjects", "A new string list of the module and every object in it (handles as tags); withpaths gives each object's path."},
    {"API_GetObjectPath", "The object's path with its type labels; getshortpath leaves out the module."},
    {"API_GetObjectFullPath", "The object's path with its object-type constants, without the module."},
    {"API_GetObject", "The object reached from obj by the path fullpath, whose steps are [type constant].name."},
    {"API_GetObjectName", "The object's name."},
    {"API_Connection", "The connect string the Forms API is connected with; empty when it is not connected."},
    {"API_OracleNLS", "The NLS setting of the Forms API: language, territory and character set."},
    {"API_Language", "The language of the Forms API's NLS setting."},
    {"API_Territory", "The territory of the Forms API's NLS setting."},
    {"API_CharacterSet", "The character set of the Forms API's NLS setting."},
    {"API_GenerateModule", "Generates (compiles) the module, all of its code with compileall; False when that fails."},
    {"API_GenerateModuleLog", "Generates (compiles) the module and returns the compiler's log."},
    {"API_Connect", "Connects the Forms API to a database with Connectstring; the empty text disconnects."},
    {"API_Version", "The Forms builder's version number."},
    {"API_Disconnect", "Disconnects the Forms API from the database."},
    {"API_ConvertFile", "Converts a module file to its counterpart beside it: binary to text form and back (.fmb/.fmt, .mmb/.mmt, .pll/.pld, .olb/.olt)."},
    {"API_GetBuiltIns", "A new string list of the names of the Forms built-ins."},
    {"API_GetSubObjects", "A new string list of the children of parentobject through the object property prop_num (0: all); withnames gives names."},
    {"API_GetAllSourceObjects", "A new string list of the module's objects that hold PL/SQL code."},
    {"API_GetSubobjectsRecursive", "A new string list of every object below parentobject through prop_num (0: all), depth first."},
    {"API_GetAllItemObjects", "A new string list of the items of a form, the program units of a library or the menu items of a menu."},
    {"API_GetPLSQL", "The PL/SQL code of the object."},
    {"API_GetPLSQLParser", "A new PL/SQL parser holding the object's code."},
    {"API_SetPLSQL", "Replaces the PL/SQL code of the object by src."},
    {"API_SetPLSQLParser", "Replaces the PL/SQL code of the object by the text of the parser src."},
    {"API_GetFormsPath", "The Forms path (the search path for modules and libraries) of the active Forms version."},
    {"API_SetFormsPath", "Changes the Forms path of the active Forms version and renews the Forms API."},
    {"Form_Create", "Makes a new empty form module named frmname."},
    {"Form_Destroy", "Frees the form module."},
    {"Form_Delete", "Deletes a form module file or database module."},
    {"Form_Duplicate", "A copy of the form module, named newformname."},
    {"Form_Compile", "Compiles the code of the form."},
    {"Form_Load", "Opens the form module file Filename and returns the module."},
    {"Form_Save", "Saves the form module to filename, making its folder where missing."},
    {"Form_GetFileVersion", "The version number stored in the form module."},
    {"API_GetCanvasItems", "A new string list of the items and graphics on the canvas frm, or on its tab page tab."},
    {"Generic_Reattach", "Reattaches a subclassed object to its source object."},
    {"Graphic_ImportImage", "Imports the image file filename in GraphicFormat into the graphic object."},
    {"Menu_Load", "Opens the menu module file Filename and returns the module."},
    {"Menu_Save", "Saves the menu module to filename."},
    {"Menu_AddRole", "Adds the role rolename at index to the menu module's roles."},
    {"Menu_RemoveRole", "Removes the role at index from the menu module's roles."},
    {"Menu_GetRole", "The menu module's role at index."},
    {"Menu_FileVersion", "The version number stored in the menu module file."},
    {"MenuItem_AddRole", "Adds the role rolename at index to the menu item's roles."},
    {"MenuItem_RemoveRole", "Removes the role at index from the menu item's roles."},
    {"MenuItem_GetRole", "The menu item's role at index."},
    {"MenuParam_AddAssocMenu", "Adds the menu menuname at index to the menu parameter's associated menus."},
    {"MenuParam_RemoveAssocMenu", "Removes the associated menu at index from the menu parameter."},
    {"MenuParam_GetAssocMenu", "The menu parameter's associated menu at index."},
    {"ObjectLib_Load", "Opens the object library file Filename and returns the module."},
    {"ObjectLib_Save", "Saves the object library to filename."},
    {"ObjectLib_FileVersion", "The version number stored in the object library file."},
    {"Generic_GetTextProp", "The value of the text property pnum of the object."},
    {"Generic_SetTextProp", "Sets the text property pnum of the object to textval."},
    {"Generic_GetNumProp", "The value of the number property pnum of the object."},
    {"Generic_SetNumProp", "Sets the number property pnum of the object to numval."},
    {"Generic_GetBoolPropString", "The Boolean property p_num of the object as its label (true or false text)."},
    {"PLSQLLib_Load", "Opens the PL/SQL library file Filename and returns the module."},
    {"PLSQLLib_Save", "Saves the PL/SQL library to filename."},
    {"PLSQLLib_Attach", "Attaches the PL/SQL library filename to ParentModule and returns the attached-library object."},
    {"PLSQLLib_Detach", "Detaches the attached library."},
    {"Item_InsertListElement", "Inserts a list element with the label labelo and the value text at Index of the list item."},
    {"Item_DeleteListElement", "Removes the list element at Index of the list item."},
    {"Item_GetListElement", "Reads the label and value of the list element at Index of the list item into OutLabel and OutText."},
    {"Relation_Update", "Regenerates the triggers of the relation."},
    {"Generic_GetBlobProp", "The value of the binary property pnum of the object."},
    {"Generic_SetBlobProp", "Sets the binary property pnum of the object to blobval."},
    {"Generic_GetObjProp", "The object that the object property pnum holds; 0 when it holds none."},
    {"Generic_SetObjProp", "Sets the object property pnum of the object to objectval."},
    {"Generic_GetBoolProp", "The value of the Boolean property pnum of the object."},
    {"Generic_SetBoolProp", "Sets the Boolean property pnum of the object to boolval."},
    {"Generic_Destroy", "Deletes the object from its module."},
    {"Generic_FindObj", "The child of genobj_parent named text of the type d2fotyp; 0 when there is none."},
    {"Generic_FindObjByType", "Among the siblings of the child named text of type d2fotyp, the first whose number property d2fpprop is d2fcvalue; 0 when none is."},
    {"Generic_Create", "Makes a new object of the type objtyp named objname below genobj_parent and returns it."},
    {"Generic_GetValue", "The value of the property pnum of the object, whatever its type; translateenums gives enumerated values as their labels."},
    {"Generic_GetTranslatedValue", "The value of the property pnum of the object, enumerated values as their labels."},
    {"Generic_SetValue", "Sets the property pnum of the object to val, whatever its type."},
    {"Generic_IsText", "Whether the property pnum is a text property."},
    {"Generic_IsBool", "Whether the property pnum is a Boolean property."},
    {"Generic_IsNum", "Whether the property pnum is a number property."},
    {"Generic_IsObj", "Whether the property pnum is an object property."},
    {"Generic_Move", "Moves the object before its sibling nextfrm."},
    {"Generic_GetConstValue", "The object type number of a D2FFO constant name."},
    {"Generic_GetConstName", "The D2FFO constant name of an object type number."},
    {"Generic_Replicate", "Copies genobj_src below genobj_newparent as newname, keeping it subclassed from the source; returns the copy."},
    {"Generic_Duplicate", "Copies genobj_src below genobj_newparent as newname; returns the copy."},
    {"Generic_GetPropertyStatus", "Where the value of the property pnum of the object comes from."},
    {"PropClass_RemoveProp", "Removes the property Prop from the property class."},
    {"RecGroup_Qry_NoParse", "Sets the query of the record group to Query without parsing it."},
    {"RecGroup_InsertRow", "Inserts the value dat (with the format mask fmt_mask) at index of the record group column."},
    {"RecGroup_DeleteRow", "Removes the row at index of the record group column."},
    {"RecGroup_GetRow", "The value at index of the record group column."},
    {"API_GetModuleFilename", "The file the module was opened from or last saved to; empty when none."},
    {"API_GetCoord", "A new coordinate object filled from the form's coordinate settings."},
    {"Coord_Create", "Makes a new coordinate object."},
    {"Coord_Extract", "Fills the coordinate object from the form's coordinate settings."},
    {"Coord_Apply", "Gives the form the coordinate settings of the coordinate object."},
    {"Generic_SubClass", "Subclasses the object from parent; keeppath keeps the path to the source module."},
    {"Generic_UnSubClass", "Ends the subclassing of the object."},
    {"DataSourceArgument_Create", "Makes a new data source argument of the block d2fob for the property owning_prop."},
    {"DataSourceColumn_Create", "Makes a new data source column of the block d2fob for the property owning_prop."},
    {"ObjectLib_AddObj", "Adds obj to the tab tabfrm of the object library, replacing one of its name when replace; returns the library's object."},
    {"ObjectLib_RemoveObj", "Removes obj from the object library."},
    {"ObjectLib_SetDesc", "Sets the description of obj in the object library."},
    {"ObjectLib_GetDesc", "The description of obj in the object library."},
    {"ObjectLib_ObjTabname", "The name of the tab of the object library that holds obj."},
    {"Generic_HasProp", "Whether the object has the property pnum."},
    {"Generic_InheritProp", "Gives the property pnum of the object back its inherited value."},
    {"Generic_IsPropInherited", "Whether the object inherits the value of the property pnum."},
    {"Generic_IsPropChangeInherited", "Whether the object has changed the inherited value of the property pnum."},
    {"Generic_IsSubclassed", "Whether the object is subclassed."},
    {"Generic_IsPropDefault", "Whether the property pnum of the object has its default value."},
    {"Generic_QueryType", "The object's type, a D2FFO constant."},
    {"ObjectLib_FindObjByPos", "The object at position in the object library."},
    {"ObjectLib_FindObjByName", "The object named name of the type objtyp in the object library."},
    {"Font_Extract", "Fills the font object from the font of the kind vat_typ of the object frm."},
    {"Font_Apply", "Gives the object frm the font of the font object, for the kind vat_typ."},
    {"Property_GetPropName", "The name of the property pnum."},
    {"Property_GetPropType", "The type of the property pnum: one of the D2FP_TYP constants."},
    {"Property_GetConstValue", "The property number of a D2FP constant name."},
    {"Property_GetConstName", "The D2FP constant name of the property pnum."},
    {"Property_GetValueName", "The label of the value of the enumerated property pnum."},
    {"ObjectLib_SetSmartclass", "Makes obj of the object library a SmartClass, or no longer one."},
    {"ObjectLib_IsSmartclassed", "Whether obj of the object library is a SmartClass."},
    {"ObjectLibTab_Findobjbypos", "The object at position on the object library tab."},
    {"API_PopulateObjectNames", "Fills the lines of a list of object handles (its tags) with the objects' names, or their paths with FullPath."},
    {"API_GetLastErrorCode", "The error code of the Forms API's last failed call."},
    {"API_IgnoreMissingReferences", "Whether loading a module ignores missing references, such as attached libraries that are not found."},
    {"Font_CharSize", "The size of a character of the font in char_width and char_height, given width and height in the coordinate system."},
    {"Font_StringSize", "The width and height of the text txt in the font, in the coordinate system."},
    {"API_GetFont", "A new font object filled from the font of the kind vat_typ of the object."},
    {"Font_Create", "Makes a new font object."},
    {"API_VersionString", "The description of the active Forms version."},
    {"API_BigVersion", "The active Forms version, to compare with the C_API constants."},
    {"API_FlushAPIContext", "Renews the Forms API object of the script."},
    {"API_GetFormsmoduleColors", "A new palette object holding the colour palette of the form file filename."},
    {"C_API_F50", "Forms version 5.0, as API_BigVersion gives it."},
    {"C_API_F60", "Forms version 6.0, as API_BigVersion gives it."},
    {"C_API_F6i", "Forms version 6i, as API_BigVersion gives it."},
    {"C_API_F9i", "Forms version 9i, as API_BigVersion gives it."},
    {"C_API_F10g", "Forms version 10g, as API_BigVersion gives it."},
    {"C_API_F10gR2", "Forms version 10g release 2, as API_BigVersion gives it."},
    {"C_API_F11g", "Forms version 11g, as API_BigVersion gives it."},
    {"BINTOTEXT", "Conversion direction: binary module to text form."},
    {"TEXTTOBIN", "Conversion direction: text form to binary module."},
    {"D2FP_MAX", "The highest Forms property number."},
    {"D2FP_MIN", "The lowest Forms property number."},
    {"D2FP_ALL_PROPERTIES", "Stands for every property of an object."},
    {"D2FP_TYP_UNKNOWN", "Property type: unknown."},
    {"D2FP_TYP_BOOLEAN", "Property type: Boolean."},
    {"D2FP_TYP_NUMBER", "Property type: number."},
    {"D2FP_TYP_TEXT", "Property type: text."},
    {"D2FP_TYP_OBJECT", "Property type: object."},
    {"D2FP_UNDEFINED", "No property."},
    {"D2FFO_MIN", "The lowest Forms object type number."},
    {"D2FFO_MAX", "The highest Forms object type number."},
    {"D2FFO_UNDEFINED", "No object type."},
    {"D2FS_MIN", "The lowest Forms API status number."},
    {"D2FS_MAX", "The highest Forms API status number."},
};

} // namespace formsapilib

// Registers the whole unit. No API call is made here; API() is evaluated inside the handlers, so
// filling the unit does not need a working Forms installation. Two orders matter to a reader: the
// enumeration and the palette class are set up ahead of the functions that name them as result
// types. To add a function, declare its parameters, fetch them under the same names in the
// handler, and add a row to Descriptions.
void TScriptFunctions_FormsAPI::Init()
{
    using namespace oraclelibs;
    SetScriptUnitName(u"Oracle FormsAPI"_s);
    exposeConstants();

    // Parameters that recur are declared once and copied into the lists below. Two spellings of
    // the file name exist, filename and Filename, because the functions that load one kind of
    // module use the capital one. A handler has to ask with the spelling of the Param in its own
    // list.
    const Param filename{u"filename"_s, String};
    const Param Filename{u"Filename"_s, String};
    // The default makes this argument optional, and leaving it out means a file and not the
    // database. Form_GetFileVersion declares its own db without a default, so it has to be given
    // there.
    const Param db{u"db"_s, Boolean, false};
    // genobj, frm and obj share the type Handle. The different names tell the script's author what
    // is expected, but this layer does not check the kind of object behind a handle.
    const Param genobj{u"genobj"_s, Handle};
    const Param pnum{u"pnum"_s, Integer};
    const Param frm{u"frm"_s, Handle};
    const Param index{u"index"_s, Integer};
    const Param objlib{u"objlib"_s, Handle};
    const Param obj{u"obj"_s, Handle};
    // Four short readers for handles, integers, texts and Booleans, which keep the handlers to one
    // line. The handlers copy them with [=], and that is needed: they outlive Init, and a capture
    // by reference would point at locals that are gone. As the readers capture nothing themselves,
    // the copies are cheap.
    const auto h = [](const HostCall &call, const QString &param) { return handleArg(call, param); };
    const auto n = [](const HostCall &call, const QString &param) { return intArg(call, param); };
    const auto s = [](const HostCall &call, const QString &param) { return call.asString(param); };
    const auto b = [](const HostCall &call, const QString &param) { return call.asBoolean(param); };

    // This is the pattern of the calls that follow: script name, result type, parameters with
    // their defaults, then the handler. A handler whose result is a handle passes it through widen
    // before setResult, because a script integer is wider than a handle.
    Expose(u"API_LoadModule"_s, Handle, {filename, db, {u"ignoremisslib"_s, Boolean, false}}, [=, this](HostCall &c) {
        c.setResult(widen(API().API_LoadModule(s(c, u"filename"_s), b(c, u"db"_s), b(c, u"ignoremisslib"_s))));
    });
    // One handler is stored under two names, so that API_FreeModule cannot drift away from
    // API_DestroyModule. Either way the script's variable keeps its old number afterwards, and
    // neither it nor handles of objects inside the module may be used again.
    const script::HostHandler destroyModule = [=, this](HostCall &c) { API().API_DestroyModule(h(c, u"modobj"_s)); };
    Expose(u"API_DestroyModule"_s, QString(), {{u"modobj"_s, Handle}}, destroyModule);
    Expose(u"API_FreeModule"_s, QString(), {{u"modobj"_s, Handle}}, destroyModule);
    Expose(u"API_SaveModule"_s, Integer, {{u"modobj"_s, Handle}, filename, db}, [=, this](HostCall &c) {
        const QString file = s(c, u"filename"_s);
        // The folder has to be there before the API writes the file. Since it is made first, it
        // can remain behind when the save itself then fails.
        createFolderOf(file);
        const bool toDb = b(c, u"db"_s);
        API().API_SaveModule(h(c, u"modobj"_s), file, toDb);
        // This 0 carries no status. An exception from the API call leaves the handler before this
        // line, so a script learns of a failure by the exception and not by testing the result.
        c.setResult(qint64(0));
    });
    Expose(u"API_ModuleVersion"_s, Integer, {filename, db}, [=, this](HostCall &c) {
        c.setResult(qint64(API().API_ModuleVersion(s(c, u"filename"_s), b(c, u"db"_s))));
    });
    Expose(u"API_ModuleVersionString"_s, String, {filename, db}, [=, this](HostCall &c) {
        c.setResult(API().API_ModuleVersionString(s(c, u"filename"_s), b(c, u"db"_s)));
    });
    Expose(u"API_ModuleVersionToString"_s, String, {{u"ver"_s, Integer}}, [=, this](HostCall &c) {
        c.setResult(API().API_ModuleVersionToString(n(c, u"ver"_s)));
    });
    Expose(u"API_ModuleVersionCompatibility"_s, Integer, {filename, db}, [=, this](HostCall &c) {
        c.setResult(qint64(API().API_ModuleVersionCompatibility(s(c, u"filename"_s), b(c, u"db"_s))));
    });
    Expose(u"API_GetModule"_s, Handle, {obj}, [=, this](HostCall &c) {
        c.setResult(widen(API().API_GetModule(h(c, u"obj"_s))));
    });
    // The handles in the list's tags are in the form that API_PopulateObjectNames reads, so a
    // script can fetch the list without paths and have its lines filled later.
    Expose(u"API_GetAllObjects"_s, StringList, {frm, {u"withpaths"_s, Boolean, false}}, [=, this](HostCall &c) {
        setListResult(c, API().api_getallobjects(h(c, u"frm"_s), b(c, u"withpaths"_s)));
    });
    // Shares api_getobjectpath with the next function. The last argument is fixed to false here,
    // which gives the steps readable type labels and not constants.
    Expose(u"API_GetObjectPath"_s, String, {frm, {u"getshortpath"_s, Boolean, false}}, [=, this](HostCall &c) {
        c.setResult(API().api_getobjectpath(h(c, u"frm"_s), b(c, u"getshortpath"_s), false));
    });
    // Both flags are fixed to true: the module step is left out and the types appear as constants.
    // This is the form of path that API_GetObject walks, so the two belong together when a script
    // wants to store an object's place and find it again.
    Expose(u"API_GetObjectFullPath"_s, String, {obj}, [=, this](HostCall &c) {
        c.setResult(API().api_getobjectpath(h(c, u"obj"_s), true, true));
    });
    // fullpath is required: a Boolean default would reach the walk as a text.
    Expose(u"API_GetObject"_s, Handle, {obj, {u"fullpath"_s, String}}, [=, this](HostCall &c) {
        c.setResult(widen(API().API_GetObject(h(c, u"obj"_s), s(c, u"fullpath"_s))));
    });
    Expose(u"API_GetObjectName"_s, String, {frm}, [=, this](HostCall &c) {
        c.setResult(API().API_GetObjectName(h(c, u"frm"_s)));
    });
    Expose(u"API_Connection"_s, String, {}, [this](HostCall &c) { c.setResult(API().connection()); });
    Expose(u"API_OracleNLS"_s, String, {}, [this](HostCall &c) { c.setResult(API().NLS()); });
    Expose(u"API_Language"_s, String, {}, [this](HostCall &c) { c.setResult(API().Language()); });
    Expose(u"API_Territory"_s, String, {}, [this](HostCall &c) { c.setResult(API().Territory()); });
    Expose(u"API_CharacterSet"_s, String, {}, [this](HostCall &c) { c.setResult(API().Characterset()); });
    // Compiling everything is the default; a script has to pass False to ask for less. The same
    // parameter serves both ways of generating a module, so their defaults stay equal.
    const Param compileall{u"compileall"_s, Boolean, true};
    Expose(u"API_GenerateModule"_s, Boolean, {frm, compileall}, [=, this](HostCall &c) {
        // Any failure, reading the arguments included, is the answer False.
        c.setResult(true);
        // True is set in advance and taken back in the catch branch, which leaves one place for
        // each answer. Exceptions that do not derive from std::exception are not caught and still
        // reach the caller.
        try {
            const bool all = b(c, u"compileall"_s);
            API().API_GenerateModule(h(c, u"frm"_s), all);
        } catch (const std::exception &) {
            // The message of the exception is dropped here. A script that needs the reason uses
            // API_GenerateModuleLog, which has no such guard and returns the compiler's log.
            c.setResult(false);
        }
    });
    Expose(u"API_GenerateModuleLog"_s, String, {frm, compileall}, [=, this](HostCall &c) {
        c.setResult(API().API_GenerateModuleLog(h(c, u"frm"_s), b(c, u"compileall"_s)));
    });
    Expose(u"API_Connect"_s, QString(), {{u"Connectstring"_s, String}}, [=, this](HostCall &c) {
        API().API_Connect(s(c, u"Connectstring"_s));
    });
    Expose(u"API_Version"_s, Integer, {}, [this](HostCall &c) { c.setResult(qint64(API().API_Version())); });
    Expose(u"API_Disconnect"_s, QString(), {}, [this](HostCall &) { API().API_Disconnect(); });
    Expose(u"API_ConvertFile"_s, QString(), {filename}, [=, this](HostCall &c) {
        API().API_ConvertFile(s(c, u"filename"_s));
    });
    Expose(u"API_GetBuiltIns"_s, StringList, {}, [this](HostCall &c) { setListResult(c, API().API_GetBuiltIns()); });
    // prop_num has no default, so asking for children through each object property takes an
    // explicit 0. The third argument is withnames here, while the recursive version below has
    // withpaths; the two handlers must not be swapped when they are edited.
    Expose(u"API_GetSubObjects"_s, StringList,
           {{u"parentobject"_s, Handle}, {u"prop_num"_s, Integer}, {u"withnames"_s, Boolean, false}},
           [=, this](HostCall &c) {
               setListResult(c, API().API_GetSubObjects(h(c, u"parentobject"_s), n(c, u"prop_num"_s),
                                                        b(c, u"withnames"_s)));
           });
    // Declared once for the list functions from here on, so that they agree on paths being left
    // out unless the script asks for them.
    const Param withpaths{u"withpaths"_s, Boolean, false};
    Expose(u"API_GetAllSourceObjects"_s, StringList, {{u"module"_s, Handle}, withpaths}, [=, this](HostCall &c) {
        setListResult(c, API().api_getallsourceobjects(h(c, u"module"_s), b(c, u"withpaths"_s)));
    });
    Expose(u"API_GetSubobjectsRecursive"_s, StringList,
           {{u"parentobject"_s, Handle}, {u"prop_num"_s, Integer}, withpaths}, [=, this](HostCall &c) {
               setListResult(c, API().API_GetSubObjectsRecursive(h(c, u"parentobject"_s), n(c, u"prop_num"_s),
                                                                 b(c, u"withpaths"_s)));
           });
    Expose(u"API_GetAllItemObjects"_s, StringList, {{u"module"_s, Handle}, withpaths}, [=, this](HostCall &c) {
        setListResult(c, API().API_GetAllItemObjects(h(c, u"module"_s), b(c, u"withpaths"_s)));
    });
    Expose(u"API_GetPLSQL"_s, String, {obj}, [=, this](HostCall &c) { c.setResult(API().API_GetPLSQL(h(c, u"obj"_s))); });
    // The parser is built by the API with the object's code already in it. It is a separate
    // object: editing it does not change the form until the script gives it back with
    // API_SetPLSQLParser.
    Expose(u"API_GetPLSQLParser"_s, Parser, {obj}, [=, this](HostCall &c) {
        setParserResult(c, API().API_GetPLSQLParser(h(c, u"obj"_s)));
    });
    Expose(u"API_SetPLSQL"_s, QString(), {obj, {u"src"_s, String}}, [=, this](HostCall &c) {
        API().API_SetPLSQL(h(c, u"obj"_s), s(c, u"src"_s));
    });
    Expose(u"API_SetPLSQLParser"_s, QString(), {obj, {u"src"_s, Parser}}, [=, this](HostCall &c) {
        const TPLSQLParser *parser = parserArg(c, u"src"_s);
        // The API takes the parser by reference, so a nil argument has to be stopped before the
        // pointer is followed. The parser is passed as const, which means that its text is read
        // and the script's object stays as it was.
        if (!parser)
            raiseNilParameter(u"src"_s);
        API().API_SetPLSQLParser(h(c, u"obj"_s), *parser);
    });
    // Reads the setting directly and does not call API(), so a script can ask for the path without
    // bringing up the Forms API.
    Expose(u"API_GetFormsPath"_s, String, {}, [](HostCall &c) { c.setResult(GetFormsPathEnv()); });
    Expose(u"API_SetFormsPath"_s, QString(), {{u"pathname"_s, String}}, [=, this](HostCall &c) {
        const QString pathname = s(c, u"pathname"_s);
        // An unchanged path ends the call here, with no write to the environment and no flush, and
        // the script keeps its present API object. The comparison is exact: a path that differs
        // just in the case of one letter counts as a change.
        if (pathname == GetFormsPathEnv())
            return;
        // Other threads read the environment: it is changed on the main thread.
        ModuleVCLSync(ApplicationModule(), [](TScriptApplicationModule &, const QVariantList &pars) {
            // The function passed to ModuleVCLSync captures nothing; the new path travels in the
            // argument list as its first element instead, which is why index 0 is read. The empty
            // QVariant is there because the callback has to return something.
            SetFormsPathEnv(pars.at(0).toString());
            return QVariant();
        }, {pathname});
        // The flush has to follow the change. In the opposite order an API object could be created
        // again while the old path is still set, and it would go on working with that one.
        flushAPIContext();
    });

    Expose(u"Form_Create"_s, Handle, {{u"frmname"_s, String}}, [=, this](HostCall &c) {
        c.setResult(widen(API().Form_Create(s(c, u"frmname"_s))));
    });
    Expose(u"Form_Destroy"_s, QString(), {frm}, [=, this](HostCall &c) { API().Form_Destroy(h(c, u"frm"_s)); });
    Expose(u"Form_Delete"_s, QString(), {filename, db}, [=, this](HostCall &c) {
        API().Form_Delete(s(c, u"filename"_s), b(c, u"db"_s));
    });
    Expose(u"Form_Duplicate"_s, Handle, {{u"frm_src"_s, Handle}, {u"newformname"_s, String}}, [=, this](HostCall &c) {
        c.setResult(widen(API().Form_Duplicate(h(c, u"frm_src"_s), s(c, u"newformname"_s))));
    });
    Expose(u"Form_Compile"_s, QString(), {frm}, [=, this](HostCall &c) { API().form_compile(h(c, u"frm"_s)); });
    // The loaders for a single kind of module pass a fixed false as their last argument and offer
    // the script no parameter for it. API_LoadModule is the one that lets a script choose to
    // ignore missing libraries.
    Expose(u"Form_Load"_s, Handle, {Filename, db}, [=, this](HostCall &c) {
        c.setResult(widen(API().Form_Load(s(c, u"Filename"_s), b(c, u"db"_s), false)));
    });
    Expose(u"Form_Save"_s, QString(), {frm, filename, db}, [=, this](HostCall &c) {
        const QString file = s(c, u"filename"_s);
        createFolderOf(file);
        const bool toDb = b(c, u"db"_s);
        // Saved by the module's kind, so any module saves here.
        API().API_SaveModule(h(c, u"frm"_s), file, toDb);
    });
    // Both parameters are written out here: the name is formname, and db is required, unlike in
    // the other version functions.
    Expose(u"Form_GetFileVersion"_s, Integer, {{u"formname"_s, String}, {u"db"_s, Boolean}}, [=, this](HostCall &c) {
        c.setResult(qint64(API().Form_GetFileVersion(s(c, u"formname"_s), b(c, u"db"_s))));
    });
    // The default tab is the handle 0, meaning that no tab page is chosen and the items of the
    // canvas itself are wanted. It is written as a qint64 so that the default has the same integer
    // type as a handle given by a script.
    Expose(u"API_GetCanvasItems"_s, StringList, {frm, {u"tab"_s, Handle, qint64(0)}, withpaths},
           [=, this](HostCall &c) {
               setListResult(c, API().API_GetCanvasItems(h(c, u"frm"_s), h(c, u"tab"_s), b(c, u"withpaths"_s)));
           });
    Expose(u"Generic_Reattach"_s, QString(), {genobj}, [=, this](HostCall &c) {
        API().Generic_Reattach(h(c, u"genobj"_s));
    });
    Expose(u"Graphic_ImportImage"_s, QString(),
           {{u"graphicobject"_s, Handle}, filename, {u"GraphicFormat"_s, Integer}}, [=, this](HostCall &c) {
               API().Graphic_ImportImage(h(c, u"graphicobject"_s), s(c, u"filename"_s), n(c, u"GraphicFormat"_s));
           });
    Expose(u"Menu_Load"_s, Handle, {Filename, db}, [=, this](HostCall &c) {
        c.setResult(widen(API().Menu_Load(s(c, u"Filename"_s), b(c, u"db"_s), false)));
    });
    // Menus and object libraries are saved to files only; db is accepted.
    Expose(u"Menu_Save"_s, QString(), {frm, filename, db}, [=, this](HostCall &c) {
        // This handler does not make the target folder first, as the ones of Form_Save and
        // API_SaveModule do. A script that saves into a new folder can use API_SaveModule, which
        // accepts any kind of module.
        API().Menu_Save(h(c, u"frm"_s), s(c, u"filename"_s));
    });
    const Param rolename{u"rolename"_s, String};
    // The index goes on to the API as the script gave it, without a shift or a range check in this
    // layer. The same holds for the other role, associated menu, list element and record group
    // functions below, so a conversion added to one of them would make it disagree with its
    // neighbours.
    Expose(u"Menu_AddRole"_s, QString(), {frm, index, rolename}, [=, this](HostCall &c) {
        API().Menu_AddRole(h(c, u"frm"_s), n(c, u"index"_s), s(c, u"rolename"_s));
    });
    Expose(u"Menu_RemoveRole"_s, QString(), {frm, index}, [=, this](HostCall &c) {
        API().Menu_RemoveRole(h(c, u"frm"_s), n(c, u"index"_s));
    });
    Expose(u"Menu_GetRole"_s, String, {frm, index}, [=, this](HostCall &c) {
        c.setResult(API().Menu_GetRole(h(c, u"frm"_s), n(c, u"index"_s)));
    });
    Expose(u"Menu_FileVersion"_s, Integer, {filename, db}, [=, this](HostCall &c) {
        c.setResult(qint64(API().Menu_FileVersion(s(c, u"filename"_s), b(c, u"db"_s))));
    });
    Expose(u"MenuItem_AddRole"_s, QString(), {frm, index, rolename}, [=, this](HostCall &c) {
        API().MenuItem_AddRole(h(c, u"frm"_s), n(c, u"index"_s), s(c, u"rolename"_s));
    });
    Expose(u"MenuItem_RemoveRole"_s, QString(), {frm, index}, [=, this](HostCall &c) {
        API().MenuItem_RemoveRole(h(c, u"frm"_s), n(c, u"index"_s));
    });
    Expose(u"MenuItem_GetRole"_s, String, {frm, index}, [=, this](HostCall &c) {
        c.setResult(API().MenuItem_GetRole(h(c, u"frm"_s), n(c, u"index"_s)));
    });
    const Param menuParam{u"MnuParfrm"_s, Handle};
    Expose(u"MenuParam_AddAssocMenu"_s, QString(), {menuParam, index, {u"menuname"_s, String}}, [=, this](HostCall &c) {
        API().MenuParam_AddAssocMenu(h(c, u"MnuParfrm"_s), n(c, u"index"_s), s(c, u"menuname"_s));
    });
    Expose(u"MenuParam_RemoveAssocMenu"_s, QString(), {menuParam, index}, [=, this](HostCall &c) {
        API().MenuParam_RemoveAssocMenu(h(c, u"MnuParfrm"_s), n(c, u"index"_s));
    });
    Expose(u"MenuParam_GetAssocMenu"_s, String, {menuParam, index}, [=, this](HostCall &c) {
        c.setResult(API().MenuParam_GetAssocMenu(h(c, u"MnuParfrm"_s), n(c, u"index"_s)));
    });
    Expose(u"ObjectLib_Load"_s, Handle, {Filename, db}, [=, this](HostCall &c) {
        c.setResult(widen(API().ObjectLib_Load(s(c, u"Filename"_s), b(c, u"db"_s), false)));
    });
    Expose(u"ObjectLib_Save"_s, QString(), {frm, filename, db}, [=, this](HostCall &c) {
        API().ObjectLib_Save(h(c, u"frm"_s), s(c, u"filename"_s));
    });
    Expose(u"ObjectLib_FileVersion"_s, Integer, {filename, db}, [=, this](HostCall &c) {
        c.setResult(qint64(API().ObjectLib_FileVersion(s(c, u"filename"_s), b(c, u"db"_s))));
    });
    // The typed functions expect a property of their own kind. A script that does not know the
    // kind can ask Generic_IsText and its siblings or Property_GetPropType first, or use
    // Generic_GetValue and Generic_SetValue, which work for the different types.
    Expose(u"Generic_GetTextProp"_s, String, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().Generic_GetTextProp(h(c, u"genobj"_s), n(c, u"pnum"_s)));
    });
    Expose(u"Generic_SetTextProp"_s, QString(), {genobj, pnum, {u"textval"_s, String}}, [=, this](HostCall &c) {
        API().Generic_SetTextProp(h(c, u"genobj"_s), n(c, u"pnum"_s), s(c, u"textval"_s));
    });
    Expose(u"Generic_GetNumProp"_s, Integer, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(qint64(API().Generic_GetNumProp(h(c, u"genobj"_s), n(c, u"pnum"_s))));
    });
    Expose(u"Generic_SetNumProp"_s, QString(), {genobj, pnum, {u"numval"_s, Integer}}, [=, this](HostCall &c) {
        API().Generic_SetNumProp(h(c, u"genobj"_s), n(c, u"pnum"_s), n(c, u"numval"_s));
    });
    Expose(u"Generic_GetBoolPropString"_s, String, {{u"p_frm"_s, Handle}, {u"p_num"_s, Integer}},
           [=, this](HostCall &c) {
               c.setResult(API().Generic_GetBoolPropString(h(c, u"p_frm"_s), n(c, u"p_num"_s)));
           });
    Expose(u"PLSQLLib_Load"_s, Handle, {Filename, db}, [=, this](HostCall &c) {
        c.setResult(widen(API().PLSQLLib_Load(s(c, u"Filename"_s), b(c, u"db"_s), false)));
    });
    Expose(u"PLSQLLib_Save"_s, QString(), {frm, filename}, [=, this](HostCall &c) {
        API().PLSQLLib_Save(h(c, u"frm"_s), s(c, u"filename"_s));
    });
    // The result is the object that stands for the attachment inside ParentModule, not the library
    // module itself. It is what PLSQLLib_Detach takes as AttLibfrm.
    Expose(u"PLSQLLib_Attach"_s, Handle, {{u"ParentModule"_s, Handle}, filename, db}, [=, this](HostCall &c) {
        c.setResult(widen(API().PLSQLLib_Attach(h(c, u"ParentModule"_s), s(c, u"filename"_s), b(c, u"db"_s))));
    });
    Expose(u"PLSQLLib_Detach"_s, QString(), {{u"AttLibfrm"_s, Handle}}, [=, this](HostCall &c) {
        API().PLSQLLib_Detach(h(c, u"AttLibfrm"_s));
    });
    const Param itemfrm{u"Itemfrm"_s, Handle};
    const Param itemIndex{u"Index"_s, Integer};
    Expose(u"Item_InsertListElement"_s, QString(), {itemfrm, itemIndex, {u"labelo"_s, String}, {u"text"_s, String}},
           [=, this](HostCall &c) {
               API().item_insertlistelement(h(c, u"Itemfrm"_s), n(c, u"Index"_s), s(c, u"labelo"_s), s(c, u"text"_s));
           });
    Expose(u"Item_DeleteListElement"_s, QString(), {itemfrm, itemIndex}, [=, this](HostCall &c) {
        API().item_deletelistelement(h(c, u"Itemfrm"_s), n(c, u"Index"_s));
    });
    Expose(u"Item_GetListElement"_s, QString(),
           {itemfrm, itemIndex, varParam(u"OutLabel"_s, String), varParam(u"OutText"_s, String)},
           [=, this](HostCall &c) {
               // The API fills two locals, and the script's variables are written after it has
               // returned. If the call throws, OutLabel and OutText therefore keep the values they
               // had.
               QString label;
               QString text;
               API().item_getlistelement(h(c, u"Itemfrm"_s), n(c, u"Index"_s), label, text);
               c.setVar(u"OutLabel"_s, label);
               c.setVar(u"OutText"_s, text);
           });
    Expose(u"Relation_Update"_s, QString(), {{u"Relfrm"_s, Handle}}, [=, this](HostCall &c) {
        API().Relation_Update(h(c, u"Relfrm"_s));
    });
    // Blob references are the library's own pointers: kept whole, never cut to
    // 32 bits, so that one handed back is the one read.
    Expose(u"Generic_GetBlobProp"_s, Integer, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(qint64(quintptr(API().Generic_GetBlobProp(h(c, u"genobj"_s), n(c, u"pnum"_s)))));
    });
    Expose(u"Generic_SetBlobProp"_s, QString(), {genobj, pnum, {u"blobval"_s, Integer}}, [=, this](HostCall &c) {
        // Read with asInteger to keep all 64 bits, then turned straight into a pointer. The script
        // therefore has to pass a reference it got from Generic_GetBlobProp and whose data still
        // exists; a 0 becomes a null pointer.
        auto *blob = reinterpret_cast<void *>(quintptr(c.asInteger(u"blobval"_s)));
        API().Generic_SetBlobProp(h(c, u"genobj"_s), n(c, u"pnum"_s), blob);
    });
    // An unset property is an ordinary answer here and comes back as 0, so a script has to test
    // the result before it uses it as a handle.
    Expose(u"Generic_GetObjProp"_s, Handle, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(widen(API().Generic_GetObjProp(h(c, u"genobj"_s), n(c, u"pnum"_s))));
    });
    Expose(u"Generic_SetObjProp"_s, QString(), {genobj, pnum, {u"objectval"_s, Handle}}, [=, this](HostCall &c) {
        API().Generic_SetObjProp(h(c, u"genobj"_s), n(c, u"pnum"_s), h(c, u"objectval"_s));
    });
    Expose(u"Generic_GetBoolProp"_s, Boolean, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().Generic_GetBoolProp(h(c, u"genobj"_s), n(c, u"pnum"_s)));
    });
    Expose(u"Generic_SetBoolProp"_s, QString(), {genobj, pnum, {u"boolval"_s, Boolean}}, [=, this](HostCall &c) {
        API().Generic_SetBoolProp(h(c, u"genobj"_s), n(c, u"pnum"_s), b(c, u"boolval"_s));
    });
    // Destroying the object does not touch the script's variables. Any that still hold its handle
    // must not be used again, including tags in lists fetched earlier.
    Expose(u"Generic_Destroy"_s, QString(), {genobj}, [=, this](HostCall &c) { API().Generic_Destroy(h(c, u"genobj"_s)); });
    const Param parent{u"genobj_parent"_s, Handle};
    // Besides the two search functions, ObjectLib_SetDesc and Property_GetConstValue use this
    // parameter as well. Renaming it would mean changing the text in the handlers of each of them.
    const Param text{u"text"_s, String};
    const Param d2fotyp{u"d2fotyp"_s, Integer};
    Expose(u"Generic_FindObj"_s, Handle, {parent, text, d2fotyp}, [=, this](HostCall &c) {
        c.setResult(widen(API().Generic_FindObj(h(c, u"genobj_parent"_s), s(c, u"text"_s), n(c, u"d2fotyp"_s))));
    });
    // The name and type just find the starting point; the answer is chosen among its siblings by
    // the value of d2fpprop. The object returned can therefore have another name than the one
    // searched for.
    Expose(u"Generic_FindObjByType"_s, Handle,
           {parent, text, d2fotyp, {u"d2fpprop"_s, Integer}, {u"d2fcvalue"_s, Integer}}, [=, this](HostCall &c) {
               c.setResult(widen(API().Generic_FindObjByType(h(c, u"genobj_parent"_s), s(c, u"text"_s),
                                                             n(c, u"d2fotyp"_s), n(c, u"d2fpprop"_s),
                                                             n(c, u"d2fcvalue"_s))));
           });
    Expose(u"Generic_Create"_s, Handle, {parent, {u"objname"_s, String}, {u"objtyp"_s, Integer}}, [=, this](HostCall &c) {
        c.setResult(widen(API().Generic_Create(h(c, u"genobj_parent"_s), s(c, u"objname"_s), n(c, u"objtyp"_s))));
    });
    // Without the third argument, enumerated properties come back as their raw numbers, which can
    // be compared with the exposed constants. Labels are given on request, since they are meant
    // for display.
    Expose(u"Generic_GetValue"_s, Variant, {genobj, pnum, {u"translateenums"_s, Boolean, false}}, [=, this](HostCall &c) {
        c.setResult(API().Generic_GetValue(h(c, u"genobj"_s), n(c, u"pnum"_s), b(c, u"translateenums"_s)));
    });
    // Makes the same API call as Generic_GetValue with the last argument fixed to true, so
    // existing scripts go on working. The deprecation note is set on the method that Expose
    // returns and so belongs to this function alone.
    Expose(u"Generic_GetTranslatedValue"_s, Variant, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().Generic_GetValue(h(c, u"genobj"_s), n(c, u"pnum"_s), true));
    }).setDeprecated(u"use Generic_GetValue() function with the new translateeenums parameter."_s);
    // The value is taken as a variant and is not converted here, so the API receives the type that
    // the script supplied and has to match it to the property.
    Expose(u"Generic_SetValue"_s, QString(), {genobj, pnum, {u"val"_s, Variant}}, [=, this](HostCall &c) {
        API().Generic_SetValue(h(c, u"genobj"_s), n(c, u"pnum"_s), c.asVariant(u"val"_s));
    });
    // These four ask about the property number alone and need no object. Whether a given object
    // has that property is a separate question, answered by Generic_HasProp.
    Expose(u"Generic_IsText"_s, Boolean, {pnum}, [=, this](HostCall &c) { c.setResult(API().Generic_IsText(n(c, u"pnum"_s))); });
    Expose(u"Generic_IsBool"_s, Boolean, {pnum}, [=, this](HostCall &c) { c.setResult(API().Generic_IsBool(n(c, u"pnum"_s))); });
    Expose(u"Generic_IsNum"_s, Boolean, {pnum}, [=, this](HostCall &c) { c.setResult(API().Generic_IsNum(n(c, u"pnum"_s))); });
    Expose(u"Generic_IsObj"_s, Boolean, {pnum}, [=, this](HostCall &c) { c.setResult(API().Generic_IsObj(n(c, u"pnum"_s))); });
    Expose(u"Generic_Move"_s, QString(), {genobj, {u"nextfrm"_s, Handle}}, [=, this](HostCall &c) {
        API().Generic_Move(h(c, u"genobj"_s), h(c, u"nextfrm"_s));
    });
    // This pair translates object types, the D2FFO names. Property_GetConstValue and
    // Property_GetConstName look alike but translate the D2FP property names, and a number from
    // one pair means something else in the other.
    Expose(u"Generic_GetConstValue"_s, Integer, {{u"constvalue"_s, String}}, [=, this](HostCall &c) {
        c.setResult(qint64(API().Generic_GetConstValue(s(c, u"constvalue"_s))));
    });
    Expose(u"Generic_GetConstName"_s, String, {{u"objtype"_s, Integer}}, [=, this](HostCall &c) {
        c.setResult(API().Generic_GetConstName(n(c, u"objtype"_s)));
    });
    const Param newParent{u"genobj_newparent"_s, Handle};
    const Param source{u"genobj_src"_s, Handle};
    const Param newname{u"newname"_s, String};
    // The new parent comes first and the source second, while Form_Duplicate begins with its
    // source. All are plain handles, so swapped arguments are not noticed in this layer.
    Expose(u"Generic_Replicate"_s, Handle, {newParent, source, newname}, [=, this](HostCall &c) {
        c.setResult(widen(API().Generic_Replicate(h(c, u"genobj_newparent"_s), h(c, u"genobj_src"_s), s(c, u"newname"_s))));
    });
    Expose(u"Generic_Duplicate"_s, Handle, {newParent, source, newname}, [=, this](HostCall &c) {
        c.setResult(widen(API().Generic_Duplicate(h(c, u"genobj_newparent"_s), h(c, u"genobj_src"_s), s(c, u"newname"_s))));
    });
    // The program's own enumeration has no type information for the engine:
    // its elements are listed here from its values.
    script::HostEnumeration &status = ScriptUnit().enumeration(u"TPropertyStatus"_s);
    // The element values are the program's own enumeration values. That is what lets
    // Generic_GetPropertyStatus return its answer by a mere cast to an integer and still match
    // these names; an element added to the enumeration has to be listed here as well.
    status.element(u"ppsDefault"_s, ppsDefault)
        .element(u"ppsChanged"_s, ppsChanged)
        .element(u"ppsInherited"_s, ppsInherited)
        .element(u"ppsChangeInherited"_s, ppsChangeInherited);
    // The map's key is the address of the enumeration held by the script unit. status therefore
    // has to stay a reference: with a copy, the key would point at a local that ends with Init.
    ScriptUnit().EnumerationMap.insert(&status, this);
    Expose(u"Generic_GetPropertyStatus"_s, u"TPropertyStatus"_s, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(qint64(API().Generic_GetPropertyStatus(h(c, u"genobj"_s), n(c, u"pnum"_s))));
    });
    Expose(u"PropClass_RemoveProp"_s, QString(), {{u"PrpClsfrm"_s, Handle}, {u"Prop"_s, Integer}}, [=, this](HostCall &c) {
        API().PropClass_RemoveProp(h(c, u"PrpClsfrm"_s), n(c, u"Prop"_s));
    });
    Expose(u"RecGroup_Qry_NoParse"_s, QString(), {{u"RecGrpfrm"_s, Handle}, {u"Query"_s, String}}, [=, this](HostCall &c) {
        API().recgroup_qry_noparse(h(c, u"RecGrpfrm"_s), s(c, u"Query"_s));
    });
    const Param column{u"RecGrpColfrm"_s, Handle};
    // The handle is that of a single column, not of the record group. Filling a row across several
    // columns thus takes one call for each column with the same index, and the same goes for
    // deleting it. The value is passed as text whatever the column holds, with fmt_mask beside it.
    Expose(u"RecGroup_InsertRow"_s, QString(), {column, index, {u"dat"_s, String}, {u"fmt_mask"_s, String}},
           [=, this](HostCall &c) {
               API().recgroup_insertrow(h(c, u"RecGrpColfrm"_s), n(c, u"index"_s), s(c, u"dat"_s), s(c, u"fmt_mask"_s));
           });
    Expose(u"RecGroup_DeleteRow"_s, QString(), {column, index}, [=, this](HostCall &c) {
        API().recgroup_deleterow(h(c, u"RecGrpColfrm"_s), n(c, u"index"_s));
    });
    Expose(u"RecGroup_GetRow"_s, String, {column, index}, [=, this](HostCall &c) {
        c.setResult(API().recgroup_getrow(h(c, u"RecGrpColfrm"_s), n(c, u"index"_s)));
    });
    Expose(u"API_GetModuleFilename"_s, String, {frm}, [=, this](HostCall &c) {
        c.setResult(API().API_GetModuleFilename(h(c, u"frm"_s)));
    });
    // Gives in one call what Coord_Create followed by Coord_Extract gives in two.
    Expose(u"API_GetCoord"_s, Handle, {frm}, [=, this](HostCall &c) { c.setResult(widen(API().api_GetCoord(h(c, u"frm"_s)))); });
    Expose(u"Coord_Create"_s, Handle, {}, [this](HostCall &c) { c.setResult(widen(API().coord_create())); });
    const Param coordfrm{u"Coordfrm"_s, Handle};
    const Param formfrm{u"Formfrm"_s, Handle};
    // Extract and Apply take the same arguments in the same order but work in opposite directions:
    // here the form is read and the coordinate object changed, while Coord_Apply changes the form.
    Expose(u"Coord_Extract"_s, QString(), {coordfrm, formfrm}, [=, this](HostCall &c) {
        API().coord_extract(h(c, u"Coordfrm"_s), h(c, u"Formfrm"_s));
    });
    Expose(u"Coord_Apply"_s, QString(), {coordfrm, formfrm}, [=, this](HostCall &c) {
        API().coord_apply(h(c, u"Coordfrm"_s), h(c, u"Formfrm"_s));
    });
    // parent is the object to inherit from, not the owner in the object tree, which other
    // functions call genobj_parent. The object stays where it is.
    Expose(u"Generic_SubClass"_s, QString(), {genobj, {u"parent"_s, Handle}, {u"keeppath"_s, Boolean, false}},
           [=, this](HostCall &c) {
               API().Generic_SubClass(h(c, u"genobj"_s), h(c, u"parent"_s), b(c, u"keeppath"_s));
           });
    Expose(u"Generic_UnSubClass"_s, QString(), {genobj}, [=, this](HostCall &c) { API().Generic_UnSubClass(h(c, u"genobj"_s)); });
    const Param owner{u"d2fob"_s, Handle};
    const Param owningProp{u"owning_prop"_s, Integer};
    // d2fob is here the script parameter's name and holds the handle of the owning block; it
    // merely reads the same as the C++ handle type. The next function uses the same pair of
    // parameters.
    Expose(u"DataSourceArgument_Create"_s, Handle, {owner, owningProp}, [=, this](HostCall &c) {
        c.setResult(widen(API().DataSourceArgument_Create(h(c, u"d2fob"_s), n(c, u"owning_prop"_s))));
    });
    Expose(u"DataSourceColumn_Create"_s, Handle, {owner, owningProp}, [=, this](HostCall &c) {
        c.setResult(widen(API().DataSourceColumn_Create(h(c, u"d2fob"_s), n(c, u"owning_prop"_s))));
    });
    // replace has no default, so a script has to decide what happens to an object of the same
    // name. The handle returned belongs to the library's object and differs in role from obj, the
    // one handed in; use the returned one for later calls on the library.
    Expose(u"ObjectLib_AddObj"_s, Handle, {objlib, {u"tabfrm"_s, Handle}, obj, {u"replace"_s, Boolean}},
           [=, this](HostCall &c) {
               c.setResult(widen(API().ObjectLib_AddObj(h(c, u"objlib"_s), h(c, u"tabfrm"_s), h(c, u"obj"_s),
                                                        b(c, u"replace"_s))));
           });
    Expose(u"ObjectLib_RemoveObj"_s, QString(), {objlib, obj}, [=, this](HostCall &c) {
        API().ObjectLib_RemoveObj(h(c, u"objlib"_s), h(c, u"obj"_s));
    });
    Expose(u"ObjectLib_SetDesc"_s, QString(), {objlib, obj, text}, [=, this](HostCall &c) {
        API().ObjectLib_SetDesc(h(c, u"objlib"_s), h(c, u"obj"_s), s(c, u"text"_s));
    });
    Expose(u"ObjectLib_GetDesc"_s, String, {objlib, obj}, [=, this](HostCall &c) {
        c.setResult(API().ObjectLib_GetDesc(h(c, u"objlib"_s), h(c, u"obj"_s)));
    });
    Expose(u"ObjectLib_ObjTabname"_s, String, {objlib, obj}, [=, this](HostCall &c) {
        c.setResult(API().ObjectLib_ObjTabname(h(c, u"objlib"_s), h(c, u"obj"_s)));
    });
    // Worth asking before a typed read when the kind of object is unknown. populateObjectNames
    // does so for D2FP_NAME, since a list can mix objects with and without a name.
    Expose(u"Generic_HasProp"_s, Boolean, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().Generic_HasProp(h(c, u"genobj"_s), n(c, u"pnum"_s)));
    });
    Expose(u"Generic_InheritProp"_s, QString(), {genobj, pnum}, [=, this](HostCall &c) {
        API().Generic_InheritProp(h(c, u"genobj"_s), n(c, u"pnum"_s));
    });
    // The API's members spell "prop" in lower case here, and scripts see the capital form. The
    // text in Expose is what scripts depend on, so it must stay even if the C++ name changes.
    Expose(u"Generic_IsPropInherited"_s, Boolean, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().Generic_IspropInherited(h(c, u"genobj"_s), n(c, u"pnum"_s)));
    });
    Expose(u"Generic_IsPropChangeInherited"_s, Boolean, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().Generic_IspropChangeInherited(h(c, u"genobj"_s), n(c, u"pnum"_s)));
    });
    Expose(u"Generic_IsSubclassed"_s, Boolean, {genobj}, [=, this](HostCall &c) {
        c.setResult(API().Generic_IsSubclassed(h(c, u"genobj"_s)));
    });
    Expose(u"Generic_IsPropDefault"_s, Boolean, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().Generic_IspropDefault(h(c, u"genobj"_s), n(c, u"pnum"_s)));
    });
    Expose(u"Generic_QueryType"_s, Integer, {genobj}, [=, this](HostCall &c) {
        c.setResult(qint64(API().Generic_QueryType(h(c, u"genobj"_s))));
    });
    const Param position{u"position"_s, Integer};
    Expose(u"ObjectLib_FindObjByPos"_s, Handle, {frm, position}, [=, this](HostCall &c) {
        c.setResult(widen(API().ObjectLib_FindObjByPos(h(c, u"frm"_s), n(c, u"position"_s))));
    });
    // When the script names no type, D2FFO_ANY is passed on. The cast gives the default the 64-bit
    // integer type that script integers have.
    Expose(u"ObjectLib_FindObjByName"_s, Handle, {frm, {u"name"_s, String}, {u"objtyp"_s, Integer, qint64(D2FFO_ANY)}},
           [=, this](HostCall &c) {
               c.setResult(widen(API().ObjectLib_FindObjByName(h(c, u"frm"_s), s(c, u"name"_s), n(c, u"objtyp"_s))));
           });
    const Param fontfrm{u"fontfrm"_s, Handle};
    const Param vatTyp{u"vat_typ"_s, Integer};
    // The font object comes first and the form object second, as with the coordinate functions.
    // Extract changes the font object, while Font_Apply below changes frm.
    Expose(u"Font_Extract"_s, QString(), {fontfrm, frm, vatTyp}, [=, this](HostCall &c) {
        API().Font_Extract(h(c, u"fontfrm"_s), h(c, u"frm"_s), n(c, u"vat_typ"_s));
    });
    Expose(u"Font_Apply"_s, QString(), {fontfrm, frm, vatTyp}, [=, this](HostCall &c) {
        API().Font_Apply(h(c, u"fontfrm"_s), h(c, u"frm"_s), n(c, u"vat_typ"_s));
    });
    Expose(u"Property_GetPropName"_s, String, {pnum}, [=, this](HostCall &c) {
        c.setResult(API().Property_GetPropName(n(c, u"pnum"_s)));
    });
    Expose(u"Property_GetPropType"_s, Integer, {pnum}, [=, this](HostCall &c) {
        c.setResult(qint64(API().Property_GetPropType(n(c, u"pnum"_s))));
    });
    Expose(u"Property_GetConstValue"_s, Integer, {text}, [=, this](HostCall &c) {
        c.setResult(qint64(API().Property_getconstvalue(s(c, u"text"_s))));
    });
    Expose(u"Property_GetConstName"_s, String, {pnum}, [=, this](HostCall &c) {
        c.setResult(API().property_getconstname(n(c, u"pnum"_s)));
    });
    // Both arguments are numbers: the property, then one of its values. The property has to be an
    // enumerated one for the value to have a label.
    Expose(u"Property_GetValueName"_s, String, {pnum, {u"value"_s, Integer}}, [=, this](HostCall &c) {
        c.setResult(API().Property_getvaluename(n(c, u"pnum"_s), n(c, u"value"_s)));
    });
    Expose(u"ObjectLib_SetSmartclass"_s, QString(), {objlib, obj, {u"state"_s, Boolean}}, [=, this](HostCall &c) {
        API().ObjectLib_SetSmartclass(h(c, u"objlib"_s), h(c, u"obj"_s), b(c, u"state"_s));
    });
    Expose(u"ObjectLib_IsSmartclassed"_s, Boolean, {objlib, obj}, [=, this](HostCall &c) {
        c.setResult(API().ObjectLib_IsSmartclassed(h(c, u"objlib"_s), h(c, u"obj"_s)));
    });
    Expose(u"ObjectLibTab_Findobjbypos"_s, Handle, {{u"tabfrm"_s, Handle}, position}, [=, this](HostCall &c) {
        c.setResult(widen(API().ObjectLibTab_Findobjbypos(h(c, u"tabfrm"_s), n(c, u"position"_s))));
    });
    // The list is changed in place, so there is no result, and it must come with handles in its
    // tags, as the lists of API_GetAllObjects do. The lines it held before are overwritten, one
    // for one, and their number stays the same.
    Expose(u"API_PopulateObjectNames"_s, QString(), {{u"objlist"_s, StringList}, {u"FullPath"_s, Boolean, false}},
           [=, this](HostCall &c) { formsapilib::populateObjectNames(c, API()); });
    Expose(u"API_GetLastErrorCode"_s, Integer, {}, [this](HostCall &c) { c.setResult(qint64(API().LastErrorCode())); });
    // The default is True, so a call without arguments switches the tolerance on; going back to
    // strict loading needs an explicit False.
    Expose(u"API_IgnoreMissingReferences"_s, QString(), {{u"Ignore"_s, Boolean, true}}, [=, this](HostCall &c) {
        API().SetIgnoreMissingReferences(b(c, u"Ignore"_s));
    });
    // Spelled with a small c, unlike the Coordfrm of the coordinate functions above. The two font
    // measuring handlers ask for this spelling.
    const Param coordArg{u"coordfrm"_s, Handle};
    Expose(u"Font_CharSize"_s, QString(),
           {{u"width"_s, Integer}, {u"height"_s, Integer}, fontfrm, coordArg, varParam(u"char_width"_s, Integer),
            varParam(u"char_height"_s, Integer)},
           [=, this](HostCall &c) {
               // The API reports through int references, while script integers have 64 bits, so
               // the sizes pass through locals and are widened on the way out. As these are copied
               // after the call, an exception leaves the script's variables untouched.
               int charWidth = 0;
               int charHeight = 0;
               API().font_charsize(n(c, u"width"_s), n(c, u"height"_s), h(c, u"fontfrm"_s), h(c, u"coordfrm"_s),
                                   charWidth, charHeight);
               c.setVar(u"char_width"_s, qint64(charWidth));
               c.setVar(u"char_height"_s, qint64(charHeight));
           });
    // width and height are outputs here, whereas in Font_CharSize the same names are inputs and
    // the results go to char_width and char_height.
    Expose(u"Font_StringSize"_s, QString(),
           {{u"txt"_s, String}, fontfrm, coordArg, varParam(u"width"_s, Integer), varParam(u"height"_s, Integer)},
           [=, this](HostCall &c) {
               int width = 0;
               int height = 0;
               API().font_stringsize(s(c, u"txt"_s), h(c, u"fontfrm"_s), h(c, u"coordfrm"_s), width, height);
               c.setVar(u"width"_s, qint64(width));
               c.setVar(u"height"_s, qint64(height));
           });
    // Combines Font_Create and Font_Extract: the font object is made and filled from the object in
    // one call.
    Expose(u"API_GetFont"_s, Handle, {frm, vatTyp}, [=, this](HostCall &c) {
        c.setResult(widen(API().API_GetFont(h(c, u"frm"_s), n(c, u"vat_typ"_s))));
    });
    Expose(u"Font_Create"_s, Handle, {}, [this](HostCall &c) { c.setResult(widen(API().Font_Create())); });
    Expose(u"API_VersionString"_s, String, {}, [](HostCall &c) { c.setResult(CurrentFormsAPIDescription); });
    // Reads the global directly, as API_VersionString does, and so works without an API object. A
    // negative result means that no Forms version is active, so a script should test for that
    // before comparing with the C_API constants.
    Expose(u"API_BigVersion"_s, Integer, {}, [](HostCall &c) { c.setResult(qint64(CurrentFormsAPIVersion)); });
    // Lets a script ask for the renewal that API_SetFormsPath performs by itself after a change of
    // path.
    Expose(u"API_FlushAPIContext"_s, QString(), {}, [this](HostCall &) { flushAPIContext(); });
    // Comes before the next function, because that one names the palette class as its result type.
    exposePaletteClass();
    Expose(u"API_GetFormsmoduleColors"_s, u"TOracleFormsColorAPI"_s, {filename}, [=, this](HostCall &c) {
        // The palette changes owner twice: the API gives it up to this local, and the wrapper
        // takes it from there, which leaves the local empty. wrapOwned then gets the wrapper as
        // its owner, so the palette is freed either by the script's Destroy or together with the
        // wrapper.
        auto palette = API().API_GetFormsmoduleColors(s(c, u"filename"_s));
        c.setResultObject(c.wrapOwned(std::make_unique<TOracleFormsColorAPIObject>(std::move(palette))));
    });
    // The rows name elements as scripts do, with class members written as
    // TOracleFormsColorAPI.Count. A function that is renamed above needs its row renamed too, or
    // the text and the function no longer belong together.
    Describe(formsapilib::Descriptions);
}
