#pragma once

#include "oracleapi/api/formsapientries.h"
#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/reports/reportsapi.h"
#include "core/text/ansicodepage.h"
#include "oracleapi/abi/d2f_abi.h"
#include "oracleapi/objects/formsobjecttypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>

class QImage;
class QObject;
class TOracleFormsColorAPI;
class TPLSQLParser;

// The program's only road into the Forms API library. Every user of Forms modules
// creates its own object; all objects of the process share one loaded library, one
// API context, one lock (FormsAPILock), one loaded-module list and one log.
//
// Each object is used by one thread at a time. It loads the library of the
// installation that was active when it was created and keeps that version's
// entry points and argument lists for its whole life.
class TFormsAPI
{
public:
    // Loads the active installation's library (when no other object has), binds
    // its entry points and creates the shared context (when none exists). Raises
    // FormsAPIException (ErrorCode 0 when the library does not load), or
    // SystemException "Failed to locate ..." for a missing required entry point.
    // The owner is not recorded: the creator always frees the object.
    explicit TFormsAPI(QObject *AOwner = nullptr);
    // The last object to go destroys the context and unloads the library.
    ~TFormsAPI();
    TFormsAPI(const TFormsAPI &) = delete;
    TFormsAPI &operator=(const TFormsAPI &) = delete;

    // Expires when this object goes, for the objects that keep a reference to it.
    std::weak_ptr<const int> lifetime() const { return m_lifetime; }

    int APIVersion() const { return l_apiversion; }
    int LastErrorCode() const { return fLastErrorCode; }
    const QString &LastErrorText() const { return fLastErrorText; }
    bool IgnoreMissingReferences() const { return fIgnoreMissingReferences; }
    // How many module files this object asked the library to load, failed loads included.
    int modulesLoaded() const { return m_modulesLoaded; }
    void SetIgnoreMissingReferences(bool ignore) { fIgnoreMissingReferences = ignore; }
    const QString &NLS() const { return fNLS; }
    const QString &Language() const { return fLanguage; }
    const QString &Territory() const { return fTerritory; }
    const QString &Characterset() const { return fCharacterset; }
    unsigned CodePage() const { return fCodePage; }
    // For a Forms text form whose bytes would not read as written in the
    // character set of the installation's NLS_LANG (the one its conversion to a
    // binary module uses), the one line that says so and names NLS_LANG; else
    // empty.
    QString TextFormCharacterSetWarning(const QString &filename) const;

    // Texts between the program and the library: the code page of the home's NLS
    // character set, or the system ANSI code page when it has none.
    QString A2W(const QByteArray &s) const;
    QByteArray W2A(const QString &sw) const;

    // Raises FormsAPIException with the last error's text and status.
    [[noreturn]] void ReRaiseException() const;
    // Composes the error message of a failed call (text, CR LF, "API-00", the
    // status, " : " and the status label; the text alone for status -1), records
    // and logs it, and raises FormsAPIException with the status as ErrorCode.
    [[noreturn]] void RaiseFormsAPIError(const QString &text, int status);
    [[noreturn]] void RaiseFormsAPIError(int status);
    // The same with a detail after the status label ("API-007 : <label>: <detail>");
    // an empty detail adds nothing.
    [[noreturn]] void RaiseFormsAPIError(const QString &text, int status, const QString &detail);

    // The export of a loaded library; names may list ","-separated alternatives.
    // The required form raises SystemException "Failed to locate "<names>" in
    // Oracle Forms Open API library!"; the optional one gives nullptr.
    static void *GetRequiredEntryPoint(const char *names);
    static void *GetOptionalEntryPoint(const char *name);

    // The bound address of an entry point; nullptr for a missing optional one
    // and for entries of later versions than this object's.
    void *Entry(FormsEntry entry) const { return m_entries[size_t(entry)]; }
    template <typename Fn>
    Fn EntryAs(FormsEntry entry) const
    {
        return reinterpret_cast<Fn>(Entry(entry));
    }
    // The shared context every library call takes first.
    static d2fctx *Context();

    // The number of a constant name of the metadata (any case) and the property
    // number of a property title; FormsAPIException (ErrorCode 1) "constant
    // "<name>" not found" or "Property by title "<title>" not found" otherwise.
    static qint32 API_GetConstantValue(const QString &name);
    static qint32 API_GetTitleValue(const QString &title);

    // ---- the object operations that module load and save need
    // Raise FormsAPIException with the library's status when it refuses.
    int Generic_QueryType(d2fob obj);
    QString Generic_GetTextProp(d2fob obj, int prop);
    void Generic_SetTextProp(d2fob obj, int prop, const QString &value);
    d2fob Generic_GetObjProp(d2fob obj, int prop);
    // "D2FP_" and the library's constant name of a property number.
    QString property_getconstname(int pnum);

    // ---- module files, versions and the database connection
    // The loaded module's handle. By the file kind: a form, menu, object library
    // or PL/SQL library; FormsAPIException (code -1) "Unknown file extension ..."
    // for any other. Holds FormsAPILock throughout.
    d2fob API_LoadModule(const QString &filename, bool db, bool ignoremisslib);
    d2fob Form_Load(const QString &Filename, bool db, bool ignoremisslib);
    d2fob Menu_Load(const QString &Filename, bool db, bool ignoremisslib);
    d2fob ObjectLib_Load(const QString &Filename, bool db, bool ignoremisslib);
    d2fob PLSQLLib_Load(const QString &Filename, bool db, bool ignoremisslib);

    // Saves a module by its object type. Holds FormsAPILock throughout.
    void API_SaveModule(d2fob frm, const QString &filename, bool db);
    void Form_Save(d2fob frm, const QString &filename, bool db);
    void Menu_Save(d2fob frm, const QString &filename);
    void ObjectLib_Save(d2fob frm, const QString &filename);
    // Writes the library as text (".attach" lines and program units) and has the
    // console converter turn it into the ".pll" in a folder of its own; the target
    // is replaced only by a converted file, and a ".pld" beside it is never touched.
    void PLSQLLib_Save(d2fob genobj, const QString &filename);

    void API_DestroyModule(d2fob frm);
    void Form_Destroy(d2fob frm);
    void Menu_Destroy(d2fob frm);
    void ObjectLib_Destroy(d2fob frm);
    void PLSQLLib_Destroy(d2fob frm);
    // The file of a listed module; empty when it is not listed.
    QString API_GetModuleFilename(d2fob frm);

    d2fob Form_Create(const QString &formname);
    void Form_Delete(const QString &filename, bool db);
    d2fob Form_Duplicate(d2fob frm_src, const QString &newformname);

    int API_Version();
    int API_ModuleVersion(const QString &filename, bool db);
    int Form_GetFileVersion(const QString &formname, bool db);
    int Menu_FileVersion(const QString &filename, bool db);
    int ObjectLib_FileVersion(const QString &filename, bool db);
    // D2FS_OLDVERSIONMOD, D2FS_NEWVERSIONMOD or D2FS_SUCCESS against the builder's version.
    int API_ModuleVersionCompatibility(const QString &filename, bool db);
    // Nine digits read as 2.1.2.2.2: 60080000 gives "6.0.8.0.0".
    static QString API_ModuleVersionToString(int ver);
    QString API_ModuleVersionString(const QString &filename, bool db);

    // The connection is this object's own: before a call that may reach the
    // database (a load, a compile, a save, delete or version read in the
    // database) the context every object shares is put on it, or taken off
    // another object's session, so an object without a connection works as it
    // would alone in the process. Connecting and disconnecting act at once; the
    // object's session closes with it.
    const QString &connection() const { return fConnection; }
    void setConnection(const QString &connectString) { API_Connect(connectString); }
    void API_Connect(const QString &Connectstring);
    void API_Disconnect();
    // Puts the shared context on this object's connection, or on none; raises as
    // API_Connect does when the database refuses. Holds FormsAPILock.
    void useOwnConnection();

    // ---- the loaded-module list (each holds FormsAPILock)
    int ModuleList_Add();
    void ModuleList_delete(d2fob module, bool isform);
    int ModuleList_Find(d2fob module);
    bool ModuleList_Exists(const QString &filename);
    // A fresh copy of a module file for a further load of it: the library must
    // never see the same file twice. Named "QVRtmp..." with the module's extension.
    QString ModuleList_ShadowCopy(const QString &filename);
    void ModuleList_Lock(d2fob module);
    void RecordModuleFileName(d2fob module, const QString &filename);

    // ==== objects and properties ====
    // Generic_QueryType, Generic_GetTextProp, Generic_SetTextProp, Generic_GetObjProp
    // and property_getconstname are declared with the module operations above.
    // Each call raises FormsAPIException with the library's status when it refuses;
    // a stale handle is refused by the library like any other bad argument.
    bool Generic_GetBoolProp(d2fob genobj, int pnum);
    // D2FP_CLIENT_INFO, D2FP_PERSIST_CLIENT_INFO and D2FP_LIST_ELEM read 0 when refused;
    // D2FP_PAR_MODSTR of an object that is not subclassed reads -1.
    int Generic_GetNumProp(d2fob genobj, int pnum);
    // The library's own pointer, passed through unchanged.
    void *Generic_GetBlobProp(d2fob genobj, int pnum);
    void Generic_SetBoolProp(d2fob genobj, int pnum, bool boolval);
    void Generic_SetNumProp(d2fob genobj, int pnum, int numval);
    // Setting 0 clears a reference through its name property when the library asks so.
    void Generic_SetObjProp(d2fob genobj, int pnum, d2fob objectval);
    void Generic_SetBlobProp(d2fob genobj, int pnum, void *blobval);
    void Generic_InheritProp(d2fob genobj, int pnum);
    bool Generic_HasProp(d2fob genobj, int pnum);
    bool Generic_IspropDefault(d2fob genobj, int pnum);
    bool Generic_IspropInherited(d2fob genobj, int pnum);
    bool Generic_IsSubclassed(d2fob genobj);
    // Whether a property of a subclassed object was changed although it could be
    // inherited. Answered without leaving any change behind in the module.
    bool Generic_IspropChangeInherited(d2fob genobj, int pnum);
    TPropertyStatus Generic_GetPropertyStatus(d2fob genobj, int pnum);
    int Generic_GetConstValue(const QString &constvalue);
    // Empty for numbers above D2FFO_MAX (list elements and the like).
    QString Generic_GetConstName(int objtype);

    d2fob Generic_Create(d2fob genobj_parent, const QString &objname, int objtyp);
    // 0 when the parent holds no such object.
    d2fob Generic_FindObj(d2fob genobj_parent, const QString &text, int d2fotyp);
    // The first object of the named object's sibling chain whose number property
    // d2fpprop has the value d2fcvalue; 0 when none has or the name is not found.
    d2fob Generic_FindObjByType(d2fob genobj_parent, const QString &text, int d2fotyp, int d2fpprop, int d2fcvalue);
    // Destroying a module this way also forgets its file in the loaded-module list.
    void Generic_Destroy(d2fob genobj);
    // Moves genobj in front of nextobj (0: to the end of its list).
    void Generic_Move(d2fob genobj, d2fob nextobj);
    d2fob Generic_Replicate(d2fob genobj_newparent, d2fob genobj_src, const QString &newname);
    d2fob Generic_Duplicate(d2fob genobj_newparent, d2fob genobj_src, const QString &newname);
    void Generic_Reattach(d2fob genobj);
    void Generic_SubClass(d2fob genobj, d2fob parent, bool keeppath);
    void Generic_UnSubClass(d2fob genobj);
    // The module that owns an object; 0 when none is found.
    d2fob API_GetModule(d2fob genobj);
    // The name of an object from the name property that fits its type.
    QString API_GetObjectName(d2fob obj);

    // Values as variants: an int, a QString or a bool; invalid for a type without value.
    QVariant Generic_GetValue(d2fob genobj, int pnum, bool translateenums);
    QVariant Generic_GetTranslatedValue(d2fob genobj, int pnum);
    void Generic_SetValue(d2fob genobj, int pnum, const QVariant &val);
    void Generic_SetTranslatedValue(d2fob genobj, int pnum, const QVariant &val);
    // By the metadata's data type; numbers come back as decimal text or label.
    QVariant Generic_GetProperty(d2fob genobj, int pnum, bool translated);
    void Generic_SetProperty(d2fob genobj, int pnum, const QVariant &val);
    QString Generic_GetBoolPropString(d2fob p_obj, int p_num);
    bool Generic_IsText(int pnum);
    bool Generic_IsBool(int pnum);
    bool Generic_IsNum(int pnum);
    bool Generic_IsObj(int pnum);

    // Property metadata.
    QString Property_GetPropName(int pnum);
    QString Property_GetPropNameAPI(int pnum);
    int Property_GetPropType(int pnum);
    int Property_getconstvalue(const QString &text);
    QString Property_getvaluename(int pnum, int value);
    // Never raises: false with the value in decimal when no label is found.
    bool Property_GetValueNameOrValue(int pnum, int value, QString &retval);
    QString Property_GetValueNameAPI(int pnum, int value);
    bool Property_HasValueNames(int pnum);
    QString Property_GetvalueConstantName(int pnum, int value);
    // The value whose label is s (0 to 9000), -1 when none.
    int Property_getnamevalue(int pnum, const QString &s);

    // A text property as the library holds it, bypassing the program-unit cache of
    // PL/SQL libraries (the cache itself reads unchanged units this way).
    QString Generic_GetLibraryTextProp(d2fob genobj, int pnum);
    // ==== end of objects and properties ====

    // ==== module-kind operations ====
    // Positions are passed to the library unchanged; a negative one is refused
    // before any call.
    void Menu_Delete(const QString &filename, bool db);
    void Menu_AddRole(d2fob frm, int index, const QString &rolename);
    void Menu_RemoveRole(d2fob frm, int index);
    QString Menu_GetRole(d2fob frm, int index);
    void MenuItem_AddRole(d2fob frm, int index, const QString &rolename);
    void MenuItem_RemoveRole(d2fob frm, int index);
    QString MenuItem_GetRole(d2fob frm, int index);
    // Forms 5.0 to 6i only; later versions fail with D2FS_FAIL without a call.
    void MenuParam_AddAssocMenu(d2fob MnuParObj, int index, const QString &menuname);
    void MenuParam_RemoveAssocMenu(d2fob MnuParObj, int index);
    QString MenuParam_GetAssocMenu(d2fob MnuParObj, int index);
    void ObjectLib_Delete(const QString &filename, bool db);
    d2fob ObjectLib_FindObjByPos(d2fob olb, int position);
    // The one entry of that name (and type, unless D2FFO_ANY); FormsAPIException
    // with ErrorCode 0 when there is none or more than one.
    d2fob ObjectLib_FindObjByName(d2fob olb, const QString &name, int objtyp);
    d2fob ObjectLib_AddObj(d2fob olb, d2fob tabobj, d2fob obj, bool replace);
    void ObjectLib_RemoveObj(d2fob olb, d2fob obj);
    void ObjectLib_SetDesc(d2fob olb, d2fob obj, const QString &text);
    QString ObjectLib_GetDesc(d2fob olb, d2fob obj);
    QString ObjectLib_ObjTabname(d2fob olb, d2fob obj);
    void ObjectLib_SetSmartclass(d2fob olb, d2fob obj, bool state);
    bool ObjectLib_IsSmartclassed(d2fob olb, d2fob obj);
    d2fob ObjectLibTab_Findobjbypos(d2fob tabobj, int position);
    // The attachment named after the file; created with the file as its location
    // when the module has none of that name.
    d2fob PLSQLLib_Attach(d2fob ParentModule, const QString &filename, bool db);
    void PLSQLLib_Detach(d2fob AttLibObj);
    void Graphic_ImportImage(d2fob graphicobject, const QString &filename, int GraphicFormat);
    void Graphic_ExportImage(d2fob graphicobject, const QString &filename);
    // The picture of an image object (BMP, GIF, JPEG or TIFF), through a temporary file.
    QImage Graphic_GetImage(d2fob graphicobject);
    void item_insertlistelement(d2fob ItemObj, int Index, const QString &labelo, const QString &text);
    void item_deletelistelement(d2fob ItemObj, int Index);
    void item_getlistelement(d2fob ItemObj, int Index, QString &OutLabel, QString &OutText);
    void Relation_Update(d2fob RelObj);
    void PropClass_RemoveProp(d2fob PrpClsObj, int Prop);
    void recgroup_qry_noparse(d2fob RecGrpObj, const QString &Query);
    void recgroup_insertrow(d2fob RecGrpColObj, int index, const QString &dat, const QString &fmt_mask);
    void recgroup_deleterow(d2fob RecGrpColObj, int index);
    QString recgroup_getrow(d2fob RecGrpColObj, int index);
    d2fob coord_create();
    void coord_extract(d2fob CoordObj, d2fob FormObj);
    void coord_apply(d2fob CoordObj, d2fob FormObj);
    d2fob api_GetCoord(d2fob frm);
    d2fob DataSourceArgument_Create(d2fob d2fob_, int owning_prop);
    d2fob DataSourceColumn_Create(d2fob d2fob_, int owning_prop);
    d2fob Font_Create();
    void Font_Extract(d2fob fontobj, d2fob obj, int vat_typ);
    void Font_Apply(d2fob fontobj, d2fob obj, int vat_typ);
    // A new font object filled from obj; none is left behind when that fails.
    d2fob API_GetFont(d2fob obj, int vat_typ);
    void font_stringsize(const QString &txt, d2fob fontobj, d2fob coordobj, int &width, int &height);
    void font_charsize(int width, int height, d2fob fontobj, d2fob coordobj, int &char_width, int &char_height);
    // ==== end of module-kind operations ====

    // ==== object walks, paths and PL/SQL source ====
    // Every walk returns a new list; a failing walk raises and returns nothing.
    TFormsObjectList api_getallobjects(d2fob frm, bool withpaths);
    TFormsObjectList api_getallsourceobjects(d2fob module, bool withpaths);
    TFormsObjectList API_GetAllItemObjects(d2fob module, bool withpaths);
    // Children through one object property, or through every owned one for prop_num 0.
    TFormsObjectList API_GetSubObjects(d2fob parentobject, int prop_num, bool withnames);
    TFormsObjectList API_GetSubObjectsRecursive(d2fob parentobject, int prop_num, bool withpaths);
    // tab: -1 every tab page, 0 the canvas without tab pages, else one tab page.
    TFormsObjectList API_GetCanvasItems(d2fob cnv, d2fob tab, bool withpaths);
    QString api_getobjectpath(d2fob obj, bool getshortpath, bool rawconstants);
    // The object a path of constant and name pairs names, below frm.
    d2fob API_GetObject(d2fob frm, const QString &pth);
    TOracleBlockItemType API_GetItemType(d2fob itm);
    bool API_HasPLSQL(d2fob obj);
    QString API_GetPLSQL(d2fob obj);
    void API_SetPLSQL(d2fob obj, const QString &src);
    std::unique_ptr<TPLSQLParser> API_GetPLSQLParser(d2fob obj);
    void API_SetPLSQLParser(d2fob obj, const TPLSQLParser &src);
    // "PACKAGE.BUILTIN" texts; empty when the library does not list them.
    QStringList API_GetBuiltIns();
    static bool IsSourceCodeProperty(int pnum);
    bool API_IsSourceCodeProperty(int pnum) const { return IsSourceCodeProperty(pnum); }
    // ==== end of object walks, paths and PL/SQL source ====

    // ---- module conversion, compilation and generation
    // The counterpart of a module file beside it: binary ".fmb", ".mmb", ".olb",
    // ".pll" to text ".fmt", ".mmt", ".olt", ".pld" and back. Any other extension
    // raises "unknown file extension for conversion" with D2FS_FAIL.
    QString GetConversionTargetName(const QString &filename);
    // ".fmb", ".mmb" or ".olb" by the root element of a module XML file (first
    // 400 bytes); "XML file is not a valid Oracle Forms Module" otherwise.
    QString GetXMLModuleExtension(const QString &filename);
    // Every conversion moves an existing output aside and counts only an output
    // the run writes anew; on failure the old output is put back.
    // In process through the library; returns the counterpart.
    QString API_ConvertFileInt(const QString &filename);
    // In process through the library, for a working copy in a private folder of the
    // program's own (which goes with all in it): the library writes the counterpart
    // beside the copy, where it is read: nothing is copied again, and no output is
    // moved or written safely a second time. Returns the counterpart; raises as
    // API_ConvertFileInt does.
    QString API_ConvertWorkingCopy(const QString &copy);
    // With the home's Forms compiler (object libraries in process); returns the output.
    QString API_ConvertFileExt(const QString &filename);
    // Module to XML or back with the home's XML scripts (9i and later).
    QString API_ConvertFileXML(const QString &filename);
    // In a process of its own through the console converter; returns the counterpart.
    // A run that outlives 60 seconds is killed: ProcessTimeoutError "Operation timed out".
    QString API_ConvertFile(const QString &filename);

    // PL/SQL compilation of one object; the library's answer is not checked.
    void block_compile(d2fob obj);
    void item_compile(d2fob obj);
    void form_compile(d2fob obj);
    void menu_compile(d2fob obj);
    void menuitem_compile(d2fob obj);
    // These two raise when the code does not compile.
    void programunit_compile(d2fob obj);
    void trigger_compile(d2fob obj);
    // The executable of a form or menu, written beside its file by the library.
    void Form_CompileFile(d2fob frm);
    void Menu_CompileFile(d2fob frm);
    // Generates the executable of a form, menu or PL/SQL library. False on
    // failure, with errcode the status and log "##Compile Error:", CR LF and the
    // compiler's error file; on success the log holds any error file's text.
    bool API_GenerateModuleLog2(d2fob frm, bool compileall, int &errcode, QString &log);
    // Raises "Failed to generate executable" with the failure's status.
    void API_GenerateModule(d2fob frm, bool compileall);
    // The generation log of a failed generation; empty on success.
    QString API_GenerateModuleLog(d2fob frm, bool compileall);

    // ---- colour palette of a form module
    // A new palette object bound to this object, loaded from the module file.
    std::unique_ptr<TOracleFormsColorAPI> API_GetFormsmoduleColors(const QString &filename);

    // ---- Reports facade ---------------------------------------------------------
    // Reports modules through the same object as Forms modules: the RepAPI_,
    // RepGeneric_ and RepProperty_ operations take Reports handles (slot in the top
    // four bits, item id below) and Reports property and object-type numbers, and
    // forward to the report's REX text. Failures are ReportsAPIException, except
    // the PL/SQL and title checks (FormsAPIException, code 1). Only the load takes
    // FormsAPILock, for the whole converter run.
    d2fob RepAPI_LoadModule(const QString &filename);
    void RepAPI_SaveModule(d2fob frm, const QString &filename);
    void RepAPI_SaveRex(d2fob frm, const QString &filename);
    bool RepAPI_GenerateModule(const QString &filename);
    QString RepAPI_GenerateModuleLog(const QString &filename);
    void RepAPI_DestroyModule(d2fob frm);
    int RepAPI_Version();
    QString RepAPI_ConvertFile(const QString &filename);
    QString RepAPI_ConvertFileXML(const QString &filename);
    QString RepAPI_GetModuleFilename(d2fob frm);
    d2fob RepAPI_AttachLib(d2fob rep, const QString &filename);
    void RepAPI_DetachLib(d2fob lib);
    void RepAPI_CloneDisplayTag(d2fob parentobj);
    d2fob RepAPI_GetObject(d2fob rep, const QString &pth);
    QString RepAPI_GetObjectName(d2fob obj);
    QString RepAPI_TryGetObjectName(d2fob obj);
    QString RepAPI_getobjectpath(d2fob obj, bool getshortpath, bool rawconstants);
    TReportsObjectList RepAPI_getallobjects(d2fob frm, bool withpaths);
    TReportsObjectList RepAPI_getallsourceobjects(d2fob module, bool withpaths);
    TReportsObjectList RepAPI_getallitemObjects(d2fob module, bool withpaths);
    TReportsObjectList RepAPI_getallBoilerObjects(d2fob module, bool withpaths);
    TReportsObjectList RepAPI_getallUserParams(d2fob module, bool withpaths);
    TReportsObjectList RepAPI_getsubobjects(d2fob parentobject, int prop_num, bool withnames);
    TReportsObjectList RepAPI_getsubobjectsrecursive(d2fob parentobject, int prop_num, bool withpaths);
    QString RepAPI_GetPLSQL(d2fob obj);
    void RepAPI_SetPLSQL(d2fob obj, const QString &src);
    std::unique_ptr<TPLSQLParser> RepAPI_GetPLSQLParser(d2fob obj);
    void RepAPI_SetPLSQLParser(d2fob obj, const TPLSQLParser &src);
    int RepAPI_GetTitleValue(const QString &val);
    bool RepAPI_IsSourceCodeProperty(int pnum);

    d2fob RepGeneric_Create(d2fob genobj_parent, const QString &objname, int objtyp);
    void RepGeneric_Destroy(d2fob genobj);
    d2fob RepGeneric_Duplicate(d2fob genobj_newparent, d2fob genobj_src, const QString &newname);
    d2fob RepGeneric_Replicate(d2fob genobj_newparent, d2fob genobj_src, const QString &newname);
    d2fob RepGeneric_FindObj(d2fob genobj_parent, const QString &text, int d2fotyp);
    int RepGeneric_QueryType(d2fob genobj);
    bool RepGeneric_HasProp(d2fob genobj, int pnum);
    bool RepGeneric_GetBoolProp(d2fob genobj, int pnum);
    int RepGeneric_GetNumProp(d2fob genobj, int pnum);
    QString RepGeneric_GetTextProp(d2fob genobj, int pnum);
    QDateTime RepGeneric_GetDateProp(d2fob genobj, int pnum);
    d2fob RepGeneric_GetObjProp(d2fob genobj, int pnum);
    QString RepGeneric_GetBoolPropString(d2fob p_obj, int p_num);
    void *RepGeneric_GetBlobProp(d2fob genobj, int pnum);
    void RepGeneric_SetBoolProp(d2fob genobj, int pnum, bool boolval);
    void RepGeneric_SetNumProp(d2fob genobj, int pnum, int numval);
    void RepGeneric_SetTextProp(d2fob genobj, int pnum, const QString &textval);
    void RepGeneric_SetObjProp(d2fob genobj, int pnum, d2fob objectval);
    void RepGeneric_SetDateProp(d2fob genobj, int pnum, const QDateTime &datval);
    void RepGeneric_SetBlobProp(d2fob genobj, int pnum, void *blobval);
    bool RepGeneric_IspropDefault(d2fob genobj, int pnum);
    int RepGeneric_GetConstValue(const QString &constvalue);
    QString RepGeneric_GetConstName(int objtype);
    QVariant RepGeneric_GetValue(d2fob genobj, int pnum, bool translateenums);
    QVariant RepGeneric_GetTranslatedValue(d2fob genobj, int pnum);
    void RepGeneric_SetValue(d2fob genobj, int pnum, const QVariant &val);
    bool RepGeneric_IsText(int pnum);
    bool RepGeneric_IsNum(int pnum);
    bool RepGeneric_IsDate(int pnum);
    bool RepGeneric_IsObj(int pnum);
    bool RepGeneric_IsBool(int pnum);

    QString RepProperty_GetPropName(int pnum);
    QString RepProperty_getconstname(int pnum);
    int RepProperty_GetPropType(int pnum);
    bool RepProperty_HasValueNames(int pnum);
    QString RepProperty_getvaluename(int pnum, int value);
    QString RepProperty_GetvalueConstantName(int pnum, int value);
    int Repproperty_GetConstValue(const QString &text, int pnum);
    bool RepProperty_PropertyIsReadOnly(d2fob obj, int pnum);
    // ---- end of the Reports facade ------------------------------------------------

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<int>(0);
    void readNLSSettings();
    void loadLibrary(const QString &path);
    void bindEntryPoints();
    void createContext();
    void release();
    // The shared context's session, under FormsAPILock.
    void connectContext(const QString &connectString);
    void disconnectContext();
    d2fob enterLoadedModule(d2fob module, const QString &filename);
    d2fob loadModuleFile(FormsEntry before9, FormsEntry from9, const QString &file, bool db, int &status);
    d2fob loadWithoutLog(FormsEntry before9, FormsEntry from9, const QString &Filename, bool db, bool ignoremisslib,
                         const QString &failure);
    // For a load the library refused over an attached library it did not find:
    // the attached libraries of the module that are not found beside the file,
    // along the Forms path or in the current folder (each attached one when all
    // are), and the Forms path variable with its value. Empty for another status.
    QString missingReferenceDetail(d2fob module, int status, const QString &filename);
    void saveModuleFile(FormsEntry before9, FormsEntry from9, d2fob frm, const QString &filename,
                        const QString &failure, bool passDb, bool db);
    int destroyStatus(FormsEntry entry, d2fob frm);
    int fileVersion(FormsEntry before9, FormsEntry from9, const QString &filename, bool db);
    void destroyWith(FormsEntry entry, d2fob frm, const char *text);
    // The bytes the library is given for a module's file name (or, with db, its
    // name in the database).
    static QByteArray fileNameBytes(const QString &filename, bool db = false);
    // Has the library convert a module file of the library's module kind into its
    // counterpart beside it (to its text form when toText); raises when it fails.
    void convertWhereItLies(const QString &path, qint32 moduleKind, bool toText);

    int l_apiversion = -1;
    int fLastErrorCode = 0;
    QString fLastErrorText;
    bool fIgnoreMissingReferences = false;
    int m_modulesLoaded = 0;
    QString fNLS;
    QString fLanguage;
    QString fTerritory;
    QString fCharacterset;
    unsigned fCodePage = 0;
    // The converter of fCodePage, or of the system ANSI code page.
    std::optional<CodePageConverter> m_converter;
    QString fConnection;
    d2fctxa fctxdata{};
    std::array<void *, size_t(FormsEntry::Count)> m_entries{};
    int modulecounter = 0;
    bool m_counted = false;
};
