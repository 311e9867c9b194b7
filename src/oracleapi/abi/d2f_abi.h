// Call shapes of the Forms API library as this project builds and binds it.
//
// The program loads the library of an Oracle home by path and binds every entry
// point by name; the stand-in library (standin/formsapi) exports them. This header is
// shared by both sides and fixes what the bare entry-point names leave open:
// argument order, the context attributes record, who allocates what, and the
// version-dependent argument lists.
//
// Conventions
// - Every entry point takes the context first and returns a status (d2fstatus);
//   D2FS_SUCCESS is 0. Status, property, object-type and value numbers are the
//   ones of the version's metadata file; no number is fixed here.
// - Module and object handles (d2fob) are 32-bit values below 2^28, 0 meaning
//   none. A handle is never reused within a process; a handle of an object that
//   was destroyed answers a failure status (D2FS_BADHANDLE).
// - Texts cross the boundary as NUL-terminated 8-bit texts in the code page of
//   the home's NLS character set; file names in the system ANSI code page.
// - A text handed back through a char** is allocated with the context's
//   allocation routine (d2fmalc) and belongs to the caller, who releases it with
//   the matching release routine. Nothing else the library returns needs
//   releasing; the built-ins list belongs to the library and lives as long as
//   the library stays loaded.
// - Booleans go in as a 32-bit value (0 false, anything else true) and come back
//   as one byte (0 false, anything else true). Yes/no questions answer with the
//   statuses D2FS_YES and D2FS_NO.
// - Positions in lists (roles, list elements, record-group rows, object-library
//   entries, menu associations) count from 1.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t d2fstatus;
typedef uint32_t d2fob;
typedef int32_t d2fotyp;
typedef int32_t d2fpnum;
typedef struct d2fctx d2fctx;

// Memory routines of the program. Each is called with the object that was
// stored beside it in the context attributes.
typedef void *(*d2fmalc)(void *object, size_t size);
typedef void (*d2fmfre)(void *object, void *block);
typedef void *(*d2fmrlc)(void *object, void *block, size_t size);

// Mask bits of d2fctxa.mask_d2fctxa.
#define D2FCTXAMMEM 0x00000002u   // the three memory routines are given
#define D2FCTXAV10 0x20000000u    // record of the 10g and later libraries
// Mask the program must pass: D2FCTXAMMEM before version code 5 (Forms 5.0 to
// 9i), D2FCTXAMMEM | D2FCTXAV10 from code 5 (Forms 10g) on. Any other mask is
// refused with D2FS_BADCONTEXT.

// Context attributes, filled by the program before d2fctxcr_Create.
typedef struct d2fctxa {
    uint32_t mask_d2fctxa;
    void *cdata_d2fctxa;  // client data, not used by the library
    d2fmalc d2fmalc_d2fctxa;
    void *d2fmalc_object;
    d2fmfre d2fmfre_d2fctxa;
    void *d2fmfre_object;
    d2fmrlc d2fmrlc_d2fctxa;
    void *d2fmrlc_object;
} d2fctxa;

// Namespace of the XML form of Forms modules. Its domain stands within the first
// 400 bytes of every module XML file, after "<Module version=", followed by the
// root element "<FormModule ", "<MenuModule " or "<ObjectLibrary ".
#define D2F_XML_NAMESPACE "http://forms.standin.invalid/module"
#define D2F_XML_NAMESPACE_DOMAIN "forms.standin.invalid"

// ---- context
// d2fctxcr_Create(&ctx, &attributes)
typedef d2fstatus (*d2fctxcr_Create_t)(d2fctx **ctx, d2fctxa *attributes);
typedef d2fstatus (*d2fctxde_Destroy_t)(d2fctx *ctx);
// connect: "user/password@alias"; the third argument is reserved, pass NULL.
typedef d2fstatus (*d2fctxcn_Connect_t)(d2fctx *ctx, const char *connect, void *reserved);
typedef d2fstatus (*d2fctxdc_Disconnect_t)(d2fctx *ctx);
// The builder version number, 9 decimal digits read as 2.1.2.2.2 (60081103 is 6.0.8.11.3).
typedef d2fstatus (*d2fctxbv_BuilderVersion_t)(d2fctx *ctx, int32_t *version);
// Writes the counterpart beside the file: direction BINTOTEXT or TEXTTOBIN,
// module kind D2FFO_FORM_MODULE, D2FFO_MENU_MODULE, D2FFO_OBJ_LIB or D2FFO_LIBRARY_MODULE.
typedef d2fstatus (*d2fctxcf_ConvertFile_t)(d2fctx *ctx, const char *file, d2fotyp kind, int32_t direction);
// *packages: array of packages ended by NULL; each package a NULL-ended list of
// texts, the package name first, then its built-ins. Owned by the library.
typedef d2fstatus (*d2fctxbi_BuiltIns_t)(d2fctx *ctx, char ****packages);

// ---- modules (forms d2ffmd, menus d2fmmd, object libraries d2folb, PL/SQL libraries d2flib)
// Version codes 0 to 3 (Forms 5.0 to 6i) take a database flag where noted ("_pre9").
typedef d2fstatus (*d2fmodld_Load_pre9_t)(d2fctx *ctx, d2fob *module, const char *file, int32_t db);
typedef d2fstatus (*d2fmodld_Load_t)(d2fctx *ctx, d2fob *module, const char *file);
typedef d2fstatus (*d2fmodsv_Save_pre9_t)(d2fctx *ctx, d2fob module, const char *file, int32_t db);  // forms only
typedef d2fstatus (*d2fmodsv_Save_t)(d2fctx *ctx, d2fob module, const char *file);
typedef d2fstatus (*d2fmodfv_FileVersion_pre9_t)(d2fctx *ctx, const char *file, int32_t db, int32_t *version);
typedef d2fstatus (*d2fmodfv_FileVersion_t)(d2fctx *ctx, const char *file, int32_t *version);
typedef d2fstatus (*d2fmodde_Destroy_t)(d2fctx *ctx, d2fob module);
typedef d2fstatus (*d2fmoddl_Delete_t)(d2fctx *ctx, const char *file, int32_t db);
// Writes the executable (".fmx", ".mmx") beside the module's file, or the ".err" log.
typedef d2fstatus (*d2fmodcf_CompileFile_t)(d2fctx *ctx, d2fob module);
typedef d2fstatus (*d2ffmdcr_Create_t)(d2fctx *ctx, d2fob *module, const char *name);
typedef d2fstatus (*d2ffmddu_Duplicate_t)(d2fctx *ctx, d2fob source, d2fob *copy, const char *name);
// Since version code 6: a one-line description of a library file
// ("<version> <program unit count> <attached library count>"), caller-owned.
typedef d2fstatus (*d2flibld_Load_pllDetails_t)(d2fctx *ctx, const char *file, char **details);

// ---- generic objects
typedef d2fstatus (*d2fobcr_Create_t)(d2fctx *ctx, d2fob parent, d2fob *object, const char *name, d2fotyp type);
typedef d2fstatus (*d2fobde_Destroy_t)(d2fctx *ctx, d2fob object);
// D2FS_OBJNOTFOUND when the parent owns no object of that type and name.
typedef d2fstatus (*d2fobfo_FindObj_t)(d2fctx *ctx, d2fob parent, const char *name, d2fotyp type, d2fob *object);
typedef d2fstatus (*d2fobdu_Duplicate_t)(d2fctx *ctx, d2fob parent, d2fob source, d2fob *copy, const char *name);
typedef d2fstatus (*d2fobre_Replicate_t)(d2fctx *ctx, d2fob parent, d2fob source, d2fob *copy, const char *name);
// Moves object in front of next (next 0: to the end of its list).
typedef d2fstatus (*d2fobmv_Move_t)(d2fctx *ctx, d2fob object, d2fob next);
typedef d2fstatus (*d2fobgb_GetBoolProp_t)(d2fctx *ctx, d2fob object, d2fpnum property, unsigned char *value);
typedef d2fstatus (*d2fobgn_GetNumProp_t)(d2fctx *ctx, d2fob object, d2fpnum property, int32_t *value);
typedef d2fstatus (*d2fobgt_GetTextProp_t)(d2fctx *ctx, d2fob object, d2fpnum property, char **value);
typedef d2fstatus (*d2fobgo_GetObjProp_t)(d2fctx *ctx, d2fob object, d2fpnum property, d2fob *value);
// Blob values point to a library-owned record {uint32_t length; bytes} valid until the next change.
typedef d2fstatus (*d2fobgp_GetBlobProp_t)(d2fctx *ctx, d2fob object, d2fpnum property, void **value);
typedef d2fstatus (*d2fobsb_SetBoolProp_t)(d2fctx *ctx, d2fob object, d2fpnum property, int32_t value);
typedef d2fstatus (*d2fobsn_SetNumProp_t)(d2fctx *ctx, d2fob object, d2fpnum property, int32_t value);
typedef d2fstatus (*d2fobst_SetTextProp_t)(d2fctx *ctx, d2fob object, d2fpnum property, const char *value);
// Setting a reference property to 0 answers D2FS_NULLPROP; clear its name property instead.
typedef d2fstatus (*d2fobso_SetObjProp_t)(d2fctx *ctx, d2fob object, d2fpnum property, d2fob value);
typedef d2fstatus (*d2fobsp_SetBlobProp_t)(d2fctx *ctx, d2fob object, d2fpnum property, void *value);
typedef d2fstatus (*d2fobhp_HasProp_t)(d2fctx *ctx, d2fob object, d2fpnum property);
typedef d2fstatus (*d2fobip_InheritProp_t)(d2fctx *ctx, d2fob object, d2fpnum property);
typedef d2fstatus (*d2fobii_IspropInherited_t)(d2fctx *ctx, d2fob object, d2fpnum property);
typedef d2fstatus (*d2fobid_IspropDefault_t)(d2fctx *ctx, d2fob object, d2fpnum property);
typedef d2fstatus (*d2fobis_IsSubclassed_t)(d2fctx *ctx, d2fob object);
// List elements answer D2FFO_UNDEFINED.
typedef d2fstatus (*d2fobqt_QueryType_t)(d2fctx *ctx, d2fob object, d2fotyp *type);
// Object-type constants, with or without the "D2FFO_" prefix; names come back with it.
typedef d2fstatus (*d2fobgcv_GetConstValue_t)(d2fctx *ctx, const char *name, d2fotyp *type);
typedef d2fstatus (*d2fobgcn_GetConstName_t)(d2fctx *ctx, d2fotyp type, char **name);
typedef d2fstatus (*d2fobsc_SubClass_t)(d2fctx *ctx, d2fob object, d2fob parent, int32_t keeppath);
typedef d2fstatus (*d2fobus_UnSubClass_t)(d2fctx *ctx, d2fob object);
typedef d2fstatus (*d2fobra_Reattach_t)(d2fctx *ctx, d2fob object);
// Per-type creation before version code 3 (d2fblkcr_Create and the like):
typedef d2fstatus (*d2fxxxcr_Create_t)(d2fctx *ctx, d2fob parent, d2fob *object, const char *name);
typedef d2fstatus (*d2fmodcr_Create_t)(d2fctx *ctx, d2fob *module, const char *name);  // d2fmmdcr, d2folbcr
typedef d2fstatus (*d2fnocr_Create_t)(d2fctx *ctx, d2fob *object);                    // d2ffntcr, d2fcrdcr
// Per-type subclassing before version code 3 (d2fblksc_SubClass and the like): as d2fobsc_SubClass.

// ---- graphics
typedef d2fstatus (*d2fgraim_importImage_t)(d2fctx *ctx, d2fob graphic, const char *file, int32_t format);
typedef d2fstatus (*d2fgraex_exportImage_t)(d2fctx *ctx, d2fob graphic, const char *file);

// ---- list items
typedef d2fstatus (*d2fitmile_InsertListElem_t)(d2fctx *ctx, d2fob item, int32_t index, const char *label, const char *value);
typedef d2fstatus (*d2fitmdle_DeleteListElem_t)(d2fctx *ctx, d2fob item, int32_t index);
typedef d2fstatus (*d2fitmgle_GetListElem_t)(d2fctx *ctx, d2fob item, int32_t index, char **label, char **value);

// ---- data sources: a new argument or column in the list named by the block property
typedef d2fstatus (*d2fdsxcr_Create_t)(d2fctx *ctx, d2fob block, d2fob *object, d2fpnum owningProperty);

// ---- property metadata
typedef d2fstatus (*d2fprgn_GetName_t)(d2fctx *ctx, d2fpnum property, char **name);
// Answers the data type itself (D2FP_TYP_...), not a status.
typedef int32_t (*d2fprgt_GetType_t)(d2fctx *ctx, d2fpnum property);
// Property constants without the "D2FP_" prefix, both ways.
typedef d2fstatus (*d2fprgcv_GetConstValue_t)(d2fctx *ctx, const char *name, d2fpnum *property);
typedef d2fstatus (*d2fprgcn_GetConstName_t)(d2fctx *ctx, d2fpnum property, char **name);
typedef d2fstatus (*d2fprgvn_GetValueName_t)(d2fctx *ctx, d2fpnum property, int32_t value, char **name);

// ---- roles and menu associations
typedef d2fstatus (*d2fxxxar_AddRole_t)(d2fctx *ctx, d2fob object, int32_t index, const char *role);
typedef d2fstatus (*d2fxxxrr_RemoveRole_t)(d2fctx *ctx, d2fob object, int32_t index);
typedef d2fstatus (*d2fxxxgr_GetRole_t)(d2fctx *ctx, d2fob object, int32_t index, char **role);
// d2fmpmaam_AddAssocMenu, d2fmpmram_RemoveAssocMenu, d2fmpmgam_GetAssocMenu have the role shapes.

// ---- object libraries
typedef d2fstatus (*d2folbf2_Findobjbypos_t)(d2fctx *ctx, d2fob library, int32_t position, d2fob *object);
typedef d2fstatus (*d2foltf2_Findobjbypos_t)(d2fctx *ctx, d2fob tab, int32_t position, d2fob *object);
typedef d2fstatus (*d2folbao_AddObj_t)(d2fctx *ctx, d2fob library, d2fob tab, d2fob object, d2fob *entry, int32_t replace);
typedef d2fstatus (*d2folbro_RemoveObj_t)(d2fctx *ctx, d2fob library, d2fob entry);
typedef d2fstatus (*d2folbsd_SetDesc_t)(d2fctx *ctx, d2fob library, d2fob entry, const char *description);
typedef d2fstatus (*d2folbgd_GetDesc_t)(d2fctx *ctx, d2fob library, d2fob entry, char **description);
typedef d2fstatus (*d2folbot_ObjTabname_t)(d2fctx *ctx, d2fob library, d2fob entry, char **tab);
typedef d2fstatus (*d2folbss_SetSmartclass_t)(d2fctx *ctx, d2fob library, d2fob entry, int32_t state);
typedef d2fstatus (*d2folbis_IsSmartclassed_t)(d2fctx *ctx, d2fob library, d2fob entry);

// ---- PL/SQL libraries and attachments
typedef d2fstatus (*d2falbat_Attach_pre9_t)(d2fctx *ctx, d2fob module, d2fob *attachment, int32_t db, const char *name);
typedef d2fstatus (*d2falbat_Attach_t)(d2fctx *ctx, d2fob module, d2fob *attachment, const char *name);
typedef d2fstatus (*d2falbdt_Detach_t)(d2fctx *ctx, d2fob attachment);
typedef d2fstatus (*d2frelup_Update_t)(d2fctx *ctx, d2fob relation);
typedef d2fstatus (*d2fppcrp_RemoveProp_t)(d2fctx *ctx, d2fob propertyClass, d2fpnum property);

// ---- record groups (d2frcsir_InsertRow before version code 6, d2frcsir_InsertRow_Int from 6)
typedef d2fstatus (*d2frcgs_qry_noparse_t)(d2fctx *ctx, d2fob group, const char *query);
typedef d2fstatus (*d2frcsir_InsertRow_t)(d2fctx *ctx, d2fob column, int32_t index, const char *data, const char *formatMask);
typedef d2fstatus (*d2frcsdr_DeleteRow_t)(d2fctx *ctx, d2fob column, int32_t index);
typedef d2fstatus (*d2frcsgr_GetRow_t)(d2fctx *ctx, d2fob column, int32_t index, char **data);

// ---- coordinate systems and fonts (free objects, released with d2fobde_Destroy)
typedef d2fstatus (*d2fcrdex_Extract_t)(d2fctx *ctx, d2fob coord, d2fob form);
typedef d2fstatus (*d2fcrdap_Apply_t)(d2fctx *ctx, d2fob coord, d2fob form);
// kind: D2FC_VATY_COMMON, D2FC_VATY_PROMPT or D2FC_VATY_TITLE
typedef d2fstatus (*d2ffntex_Extract_t)(d2fctx *ctx, d2fob font, d2fob object, int32_t kind);
typedef d2fstatus (*d2ffntap_Apply_t)(d2fctx *ctx, d2fob font, d2fob object, int32_t kind);
typedef d2fstatus (*d2fobss_StringSize_t)(d2fctx *ctx, const char *text, d2fob font, d2fob coord, int32_t *width, int32_t *height);
typedef d2fstatus (*d2fobcs_CharSize_t)(d2fctx *ctx, int32_t width, int32_t height, d2fob font, d2fob coord,
                                        int32_t *charWidth, int32_t *charHeight);

// ---- compilation of the PL/SQL of one object (d2ffmdco, d2fblkco, d2fitmco, d2fmmdco,
// d2fmnico, d2fpguco, d2ftrgco); D2FS_FAIL when the code does not compile.
typedef d2fstatus (*d2fxxxco_CompileObj_t)(d2fctx *ctx, d2fob object);

#ifdef __cplusplus
}
#endif
